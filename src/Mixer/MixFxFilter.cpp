// The IIR filter effects: the 24 dB/octave resonant low-pass, the tracker-module low-pass,
// the resonant high-pass, the two-pole simple low-pass and the peaking equaliser. Each keeps
// a requested copy of its parameters (set-parameter, caller's thread) and a current copy the
// mixer brings up to date at the start of a block, so coefficient work happens once per
// block on the mixer thread. History is kept for 16 channels; wider input passes the rest.
#include "Mixer/MixFxFilter.h"

#include <cmath>
#include <cstring>

#include "Mixer/MixFxFrame.h"

namespace IMixer {

// Process-wide per filter kind and mixer thread (see FxDenormalGuard).
static thread_local FxDenormalGuard s_lowpassGuard = {FX_DENORMAL_GUARD};
static thread_local FxDenormalGuard s_itLowpassGuard = {FX_DENORMAL_GUARD};
static thread_local FxDenormalGuard s_highpassGuard = {FX_DENORMAL_GUARD};
static thread_local FxDenormalGuard s_simpleGuard = {FX_DENORMAL_GUARD};
static thread_local FxDenormalGuard s_eqGuard = {FX_DENORMAL_GUARD};

// Runs `step(channel, x)` over a block. With every channel of 1, 2, 6 or 8 active the loop is
// straight-line and the guard flips once per frame; otherwise inactive channels are copied
// and the guard flips after every sample.
template <int CH, class Step>
static void FxFilterRun(const float* in, float* out, uint32_t n, int32_t channels, uint16_t mask,
                        FxDenormalGuard& guard, Step& step) {
    // The guard's value is added to the input of the step, so it travels through the filter's
    // history as well as into the output. In this branch all channels of a frame share one value.
    if constexpr (CH > 0) {
        for (uint32_t f = 0; f < n; ++f, in += CH, out += CH) {
            float g = guard.Next();
            for (int32_t c = 0; c < CH; ++c) out[c] = step(c, in[c] + g);
        }
    } else {
        // The step is not called for an inactive channel, so its history stays frozen and no guard
        // value is used up. The steps index tables of FX_MAX_CHANNELS rows by channel, so this
        // relies on FxActive refusing channels beyond that.
        for (uint32_t f = 0; f < n; ++f, in += channels, out += channels)
            for (int32_t c = 0; c < channels; ++c) out[c] = FxActive(mask, c) ? step(c, in[c] + guard.Next()) : in[c];
    }
}

// Picks the fixed-width loop when every channel is active and the count is 1, 2, 6 or 8. Four
// channels, or stereo with one channel inactive, take the general loop. The step is a lambda that
// captures the caller's local history by reference, so the caller has to copy that history back
// afterwards.
template <class Step>
static void FxFilterBlock(const float* in, float* out, uint32_t n, int32_t channels, uint16_t mask,
                          FxDenormalGuard& shared, Step step) {
    FxDenormalGuard guard = shared;  // local for the block, like the filters' history
    bool all = FxAllActive(mask, channels);
    if (all && channels == 1) FxFilterRun<1>(in, out, n, channels, mask, guard, step);
    else if (all && channels == 2) FxFilterRun<2>(in, out, n, channels, mask, guard, step);
    else if (all && channels == 6) FxFilterRun<6>(in, out, n, channels, mask, guard, step);
    else if (all && channels == 8) FxFilterRun<8>(in, out, n, channels, mask, guard, step);
    else FxFilterRun<0>(in, out, n, channels, mask, guard, step);
    // Written back so that the next block on this thread carries on the guard's alternation where
    // this one stopped.
    shared = guard;
}

// Silence on the active channels, inactive ones passed.
static void FxSilenceActive(const float* in, float* out, uint32_t n, int32_t channels, uint16_t mask) {
    // For settings at which a filter would let nothing through; callers also zero the history of
    // the channels, so that no old sound returns when the setting changes.
    for (uint32_t f = 0; f < n; ++f)
        for (int32_t c = 0; c < channels; ++c) {
            size_t i = (size_t)f * (uint32_t)channels + (uint32_t)c;
            out[i] = FxActive(mask, c) ? 0.0f : in[i];
        }
}

// The coefficient formulas divide by the rate, so a failed query or a rate of zero or less falls
// back to 48000 and the divisor stays positive.
static int32_t FxRate(MIX_DSP_CALL_STATE* state) {
    int32_t rate = 0;
    if (FxOutputFormat(state, &rate, nullptr, nullptr) != MIX_OK || rate <= 0) rate = 48000;
    return rate;
}

// Reports the requested value, not the one the mixer is using, so a get straight after a set
// returns the new setting even if no block has run since. An index out of range returns MIX_OK and
// leaves the caller's value alone.
static MIX_RESULT FxGetRequested(const FxParam* params, int32_t count, int32_t index, float* value, char* text) {
    if (index < 0 || index >= count) return MIX_OK;
    float v = FxGet(params[index]);
    if (value) *value = v;
    FxText(text, "%.02f", v);
    return MIX_OK;
}

// ---- 24 dB/octave low-pass ----------------------------------------------------------------

bool FxLowpassSections(float rate, float cutoff, float resonance, FxLowpassSection sections[2]) {
    // The sections are left untouched on this path, so the caller can go on with the ones it had.
    // The test also keeps a zero resonance away from the division below.
    if (resonance < 1.0f) return false;
    // Two Butterworth sections of the analogue prototype 1 / (s^2 + b1 s + 1), their damping
    // divided by the resonance, mapped by the bilinear transform.
    static const float PROTOTYPE_B1[2] = {0.7653669f, 1.847759f};
    double fs = rate;
    // A cutoff at or past half the rate would put the poles outside the unit circle.
    double f = cutoff < 0.499 * fs ? cutoff : 0.499 * fs;
    // The tangent warps the frequency in advance, to cancel the squeeze of the bilinear transform
    // and put the cutoff exactly at f.
    double w = 2.0 * fs * tan(M_PI * f / fs);
    for (int32_t s = 0; s < 2; ++s) {
        // The a values are the numerator of the prototype and the b values its denominator. As a1
        // and a2 are 0, o is 1, which gives m_num1 = 2 and m_num2 = 1: a double zero at half the
        // rate.
        double a0 = 1, a1 = 0, a2 = 0, b0 = 1, b1 = PROTOTYPE_B1[s] / resonance, b2 = 1;
        a1 /= w;
        a2 /= w * w;
        b1 /= w;
        b2 /= w * w;
        // At 12000 Hz and a 48000 rate the tangent is 1 and w is 2 * fs. With resonance 1 the
        // first section then has t = 1 + 0.765 + 1 = 2.765, so m_gain is 0.362, m_den1 is 0 and
        // m_den2 is 1.235 / 2.765 = 0.446. The gain at zero frequency is 0.362 * (1 + 2 + 1) / (1
        // + 0.446) = 1.
        double o = a0 + 2 * a1 * fs + 4 * a2 * fs * fs;
        double t = b0 + 2 * b1 * fs + 4 * b2 * fs * fs;
        sections[s].m_gain = (float)(o / t);
        sections[s].m_den1 = (float)((2 * b0 - 8 * b2 * fs * fs) / t);
        sections[s].m_den2 = (float)((b0 - 2 * b1 * fs + 4 * b2 * fs * fs) / t);
        sections[s].m_num1 = (float)((2 * a0 - 8 * a2 * fs * fs) / o);
        sections[s].m_num2 = (float)((a0 - 2 * a1 * fs + 4 * a2 * fs * fs) / o);
    }
    return true;
}

namespace {
struct FxLowpass {
    float m_cutoff, m_resonance;
    FxParam m_request[2];  // cutoff, resonance
    float m_history[FX_MAX_CHANNELS][4];  // w1, w2 of section 1, then of section 2
    // The product of both section gains, applied once to the input ahead of the first section.
    // Zero is treated as no earlier gain to rescale from.
    float m_overallGain;
    FxLowpassSection m_sections[2];
};
}  // namespace

// The current copies are taken before the coefficients are worked out. If the resonance is
// refused, the old sections stay in force, and the comparison in FxLowpassRead does not repeat the
// attempt on each block.
static void FxLowpassUpdate(MIX_DSP_CALL_STATE* state, FxLowpass* e) {
    e->m_cutoff = FxGet(e->m_request[0]);
    e->m_resonance = FxGet(e->m_request[1]);
    if (!FxLowpassSections((float)FxRate(state), e->m_cutoff, e->m_resonance, e->m_sections)) return;
    float gain = e->m_sections[0].m_gain * e->m_sections[1].m_gain;
    // The history holds the signal after the input gain: bring it to the new gain so a
    // sweep of the cutoff does not click.
    if (e->m_overallGain != 0 && gain != e->m_overallGain) {
        // The filter is linear, so multiplying its history by k gives the state it would have had
        // if past input had come in at the new gain. Going from 0.01 to 0.02 doubles every stored
        // value.
        float k = gain / e->m_overallGain;
        for (auto& h : e->m_history)
            for (float& v : h) v *= k;
    }
    e->m_overallGain = gain;
}

// The update needs the requests that the defaults fill in, so it comes last; the process callback
// recalculates only when a request differs from the current copy.
static MIX_RESULT FxLowpassCreate(MIX_DSP_CALL_STATE* state) {
    FxLowpass* e = FxConstruct<FxLowpass>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = FxApplyDefaults(state);
    if (r != MIX_OK) return r;
    memset(e->m_history, 0, sizeof e->m_history);
    FxLowpassUpdate(state, e);
    return MIX_OK;
}

static MIX_RESULT FxLowpassRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                                int32_t) {
    FxLowpass* e = FxObject<FxLowpass>(state);
    if (!in || !e) return MIX_OK;
    // Compares the requests with the current copies before the coefficients are copied to locals,
    // so one block runs on one set of coefficients throughout.
    if (e->m_cutoff != FxGet(e->m_request[0]) || e->m_resonance != FxGet(e->m_request[1])) FxLowpassUpdate(state, e);
    uint16_t mask = state->m_speakerMask;
    if (!FxAnyActive(mask, channels)) return FxCopy(out, in, n, channels), MIX_OK;
    const FxLowpassSection s1 = e->m_sections[0], s2 = e->m_sections[1];
    const float gain = e->m_overallGain;
    // A local copy of the history: the output buffer could alias the object's fields, so
    // the compiler would otherwise reload and store them on every sample.
    float history[FX_MAX_CHANNELS][4];
    memcpy(history, e->m_history, sizeof history);
    // Two second-order sections in series, each keeping two past values of its inner signal w
    // instead of past inputs and outputs. With the 12000 Hz example, an impulse that is g after
    // the gain makes w = g and y = g in the first section; one sample later w is 0 and y is 2 * g.
    FxFilterBlock(in, out, n, channels, mask, s_lowpassGuard, [&](int32_t c, float x) {
        float* h = history[c];
        float y = x * gain;
        float w = y - s1.m_den1 * h[0] - s1.m_den2 * h[1];
        y = w + s1.m_num1 * h[0] + s1.m_num2 * h[1];
        // The older value has to move before the newer one is overwritten, or both slots would end
        // up holding w.
        h[1] = h[0];
        h[0] = w;
        w = y - s2.m_den1 * h[2] - s2.m_den2 * h[3];
        y = w + s2.m_num1 * h[2] + s2.m_num2 * h[3];
        h[3] = h[2];
        h[2] = w;
        return y;
    });
    memcpy(e->m_history, history, sizeof history);
    return MIX_OK;
}

