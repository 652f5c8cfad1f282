// Reverb presets and sound environments: the listener's reverb record sent to the device,
// the presets read from the reverb preset file and blended by the sounds that chose them,
// and each sound's environment record (room sends, obstruction, occlusion).
// Interactive thread.
#pragma once

#include <cstdint>

struct SndReverbProps;
struct SndSoundEnvProps;

// Reads the preset file (a profile: one section per preset, in file order; keys missing
// from a section keep their defaults). Returns 1 when at least one preset exists; a missing
// or unreadable file is logged and gives 0. Called once before SndInitialize.
int SndLoadReverbPresets(const char16_t* path);
void SndFreeReverbPresets();
uint32_t SndGetReverbPresetCount();
const SndReverbProps* SndGetReverbPreset(uint32_t index);  // null past the end

// The current record becomes the default; disabled, its room values are silenced. Sent to
// the device either way.
void SndApplyGlobalReverb(int enabled);
const SndReverbProps* SndGetGlobalReverb();

// Blends the presets chosen by up to four reverb sources, oldest first, weighted by each
// source's linear volume; sends the result when it changed and reverb is enabled. `preset`
// must be below the preset count.
struct SndReverbSource {
    uint32_t preset;
    int32_t volumeOffset;  // hundredths of a decibel
};
void SndBlendReverbSources(const SndReverbSource* sources, uint32_t count);

// The environment fader caps every sound's occlusion level (device units).
void SndFadeEnvironment(float scale, uint32_t ms);
void SndStepEnvironment();
int32_t SndGetEnvironmentUnits();

void SndInitSoundEnv(SndSoundEnvProps* props);
void SndClampSoundEnv(SndSoundEnvProps* props);  // every value but the unused one
void SndClampReverb(SndReverbProps* props);

// The listener reverb: 23 four-byte values in this order (the same layout for presets, the
// default, the limits and the record sent to the device). Levels in hundredths of a
// decibel; times in seconds.
struct SndReverbProps {
    int32_t room;
    int32_t roomHF;
    int32_t roomLF;
    float roomRolloffFactor;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    int32_t reflections;
    float reflectionsDelay;
    float reflectionsPan[3];
    float echoTime;
    float echoDepth;
    float modulationTime;
    float modulationDepth;
    int32_t reverb;
    float reverbDelay;
    float reverbPan[3];
    float environmentDiffusion;
    float airAbsorptionHF;
};
static_assert(sizeof(SndReverbProps) == 23 * 4);
constexpr uint32_t SND_REVERB_VALUES = 23;

// One sound's environment: 12 four-byte values in this order.
struct SndSoundEnvProps {
    int32_t direct;
    int32_t directHF;
    int32_t room;
    int32_t roomHF;
    float roomRolloffFactor;
    int32_t obstruction;
    float occlusionRoomRatio;  // kept for the record's layout; no device reads it
    float obstructionLFRatio;
    int32_t occlusion;
    float occlusionLFRatio;
    int32_t exclusion;
    float exclusionLFRatio;
};
static_assert(sizeof(SndSoundEnvProps) == 12 * 4);
constexpr uint32_t SND_SOUND_ENV_VALUES = 12;
