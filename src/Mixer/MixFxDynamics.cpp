// The effects that change level sample by sample: the peak compressor, the normaliser and
// the soft-clipping distortion (with a four-wide path on processors with SSE). Their
// set-parameter changes several fields the read uses together, so it holds the system's
// DSP lock; per-channel state is kept for 16 channels and wider blocks pass the rest.
#include <xmmintrin.h>

#include <cmath>

#include "Mixer/MixFxFrame.h"
#include "Mixer/MixKernels.h"

namespace IMixer {

// ---- compressor -----------------------------------------------------------------------------

namespace {
// State of one compressor. Settings are kept twice: in dB or ms as they were given, for
// FxCompressorGet, and as the linear factors the read function uses. m_envelope follows the peak
// of each channel, and m_gainState is the smoothed ratio of the loudest peak to the threshold.
struct FxCompressor {
    float m_peakFall;  // per frame: 10 / output rate
    float m_attackMs, m_attackCoefficient;
    float m_releaseMs, m_releaseCoefficient;
    float m_thresholdDb, m_threshold;
    float m_makeUpDb, m_makeUp;
    float m_gainState;
    float m_envelope[FX_MAX_CHANNELS];
};
}  // namespace

static MIX_RESULT FxCompressorSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxCompressor* e = FxObject<FxCompressor>(state);
    if (!e) return MIX_OK;
    int32_t rate = 0;
    MIX_RESULT r = FxOutputFormat(state, &rate, nullptr, nullptr);
    if (r != MIX_OK) return r;
    // Checked before the rate is used as a divisor below; nothing has been changed when this
    // returns.
    if (rate <= 0) return MIX_ERR_BAD_PARAM;
    FxDspLock dsp(state);
    // An envelope of 1.0 falls to 0 in a tenth of a second: at 48000 Hz that is 4800 frames.
    e->m_peakFall = 10.0f / (float)rate;
    switch (index) {
    // Decibels to a linear factor: -20 dB becomes 10 to the power -1, or 0.1.
    case 0: e->m_thresholdDb = value, e->m_threshold = powf(10.0f, 0.05f * value); break;
    // Share of the old value that survives one frame. 50 ms at 48000 Hz is 2400 frames, giving
    // exp(-1/2400), about 0.99958, so after 50 ms about 37% of a jump is still left to cover.
    // Release works the same way.
    case 1: e->m_attackMs = value, e->m_attackCoefficient = expf(-1000.0f / (value * (float)rate)); break;
    case 2: e->m_releaseMs = value, e->m_releaseCoefficient = expf(-1000.0f / (value * (float)rate)); break;
    case 3: e->m_makeUpDb = value, e->m_makeUp = powf(10.0f, 0.05f * value); break;
    default: break;
    }
    return MIX_OK;
}

static MIX_RESULT FxCompressorCreate(MIX_DSP_CALL_STATE* state) {
    FxCompressor* e = FxConstruct<FxCompressor>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    // A default that cannot be applied leaves its field at zero; the unit is still made.
    (void)FxApplyDefaults(state);
    // A ratio of 1 means the signal is at the threshold, so the unit starts without reducing
    // anything.
    e->m_gainState = 1.0f;
    return MIX_OK;
}

static MIX_RESULT FxCompressorRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                                   int32_t outChannels) {
    FxCompressor* e = FxObject<FxCompressor>(state);
    if (!in || !e) return MIX_OK;
    uint16_t mask = state->m_speakerMask;
    if (!FxAnyActive(mask, channels)) return FxCopy(out, in, n, outChannels), MIX_OK;
    // Settings are copied to locals for the block; the smoothed ratio is carried in a local too
    // and stored back after the last frame.
    const float fall = e->m_peakFall, threshold = e->m_threshold, makeUp = e->m_makeUp;
    const float attack = e->m_attackCoefficient, release = e->m_releaseCoefficient;
    float gain = e->m_gainState;
    for (uint32_t f = 0; f < n; ++f) {
        const float* x = in + (size_t)f * (uint32_t)channels;
        float* y = out + (size_t)f * (uint32_t)channels;
        float level = 0;
        // Bounded by FX_MAX_CHANNELS as well, since the envelope array has no room for more.
        for (int32_t c = 0; c < channels && c < FX_MAX_CHANNELS; ++c) {
            if (!FxActive(mask, c)) continue;
            // The envelope jumps to a higher sample at once and otherwise falls by a fixed step.
            // As the absolute value is not negative, it cannot sink below 0.
            float env = e->m_envelope[c] - fall, a = std::fabs(x[c]);
            e->m_envelope[c] = env = a > env ? a : env;
            // The loudest active channel decides for the whole frame, so active channels are
            // turned down by the same factor and the stereo image does not shift.
            if (env > level) level = env;
        }
        level /= threshold;
        // Moves the ratio part of the way to its new target. The attack time applies while the
        // peak is over the threshold and the release time otherwise.
        gain = level + (level > 1.0f ? attack : release) * (gain - level);
        // The excess over the threshold is divided out completely. With a threshold of 0.1 and a
        // steady peak of 0.4 the ratio settles at 4 and the peak comes out at 0.1, times the
        // make-up gain. At a ratio of 1 or less only the make-up gain applies.
        for (int32_t c = 0; c < channels; ++c)
            y[c] = !FxActive(mask, c) ? x[c] : gain <= 1.0f ? makeUp * x[c] : makeUp * x[c] / gain;
    }
    e->m_gainState = gain;
    return MIX_OK;
}

