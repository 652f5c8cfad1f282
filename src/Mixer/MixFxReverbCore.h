// The signal processor of the environmental reverb: a mono input conditioner (two one-pole
// low-passes and an optional low shelf), one main delay line with nine taps, two all-pass
// diffusers feeding an early-reflection line of seven taps, and a late feedback network of
// eight damped lines mixed by a three-stage rotation network, summed to any channel count.
// Every gain and coefficient the effect changes ramps linearly over one block and every
// delay that moves cross-fades over one block, so parameter changes never click.
// One instance per effect unit; process runs on the mixer thread, setters between blocks.
// All state starts zeroed (the unit's allocation); Init builds the rest.
#pragma once

#include <cstdint>

namespace IMixer {

constexpr int32_t SFX_REVERB_LINES = 8;
constexpr int32_t SFX_REVERB_TAPS = 9;  // tap 0 feeds the reflections, taps 1..8 the lines
constexpr int32_t SFX_REVERB_ER_TAPS = 7;

// init's allocation failures, one per buffer kind (the effect answers MIX_ERR_NO_MEMORY).
enum : int32_t {
    SFX_REVERB_ERR_ALLPASS = 4500,
    SFX_REVERB_ERR_MAIN = 4501,
    SFX_REVERB_ERR_EARLY = 4502,
    SFX_REVERB_ERR_LINE = 4503,
};

// A value that moves from its previous setting to its target across one block.
struct SfxRamp {
    float m_target, m_current, m_previous, m_last;
    bool m_ramp;

    void Reset(float value) { m_target = m_current = m_previous = m_last = value, m_ramp = false; }
    void BlockStart() {
        m_current = m_target;
        m_ramp = m_current != m_last;
        if (m_ramp) m_previous = m_last, m_last = m_current;
    }
    float At(int32_t j, int32_t n) const {
        return m_ramp ? (float(j) * m_current + float(n - j) * m_previous) / float(n) : m_current;
    }
};

class SfxReverbCore {
public:
    // The core lives inside its effect unit, which is freed without a destructor: the
    // effect's release calls Release.
    // Builds the lines for `rate`; 0 or one of the SFX_REVERB_ERR_* codes (buffers made
    // before the failure stay until Release).
    int32_t Init(int32_t rate);
    // Gives the mono work buffer room for `frames` frames; false when that failed (the
    // buffer is then absent and Process must not run).
    bool SetWorkBuffer(int32_t frames);
    // Silences every line and filter state; parameters and positions stay.
    void Clear();
    void Release();

    // Late taps: the first at `base` seconds, the other seven at base + spacing x ratio^k.
    void SetLateTaps(float base, float spacing, float ratio, int32_t rate);
    // Line i lasts firstTime x ratio^i seconds and is heard at outFirst x outRatio^i.
    void SetLines(float firstTime, float ratio, float outFirst, float outRatio, int32_t rate);

    // One block of `n` interleaved frames, n at most the work buffer's frames. `in` and
    // `out` may be the same buffer. A channel whose bit in `activeMask` is clear passes
    // unchanged; a dry gain of exactly 0 keeps the input out of the output entirely.
    void Process(const float* in, float* out, int32_t channels, int32_t n, float dryGain, uint32_t activeMask);

    // What the effect writes between blocks.
    SfxRamp m_inputLowpass;  // c of the two input stages (1 - pole)
    float m_shelfB0 = 1, m_shelfB1 = 0, m_shelfB2 = 0, m_shelfA1 = 0, m_shelfA2 = 0, m_shelfGainDb = 0;
    SfxRamp m_lineDamping[SFX_REVERB_LINES];
    SfxRamp m_lineGain[SFX_REVERB_LINES];
    SfxRamp m_diffusionTan, m_reflectionsGain, m_reverbGain, m_diffusionScale;
    int32_t m_lineCount = SFX_REVERB_LINES;
    float m_reflectionsDelay = 0;
    int32_t m_tapDelay[SFX_REVERB_TAPS] = {};

    // Read by the effect and by tests.
    float m_lineTime[SFX_REVERB_LINES] = {};
    int32_t m_lineLength[SFX_REVERB_LINES] = {};
    int32_t m_monoCapacity = 0;

private:
    float* m_monoBuffer = nullptr;
    float m_lowpassState1 = 0, m_lowpassState2 = 0, m_shelfZ1 = 0, m_shelfZ2 = 0;
    float m_oneMinusDamping[SFX_REVERB_LINES] = {};
    float m_dampState[SFX_REVERB_LINES] = {};
    float m_allpassCoefficient = 0.63f;

    float* m_lineBuffer[SFX_REVERB_LINES] = {};
    int32_t m_previousLineLength[SFX_REVERB_LINES] = {}, m_lineOutTap[SFX_REVERB_LINES] = {};
    int32_t m_lineSize[SFX_REVERB_LINES] = {}, m_lineMask[SFX_REVERB_LINES] = {};
    int32_t m_lineWrite[SFX_REVERB_LINES] = {}, m_lineRead[SFX_REVERB_LINES] = {};
    int32_t m_lineOldRead[SFX_REVERB_LINES] = {}, m_lineOutRead[SFX_REVERB_LINES] = {};
    bool m_lineMoved[SFX_REVERB_LINES] = {};

    float* m_mainBuffer = nullptr;
    float m_lateBaseDelay = 0, m_lateTapTime[7] = {};
    int32_t m_previousTapDelay[SFX_REVERB_TAPS] = {};
    bool m_tapMoved[SFX_REVERB_TAPS] = {};
    int32_t m_mainSize = 0, m_mainMask = 0, m_mainWrite = 0;
    int32_t m_tapRead[SFX_REVERB_TAPS] = {}, m_tapOldRead[SFX_REVERB_TAPS] = {};

    float* m_erBuffer = nullptr;
    float m_erTapTime[SFX_REVERB_ER_TAPS] = {};
    int32_t m_erTapLength[SFX_REVERB_ER_TAPS] = {};
    int32_t m_erSize = 0, m_erMask = 0, m_erWrite = 0, m_erTapRead[SFX_REVERB_ER_TAPS] = {};

    float* m_allpassBuffer[2] = {};
    float m_allpassDelayTime[2] = {};
    int32_t m_allpassLength[2] = {}, m_allpassSize[2] = {}, m_allpassMask[2] = {};
    int32_t m_allpassWrite[2] = {}, m_allpassRead[2] = {};
};

// The power of two the lines are sized with: 2^(trunc(log2 n) + 1), log taken in single
// precision, so always more than n.
int32_t SfxReverbNextPow2(int32_t n);

}  // namespace IMixer
