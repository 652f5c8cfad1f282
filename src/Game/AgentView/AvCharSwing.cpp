// Character swings: the weapon streak that follows a swung weapon and the swing sound when the
// blow is on its way. Both come from the model that shows the main hand's item, or from the
// character model itself when the hand is empty.
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvSound.h"
#include "Game/AgentView/AvStreak.h"

namespace {

constexpr uint32_t SWING_SOUND_EVENT = 5;
constexpr uint32_t MAIN_HAND = 0;
// An item of this kind is held by both hands and shows two models, each trailing a streak.
constexpr uint32_t ITEM_KIND_TWO_MODELS = 32;

}  // namespace

void AvChar::DrawWeaponTrail(uint32_t trailClass, float duration) {
    if (!(duration > 0) || !(m_flags & AV_FLAG_ANIMATED)) return;
    HModel weapon = m_composite ? CpsGetSlotModel(m_composite, MAIN_HAND, 0) : nullptr;
    HModel source = weapon ? weapon : m_model;
    if (source) AvStreakCreate(trailClass, source, duration, AV_STREAK_NO_HANDLE, false);
    if (weapon) HandleClose(HandleOf(weapon));
    if (m_mainKind == ITEM_KIND_TWO_MODELS && m_composite) {
        if (HModel second = CpsGetSlotModel(m_composite, MAIN_HAND, 1)) {
            AvStreakCreate(trailClass, second, duration, AV_STREAK_NO_HANDLE, false);
            HandleClose(HandleOf(second));
        }
    }
}

void AvChar::OnSwing() {
    if (!(m_flags & AV_FLAG_ANIMATED)) return;
    if (m_mainKind == AV_ITEM_KIND_NONE) {
        if (m_model) AvSoundPlayModelEvent(m_model, SWING_SOUND_EVENT, m_pos, IsControlled());
        return;
    }
    HModel weapon = m_composite ? CpsGetSlotModel(m_composite, MAIN_HAND, 0) : nullptr;
    if (!weapon) return;
    AvSoundPlayModelEvent(weapon, SWING_SOUND_EVENT, m_pos, IsControlled());
    HandleClose(HandleOf(weapon));
}
