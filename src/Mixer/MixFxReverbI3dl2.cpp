// "SFX Reverb": parameters to core coefficients, and the block loop around the core.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Mixer/MixDsp.h"
#include "Mixer/MixFxReverb.h"

namespace IMixer {

// Turns reverb properties in millibels, seconds and percent into the gains, filter coefficients
// and delays of the core, and runs the core over each block. A property other than the dry level
// passes through three copies: SetParameter writes the requested one and raises the dirty flag,
// Read or Start moves it into the current one, and ApplyField clamps it, recomputes what depends
// on it and publishes the reported one that GetParameter returns. The dry level skips that path
// and takes effect as a gain at once. Set-up runs in the order Init, defaults, Start, because Init
// builds the lines that the coefficient calculations measure.
const MIX_DSP_PARAM SFX_REVERB_PARAMS[SFX_PARAM_COUNT] = {
    {-10000, 0, 0, "Dry Level", "mB", "Dry Level"},
    {-10000, 0, -10000, "Room", "mB", "Room"},
    {-10000, 0, 0, "Room HF", "mB", "Room HF"},
    {0, 10, 0, "Room Rolloff", "", "Room Rolloff Factor"},
    {0.1f, 20, 1, "Decay Time", "s", "Decay Time"},
    {0.1f, 2, 0.5f, "Decay HF Ratio", "", "Decay HF Ratio"},
    {-10000, 1000, -10000, "Reflections", "mB", "Reflections"},
    {0, 0.3f, 0.02f, "Reflect Delay", "", "Reflections Delay"},
    {-10000, 2000, 0, "Reverb", "mB", "Reverb"},
    {0, 0.1f, 0.04f, "Reverb Delay", "s", "Reverb Delay"},
    {0, 100, 100, "Diffusion", "%", "Diffusion"},
    {0, 100, 100, "Density", "%", "Density"},
    {20, 20000, 5000, "HF Reference", "Hz", "HF Reference"},
    {-10000, 0, 0, "Room LF", "mB", "Room LF"},
    {20, 1000, 250, "LF Reference", "Hz", "LF Reference"},
};

// The millibel fields hold whole numbers.
static bool SfxIsIntegerField(int32_t index) {
    // Dry Level is in millibels too but is left out: SetParameter stores it unrounded and
    // GetParameter prints it with decimals.
    return index == SFX_PARAM_ROOM || index == SFX_PARAM_ROOM_HF || index == SFX_PARAM_REFLECTIONS ||
           index == SFX_PARAM_REVERB || index == SFX_PARAM_ROOM_LF;
}

// Each field's own range, applied again when it is taken into use.
static float SfxClampField(int32_t index, float v) {
    // Both tables are indexed by parameter number, so they must keep the order of
    // SFX_REVERB_PARAMS.
    static const float LOW[SFX_PARAM_COUNT] = {-10000, -10000, -10000, 0,    0.1f, 0.1f, -10000, 0,
                                               -10000, 0,      0,      0,    20,   -10000, 20};
    // Decay time may reach 10000 s here, although the parameter table advertises 20 s.
    static const float HIGH[SFX_PARAM_COUNT] = {0, 0,    0,    10,  10000, 2.0f,  1000, 0.3f,
                                                2000, 0.1f, 100, 100, 20000, 0,     1000};
    // Written as a negated comparison so that a NaN also lands on the lower limit.
    if (!(v >= LOW[index])) return LOW[index];
    return v > HIGH[index] ? HIGH[index] : v;
}

// Finds the pole p of y = (1 - p)x + p*y_prev whose gain at `hz` is `gain`, by solving (1 - p)^2 =
// q(1 - 2p*cos w + p^2). The two roots multiply to 1, and the one taken is the smaller, stable
// one. For gain 0.5 at 5000 Hz and rate 48000, b is about 1.603, a is -0.75 and the pole is about
// 0.69. A gain of 1 or more returns 0, meaning no filtering, which also avoids dividing by a = 0.
float SfxReverbOnePole(float gain, float hz, int32_t rate) {
    const float g = gain < 1 ? gain : 1;
    if (g == 1) return 0;
    const float q = g * g;
    const float c = float(std::cos(2 * M_PI * double(hz) / double(rate)));
    const float b = 2 * (1 - q * c);
    const float a = q - 1;
    float d = b * b - 4 * a * a;
    if (d < 0) d = 0;
    float pole = (std::sqrt(d) - b) / (2 * a);
    if (pole < 0) pole = 0;
    // A gain of 0 solves to a pole of exactly 1, which would let nothing through; the cap keeps
    // the filter moving.
    if (pole > 0.99f) pole = 0.99f;
    return pole;
}

// Second-order low shelf: gain `db` at DC, unity at the top of the band. `a` is 10^(db/40), so the
// DC gain t^2/e^2 equals a^2; -20 dB gives a = 0.316 and a DC gain of 0.1. k receives five values:
// b0, b1, b2, then the two feedback terms already negated, to be added rather than subtracted. At
// 0 dB e equals t, and numerator and denominator cancel.
void SfxReverbShelf(float db, float hz, int32_t rate, float* k) {
    const float a = float(std::exp(double(db) * 0.057564627));
    const float t = float(std::tan(M_PI * double(hz) / double(rate)));
    const float e = t / a;
    const float root2 = float(M_SQRT2);
    const float g = 1 / (e * (e + root2) + 1);
    k[0] = g * (t * (t + root2) + 1);
    k[1] = 2 * g * (t * t - 1);
    k[2] = g * (t * (t - root2) + 1);
    k[3] = -2 * g * (e * e - 1);
    k[4] = -g * (e * (e - root2) + 1);
}

MIX_RESULT EffectSfxReverb::Init(int32_t rate, int32_t blockLength) {
    // Properties the core is built from before the defaults arrive.
    static const float START[SFX_PARAM_COUNT] = {0, -10000, -10000, 0, 1.0f, 1.0f, -2602, 0.007f,
                                                 200, 0.011f, 0, 0, 5000, 0, 250};
    // All channels count as previously active, so a first block with none active still clears the
    // core.
    m_lastMask = 0xFFFF;
    m_rate = rate;
    m_blockLength = blockLength;
    m_dirty = false;
    m_dryLevel = -100000;
    m_dryGain = 0;
    for (int32_t i = 0; i < SFX_PARAM_COUNT; ++i) {
        m_current[i] = START[i];
        m_requested[i] = START[i];
        m_reported[i] = START[i];
    }
    if (m_core.Init(rate) != 0) return MIX_ERR_NO_MEMORY;
    // A block longer than the library's default would overrun a 1024-frame work buffer.
    if (!m_core.SetWorkBuffer(std::max(SFX_REVERB_MIN_WORK, blockLength))) return MIX_ERR_NO_MEMORY;
    m_core.m_lineCount = SFX_REVERB_LINES;
    // Yields 3; the added half keeps a quotient just under 3 from truncating to 2.
    m_lineCountLog2 = int32_t(std::log(8.0) / std::log(2.0) + 0.5);
    m_core.Clear();
    return MIX_OK;
}

// Only the dry level takes effect here; the other values wait as requests until Start or Read
// applies them.
MIX_RESULT EffectSfxReverb::ApplyDefaults() {
    for (int32_t i = 0; i < SFX_PARAM_COUNT; ++i) {
        const MIX_RESULT r = SetParameter(i, SFX_REVERB_PARAMS[i].m_default);
        if (r != MIX_OK) return r;
    }
    return MIX_OK;
}

// Loads every request before applying any, so each calculation sees its partners' new values. A
// field applied while a partner is still unclamped is computed again at that partner's turn, for
// example Room HF at HF Reference.
void EffectSfxReverb::Start() {
    m_dirty = false;
    for (int32_t i = 1; i < SFX_PARAM_COUNT; ++i) m_current[i] = m_requested[i].load();
    static const int32_t ORDER[] = {SFX_PARAM_ROOM,          SFX_PARAM_ROOM_HF,   SFX_PARAM_ROOM_ROLLOFF,
                                    SFX_PARAM_DECAY_TIME,    SFX_PARAM_DECAY_HF_RATIO, SFX_PARAM_REFLECTIONS,
                                    SFX_PARAM_REFLECTIONS_DELAY, SFX_PARAM_REVERB, SFX_PARAM_REVERB_DELAY,
                                    SFX_PARAM_DIFFUSION,     SFX_PARAM_DENSITY,   SFX_PARAM_HF_REFERENCE,
                                    SFX_PARAM_ROOM_LF,       SFX_PARAM_LF_REFERENCE};
    for (int32_t index : ORDER) ApplyField(index);
}

// Stops at the first failing step. Buffers made before a failure stay allocated, so the caller
// still has to call Release.
MIX_RESULT EffectSfxReverb::Create(int32_t rate, int32_t blockLength) {
    MIX_RESULT r = Init(rate, blockLength);
    if (r == MIX_OK) r = ApplyDefaults();
    if (r == MIX_OK) Start();
    return r;
}

MIX_RESULT EffectSfxReverb::SetParameter(int32_t index, float value) {
    if (index < 0 || index >= SFX_PARAM_COUNT) return MIX_ERR_BAD_PARAM;
    if (index == SFX_PARAM_DRY_LEVEL) {
        m_dryLevel = value;
        // Millibels to linear gain: -2000 mB becomes 10^-1 = 0.1.
        m_dryGain = float(std::pow(10.0, double(value) * 0.0005));
        return MIX_OK;
    }
    // The cast truncates toward zero, so half is added away from zero first: -2.5 becomes -3.
    if (SfxIsIntegerField(index)) value = float(int32_t(value < 0 ? value - 0.5f : value + 0.5f));
    m_requested[index].store(value, std::memory_order_relaxed);
    // Release order pairs with the acquire in Read: a reader that sees the flag also sees the
    // value stored before it.
    m_dirty.store(true, std::memory_order_release);
    return MIX_OK;
}

// Apart from the dry level, a value just set shows up only once it has been applied, and then
// clamped. `text` needs room for 32 characters.
MIX_RESULT EffectSfxReverb::GetParameter(int32_t index, float* value, char* text) {
    if (index < 0 || index >= SFX_PARAM_COUNT) return MIX_ERR_BAD_PARAM;
    const float v = index == SFX_PARAM_DRY_LEVEL ? m_dryLevel.load() : m_reported[index].load();
    if (value) *value = v;
    if (text) {
        if (SfxIsIntegerField(index))
            std::snprintf(text, 32, "%d", int32_t(v));
        else
            std::snprintf(text, 32, "%f", double(v));
    }
    return MIX_OK;
}

void EffectSfxReverb::ApplyField(int32_t index) {
    m_current[index] = SfxClampField(index, m_current[index]);
    switch (index) {
    case SFX_PARAM_ROOM:
        ApplyReflections();
        ApplyReverb();
        break;
    case SFX_PARAM_ROOM_HF: ApplyRoomHf(); break;
    case SFX_PARAM_ROOM_ROLLOFF: break;  // kept for the caller; it changes nothing heard
    case SFX_PARAM_DECAY_TIME:
    case SFX_PARAM_DECAY_HF_RATIO: ApplyDecay(); break;
    case SFX_PARAM_REFLECTIONS: ApplyReflections(); break;
    case SFX_PARAM_REFLECTIONS_DELAY: ApplyReflectionsDelay(); break;
    case SFX_PARAM_REVERB: ApplyReverb(); break;
    case SFX_PARAM_REVERB_DELAY: ApplyReverbDelay(); break;
    case SFX_PARAM_DIFFUSION: ApplyDiffusion(); break;
    case SFX_PARAM_DENSITY: ApplyDensity(); break;
    case SFX_PARAM_HF_REFERENCE:
        ApplyRoomHf();
        ApplyDecay();
        break;
    case SFX_PARAM_ROOM_LF:
    case SFX_PARAM_LF_REFERENCE: ApplyRoomLf(); break;
    default: break;
    }
    m_reported[index].store(m_current[index], std::memory_order_relaxed);
}

// At -2000 mB each stage gets 0.316 at the HF reference, together 0.1 or -20 dB.
void EffectSfxReverb::ApplyRoomHf() {
    // Two cascaded input stages share the cut: each takes half of it in decibels.
    const float g = float(std::pow(10.0, double(m_current[SFX_PARAM_ROOM_HF]) / 4000));
    const float a = SfxReverbOnePole(g, m_current[SFX_PARAM_HF_REFERENCE], m_rate);
    m_core.m_inputLowpass.m_target = 1 - a;
}

// With a decay of 1.5 s and a 0.05 s line, c is -2 dB and the line gain 0.794. A ratio of 0.5 asks
// for -4 dB at the HF reference, so the damping filter supplies the other -2 dB. Ratios above 1
// make h exceed 1, which the one-pole treats as no damping.
void EffectSfxReverb::ApplyDecay() {
    const float decay = m_current[SFX_PARAM_DECAY_TIME];
    const float ratio = m_current[SFX_PARAM_DECAY_HF_RATIO];
    if (decay == 0) return;
    for (int32_t i = 0; i < SFX_REVERB_LINES; ++i) {
        const float t = m_core.m_lineTime[i];
        // One trip round line i loses t / decay of the 60 dB, more above the HF reference.
        const float c = -60 / decay * t;
        m_core.m_lineGain[i].m_target = float(std::pow(10.0, 0.05 * double(c)));
        const float h = float(std::pow(10.0, 0.05 * double(-60 / (ratio * decay) * t - c)));
        const float a = SfxReverbOnePole(h, m_current[SFX_PARAM_HF_REFERENCE], m_rate);
        m_core.m_lineDamping[i].m_target = 1 - a;
    }
    // The late level is derived from the line gains just changed.
    ApplyReverb();
}

void EffectSfxReverb::ApplyReflections() {
    const double mb = double(m_current[SFX_PARAM_ROOM] + m_current[SFX_PARAM_REFLECTIONS]);
    m_core.m_reflectionsGain.m_target = float(std::sqrt(0.125) * std::pow(10.0, mb * 0.01 * 0.05));
}

void EffectSfxReverb::ApplyReflectionsDelay() {
    const float delay = m_current[SFX_PARAM_REFLECTIONS_DELAY];
    m_core.m_reflectionsDelay = delay;
    // The first tap stays at least one sample behind the write position, even for a delay of 0.
    m_core.m_tapDelay[0] = std::max(1, int32_t(delay * float(m_rate)));
    // Late taps are placed relative to the reflections delay, so they move with it.
    ApplyReverbDelay();
}

void EffectSfxReverb::ApplyReverb() {
    const double b = std::pow(10.0, double(m_current[SFX_PARAM_ROOM] + m_current[SFX_PARAM_REVERB]) * 0.01 * 0.05);
    // The late level is taken relative to the energy the feedback lines build up.
    float m = 0;
    for (int32_t i = 0; i < SFX_REVERB_LINES; ++i) m += m_core.m_lineGain[i].m_target * m_core.m_lineGain[i].m_target;
    m /= SFX_REVERB_LINES;
    // d simplifies to 1 / (1 - m), the sum of the energy series 1 + m + m^2 and so on. With every
    // line gain at 0.8, m is 0.64, d is 2.78 and the level is scaled by 0.6. The test for 1 avoids
    // a division by zero.
    const double d = m != 1 ? double(m) / (1 - double(m)) + 1 : 1;
    const double e = d > 0 ? b / std::sqrt(d) : b;
    m_core.m_reverbGain.m_target = float(std::sqrt(0.125) * e);
}

void EffectSfxReverb::ApplyReverbDelay() {
    m_core.SetLateTaps(m_current[SFX_PARAM_REVERB_DELAY] + m_current[SFX_PARAM_REFLECTIONS_DELAY], 0.0187f, 1.29f,
                       m_rate);
}

// Theta runs from 0 to a quarter of pi. Each rotation stage works with the tangent and owes one
// factor of cosine, so the scale is cos^3 for three stages: at 100 % the tangent is 1 and the
// scale 0.354, at 0 % they are 0 and 1 and the lines do not mix.
void EffectSfxReverb::ApplyDiffusion() {
    const double theta = double(m_current[SFX_PARAM_DIFFUSION]) * 0.01 * 0.7853982;
    m_core.m_diffusionTan.m_target = float(std::tan(theta));
    m_core.m_diffusionScale.m_target = float(std::pow(std::cos(theta), double(m_lineCountLog2)));
}

void EffectSfxReverb::ApplyDensity() {
    const float x = m_current[SFX_PARAM_DENSITY] * 0.01f;
    // The cube concentrates the change at the upper end: 50 % gives 0.2125, so the first line
    // lasts about 13 ms against 61 ms at 100 %.
    const float d = std::clamp(0.9f * x * x * x + 0.1f, 0.1f, 1.0f);
    m_core.SetLines(0.061f * d, 1.32f, 0.0015f, 1.47f, m_rate);
    // Gain and damping per trip depend on the line times, which have just changed.
    ApplyDecay();
}

void EffectSfxReverb::ApplyRoomLf() {
    const float db = m_current[SFX_PARAM_ROOM_LF] * 0.01f;
    float k[5];
    SfxReverbShelf(db, m_current[SFX_PARAM_LF_REFERENCE], m_rate, k);
    m_core.m_shelfGainDb = db;
    m_core.m_shelfB0 = k[0], m_core.m_shelfB1 = k[1], m_core.m_shelfB2 = k[2];
    m_core.m_shelfA1 = k[3], m_core.m_shelfA2 = k[4];
}

MIX_RESULT EffectSfxReverb::Read(const float* in, float* out, uint32_t length, int32_t channels, uint16_t activeMask) {
    if (!in || channels <= 0) return MIX_OK;
    // One bit per channel, limited to the 16 bits of the activity mask; 3 channels give 7.
    const uint32_t mask = channels >= 16 ? 0xFFFFu : (1u << channels) - 1;
    if (!(mask & activeMask)) {
        if (out != in) std::memmove(out, in, size_t(length) * size_t(channels) * sizeof(float));
        // Going quiet clears the tail once, so turning back on starts from silence.
        if (mask & m_lastMask) {
            m_lastMask = activeMask;
            // The result is dropped here; if the work buffer could not be made, the capacity check
            // below stops the next active block.
            Reset();
        }
        return MIX_OK;
    }
    m_lastMask = activeMask;

    // The flag is cleared before the values are read, so a change arriving during the loop raises
    // it again for the next block. Fields are applied in index order, and a shared result is
    // recomputed when its later partner changes.
    if (m_dirty.exchange(false, std::memory_order_acquire)) {
        for (int32_t i = 1; i < SFX_PARAM_COUNT; ++i) {
            const float want = m_requested[i].load(std::memory_order_relaxed);
            if (want == m_current[i]) continue;
            m_current[i] = want;
            ApplyField(i);
        }
    }
    if (m_core.m_monoCapacity <= 0) return MIX_ERR_NO_MEMORY;
    const float dry = m_dryGain.load(std::memory_order_relaxed);
    // The block never exceeds the work buffer (sized for it); chunks keep that true anyway.
    for (uint32_t done = 0; done < length;) {
        // With a capacity of 1024, a length of 2500 runs as 1024, 1024 and 452 frames.
        const uint32_t n = std::min(length - done, uint32_t(m_core.m_monoCapacity));
        const size_t at = size_t(done) * size_t(channels);
        m_core.Process(in + at, out + at, channels, int32_t(n), dry, activeMask);
        done += n;
    }
    return MIX_OK;
}

// Drops the tail but keeps the parameters. It touches the buffers Process uses, so a call from
// another thread needs the DSP lock, while Read calls it directly on the mixer thread.
MIX_RESULT EffectSfxReverb::Reset() {
    if (!m_core.SetWorkBuffer(std::max(SFX_REVERB_MIN_WORK, m_blockLength))) return MIX_ERR_NO_MEMORY;
    m_core.Clear();
    return MIX_OK;
}

void EffectSfxReverb::Release() { m_core.Release(); }

}  // namespace IMixer
