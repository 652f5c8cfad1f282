// The four-wide linear resampling of 16-bit mono and stereo data. The frames a step reads
// lie at scattered positions, so each frame comes with its neighbour in one load (a 32-bit
// word of mono, 64 bits of stereo); the conversion and the interpolation run four samples
// at a time. The fraction is unsigned and the four-wide
// conversion signed, so t is built from its two 16-bit halves: both convert exactly and
// their sum rounds once, to the very float the scalar kernel's conversion gives. With the
// same products and sums in the same order the results are the scalar kernel's, bit for bit.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstring>

#include "Mixer/MixResample.h"

namespace IMixer {

static inline int64_t SseFrame(uint64_t p) { return (int64_t)(uint32_t)(p >> 32); }
static inline int32_t SseHigh(uint64_t p) { return (int32_t)((uint32_t)p >> 16); }
static inline int32_t SseLow(uint64_t p) { return (int32_t)((uint32_t)p & 0xFFFF); }

// t of four positions: high half x 2^-16 plus low half x 2^-32.
static inline __m128 SseT(__m128i high, __m128i low) {
    return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(high), _mm_set1_ps(1.0f / 65536.0f)),
                      _mm_mul_ps(_mm_cvtepi32_ps(low), _mm_set1_ps(1.0f / 4294967296.0f)));
}

static inline float SseOneFrame(const int16_t* s, uint64_t p, int32_t channels, int32_t k) {
    int64_t x = (int64_t)(uint32_t)(p >> 32);
    float t = (float)(uint32_t)p * (1.0f / 4294967296.0f);
    float a = (float)s[x * channels + k] * (1.0f / 32768.0f), b = (float)s[(x + 1) * channels + k] * (1.0f / 32768.0f);
    return a * (1.0f - t) + b * t;
}

// The two neighbouring 16-bit samples of a frame pair as one 32-bit word.
static inline int32_t SsePair(const int16_t* s) {
    int32_t v;
    memcpy(&v, s, 4);
    return v;
}

void ResampleLinearMono16Sse(float* out, uint32_t frames, const int16_t* s, uint64_t* position, uint64_t speed) {
    const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
    const __m128 one = _mm_set1_ps(1.0f);
    uint64_t p = *position;
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4, out += 4) {
        uint64_t p0 = p, p1 = p0 + speed, p2 = p1 + speed, p3 = p2 + speed;
        p = p3 + speed;
        // s(x) in the low and s(x+1) in the high half of each word, sign-extended apart.
        __m128i v = _mm_setr_epi32(SsePair(s + SseFrame(p0)), SsePair(s + SseFrame(p1)), SsePair(s + SseFrame(p2)),
                                   SsePair(s + SseFrame(p3)));
        __m128 a = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16)), scale);
        __m128 b = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(v, 16)), scale);
        __m128 t = SseT(_mm_setr_epi32(SseHigh(p0), SseHigh(p1), SseHigh(p2), SseHigh(p3)),
                        _mm_setr_epi32(SseLow(p0), SseLow(p1), SseLow(p2), SseLow(p3)));
        _mm_storeu_ps(out, _mm_add_ps(_mm_mul_ps(a, _mm_sub_ps(one, t)), _mm_mul_ps(b, t)));
    }
    for (; i < frames; ++i, ++out, p += speed) out[0] = SseOneFrame(s, p, 1, 0);
    *position = p;
}

void ResampleLinearStereo16Sse(float* out, uint32_t frames, const int16_t* s, uint64_t* position, uint64_t speed) {
    const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
    const __m128 one = _mm_set1_ps(1.0f);
    uint64_t p = *position;
    uint32_t i = 0;
    for (; i + 2 <= frames; i += 2, out += 4) {
        uint64_t p0 = p, p1 = p0 + speed;
        p = p1 + speed;
        // Frames x and x+1 of both positions: words (L0 R0)(L0' R0')(L1 R1)(L1' R1').
        __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64((const __m128i*)(s + 2 * SseFrame(p0))),
                                       _mm_loadl_epi64((const __m128i*)(s + 2 * SseFrame(p1))));
        v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));  // (L0 R0)(L1 R1)(L0' R0')(L1' R1')
        __m128 a = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)), scale);
        __m128 b = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16)), scale);
        int32_t h0 = SseHigh(p0), h1 = SseHigh(p1), l0 = SseLow(p0), l1 = SseLow(p1);
        __m128 t = SseT(_mm_setr_epi32(h0, h0, h1, h1), _mm_setr_epi32(l0, l0, l1, l1));
        _mm_storeu_ps(out, _mm_add_ps(_mm_mul_ps(a, _mm_sub_ps(one, t)), _mm_mul_ps(b, t)));
    }
    for (; i < frames; ++i, out += 2, p += speed) {
        out[0] = SseOneFrame(s, p, 2, 0);
        out[1] = SseOneFrame(s, p, 2, 1);
    }
    *position = p;
}

}  // namespace IMixer
