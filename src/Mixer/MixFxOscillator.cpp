// The test-tone generator: one output channel of sine, square, rising or falling saw,
// triangle or noise, whatever its input. The square and triangle turn once per phase cycle,
// so they sound at half the set frequency; sine and saws at the set frequency.
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Mixer/MixFxFrame.h"

namespace IMixer {

namespace {
// Generates a waveform sample by sample from a phase carried over between blocks. Create zeroes
// the fields and applies the defaults through FxOscillatorSet, which turns the frequency into a
// phase step; FxOscillatorRead then advances by that step. Set and read share these fields, and
// the DSP lock keeps a change from landing inside a block.
struct FxOscillator {
    float m_phaseStep;  // frequency / output rate
    int32_t m_type;
    float m_frequency;
    int32_t m_direction;  // +1 or -1 (square and triangle)
    // Radians for the sine, turns for the square and saws, and the output level itself for the
    // triangle.
    float m_phase;
};
}  // namespace

// Indexed by m_type, so the order must match the cases in FxOscillatorRead.
static const char* const OSCILLATOR_WORDS[6] = {"sine", "square", "saw up", "saw down", "triangle", "noise"};

static MIX_RESULT FxOscillatorSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxOscillator* e = FxObject<FxOscillator>(state);
    if (!e) return MIX_OK;
    // The read writes its local phase and direction back at the end, which would overwrite a
    // direction set meanwhile.
    FxDspLock dsp(state);
    if (index == 0) e->m_type = (int32_t)value;
    else if (index == 1) e->m_frequency = value;
    e->m_direction = 1;  // any change restarts a square or triangle going up
    int32_t rate = 0;
    MIX_RESULT r = FxOutputFormat(state, &rate, nullptr, nullptr);
    // On failure the new type or frequency is already stored, but the step stays as it was.
    if (r != MIX_OK) return r;
    e->m_phaseStep = rate > 0 ? e->m_frequency / (float)rate : 0;
    return MIX_OK;
}

static MIX_RESULT FxOscillatorCreate(MIX_DSP_CALL_STATE* state) {
    if (!FxConstruct<FxOscillator>(state)) return MIX_ERR_BAD_PARAM;
    return FxApplyDefaults(state);
}

static MIX_RESULT FxOscillatorRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t,
                                   int32_t outChannels) {
    FxOscillator* e = FxObject<FxOscillator>(state);
    if (!in || !e) return MIX_OK;
    // Only the first sample of each frame is written.
    const uint32_t stride = outChannels > 0 ? (uint32_t)outChannels : 1u;
    const float step = e->m_phaseStep;
    float phase = e->m_phase;
    int32_t direction = e->m_direction;
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    for (uint32_t f = 0; f < n; ++f) {
        float v;
        switch (e->m_type) {
        case 0:
            v = sinf(phase);
            phase += step * twoPi;
            while (phase >= twoPi) phase -= twoPi;
            break;
        case 1:
            v = (float)direction;
            phase += step;
            // The level flips once per turn: at 220 Hz and a rate of 48000 that is about every 218
            // samples, so a full period takes about 436.
            if (phase >= 1.0f) {
                direction = -direction;
                phase -= 1.0f;
            }
            break;
        case 2: case 3:
            v = e->m_type == 2 ? 2.0f * phase - 1.0f : -2.0f * phase + 1.0f;
            phase += step;
            while (phase >= 1.0f) phase -= 1.0f;
            break;
        case 4: {
            v = phase;
            // The step is doubled because a sweep from -1 to 1 covers 2. With a step of 0.0046,
            // level 0.995 would reach 1.004, so it is held for one more sample and then falls.
            float next = phase + (float)direction * step * 2.0f;
            if (next > 1.0f || next < -1.0f) direction = -direction;  // turn without overshooting
            else phase = next;
            break;
        }
        // Gives -1 up to just below 1; phase and frequency play no part.
        case 5: v = (float)(rand() % 32768) / 16384.0f - 1.0f; break;
        default: return MIX_OK;
        }
        out[(size_t)f * stride] = v;
    }
    e->m_phase = phase;
    e->m_direction = direction;
    return MIX_OK;
}

static MIX_RESULT FxOscillatorGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxOscillator* e = FxObject<FxOscillator>(state);
    if (!e) return MIX_OK;
    if (index == 0) {
        if (value) *value = (float)e->m_type;
        // The range check guards the word table; for another type the text is left untouched.
        if (e->m_type >= 0 && e->m_type < 6) FxTextWord(text, OSCILLATOR_WORDS[e->m_type]);
    } else if (index == 1) {
        if (value) *value = e->m_frequency;
        FxText(text, "%.02f", e->m_frequency);
    }
    return MIX_OK;
}

// Row order is the parameter index that the set and get callbacks test.
static const MIX_DSP_PARAM OSCILLATOR_PARAMS[2] = {
    {0, 5, 0, "Oscillator type", "", "Select a waveform type"},
    {1, 22000, 220, "Frequency", "hz",
     "Playback frequency of tone, for example music note A above middle C is 440.0."},
};

const MIX_DSP_DESC* MixFxDescOscillator() {
    // Built once on the first call, so every caller gets the same address.
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d =
            FxDescribe("QMix Oscillator", FX_TYPE_OSCILLATOR, FxInstanceSize<FxOscillator>(), OSCILLATOR_PARAMS, 2);
        d.m_channels = 1;
        d.m_create = FxOscillatorCreate;
        d.m_release = FxNoOp;
        d.m_process = FxOscillatorRead;
        d.m_setParam = FxOscillatorSet;
        d.m_getParam = FxOscillatorGet;
        return d;
    }();
    return &s_desc;
}

}  // namespace IMixer
