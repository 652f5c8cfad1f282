// Costume weapons and weapon visuals: status bits that show props in place of the items in the
// hands. Bits 16-23 of the status name a main-hand costume kind and bits 24-30 an off-hand
// one; bit 0x8000 shows the main weapon as a fixed prop. The items stay the view's weapons
// (the stance and blow sounds still follow them unless a costume gives its own stance); only
// what hangs on the model changes.
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharProps.h"

namespace {

constexpr uint32_t KIND_SWORD = 2;
constexpr uint32_t KIND_BUNDLE = 6;  // carried, never costumed
constexpr uint32_t KIND_AXE = 27;
constexpr uint32_t COSTUME_MAIN_SHIFT = 16;
constexpr uint32_t COSTUME_OFF_SHIFT = 24;
constexpr uint32_t NO_STANCE = 0xFF;
constexpr uint32_t PROP_KEY = 0;
constexpr uint32_t COSTUME_TYPES[] = {AV_LINK_WEAPON_PROP_7, AV_LINK_WEAPON_PROP_8, AV_LINK_WEAPON_PROP_9,
                                      AV_LINK_WEAPON_PROP_10};

enum Prop : uint32_t { PROP_A, PROP_B, PROP_C, PROP_D, PROP_E, PROP_F };

}  // namespace

void AvChar::SetStance(uint8_t stance) {
    m_stance = stance;
    if (m_animation == 2 || m_animation == 3) PlayAnimation(ChooseIdle());
}

void AvChar::ApplyCostumeWeapons() {
    for (uint32_t type : COSTUME_TYPES) RemoveLinkObject(type, PROP_KEY);
    uint32_t status = m_dataVisible.status;
    uint32_t mainCostume = status >> COSTUME_MAIN_SHIFT & 0xFF;
    uint32_t offCostume = status >> COSTUME_OFF_SHIFT & 0x7F;
    if (!m_mainItem && !m_offItem && mainCostume != 5) return;
    if (m_mainKind == KIND_BUNDLE || !(status & AV_CHAR_STATUS_COSTUME)) {
        SetSlot(0, m_mainItem);
        SetSlot(1, m_offItem);
        SetWeapons(m_mainItem, m_offItem);
        return;
    }
    uint32_t stance = NO_STANCE, mainProp = 0, offProp = 0, offType = AV_LINK_WEAPON_PROP_8;
    switch (mainCostume) {
    case 1:
        stance = 11;
        mainProp = AvCharCostumePropFile(PROP_A);
        break;
    case 2:
        stance = 1;
        mainProp = AvCharCostumePropFile(PROP_B);
        offProp = AvCharCostumePropFile(PROP_C);
        offType = AV_LINK_WEAPON_PROP_10;
        break;
    case 3:
        if (m_mainKind != KIND_SWORD && m_mainKind != KIND_AXE) break;
        stance = 1;
        mainProp = AvCharCostumeDefaultMainFile();
        break;
    case 4:
        stance = 9;
        mainProp = AvCharCostumeDefaultMainFile();
        offProp = AvCharCostumePropFile(PROP_D);
        break;
    case 5:
        stance = 2;
        mainProp = AvCharCostumeDefaultMainFile();
        break;
    default:
        break;
    }
    if (offCostume == 1) {
        offProp = AvCharCostumePropFile(PROP_E);
        offType = AV_LINK_WEAPON_PROP_8;
    } else if (offCostume == 2 && m_mainKind == KIND_SWORD) {
        stance = 9;
        offProp = AvCharCostumePropFile(PROP_F);
        offType = AV_LINK_WEAPON_PROP_8;
    }
    if (mainProp) {
        SetSlot(0, 0);
        AddLinkObject(AV_LINK_WEAPON_PROP_9, PROP_KEY, mainProp, 1.0f, 0);
    } else {
        SetSlot(0, m_mainItem);
    }
    if (offProp) {
        SetSlot(1, 0);
        AddLinkObject(offType, PROP_KEY, offProp, 1.0f, 0);
    } else {
        SetSlot(1, m_offItem);
    }
    if (stance != NO_STANCE) SetStance((uint8_t)stance);
}

void AvChar::ApplyWeaponVisual() {
    uint32_t status = m_dataVisible.status;
    if (status & AV_CHAR_STATUS_COSTUME) return;
    for (uint32_t type : COSTUME_TYPES) RemoveLinkObject(type, PROP_KEY);
    if (!m_mainItem) return;
    if (m_mainKind == KIND_BUNDLE || !(status & AV_CHAR_STATUS_WEAPON_VISUAL)) return SetSlot(0, m_mainItem);
    // A kind without a prop of its own shows nothing in the hand.
    SetSlot(0, 0);
    uint32_t file = 0, type = 0;
    if (AvCharWeaponProp(m_mainKind, &file, &type)) AddLinkObject(type, PROP_KEY, file, 1.0f, 0);
}
