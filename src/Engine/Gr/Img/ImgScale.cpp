// Cubic resampling. The 4 x 4 weights of a texel are the product of a row weight and a
// column weight, so the filter runs in two passes: for each destination row the four
// source rows are summed column by column (each source row converted to floats once and
// kept while rows need it), then four columns of those sums make each texel. Sums are
// kept twice, plain and multiplied by alpha, for the alpha-weighted colour.
#include "Engine/Gr/Img/ImgScale.h"

#include <emmintrin.h>  // SSE2, part of every x86-64 processor

#include <cmath>
#include <cstddef>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"

namespace {

// Four source indices and their weights along one axis.
struct ScaleTaps {
    uint32_t index[4];
    float weight[4];
};

// The source rows converted to floats: per texel {b, g, r, a} and {b a, g a, r a, a}.
class CScaleRowCache {
public:
    CScaleRowCache(const uint32_t* source, Coord2u dims) : m_source(source), m_width(dims.x) {
        m_floats = (float*)MEM_ALLOC((size_t)SLOTS * dims.x * 8 * sizeof(float));
        for (uint32_t& t : m_tag) t = UINT32_MAX;
    }
    ~CScaleRowCache() { MemFree(m_floats); }

    // The converted rows of the four taps; rows already converted are kept.
    void Get(const ScaleTaps& rows, const float* out[4]) {
        bool used[SLOTS] = {};
        int slotOf[4];
        for (int t = 0; t < 4; ++t) {
            slotOf[t] = -1;
            for (int s = 0; s < SLOTS; ++s) {
                if (m_tag[s] == rows.index[t]) slotOf[t] = s;
            }
            if (slotOf[t] >= 0) used[slotOf[t]] = true;
        }
        for (int t = 0; t < 4; ++t) {
            if (slotOf[t] < 0) {
                // Replace the row asked for longest ago among those these taps do not use.
                int victim = -1;
                for (int s = 0; s < SLOTS; ++s) {
                    if (!used[s] && (victim < 0 || m_age[s] < m_age[victim])) victim = s;
                }
                Convert(victim, rows.index[t]);
                slotOf[t] = victim;
                used[victim] = true;
            }
            m_age[slotOf[t]] = ++m_clock;
            out[t] = m_floats + (size_t)slotOf[t] * m_width * 8;
        }
    }

private:
    static constexpr int SLOTS = 8;

    void Convert(int slot, uint32_t row) {
        m_tag[slot] = row;
        const uint32_t* p = m_source + (size_t)row * m_width;
        float* out = m_floats + (size_t)slot * m_width * 8;
        __m128i zero = _mm_setzero_si128();
        for (uint32_t x = 0; x < m_width; ++x, out += 8) {
            __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)p[x]), zero), zero);
            __m128 f = _mm_cvtepi32_ps(v);
            __m128 a = _mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 3, 3, 3));
            __m128 fa = _mm_mul_ps(f, a);
            // The alpha lane of the weighted copy holds alpha itself.
            fa = _mm_castsi128_ps(_mm_or_si128(
                _mm_and_si128(_mm_castps_si128(fa), _mm_set_epi32(0, -1, -1, -1)),
                _mm_and_si128(_mm_castps_si128(f), _mm_set_epi32(-1, 0, 0, 0))));
            _mm_storeu_ps(out, f);
            _mm_storeu_ps(out + 4, fa);
        }
    }

    const uint32_t* m_source;
    uint32_t m_width;
    float* m_floats;
    uint32_t m_tag[SLOTS];
    uint64_t m_age[SLOTS] = {};
    uint64_t m_clock = 0;
};

// One destination texel from its plain and alpha-weighted sums: alpha is the plain sum's,
// clamped and rounded; colour is the plain sum where that alpha is 0 or 255, else the
// weighted sum divided by the (clamped) alpha sum.
uint32_t ScaleTexel(__m128 plain, __m128 weighted) {
    const __m128 zero = _mm_setzero_ps(), max = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    __m128 a = _mm_min_ps(_mm_max_ps(_mm_shuffle_ps(plain, plain, _MM_SHUFFLE(3, 3, 3, 3)), zero), max);
    int alpha = _mm_cvttss_si32(_mm_add_ss(a, half));
    __m128 color = alpha == 0 || alpha == 255 ? plain : _mm_div_ps(weighted, a);
    color = _mm_add_ps(_mm_min_ps(_mm_max_ps(color, zero), max), half);
    __m128i c = _mm_cvttps_epi32(color);
    c = _mm_packs_epi32(c, c);
    c = _mm_packus_epi16(c, c);
    return ((uint32_t)_mm_cvtsi128_si32(c) & 0xFFFFFF) | (uint32_t)alpha << 24;
}

