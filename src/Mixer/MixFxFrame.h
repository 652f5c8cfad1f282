// The frame the built-in effects share: their sixteen descriptions and their registration,
// where an effect keeps its own fields inside the unit, the parameter defaults, the
// active-channel rules, the locks an effect takes, the denormal guard and the cosine table.
// Effects run their read on the mixer thread (under the system's DSP lock) and their
// set-parameter on the caller's thread; each effect family lives in its own MixFx*.cpp.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Mixer/MixDsp.h"

namespace IMixer {

class PluginFactory;
class SystemI;

// Registration: the sixteen descriptions in the order create-by-type searches them. A getter
// that answers null (an effect not built into this library) is skipped.
MIX_RESULT MixFxRegister(PluginFactory* registry);

const MIX_DSP_DESC* MixFxDescOscillator();     // type 2
const MIX_DSP_DESC* MixFxDescLowpass();        // type 3
const MIX_DSP_DESC* MixFxDescItLowpass();      // type 4
const MIX_DSP_DESC* MixFxDescLowpassSimple();  // type 19
const MIX_DSP_DESC* MixFxDescHighpass();       // type 5
const MIX_DSP_DESC* MixFxDescEcho();           // type 6
const MIX_DSP_DESC* MixFxDescFlange();         // type 7
const MIX_DSP_DESC* MixFxDescDistortion();     // type 8
const MIX_DSP_DESC* MixFxDescNormalize();      // type 9
const MIX_DSP_DESC* MixFxDescParamEq();        // type 10
const MIX_DSP_DESC* MixFxDescPitchShifter();   // type 11
const MIX_DSP_DESC* MixFxDescChorus();         // type 12
const MIX_DSP_DESC* MixFxDescReverb();         // type 13, the comb/all-pass reverb
const MIX_DSP_DESC* MixFxDescItEcho();         // type 16
const MIX_DSP_DESC* MixFxDescCompressor();     // type 17
const MIX_DSP_DESC* MixFxDescSfxReverb();      // type 18

enum : int32_t {
    FX_TYPE_OSCILLATOR = 2,
    FX_TYPE_LOWPASS = 3,
    FX_TYPE_IT_LOWPASS = 4,
    FX_TYPE_HIGHPASS = 5,
    FX_TYPE_ECHO = 6,
    FX_TYPE_FLANGE = 7,
    FX_TYPE_DISTORTION = 8,
    FX_TYPE_NORMALIZE = 9,
    FX_TYPE_PARAMEQ = 10,
    FX_TYPE_PITCH_SHIFTER = 11,
    FX_TYPE_CHORUS = 12,
    FX_TYPE_REVERB = 13,
    FX_TYPE_IT_ECHO = 16,
    FX_TYPE_COMPRESSOR = 17,
    FX_TYPE_SFX_REVERB = 18,
    FX_TYPE_LOWPASS_SIMPLE = 19,
    FX_TYPE_COUNT = 20,
};

constexpr uint32_t FX_VERSION = 0x00010100;
// The active-channel mask has 16 bits: channels from 16 up are never active and pass
// unchanged, so effects with per-channel state keep it for 16 channels only.
constexpr int32_t FX_MAX_CHANNELS = 16;
constexpr int32_t FX_TEXT_BYTES = 32;  // the text buffer a get-parameter callback fills

// An effect's own fields follow the unit base in the same zero-filled allocation, at a
// 16-byte boundary (the pool's blocks are 16-byte aligned). The fields struct must be
// trivially destructible: units without a release callback are freed without running it.
constexpr size_t FX_BASE_BYTES = (sizeof(DSPFilter) + 15) & ~(size_t)15;

template <class T>
constexpr uint32_t FxInstanceSize() {
    static_assert(std::is_trivially_destructible_v<T>, "effect fields are freed without a destructor");
    static_assert(alignof(T) <= 16, "effect fields sit at a 16-byte boundary");
    return (uint32_t)(FX_BASE_BYTES + sizeof(T));
}

// The effect's fields of the unit the state belongs to; null for a null state or unit.
template <class T>
T* FxObject(MIX_DSP_CALL_STATE* state) {
    if (!state || !state->m_unit) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(static_cast<DSPFilter*>(state->m_unit)) + FX_BASE_BYTES);
}

// Create's first step: starts the fields' lifetime in the zero-filled space (value-
// initialised, so every field is zero whatever its type).
template <class T>
T* FxConstruct(MIX_DSP_CALL_STATE* state) {
    if (!state || !state->m_unit) return nullptr;
    return new (reinterpret_cast<char*>(static_cast<DSPFilter*>(state->m_unit)) + FX_BASE_BYTES) T();
}