// Only files the request. The mixer picks it up at its next block, so no coefficient changes in
// the middle of one.
static MIX_RESULT FxLowpassSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxLowpass* e = FxObject<FxLowpass>(state);
    if (e && index >= 0 && index < 2) FxSet(e->m_request[index], value);
    return MIX_OK;
}

static MIX_RESULT FxLowpassGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxLowpass* e = FxObject<FxLowpass>(state);
    return e ? FxGetRequested(e->m_request, 2, index, value, text) : MIX_OK;
}

// Row order is the parameter index and also the index into m_request.
static const MIX_DSP_PARAM LOWPASS_PARAMS[2] = {
    {10, 22000, 5000, "Cutoff freq", "hz", "Lowpass cutoff frequency in hz.   1.0 to output 22000.0.  Default = 5000.0."},
    {1, 10, 1, "Resonance", "", "Lowpass resonance Q value. 1.0 to 10.0.  Default = 1.0."},
};

const MIX_DSP_DESC* MixFxDescLowpass() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix Lowpass", FX_TYPE_LOWPASS, FxInstanceSize<FxLowpass>(), LOWPASS_PARAMS, 2);
        d.m_create = FxLowpassCreate;
        d.m_process = FxLowpassRead;
        d.m_setParam = FxLowpassSet;
        d.m_getParam = FxLowpassGet;
        return d;
    }();
    return &s_desc;
}