static MIX_RESULT FxCompressorGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxCompressor* e = FxObject<FxCompressor>(state);
    if (!e || index < 0 || index > 3) return MIX_OK;
    // Returns the dB and ms values as they were set, not the factors derived from them. The order
    // is that of the parameter index.
    const float values[4] = {e->m_thresholdDb, e->m_attackMs, e->m_releaseMs, e->m_makeUpDb};
    if (value) *value = values[index];
    FxText(text, "%.02f", values[index]);
    return MIX_OK;
}

static const MIX_DSP_PARAM COMPRESSOR_PARAMS[4] = {
    {-60, 0, 0, "Threshold", "dB", "Compressor threshold [-60dB, 0dB]  Default = 0dB."},
    {10, 200, 50, "Attack", "ms", "Compressor attack time. [10ms,200ms]  Default = 50ms."},
    {20, 1000, 50, "Release", "ms", "Compressor release time. [10ms,1000ms]  Default = 50ms."},
    {0, 30, 0, "Make up gain", "dB", "Compressor make up gain [0dB, 30dB]  Default = 0dB."},
};

// Built once on the first call; later calls return the same static object.
const MIX_DSP_DESC* MixFxDescCompressor() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix Compressor", FX_TYPE_COMPRESSOR, FxInstanceSize<FxCompressor>(),
                                    COMPRESSOR_PARAMS, 4);
        d.m_create = FxCompressorCreate;
        d.m_process = FxCompressorRead;
        d.m_setParam = FxCompressorSet;
        d.m_getParam = FxCompressorGet;
        return d;
    }();
    return &s_desc;
}

// ---- normaliser -------------------------------------------------------------------------

namespace {
// State of one normaliser. m_peak is the loudness it currently assumes, shared by the active
// channels, and the gain is derived from it for each frame.
struct FxNormalize {
    float m_lowestVolume, m_maximumAmp, m_fadeTimeMs;
    float m_peakFall;  // per frame
    float m_peak;
    int32_t m_outputRate;
};
}  // namespace

static MIX_RESULT FxNormalizeReset(MIX_DSP_CALL_STATE* state) {
    // A peak of 1 means a gain of 1, so the boost builds up gradually as the peak falls rather
    // than starting at its highest.
    if (FxNormalize* e = FxObject<FxNormalize>(state)) e->m_peak = 1.0f;
    return MIX_OK;
}

static MIX_RESULT FxNormalizeSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxNormalize* e = FxObject<FxNormalize>(state);
    if (!e) return MIX_OK;
    // Keeps the block being mixed from using a new setting with the old fall rate.
    FxDspLock dsp(state);
    switch (index) {
    case 0: e->m_fadeTimeMs = value; break;
    case 1: e->m_lowestVolume = value; break;
    case 2: e->m_maximumAmp = value; break;
    default: break;
    }
    // The peak falls by 1 over the fade time (a fade of 0: at once).
    float frames = e->m_fadeTimeMs * (float)e->m_outputRate * 0.001f;
    // 5000 ms at 48000 Hz is 240000 frames, so the peak drops by 1/240000 per frame. From 1.0 to a
    // lowest volume of 0.1 that takes 4.5 seconds.
    e->m_peakFall = frames > 0 ? 1.0f / frames : 1.0f;
    return MIX_OK;
}

static MIX_RESULT FxNormalizeCreate(MIX_DSP_CALL_STATE* state) {
    FxNormalize* e = FxConstruct<FxNormalize>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    // The rate goes straight into the state, and before the defaults, because the fall per frame
    // is computed from it.
    MIX_RESULT r = FxOutputFormat(state, &e->m_outputRate, nullptr, nullptr);
    if (r != MIX_OK) return r;
    e->m_peak = 1.0f;
    return FxApplyDefaults(state);
}

