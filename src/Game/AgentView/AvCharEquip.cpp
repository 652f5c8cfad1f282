// Weapons of the character view: the item kinds in the hands decide the weapon stance that
// animations are looked up with and the sound class of the blows.
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSound.h"
#include "Game/Item/ItemData.h"

namespace {

constexpr uint32_t KIND_SHIELD = 24;
constexpr uint32_t KIND_STANCE_TESTED = 6;

struct KindRule {
    uint8_t kind;
    uint8_t stance;
    uint8_t soundClass;
};

// Weapon type of an item whose type the item client does not tell.
constexpr uint32_t WEAPON_TYPE_DEFAULT = 14;
constexpr uint8_t SOUND_BY_WEAPON_TYPE = 0xFF;

// Kind 6 takes stance 3 when the item's modifier 598 says so; kinds 22 and 26 sound by their
// weapon type (SetWeapons reads both from the item).
constexpr KindRule KIND_RULES[] = {{2, 2, 2},  {5, 4, 1},  {6, 6, 0},  {15, 3, 3}, {22, 7, SOUND_BY_WEAPON_TYPE},
                                   {26, 8, SOUND_BY_WEAPON_TYPE},
                                   {27, 2, 7}, {28, 5, 0}, {42, 5, 0}, {32, 9, 4}, {35, 10, 5}, {36, 11, 6}};

uint8_t KindOf(uint32_t item) {
    if (!item || !ItemCliValidate(item)) return AV_ITEM_KIND_NONE;
    const ItemCliData* data = ItemCliGetData(item);
    return data ? data->type : AV_ITEM_KIND_NONE;
}

}  // namespace

void AvCharWeaponStance(uint32_t mainKind, uint32_t offKind, uint8_t* stance, uint8_t* soundClass) {
    *stance = 0;
    *soundClass = 0;
    for (const KindRule& rule : KIND_RULES) {
        if (rule.kind != mainKind) continue;
        *stance = rule.stance;
        *soundClass = rule.soundClass == SOUND_BY_WEAPON_TYPE ? (uint8_t)AvSoundWeaponImpactKind(WEAPON_TYPE_DEFAULT)
                                                               : rule.soundClass;
    }
    if (offKind == KIND_SHIELD && mainKind != 22 && mainKind != 36) *stance = 1;
}

void AvChar::SetWeapons(uint32_t mainItem, uint32_t offItem) {
    m_mainKind = KindOf(mainItem);
    m_offKind = KindOf(offItem);
    m_mainItem = mainItem;
    m_offItem = offItem;
    uint8_t old = m_stance;
    AvCharWeaponStance(m_mainKind, m_offKind, &m_stance, &m_weaponSoundClass);
    // The modifiers are read only from items whose details arrived; others keep the defaults.
    bool detailed = mainItem && ItemCliIsDetailed(mainItem);
    if (m_mainKind == 22 || m_mainKind == 26)
        m_weaponSoundClass =
            (uint8_t)AvSoundWeaponImpactKind(detailed ? ItemCliGetModifier587(mainItem) : WEAPON_TYPE_DEFAULT);
    if (m_mainKind == KIND_STANCE_TESTED && m_stance == 6 && detailed && ItemCliGetModifier598(mainItem)) m_stance = 3;
    if (m_stance != old && (m_animation == 2 || m_animation == 3)) PlayAnimation(ChooseIdle());
}

void AvChar::EquipItem(uint32_t slot, uint32_t item) {
    if (item && !ItemCliValidate(item)) {
        LogMsgA(LOG_ERROR, "(AgentId=%d) equipped unreported item #%d", (int)m_agentId, (int)item);
        return;
    }
    if (slot >= AV_CHAR_SLOTS) {
        LogMsgA(1, "(AgentId=%d) equipped item #%d in slot %u", (int)m_agentId, (int)item, slot);
        return;
    }
    uint32_t status = m_dataVisible.status;
    if (slot < 2) {
        if (slot == 0) SetWeapons(item, m_offItem);
        else SetWeapons(m_mainItem, item);
        if (status & AV_CHAR_STATUS_COSTUME) return ApplyCostumeWeapons();
        if (slot == 0 && status & AV_CHAR_STATUS_WEAPON_VISUAL) return ApplyWeaponVisual();
    }
    SetSlot(slot, item);
}

void AvChar::SetSlot(uint32_t slot, uint32_t item) {
    if (m_composite) CpsSetSlotItem(m_composite, slot, item, 0);
    if (slot < 2 && m_overrideComposite) CpsSetSlotItem(m_overrideComposite, slot, item, 0);
}

void AvChar::EmptyHand(uint32_t hand) {
    if (hand >= 2) {
        if (hand < AV_CHAR_SLOTS) SetSlot(hand, 0);
        return;
    }
    uint8_t kind = hand == 0 ? m_mainKind : m_offKind;
    if (kind != AV_ITEM_KIND_NONE) {
        if (hand == 0) SetWeapons(0, m_offItem);
        else SetWeapons(m_mainItem, 0);
    }
    uint32_t status = m_dataVisible.status;
    uint32_t left = hand == 0 ? m_mainItem : m_offItem;
    if (status & AV_CHAR_STATUS_COSTUME) {
        ApplyCostumeWeapons();
        if (!left) SetSlot(hand, 0);
    } else if (hand == 0 && status & AV_CHAR_STATUS_WEAPON_VISUAL) {
        ApplyWeaponVisual();
        if (!m_mainItem) SetSlot(0, 0);
    } else {
        SetSlot(hand, 0);
    }
}