// ---- tracker-module low-pass ------------------------------------------------------------

void FxItLowpassCoefficients(float rate, float cutoff, float resonance, float* g, float* fb0, float* fb1) {
    // Fills in y = g * x + fb0 * y1 + fb1 * y2. As derived, the three coefficients add up to 1, so
    // a constant input passes at unity gain. For 5000 Hz at 48000 and resonance 1 they are about
    // 0.137, 1.183 and -0.321. The cutoff must be above zero, since w is a divisor.
    float w = (float)(2.0 * M_PI * cutoff / rate);
    // Falls as resonance rises: about 1.957 at resonance 1 and 0.129 at 127. A smaller d2 means
    // less damping and a stronger peak at the cutoff.
    float d2 = (float)(2.0 * pow(10.0, -0.05 * 0.1875 * resonance));
    float e1 = (1.0f - d2) * w;
    if (e1 > 2.0f) e1 = 2.0f;
    float d = (d2 - e1) / w;
    float e = (1.0f / w) * (1.0f / w);
    float m = e + d + 1.0f;
    float gain = 1.0f / m;
    // An input gain this small is made exactly zero, so that the process callback can test for it
    // with a plain comparison.
    if (gain < 0.00001f) gain = 0;
    float f0 = (2.0f * e + d) / m, f1 = -e / m;
    // Very low cutoffs push the feedback pair towards 2 and -1. At 1 Hz and 48000 it is about
    // 1.9997 and -0.9997, and is set to the exact limits, which FxItLowpassRead recognises as the
    // silent case.
    if (f0 > 1.999f && f1 < -0.999f) {
        f0 = 2.0f;
        f1 = -1.0f;
    }
    *g = gain;
    *fb0 = f0;
    *fb1 = f1;
}

