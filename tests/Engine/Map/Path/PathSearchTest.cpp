/*
 * Runs path queries over small fixture planes and checks the points that come back, the plane each
 * lies on and what a query leaves in the path object. Most cases go through Found, which owns a
 * fixture path, sends one query with Find and keeps exactly the points it reported for the test to
 * inspect. Searches within the cost limit give the corners and the goal, while the others fall
 * back to a straight walk or to no points. The last case checks the tolerant cross product by
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInternal.h"
#include "PathFixtures.h"
#include "support/LogCapture.h"

namespace {

struct Found : PathFxPath {
    using PathFxPath::PathFxPath;
    void Find(float sx, float sy, uint32_t sm, float gx, float gy, uint32_t gm, float limit = 1e6f,
              uint32_t maxCount = 16) {
        points.assign(maxCount, {});
        // A query that fails to write its count would leave 99 here and give 99 points, so even
        // the tests for empty results notice it.
        uint32_t count = 99;
        PathQueryFind(path, {sx, sy, sm, nullptr}, {gx, gy, gm, nullptr}, limit, maxCount, &count, points.data());
        points.resize(count);
        // Starting at 1 lets empty and single-point results pass. The comparison is exact and
        // ignores the plane.
        for (size_t i = 1; i < points.size(); ++i)
            EXPECT_FALSE(points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) << "repeated point " << i;
    }
};

void ExpectPoint(const PathPosition& p, float x, float y, uint32_t map) {
    EXPECT_NEAR(p.x, x, 0.02f);
    EXPECT_NEAR(p.y, y, 0.02f);
    EXPECT_EQ(p.map, map);
}

TEST(PathSearch, OneTrapezoidGivesTheGoal) {
    Found f(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(f.path);
    for (uint32_t maxCount : {1u, 5u}) {
        f.Find(10, 10, 0, 250, 60, 0, 1e6f, maxCount);
        ASSERT_EQ(f.points.size(), 1u);
        ExpectPoint(f.points[0], 250, 60, 0);
    }
}

TEST(PathSearch, AroundTheHoleByItsCorners) {
    Found f(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(f.path);
    // The route by the two corners at x = 100 is about 64 + 100 + 64 = 228 units long. The start
    // itself is not among the points returned.
    f.Find(140, 50, 0, 140, 250, 0);
    ASSERT_EQ(f.points.size(), 3u);
    ExpectPoint(f.points[0], 100, 100, 0);
    ExpectPoint(f.points[1], 100, 200, 0);
    ExpectPoint(f.points[2], 140, 250, 0);
    EXPECT_EQ(f.points[2].trapezoid, &f.path->staticData->map[0].trapezoids[3]);

    // Room for one point: the first corner.
    f.Find(140, 50, 0, 140, 250, 0, 1e6f, 1);
    ASSERT_EQ(f.points.size(), 1u);
    ExpectPoint(f.points[0], 100, 100, 0);

    // Nothing of the search stays behind.
    for (IPath::PathNode* node : f.path->nodeOfTrapezoid) EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(f.path->crossings.empty());
}

TEST(PathSearch, GoalBeyondTheLimitWalksStraight) {
    Found f(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(f.path);
    // Both ways round cost more than 60 to enter: the walk toward the goal stops at the hole.
    f.Find(140, 50, 0, 140, 250, 0, 60);
    ASSERT_EQ(f.points.size(), 1u);
    // The 0.05 added to x is larger than the 0.02 tolerance of ExpectPoint, so the small sideways
    // shift of the straight walk is part of the expected result.
    ExpectPoint(f.points[0], 140.05f, 100, 0);
}

TEST(PathSearch, UnreachableDeckGoalEndsOnTheGroundBelow) {
    CntPathData d = PathFxData(PathFxRectPlane(0, 0, 300, 300));
    d.maps.push_back(PathFxRectPlane(100, 100, 200, 200));
    d.props = {0, 4};
    Found f(d);
    ASSERT_TRUE(f.path);
    // The goal asks for plane 1, but the point that comes back keeps its x and y and names plane
    // 0.
    f.Find(10, 10, 0, 150, 150, 1);
    ASSERT_EQ(f.points.size(), 1u);
    ExpectPoint(f.points[0], 150, 150, 0);
}

TEST(PathSearch, AcrossAPortalUnlessThePlaneIsDisabled) {
    Found f(PathFxPortalData());
    ASSERT_TRUE(f.path);
    f.Find(50, 50, 0, 150, 50, 1);
    ASSERT_EQ(f.points.size(), 2u);
    ExpectPoint(f.points[0], 100, 50, 1);  // the crossing, on the far plane
    ExpectPoint(f.points[1], 150, 50, 1);

    // Disabling and enabling act on the next query of the same path object, with no reload between
    // them.
    PathSetMapDisabled(f.path, 1);
    f.Find(50, 50, 0, 150, 50, 1);
    ASSERT_EQ(f.points.size(), 1u);  // the straight walk stops at the portal
    ExpectPoint(f.points[0], 100, 50.05f, 0);
    PathSetMapEnabled(f.path, 1);
    f.Find(50, 50, 0, 150, 50, 1);
    EXPECT_EQ(f.points.size(), 2u);
}

TEST(PathSearch, StartOffThePathDataFindsNothing) {
    Found f(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(f.path);
    f.Find(-100, 150, 0, 140, 250, 0);
    EXPECT_TRUE(f.points.empty());
    const uint32_t guid[4] = {};
    const float start[2] = {0, 0};
    PathState* empty = PathCreate(guid, 1, start);
    PathPosition points[4];
    uint32_t count = 9;
    PathQueryFind(empty, {0, 0, 0, nullptr}, {10, 10, 0, nullptr}, 100, 4, &count, points);
    EXPECT_EQ(count, 0u);
    // True together with a count of 0: the return value alone does not say that points were found.
    EXPECT_TRUE(PathQueryDirection(empty, {0, 0, 0, nullptr}, {1, 0}, 100, 0, 4, &count, points));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(PathIsWalkable(empty, {-10, -10, 10, 10}, {0, 0, 0, nullptr}));
    PathFree(empty);
}

TEST(PathSearch, CrossTolerant) {
    // Two thresholds give 0. The fourth case has a raw product of 0.1 * 0.001 = 0.0001, which is
    // too small by itself. The last one gives 0.2 * 0.2 = 0.04, which passes and comes back
    // unscaled, and the third shows that the sign is kept.
    struct Case {
        MathVec2 a, b;
        float expected;
    } cases[] = {
        {{0, 0}, {1, 1}, 0},          // a zero vector
        {{1, 0}, {0, 1}, 1},          // a large cross product as it is
        {{1, 0}, {0, -2}, -2},
        {{0.1f, 0}, {0.05f, 0.001f}, 0},  // below 0.01
        {{1, 0}, {100, 0.5f}, 0},       // 0.5, but as unit vectors 0.005: near-parallel
        {{0.2f, 0}, {0, 0.2f}, 0.04f},  // small magnitude, perpendicular
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(IPath::PathCrossTolerant(c.a, c.b), c.expected) << c.a.x << "," << c.a.y << " " << c.b.x;
}

}  // namespace
