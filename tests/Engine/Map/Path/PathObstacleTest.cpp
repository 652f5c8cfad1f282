#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInternal.h"
#include "Engine/Map/Path/PathObstacle.h"
#include "PathFixtures.h"

namespace {

const MathRect s_rect = {0, 0, 2048, 1024};

TEST(PathObstacle, BuildRegistersNearBordersAndDropsRadiusZero) {
    const PathObstaclePlacement placements[] = {
        {950, 500, 20},   // within 120 of the border at x = 1024: both cells
        {500, 500, 10},   // only the left cell
        {1500, 500, 0},   // no radius: never stored
        {1030, 500, 20},  // across the border
    };
    PathObstacleGrid grid;
    PathObstacleGridBuild(s_rect, 4, placements, &grid);
    EXPECT_EQ(grid.columns, 2u);
    EXPECT_EQ(grid.rows, 1u);
    ASSERT_EQ(grid.cells.size(), 2u);
    // Cells in index order, each newest first.
    EXPECT_EQ(grid.cells[0].count, 3u);
    EXPECT_EQ(grid.cells[0].first, 0u);
    EXPECT_EQ(grid.cells[1].count, 2u);
    EXPECT_EQ(grid.cells[1].first, 3u);
    ASSERT_EQ(grid.circles.size(), 5u);
    const float order[] = {1030, 500, 950, 1030, 950};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(grid.circles[i].x, order[i]) << i;

    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {1040, 500, true},   // the border circle from the right cell
        {1015, 500, true},   // and from the left
        {970, 500, false},   // on the circle
        {969.9f, 500, true},
        {1500, 500, false},  // the radius-0 placement
        {-5, 500, false},    // off the map
    };
    for (const Case& c : cases) EXPECT_EQ(PathObstacleGridContains(grid, s_rect, c.x, c.y), c.inside) << c.x;
}

TEST(PathObstacle, RayCast) {
    const PathObstaclePlacement placements[] = {{1000, 500, 20}, {500, 500, 10}};
    PathObstacleGrid grid;
    PathObstacleGridBuild(s_rect, 2, placements, &grid);
    struct Case {
        MathVec2 origin, dir;
        float disc, t, cx, radius;
    } cases[] = {
        {{700, 500}, {1, 0}, 0, 280, 1000, 20},  // ahead; the circle behind is skipped
        {{700, 500}, {2, 0}, 0, 140, 1000, 20},  // a parameter along d, not a distance
        {{700, 500}, {1, 0}, 5, 275, 1000, 20},
        {{1000, 530}, {0, -1}, 15, 0, 1000, 20},  // starting inside the inflated circle
        {{1000, 530}, {0, 1}, 15, INFINITY, INFINITY, 0},  // moving away
        {{700, 500}, {0, 0}, 0, INFINITY, INFINITY, 0},
        {{700, 900}, {1, 0}, 0, INFINITY, INFINITY, 0},  // passing above
    };
    const MathRect clip = s_rect;
    for (const Case& c : cases) {
        MathVec2 centre;
        float radius = -1;
        float t = PathObstacleRayCast(grid, s_rect, c.origin, c.dir, c.disc, clip, &centre, &radius);
        EXPECT_FLOAT_EQ(t, c.t) << c.origin.x << "," << c.origin.y;
        EXPECT_FLOAT_EQ(centre.x, c.cx);
        EXPECT_FLOAT_EQ(radius, c.radius);
    }
}

TEST(PathObstacle, WalkabilityThroughTheApi) {
    CntPathData d = PathFxData(PathFxHolePlane());
    d.columns = 1;
    d.rows = 1;
    d.cells = {{1, 0}};
    d.circles = {{50, 50, 10}};
    PathState* path = PathFxImport(d);
    ASSERT_TRUE(path);
    const MathRect rect = {0, 0, 300, 300};
    struct Case {
        float x, y;
        bool walkable, near;
    } cases[] = {
        {60, 50, true, true},    // on the circle
        {55, 50, false, true},   // strictly inside
        {250, 150, true, true},
        {-1, 150, false, true},  // 1 unit off the area
        {-60, 150, false, false},
        {150, 150, false, false},  // the middle of the hole
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathIsWalkable(path, rect, {c.x, c.y, 0, nullptr}), c.walkable) << c.x << "," << c.y;
        EXPECT_EQ(PathIsNearPathData(path, {c.x, c.y, 0, nullptr}), c.near) << c.x << "," << c.y;
    }
    MathVec2 centre;
    float radius;
    EXPECT_FLOAT_EQ(PathQueryObstacle(path, rect, {20, 50}, {1, 0}, 0, rect, &centre, &radius), 20.0f);
    EXPECT_EQ(radius, 10.0f);
    PathFree(path);
}

}  // namespace

namespace {

TEST(PathDebug, TrapezoidOutlines) {
    PathFxPath hole(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(hole.path);
    const std::vector<PathTrapezoid>& t = hole.path->staticData->map[0].trapezoids;
    std::vector<MathVec2> segments;
    // The bottom strip: both sides, its whole bottom, and the hole's stretch of its top.
    IPath::PathTrapezoidOutline(t[0], &segments);
    const std::vector<MathVec2> expected = {{0, 0}, {0, 100}, {300, 100}, {300, 0}, {100, 100}, {200, 100},
                                            {0, 0}, {300, 0}};
    ASSERT_EQ(segments.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(segments[i].x, expected[i].x) << i;
        EXPECT_EQ(segments[i].y, expected[i].y) << i;
    }
    // Beside the hole: its two sides only (neighbours cover its top and bottom).
    segments.clear();
    IPath::PathTrapezoidOutline(t[1], &segments);
    EXPECT_EQ(segments.size(), 4u);

    // A portal side is no wall.
    PathFxPath portal(PathFxPortalData());
    ASSERT_TRUE(portal.path);
    segments.clear();
    IPath::PathTrapezoidOutline(portal.path->staticData->map[0].trapezoids[0], &segments);
    EXPECT_EQ(segments.size(), 6u);  // left side, top, bottom
    EXPECT_EQ(segments[0].x, 0.0f);
}

TEST(PathDebug, TileMapOverTheMapRectangle) {
    PathFxPath p(PathFxData(PathFxHolePlane()));
    ASSERT_TRUE(p.path);
    PathSetMapRect(p.path, {0, 0, 960, 300});
    uint32_t dims[2];
    Array<uint8_t> tiles;
    ASSERT_TRUE(PathBuildTileMap(p.path, dims, &tiles));
    EXPECT_EQ(dims[0], 10u);
    EXPECT_EQ(dims[1], 3u);  // 3.125 rounds to 3
    ASSERT_EQ(tiles.Count(), 30u);
    EXPECT_EQ(tiles[29], 1u);
    PathSetMapRect(p.path, {0, 0, 1e9f, 1e9f});
    EXPECT_FALSE(PathBuildTileMap(p.path, dims, &tiles));
}

}  // namespace
