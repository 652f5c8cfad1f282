#include "Engine/Controls/CtlTracker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Engine/Frame/FrameCoord.h"
#include "support/FrameDriverHarness.h"

namespace {

// The thresholds are process-wide: each test that changes them puts the defaults back.
struct DefaultThresholds {
    ~DefaultThresholds() { CtlSetTapThresholds(0.2f, 3.0f); }
};

}  // namespace

TEST(CtlTapTracker, HoldPromotesOnceUntilBegunAgain) {
    CtlTapTracker t;
    MathVec2 at = {10.0f, 10.0f};
    CtlTapTrackerBegin(&t, 7, &at);
    EXPECT_EQ(CtlTapTrackerTick(&t, 0.1f), 0u);
    EXPECT_EQ(CtlTapTrackerTick(&t, 0.1f), 1u) << "0.2 s is the hold time";
    EXPECT_EQ(t.state, CTL_TRACK_PROMOTED);
    EXPECT_EQ(CtlTapTrackerTick(&t, 0.1f), 0u);
    MathVec2 far = {50.0f, 10.0f};
    EXPECT_EQ(CtlTapTrackerMove(&t, &far), 0u) << "already promoted";
    EXPECT_EQ(t.lastX, 50.0f);
    EXPECT_EQ(t.value, 7u);

    CtlTapTrackerBegin(&t, 8, &at);
    EXPECT_EQ(CtlTapTrackerTick(&t, 0.25f), 1u);
    CtlTapTrackerReset(&t);
    EXPECT_EQ(t.state, CTL_TRACK_IDLE);
    EXPECT_EQ(CtlTapTrackerTick(&t, 1.0f), 0u) << "an idle tracker never promotes";
}

TEST(CtlTapTracker, DragPromotesAtTheDistanceAndThresholdsCanChange) {
    DefaultThresholds restore;
    struct Case {
        float hold, distance;
        MathVec2 first, second;
        uint32_t firstResult, secondResult;
    } const cases[] = {
        {0.2f, 3.0f, {2.0f, 2.0f}, {3.0f, 0.0f}, 0, 1},   // 8 < 9, then exactly 3 away
        {0.2f, 3.0f, {0.0f, -3.0f}, {9.0f, 9.0f}, 1, 0},  // any direction; once only
        {0.5f, 10.0f, {6.0f, 6.0f}, {6.0f, 8.0f}, 0, 1},
        {0.0f, 0.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, 1, 0},  // distance 0: the first move promotes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        CtlSetTapThresholds(c.hold, c.distance);
        CtlTapTracker t;
        MathVec2 origin = {0.0f, 0.0f};
        CtlTapTrackerBegin(&t, 0, &origin);
        EXPECT_EQ(CtlTapTrackerMove(&t, &c.first), c.firstResult);
        EXPECT_EQ(CtlTapTrackerMove(&t, &c.second), c.secondResult);
    }
    EXPECT_DEATH(CtlSetTapThresholds(-0.1f, 3.0f), "holdTime >= 0.0f");
    EXPECT_DEATH(CtlSetTapThresholds(0.2f, -1.0f), "dragDistance >= 0.0f");
}

TEST(CtlSwipeTracker, WithoutAUnitConfigDistancesStayInFrameUnits) {
    CtlSwipeUnitConfig none = {};
    CtlSwipeUnitConfig five = {5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0};
    CtlSwipeTracker t;
    MathVec2 start = {100.0f, 100.0f}, p1 = {100.0f, 100.0f}, p2 = {103.0f, 100.0f}, p3 = {103.0f, 104.0f};

    CtlSwipeTrackerBegin(&t, &start);
    EXPECT_EQ(CtlSwipeTrackerMove(&t, &none, &p1), 1u) << "no configuration: any move swipes";

    CtlSwipeTrackerBegin(&t, &start);
    EXPECT_EQ(CtlSwipeTrackerMove(&t, &five, &p2), 0u);
    EXPECT_EQ(t.unitDeltaX, 3.0f);
    EXPECT_EQ(CtlSwipeTrackerMove(&t, &five, &p3), 1u) << "5 from the start";
    EXPECT_EQ(t.state, CTL_TRACK_PROMOTED);
    // Swiping: the raw movement is still recorded, the unit movement is not.
    EXPECT_EQ(CtlSwipeTrackerMove(&t, &five, &p1), 0u);
    EXPECT_EQ(t.deltaX, -3.0f);
    EXPECT_EQ(t.deltaY, -4.0f);
    EXPECT_EQ(t.unitDeltaY, 4.0f);
    CtlSwipeTrackerReset(&t);
    EXPECT_EQ(CtlSwipeTrackerMove(&t, &none, &p2), 0u) << "idle";
}

