// What the sound system's own files share of its start and settings: the faders, the
// device choice and the option state the devices and the reverb read. Interactive thread.
#pragma once

#include <cstdint>

class CSndDevice;

// A volume fader: the master scale, a linear fade from start to target over [start, end] ms,
// and its current value in device units (hundredths of a decibel).
struct SndTypeFader {
    float scale = 1.0f;
    float startValue = 1.0f;
    float targetValue = 1.0f;
    uint32_t startTime = 0;
    uint32_t endTime = 0;
    int32_t current = 0;
    int active = 0;
};

void SndFaderFade(SndTypeFader* fader, float target, uint32_t ms, uint32_t now);
void SndFaderStep(SndTypeFader* fader, uint32_t now);

int SndGetReverbEnabled();

// The device start opens for a setting and voice mode; null when this build has no such
// device (DirectSound, OpenAL), which start turns into the null device.
CSndDevice* SndChooseStartDevice(int32_t setting, int voiceMode);
// The device a restart opens (a mute setting stays mute).
CSndDevice* SndChooseRestartDevice(int32_t setting, int voiceMode);

// The option state the start reads (kept with the other settings).
void SndUpdateVoiceMode();
void SndUpdateVoiceLimit();
void SndResetSettings();  // the store and the callbacks are freed at shutdown
float SndGetListenerInterval();  // the preset's listener interval for the current voice mode
void SndStepFreeVoiceFraction(uint32_t queuedSounds, uint32_t elapsedMs);
void SndStepTypeFaders(uint32_t now);
void SndResetTypeFaders(uint32_t now);
bool SndTakeListenerMoved();
void SndClearListenerDirty();
bool SndIsListenerDirty();
void SndResetListener();

// The sound clock: taken from the runtime clock at start and at every update.
void SndClockStart();
void SndClockStep();

// Every playing sound of the type (and the music for type 3) takes its volume again.
void SndReapplyTypeVolume(uint32_t type);
constexpr float SND_DEFAULT_TYPE_VOLUME = 0.8f;
