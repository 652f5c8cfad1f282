// A character view's voice, lip sync and attached sounds (AvCharSound.h): the voice plays at
// the view and may move its lips; sounds attached to the view follow it until they end.
#include <algorithm>
#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Pool.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharSound.h"

namespace {

// Keeps up to three kinds of sound handle per view: one voice, one lip sync sound and a list of
// attached sounds. PlayVoice and AttachSound fill them, UpdateSounds moves what still plays to the
// view's position and lets go of what has ended, and ReleaseSounds empties them all. A null handle
// means that nothing is held.
constexpr uint32_t LIP_SYNC_SEQUENCE = 0x339EC012;
constexpr uint32_t VOICE_DROPPED_FLAG = SND_FLAG_NO_HANDLE;  // the view keeps its voice
constexpr uint32_t VOICE_LIP_SYNC = 0x10000;
constexpr uint32_t ATTACHED_FADE_MS = 250;

Pool s_attachedPool;

// Takes the field's address so that it can null it; the other methods test the fields for null.
void Release(HSound* sound) {
    HandleClose(HandleOf(*sound));
    *sound = nullptr;
}

}  // namespace

// Holds a duplicate handle, so the voice and the lips can be released independently.
void AvChar::SetLipSyncSound(HSound sound) {
    ClearLipSync();
    ASSERT_TEXT(!m_lipSyncSound, "!m_lipSyncSound");
    m_lipSyncSound = (HSound)HandleDup(HandleOf(sound));
    if (m_model) ModelPlayBoneSequenceById(m_model, LIP_SYNC_SEQUENCE, 1.0f, 0);
}

void AvChar::ClearLipSync() {
    if (!m_lipSyncSound) return;
    // Stops the sound itself, so a voice that drives the lips falls silent too.
    if (SndIsPlaying(m_lipSyncSound)) SndStop(m_lipSyncSound, 0);
    Release(&m_lipSyncSound);
    if (m_model) ModelStopBoneSequenceById(m_model, LIP_SYNC_SEQUENCE);
}

void AvChar::PlayVoice(const char16_t* file, uint32_t flags) {
    if (m_voice) {
        // A voice still playing wins and the new request is dropped; a finished one makes room.
        if (SndIsPlaying(m_voice)) return;
        Release(&m_voice);
    }
    // Without a handle the view could neither move the voice nor tell when it ends.
    flags &= ~VOICE_DROPPED_FLAG;
    if (m_playerId) flags |= SND_FLAG_HIGH_PRIORITY;
    m_voice = SndPlay3d(file, flags, m_pos, 0);
    if (m_voice && flags & VOICE_LIP_SYNC) SetLipSyncSound(m_voice);
}

void AvChar::AttachSound(HSound sound) {
    AvCharAttachedSound* node =
        new (PoolAlloc(&s_attachedPool, sizeof(AvCharAttachedSound), "AttachedSound")) AvCharAttachedSound;
    // The caller keeps its own handle; this duplicate is closed by FreeAttached.
    node->sound = (HSound)HandleDup(HandleOf(sound));
    m_attachedSounds.Link(node, LIST_LINK_BEFORE, nullptr);
}

static void FreeAttached(AvCharAttachedSound* node) {
    node->link.Unlink();
    Release(&node->sound);
    node->~AvCharAttachedSound();
    PoolFree(&s_attachedPool, node, sizeof(AvCharAttachedSound));
}

void AvChar::UpdateSounds() {
    AvCharAttachedSound* next;
    for (AvCharAttachedSound* node = m_attachedSounds.Head(); node; node = next) {
        // Read first, because FreeAttached destroys the node.
        next = m_attachedSounds.Next(node);
        if (SndIsPlaying(node->sound)) SndSetPosition(node->sound, m_pos);
        else FreeAttached(node);
    }
    if (m_voice) {
        if (SndIsPlaying(m_voice)) SndSetPosition(m_voice, m_pos);
        else Release(&m_voice);
    }
    if (!m_lipSyncSound) return;
    if (!SndIsPlaying(m_lipSyncSound)) return ClearLipSync();
    // The mouth opens with the voice's loudness; a louder voice than full keeps it open.
    float level = std::clamp(SndGetLevel(m_lipSyncSound), 0.0f, 1.0f);
    // A level of 0.4 sets phase 0.4; 1.7 was clamped to 1.
    if (m_model) ModelSetBoneSequencePhase(m_model, LIP_SYNC_SEQUENCE, level);
}

void AvChar::ReleaseSounds() {
    while (AvCharAttachedSound* node = m_attachedSounds.Head()) {
        SndStop(node->sound, ATTACHED_FADE_MS);
        FreeAttached(node);
    }
    // Comes before the voice's release and also stops a voice that moves the lips.
    ClearLipSync();
    if (m_voice) Release(&m_voice);
}

// Nodes still attached to a view would be left dangling, so views release their sounds first.
void AvCharAttachedSoundsDestroy() { PoolDestroy(&s_attachedPool, "AttachedSound"); }

void AvCharPlayVoice(uint32_t agent, const char16_t* sound, uint32_t flags) {
    if (AvChar* view = AvCharFind(agent)) view->PlayVoice(sound, flags);
}
