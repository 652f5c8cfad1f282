#include "Engine/Gr/Img/ImgScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ImgTestImages.h"

namespace {

// The filter evaluated directly: 16 taps per texel in double precision.
std::vector<uint32_t> Reference(const std::vector<uint32_t>& source, Coord2u sd, Coord2u dd, double s, bool halving) {
    auto taps = [&](uint32_t i, uint32_t dstSize, uint32_t srcSize, int64_t index[4], double weight[4]) {
        double pos = halving ? 2.0 * i + 0.5 : (i + 0.5) * srcSize / dstSize - 0.5;
        double base = std::floor(pos), f = pos - base;
        weight[0] = -s * f * f * f + 2 * s * f * f - s * f;
        weight[1] = (2 - s) * f * f * f + (s - 3) * f * f + 1;
        weight[2] = (s - 2) * f * f * f + (3 - 2 * s) * f * f + s * f;
        weight[3] = s * f * f * f - s * f * f;
        for (int t = 0; t < 4; ++t) index[t] = (((int64_t)base - 1 + t) % srcSize + srcSize) % srcSize;
    };
    std::vector<uint32_t> out(dd.x * dd.y);
    for (uint32_t y = 0; y < dd.y; ++y) {
        int64_t ry[4], rx[4];
        double wy[4], wx[4];
        taps(y, dd.y, sd.y, ry, wy);
        for (uint32_t x = 0; x < dd.x; ++x) {
            taps(x, dd.x, sd.x, rx, wx);
            double plain[4] = {}, weighted[3] = {};
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 4; ++i) {
                    uint32_t p = source[ry[j] * sd.x + rx[i]];
                    double w = wy[j] * wx[i], a = p >> 24;
                    plain[3] += w * a;
                    for (int c = 0; c < 3; ++c) {
                        plain[c] += w * (p >> (8 * c) & 0xFF);
                        weighted[c] += w * a * (p >> (8 * c) & 0xFF);
                    }
                }
            }
            auto clamp = [](double v) { return v < 0 ? 0.0 : v > 255 ? 255.0 : v; };
            double a = clamp(plain[3]);
            uint32_t alpha = (uint32_t)std::floor(a + 0.5), texel = alpha << 24;
            for (int c = 0; c < 3; ++c) {
                double v = alpha == 0 || alpha == 255 ? plain[c] : weighted[c] / a;
                texel |= (uint32_t)std::floor(clamp(v) + 0.5) << (8 * c);
            }
            out[y * dd.x + x] = texel;
        }
    }
    return out;
}

void ExpectWithinOne(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            int g = got[i] >> shift & 0xFF, w = want[i] >> shift & 0xFF;
            ASSERT_LE(std::abs(g - w), 1) << "texel " << i << std::hex << ": " << got[i] << " vs " << want[i];
        }
    }
}

struct ScaleCase {
    Coord2u source, dest;
    float sharpness;
    bool halving;  // the dims choose the halving filter
};
const ScaleCase SCALE_CASES[] = {
    {{8, 8}, {4, 4}, 1.0f, true},    {{8, 8}, {4, 4}, 0.0f, true},      {{16, 4}, {8, 2}, 0.5f, true},
    {{2, 2}, {1, 1}, 1.0f, true},    {{3, 3}, {5, 5}, 0.5f, false},     {{16, 16}, {24, 24}, 1.0f, false},
    {{16, 8}, {5, 3}, 0.5f, false},  {{6, 6}, {3, 3}, 1.0f, false},     {{5, 7}, {5, 7}, 0.5f, false},
};

// Both filters against the direct evaluation, on a picture with graded alpha, cut-outs and
// fully transparent texels, with taps wrapping around every edge.
TEST(ImgScale, MatchesTheFilterEvaluatedDirectly) {
    for (const ScaleCase& c : SCALE_CASES) {
        SCOPED_TRACE(testing::Message() << c.source.x << "x" << c.source.y << " -> " << c.dest.x << "x" << c.dest.y
                                        << " s " << c.sharpness);
        std::vector<uint32_t> source = ImgTestPhoto(c.source.x, c.source.y, c.source.x + c.dest.x);
        for (size_t i = 0; i < source.size(); i += 5) source[i] &= 0x00FFFFFF;
        for (size_t i = 2; i < source.size(); i += 7) source[i] |= 0xFF000000;
        std::vector<uint32_t> dest(c.dest.x * c.dest.y);
        ImgScaleResample(dest.data(), c.dest, source.data(), c.source, c.sharpness);
        ExpectWithinOne(dest, Reference(source, c.source, c.dest, c.sharpness, c.halving));
    }
}

// One bright texel in an opaque black picture shows the weights: the centre tap weighs
// (4 + s) / 8 per axis, the outer one -s / 8 (clamped to 0 in the result).
TEST(ImgScale, HalvingWeightsFollowTheSharpness) {
    for (float s : {0.0f, 1.0f}) {
        SCOPED_TRACE(s);
        std::vector<uint32_t> source(8 * 8, 0xFF000000), dest(16);
        source[2 * 8 + 2] = 0xFFFFFFFF;  // rows and columns 2: a centre tap of texel (1, 1)
        ImgScaleHalve(dest.data(), {4, 4}, source.data(), {8, 8}, s);
        double centre = (4 + s) / 8;
        EXPECT_EQ(dest[1 * 4 + 1] & 0xFF, (uint32_t)std::floor(255 * centre * centre + 0.5));
        EXPECT_EQ(dest[0] & 0xFF, (uint32_t)std::floor(255 * (s / 8) * (s / 8) + 0.5));  // both taps outer
        EXPECT_EQ(dest[1 * 4 + 2] & 0xFF, 0u);  // outer times centre: negative for s = 1, 0 for s = 0
        EXPECT_EQ(dest[5] >> 24, 255u);
    }
    // 2 x 2 to 1 x 1: every outer tap wraps onto the opposite texel, so the result is the mean.
    std::vector<uint32_t> quad = {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}, one(1);
    ImgScaleResample(one.data(), {1, 1}, quad.data(), {2, 2}, 1.0f);
    EXPECT_EQ(one[0], 0xFF404040u);
}

TEST(ImgScale, TransparentNeighbourhoodsKeepThePlainColour) {
    std::vector<uint32_t> source(4 * 4, 0x00FF8000), dest(4, 0x12345678);
    ImgScaleResample(dest.data(), {2, 2}, source.data(), {4, 4}, 1.0f);
    for (uint32_t p : dest) EXPECT_EQ(p, 0x00FF8000u);
    std::vector<uint32_t> untouched(4, 0x12345678);
    ImgScaleResample(untouched.data(), {0, 2}, source.data(), {4, 4}, 1.0f);
    EXPECT_EQ(untouched, std::vector<uint32_t>(4, 0x12345678));
}

}  // namespace
