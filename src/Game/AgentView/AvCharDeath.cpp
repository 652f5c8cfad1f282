// Character death, resurrection and status changes. A status reaches the view as an effect,
// so a character falls when the killing blow lands: the status marks the view dying and lets
// go of the weapons; the next pump of its action queue plays the dying animation; a status
// without the dead bit raises it again with its weapons back.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvItem.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSelect.h"

namespace {

constexpr uint32_t STATUS_MODEL_EFFECT = 0x4;
constexpr uint32_t STATUS_SEATED = AV_CHAR_STATUS_SEATED;
constexpr uint32_t STATUS_IDLE_A = 0x2000;
constexpr uint32_t STATUS_IDLE_B = 0x4000;
constexpr uint32_t STATUS_WEAPON_VISUAL = 0x8000;
constexpr uint32_t STATUS_COSTUME = 0x7FFF0000;
constexpr uint32_t MODEL_EFFECT_STATUS = 3;
constexpr uint32_t MODEL_EFFECT_HIT_FLASH = 8;
constexpr uint32_t ANIM_RESURRECT = 34;
constexpr uint32_t ANIM_DYING = 62;
constexpr uint32_t AV_NOTIFY_RESURRECTED = 0x1000008E;
constexpr uint32_t ALLEGIANCE_PLAYER_SIDE = 1;

struct Drop {
    uint32_t item;   // agent id of the item
    uint32_t owner;  // agent id of the character it falls from
};

Array<Drop> s_drops;

// Takes the bit of `status` into the visible status; true when it is now set.
bool TakeBit(CCharData* visible, uint32_t status, uint32_t bit) {
    visible->status = (visible->status & ~bit) | (status & bit);
    return (status & bit) != 0;
}

}  // namespace

void AvChar::ApplyStatus(uint32_t status) {
    uint32_t visible = m_dataVisible.status;
    if (status == visible) return;
    uint32_t diff = status ^ visible;
    uint32_t changed = diff & AV_CHAR_STATUS_REPORTED;
    if (diff & STATUS_MODEL_EFFECT && m_model) {
        if (status & STATUS_MODEL_EFFECT) ModelEffectAdd(m_model, MODEL_EFFECT_STATUS);
        else ModelEffectRemove(m_model, MODEL_EFFECT_STATUS);
    }
    if (diff & CHAR_STATUS_DEAD) SetDead(status);
    if (diff & STATUS_SEATED) {
        if (TakeBit(&m_dataVisible, status, STATUS_SEATED)) PlayAnimation(14);
        else if (!(m_viewFlags & AV_CHAR_SEATED)) PlayAnimation(16);
    }
    if (diff & STATUS_IDLE_A) PlayAnimation(TakeBit(&m_dataVisible, status, STATUS_IDLE_A) ? 10 : 11);
    if (diff & STATUS_IDLE_B) PlayAnimation(TakeBit(&m_dataVisible, status, STATUS_IDLE_B) ? 8 : 9);
    if (diff & STATUS_COSTUME) {
        TakeBit(&m_dataVisible, status, STATUS_COSTUME);
        ApplyCostumeWeapons();
        ApplyWeaponVisual();
    }
    if (diff & STATUS_WEAPON_VISUAL) {
        TakeBit(&m_dataVisible, status, STATUS_WEAPON_VISUAL);
        ApplyWeaponVisual();
    }
    if (diff & AV_CHAR_STATUS_PROP) {
        if (status & AV_CHAR_STATUS_PROP) AddStatusProp();
        else RemoveLinkObject(AV_LINK_STATUS_PROP, 0);
    }
    m_dataVisible.status = status;
    if (!changed) return;
    uint32_t note[3] = {m_agentId, status & AV_CHAR_STATUS_REPORTED, changed};
    AvCharPost(AV_NOTIFY_CHAR_STATUS, note, 3);
}

void AvChar::SetDead(uint32_t status) {
    bool dead = (status & CHAR_STATUS_DEAD) != 0;
    ASSERT_TEXT(dead != m_dataVisible.TestStatus(CHAR_STATUS_DEAD),
                "(status & CHAR_STATUS_DEAD) != m_dataVisible.TestStatus(CHAR_STATUS_DEAD)");
    TakeBit(&m_dataVisible, status, CHAR_STATUS_DEAD);
    if (dead) return LetGoOfLife();
    Resurrect();
}

