// The two reverb effects' own fields and operations, usable inside an effect unit (where
// they start zero-filled and are freed without a destructor) and on their own in tests.
// "SFX Reverb" (type 18) turns I3DL2 listener properties into the coefficients of its core
// at the start of the next block; "QMix Reverb" (type 13) is a stereo comb/all-pass
// reverberator with width and freeze. Read runs on the mixer thread; set- and get-parameter
// on the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "Mixer/MixFxReverbCore.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

struct MIX_DSP_PARAM;

// ---- "SFX Reverb" ----

enum : int32_t {
    SFX_PARAM_DRY_LEVEL = 0,
    SFX_PARAM_ROOM,
    SFX_PARAM_ROOM_HF,
    SFX_PARAM_ROOM_ROLLOFF,
    SFX_PARAM_DECAY_TIME,
    SFX_PARAM_DECAY_HF_RATIO,
    SFX_PARAM_REFLECTIONS,
    SFX_PARAM_REFLECTIONS_DELAY,
    SFX_PARAM_REVERB,
    SFX_PARAM_REVERB_DELAY,
    SFX_PARAM_DIFFUSION,
    SFX_PARAM_DENSITY,
    SFX_PARAM_HF_REFERENCE,
    SFX_PARAM_ROOM_LF,
    SFX_PARAM_LF_REFERENCE,
    SFX_PARAM_COUNT,
};

extern const MIX_DSP_PARAM SFX_REVERB_PARAMS[SFX_PARAM_COUNT];
// The work buffer never holds less than the library's default block.
constexpr int32_t SFX_REVERB_MIN_WORK = 1024;

// The pole of a one-pole low-pass whose gain at `hz` is `gain` (0 for no filtering,
// at most 0.99).
float SfxReverbOnePole(float gain, float hz, int32_t rate);
// Five coefficients {b0, b1, b2, a1, a2} of the low shelf of `db` below `hz`.
void SfxReverbShelf(float db, float hz, int32_t rate, float* coefficients);

struct EffectSfxReverb {
    // Builds the core at `rate` with a work buffer of max(1024, blockLength) frames; the
    // parameter defaults come next (ApplyDefaults or the unit's set-parameter), then Start.
    // MIX_ERR_NO_MEMORY when a buffer cannot be had.
    MIX_RESULT Init(int32_t rate, int32_t blockLength);
    // Sets every row's default through SetParameter (clamped as the unit would).
    MIX_RESULT ApplyDefaults();
    // Takes the requested values as current and computes every coefficient from them.
    void Start();
    // Init, ApplyDefaults and Start, for use outside a unit.
    MIX_RESULT Create(int32_t rate, int32_t blockLength);
    // Index 0 takes effect at once; the others at the next Read. MIX_ERR_BAD_PARAM above 14.
    // `value` is within the row's range (the unit clamps it).
    MIX_RESULT SetParameter(int32_t index, float value);
    // The applied values (a value set since the last Read shows only after it); text in
    // "%d" for millibel fields and "%f" for the rest; either pointer may be null.
    MIX_RESULT GetParameter(int32_t index, float* value, char* text);
    // `length` frames of `channels` interleaved samples; `in` and `out` may be one buffer.
    MIX_RESULT Read(const float* in, float* out, uint32_t length, int32_t channels, uint16_t activeMask);
    // Silences the reverb (the work buffer keeps room for the block it was sized for).
    MIX_RESULT Reset();
    void Release();

    // The twelve I3DL2 fields, indexed like the parameters (0 and 13, 14 unused/own).
    float m_current[SFX_PARAM_COUNT];
    std::atomic<float> m_requested[SFX_PARAM_COUNT];
    std::atomic<float> m_reported[SFX_PARAM_COUNT];
    std::atomic<bool> m_dirty;
    std::atomic<float> m_dryLevel, m_dryGain;
    int32_t m_rate, m_blockLength, m_lineCountLog2;
    uint16_t m_lastMask;
    SfxReverbCore m_core;

private:
    void ApplyField(int32_t index);
    void ApplyRoomHf();
    void ApplyDecay();
    void ApplyReflections();
    void ApplyReflectionsDelay();
    void ApplyReverb();
    void ApplyReverbDelay();
    void ApplyDiffusion();
    void ApplyDensity();
    void ApplyRoomLf();
};

// ---- "QMix Reverb" ----

enum : int32_t {
    COMB_PARAM_ROOMSIZE = 0,
    COMB_PARAM_DAMP,
    COMB_PARAM_WET,
    COMB_PARAM_DRY,
    COMB_PARAM_WIDTH,
    COMB_PARAM_MODE,
    COMB_PARAM_COUNT,
};
extern const MIX_DSP_PARAM COMB_REVERB_PARAMS[COMB_PARAM_COUNT];

constexpr int32_t COMB_FILTERS = 8;
constexpr int32_t COMB_ALLPASSES = 4;
constexpr int32_t COMB_MEMORY = 25450;  // every comb and all-pass buffer of both sides, in floats

class CombReverbCore {
public:
    void Construct();
    void SetRoomSize(float x) { m_roomSize = x * 0.28f + 0.7f, Update(); }
    void SetDamp(float x) { m_damp = x * 0.4f, Update(); }
    void SetWet(float x) { m_wet = x * 3, Update(); }
    void SetDry(float x) { m_dry = x * 2; }
    void SetWidth(float x) { m_width = x, Update(); }
    void SetMode(float x) { m_mode = x, Update(); }
    float RoomSize() const { return (m_roomSize - 0.7f) / 0.28f; }
    float Damp() const { return m_damp / 0.4f; }
    float Wet() const { return m_wet / 3; }
    float Dry() const { return m_dry / 2; }
    float Width() const { return m_width; }
    float Mode() const { return m_mode >= 0.5f ? 1.0f : 0.0f; }
    // Silences every buffer, except while frozen (the frozen tail is what freeze keeps).
    void Mute();
    // Frames at `stride` samples apart; bit 0 of `sides` runs the left side, bit 1 the right.
    void Process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t frames,
                 int32_t stride, uint32_t sides);

    float m_wet1, m_wet2;  // read by tests

private:
    struct Comb {
        float m_feedback, m_filterStore, m_damp1, m_damp2;
        float* m_buffer;
        int32_t m_size, m_index;
        float Step(float x);
    };
    struct Allpass {
        float m_feedback;
        float* m_buffer;
        int32_t m_size, m_index;
        float Step(float x);
    };
    void Update();

    float m_gain, m_roomSize, m_roomSizeApplied, m_damp, m_dampApplied;
    float m_wet, m_dry, m_width, m_mode;
    Comb m_combLeft[COMB_FILTERS], m_combRight[COMB_FILTERS];
    Allpass m_allpassLeft[COMB_ALLPASSES], m_allpassRight[COMB_ALLPASSES];
    float m_memory[COMB_MEMORY];
};

struct EffectReverb {
    // Builds the core and applies the defaults; it owns no memory outside itself.
    void Create();
    // `value` within 0..1 after the effect's own clamp (NaN counts as 0).
    MIX_RESULT SetParameter(int32_t index, float value);
    MIX_RESULT GetParameter(int32_t index, float* value, char* text);
    // Channels 0 and 1 are the two sides; the rest pass. One channel reverberates alone:
    // its left side reads and writes that channel only.
    MIX_RESULT Read(const float* in, float* out, uint32_t length, int32_t channels, uint16_t activeMask);

    CombReverbCore m_core;
};

}  // namespace IMixer