namespace {
struct FxItLowpass {
    float m_cutoff, m_resonance;
    FxParam m_request[2];  // cutoff, resonance
    float m_history[FX_MAX_CHANNELS][2];  // y1, y2
    float m_g, m_fb0, m_fb1;
};
}  // namespace

static void FxItLowpassUpdate(MIX_DSP_CALL_STATE* state, FxItLowpass* e) {
    e->m_cutoff = FxGet(e->m_request[0]);
    e->m_resonance = FxGet(e->m_request[1]);
    FxItLowpassCoefficients((float)FxRate(state), e->m_cutoff, e->m_resonance, &e->m_g, &e->m_fb0, &e->m_fb1);
}

// Clears the past outputs only; coefficients and requests stay, so the filter goes on with the
// same settings from silence.
static MIX_RESULT FxItLowpassReset(MIX_DSP_CALL_STATE* state) {
    if (FxItLowpass* e = FxObject<FxItLowpass>(state)) memset(e->m_history, 0, sizeof e->m_history);
    return MIX_OK;
}

static MIX_RESULT FxItLowpassCreate(MIX_DSP_CALL_STATE* state) {
    FxItLowpass* e = FxConstruct<FxItLowpass>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = FxApplyDefaults(state);
    if (r != MIX_OK) return r;
    FxItLowpassReset(state);
    FxItLowpassUpdate(state, e);
    return MIX_OK;
}

static MIX_RESULT FxItLowpassRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                                  int32_t) {
    FxItLowpass* e = FxObject<FxItLowpass>(state);
    if (!in || !e) return MIX_OK;
    if (e->m_cutoff != FxGet(e->m_request[0]) || e->m_resonance != FxGet(e->m_request[1]))
        FxItLowpassUpdate(state, e);
    uint16_t mask = state->m_speakerMask;
    if (!FxAnyActive(mask, channels)) return FxCopy(out, in, n, channels), MIX_OK;
    const float g = e->m_g, fb0 = e->m_fb0, fb1 = e->m_fb1;
    // Exact float comparison works here because FxItLowpassCoefficients assigns these very
    // constants. All three must match: a zero gain alone still runs the filter, so that its
    // history can decay.
    if (g == 0 && fb0 == 2.0f && fb1 == -1.0f) {
        // Nothing passes and the poles would only ring: silence with a fresh history.
        FxSilenceActive(in, out, n, channels, mask);
        for (int32_t c = 0; c < channels && c < FX_MAX_CHANNELS; ++c) e->m_history[c][0] = e->m_history[c][1] = 0;
        return MIX_OK;
    }
    float history[FX_MAX_CHANNELS][2];  // local: see the low-pass
    memcpy(history, e->m_history, sizeof history);
    FxFilterBlock(in, out, n, channels, mask, s_itLowpassGuard, [&](int32_t c, float x) {
        float* h = history[c];
        // The history holds past outputs, which already carry the gain, so unlike the 24 dB/octave
        // filter nothing is rescaled when the coefficients change.
        float y = g * x + fb1 * h[1] + fb0 * h[0];
        h[1] = h[0];
        h[0] = y;
        return y;
    });
    memcpy(e->m_history, history, sizeof history);
    return MIX_OK;
}

static MIX_RESULT FxItLowpassSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxItLowpass* e = FxObject<FxItLowpass>(state);
    if (e && index >= 0 && index < 2) FxSet(e->m_request[index], value);
    return MIX_OK;
}

static MIX_RESULT FxItLowpassGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxItLowpass* e = FxObject<FxItLowpass>(state);
    return e ? FxGetRequested(e->m_request, 2, index, value, text) : MIX_OK;
}

// Row order matches m_request, as for the other filters.
static const MIX_DSP_PARAM IT_LOWPASS_PARAMS[2] = {
    {1, 22000, 5000, "Cutoff freq", "hz", "Lowpass cutoff frequency in hz.  1.0 to 22000.0.  Default = 5000.0"},
    {1, 127, 1, "Resonance", "", "Lowpass resonance Q value. 0.0 to 127.0.  Default = 1.0"},
};

const MIX_DSP_DESC* MixFxDescItLowpass() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d =
            FxDescribe("QMix IT Lowpass", FX_TYPE_IT_LOWPASS, FxInstanceSize<FxItLowpass>(), IT_LOWPASS_PARAMS, 2);
        d.m_create = FxItLowpassCreate;
        d.m_reset = FxItLowpassReset;
        d.m_process = FxItLowpassRead;
        d.m_setParam = FxItLowpassSet;
        d.m_getParam = FxItLowpassGet;
        return d;
    }();
    return &s_desc;
}

