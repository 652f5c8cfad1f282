// Narrow knobs the mixing library's tests need; production code never calls them.
#pragma once

#include <cstdint>

#include "Mixer/Mixer.h"

// The OpenAL library the OpenAL output loads (null: the default, libopenal.so.1).
void MixTestSetOpenALLibrary(const char* name);
// Opens OpenAL's loopback device (ALC_SOFT_loopback, 44100 Hz, 16-bit, the output's
// channels) instead of a named device, and leaves the output's timer to the test: the mix
// then advances only through MixTestOpenALRender.
void MixTestSetOpenALLoopback(bool loopback);
// Renders `frames` frames of the loopback device into `out` (interleaved 16-bit), then runs
// one tick of the output's timer mixer. MIX_ERR_NOT_INITIALISED without a loopback device.
MIX_RESULT MixTestOpenALRender(HMixSystem system, int16_t* out, uint32_t frames);
// Registers the outputs that speak to recording stand-ins (WinMM, ASIO) in their places
// for systems created from now on; a normal start leaves them out.
void MixTestInstallStandInOutputs(bool installed);
// Waits until the WASAPI output has handed `frames` frames to its device since its init.
MIX_RESULT MixTestWasapiWaitFrames(uint64_t frames);
// Waits until the WASAPI output's recording has captured `frames` frames since its start,
// then copies the first `bytes` of its record ring to `copy` (MIX_ERR_BAD_PARAM past it).
MIX_RESULT MixTestWasapiWaitCaptured(HMixSystem system, uint64_t frames, void* copy, uint32_t bytes);
// The WAV writer's data limit in bytes (0: the file format's own, 4 GiB less the header).
void MixTestSetWavDataLimit(uint32_t bytes);
// Waits for the next pass of the polling output's mixer thread to finish (update-driven
// mode only, where each MixSystemUpdate wakes one pass and each pass signals once).
MIX_RESULT MixTestWaitMixerPass(HMixSystem system);
// Forgets that the DirectSound output loaded the reverb effect into EAX 4's FX slots 2 and
// 3 (a process-wide fact otherwise), so each test's stand-in machine sees the first load.
void MixTestResetDsEaxSlots();
// The same for the OpenAL output's EAX 5 and EAX 4 FX slots.
void MixTestResetOpenALEaxSlots();
