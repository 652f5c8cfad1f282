// EAX as sound cards take it: the property-set and FX-slot GUIDs of EAX 2 to 5 and the byte
// records of the core's reverb records (global and per voice), written and read field by
// field, little-endian. Both hardware outputs send these records; only the transport
// differs (DirectSound property sets, the OpenAL extension's set and get entries).
#pragma once

#include <cstdint>

#include "Base/Rtl/Byte.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

class ChannelReal;
struct MixChannelReverb;
struct MixReverbProperties;

// A GUID in its in-memory byte order (first three fields little-endian).
struct MixGuid {
    uint8_t bytes[16];
};
constexpr MixGuid MixGuidMake(uint32_t a, uint16_t b, uint16_t c, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3,
                              uint8_t d4, uint8_t d5, uint8_t d6, uint8_t d7) {
    return MixGuid{{(uint8_t)a, (uint8_t)(a >> 8), (uint8_t)(a >> 16), (uint8_t)(a >> 24), (uint8_t)b,
                    (uint8_t)(b >> 8), (uint8_t)c, (uint8_t)(c >> 8), d0, d1, d2, d3, d4, d5, d6, d7}};
}
bool MixGuidEqual(const MixGuid& a, const MixGuid& b);

// Property sets and FX slots, as the EAX generations publish them.
constexpr MixGuid MIX_EAX_NULL = {};
constexpr MixGuid MIX_EAX20_LISTENER = MixGuidMake(0x0306A6A8, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
constexpr MixGuid MIX_EAX20_BUFFER = MixGuidMake(0x0306A6A7, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
constexpr MixGuid MIX_EAX30_LISTENER = MixGuidMake(0xA8FA6882, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
constexpr MixGuid MIX_EAX30_BUFFER = MixGuidMake(0xA8FA6881, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
constexpr MixGuid MIX_EAX40_CONTEXT = MixGuidMake(0x1D4870AD, 0x0DEF, 0x43C0, 0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42);
constexpr MixGuid MIX_EAX40_SLOT0 = MixGuidMake(0xC4D79F1E, 0xF1AC, 0x436B, 0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69);
constexpr MixGuid MIX_EAX40_SLOT1 = MixGuidMake(0x08C00E96, 0x74BE, 0x4491, 0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17);
constexpr MixGuid MIX_EAX40_SLOT2 = MixGuidMake(0x1D433B88, 0xF0F6, 0x4637, 0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD);
constexpr MixGuid MIX_EAX40_SLOT3 = MixGuidMake(0xEFFF08EA, 0xC7D8, 0x44AB, 0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64);
constexpr MixGuid MIX_EAX40_SOURCE = MixGuidMake(0x1B86B823, 0x22DF, 0x4EAE, 0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27);
constexpr MixGuid MIX_EAX50_CONTEXT = MixGuidMake(0x57E13437, 0xB932, 0x4AB2, 0xB8, 0xBD, 0x52, 0x66, 0xC1, 0xA8, 0x87, 0xEE);
constexpr MixGuid MIX_EAX50_SOURCE = MixGuidMake(0x5EDF82F0, 0x24A7, 0x4F38, 0x8E, 0x64, 0x2F, 0x09, 0xCA, 0x05, 0xDE, 0xE1);
constexpr MixGuid MIX_EAX50_SLOT0 = MixGuidMake(0x91F9590F, 0xC388, 0x407A, 0x84, 0xB0, 0x1B, 0xAE, 0x0E, 0xF7, 0x1A, 0xBC);
constexpr MixGuid MIX_EAX50_SLOT1 = MixGuidMake(0x8F5F7ACA, 0x9608, 0x4965, 0x81, 0x37, 0x82, 0x13, 0xC7, 0xB9, 0xD9, 0xDE);
constexpr MixGuid MIX_EAX50_SLOT2 = MixGuidMake(0x3C0F5252, 0x9834, 0x46F0, 0xA1, 0xD8, 0x5B, 0x95, 0xC4, 0xA0, 0x0A, 0x30);
constexpr MixGuid MIX_EAX50_SLOT3 = MixGuidMake(0xE2EB0EAA, 0xE806, 0x45E7, 0x9F, 0x86, 0x06, 0xC1, 0x57, 0x1A, 0x6F, 0xA3);
constexpr MixGuid MIX_EAX_REVERB_EFFECT = MixGuidMake(0x0CF95C8F, 0xA3CC, 0x4849, 0xB0, 0xB6, 0x83, 0x2E, 0xCC, 0x18, 0x22, 0xDF);

// Property numbers of the sets.
enum : uint32_t {
    MIX_EAX_ALL_PARAMETERS = 1,
    MIX_EAX2_LISTENER_ROOM = 2,
    MIX_EAX2_BUFFER_ROOM = 4,
    MIX_EAX3_LISTENER_ROOM = 5,
    MIX_EAX4_SLOT_ROOM = 5,
    MIX_EAX_SOURCE_ROOM = 7,          // EAX 3, 4 and 5 sources
    MIX_EAX5_CONTEXT_SPEAKER = 7,
    MIX_EAX5_CONTEXT_SESSION = 8,
    MIX_EAX_SOURCE_FLAGS = 22,
    MIX_EAX_SOURCE_ACTIVE_SLOTS = 27,
    MIX_EAX5_SOURCE_SPEAKER_LEVELS = 29,
    MIX_EAX_SLOT_ALL = 0x10001,
    MIX_EAX_SLOT_EFFECT = 0x10002,
    MIX_EAX_SLOT_LOCK = 0x10004,
};
constexpr int32_t MIX_EAX_MUTED = -10000;  // millibels: nothing passes

// A record under construction; 112 bytes hold the largest (the EAX 3 and 4 listener).
struct EaxRecord {
    uint8_t bytes[112] = {};
    uint32_t size = 0;
    void Int(int32_t v) { Put((uint32_t)v); }
    void Float(float v);
    void Put(uint32_t v) {
        ByteStoreLe32(bytes + size, v);
        size += 4;
    }
    void Guid(const MixGuid& id);
};

// Reads a record back field by field.
struct EaxReader {
    const uint8_t* bytes;
    uint32_t at = 0;
    int32_t Int() { return (int32_t)Get(); }
    float Float();
    uint32_t Get() {
        uint32_t v = ByteLoadLe32(bytes + at);
        at += 4;
        return v;
    }
};

// A millibel value for a gain: 2000 x log10(g), -10000 at or below 0.00001.
int32_t MixMillibels(float gain);

// Global reverb: the 112-byte listener record of EAX 3 and of the EAX 4 and 5 slots
// (environment not negative, the 26 fields from environment size to room rolloff, the flags'
// low 8 bits), and the 56-byte listener record of EAX 2.
void EaxListenerRecord(const MixReverbProperties& p, EaxRecord* r);
void EaxListenerRecord2(const MixReverbProperties& p, EaxRecord* r);

// Per voice: the 72-byte source record of EAX 3, 4 and 5 (the core's 17 fields, then
// `flags`) and the 52-byte buffer record of EAX 2; and their readers.
void EaxVoiceRecord(const MixChannelReverb& v, uint32_t flags, EaxRecord* r);
void EaxVoiceRecord2(const MixChannelReverb& v, EaxRecord* r);
void EaxReadVoiceRecord(const uint8_t* bytes, MixChannelReverb* v);
void EaxReadVoiceRecord2(const uint8_t* bytes, MixChannelReverb* v);

// A voice's occlusion as its reverb record carries it with EAX: direct = d / 4 (rounded
// down) and direct HF = d, where d is the millibels of what the direct path passes; room
// the millibels of what the reverb path passes.
void EaxOcclusion(MixChannelReverb* record, float direct, float reverb, float groupDirect, float groupReverb);
// A voice's occlusion with EAX: its reverb record read back, the levels above set with its
// channel group's factors, and the record sent again. The voice's get and set results.
MIX_RESULT EaxApplyOcclusion(ChannelReal* voice, float direct, float reverb);

}  // namespace IMixer
