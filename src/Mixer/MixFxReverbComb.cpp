// "QMix Reverb": eight damped feedback combs and four all-passes per side, the right
// side's delays 23 samples longer so the two sides decorrelate.
#include <cstdio>
#include <cstring>

#include "Mixer/MixDsp.h"
#include "Mixer/MixFxReverb.h"

namespace IMixer {

// SetParameter clamps the first five rows to 0..1 itself; Mode is thresholded at 0.5 instead.
const MIX_DSP_PARAM COMB_REVERB_PARAMS[COMB_PARAM_COUNT] = {
    {0, 1, 0.5f, "Roomsize", "", "Roomsize.  0.0 to 1.0.  Default = 0.5"},
    {0, 1, 0.5f, "Damp", "", "Damp.  0.0 to 1.0.  Default = 0.5"},
    {0, 1, 0.33f, "Wet", "", "Wet mix.  0.0 to 1.0.  Default = 0.33"},
    {0, 1, 0.66f, "Dry", "", "Dry mix.  0.0 to 1.0.  Default = 0.66"},
    {0, 1, 1, "Width", "", "Width.  0.0 to 1.0.  Default = 1.0"},
    {0, 1, 0, "Mode", "", "Mode.  0, 1.  Default = 0"},
};

// Delay lengths in samples, fixed whatever the rate; the right side adds 23.
static const int32_t COMB_LENGTHS[COMB_FILTERS] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
static const int32_t ALLPASS_LENGTHS[COMB_ALLPASSES] = {556, 441, 341, 225};
// The lengths add up to 11024 for the combs and 1563 for the all-passes on one side. Twice that
// plus 12 * 23 is 25450, exactly COMB_MEMORY, so changing any length or the spread means changing
// that constant too.
constexpr int32_t COMB_STEREO_SPREAD = 23;

// A value with a zero exponent (zero or denormal) is taken as zero: a recirculating tail
// would otherwise decay into denormals and slow the loop many times over.
static inline float CombFlush(float v) {
    // Tests the exponent bits alone; infinities and NaN have them set and pass through unchanged.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) ? v : 0.0f;
}

// Reads the oldest sample before overwriting it, so the delay is m_size samples. The low-pass sits
// inside the loop: the returned sample is undamped, and high frequencies fade a little more on
// each pass. With feedback 1, no damping and no input, the sample is written back as it was.
float CombReverbCore::Comb::Step(float x) {
    const float out = CombFlush(m_buffer[m_index]);
    m_filterStore = CombFlush(out * m_damp2 + m_filterStore * m_damp1);
    m_buffer[m_index] = x + m_filterStore * m_feedback;
    if (++m_index >= m_size) m_index = 0;
    return out;
}

float CombReverbCore::Allpass::Step(float x) {
    const float b = CombFlush(m_buffer[m_index]);
    m_buffer[m_index] = x + m_feedback * b;
    if (++m_index >= m_size) m_index = 0;
    return b - x;
}

// Deals m_memory out to the filters as consecutive slices. The buffers point into this object, so
// it must stay at its address afterwards.
void CombReverbCore::Construct() {
    float* memory = m_memory;
    for (int32_t k = 0; k < COMB_FILTERS; ++k) {
        Comb* sides[2] = {&m_combLeft[k], &m_combRight[k]};
        for (int32_t s = 0; s < 2; ++s) {
            sides[s]->m_filterStore = 0;
            sides[s]->m_index = 0;
            sides[s]->m_size = COMB_LENGTHS[k] + s * COMB_STEREO_SPREAD;
            sides[s]->m_buffer = memory;
            memory += sides[s]->m_size;
        }
    }
    for (int32_t k = 0; k < COMB_ALLPASSES; ++k) {
        Allpass* sides[2] = {&m_allpassLeft[k], &m_allpassRight[k]};
        for (int32_t s = 0; s < 2; ++s) {
            sides[s]->m_feedback = 0.5f;
            sides[s]->m_index = 0;
            sides[s]->m_size = ALLPASS_LENGTHS[k] + s * COMB_STEREO_SPREAD;
            sides[s]->m_buffer = memory;
            memory += sides[s]->m_size;
        }
    }
    // Cleared first because every Update below reads it and Mute does nothing while frozen. The
    // early setters run Update before all fields are set; the last one leaves every derived value
    // consistent.
    m_mode = 0;
    SetWet(1.0f / 3);
    SetRoomSize(0.5f);
    SetDry(0);
    SetDamp(0.5f);
    SetWidth(1);
    SetMode(0);
    Mute();
}

// Derives the working coefficients from the set values, which stay untouched, so leaving freeze
// restores room size and damping. The two wet gains add up to m_wet: width 1 keeps each side to
// itself, width 0 gives both sides half of each.
void CombReverbCore::Update() {
    m_wet1 = m_wet * (m_width / 2 + 0.5f);
    m_wet2 = m_wet * ((1 - m_width) / 2);
    // Freeze: full feedback, no damping and no new input keep the tail as it is.
    const bool frozen = m_mode >= 0.5f;
    m_roomSizeApplied = frozen ? 1 : m_roomSize;
    m_dampApplied = frozen ? 0 : m_damp;
    m_gain = frozen ? 0 : 0.015f;
    for (int32_t k = 0; k < COMB_FILTERS; ++k) {
        for (Comb* comb : {&m_combLeft[k], &m_combRight[k]}) {
            comb->m_feedback = m_roomSizeApplied;
            comb->m_damp1 = m_dampApplied;
            comb->m_damp2 = 1 - m_dampApplied;
        }
    }
}

void CombReverbCore::Mute() {
    if (m_mode >= 0.5f) return;
    std::memset(m_memory, 0, sizeof m_memory);
}

// Each running side sends the same mono input through its combs in parallel, then its all-passes
// in series.
void CombReverbCore::Process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                             uint32_t frames, int32_t stride, uint32_t sides) {
    const bool left = sides & 1, right = sides & 2;
    for (uint32_t f = 0; f < frames; ++f) {
        const size_t at = size_t(f) * size_t(stride);
        // Both inputs are read before either output is written, so in and out may share a buffer.
        const float inL = inLeft[at], inR = inRight[at];
        const float input = (inL + inR) * m_gain;
        float l = 0, r = 0;
        // A side that is off does not advance its filters, and adds 0 to the other side's
        // cross-mix.
        if (left) {
            for (Comb& comb : m_combLeft) l += comb.Step(input);
            for (Allpass& allpass : m_allpassLeft) l = allpass.Step(l);
        }
        if (right) {
            for (Comb& comb : m_combRight) r += comb.Step(input);
            for (Allpass& allpass : m_allpassRight) r = allpass.Step(r);
        }
        if (left) outLeft[at] = l * m_wet1 + r * m_wet2 + inL * m_dry;
        if (right) outRight[at] = r * m_wet1 + l * m_wet2 + inR * m_dry;
    }
}

