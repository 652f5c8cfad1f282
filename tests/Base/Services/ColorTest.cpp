/*
 * Checks colour averaging and the conversion between RGB and HSL. The averaging test uses exact
 * bytes and expects fractions to round up. The conversion test takes each table row to HSL and
 * back, within a tolerance.
 */
#include "Base/Services/Color.h"

#include <gtest/gtest.h>

// A mean of 0.5 becomes 1, a single colour comes back unchanged, and 255 / 3 stays exactly 85. An
// empty list is fatal.
TEST(Color, AverageInverseRoundsTheMeanUp) {
    const ColorRgb8 pair[] = {{0, 0, 0}, {1, 1, 1}};
    ColorRgb8 out;
    ColorAverageInverse(2, pair, &out);
    EXPECT_EQ(out.r, 1);
    EXPECT_EQ(out.g, 1);
    EXPECT_EQ(out.b, 1);
    const ColorRgb8 one[] = {{10, 200, 255}};
    ColorAverageInverse(1, one, &out);
    EXPECT_EQ(out.r, 10);
    EXPECT_EQ(out.g, 200);
    EXPECT_EQ(out.b, 255);
    const ColorRgb8 three[] = {{255, 0, 10}, {0, 0, 11}, {0, 255, 11}};
    ColorAverageInverse(3, three, &out);
    EXPECT_EQ(out.r, 85);
    EXPECT_EQ(out.g, 85);
    EXPECT_EQ(out.b, 11);  // 32 / 3 rounded up
    EXPECT_DEATH(ColorAverageInverse(0, one, &out), "Assertion: count\n");
}

namespace {

struct HslCase {
    float r, g, b;
    float h, s, l;
};
// The thirds are the decimal fractions the tables were made with.
const HslCase HSL_CASES[] = {
    {1, 0, 0, 0, 1, 0.5f},
    {0, 1, 0, 0.333333f, 1, 0.5f},
    {0, 0, 1, 0.666666f, 1, 0.5f},
    {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
    {1, 1, 1, 0, 0, 1},
    {0.2f, 0.4f, 0.8f, 0.611111f, 0.6f, 0.5f},
};

}  // namespace

// For 0.2, 0.4, 0.8 the extremes give l = 0.5 and s = 0.6, and h = (4 - 1/3) / 6 = 0.6111.
TEST(Color, ConvertsBetweenRgbAndHsl) {
    for (const HslCase& c : HSL_CASES) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        float h, s, l;
        ColorRgbToHsl(c.r, c.g, c.b, &h, &s, &l);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(l, c.l, 1e-5f);
        float r, g, b;
        // Starts from the computed values, so both conversions' errors add up and the tolerance is
        // wider.
        ColorHslToRgb(h, s, l, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-4f);
        EXPECT_NEAR(g, c.g, 1e-4f);
        EXPECT_NEAR(b, c.b, 1e-4f);
    }
    float r, g, b;
    ColorHslToRgb(0.7f, 0, 0.25f, &r, &g, &b);  // no saturation: grey
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.25f);
    EXPECT_EQ(b, 0.25f);
}
