#include "Game/Ui/Game/AgentText/AtNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Game/Ui/Game/AgentText/AtCurve.h"

// The number models' glyphs and sheets, the rising models' size factor and motion curves.

namespace {

std::string Glyphs(int32_t value) {
    uint8_t glyphs[AT_NUMBER_MAX_CHARS];
    const uint32_t count = AtNumberGlyphs(value, glyphs);
    std::string out;
    for (uint32_t i = 0; i < count; ++i) out += glyphs[i] == 10 ? '-' : glyphs[i] == 11 ? '+' : char('0' + glyphs[i]);
    return out;
}

}  // namespace

TEST(AtNumber, LaysOutTheSignAndAtMostFiveDigits) {
    struct Case {
        int32_t value;
        const char* want;
    };
    const Case CASES[] = {
        {0, "0"},          {-7, "-7"},      {9, "+9"},        {10, "+10"},       {-99, "-99"},
        {100, "+100"},     {9999, "+9999"}, {10000, "+10000"}, {123456, "+23456"},
        {INT32_MAX, "+83647"},
        {INT32_MIN, "-83648"},  // the magnitude of -2^31 is taken without signed overflow
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Glyphs(c.value), c.want);
    }
}

TEST(AtNumber, GlyphCellsTileAFourByFourSheet) {
    float cell[4];
    AtNumberGlyphCell(0, cell);
    EXPECT_EQ(cell[0], 0.0f);
    EXPECT_EQ(cell[3], 0.25f);
    AtNumberGlyphCell(AT_NUMBER_GLYPH_PLUS, cell);  // 11: column 3, row 2
    EXPECT_EQ(cell[0], 0.75f);
    EXPECT_EQ(cell[1], 0.5f);
    EXPECT_EQ(cell[2], 1.0f);
    EXPECT_EQ(cell[3], 0.75f);
    EXPECT_DEATH(AtNumberGlyphCell(FLOATER_CHARACTERS, cell), "floaterIndex < FLOATER_CHARACTERS");
}

TEST(AtNumber, SheetBySignKindAndSourceAllegiance) {
    struct Case {
        uint32_t kind;
        int32_t value;
        uint32_t allegiance;  // 0: no valid source
        uint32_t want;
    };
    const Case CASES[] = {
        {0, 5, 3, 265565},  {0, 5, 1, 265565},    // a gain whatever its source
        {0, -5, 3, 265567}, {0, 0, 0, 265567},    // a loss from a foe or from nowhere
        {0, -5, 1, 265568}, {0, -5, 6, 265568},   // from anyone else
        {2, -5, 3, 265566}, {1, 5, 3, 265569}, {7, -5, 1, 265569},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.value << " " << c.allegiance);
        EXPECT_EQ(AtNumberSheet(c.kind, c.value, c.allegiance), c.want);
    }
}

TEST(AtNumber, SizeFactor) {
    EXPECT_FLOAT_EQ(AtFloatSizeFactor(1.0f, 100, false, 0.0f), 1.5f);
    EXPECT_FLOAT_EQ(AtFloatSizeFactor(2.0f, 100, false, 0.0f), 0.75f);  // larger fonts shrink it
    EXPECT_FLOAT_EQ(AtFloatSizeFactor(0.5f, 100, false, 0.0f), 1.5f);   // smaller ones do not grow it
    EXPECT_FLOAT_EQ(AtFloatSizeFactor(1.0f, 50, true, 1000.0f), 1.1f);         // 1.1 x (1.1 - 0.1)
    EXPECT_FLOAT_EQ(AtFloatSizeFactor(1.0f, 100, true, 0.0f), 1.5f * 1.1f);   // close: a little larger
    EXPECT_FLOAT_EQ(AtFloatSizeFactor(1.0f, 0, true, 3000.0f), 0.5f);  // far and small: the floor
}

TEST(AtCurve, EvaluatesKeysLinearlyAndSmoothly) {
    // Linear: set 0's offset between its keys, and past them.
    const AtCurve* offset = AtCurveGet(0, AT_CURVE_OFFSET);
    EXPECT_FLOAT_EQ(AtCurveEvaluate(offset, 0.625f), (42.102146f + 150.0f) / 2.0f);
    EXPECT_FLOAT_EQ(AtCurveEvaluate(offset, 2.0f), 150.0f);
    // One key: its value everywhere.
    EXPECT_FLOAT_EQ(AtCurveEvaluate(AtCurveGet(0, AT_CURVE_SCALE), 0.7f), 0.757401f);
    // Smooth: through the keys, with the end values repeated outside them.
    const AtCurve* opacity = AtCurveGet(1, AT_CURVE_OPACITY);
    EXPECT_FLOAT_EQ(AtCurveEvaluate(opacity, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(AtCurveEvaluate(opacity, 1.12f), 1.0f);
    EXPECT_FLOAT_EQ(AtCurveEvaluate(opacity, 1.25f), 0.0f);
    EXPECT_NEAR(AtCurveEvaluate(opacity, 1.185f), 0.5f, 1e-4f);
    // Halfway through set 1's first scale segment the spline overshoots the straight line
    // (0.99375) toward the next key: the first value repeated before, 0.88414 after.
    EXPECT_NEAR(AtCurveEvaluate(AtCurveGet(1, AT_CURVE_SCALE), 0.039395f), 1.015375f, 1e-4f);
    AtCurve empty = {false, 0, nullptr};
    EXPECT_EQ(AtCurveEvaluate(&empty, 1.0f), 0.0f);
    for (uint32_t s = 0; s < FLOATER_SPLINES; ++s) EXPECT_FLOAT_EQ(AtCurveDuration(s), 1.25f);
    EXPECT_DEATH(AtCurveGet(FLOATER_SPLINES, AT_CURVE_SCALE), "m_spline < FLOATER_SPLINES");
}
