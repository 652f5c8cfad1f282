// Type volumes and their faders. Outside callers speak linear 0..1; inside everything is in
// hundredths of a decibel, and a sound's volume is built from SndGetTypeVolumeUnits.
#include "Engine/Sound/Snd.h"

#include "Engine/Sound/SndCache.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndMusic.h"
#include "Engine/Sound/SndStartInternal.h"

#include "Base/Rtl/Err.h"

#include <algorithm>

namespace {

int32_t s_volume[SND_NUM_TYPES] = {-193, -193, -193, -193, -193};  // the units of 0.8
SndTypeFader s_faders[SND_NUM_TYPES];
uint32_t s_lastFaderStep;

}  // namespace

void SndSetMasterVolume(float scale) {
    scale = std::clamp(scale, 0.0f, 1.0f);
    for (SndTypeFader& fader : s_faders) {
        fader.scale = scale;
        fader.active = 1;  // the next step applies the new scale at once
    }
}

void SndSetTypeVolume(uint32_t type, float volume) {
    ASSERT_TEXT(type < SND_NUM_TYPES, "(unsigned)type < arrsize(s_volume)");
    int32_t units = SndVolumeToUnits(std::clamp(volume, 0.0f, 1.0f));
    if (units == s_volume[type]) return;
    s_volume[type] = units;
    SndReapplyTypeVolume(type);
}

float SndGetTypeVolume(uint32_t type) {
    ASSERT_TEXT(type < SND_NUM_TYPES, "(unsigned)type < arrsize(s_volume)");
    return std::clamp(SndUnitsToVolume(s_volume[type]), 0.0f, 1.0f);
}

void SndFadeTypeVolume(uint32_t type, float scale, uint32_t ms) {
    ASSERT_TEXT(type < SND_NUM_TYPES, "type < SND_NUM_TYPES");
    ASSERT_TEXT(scale >= 0.0f && scale <= 1.0f, "scale >= 0.0f && scale <= 1.0f");
    SndFaderFade(&s_faders[type], scale, ms, SndGetNow());
}

int32_t SndGetTypeVolumeUnits(uint32_t type) {
    ASSERT_TEXT(type < SND_NUM_TYPES, "type < SND_NUM_TYPES");
    return s_faders[type].current + s_volume[type];
}

void SndResetTypeFaders(uint32_t now) {
    for (SndTypeFader& fader : s_faders) SndFaderFade(&fader, 1.0f, 0, now);
    s_lastFaderStep = now;
}

void SndStepTypeFaders(uint32_t now) {
    if (int32_t(now - s_lastFaderStep) < int32_t(SndGetFaderStep())) return;
    s_lastFaderStep = now;
    for (uint32_t type = 0; type < SND_NUM_TYPES; ++type) {
        if (!s_faders[type].active) continue;
        SndFaderStep(&s_faders[type], now);
        SndReapplyTypeVolume(type);
    }
}

// The playing sounds and the music take their volumes from the units above whenever they
// change.
void SndReapplyTypeVolume(uint32_t type) {
    SndCacheReapplyTypeVolume(type);
    SndMusicReapplyTypeVolume(type);
}