void ScaleRun(uint32_t* dest, Coord2u destDims, const uint32_t* source, Coord2u sourceDims, const ScaleTaps* rowTaps,
              const ScaleTaps* columnTaps) {
    CScaleRowCache cache(source, sourceDims);
    float* sums = (float*)MEM_ALLOC((size_t)sourceDims.x * 8 * sizeof(float));
    for (uint32_t y = 0; y < destDims.y; ++y) {
        const float* rows[4];
        cache.Get(rowTaps[y], rows);
        const ScaleTaps& rt = rowTaps[y];
        __m128 w0 = _mm_set1_ps(rt.weight[0]), w1 = _mm_set1_ps(rt.weight[1]), w2 = _mm_set1_ps(rt.weight[2]),
               w3 = _mm_set1_ps(rt.weight[3]);
        for (size_t i = 0; i < (size_t)sourceDims.x * 8; i += 4) {
            __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(w0, _mm_loadu_ps(rows[0] + i)), _mm_mul_ps(w1, _mm_loadu_ps(rows[1] + i))),
                                  _mm_add_ps(_mm_mul_ps(w2, _mm_loadu_ps(rows[2] + i)), _mm_mul_ps(w3, _mm_loadu_ps(rows[3] + i))));
            _mm_storeu_ps(sums + i, s);
        }
        uint32_t* out = dest + (size_t)y * destDims.x;
        for (uint32_t x = 0; x < destDims.x; ++x) {
            const ScaleTaps& ct = columnTaps[x];
            __m128 plain = _mm_setzero_ps(), weighted = _mm_setzero_ps();
            for (int t = 0; t < 4; ++t) {
                __m128 w = _mm_set1_ps(ct.weight[t]);
                const float* s = sums + (size_t)ct.index[t] * 8;
                plain = _mm_add_ps(plain, _mm_mul_ps(w, _mm_loadu_ps(s)));
                weighted = _mm_add_ps(weighted, _mm_mul_ps(w, _mm_loadu_ps(s + 4)));
            }
            out[x] = ScaleTexel(plain, weighted);
        }
    }
    MemFree(sums);
    // The caches free their rows.
}

// Halving: source indices 2i - 1 .. 2i + 2, wrapped by the power-of-two size.
void ScaleHalveTaps(ScaleTaps* taps, uint32_t count, uint32_t sourceSize, float sharpness) {
    float b12 = (4.0f + sharpness) / 8.0f, b03 = -sharpness / 8.0f;
    uint32_t mask = sourceSize - 1;
    for (uint32_t i = 0; i < count; ++i) {
        taps[i] = {{(2 * i - 1) & mask, (2 * i) & mask, (2 * i + 1) & mask, (2 * i + 2) & mask}, {b03, b12, b12, b03}};
    }
}

// The general case: the taps around each destination centre mapped into the source, with
// a true modulo of the source size.
void ScaleCubicTaps(ScaleTaps* taps, uint32_t count, uint32_t sourceSize, float s) {
    float scale = 1.0f / (float)count;
    for (uint32_t i = 0; i < count; ++i) {
        float pos = ((float)i + 0.5f) * (float)sourceSize * scale - 0.5f;
        float base = std::floor(pos);
        float f = pos - base;
        float f2 = f * f, f3 = f2 * f;
        int64_t b = (int64_t)base;
        for (int t = 0; t < 4; ++t) {
            int64_t k = (b - 1 + t) % (int64_t)sourceSize;
            taps[i].index[t] = (uint32_t)(k < 0 ? k + sourceSize : k);
        }
        taps[i].weight[0] = -s * f3 + 2 * s * f2 - s * f;
        taps[i].weight[1] = (2 - s) * f3 + (s - 3) * f2 + 1;
        taps[i].weight[2] = (s - 2) * f3 + (3 - 2 * s) * f2 + s * f;
        taps[i].weight[3] = s * f3 - s * f2;
    }
}

template <void (*TAPS)(ScaleTaps*, uint32_t, uint32_t, float)>
void ScaleWith(uint32_t* dest, Coord2u destDims, const uint32_t* source, Coord2u sourceDims, float sharpness) {
    if (!destDims.x || !destDims.y) return;
    ScaleTaps* rowTaps = (ScaleTaps*)MEM_ALLOC(((size_t)destDims.x + destDims.y) * sizeof(ScaleTaps));
    ScaleTaps* columnTaps = rowTaps + destDims.y;
    TAPS(rowTaps, destDims.y, sourceDims.y, sharpness);
    TAPS(columnTaps, destDims.x, sourceDims.x, sharpness);
    ScaleRun(dest, destDims, source, sourceDims, rowTaps, columnTaps);
    MemFree(rowTaps);
}

}  // namespace

void ImgScaleHalve(uint32_t* dest, Coord2u destDims, const uint32_t* source, Coord2u sourceDims, float sharpness) {
    ASSERT(MathIsPow2(sourceDims.x) && MathIsPow2(sourceDims.y));
    ASSERT(sourceDims.x == 2 * destDims.x && sourceDims.y == 2 * destDims.y);
    ScaleWith<ScaleHalveTaps>(dest, destDims, source, sourceDims, sharpness);
}

void ImgScaleCubic(uint32_t* dest, Coord2u destDims, const uint32_t* source, Coord2u sourceDims, float sharpness) {
    ASSERT(sourceDims.x && sourceDims.y);
    ScaleWith<ScaleCubicTaps>(dest, destDims, source, sourceDims, sharpness);
}

void ImgScaleResample(uint32_t* dest, Coord2u destDims, const uint32_t* source, Coord2u sourceDims, float sharpness) {
    if (!destDims.x || !destDims.y) return;
    if (MathIsPow2(destDims.x) && MathIsPow2(destDims.y) && sourceDims.x == 2 * destDims.x &&
        sourceDims.y == 2 * destDims.y) {
        ImgScaleHalve(dest, destDims, source, sourceDims, sharpness);
    } else {
        ImgScaleCubic(dest, destDims, source, sourceDims, sharpness);
    }
}
