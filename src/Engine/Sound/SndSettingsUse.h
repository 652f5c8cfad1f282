// What the cache, the decode thread and the playing sounds read of the sound settings:
// the clock, the per-type volumes, the quality preset, the listener and the 3-D range.
// They are defined with the start and settings. Game thread, except SndGetDecodeSteps,
// which the decode thread reads too.
#pragma once

#include <cstdint>

uint32_t SndGetNow();      // ms, the time of the current update
uint32_t SndGetElapsed();  // ms since the previous update, at most 200
float SndGetTypeVolume(uint32_t type);         // linear 0..1
int32_t SndGetTypeVolumeUnits(uint32_t type);  // the type's fader plus its volume, device units
// The application is active, or sound plays in the background.
bool SndIsAudible();
// The current quality preset.
uint32_t SndGetMaxDecodes();
uint32_t SndGetFaderStep();    // ms
uint32_t SndGetDecodeSteps();  // MP3 frames a whole-file task decodes per run
float SndGetMoveThreshold();   // squared world units
// The listener and the 3-D range.
const float* SndGetListenerPosition();
void SndMarkListenerDirty();
float SndGetMaxDistanceScaleSq();  // the squared maximum-distance scale
float SndGetMaxDistanceSq();       // the squared range of a default sound
int32_t SndGetDeviceSetting();  // the device setting (5: OpenAL)
