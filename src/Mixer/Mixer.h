// The sound mixing library's entry points: the only way into the library. A system mixes a
// graph of DSP units on its own threads and hands the result to one output (OpenAL, a WAV
// file, nothing). Every entry point validates its handle, forwards to the object behind it
// and returns a MIX_RESULT; values come back through out-parameters. Entry points take no
// lock: calls on one system come from one thread at a time (the caller serialises them);
// the library's own threads meet them through the system's locks.
#pragma once

#include <cstdint>

#include "Mixer/MixerTypes.h"

namespace IMixer {
class SystemI;
class SoundI;
}  // namespace IMixer

typedef IMixer::SystemI* HMixSystem;  // valid while the system is on the library's list
typedef IMixer::SoundI* HMixSound;
typedef uint32_t HMixChannel;  // system index << 28 | channel index << 16 | generation

struct MixVector {
    float x, y, z;
};
struct MixCreateSoundInfo;

// Systems. At most 15 exist at once: the sixteenth create gives MIX_ERR_NO_MEMORY and a
// null handle. Release closes an initialised system first; a failing close is returned
// and the system stays usable.
MIX_RESULT MixSystemCreate(HMixSystem* system);
MIX_RESULT MixSystemRelease(HMixSystem system);

// Settings that shape the mixer: only before MixSystemInit (afterwards
// MIX_ERR_ALREADY_INITIALISED). Type 0 lets the library choose: the OpenAL output when
// OpenAL can open a device, else no sound.
MIX_RESULT MixSystemSetOutput(HMixSystem system, int32_t outputType);
MIX_RESULT MixSystemSetSoftwareChannels(HMixSystem system, int32_t count);
MIX_RESULT MixSystemSetDspBufferSize(HMixSystem system, uint32_t blockLength, int32_t blockCount);
MIX_RESULT MixSystemSetSpeakerMode(HMixSystem system, int32_t speakerMode);
MIX_RESULT MixSystemGetDriverCaps(HMixSystem system, int32_t driver, uint32_t* caps, int32_t* minHz,
                                  int32_t* maxHz, int32_t* speakerMode);

// Drivers of the chosen output (choosing the default output first when none is chosen).
// `name` gets at most `capacity` bytes; `id` (16 bytes) may be null.
MIX_RESULT MixSystemGetDriverCount(HMixSystem system, int32_t* count);
MIX_RESULT MixSystemGetDriverInfo(HMixSystem system, int32_t driver, char* name, int32_t capacity, uint8_t* id);
MIX_RESULT MixSystemGetDriver(HMixSystem system, int32_t* driver);

// Initialises the output and the mixer with `maxChannels` channel slots (0..4095).
// `extraDriverData` is the output's: the WAV writer takes a file name (8-bit text) from it.
MIX_RESULT MixSystemInit(HMixSystem system, int32_t maxChannels, uint32_t flags, void* extraDriverData);
// Once per frame on the thread that drives the system.
MIX_RESULT MixSystemUpdate(HMixSystem system);
MIX_RESULT MixSystemGetHardwareChannels(HMixSystem system, int32_t* count2d, int32_t* count3d, int32_t* total);

// 3-D settings and listeners (0..3); a null vector leaves that attribute unchanged.
MIX_RESULT MixSystemSet3dSettings(HMixSystem system, float dopplerScale, float distanceFactor, float rolloffScale);
MIX_RESULT MixSystemSet3dListener(HMixSystem system, int32_t listener, const MixVector* position,
                                  const MixVector* velocity, const MixVector* forward, const MixVector* up);

// Sounds and playing. Sounds are built by the sound object; until it exists creating one
// answers MIX_ERR_UNSUPPORTED after the checks that belong to the system.
MIX_RESULT MixSystemCreateSound(HMixSystem system, const char* nameOrData, uint32_t mode,
                                MixCreateSoundInfo* info, HMixSound* sound);
MIX_RESULT MixSystemPlaySound(HMixSystem system, int32_t channelIndex, HMixSound sound, bool paused,
                              HMixChannel* channel);
// A handle of generation 0 for slot `index`: it reaches the slot whatever its generation.
MIX_RESULT MixSystemGetChannel(HMixSystem system, int32_t index, HMixChannel* channel);

MIX_RESULT MixSoundRelease(HMixSound sound);
MIX_RESULT MixSoundLock(HMixSound sound, uint32_t offset, uint32_t length, void** ptr1, void** ptr2,
                        uint32_t* len1, uint32_t* len2);
MIX_RESULT MixSoundUnlock(HMixSound sound, void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);

// Channels. A stale handle gives MIX_ERR_BAD_HANDLE (its slot stopped since) or
// MIX_ERR_CHANNEL_STOLEN (its slot plays something else now). Setters clamp silently:
// volume to 0..1, pan to -1..1.
MIX_RESULT MixChannelStop(HMixChannel channel);
MIX_RESULT MixChannelSetPaused(HMixChannel channel, bool paused);
MIX_RESULT MixChannelSetVolume(HMixChannel channel, float volume);
MIX_RESULT MixChannelSetFrequency(HMixChannel channel, float frequency);
MIX_RESULT MixChannelSetPan(HMixChannel channel, float pan);
MIX_RESULT MixChannelGetPosition(HMixChannel channel, uint32_t* position, uint32_t unit);  // 0 on failure
MIX_RESULT MixChannelSet3dAttributes(HMixChannel channel, const MixVector* position, const MixVector* velocity);
MIX_RESULT MixChannelSet3dMinMaxDistance(HMixChannel channel, float minimum, float maximum);
MIX_RESULT MixChannelIsPlaying(HMixChannel channel, bool* playing);  // false on failure
MIX_RESULT MixChannelSetLoopCount(HMixChannel channel, int32_t count);
