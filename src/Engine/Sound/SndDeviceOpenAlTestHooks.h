// Test knobs of the OpenAL device: render through OpenAL Soft's loopback device instead of
// a sound card, and look at a sound's source and at the pool buffers its stream has queued.
#pragma once

#include <cstdint>
#include <vector>

struct SndDeviceSound;

// From the next Initialize on: open the loopback device (44.1 kHz, 16-bit stereo), which
// plays only as far as SndOpenAlTestRender asks.
void SndOpenAlTestUseLoopback(bool on);
// Renders `frames` interleaved stereo frames; false without a loopback device.
bool SndOpenAlTestRender(int16_t* out, uint32_t frames);
// The sound's OpenAL source, 0 before its first use.
uint32_t SndOpenAlTestSource(SndDeviceSound* sound);
// Bytes of each pool buffer the stream has queued and not got back, in pool order.
std::vector<uint32_t> SndOpenAlTestQueuedBytes(SndDeviceSound* sound);
// Bytes of every buffer the stream's source has finished.
uint32_t SndOpenAlTestConsumed(SndDeviceSound* sound);
