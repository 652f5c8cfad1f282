// The environmental reverb (EAX) records the DirectSound and OpenAL devices write: the
// property-set ids and the listener, reverb and per-sound records, laid out field by field
// as the drivers read them (four-byte little-endian values, no padding).
#pragma once

#include <cstdint>

struct SndReverbProps;
struct SndSoundEnvProps;

// A 16-byte id in memory order: the first three groups little-endian.
struct SndEaxSet {
    uint8_t bytes[16];
};
constexpr SndEaxSet SndEaxSetMake(uint32_t a, uint16_t b, uint16_t c, uint8_t d0, uint8_t d1, uint8_t d2,
                                  uint8_t d3, uint8_t d4, uint8_t d5, uint8_t d6, uint8_t d7) {
    return SndEaxSet{{uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24), uint8_t(b), uint8_t(b >> 8),
                      uint8_t(c), uint8_t(c >> 8), d0, d1, d2, d3, d4, d5, d6, d7}};
}

constexpr uint32_t SND_EAX_SLOTS = 4;
extern const SndEaxSet SND_EAX2_LISTENER_SET;
extern const SndEaxSet SND_EAX2_BUFFER_SET;
extern const SndEaxSet SND_EAX3_LISTENER_SET;
extern const SndEaxSet SND_EAX3_BUFFER_SET;
extern const SndEaxSet SND_EAX4_CONTEXT_SET;
extern const SndEaxSet SND_EAX4_SLOT_SETS[SND_EAX_SLOTS];  // the first is FX slot 0
extern const SndEaxSet SND_EAX4_SOURCE_SET;
extern const SndEaxSet SND_EAX5_CONTEXT_SET;
extern const SndEaxSet SND_EAX5_SLOT_SETS[SND_EAX_SLOTS];
extern const SndEaxSet SND_EAX5_SOURCE_SET;

// The property every record is written to (the "all parameters" property of each set), and
// the one the slot sets are probed with.
constexpr uint32_t SND_EAX_PROPERTY_ALL = 1;
constexpr uint32_t SND_EAX_PROPERTY_SLOT = 0x10001;

constexpr uint32_t SND_EAX2_LISTENER_BYTES = 56;  // 14 values
constexpr uint32_t SND_EAX3_REVERB_BYTES = 112;   // 28 values
constexpr uint32_t SND_EAX2_BUFFER_BYTES = 52;    // 13 values
constexpr uint32_t SND_EAX3_SOURCE_BYTES = 72;    // 18 values

void SndEaxWriteListener2(const SndReverbProps& props, uint8_t out[SND_EAX2_LISTENER_BYTES]);
void SndEaxWriteReverb3(const SndReverbProps& props, uint8_t out[SND_EAX3_REVERB_BYTES]);
void SndEaxWriteBuffer2(const SndSoundEnvProps& props, uint8_t out[SND_EAX2_BUFFER_BYTES]);
// The EAX 3 buffer record and the EAX 4 source record share this layout; the DirectSound
// device sends Doppler 0 and air absorption 1, the OpenAL device Doppler 1 and absorption 0.
void SndEaxWriteSource(const SndSoundEnvProps& props, float dopplerFactor, float airAbsorption,
                       uint8_t out[SND_EAX3_SOURCE_BYTES]);
