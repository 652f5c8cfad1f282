#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInternal.h"
#include "PathFixtures.h"

using namespace IPath;

namespace {

using Located = PathFxPath;

TEST(PathLocate, TiesOnQueryNodes) {
    struct Case {
        uint8_t rootKind;
        float x, y;
        int expected;
    } cases[] = {
        {1, 50, 50, 0},    // on the Y node's vertex: above first
        {1, 60, 50, 0},    // on its line right of the vertex: above
        {1, 40, 50, 1},    // left of it: below
        {0, 50, 50, 1},    // on the X node's segment: right first
        {0, 49.5f, 50, 0},
    };
    for (const Case& c : cases) {
        Located l(PathFxData(PathFxTwoCellPlane(c.rootKind)));
        ASSERT_TRUE(l.path);
        EXPECT_EQ(l.Index(FindTrapezoid(l.path, {c.x, c.y, 0, nullptr})), c.expected) << c.x << "," << c.y;
    }
}

// Located exactly where the square-with-a-hole polygon holds the point, in the trapezoid
// that contains it.
TEST(PathLocate, MatchesThePolygon) {
    Located l(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(l.path);
    for (float y = -20.5f; y < 330; y += 13) {
        for (float x = -20.5f; x < 330; x += 13) {
            bool inSquare = x > 0 && x < 300 && y > 0 && y < 300;
            bool inHole = x >= 100 && x <= 200 && y >= 100 && y <= 200;
            const PathTrapezoid* t = FindTrapezoid(l.path, {x, y, 0, nullptr});
            EXPECT_EQ(t != nullptr, inSquare && !inHole) << x << "," << y;
            if (t) {
                EXPECT_TRUE(PathPointInTrapezoid({x, y}, *t)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(FindTrapezoid(l.path, {10, 10, 1, nullptr}), nullptr);  // no such plane
    EXPECT_EQ(FindBufferTrapezoid(l.path, {10, 10, 1, nullptr}), nullptr);
}

TEST(PathLocate, WithinFiftyUnitsSnapsOntoTheBoundary) {
    Located l(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(l.path);
    struct Case {
        float x, y;
        int expected;
        float sx, sy;  // where it snaps to, within 0.01
    } cases[] = {
        {-30, 150, 1, 0, 150},   // off the left side, beside trapezoid 1
        {150, 330, 3, 150, 300}, // above the top
        {-20, -20, 0, 0, 0},     // off the corner
        {150, 130, 0, 150, 100}, // inside the hole, 30 above its bottom
        {-60, 150, -1, -60, 150},
        {150, 360, -1, 150, 360},
    };
    for (const Case& c : cases) {
        PathPosition out;
        PathTrapezoid* t = PathLocate(l.path, {c.x, c.y, 0, nullptr}, &out);
        EXPECT_EQ(l.Index(t), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(out.trapezoid, t);
        EXPECT_EQ(out.map, 0u);
        EXPECT_LE(std::fabs(out.x - c.sx), 0.0100001f) << c.x << "," << c.y;
        EXPECT_LE(std::fabs(out.y - c.sy), 0.0100001f) << c.x << "," << c.y;
        if (t) {
            EXPECT_LT(PathTrapezoidDistanceSq({out.x, out.y}, *t), 1e-3f);
        }
        EXPECT_EQ(l.path->nodeCache.count, 0u);
    }
    // A point found exactly keeps its place.
    PathPosition out;
    EXPECT_EQ(l.Index(PathLocate(l.path, {250, 150, 0, nullptr}, &out)), 2);
    EXPECT_EQ(out.x, 250.0f);
    EXPECT_EQ(out.y, 150.0f);
}

TEST(PathLocate, TriangleIsFoundAndSnappedTo) {
    CntPathMap m = PathFxRectPlane(0, 0, 100, 100);
    m.trapezoids[0] = PathFxTrapezoid(100, 0, 50, 50, 0, 100);  // apex (50, 100)
    m.vertices = {{50, 100}};
    m.rootKind = 1;  // nothing above the apex
    m.yNodes = {{0, CNT_PATH_NONE, CNT_PATH_SINK + 0}};
    Located l(PathFxData(m));
    ASSERT_TRUE(l.path);
    const PathTrapezoid& t = l.path->staticData->map[0].trapezoids[0];
    EXPECT_TRUE(PathPointInTrapezoid({50, 60}, t));
    EXPECT_FALSE(PathPointInTrapezoid({20, 60}, t));
    EXPECT_TRUE(PathPointInTrapezoid({30, 60}, t));  // on the left side
    EXPECT_FALSE(PathPointInTrapezoid({50, 100}, t));  // on the top line
    EXPECT_FLOAT_EQ(PathTrapezoidDistanceSq({50, 130}, t), 900.0f);

    PathPosition out;
    EXPECT_EQ(PathLocate(l.path, {50, 130, 0, nullptr}, &out), &t);
    EXPECT_NEAR(out.x, 50.0f, 0.011f);
    EXPECT_NEAR(out.y, 100.0f, 0.011f);
}

TEST(PathLocate, PathWithoutPlanesLocatesNothing) {
    const uint32_t guid[4] = {};
    const float start[2] = {0, 0};
    PathState* path = PathCreate(guid, 1, start);
    PathPosition out;
    EXPECT_EQ(PathLocate(path, {0, 0, 0, nullptr}, &out), nullptr);
    EXPECT_EQ(out.trapezoid, nullptr);
    PathFree(path);
}

}  // namespace
