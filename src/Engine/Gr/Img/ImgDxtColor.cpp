// The colour search of the DXT encoder: a line fitted through the opaque pixels in a
// fixed-point YCbCr space gives the two endpoints, which are then nudged one step at a
// time, channel by channel, while the match error falls. Every step is exact integer
// arithmetic except the two regressions of the fit, which run in double precision (the
// module is built without contracted multiply-adds, so they round the same everywhere).
#include <emmintrin.h>  // SSE2, part of every x86-64 processor

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgDxtInternal.h"
#include "Engine/Gr/Img/ImgPrec.h"

namespace {

struct Ycc {
    int32_t y, cb, cr;
};

// Every component lies in 0 .. 16777215.
Ycc ColorToYcc(uint32_t p) {
    int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return {13992 * r + 47053 * g + 4748 * b, 32897 * b - 7540 * r - 25356 * g + 8388480,
            32897 * r - 3015 * b - 29881 * g + 8388480};
}

uint32_t ColorClampByte(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : (uint32_t)v; }

// Back to RGB for the fitted endpoints; an arithmetic shift floors negative sums.
uint32_t ColorFromYcc(uint32_t y, uint32_t cb, uint32_t cr) {
    int64_t r = (65536LL * y + 103197LL * cr - 865677082624LL) >> 32;
    int64_t g = (65536LL * y - 12272LL * cb - 30688LL * cr + 360378793984LL) >> 32;
    int64_t b = (65536LL * y + 121613LL * cb - 1020160638976LL) >> 32;
    return ColorClampByte(r) << 16 | ColorClampByte(g) << 8 | ColorClampByte(b);
}

// The spread of the main component over the opaque pixels, which both lines fitted against
// it share. Sums of the integer components are exact in any order; the deviations are
// summed in pixel order.
struct ColorFitBase {
    double sumM, meanM, sxx;
    double dev[16];
};

void ColorFitPrepare(const int32_t* mainValues, uint32_t n, ColorFitBase* base) {
    double sumM = 0;
    for (uint32_t i = 0; i < n; ++i) sumM += mainValues[i];
    base->sumM = sumM;
    base->meanM = sumM / n;
    double sxx = 0;
    for (uint32_t i = 0; i < n; ++i) {
        double d = mainValues[i] - base->meanM;
        base->dev[i] = d;
        sxx += d * d;
    }
    base->sxx = sxx;
}

// A least-squares line of `other` against the main component over n values.
void ColorRegress(const ColorFitBase& base, const int32_t* otherValues, uint32_t n, double* slope,
                  double* intercept) {
    double sumO = 0, sxy = 0;
    for (uint32_t i = 0; i < n; ++i) {
        sumO += otherValues[i];
        sxy += base.dev[i] * otherValues[i];
    }
    if (base.sxx < 1 || std::fabs(sxy / base.sxx) > 100) {
        *slope = 0;
        *intercept = sumO / n;
    } else {
        *slope = sxy / base.sxx;
        *intercept = (sumO - *slope * base.sumM) / n;
    }
}

uint32_t ColorLineAt(double slope, double intercept, int32_t at) {
    double v = slope * at + intercept;
    if (v < 0) return 0;
    if (v > 4294967295.0) return 0xFFFFFFFF;
    return (uint32_t)v;
}

// A candidate pair of ends and what matching the block against it gave.
struct Candidate {
    uint32_t e0, e1;
    alignas(16) int32_t index[16];  // the entry of each distinct colour
    int32_t sums[3];                // blue, green, red: opaque pixels minus their entries
};

uint32_t ColorExpand565(uint32_t c) {
    return g_imgPrecTable[IMG_PREC_UP_8_5 + (c >> 11)] << 16 | g_imgPrecTable[IMG_PREC_UP_8_6 + ((c >> 5) & 0x3F)] << 8 |
           g_imgPrecTable[IMG_PREC_UP_8_5 + (c & 0x1F)];
}

// The block's distinct opaque colours in YCbCr, four to a vector, with how many pixels
// have each: a pixel's match depends only on its colour, so each colour is matched once.
struct ColorBlock {
    uint32_t colors;        // distinct opaque colours
    uint32_t groups;        // vectors of four holding them
    __m128i y[4], cb[4], cr[4];
    uint32_t weight[16];    // pixels of each colour
    uint8_t colorOf[16];    // the colour of each pixel; 0xFF for a transparent one
    uint32_t entries;       // palette entries an opaque pixel may take: 4, or 3 beside transparent ones
    int32_t pixelSums[3];   // blue, green, red over the opaque pixels
};

inline __m128i ColorAbs(__m128i v) {
    __m128i sign = _mm_srai_epi32(v, 31);
    return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
}

// Matches every opaque pixel with the palette entry at the smallest 2 |dY| + |dCb| + |dCr|
// (the first such entry), transparent pixels with index 3. Returns the summed distance.
uint32_t ColorMatch(const ColorBlock& b, uint32_t e0, uint32_t e1, Candidate* out) {
    uint32_t palette[4];
    palette[0] = ColorExpand565(e0);
    palette[1] = ColorExpand565(e1);
    palette[2] = palette[3] = 0;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t c0 = (palette[0] >> (8 * ch)) & 0xFF, c1 = (palette[1] >> (8 * ch)) & 0xFF;
        if (e0 > e1) {
            palette[2] |= ((2 * c0 + c1 + 1) / 3) << (8 * ch);
            palette[3] |= ((c0 + 2 * c1 + 1) / 3) << (8 * ch);
        } else {
            uint32_t mid = (c0 + c1 + 1) / 2;
            palette[2] |= mid << (8 * ch);
            palette[3] |= mid << (8 * ch);
        }
    }
    __m128i ey[4], ecb[4], ecr[4];
    for (uint32_t j = 0; j < 4; ++j) {
        Ycc e = ColorToYcc(palette[j]);
        ey[j] = _mm_set1_epi32(e.y);
        ecb[j] = _mm_set1_epi32(e.cb);
        ecr[j] = _mm_set1_epi32(e.cr);
    }

