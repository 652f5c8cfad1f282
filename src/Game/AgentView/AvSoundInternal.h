// What the agent sound files share: the play flags and the held start of the sounds that
// take script parameters.
#pragma once

#include <cstdint>

#include "Engine/Sound/SndPlay.h"

// Ordinary one-shots give no handle; the local player's own are more important.
constexpr uint32_t AV_SOUND_FLAGS = 0x41;
constexpr uint32_t AV_SOUND_FLAGS_PARAMS = 0x1;
constexpr uint32_t AV_SOUND_LOCAL = 0x2000;

inline uint32_t AvSoundOneShotFlags(bool local) { return AV_SOUND_FLAGS | (local ? AV_SOUND_LOCAL : 0); }
// Held until its script parameters are set (SndCommit).
inline uint32_t AvSoundParamFlags(bool local) {
    return AV_SOUND_FLAGS_PARAMS | SND_FLAG_HELD | (local ? AV_SOUND_LOCAL : 0);
}

// Plays the archive file held; its parameters are set, then AvSoundCommit starts it and
// closes the handle.
HSound AvSoundStartHeld(uint32_t fileId, const float* position, float distance, bool local);
void AvSoundCommit(HSound sound);
void AvSoundPlayFile(uint32_t fileId, const float* position, float distance, bool local);
void AvSoundImpactInit();
