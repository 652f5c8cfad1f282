// The four-wide family: four frames per step on a 16-byte aligned output, then the
// remaining frames one at a time. Multiplies and adds in the same order as the scalar
// family, so both give the same bits.
#include <xmmintrin.h>
#include <emmintrin.h>

#include "Mixer/MixKernels.h"
#include "Mixer/MixResample.h"

namespace IMixer {

static void SseStereoFromMono(const float* in, float* out, uint32_t frames, float g0, float g1) {
    const __m128 g = _mm_setr_ps(g0, g1, g0, g1);
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4, in += 4, out += 8) {
        __m128 s = _mm_loadu_ps(in);                      // a b c d
        __m128 lo = _mm_unpacklo_ps(s, s);                // a a b b
        __m128 hi = _mm_unpackhi_ps(s, s);                // c c d d
        _mm_store_ps(out, _mm_add_ps(_mm_load_ps(out), _mm_mul_ps(g, lo)));
        _mm_store_ps(out + 4, _mm_add_ps(_mm_load_ps(out + 4), _mm_mul_ps(g, hi)));
    }
    for (; i < frames; ++i, ++in, out += 2) {
        out[0] += g0 * in[0];
        out[1] += g1 * in[0];
    }
}

static void SseStereoDiagonal(const float* in, float* out, uint32_t frames, float g0, float g1) {
    const __m128 g = _mm_setr_ps(g0, g1, g0, g1);
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4, in += 8, out += 8) {
        _mm_store_ps(out, _mm_add_ps(_mm_load_ps(out), _mm_mul_ps(g, _mm_loadu_ps(in))));
        _mm_store_ps(out + 4, _mm_add_ps(_mm_load_ps(out + 4), _mm_mul_ps(g, _mm_loadu_ps(in + 4))));
    }
    for (; i < frames; ++i, in += 2, out += 2) {
        out[0] += g0 * in[0];
        out[1] += g1 * in[1];
    }
}

// Six channels: four frames are 24 floats, six aligned vectors; gains repeat every 6, so
// the three vector patterns (g0..g3, g4 g5 g0 g1, g2..g5) cover two frames.
static void SseSixFromMono(const float* in, float* out, uint32_t frames, const float* g) {
    const __m128 ga = _mm_setr_ps(g[0], g[1], g[2], g[3]);
    const __m128 gb = _mm_setr_ps(g[4], g[5], g[0], g[1]);
    const __m128 gc = _mm_setr_ps(g[2], g[3], g[4], g[5]);
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4, in += 4, out += 24) {
        for (int pair = 0; pair < 2; ++pair) {
            __m128 a = _mm_set1_ps(in[pair * 2]);
            __m128 b = _mm_set1_ps(in[pair * 2 + 1]);
            __m128 ab = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 0, 0));  // a a b b
            float* o = out + pair * 12;
            _mm_store_ps(o, _mm_add_ps(_mm_load_ps(o), _mm_mul_ps(ga, a)));
            _mm_store_ps(o + 4, _mm_add_ps(_mm_load_ps(o + 4), _mm_mul_ps(gb, ab)));
            _mm_store_ps(o + 8, _mm_add_ps(_mm_load_ps(o + 8), _mm_mul_ps(gc, b)));
        }
    }
    for (; i < frames; ++i, ++in, out += 6)
        for (int o = 0; o < 6; ++o) out[o] += g[o] * in[0];
}

static void SseSixDiagonal(const float* in, float* out, uint32_t frames, const float* g) {
    const __m128 ga = _mm_setr_ps(g[0], g[1], g[2], g[3]);
    const __m128 gb = _mm_setr_ps(g[4], g[5], g[0], g[1]);
    const __m128 gc = _mm_setr_ps(g[2], g[3], g[4], g[5]);
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4, in += 24, out += 24) {
        for (int k = 0; k < 24; k += 12) {
            _mm_store_ps(out + k, _mm_add_ps(_mm_load_ps(out + k), _mm_mul_ps(ga, _mm_loadu_ps(in + k))));
            _mm_store_ps(out + k + 4, _mm_add_ps(_mm_load_ps(out + k + 4), _mm_mul_ps(gb, _mm_loadu_ps(in + k + 4))));
            _mm_store_ps(out + k + 8, _mm_add_ps(_mm_load_ps(out + k + 8), _mm_mul_ps(gc, _mm_loadu_ps(in + k + 8))));
        }
    }
    for (; i < frames; ++i, in += 6, out += 6)
        for (int o = 0; o < 6; ++o) out[o] += g[o] * in[o];
}

// Eight channels are two vectors a frame; these need no alignment steps because a frame
// of eight floats keeps a 16-byte aligned start aligned.
static void SseEightFromMono(const float* in, float* out, uint32_t frames, const float* g) {
    const __m128 ga = _mm_loadu_ps(g), gb = _mm_loadu_ps(g + 4);
    for (uint32_t i = 0; i < frames; ++i, ++in, out += 8) {
        __m128 s = _mm_set1_ps(in[0]);
        _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(ga, s)));
        _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_mul_ps(gb, s)));
    }
}

static void SseEightDiagonal(const float* in, float* out, uint32_t frames, const float* g) {
    const __m128 ga = _mm_loadu_ps(g), gb = _mm_loadu_ps(g + 4);
    for (uint32_t i = 0; i < frames; ++i, in += 8, out += 8) {
        _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(ga, _mm_loadu_ps(in))));
        _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_mul_ps(gb, _mm_loadu_ps(in + 4))));
    }
}

static inline int16_t SseOne(float v) {
    if (!(v > -32768.0f)) return -32768;
    if (v >= 32767.0f) return 32767;
    return (int16_t)(int32_t)v;
}

void ConvertFloatToPcm16Simd(int16_t* out, const float* in, uint32_t count, uint32_t outStride, uint32_t inStride,
                             float scale) {
    const __m128 s = _mm_set1_ps(scale);
    // Clamp before converting: out-of-range values would otherwise all become INT_MIN.
    // max(v, lo) gives lo for NaN because the second operand wins.
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4, in += 4 * inStride, out += 4 * outStride) {
        __m128 v = inStride == 1 ? _mm_loadu_ps(in) : _mm_setr_ps(in[0], in[inStride], in[2 * inStride], in[3 * inStride]);
        v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(v, s), lo), hi);
        __m128i w = _mm_cvttps_epi32(v);
        alignas(16) int32_t lanes[4];
        _mm_store_si128((__m128i*)lanes, w);
        if (outStride == 1) {
            _mm_storel_epi64((__m128i*)out, _mm_packs_epi32(w, w));
        } else {
            for (int k = 0; k < 4; ++k) out[k * outStride] = (int16_t)lanes[k];
        }
    }
    for (; i < count; ++i, in += inStride, out += outStride) *out = SseOne(*in * scale);
}

const MixKernelTable MIX_KERNELS_SSE = {
    "sse",
    SseStereoFromMono,
    SseStereoDiagonal,
    SseSixFromMono,
    SseSixDiagonal,
    SseEightFromMono,
    SseEightDiagonal,
    ConvertFloatToPcm16Simd,
    ResampleLinearMono16Sse,
    ResampleLinearStereo16Sse,
    true,
};

}  // namespace IMixer
