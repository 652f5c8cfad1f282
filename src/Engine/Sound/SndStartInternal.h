// What the sound system's own files share of its start and settings: the faders and the
// option state the devices and the reverb read. Interactive thread.
#pragma once

#include <cstdint>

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
