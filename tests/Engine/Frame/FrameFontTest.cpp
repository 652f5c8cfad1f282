/*
 * Checks how a font or text style is resolved when the exact one asked for was not registered, and
 * how text scale follows from the registered heights. The tests fill a registry that outlives a
 * single call, then change the selected step or family and look up again. Register gives
 * descriptions distinct heights within a test, so the height LineHeight reads back tells which
 * description served. The order of calls matters, since each lookup depends on the registrations
 * and selections made before it.
 */
#include "Engine/Frame/FrameFont.h"

#include <gtest/gtest.h>

#include "support/FrameHarness.h"

namespace {

// Descriptions on the built-in font (no files), so a font's height is its registered one.
void Register(uint32_t family, uint32_t step, uint32_t index, uint32_t height) {
    FrameFontRegister(family, step, index, 0, {height, height}, 0, nullptr, nullptr, 0);
}

float LineHeight(uint32_t index) {
    float height = 0;
    FrameFontGet(index, nullptr, &height, nullptr, nullptr);
    return height;
}

class FrameFontTest : public ::testing::Test {
protected:
    // Reset on both sides: a test neither inherits descriptions and styles from an earlier one nor
    // leaves its own to tests outside the fixture.
    void SetUp() override { FrameFontResetRegistry(); }
    void TearDown() override { FrameFontResetRegistry(); }
};

}  // namespace

TEST_F(FrameFontTest, WithoutRegistrationsTheBuiltInFontServes) {
    EXPECT_EQ(LineHeight(3), 14);
    EXPECT_EQ(FrameTextScaleFactor(), 1.0f);
}

TEST_F(FrameFontTest, IndexesFallBackToTheNearestRegisteredOneBelow) {
    for (uint32_t i : {0u, 1u, 3u, 4u}) Register(0, 0, i, 10 + i);
    EXPECT_EQ(LineHeight(7), 14) << "7 beyond indexes 0 to 4 uses 4";
    EXPECT_EQ(LineHeight(2), 11) << "2 has no description: 1 serves";
    EXPECT_EQ(LineHeight(3), 13);
}

TEST_F(FrameFontTest, StepsPastTheLastAreBoosted) {
    for (uint32_t step = 0; step < 3; ++step) Register(0, step, 0, 10 + 2 * step);
    FrameFontSetTextStep(4);
    EXPECT_EQ(LineHeight(0), 18) << "two past step 2: trunc(14 x 1.3)";
    FrameFontSetTextStep(1);
    EXPECT_EQ(LineHeight(0), 12) << "the cache was emptied by the step change";
    FrameFontSetTextStep(-3);
    EXPECT_EQ(LineHeight(0), 10) << "below 1 counts as step 0";
    // Back to step 0, the only step family 5 registers, so the heights below come from the choice
    // of family without a boost.
    FrameFontSetTextStep(0);
    Register(5, 0, 0, 30);
    FrameFontSetFamily(9);
    EXPECT_EQ(LineHeight(0), 10) << "an unknown family falls back to family 0";
    FrameFontSetFamily(5);
    EXPECT_EQ(LineHeight(0), 30);
}

TEST_F(FrameFontTest, ScaleFactorFollowsTheUiAndDpiSteps) {
    FrameFontSetUiStep(-1);
    EXPECT_FLOAT_EQ(FrameTextScaleFactor(), 0.9f) << "UI step -1 at DPI step 0";
    Register(0, 0, 0, 10);
    Register(0, 1, 0, 12);
    Register(0, 2, 0, 15);
    // The factor is the step's height over step 0's: 12 / 10 = 1.2.
    FrameFontSetUiStep(1);
    EXPECT_FLOAT_EQ(FrameTextScaleFactor(), 1.2f);
    FrameFontSetUiStep(4);
    EXPECT_FLOAT_EQ(FrameTextScaleFactor(), 1.9f) << "trunc(15 x 1.3) / 10";
    FrameFontSetUiStep(0);
    FrameFontSelectDpiStep(1.25f);
    EXPECT_EQ(FrameFontGetDpiStep(), 1);
    FrameFontSelectDpiStep(1.5f);
    EXPECT_EQ(FrameFontGetDpiStep(), 2);
    FrameFontSelectDpiStep(1.0f);
    EXPECT_EQ(FrameFontGetDpiStep(), 0);
}

TEST_F(FrameFontTest, StylesResolveDownwardsAndByName) {
    const uint32_t color = 0xFFF0F0F0;
    EXPECT_EQ(FrameTextStyleGet(3)->color, 0xFFFFFFFFu) << "the built-in style without a table";
    FrameTextStyleDefine(0, 0, 0, &color, u"Body");
    // Each style's font index equals its own number, so fontIndex shows which style answered. The
    // 0xFF alpha is needed because a fully transparent color is fatal.
    for (uint32_t s = 1; s < 15; ++s) {
        uint32_t c = 0xFF000000u | s;
        FrameTextStyleDefine(s, s, 0, &c, u"");
    }
    EXPECT_EQ(FrameTextStyleGet(20)->fontIndex, 14u) << "style 20 of 15 is style 14";
    // Names match regardless of case; an unknown name gives -1, as 0 is a valid style.
    EXPECT_EQ(FrameTextStyleFind(u"body"), 0);
    EXPECT_EQ(FrameTextStyleFind(u"Header9"), -1);
}

TEST_F(FrameFontTest, AFrameTakesItsParentsStyle) {
    CFrameHarness h;
    const uint32_t color = 0xFFFFFFFF;
    FrameTextStyleDefine(4, 0, 0, &color, nullptr);
    h.LogOnly({FRAME_MSG_TEXT_STYLE});
    uint32_t parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    FrameSetTextStyle(parent, 4);
    // The child is never given a style, so its 4 comes from the parent, and the log holds the
    // parent's message alone.
    uint32_t child = FrameCreate(parent, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    EXPECT_EQ(FrameGetTextStyle(child), 4u);
    EXPECT_EQ(h.Take(), "A " + std::to_string(parent) + " FRAME_MSG_TEXT_STYLE\n");
}

// No fixture is needed: each death statement runs in a child process, so the registry here stays
// as it was.
TEST(FrameFontDeathTest, MisuseIsFatal) {
    const uint32_t clear = 0x00FFFFFF;
    EXPECT_DEATH(FrameTextStyleDefine(0, 0, 0, &clear, nullptr), "color.a != 0");
    EXPECT_DEATH(FrameFontRegister(0, 0, 0, 0, {8, 0}, 0, nullptr, nullptr, 0), "extents.y");
    EXPECT_DEATH(FrameTextStyleGetHeight(FRAME_TEXT_STYLE_DEFAULT), "style != FRAME_TEXT_STYLE_DEFAULT");
}
