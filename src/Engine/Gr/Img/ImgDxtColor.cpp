// The colour search of the DXT encoder: a line fitted through the opaque pixels in a
// fixed-point YCbCr space gives the two endpoints, which are then nudged one step at a
// time, channel by channel, while the match error falls. Every step is exact integer
// arithmetic except the two regressions of the fit, which run in double precision (the
// module is built without contracted multiply-adds, so they round the same everywhere).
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

// A least-squares line of `other` against `main` over n values.
void ColorRegress(const int32_t* mainValues, const int32_t* otherValues, uint32_t n, double* slope,
                  double* intercept) {
    double sumM = 0, sumO = 0;
    for (uint32_t i = 0; i < n; ++i) {
        sumM += mainValues[i];
        sumO += otherValues[i];
    }
    double meanM = sumM / n;
    double sxx = 0, sxy = 0;
    for (uint32_t i = 0; i < n; ++i) {
        double d = mainValues[i] - meanM;
        sxx += d * d;
        sxy += d * otherValues[i];
    }
    if (sxx < 1 || std::fabs(sxy / sxx) > 100) {
        *slope = 0;
        *intercept = sumO / n;
    } else {
        *slope = sxy / sxx;
        *intercept = (sumO - *slope * sumM) / n;
    }
}

uint32_t ColorLineAt(double slope, double intercept, int32_t at) {
    double v = slope * at + intercept;
    if (v < 0) return 0;
    if (v > 4294967295.0) return 0xFFFFFFFF;
    return (uint32_t)v;
}

struct Candidate {
    uint32_t e0, e1;
    uint32_t indices;
    int32_t sums[3];  // blue, green, red: opaque pixels minus their entries
};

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

    // The opaque pixels in YCbCr, as three component arrays.
    int32_t comp[3][16];
    uint32_t rgb[16];
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    uint32_t m = 0;
    for (int k = 0; k < 16; ++k) {
        if (!(opaqueMask >> k & 1)) continue;
        Ycc c = ColorToYcc(pixels[k]);
        int32_t v[3] = {c.y, c.cb, c.cr};
        for (int i = 0; i < 3; ++i) {
            comp[i][m] = v[i];
            if (v[i] < lo[i]) lo[i] = v[i];
            if (v[i] > hi[i]) hi[i] = v[i];
        }
        rgb[m++] = pixels[k];
    }

    // The main component is the one that varies most (Y counted double); ties favour Y, then Cb.
    int64_t rangeY2 = 2LL * (hi[0] - lo[0]), rangeCb = hi[1] - lo[1], rangeCr = hi[2] - lo[2];
    int main = 0;
    if (rangeCr > (rangeY2 > rangeCb ? rangeY2 : rangeCb)) main = 2;
    else if (rangeY2 < rangeCb) main = 1;
    uint32_t lowEnd[3], highEnd[3];
    lowEnd[main] = (uint32_t)lo[main];
    highEnd[main] = (uint32_t)hi[main];
    for (int i = 0; i < 3; ++i) {
        if (i == main) continue;
        double slope, intercept;
        ColorRegress(comp[main], comp[i], n, &slope, &intercept);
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

    static const uint32_t fieldMask[3] = {0x1F, 0x7E0, 0xF800};
    static const uint32_t fieldStep[3] = {0x1, 0x20, 0x800};
    uint32_t entries = n == 16 ? 4 : 3;
    Candidate best{};
    uint32_t bestError = 0xFFFFFFFF;
    uint32_t t = 0;
    Candidate cand{e0, e1, 0, {0, 0, 0}};
    for (;;) {
        if (cand.e0 != cand.e1) ASSERT((cand.e0 > cand.e1) == (!transparent));
        uint32_t palette[4];
        ImgDxtColorPalette(palette, cand.e0 | cand.e1 << 16, false);
        Ycc pal[4];
        for (int j = 0; j < 4; ++j) pal[j] = ColorToYcc(palette[j]);

        uint32_t error = 0;
        uint32_t indices = 0;
        int32_t sums[3] = {0, 0, 0};
        for (int k = 0, o = 0; k < 16; ++k) {
            if (!(opaqueMask >> k & 1)) {
                indices |= 3u << (2 * k);
                continue;
            }
            uint32_t bestJ = 0, bestD = 0xFFFFFFFF;
            for (uint32_t j = 0; j < entries; ++j) {
                uint32_t d = 2 * (uint32_t)std::abs(comp[0][o] - pal[j].y) + (uint32_t)std::abs(comp[1][o] - pal[j].cb) +
                             (uint32_t)std::abs(comp[2][o] - pal[j].cr);
                if (d < bestD) {
                    bestD = d;
                    bestJ = j;
                }
            }
            error += bestD;
            indices |= bestJ << (2 * k);
            for (int ch = 0; ch < 3; ++ch)
                sums[ch] += (int32_t)((rgb[o] >> (8 * ch)) & 0xFF) - (int32_t)((palette[bestJ] >> (8 * ch)) & 0xFF);
            ++o;
        }

        if (error < bestError) {
            bestError = error;
            best = {cand.e0, cand.e1, indices, {sums[0], sums[1], sums[2]}};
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
        cand = best;
        if (e) cand.e1 = end;
        else cand.e0 = end;
        if ((cand.e0 < cand.e1) != transparent) {
            uint32_t swap = cand.e0;
            cand.e0 = cand.e1;
            cand.e1 = swap;
        }
        ++t;
    }
    out[0] = best.e0 | best.e1 << 16;
    out[1] = best.indices;
}