static MIX_RESULT FxNormalizeRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                                  int32_t outChannels) {
    FxNormalize* e = FxObject<FxNormalize>(state);
    if (!in || !e) return MIX_OK;
    uint16_t mask = state->m_speakerMask;
    if (!FxAnyActive(mask, channels)) return FxCopy(out, in, n, outChannels), MIX_OK;
    const float fall = e->m_peakFall, lowest = e->m_lowestVolume, most = e->m_maximumAmp;
    float peak = e->m_peak;
    for (uint32_t f = 0; f < n; ++f) {
        const float* x = in + (size_t)f * (uint32_t)channels;
        float* y = out + (size_t)f * (uint32_t)channels;
        // The order matters: fall first, then the floor, then the samples of this frame. The peak
        // is thus at least as high as the frame about to be scaled, so a sudden loud frame lowers
        // the gain at once and active samples stay within 1.0.
        peak -= fall;
        if (peak < lowest) peak = lowest;
        for (int32_t c = 0; c < channels; ++c)
            if (FxActive(mask, c) && std::fabs(x[c]) > peak) peak = std::fabs(x[c]);
        // A peak of 0 (silence with the lowest volume at 0) takes the full amplification.
        float gain = peak > 0 && 1.0f / peak < most ? 1.0f / peak : most;
        for (int32_t c = 0; c < channels; ++c) y[c] = FxActive(mask, c) ? x[c] * gain : x[c];
    }
    e->m_peak = peak;
    return MIX_OK;
}

static MIX_RESULT FxNormalizeGet(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    FxNormalize* e = FxObject<FxNormalize>(state);
    if (!e || index < 0 || index > 2) return MIX_OK;
    // In parameter index order, matching FxNormalizeSet and the rows of NORMALIZE_PARAMS.
    const float values[3] = {e->m_fadeTimeMs, e->m_lowestVolume, e->m_maximumAmp};
    if (value) *value = values[index];
    FxText(text, "%.02f", values[index]);
    return MIX_OK;
}

static const MIX_DSP_PARAM NORMALIZE_PARAMS[3] = {
    {0, 20000, 5000, "Fade in time", "seconds",
     "Time to ramp the silence to full in ms.  0.0 to 20000.0. Default = 5000.0."},
    {0, 1, 0.1f, "Lowest volume", "",
     "Lower volume range threshold to ignore.  0.0 to 1.0.  Default = 0.1.  Raise higher to stop amplification of "
     "very quiet signals."},
    {0, 100000, 20, "Maximum amp", "x",
     "Maximum amplification allowed.  1.0 to 100000.0.  Default = 20.0.  1.0 = no amplifaction, higher values allow "
     "more boost."},
};

const MIX_DSP_DESC* MixFxDescNormalize() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d =
            FxDescribe("QMix Normalize", FX_TYPE_NORMALIZE, FxInstanceSize<FxNormalize>(), NORMALIZE_PARAMS, 3);
        d.m_create = FxNormalizeCreate;
        // The unit owns no memory beyond its own state, so there is nothing to free.
        d.m_release = FxNoOp;
        d.m_reset = FxNormalizeReset;
        d.m_process = FxNormalizeRead;
        d.m_setParam = FxNormalizeSet;
        d.m_getParam = FxNormalizeGet;
        return d;
    }();
    return &s_desc;
}

// ---- distortion -------------------------------------------------------------------------

namespace {
// The level, and the choice between the vector and scalar paths, which is made once at creation.
struct FxDistortion {
    float m_level;
    bool m_useVector;
};
}  // namespace

static MIX_RESULT FxDistortionSet(MIX_DSP_CALL_STATE* state, int32_t, float value) {
    FxDistortion* e = FxObject<FxDistortion>(state);
    if (!e) return MIX_OK;
    FxDspLock dsp(state);
    e->m_level = value;  // the one parameter, whatever the index
    return MIX_OK;
}

static MIX_RESULT FxDistortionCreate(MIX_DSP_CALL_STATE* state) {
    FxDistortion* e = FxConstruct<FxDistortion>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    // The four-wide family of the mix kernels: SSE present and the scalar switch off.
    e->m_useVector = MixKernels().m_wide;
    return FxApplyDefaults(state);
}

