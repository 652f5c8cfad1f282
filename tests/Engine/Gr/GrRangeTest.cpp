#include "Engine/Gr/GrRange.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Base/Rtl/RandCrt.h"

namespace {

// The draw that would come next, leaving the sequence where it was.
uint32_t GrRangeTestPeek(uint32_t seed, uint32_t drawn) {
    RandCrtSeed(seed);
    for (uint32_t i = 0; i < drawn; ++i) RandCrt();
    return RandCrt();
}

float GrRangeTestLength(const MathVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

TEST(GrRange, SampleIsMinPlusScaledDraw) {
    GrRange range;
    GrRangeSet(&range, 1.0f, 3.0f);
    RandCrtSeed(1);  // draws 41, 18467
    EXPECT_FLOAT_EQ(GrRangeSample(&range), 1.0f + 41.0f * 2.0f / 32767.0f);
    EXPECT_FLOAT_EQ(GrRangeSample(&range), 1.0f + 18467.0f * 2.0f / 32767.0f);
    RandCrtSeed(1);
    EXPECT_FLOAT_EQ(GrRangeRandomSigned(), 41.0f * GR_RANGE_SIGNED_SCALE - 1.0f);
    EXPECT_FLOAT_EQ(GrRangeRandomUnit(), 18467.0f / 32767.0f);
    EXPECT_FLOAT_EQ(GR_RANGE_SIGNED_SCALE, 6.1037019e-05f);
}

TEST(GrRange, ZeroExtentDrawsNothing) {
    GrRange fixed;
    GrRangeSet(&fixed, 2.0f, 2.0f);
    GrRange off;
    GrRangeSet(&off, 0.0f, 0.0f);
    uint32_t expected = GrRangeTestPeek(7, 0);
    RandCrtSeed(7);
    EXPECT_EQ(GrRangeSample(&fixed), 2.0f);
    MathVec3 v;
    GrRangeRandomVector(&v, &off);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    MathVec3 up = {0, 0, 1};
    GrRangeRandomHemisphere(&v, &off, &up);
    EXPECT_EQ(RandCrt(), expected);
}

TEST(GrRange, MinAboveMaxIsFatal) {
    GrRange range;
    EXPECT_DEATH(GrRangeSet(&range, 3.0f, 1.0f), "range.min <= range.max");
}

// min 0 fills the ball of radius extent; min > 0 gives lengths within [min, max] (up to the
// table square root's error); a hemisphere sample never points away from its direction.
TEST(GrRange, RandomVectorsStayInTheirShells) {
    struct VectorCase {
        float min, max;
        float lengthLow, lengthHigh;
    };
    const VectorCase CASES[] = {{0.0f, 5.0f, 0.0f, 5.0f}, {1.0f, 3.0f, 1.0f, 3.0f}};
    const float TOLERANCE = 0.02f;
    for (const VectorCase& c : CASES) {
        SCOPED_TRACE(c.min);
        GrRange range;
        GrRangeSet(&range, c.min, c.max);
        RandCrtSeed(12345);
        float shortest = 1e9f, longest = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            MathVec3 v;
            GrRangeRandomVector(&v, &range);
            float length = GrRangeTestLength(v);
            shortest = std::fmin(shortest, length);
            longest = std::fmax(longest, length);
        }
        EXPECT_GE(shortest, c.lengthLow * (1.0f - TOLERANCE));
        EXPECT_LE(longest, c.lengthHigh * (1.0f + TOLERANCE));
        // the shell is used, not just a corner of it
        EXPECT_GT(longest - shortest, (c.lengthHigh - c.lengthLow) * 0.8f);
    }
    GrRange range;
    GrRangeSet(&range, 0.0f, 1.0f);
    MathVec3 direction = {0.0f, 0.0f, 3.0f};  // need not be unit length
    for (int i = 0; i < 500; ++i) {
        MathVec3 v;
        GrRangeRandomHemisphere(&v, &range, &direction);
        ASSERT_GE(v.z, 0.0f);
    }
}

TEST(GrRange, RampCountAndRate) {
    struct CountCase {
        float lifetime;
        uint32_t limit;
        uint32_t count;
        float rate;
    };
    const CountCase CASES[] = {
        {1.0f, 256, 61, 60.0f},
        {10.0f, 256, 256, 25.5f},    // clouds' limit
        {10.0f, 16, 16, 1.5f},       // lightning's limit
        {0.01f, 256, 1, 0.0f},       // below one sample's time: one entry, rate 0
    };
    for (const CountCase& c : CASES) {
        SCOPED_TRACE(c.lifetime);
        float rate = -1.0f;
        EXPECT_EQ(GrRangeRampCount(c.lifetime, c.limit, &rate), c.count);
        EXPECT_FLOAT_EQ(rate, c.rate);
    }
    // With one sample every age reads entry 0.
    EXPECT_EQ(GrRangeRampIndex(123.0f, 0.0f), 0u);
    EXPECT_EQ(GrRangeRampIndex(0.5f, 60.0f), 30u);
    EXPECT_EQ(GrRangeRampIndex(0.509f, 60.0f), 31u);  // nearest, not truncated
}

TEST(GrRange, ColorRampBlendsChannelsAndHoldsTheEnds) {
    const float times[] = {0.0f, 1.0f};
    const uint32_t colors[] = {0xFFFF0000u, 0x800000FFu};  // red, then half-transparent blue
    float rate = 0.0f;
    uint32_t count = GrRangeRampCount(1.0f, 256, &rate);
    ASSERT_EQ(count, 61u);
    uint32_t ramp[61];
    GrRangeRampResampleColor(ramp, count, rate, 2, times, colors);
    EXPECT_EQ(ramp[0], 0xFFFF0000u);
    EXPECT_EQ(ramp[60], 0x800000FFu);
    // Channel by channel, truncated: alpha 255 -> 128 blends to 191, red 255 -> 0 to 127.
    uint32_t mid = ramp[30];
    EXPECT_NEAR((int)(mid >> 24), 191, 1);
    EXPECT_NEAR((int)((mid >> 16) & 0xFF), 127, 1);
    EXPECT_EQ((mid >> 8) & 0xFF, 0u);
    EXPECT_NEAR((int)(mid & 0xFF), 127, 1);
    for (uint32_t i = 1; i < count; ++i) {  // red never grows, blue never shrinks
        EXPECT_LE((ramp[i] >> 16) & 0xFF, (ramp[i - 1] >> 16) & 0xFF);
        EXPECT_GE(ramp[i] & 0xFF, ramp[i - 1] & 0xFF);
    }
}

TEST(GrRange, FloatRampClampsOutsideTheKeys) {
    // Keys from 0.5 s to 1.5 s sampled every 0.25 s: held at 2 before, blended, held at 4 after.
    const float times[] = {0.5f, 1.0f, 1.5f};
    const float values[] = {2.0f, 6.0f, 4.0f};
    float ramp[9];
    GrRangeRampResampleFloat(ramp, 9, 4.0f, 3, times, values);
    const float WANT[9] = {2.0f, 2.0f, 2.0f, 4.0f, 6.0f, 5.0f, 4.0f, 4.0f, 4.0f};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(ramp[i], WANT[i]);
    }
}