// The defaults replace the values Construct chose; dry, for one, goes from 0 to a gain of 1.32.
void EffectReverb::Create() {
    m_core.Construct();
    for (int32_t i = 0; i < COMB_PARAM_COUNT; ++i) SetParameter(i, COMB_REVERB_PARAMS[i].m_default);
}

MIX_RESULT EffectReverb::SetParameter(int32_t index, float value) {
    if (index >= 0 && index < COMB_PARAM_MODE) {
        // Written as a negated test so that NaN also becomes 0.
        if (!(value >= 0)) value = 0;
        if (value > 1) value = 1;
    }
    switch (index) {
    case COMB_PARAM_ROOMSIZE: m_core.SetRoomSize(value); break;
    case COMB_PARAM_DAMP: m_core.SetDamp(value); break;
    case COMB_PARAM_WET: m_core.SetWet(value); break;
    case COMB_PARAM_DRY: m_core.SetDry(value); break;
    case COMB_PARAM_WIDTH: m_core.SetWidth(value); break;
    case COMB_PARAM_MODE: m_core.SetMode(value >= 0.5f ? 1.0f : 0.0f); break;
    default: break;
    }
    return MIX_OK;
}

// Undoes the setters' scaling: a room size of 0.5 is held as 0.84 and reported as 0.5 again,
// within float rounding. An unknown index leaves both outputs untouched.
MIX_RESULT EffectReverb::GetParameter(int32_t index, float* value, char* text) {
    float v;
    switch (index) {
    case COMB_PARAM_ROOMSIZE: v = m_core.RoomSize(); break;
    case COMB_PARAM_DAMP: v = m_core.Damp(); break;
    case COMB_PARAM_WET: v = m_core.Wet(); break;
    case COMB_PARAM_DRY: v = m_core.Dry(); break;
    case COMB_PARAM_WIDTH: v = m_core.Width(); break;
    case COMB_PARAM_MODE:
        v = m_core.Mode();
        if (value) *value = v;
        if (text) std::snprintf(text, 32, "%s", v != 0 ? "FREEZE" : "NORMAL");
        return MIX_OK;
    default: return MIX_OK;
    }
    if (value) *value = v;
    if (text) std::snprintf(text, 32, "%0.2f", double(v));
    return MIX_OK;
}

MIX_RESULT EffectReverb::Read(const float* in, float* out, uint32_t length, int32_t channels, uint16_t activeMask) {
    if (!in || channels <= 0) return MIX_OK;
    const size_t samples = size_t(length) * size_t(channels);
    // Mask bits beyond the two sides are dropped, and a mono block looks at bit 0 alone.
    const uint32_t sides = activeMask & (channels >= 2 ? 3u : 1u);
    // Everything not reverberated passes unchanged.
    if (out != in && (sides != 3 || channels > 2)) std::memmove(out, in, samples * sizeof(float));
    if (!sides) return MIX_OK;
    if (channels == 1) {
        // One channel is its own left and right input; only the left side runs and writes.
        m_core.Process(in, in, out, out, length, 1, 1);
        return MIX_OK;
    }
    // With one side active, both channels still feed the input; only that side's output is
    // written.
    m_core.Process(in, in + 1, out, out + 1, length, channels, sides);
    return MIX_OK;
}

}  // namespace IMixer