// ---- resonant high-pass -----------------------------------------------------------------

namespace {
// The a and b coefficients are kept before normalisation; FxHighpassRead divides them by m_a0 once
// per block.
struct FxHighpass {
    float m_cutoff, m_resonance;
    FxParam m_request[2];  // cutoff, resonance
    float m_x1[FX_MAX_CHANNELS], m_x2[FX_MAX_CHANNELS], m_y1[FX_MAX_CHANNELS], m_y2[FX_MAX_CHANNELS];
    float m_a0, m_a1, m_a2, m_b0, m_b1, m_b2;
};
}  // namespace

static MIX_RESULT FxHighpassReset(MIX_DSP_CALL_STATE* state) {
    if (FxHighpass* e = FxObject<FxHighpass>(state)) {
        memset(e->m_x1, 0, sizeof e->m_x1);
        memset(e->m_x2, 0, sizeof e->m_x2);
        memset(e->m_y1, 0, sizeof e->m_y1);
        memset(e->m_y2, 0, sizeof e->m_y2);
    }
    return MIX_OK;
}

// Runs in the process callback before the history is copied to locals, so a reset made here
// already applies to the block about to be filtered.
static void FxHighpassUpdate(MIX_DSP_CALL_STATE* state, FxHighpass* e) {
    float cutoff = FxGet(e->m_request[0]);
    // A large jump leaves a history that belongs to another filter: start afresh.
    if (std::fabs(cutoff - e->m_cutoff) >= 1000.0f) FxHighpassReset(state);
    e->m_cutoff = cutoff;
    e->m_resonance = FxGet(e->m_request[1]);
    double omega = 2.0 * M_PI * e->m_cutoff / FxRate(state);
    // Resonance divides here, so it must not be zero. A higher one gives a smaller alpha and a
    // sharper peak at the cutoff.
    double cs = cos(omega), alpha = sin(omega) / (2.0 * e->m_resonance);
    // b0 + b1 + b2 is zero, so a constant input is removed completely. At 12000 Hz, rate 48000 and
    // resonance 1, alpha is 0.5: b is 0.5, -1, 0.5 and a is 1.5, 0, 0.5.
    e->m_b0 = e->m_b2 = (float)((1.0 + cs) / 2.0);
    e->m_b1 = (float)-(1.0 + cs);
    e->m_a0 = (float)(1.0 + alpha);
    e->m_a1 = (float)(-2.0 * cs);
    e->m_a2 = (float)(1.0 - alpha);
}

static MIX_RESULT FxHighpassCreate(MIX_DSP_CALL_STATE* state) {
    FxHighpass* e = FxConstruct<FxHighpass>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = FxApplyDefaults(state);
    if (r != MIX_OK) return r;
    // Makes the current cutoff equal to the request, so the jump test in FxHighpassUpdate sees a
    // difference of zero instead of comparing with a cutoff that was never in use.
    e->m_cutoff = FxGet(e->m_request[0]);
    FxHighpassUpdate(state, e);
    FxHighpassReset(state);
    return MIX_OK;
}

static MIX_RESULT FxHighpassRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                                 int32_t) {
    FxHighpass* e = FxObject<FxHighpass>(state);
    if (!in || !e) return MIX_OK;
    if (e->m_cutoff != FxGet(e->m_request[0]) || e->m_resonance != FxGet(e->m_request[1]))
        FxHighpassUpdate(state, e);
    uint16_t mask = state->m_speakerMask;
    // A cutoff below 2 Hz is treated as no filter at all, and the block is copied with the history
    // left as it was.
    if (!FxAnyActive(mask, channels) || e->m_cutoff < 2.0f) return FxCopy(out, in, n, channels), MIX_OK;
    // Reached only when the request is exactly 22000 and the limit in FxHighpassSet let it
    // through, as it does at 44100 Hz, where the limit is 22040.
    if (e->m_cutoff == 22000.0f) {
        FxSilenceActive(in, out, n, channels, mask);
        for (int32_t c = 0; c < channels && c < FX_MAX_CHANNELS; ++c) e->m_x1[c] = e->m_x2[c] = e->m_y1[c] = e->m_y2[c] = 0;
        return MIX_OK;
    }
    const float inv = 1.0f / e->m_a0;
    // Normalising here keeps the division out of the sample loop. The example above becomes b =
    // 1/3, -2/3, 1/3 and a = 0, 1/3, which has gain 1 at half the rate.
    const float b0 = e->m_b0 * inv, b1 = e->m_b1 * inv, b2 = e->m_b2 * inv, a1 = e->m_a1 * inv, a2 = e->m_a2 * inv;
    float h[FX_MAX_CHANNELS][4];  // x1, x2, y1, y2; local: see the low-pass
    for (int32_t c = 0; c < FX_MAX_CHANNELS; ++c) h[c][0] = e->m_x1[c], h[c][1] = e->m_x2[c], h[c][2] = e->m_y1[c], h[c][3] = e->m_y2[c];
    FxFilterBlock(in, out, n, channels, mask, s_highpassGuard, [&](int32_t c, float x) {
        float* m = h[c];
        // Uses the last two inputs and the last two outputs. These are plain signals without any
        // coefficient in them, so a small change of cutoff can go on from the same history.
        float y = b0 * x + b1 * m[0] + b2 * m[1] - a1 * m[2] - a2 * m[3];
        m[1] = m[0];
        m[0] = x;
        m[3] = m[2];
        m[2] = y;
        return y;
    });
    for (int32_t c = 0; c < FX_MAX_CHANNELS; ++c) e->m_x1[c] = h[c][0], e->m_x2[c] = h[c][1], e->m_y1[c] = h[c][2], e->m_y2[c] = h[c][3];
    return MIX_OK;
}