// The description record every effect fills: version, category filter, no position,
// dialog or user data.
MIX_DSP_DESC FxDescribe(const char* name, int32_t type, uint32_t instanceSize, const MIX_DSP_PARAM* params,
                        int32_t paramCount);

// Applies every row's default, in index order, through the unit's set-parameter (so a
// default passes the same clamp as a caller's value). The first failure is returned.
MIX_RESULT FxApplyDefaults(MIX_DSP_CALL_STATE* state);

// A release or reset that has nothing to do.
MIX_RESULT FxNoOp(MIX_DSP_CALL_STATE* state);

// The system's software format; any pointer may be null. MIX_ERR_NOT_INITIALISED for a
// unit that belongs to no system.
MIX_RESULT FxOutputFormat(MIX_DSP_CALL_STATE* state, int32_t* rate, int32_t* outputChannels,
                          int32_t* largestInputChannels);
// The system's DSP block length in frames (1024 when the unit has no system).
uint32_t FxBlockLength(MIX_DSP_CALL_STATE* state);

// The system's DSP lock, which the mixer holds while it runs the graph: an effect that
// replaces buffers or changes what its read uses holds it for the change, so no read sees
// half of it. The connection lock (Echo takes it inside the DSP lock) guards graph edits.
// Both are re-entrant; a unit without a system takes nothing.
class FxDspLock {
public:
    explicit FxDspLock(MIX_DSP_CALL_STATE* state);
    ~FxDspLock();
    FxDspLock(const FxDspLock&) = delete;
    FxDspLock& operator=(const FxDspLock&) = delete;

private:
    SystemI* m_system;
};
class FxConnectionLock {
public:
    explicit FxConnectionLock(MIX_DSP_CALL_STATE* state);
    ~FxConnectionLock();
    FxConnectionLock(const FxConnectionLock&) = delete;
    FxConnectionLock& operator=(const FxConnectionLock&) = delete;

private:
    SystemI* m_system;
};

// Active channels: bit c of the state's mask, for c below 16 only.
inline bool FxActive(uint16_t mask, int32_t channel) { return channel < FX_MAX_CHANNELS && (mask >> channel) & 1; }
// True when any channel below `channels` is active.
bool FxAnyActive(uint16_t mask, int32_t channels);
// True when every channel below `channels` is active (never above 16 channels).
bool FxAllActive(uint16_t mask, int32_t channels);
// Copies `frames` frames of `channels` interleaved samples (nothing when in is out).
void FxCopy(float* out, const float* in, uint32_t frames, int32_t channels);
// Copies one channel's samples of `frames` frames.
void FxCopyChannel(float* out, const float* in, uint32_t frames, int32_t channels, int32_t channel);

// A float scaled to 16 bits, held to -32768..32767 before the conversion (NaN gives 0).
inline int16_t FxSaturate16(float v) {
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return v == v ? (int16_t)(int32_t)v : 0;
}

// Get-parameter texts, at most 31 characters and always terminated.
void FxText(char* text, const char* format, double value);
void FxTextInt(char* text, int32_t value);
void FxTextWord(char* text, const char* word);

// A requested parameter value: written by set-parameter on the caller's thread and read by
// the mixer at block start without a lock.
using FxParam = std::atomic<float>;
inline float FxGet(const FxParam& p) { return p.load(std::memory_order_relaxed); }
inline void FxSet(FxParam& p, float v) { p.store(v, std::memory_order_relaxed); }

// The IIR filters' denormal guard: a tiny value added to each input sample whose sign
// flips after every use, so a silent input never lets the history decay into denormals.
// One per filter kind and mixer thread (each thread keeps its own, so two systems mixing
// at once never share a value).
struct FxDenormalGuard {
    float m_value;
    float Next() {
        float v = m_value;
        m_value = -m_value;
        return v;
    }
};
constexpr float FX_DENORMAL_GUARD = 1e-20f;

// The quarter-period cosine table of the swept effects: entry i = cos(i * 2pi / 32768).
// Lookups take turns (1.0 = one period) and are periodic in them.
constexpr int32_t FX_COS_ENTRIES = 8192;
struct FxCosTable {
    float m_table[FX_COS_ENTRIES];
    void Fill();
    float Cos(float turns) const;                       // cos(2pi x)
    float Sin(float turns) const { return Cos(turns - 0.25f); }  // sin(2pi x)
};

}  // namespace IMixer