    alignas(16) int32_t distance[16];
    int32_t* index = out->index;
    for (uint32_t g = 0; g < b.groups; ++g) {
        __m128i best = _mm_setzero_si128(), bestIndex = _mm_setzero_si128();
        for (uint32_t j = 0; j < b.entries; ++j) {
            __m128i d = _mm_add_epi32(_mm_slli_epi32(ColorAbs(_mm_sub_epi32(b.y[g], ey[j])), 1),
                                      _mm_add_epi32(ColorAbs(_mm_sub_epi32(b.cb[g], ecb[j])),
                                                    ColorAbs(_mm_sub_epi32(b.cr[g], ecr[j]))));
            if (!j) {
                best = d;
                continue;
            }
            // Strictly smaller: the first minimum wins. Distances stay below 2^27.
            __m128i less = _mm_cmplt_epi32(d, best);
            best = _mm_or_si128(_mm_and_si128(less, d), _mm_andnot_si128(less, best));
            bestIndex = _mm_or_si128(_mm_and_si128(less, _mm_set1_epi32((int)j)), _mm_andnot_si128(less, bestIndex));
        }
        _mm_store_si128((__m128i*)&distance[4 * g], best);
        _mm_store_si128((__m128i*)&index[4 * g], bestIndex);
    }

    // What the pixels miss their entries by follows from how many took each entry.
    uint32_t error = 0;
    int32_t count[4] = {0, 0, 0, 0};
    for (uint32_t c = 0; c < b.colors; ++c) {
        error += b.weight[c] * (uint32_t)distance[c];
        count[index[c]] += (int32_t)b.weight[c];
    }
    out->e0 = e0;
    out->e1 = e1;
    for (int ch = 0; ch < 3; ++ch) {
        int32_t matched = 0;
        for (int j = 0; j < 4; ++j) matched += count[j] * (int32_t)((palette[j] >> (8 * ch)) & 0xFF);
        out->sums[ch] = b.pixelSums[ch] - matched;
    }
    return error;
}

}  // namespace

