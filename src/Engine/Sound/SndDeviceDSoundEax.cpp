// The EAX records, value by value in the order the drivers define them.
#include "Engine/Sound/SndDeviceDSoundEax.h"

#include "Engine/Sound/SndReverb.h"

#include "Base/Rtl/Byte.h"

namespace {

// The environment field: 0, the generic room; its size in metres; the flags word's
// decay-time limit bit for listeners and the three auto-adjust bits for sources.
constexpr uint32_t EAX_ENVIRONMENT_GENERIC = 0;
constexpr float EAX_ENVIRONMENT_SIZE = 7.5f;
constexpr uint32_t EAX_LISTENER_FLAGS = 0x20;
constexpr uint32_t EAX_SOURCE_FLAGS = 7;
// Of the four records, only the 28-value reverb record carries this reference and the next; the
// EAX 2 listener has no field for either.
constexpr float EAX_HF_REFERENCE = 5000.0f;
constexpr float EAX_LF_REFERENCE = 250.0f;

// A write cursor over the caller's array. Each call stores four bytes, steps on and returns the
// writer, so the order of a chain is the record's layout. There is no bounds check: the number of
// values chained, times four, must equal the record's byte constant, with V counting as three
// values.
class CEaxWriter {
public:
    explicit CEaxWriter(uint8_t* out) : m_at(out) {}
    CEaxWriter& I(int32_t v) {
        // The conversion to unsigned keeps the two's complement bits, so a level of -1000
        // (0xFFFFFC18) is stored as 18 FC FF FF.
        ByteStoreLe32(m_at, uint32_t(v));
        m_at += 4;
        return *this;
    }
    CEaxWriter& U(uint32_t v) {
        ByteStoreLe32(m_at, v);
        m_at += 4;
        return *this;
    }
    CEaxWriter& F(float v) {
        ByteStoreLeF32(m_at, v);
        m_at += 4;
        return *this;
    }
    // Each F returns before the next one starts, which keeps the components in x, y, z order; the
    // cursor moves 12 bytes.
    CEaxWriter& V(const float v[3]) { return F(v[0]).F(v[1]).F(v[2]); }

private:
    // The next byte to be written, inside an array the caller owns.
    uint8_t* m_at;
};

}  // namespace