// With a valid configuration the unit follows the screen's smaller side in inches, from the
// small screen's unit to the large one's, clamped at both ends.
TEST(CtlSwipeTracker, TheSwipeUnitFollowsThePhysicalScreen) {
    struct Case {
        uint32_t width, height, dpi;
        float smallInches, largeInches;
        float unit;
    } const cases[] = {
        {1920, 1080, 96, 5.0f, 25.0f, 1.625f},  // 11.25 inches: 0.3125 of the way
        {800, 600, 96, 10.0f, 25.0f, 1.0f},     // smaller than small
        {3840, 2160, 96, 5.0f, 10.0f, 3.0f},    // larger than large
        {1920, 1080, 96, 5.0f, 5.0f, 1.0f},     // no span: the small unit, not a NaN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CFrameDriverHarness h(c.width, c.height, c.dpi);
        CtlSwipeUnitConfig config = {2.5f, c.smallInches, 1.0f, c.largeInches, 3.0f, 1};
        MathVec2 screen;
        FrameGetScreenSize(&screen);
        // Frame units of one swipe unit along x and y.
        float perUnitX = screen.x * c.unit / ((float)c.width / (float)c.dpi);
        float perUnitY = screen.y * c.unit / ((float)c.height / (float)c.dpi);
        CtlSwipeTracker t;
        MathVec2 start = {10.0f, 10.0f};
        MathVec2 two = {start.x + 2 * perUnitX, start.y}, twoMore = {two.x, two.y + 2 * perUnitY};
        CtlSwipeTrackerBegin(&t, &start);
        EXPECT_EQ(CtlSwipeTrackerMove(&t, &config, &two), 0u);
        EXPECT_NEAR(t.unitDeltaX, 2.0f, 1e-4f);
        EXPECT_NEAR(t.deltaX, 2 * perUnitX, 1e-3f);
        EXPECT_EQ(CtlSwipeTrackerMove(&t, &config, &twoMore), 1u) << "2.83 units from the start";
        EXPECT_NEAR(t.unitDeltaY, 2.0f, 1e-4f);
    }
}

// Reports, on the error stream, whether the config starts unset and then holds a store.
[[noreturn]] void ReportSwipeConfigStartAndStore() {
    bool unset = !CtlIsSwipeUnitConfigSet() && CtlGetSwipeUnitConfig()->valid == 0u &&
                 CtlGetSwipeUnitConfig()->threshold == 0.0f;
    CtlSwipeUnitConfig config = {0.5f, 4.0f, 1.0f, 20.0f, 2.0f, 1};
    CtlSetSwipeUnitConfig(&config);
    bool stored = CtlIsSwipeUnitConfigSet() && CtlGetSwipeUnitConfig()->largeScreenUnit == 2.0f;
    fprintf(stderr, "unset %d stored %d\n", unset, stored);
    std::exit(0);
}

TEST(CtlSwipeTracker, TheProcessWideConfigIsZeroUntilStored) {
    // A scrolling view stores the config when its class is first used, so the state before
    // any store is looked at in a process of its own (the child runs this test alone).
    EXPECT_EXIT(ReportSwipeConfigStartAndStore(), testing::ExitedWithCode(0), "unset 1 stored 1");
}