// The cutoff is limited when it is set, so a later get returns the limited value. If the output
// format cannot be read, the request stays as it was and the error is returned.
static MIX_RESULT FxHighpassSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxHighpass* e = FxObject<FxHighpass>(state);
    if (!e) return MIX_OK;
    if (index == 0) {
        int32_t rate = 0;
        MIX_RESULT r = FxOutputFormat(state, &rate, nullptr, nullptr);
        if (r != MIX_OK) return r;
        // Staying 10 Hz below half the rate keeps sin(omega) and therefore alpha positive, which
        // the poles need to be stable. At 32000 Hz a request of 22000 becomes 15990.
        float top = (float)rate / 2.0f - 10.0f;
        FxSet(e->m_request[0], value >= top ? top : value);
    } else if (index == 1) {
        FxSet(e->m_request[1], value);
    }
    return MIX_OK;
}

static MIX_RESULT FxHighpassGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxHighpass* e = FxObject<FxHighpass>(state);
    return e ? FxGetRequested(e->m_request, 2, index, value, text) : MIX_OK;
}

static const MIX_DSP_PARAM HIGHPASS_PARAMS[2] = {
    {1, 22000, 5000, "Cutoff freq", "hz", "Highpass cutoff frequency in hz.   10.0 to 22000.0.  Default = 5000.0."},
    {1, 10, 1, "Resonance", "", "Highpass resonance Q value. 1.0 to 10.0.  Default = 1.0."},
};

const MIX_DSP_DESC* MixFxDescHighpass() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d =
            FxDescribe("QMix Highpass", FX_TYPE_HIGHPASS, FxInstanceSize<FxHighpass>(), HIGHPASS_PARAMS, 2);
        d.m_create = FxHighpassCreate;
        d.m_reset = FxHighpassReset;
        d.m_process = FxHighpassRead;
        d.m_setParam = FxHighpassSet;
        d.m_getParam = FxHighpassGet;
        return d;
    }();
    return &s_desc;
}

// ---- simple low-pass ----------------------------------------------------------------------

namespace {
// Two equal one-pole stages in series per channel. m_c is the share of new input each stage takes
// in per sample and m_oneMinusC the share of its old value that it keeps.
struct FxLowpassSimple {
    float m_cutoff;
    FxParam m_request[1];
    float m_state[FX_MAX_CHANNELS][2];
    float m_c, m_oneMinusC;
};
}  // namespace

static MIX_RESULT FxSimpleReset(MIX_DSP_CALL_STATE* state) {
    if (FxLowpassSimple* e = FxObject<FxLowpassSimple>(state)) memset(e->m_state, 0, sizeof e->m_state);
    return MIX_OK;
}

// Turns the cutoff into the smoothing share c. Exactly 1 means pass everything and exactly 0 pass
// nothing, and FxSimpleRead has a shortcut for both.
static void FxSimpleUpdate(MIX_DSP_CALL_STATE* state, FxLowpassSimple* e) {
    e->m_cutoff = FxGet(e->m_request[0]);
    double rate = FxRate(state), f = e->m_cutoff, c;
    if (f >= 22000.0) {
        c = 1.0;
    } else {
        // Above rate/pi the one-pole formula flattens out; the last stretch to 22000 is a
        // straight line from 2/3 to 1.
        double th = rate * 0.31830987;
        // The divisor cannot be zero or negative here: this branch needs f above th while f is
        // already below 22000. At rates such as 96000, th is about 30558 and the straight line is
        // never used.
        if (f > th) c = (f - th) / ((22000.0 - th) * 3.0) + 2.0 / 3.0;
        else {
            double dt = 1.0 / rate;
            c = dt / (dt + 1.0 / (2.0 * M_PI * f));
        }
    }
    e->m_c = (float)c;
    e->m_oneMinusC = (float)(1.0 - c);
}