void AvChar::LetGoOfLife() {
    for (AvCharStat& stat : m_dataVisible.stat) stat.current = stat.rateB = 0;
    // The dead are nobody's target, except on the player's own side, where they may be
    // raised; nor do they return as a target with a new view.
    if (m_allegiance != ALLEGIANCE_PLAYER_SIDE) AvSelectOnAgentRemoved(m_agentId, false);
    // Only auras stay on the dead; what still plays closes first.
    RemoveLinkObjectsExcept(AV_LINK_AURA, false);
    if (m_viewFlags & AV_CHAR_HIT_FLASH) {
        m_viewFlags &= ~AV_CHAR_HIT_FLASH;
        if (m_model) ModelEffectRemove(m_model, MODEL_EFFECT_HIT_FLASH);
        CancelFirstTrigger(AV_TRIG_HIT_FLASH_END);
    }
    // A creature drops what it holds, so that its weapons leave the screen with it; a player's
    // hands are its equipment's business.
    if (!m_playerId) DropWeapons();
    ReleaseDrops();
    m_animFlags &= ~AV_CHAR_ANIM_BLOCKED;
    m_viewFlags |= AV_CHAR_DYING;
    if (IAgentView::CGhost* water = AvGhostFindWater(m_agentId)) AvGhostEndAfter(water, 0);
    ApplyCostumeWeapons();
}

void AvChar::DropWeapons() {
    uint32_t status = m_dataVisible.status;
    bool costume = (status & AV_CHAR_STATUS_COSTUME) != 0;
    if (m_mainKind != AV_ITEM_KIND_NONE) {
        SetWeapons(0, m_offItem);
        if (costume) ApplyCostumeWeapons();
        else if (status & AV_CHAR_STATUS_WEAPON_VISUAL) ApplyWeaponVisual();
        SetSlot(0, 0);
    }
    if (m_offKind != AV_ITEM_KIND_NONE) SetWeapons(m_mainItem, 0);
    if (costume) ApplyCostumeWeapons();
    if (!costume || !m_offItem) SetSlot(1, 0);
}

void AvChar::Resurrect() {
    const AvCharStat& health = m_dataVisible.stat[AV_CHAR_STAT_HEALTH];
    if (std::min(health.value, health.current) != 0) AvLogAgent(LOG_ERROR, nullptr, "Health non-zero on resurrect");
    if (!m_playerId) {
        EquipItem(0, CharCliAgentGetEquippedItem(m_agentId, 0));
        uint32_t off = CharCliAgentGetEquippedItem(m_agentId, 1);
        if (off && ItemCliValidate(off)) SetWeapons(m_mainItem, off);
        else if (off) LogMsgA(LOG_ERROR, "(AgentId=%d) equipped unreported item #%d", (int)m_agentId, (int)off);
    }
    AddMissionMarker();
    m_viewFlags &= ~(AV_CHAR_DEAD | AV_CHAR_DYING);
    SetUpright(false);
    AvManagerRefreshFilters(this);
    TintOverhead();
    if (m_shadow) AvShadowFadeOut(m_shadow, 0);  // full strength again at once
    PlayAnimation(ANIM_RESURRECT);
    if (IsControlled()) {
        uint32_t note[1] = {m_agentId};
        AvCharPost(AV_NOTIFY_RESURRECTED, note, 1);
    }
    RefreshNameLabel(m_flags, m_flags, true);
    AvSelectRefresh(m_agentId);  // the ring takes the living colour again
    ApplyCostumeWeapons();
}

void AvChar::StartDeath() {
    m_animFlags &= ~AV_CHAR_ANIM_BLOCKED;
    m_viewFlags &= ~AV_CHAR_DYING;
    if (m_viewFlags & AV_CHAR_COMBAT) LeaveCombatStance(false);
    m_viewFlags |= AV_CHAR_DEAD;
    AvManagerRefreshFilters(this);
    FlushActions();
    SetUpright(true);
    PlayAnimation(ANIM_DYING);
    RefreshNameLabel(m_flags, m_flags, true);
    AvSelectRefresh(m_agentId);  // a fallen ally still selected: its ring in the dead colour
}

void AvChar::ReleaseDrops() {
    for (uint32_t i = 0; i < s_drops.Count();) {
        if (s_drops[i].owner != m_agentId) {
            ++i;
            continue;
        }
        if (CItemData* item = (CItemData*)AvFindItem(s_drops[i].item)) item->Launch(1);
        s_drops.RemoveSwap(i);
    }
}

void AvCharAddDrop(uint32_t itemAgent, uint32_t owner) { s_drops.Add({itemAgent, owner}); }
void AvCharFreeDrops() { s_drops.Free(); }
