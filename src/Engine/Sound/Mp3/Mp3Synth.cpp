// Polyphase subband synthesis: per time slot a 32-point DCT of the subband samples fills the
// newest of 16 history blocks, and the windowing step turns the history into 32 PCM samples
// (rounded to nearest and saturated to 16 bits). The windowing step has a scalar and an SSE
// kernel; both compute the same sums.
#include <cmath>
#include <numbers>

#include <emmintrin.h>

#include "Engine/Sound/Mp3/Mp3Internal.h"

namespace IMp3 {
namespace {

// DCT-II of size N (out[m] = sum in[k] cos(pi m (2k + 1) / 2N)) by even/odd splitting:
// even outputs are the half-size DCT of the folded sums, odd outputs the sum of neighbouring
// outputs of the half-size DCT of the scaled differences.
struct DctScales {
    float m_s32[16], m_s16[8], m_s8[4], m_s4[2], m_s2[1];
    DctScales() {
        Fill(m_s32, 32), Fill(m_s16, 16), Fill(m_s8, 8), Fill(m_s4, 4), Fill(m_s2, 2);
    }
    static void Fill(float* s, uint32_t n) {
        for (uint32_t k = 0; k < n / 2; ++k)
            s[k] = float(0.5 / std::cos(std::numbers::pi * (2.0 * k + 1) / (2.0 * n)));
    }
};
const DctScales s_dct;

template <uint32_t N>
const float* DctScale();
template <>
const float* DctScale<32>() { return s_dct.m_s32; }
template <>
const float* DctScale<16>() { return s_dct.m_s16; }
template <>
const float* DctScale<8>() { return s_dct.m_s8; }
template <>
const float* DctScale<4>() { return s_dct.m_s4; }
template <>
const float* DctScale<2>() { return s_dct.m_s2; }

template <uint32_t N>
inline void Dct(const float* in, float* out) {
    if constexpr (N == 1) {
        out[0] = in[0];
    } else {
        constexpr uint32_t H = N / 2;
        const float* scale = DctScale<N>();
        float a[H], b[H], ea[H], eb[H];
        for (uint32_t k = 0; k < H; ++k) {
            a[k] = in[k] + in[N - 1 - k];
            b[k] = (in[k] - in[N - 1 - k]) * scale[k];
        }
        Dct<H>(a, ea);
        Dct<H>(b, eb);
        for (uint32_t r = 0; r < H; ++r) {
            out[2 * r] = ea[r];
            out[2 * r + 1] = eb[r] + (r + 1 < H ? eb[r + 1] : 0.0f);
        }
    }
}

inline int16_t Saturate(float v) {
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return int16_t(std::lrint(v));
}

}  // namespace

void Mp3WindowScalar(const float* const* blocks, int16_t* pcm, uint32_t stride) {
    const float* d = g_mp3Tables.m_window;
    for (uint32_t j = 0; j < 32; ++j) {
        float acc = 0;
        for (uint32_t i = 0; i < 8; ++i) {
            acc += d[64 * i + j] * blocks[2 * i][j];
            acc += d[64 * i + 32 + j] * blocks[2 * i + 1][32 + j];
        }
        pcm[j * stride] = Saturate(acc);
    }
}

void Mp3WindowSse(const float* const* blocks, int16_t* pcm, uint32_t stride) {
    const float* d = g_mp3Tables.m_window;
    alignas(16) int16_t out[32];
    for (uint32_t j = 0; j < 32; j += 8) {
        __m128 acc0 = _mm_setzero_ps(), acc1 = _mm_setzero_ps();
        for (uint32_t i = 0; i < 8; ++i) {
            const float* even = blocks[2 * i] + j;
            const float* odd = blocks[2 * i + 1] + 32 + j;
            const float* de = d + 64 * i + j;
            const float* dodd = d + 64 * i + 32 + j;
            acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_load_ps(de), _mm_load_ps(even)));
            acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_load_ps(de + 4), _mm_load_ps(even + 4)));
            acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_load_ps(dodd), _mm_load_ps(odd)));
            acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_load_ps(dodd + 4), _mm_load_ps(odd + 4)));
        }
        // Convert with rounding to nearest, then saturate while packing to 16 bits; values
        // far beyond 32 bits are clamped first so the conversion cannot wrap.
        const __m128 lim = _mm_set1_ps(1.0e9f);
        acc0 = _mm_max_ps(_mm_min_ps(acc0, lim), _mm_sub_ps(_mm_setzero_ps(), lim));
        acc1 = _mm_max_ps(_mm_min_ps(acc1, lim), _mm_sub_ps(_mm_setzero_ps(), lim));
        __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(acc0), _mm_cvtps_epi32(acc1));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + j), packed);
    }
    for (uint32_t j = 0; j < 32; ++j) pcm[j * stride] = out[j];
}

void Mp3Synthesize(Mp3State* s, uint32_t ch, int16_t* pcm, uint32_t stride) {
    float (*history)[64] = s->m_history[ch];
    uint32_t pos = s->m_historyPos[ch];
    void (*window)(const float* const*, int16_t*, uint32_t) = g_mp3UseSse ? Mp3WindowSse : Mp3WindowScalar;
    for (uint32_t slot = 0; slot < 18; ++slot) {
        pos = (pos + 15) & 15;
        float c[32];
        Dct<32>(s->m_hybrid[ch][slot], c);
        float* v = history[pos];
        for (uint32_t i = 0; i < 16; ++i) v[i] = c[16 + i];
        v[16] = 0;
        for (uint32_t i = 17; i < 48; ++i) v[i] = -c[48 - i];
        for (uint32_t i = 48; i < 64; ++i) v[i] = -c[i - 48];
        const float* blocks[16];
        for (uint32_t b = 0; b < 16; ++b) blocks[b] = history[(pos + b) & 15];
        window(blocks, pcm + slot * 32 * stride, stride);
    }
    s->m_historyPos[ch] = pos;
}

}  // namespace IMp3