// out = (1 + k) x / (k |x| + 1), with the approximate reciprocal of the processor (relative
// error up to about 1.5 x 2^-12) on every sample.
static void FxDistortVector(const float* in, float* out, uint32_t count, float k, float onePlusK) {
    const __m128 vk = _mm_set1_ps(k), vg = _mm_set1_ps(onePlusK), one = _mm_set1_ps(1.0f);
    // Clears the sign bit of a float, which gives the absolute value without a branch.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Unaligned loads and stores, so the buffers need no particular alignment.
        __m128 a = _mm_loadu_ps(in + i), b = _mm_loadu_ps(in + i + 4);
        __m128 ra = _mm_rcp_ps(_mm_add_ps(_mm_mul_ps(vk, _mm_and_ps(a, absMask)), one));
        __m128 rb = _mm_rcp_ps(_mm_add_ps(_mm_mul_ps(vk, _mm_and_ps(b, absMask)), one));
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_mul_ps(a, vg), ra));
        _mm_storeu_ps(out + i + 4, _mm_mul_ps(_mm_mul_ps(b, vg), rb));
    }
    // The last one to seven samples use the single-lane form of the same approximate reciprocal,
    // so they match the rest of the block instead of being slightly more exact.
    for (; i < count; ++i) {
        __m128 a = _mm_load_ss(in + i);
        __m128 r = _mm_rcp_ss(_mm_add_ss(_mm_mul_ss(vk, _mm_and_ps(a, absMask)), one));
        _mm_store_ss(out + i, _mm_mul_ss(_mm_mul_ss(a, vg), r));
    }
}

static MIX_RESULT FxDistortionRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t n, int32_t channels,
                                   int32_t outChannels) {
    FxDistortion* e = FxObject<FxDistortion>(state);
    if (!in || !e) return MIX_OK;
    uint16_t mask = state->m_speakerMask;
    if (!FxAnyActive(mask, channels)) return FxCopy(out, in, n, outChannels), MIX_OK;
    const float level = e->m_level;
    // A level of 1 would divide by zero, so a large fixed k takes its place. Level 0.5 gives k =
    // 2: an input of 0.5 becomes 3 x 0.5 / 2 = 0.75, while 1.0 stays at 1.0. Level 0 gives k = 0,
    // which leaves the signal unchanged.
    const float k = level >= 1.0f ? 19994.682f : 2.0f * level / (1.0f - level);
    const float onePlusK = 1.0f + k;
    if (e->m_useVector) {
        // The curve has no memory and treats samples alike, so the interleaved block is processed
        // as one flat run, without regard to the mask. Inactive channels are then put back from
        // the input, which must therefore be a separate buffer that still holds the original
        // samples.
        FxDistortVector(in, out, n * (uint32_t)channels, k, onePlusK);
        if (!FxAllActive(mask, channels))
            for (int32_t c = 0; c < channels; ++c)
                if (!FxActive(mask, c)) FxCopyChannel(out, in, n, channels, c);
        return MIX_OK;
    }
    // The scalar path tests the mask per sample and divides exactly, so its results can differ in
    // the last digits from those of the vector path.
    for (uint32_t f = 0; f < n; ++f)
        for (int32_t c = 0; c < channels; ++c) {
            size_t i = (size_t)f * (uint32_t)channels + (uint32_t)c;
            float x = in[i];
            out[i] = FxActive(mask, c) ? onePlusK * x / (k * std::fabs(x) + 1.0f) : x;
        }
    return MIX_OK;
}

static MIX_RESULT FxDistortionGet(MIX_DSP_CALL_STATE* state, int32_t, float* value, char* text) {
    FxDistortion* e = FxObject<FxDistortion>(state);
    if (!e) return MIX_OK;
    // The index is ignored here as in FxDistortionSet, since there is one parameter.
    if (value) *value = e->m_level;
    FxText(text, "%.02f", e->m_level);
    return MIX_OK;
}

static const MIX_DSP_PARAM DISTORTION_PARAMS[1] = {
    {0, 1, 0.5f, "Level", "", "Distortion value.  0.0 to 1.0.  Default = 0.5."},
};

const MIX_DSP_DESC* MixFxDescDistortion() {
    static const MIX_DSP_DESC s_desc = [] {
        MIX_DSP_DESC d =
            FxDescribe("QMix Distortion", FX_TYPE_DISTORTION, FxInstanceSize<FxDistortion>(), DISTORTION_PARAMS, 1);
        d.m_create = FxDistortionCreate;
        // Release and reset have nothing to do: no memory is owned and no signal is carried from
        // one block to the next.
        d.m_release = FxNoOp;
        d.m_reset = FxNoOp;
        d.m_process = FxDistortionRead;
        d.m_setParam = FxDistortionSet;
        d.m_getParam = FxDistortionGet;
        return d;
    }();
    return &s_desc;
}

}  // namespace IMixer