// The header's extern declarations give these constants external linkage; a const defined here
// without one would be private to this source. In memory this id begins A8 A6 06 03 24 B2 D2 11,
// and the last eight bytes follow as listed. The buffer set below differs from it in the first
// byte alone.
const SndEaxSet SND_EAX2_LISTENER_SET =
    SndEaxSetMake(0x0306A6A8, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
const SndEaxSet SND_EAX2_BUFFER_SET =
    SndEaxSetMake(0x0306A6A7, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
const SndEaxSet SND_EAX3_LISTENER_SET =
    SndEaxSetMake(0xA8FA6882, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
const SndEaxSet SND_EAX3_BUFFER_SET =
    SndEaxSetMake(0xA8FA6881, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
const SndEaxSet SND_EAX4_CONTEXT_SET =
    SndEaxSetMake(0x1D4870AD, 0x0DEF, 0x43C0, 0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42);
// Indexed by slot number, so the order of the entries matters.
const SndEaxSet SND_EAX4_SLOT_SETS[SND_EAX_SLOTS] = {
    SndEaxSetMake(0xC4D79F1E, 0xF1AC, 0x436B, 0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69),
    SndEaxSetMake(0x08C00E96, 0x74BE, 0x4491, 0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17),
    SndEaxSetMake(0x1D433B88, 0xF0F6, 0x4637, 0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD),
    SndEaxSetMake(0xEFFF08EA, 0xC7D8, 0x44AB, 0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64),
};
const SndEaxSet SND_EAX4_SOURCE_SET =
    SndEaxSetMake(0x1B86B823, 0x22DF, 0x4EAE, 0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27);
const SndEaxSet SND_EAX5_CONTEXT_SET =
    SndEaxSetMake(0x57E13437, 0xB932, 0x4AB2, 0xB8, 0xBD, 0x52, 0x66, 0xC1, 0xA8, 0x87, 0xEE);
const SndEaxSet SND_EAX5_SLOT_SETS[SND_EAX_SLOTS] = {
    SndEaxSetMake(0x91F9590F, 0xC388, 0x407A, 0x84, 0xB0, 0x1B, 0xAE, 0x0E, 0xF7, 0x1A, 0xBC),
    SndEaxSetMake(0x8F5F7ACA, 0x9608, 0x4965, 0x81, 0x37, 0x82, 0x13, 0xC7, 0xB9, 0xD9, 0xDE),
    SndEaxSetMake(0x3C0F5252, 0x9834, 0x46F0, 0xA1, 0xD8, 0x5B, 0x95, 0xC4, 0xA0, 0x0A, 0x30),
    SndEaxSetMake(0xE2EB0EAA, 0xE806, 0x45E7, 0x9F, 0x86, 0x06, 0xC1, 0x57, 0x1A, 0x6F, 0xA3),
};
const SndEaxSet SND_EAX5_SOURCE_SET =
    SndEaxSetMake(0x5EDF82F0, 0x24A7, 0x4F38, 0x8E, 0x64, 0x2F, 0x09, 0xCA, 0x05, 0xDE, 0xE1);

// The levels come first here and the environment fields late, at byte 36, while the EAX 3 reverb
// record opens with them. The two field orders are not interchangeable.
void SndEaxWriteListener2(const SndReverbProps& p, uint8_t out[SND_EAX2_LISTENER_BYTES]) {
    CEaxWriter(out)
        .I(p.room).I(p.roomHF).F(p.roomRolloffFactor).F(p.decayTime).F(p.decayHFRatio)
        .I(p.reflections).F(p.reflectionsDelay).I(p.reverb).F(p.reverbDelay)
        .U(EAX_ENVIRONMENT_GENERIC).F(EAX_ENVIRONMENT_SIZE).F(p.environmentDiffusion).F(p.airAbsorptionHF)
        .U(EAX_LISTENER_FLAGS);
}

// Each pan vector takes three of the 28 values: reflectionsPan starts at byte 44 and reverbPan at
// byte 64. A field added or dropped shifts all that follow it.
void SndEaxWriteReverb3(const SndReverbProps& p, uint8_t out[SND_EAX3_REVERB_BYTES]) {
    CEaxWriter(out)
        .U(EAX_ENVIRONMENT_GENERIC).F(EAX_ENVIRONMENT_SIZE).F(p.environmentDiffusion)
        .I(p.room).I(p.roomHF).I(p.roomLF).F(p.decayTime).F(p.decayHFRatio).F(p.decayLFRatio)
        .I(p.reflections).F(p.reflectionsDelay).V(p.reflectionsPan)
        .I(p.reverb).F(p.reverbDelay).V(p.reverbPan)
        .F(p.echoTime).F(p.echoDepth).F(p.modulationTime).F(p.modulationDepth).F(p.airAbsorptionHF)
        .F(EAX_HF_REFERENCE).F(EAX_LF_REFERENCE).F(p.roomRolloffFactor).U(EAX_LISTENER_FLAGS);
}

// Fields without a counterpart taken from p get fixed values, so that the record still fills all
// 13 places.
void SndEaxWriteBuffer2(const SndSoundEnvProps& p, uint8_t out[SND_EAX2_BUFFER_BYTES]) {
    CEaxWriter(out)
        .I(p.direct).I(p.directHF).I(p.room).I(p.roomHF).F(p.roomRolloffFactor)
        .I(p.obstruction).F(p.obstructionLFRatio).I(p.occlusion).F(p.occlusionLFRatio)
        .F(0.5f)  // occlusion room ratio
        .I(0)     // outside volume HF
        .F(0.0f)  // air absorption factor
        .U(EAX_SOURCE_FLAGS);
}

// The two arguments land at bytes 52 (Doppler) and 64 (air absorption). Both rolloff fields are
// written as 0, whereas the EAX 2 buffer record takes its room rolloff from p.
void SndEaxWriteSource(const SndSoundEnvProps& p, float dopplerFactor, float airAbsorption,
                       uint8_t out[SND_EAX3_SOURCE_BYTES]) {
    CEaxWriter(out)
        .I(p.direct).I(p.directHF).I(p.room).I(p.roomHF)
        .I(p.obstruction).F(p.obstructionLFRatio).I(p.occlusion).F(p.occlusionLFRatio)
        .F(1.5f)  // occlusion room ratio
        .F(1.0f)  // occlusion direct ratio
        .I(p.exclusion).F(p.exclusionLFRatio)
        .I(0)     // outside volume HF
        .F(dopplerFactor)
        .F(0.0f)  // rolloff factor
        .F(0.0f)  // room rolloff factor
        .F(airAbsorption).U(EAX_SOURCE_FLAGS);
}