void IImgDxt::EncodeColor(uint32_t out[2], const uint32_t pixels[16], uint32_t threshold) {
    uint32_t opaqueFrom = threshold << 24;
    uint32_t n = 0;
    uint32_t opaqueMask = 0;
    for (int k = 0; k < 16; ++k) {
        if (pixels[k] >= opaqueFrom) {
            ++n;
            opaqueMask |= 1u << k;
        }
    }
    bool transparent = n < 16;

    if (!n) {
        uint32_t p = pixels[0];
        uint32_t c = g_imgPrecTable[IMG_PREC_DN_5_8 + ((p >> 16) & 0xFF)] << 11 |
                     g_imgPrecTable[IMG_PREC_DN_6_8 + ((p >> 8) & 0xFF)] << 5 |
                     g_imgPrecTable[IMG_PREC_DN_5_8 + (p & 0xFF)];
        out[0] = c ? (c - 1) | c << 16 : 0 | 1u << 16;
        out[1] = 0xFFFFFFFF;
        return;
    }

    // The opaque pixels in YCbCr, packed in pixel order for the fit; their distinct colours
    // for the matching.
    int32_t comp[3][16];
    alignas(16) int32_t distinct[3][16];
    uint32_t distinctRgb[16];
    ColorBlock block;
    block.colors = 0;
    block.pixelSums[0] = block.pixelSums[1] = block.pixelSums[2] = 0;
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    uint32_t m = 0;
    for (int k = 0; k < 16; ++k) {
        block.colorOf[k] = 0xFF;
        if (!(opaqueMask >> k & 1)) continue;
        uint32_t rgb = pixels[k] & 0xFFFFFF;
        Ycc c = ColorToYcc(rgb);
        int32_t v[3] = {c.y, c.cb, c.cr};
        for (int i = 0; i < 3; ++i) {
            comp[i][m] = v[i];
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
            block.pixelSums[i] += (int32_t)((rgb >> (8 * i)) & 0xFF);
        }
        ++m;
        // A block of many colours gains nothing from looking further: beyond four, each
        // pixel simply takes a lane of its own.
        uint32_t d = 0;
        if (block.colors <= 4) {
            while (d < block.colors && distinctRgb[d] != rgb) ++d;
        } else {
            d = block.colors;
        }
        if (d == block.colors) {
            distinctRgb[d] = rgb;
            for (int i = 0; i < 3; ++i) distinct[i][d] = v[i];
            block.weight[d] = 0;
            ++block.colors;
        }
        ++block.weight[d];
        block.colorOf[k] = (uint8_t)d;
    }
    block.groups = (block.colors + 3) / 4;
    for (uint32_t d = block.colors; d < block.groups * 4; ++d) {
        for (int i = 0; i < 3; ++i) distinct[i][d] = distinct[i][0];  // unused lanes
    }
    for (uint32_t g = 0; g < block.groups; ++g) {
        block.y[g] = _mm_load_si128((const __m128i*)&distinct[0][4 * g]);
        block.cb[g] = _mm_load_si128((const __m128i*)&distinct[1][4 * g]);
        block.cr[g] = _mm_load_si128((const __m128i*)&distinct[2][4 * g]);
    }
    block.entries = n == 16 ? 4 : 3;

    // The main component is the one that varies most (Y counted double); ties favour Y, then Cb.
    int64_t rangeY2 = 2LL * (hi[0] - lo[0]), rangeCb = hi[1] - lo[1], rangeCr = hi[2] - lo[2];
    int main = 0;
    if (rangeCr > (rangeY2 > rangeCb ? rangeY2 : rangeCb)) main = 2;
    else if (rangeY2 < rangeCb) main = 1;
    uint32_t lowEnd[3], highEnd[3];
    lowEnd[main] = (uint32_t)lo[main];
    highEnd[main] = (uint32_t)hi[main];
    ColorFitBase fit;
    ColorFitPrepare(comp[main], n, &fit);
    for (int i = 0; i < 3; ++i) {
        if (i == main) continue;
        double slope, intercept;
        ColorRegress(fit, comp[i], n, &slope, &intercept);
        lowEnd[i] = ColorLineAt(slope, intercept, lo[main]);
        highEnd[i] = ColorLineAt(slope, intercept, hi[main]);
    }
    uint32_t lowRgb = ColorFromYcc(lowEnd[0], lowEnd[1], lowEnd[2]);
    uint32_t highRgb = ColorFromYcc(highEnd[0], highEnd[1], highEnd[2]);

    // The low end rounds down, the high end up.
    uint32_t e0 = (31 * ((lowRgb >> 16) & 0xFF) / 255) << 11 | (63 * ((lowRgb >> 8) & 0xFF) / 255) << 5 |
                  31 * (lowRgb & 0xFF) / 255;
    uint32_t e1 = ((31 * ((highRgb >> 16) & 0xFF) + 254) / 255) << 11 |
                  ((63 * ((highRgb >> 8) & 0xFF) + 254) / 255) << 5 | (31 * (highRgb & 0xFF) + 254) / 255;
    if (e0 == e1) {
        if ((e1 & 0x1F) == 0x1F) e0 -= 1;
        else e1 += 1;
    }
    if ((e0 < e1) != transparent) {
        uint32_t swap = e0;
        e0 = e1;
        e1 = swap;
    }

    // Refinement: nudge one channel of one end a step towards where the pixels lie, keep
    // the pair when the match improves, and try the same nudge again from there; blue,
    // green, red of the first end, then of the second.
    static const uint32_t fieldMask[3] = {0x1F, 0x7E0, 0xF800};
    static const uint32_t fieldStep[3] = {0x1, 0x20, 0x800};
    Candidate best, cand;
    best.e0 = e0;  // the first match always becomes the best
    best.e1 = e1;
    uint32_t bestError = 0xFFFFFFFF;
    uint32_t t = 0;
    for (;;) {
        if (e0 != e1) ASSERT((e0 > e1) == (!transparent));
        uint32_t error = ColorMatch(block, e0, e1, &cand);
        if (error < bestError) {
            bestError = error;
            best = cand;
            if (error < n * 0x80000) break;
            if (t > 0) --t;
        }
        uint32_t k = t / 2;
        if (k == 3) break;
        uint32_t e = t % 2;
        uint32_t end = e ? best.e1 : best.e0;
        uint32_t field = end & fieldMask[k];
        field = (best.sums[k] > 0 ? field + fieldStep[k] : field - fieldStep[k]) & fieldMask[k];
        end = (end & ~fieldMask[k]) | field;
        e0 = e ? best.e0 : end;
        e1 = e ? end : best.e1;
        if ((e0 < e1) != transparent) {
            uint32_t swap = e0;
            e0 = e1;
            e1 = swap;
        }
        ++t;
    }
    uint32_t indices = 0;
    for (int k = 0; k < 16; ++k)
        indices |= (block.colorOf[k] == 0xFF ? 3u : (uint32_t)best.index[block.colorOf[k]]) << (2 * k);
    out[0] = best.e0 | best.e1 << 16;
    out[1] = indices;
}
