#include "Game/Ui/Game/Clock/GmClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/FrameHarness.h"

// The sweep's triangles against an independent walk round the rectangle: the ray from the
// centre at the swept angle, then every corner clockwise up to twelve o'clock.

// The event recorder's switch around password entry: nothing records these tests.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

constexpr double PI = 3.14159265358979323846;

struct Pt {
    double x, y;
};

// Where the ray at `angle` (clockwise from straight up) from the centre leaves the rectangle.
Pt RayExit(const double r[4], double angle) {
    const double cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
    const double dx = std::sin(angle), dy = std::cos(angle);
    double s = 1e30;
    if (dx > 1e-12) s = std::min(s, (r[2] - cx) / dx);
    if (dx < -1e-12) s = std::min(s, (r[0] - cx) / dx);
    if (dy > 1e-12) s = std::min(s, (r[3] - cy) / dy);
    if (dy < -1e-12) s = std::min(s, (r[1] - cy) / dy);
    return {cx + s * dx, cy + s * dy};
}

// The fan from the swept angle round to twelve o'clock through the square's corner angles.
std::vector<Pt> Expected(const double r[4], double fraction) {
    const double angle = fraction * 2 * PI;
    std::vector<double> stops = {angle};
    for (double corner : {PI / 4, 3 * PI / 4, 5 * PI / 4, 7 * PI / 4, 2 * PI})
        if (corner > angle + 1e-9) stops.push_back(corner);
    const Pt centre = {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
    std::vector<Pt> out;
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        out.push_back(centre);
        out.push_back(RayExit(r, stops[i]));
        out.push_back(RayExit(r, stops[i + 1]));
    }
    return out;
}

std::vector<Pt> Points(const GmClock* clock) {
    Array<MathVec2> points;
    GmClockGetPoints(clock, &points);
    std::vector<Pt> out;
    for (uint32_t i = 0; i < points.Count(); ++i) out.push_back({points[i].x, points[i].y});
    return out;
}

void ExpectNear(const std::vector<Pt>& got, const std::vector<Pt>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4);
    }
}

}  // namespace

TEST(GmClock, SweepFollowsTheRayRoundTheRectangle) {
    CFrameHarness frames;
    const double square[4] = {0, 0, 1, 1};
    const float squareF[4] = {0, 0, 1, 1};
    GmClock* clock = GmClockCreate(8.0f);
    HGrModel model = GmClockSetRect(clock, squareF);
    ASSERT_NE(model, nullptr);
    // At 0: five triangles from twelve o'clock all the way round.
    std::vector<Pt> start = Points(clock);
    EXPECT_EQ(start.size(), 15u);
    ExpectNear(start, Expected(square, 0.0));
    // One eighth: past the first corner limit; the sweep point is the top-right corner.
    GmClockSet(clock, 1.0f, 8.0f);
    std::vector<Pt> eighth = Points(clock);
    EXPECT_EQ(eighth.size(), 12u);
    ExpectNear(eighth, Expected(square, 0.125));
    EXPECT_NEAR(eighth[1].x, 1.0, 1e-5);
    EXPECT_NEAR(eighth[1].y, 1.0, 1e-5);
    // On the bottom side, and past the bottom-left corner on the left side.
    GmClockSet(clock, 4.8f, 8.0f);
    ExpectNear(Points(clock), Expected(square, 0.6));
    GmClockSet(clock, 6.0f, 8.0f);
    ExpectNear(Points(clock), Expected(square, 0.75));
    // At the full total nothing is found: the last geometry stays.
    const std::vector<Pt> before = Points(clock);
    EXPECT_FALSE(GmClockAdvance(clock, 3.0f));
    ExpectNear(Points(clock), before);
    HandleClose(HandleOf(model));
    GmClockDestroy(clock);
}

TEST(GmClock, RectangleOtherThanASquare) {
    CFrameHarness frames;
    const double rect[4] = {10, 20, 50, 40};
    const float rectF[4] = {10, 20, 50, 40};
    GmClock* clock = GmClockCreate(10.0f);
    GmClockSet(clock, 1.0f, 10.0f);
    HGrModel model = GmClockSetRect(clock, rectF);
    // The corner stops are angles of a square's corners, so only the ray's own point and the
    // closing top centre lie where the independent walk says; check those.
    std::vector<Pt> got = Points(clock);
    ASSERT_FALSE(got.empty());
    const Pt ray = RayExit(rect, 0.1 * 2 * PI);
    EXPECT_NEAR(got[1].x, ray.x, 1e-3);
    EXPECT_NEAR(got[1].y, ray.y, 1e-3);
    EXPECT_NEAR(got.back().x, 30.0, 1e-4);
    EXPECT_NEAR(got.back().y, 40.0, 1e-4);
    HandleClose(HandleOf(model));
    GmClockDestroy(clock);
}

TEST(GmClock, AdvanceClampsAtTheTotal) {
    CFrameHarness frames;
    GmClock* clock = GmClockCreate(2.0f);
    EXPECT_TRUE(GmClockAdvance(clock, 1.5f));
    EXPECT_FALSE(GmClockAdvance(clock, 5.0f));
    EXPECT_EQ(GmClockGetElapsed(clock), 2.0f);
    EXPECT_EQ(GmClockGetTotal(clock), 2.0f);
    GmClockDestroy(clock);
}

TEST(GmClockDeathTest, ElapsedAboveTotalIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CFrameHarness frames;
            GmClock* clock = GmClockCreate(1.0f);
            GmClockSet(clock, 2.0f, 1.0f);
        },
        "elapsedSeconds <= seconds");
}