static MIX_RESULT FxSimpleCreate(MIX_DSP_CALL_STATE* state) {
    FxLowpassSimple* e = FxConstruct<FxLowpassSimple>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = FxApplyDefaults(state);
    if (r != MIX_OK) return r;
    FxSimpleReset(state);
    FxSimpleUpdate(state, e);
    return MIX_OK;
}

static MIX_RESULT FxSimpleRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                               int32_t) {
    FxLowpassSimple* e = FxObject<FxLowpassSimple>(state);
    if (!in || !e) return MIX_OK;
    if (e->m_cutoff != FxGet(e->m_request[0])) FxSimpleUpdate(state, e);
    uint16_t mask = state->m_speakerMask;
    // With c at 1 both stages would just repeat their input, so a copy gives the same result
    // without the loop.
    if (!FxAnyActive(mask, channels) || e->m_c == 1.0f) return FxCopy(out, in, n, channels), MIX_OK;
    if (e->m_c == 0.0f) {
        FxSilenceActive(in, out, n, channels, mask);
        for (int32_t c = 0; c < channels && c < FX_MAX_CHANNELS; ++c) e->m_state[c][0] = e->m_state[c][1] = 0;
        return MIX_OK;
    }
    const float k = e->m_c, k1 = e->m_oneMinusC;
    float poles[FX_MAX_CHANNELS][2];  // local: see the low-pass
    memcpy(poles, e->m_state, sizeof poles);
    FxFilterBlock(in, out, n, channels, mask, s_simpleGuard, [&](int32_t c, float x) {
        float* s = poles[c];
        // The second stage takes the first one's new value, so the order of these two lines
        // matters. With k = 0.4 and a constant input of 1 from silence, s[0] goes 0.4, 0.64 and
        // s[1] goes 0.16, 0.352, both heading for 1.
        s[0] = k * x + k1 * s[0];
        s[1] = k1 * s[1] + k * s[0];
        return s[1];
    });
    memcpy(e->m_state, poles, sizeof poles);
    return MIX_OK;
}

static MIX_RESULT FxSimpleSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxLowpassSimple* e = FxObject<FxLowpassSimple>(state);
    if (e && index == 0) FxSet(e->m_request[0], value);
    return MIX_OK;
}

static MIX_RESULT FxSimpleGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxLowpassSimple* e = FxObject<FxLowpassSimple>(state);
    return e ? FxGetRequested(e->m_request, 1, index, value, text) : MIX_OK;
}

static const MIX_DSP_PARAM SIMPLE_PARAMS[1] = {
    {10, 22000, 5000, "Cutoff freq", "hz", "Lowpass cutoff frequency in hz.  1.0 to 22000.0.  Default = 5000.0"},
};

const MIX_DSP_DESC* MixFxDescLowpassSimple() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix Lowpass Simple", FX_TYPE_LOWPASS_SIMPLE, FxInstanceSize<FxLowpassSimple>(),
                                    SIMPLE_PARAMS, 1);
        d.m_create = FxSimpleCreate;
        d.m_reset = FxSimpleReset;
        d.m_process = FxSimpleRead;
        d.m_setParam = FxSimpleSet;
        d.m_getParam = FxSimpleGet;
        return d;
    }();
    return &s_desc;
}

// ---- peaking equaliser ------------------------------------------------------------------

namespace {
// Past inputs and outputs are kept apart, two of each per channel, with index 0 the more recent.
struct FxParamEq {
    float m_center, m_octaves, m_gain;
    FxParam m_request[3];  // center, octave range, gain
    float m_x[FX_MAX_CHANNELS][2], m_y[FX_MAX_CHANNELS][2];
    float m_a0, m_a1, m_a2, m_b0, m_b1, m_b2;
};
}  // namespace

static MIX_RESULT FxEqReset(MIX_DSP_CALL_STATE* state) {
    if (FxParamEq* e = FxObject<FxParamEq>(state)) {
        memset(e->m_x, 0, sizeof e->m_x);
        memset(e->m_y, 0, sizeof e->m_y);
    }
    return MIX_OK;
}

// Boosts or cuts around the centre and leaves zero frequency at gain 1. The gain works on both
// numerator and denominator, so the level at the centre is its square: with 12000 Hz, rate 48000,
// one octave and gain 2, b is 2, 0, 0 and a is 1.25, 0, 0.75, which gives 2 / 0.5 = 4.
static void FxEqUpdate(MIX_DSP_CALL_STATE* state, FxParamEq* e) {
    e->m_center = FxGet(e->m_request[0]);
    e->m_octaves = FxGet(e->m_request[1]);
    e->m_gain = FxGet(e->m_request[2]);
    double omega = 2.0 * M_PI * e->m_center / FxRate(state);
    // A wider octave range gives a larger alpha and a broader peak.
    float alpha = (float)(sin(omega) * e->m_octaves / 2.0);
    double cs = cos(omega), a = e->m_gain;
    e->m_b0 = (float)(1.0 + alpha * a);
    e->m_b1 = (float)(-2.0 * cs);
    e->m_b2 = (float)(1.0 - alpha * a);
    // The gain is a divisor here and must not be zero. At gain 1 the a and b coefficients are
    // identical and the filter changes nothing.
    e->m_a0 = (float)(1.0 + alpha / a);
    e->m_a1 = (float)(-2.0 * cs);
    e->m_a2 = (float)(1.0 - alpha / a);
}

