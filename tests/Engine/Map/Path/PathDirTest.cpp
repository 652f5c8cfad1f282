/*
 * Checks which points a straight walk over small imported planes reports. Walk hands a start,
 * direction, distance and mode to PathQueryDirection and keeps the emitted points in the holder,
 * where the tests compare position, plane and trapezoid. The map rectangle and the disabled planes
 * are set on the path before a walk and shape its result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathData.h"
#include "PathFixtures.h"
#include "support/LogCapture.h"
#include "support/fakes/FakePathNeighbours.h"

namespace {

struct Walked : PathFxPath {
    using PathFxPath::PathFxPath;
    bool Walk(float x, float y, uint32_t map, MathVec2 dir, float distance, uint32_t mode, uint32_t maxCount = 8) {
        points.assign(maxCount, {});
        // The count starts at 99, so a query that left it unset would give 99 points and fail the
        // size checks.
        uint32_t count = 99;
        bool ok = PathQueryDirection(path, {x, y, map, nullptr}, dir, distance, mode, maxCount, &count, points.data());
        points.resize(count);
        return ok;
    }
};

void ExpectPoint(const PathPosition& p, float x, float y, uint32_t map) {
    EXPECT_NEAR(p.x, x, 0.001f);
    EXPECT_NEAR(p.y, y, 0.001f);
    EXPECT_EQ(p.map, map);
}

TEST(PathDir, AlongTheAxesTheDirectionIsNudged) {
    Walked w(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(w.path);
    struct Case {
        MathVec2 dir;
        float x, y;
    } cases[] = {
        {{1, 0}, 150 + 100 * 0.999999f, 50.1f},
        {{-1, 0}, 150 - 100 * 0.999999f, 50.1f},
        {{0, -1}, 150.04f, 50 - 40 * 0.999999f},
    };
    // The zero component is expected to act as +0.001 per unit walked: 100 units east or west
    // raise y by 0.1, and 40 units down move x by 0.04.
    for (const Case& c : cases) {
        float distance = c.dir.y ? 40.0f : 100.0f;
        ASSERT_TRUE(w.Walk(150, 50, 0, c.dir, distance, 1));
        ASSERT_EQ(w.points.size(), 1u) << c.dir.x << "," << c.dir.y;
        ExpectPoint(w.points[0], c.x, c.y, 0);
    }
}

TEST(PathDir, WallStopsOrSlides) {
    Walked w(PathFxData(PathFxRectPlane(0, 0, 300, 100)));
    ASSERT_TRUE(w.path);
    const float k = std::sqrt(0.5f);
    // Mode 1 stops where the walk meets the top.
    ASSERT_TRUE(w.Walk(50, 50, 0, {k, k}, 300, 1));
    ASSERT_EQ(w.points.size(), 1u);
    ExpectPoint(w.points[0], 100, 100, 0);
    // Mode 0 slides along it to the corner, where the next wall turns against the walk.
    ASSERT_TRUE(w.Walk(50, 50, 0, {k, k}, 300, 0));
    ASSERT_EQ(w.points.size(), 2u);
    ExpectPoint(w.points[0], 100, 100, 0);
    ExpectPoint(w.points[1], 300, 100, 0);
    // Used up on the way along the wall.
    ASSERT_TRUE(w.Walk(50, 50, 0, {k, k}, 100, 0));
    ASSERT_EQ(w.points.size(), 2u);
    // Reaching the top takes 50 / k, about 70.7 units; the whole remaining 29.3 goes along the
    // wall, so x ends near 129.3.
    EXPECT_NEAR(w.points[1].x, 100 + (100 - 50 / k), 0.01f);
    EXPECT_EQ(w.points[1].y, 100.0f);
}

TEST(PathDir, EndsEmittedOnlyNearTheMapRectangle) {
    Walked w(PathFxData(PathFxRectPlane(0, 0, 300, 100)));
    ASSERT_TRUE(w.path);
    struct Case {
        MathRect rect;
        size_t points;
    } cases[] = {
        {{0, 0, 300, 100}, 1},
        {{-1000, -1000, -873, -923}, 1},   // the end lies within 1024 of its corner
        {{-1000, -1000, -874, -1000}, 0},  // just beyond in x: x < x1 + 1024 fails
        {{-2000, -2000, -1100, -1100}, 0},
    };
    for (const Case& c : cases) {
        // The walk ends near (150, 50.1). In the second case -873 + 1024 = 151 and -923 + 1024 =
        // 101 lie beyond that, so the point is emitted.
        PathSetMapRect(w.path, c.rect);
        ASSERT_TRUE(w.Walk(50, 50, 0, {1, 0}, 100, 1));
        EXPECT_EQ(w.points.size(), c.points) << c.rect.x1;
    }
}

TEST(PathDir, PortalsLeadOnUnlessThePlaneIsDisabled) {
    Walked w(PathFxPortalData());
    ASSERT_TRUE(w.path);
    ASSERT_TRUE(w.Walk(50, 50, 0, {1, 0}, 300, 1));
    ASSERT_EQ(w.points.size(), 2u);
    // The crossing point already carries the plane being entered. Once plane 1 is disabled, the
    // same point ends the walk and keeps plane 0.
    ExpectPoint(w.points[0], 100, 50.05f, 1);
    ExpectPoint(w.points[1], 200, 50.15f, 1);
    PathSetMapDisabled(w.path, 1);
    ASSERT_TRUE(w.Walk(50, 50, 0, {1, 0}, 300, 1));
    ASSERT_EQ(w.points.size(), 1u);
    ExpectPoint(w.points[0], 100, 50.05f, 0);
}

TEST(PathDir, StartOffThePathDataWalksNothing) {
    Walked w(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(w.path);
    // A start without a trapezoid is a success with zero points.
    EXPECT_TRUE(w.Walk(-100, 50, 0, {1, 0}, 300, 0));
    EXPECT_TRUE(w.points.empty());
}

}  // namespace

namespace {

// A neighbour whose edge does not meet the one the walk crosses is logged, but not while
// recorded events are replayed.
TEST(PathDir, MismatchedNeighbourLoggedExceptInPlayback) {
    CntPathMap m = PathFxRectPlane(0, 0, 100, 100);
    // This trapezoid begins half a unit above the first one's top and is not among the sinks, so
    // the walk enters it through the above link.
    m.trapezoids.push_back(PathFxTrapezoid(200, 100.5f, 0, 100, 0, 100));
    m.trapezoids[0].above[0] = 1;
    m.trapezoids[1].below[0] = 0;
    Walked w(PathFxData(m));
    ASSERT_TRUE(w.path);
    for (bool playback : {true, false}) {
        g_fakePathPlayback = playback;
        CLogCapture log;
        ASSERT_TRUE(w.Walk(50, 50, 0, {0, 1}, 80, 1));
        ASSERT_EQ(w.points.size(), 1u);
        EXPECT_EQ(w.points[0].trapezoid, &w.path->staticData->map[0].trapezoids[1]);
        EXPECT_EQ(log.Contains("PathDir: map=0 ("), !playback);
    }
    g_fakePathPlayback = false;
}

}  // namespace
