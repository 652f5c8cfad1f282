// Override forms: the character shown as another definition's creature, still holding its
// weapons, until the form is cleared and its own composite shows again.
#include "Base/Rtl/Err.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharAnim.h"

namespace {

constexpr uint32_t ANIM_TRANSFORMED = 15;
constexpr uint32_t EFFECT_HIT_FLASH = 8;

}  // namespace

// With no form held the null checks skip the releases, so SetOverrideForm can run this first in
// either case. m_overrideDefinition is left to the callers: one has just set it, the other resets
// it.
void AvChar::ReleaseOverrideForm() {
    RemoveLinkObjectsExcept(AV_LINK_PERMANENT, true);
    if (m_overrideAnimSet) AvCharAnimRelease(m_overrideAnimSet);
    m_overrideAnimSet = nullptr;
    if (m_overrideComposite) HandleClose(HandleOf(m_overrideComposite));
    m_overrideComposite = nullptr;
    m_hasOverrideComposite = false;
}

void AvChar::SetOverrideForm(uint32_t definition) {
    m_overrideDefinition = definition;
    ReleaseOverrideForm();
    // The flash sits on the model about to be replaced, so its flag, end trigger and effect all go
    // while m_model is still the old one.
    if (m_viewFlags & AV_CHAR_HIT_FLASH) {
        m_viewFlags &= ~AV_CHAR_HIT_FLASH;
        CancelIdleTriggers(AV_TRIG_HIT_FLASH_END);
        if (m_model) ModelEffectRemove(m_model, EFFECT_HIT_FLASH);
    }
    HModel model = nullptr;
    float scale = 1.0f;
    m_overrideComposite = CpsCreateMonsterForAgent(m_agentId, definition, m_pos, &model, &scale);
    m_hasOverrideComposite = true;
    SetModel(model);
    m_overrideAnimSet = TakeAnimSet(model, scale);
    SetScale(scale, false);
    CpsSetSlotItem(m_overrideComposite, 0, m_mainItem, 0);
    CpsSetSlotItem(m_overrideComposite, 1, m_offItem, 0);
    uint32_t id;
    int32_t index;
    LookUp(ANIM_TRANSFORMED, &id, &index);
    // Animation 15 plays only if the lookup gave it a sequence index; otherwise the form starts in
    // its default idle.
    PlayAnimation(index != SEQ_INDEX_UNDEFINED ? ANIM_TRANSFORMED : DefaultIdle());
    ApplyCostumeWeapons();
    ApplyWeaponVisual();
}

void AvChar::ClearOverrideForm() {
    ReleaseOverrideForm();
    // The character's own composite is kept throughout the override; without it there would be no
    // model to return to.
    ASSERT_TEXT(m_composite, "m_composite");
    HModel model = CpsGetModel(m_composite);
    SetModel(model);
    if (model) HandleClose(HandleOf(model));
    AddMissionMarker();
    SetScale(m_compositeScale, false);
    m_overrideDefinition = 0;
    PlayAnimation(DefaultIdle());
    ApplyCostumeWeapons();
    ApplyWeaponVisual();
}