static MIX_RESULT FxEqCreate(MIX_DSP_CALL_STATE* state) {
    FxParamEq* e = FxConstruct<FxParamEq>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = FxApplyDefaults(state);
    if (r != MIX_OK) return r;
    FxEqReset(state);
    FxEqUpdate(state, e);
    return MIX_OK;
}

static MIX_RESULT FxEqRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels, int32_t) {
    FxParamEq* e = FxObject<FxParamEq>(state);
    if (!in || !e) return MIX_OK;
    uint16_t mask = state->m_speakerMask;
    // A change waits for a block that filters something.
    if (!FxAnyActive(mask, channels)) return FxCopy(out, in, n, channels), MIX_OK;
    if (e->m_center != FxGet(e->m_request[0]) || e->m_octaves != FxGet(e->m_request[1]) ||
        e->m_gain != FxGet(e->m_request[2]))
        FxEqUpdate(state, e);
    const float inv = 1.0f / e->m_a0;
    const float b0 = e->m_b0 * inv, b1 = e->m_b1 * inv, b2 = e->m_b2 * inv, a1 = e->m_a1 * inv, a2 = e->m_a2 * inv;
    float xs[FX_MAX_CHANNELS][2], ys[FX_MAX_CHANNELS][2];  // local: see the low-pass
    memcpy(xs, e->m_x, sizeof xs);
    memcpy(ys, e->m_y, sizeof ys);
    FxFilterBlock(in, out, n, channels, mask, s_eqGuard, [&](int32_t c, float x) {
        float* xh = xs[c];
        float* yh = ys[c];
        // Same form as the high-pass: inputs weighted by b, past outputs subtracted with a. Both
        // pairs are shifted afterwards, older slot first.
        float y = b0 * x + b1 * xh[0] + b2 * xh[1] - a1 * yh[0] - a2 * yh[1];
        xh[1] = xh[0];
        xh[0] = x;
        yh[1] = yh[0];
        yh[0] = y;
        return y;
    });
    memcpy(e->m_x, xs, sizeof xs);
    memcpy(e->m_y, ys, sizeof ys);
    return MIX_OK;
}

// Only the centre depends on the rate and is limited; octave range and gain are stored as passed.
// A failed format query leaves the old centre request in place.
static MIX_RESULT FxEqSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxParamEq* e = FxObject<FxParamEq>(state);
    if (!e || index < 0 || index > 2) return MIX_OK;
    if (index == 0) {
        int32_t rate = 0;
        MIX_RESULT r = FxOutputFormat(state, &rate, nullptr, nullptr);
        if (r != MIX_OK) return r;
        // Keeps the centre 100 Hz below half the rate, where sin(omega) is still positive. At
        // 44100 Hz the limit is 21950, so a request of 22000 is stored as 21950.
        float top = (float)rate / 2.0f - 100.0f;
        if (value >= top) value = top;
    }
    FxSet(e->m_request[index], value);
    return MIX_OK;
}

static MIX_RESULT FxEqGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxParamEq* e = FxObject<FxParamEq>(state);
    return e ? FxGetRequested(e->m_request, 3, index, value, text) : MIX_OK;
}

// Row order is the index used by FxEqSet, FxEqGet and m_request, and index 0 is the one that
// FxEqSet limits.
static const MIX_DSP_PARAM EQ_PARAMS[3] = {
    {20, 22000, 8000, "Center freq", "hz", "Frequency center.  20.0 to 22000.0.  Default = 8000.0."},
    {0.2f, 5, 1, "Octave range", "octaves",
     "Octave range around the center frequency to filter.  0.2 to 5.0.  Default = 1.0."},
    {0.05f, 3, 1, "Frequency gain", "", "Frequency Gain.  0.05 to 3.0.  Default = 1.0."},
};

const MIX_DSP_DESC* MixFxDescParamEq() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix ParamEQ", FX_TYPE_PARAMEQ, FxInstanceSize<FxParamEq>(), EQ_PARAMS, 3);
        d.m_create = FxEqCreate;
        d.m_reset = FxEqReset;
        d.m_process = FxEqRead;
        d.m_setParam = FxEqSet;
        d.m_getParam = FxEqGet;
        return d;
    }();
    return &s_desc;
}

}  // namespace IMixer
