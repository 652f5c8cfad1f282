/*
 * Reaches a character view by agent id and changes what its model plays or holds. Each entry point
 * that takes an agent looks the view up and does nothing when there is none. Scripted sequences go
 * through the view's own animation state, so they compete with its other animations by priority;
 * overlay sequences go straight to the model and leave that state alone. Weapon changes are queued
 * as actions, one per hand.
 */
#include "Game/AgentView/AgentView.h"

#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharAnimTables.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvNeighbours.h"

// What cinematics ask of character views: fades, scripted animations and overlay sequences,
// weapons and lip sync.

namespace {

constexpr uint32_t ANIM_SCRIPT_ONCE = 59;
constexpr uint32_t ANIM_SCRIPT_LOOP = 60;
constexpr uint32_t SCRIPT_PRIORITY_MAX = 0x300;  // above it (deaths, knock-downs) a script waits
constexpr uint32_t OVERLAY_MODE_FLAGGED = 4;
constexpr uint32_t OVERLAY_MODE = 12;
constexpr float OVERLAY_WEIGHT = 1.0f;

}  // namespace

// --- The view's scripted sequences

void AvChar::PlayScriptSequence(uint32_t group, bool looping, uint32_t variant) {
    // A refused request is dropped, not kept for later. Priority 0x300 itself still lets the
    // script start; 0x301 does not.
    if (Priority() > SCRIPT_PRIORITY_MAX || !m_model) return;
    uint32_t index = AvSeqPickInGroup(m_model, group, variant);
    // An empty group has no sequence to pick, so the current animation carries on.
    if (index == AV_SEQ_NONE) return;
    SetAnimation(looping ? ANIM_SCRIPT_LOOP : ANIM_SCRIPT_ONCE, group, (int32_t)index, INFINITY_F);
}

void AvChar::StopScriptSequence() {
    // Only a looping script is cut short; a one-shot script or any other animation is left alone.
    // That lets AvCharCinematicEndAll call this on every character.
    if (m_animation == ANIM_SCRIPT_LOOP) PlayAnimation(ChooseIdle());
}

void AvChar::PlayOverlay(uint32_t sequence, bool flagged) {
    // Takes a sequence id, not an index, and makes no priority check, unlike PlayScriptSequence.
    if (m_model)
        ModelPlayBoneSequenceById(m_model, sequence, OVERLAY_WEIGHT, flagged ? OVERLAY_MODE_FLAGGED : OVERLAY_MODE);
}

void AvChar::StopOverlay(uint32_t sequence) {
    if (m_model) ModelStopBoneSequenceById(m_model, sequence);
}

void AvChar::SetOverlayWeight(uint32_t sequence, float weight) {
    if (m_model) ModelOverlaySetWeight(m_model, sequence, weight);
}

// Both hands sheathed, or both taken back from what the character client says they hold.
void AvChar::ResetWeapons(bool sheathe) {
    for (uint32_t hand = 0; hand < 2; ++hand) {
        ActionChar* action = QueueAction(sheathe ? 27 : 9);
        action->w[0] = hand;
        // The item is read when the action is queued, not when it runs.
        if (!sheathe) action->w[1] = CharCliAgentGetEquippedItem(m_agentId, hand);
    }
}

// --- Entry points

void AvCharFade(uint32_t agent, float alpha, uint32_t durationMs) {
    if (AvChar* view = AvCharFind(agent)) view->SetAlpha(alpha, durationMs);
}
void AvCharResetWeapons(uint32_t agent, uint32_t sheathe) {
    if (AvChar* view = AvCharFind(agent)) view->ResetWeapons(sheathe != 0);
}
void AvCharPlayAnimation(uint32_t agent, uint32_t group, uint32_t loop, uint32_t variant) {
    if (AvChar* view = AvCharFind(agent)) view->PlayScriptSequence(group, loop != 0, variant);
}
void AvCharStopAnimation(uint32_t agent) {
    if (AvChar* view = AvCharFind(agent)) view->StopScriptSequence();
}
void AvCharPlaySequence(uint32_t agent, uint32_t sequence, uint32_t flag) {
    if (AvChar* view = AvCharFind(agent)) view->PlayOverlay(sequence, flag != 0);
}
void AvCharStopSequence(uint32_t agent, uint32_t sequence) {
    if (AvChar* view = AvCharFind(agent)) view->StopOverlay(sequence);
}
void AvCharSetSequenceWeight(uint32_t agent, uint32_t sequence, float weight) {
    if (AvChar* view = AvCharFind(agent)) view->SetOverlayWeight(sequence, weight);
}
void AvCharSetLipSync(uint32_t agent, HSound sound) {
    if (AvChar* view = AvCharFind(agent)) view->SetLipSyncSound(sound);
}
void AvCharClearLipSync(uint32_t agent) {
    if (AvChar* view = AvCharFind(agent)) view->ClearLipSync();
}

// Every character leaves its cinematic animation and takes its weapons back.
void AvCharCinematicEndAll() {
    AvManagerForEach(
        [](IAgentView::CAgentData* view, void*) {
            // The walk also hands over views of other kinds, so the type test must come before the
            // cast.
            if (view->m_type != AV_TYPE_CHAR) return;
            AvChar* character = static_cast<AvChar*>(view);
            character->StopScriptSequence();
            character->ResetWeapons(false);
        },
        nullptr);
}
