#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathFlood.h"
#include "Engine/Map/Path/PathInternal.h"
#include "PathBuildFixtures.h"
#include "PathFixtures.h"
#include "support/LogCapture.h"

namespace {

constexpr double RAD = M_PI / 180.0;

// Heights of a terrain whose cell columns slope down eastward by the given angles
// (degrees; heights point down), the same on every row: cell column c + 1 lies between sample columns c and c + 1.
std::vector<float> Slopes(const std::vector<double>& angles, uint32_t rows, float base) {
    std::vector<float> column = {base};
    for (double a : angles) column.push_back(column.back() + (float)(96.0 * std::tan(a * RAD)));
    std::vector<float> heights;
    for (uint32_t r = 0; r < rows; ++r) heights.insert(heights.end(), column.begin(), column.end());
    return heights;
}

// The highest cell column reached on row 2 after a flood from cell (2, 2).
int ReachedTo(CPathFlood& flood, float startX, float startY) {
    uint32_t start;
    EXPECT_TRUE(flood.PointToTriangle(startX, startY, &start));
    const float point[2] = {startX, startY};
    flood.ProtectStarts(1, point);
    flood.Fill(start);
    int last = -1;
    for (uint32_t c = 0; c < flood.Columns(); ++c)
        if (flood.Triangle(c, 2, 0).flags & FLOOD_REACHED) last = (int)c;
    return last;
}

TEST(PathFlood, SteepTrianglesTakeSmallSteps) {
    struct {
        const char* name;
        uint32_t settingsTop;
        bool seaLevel;
        float base;
        std::vector<double> angles;
        int reached;
    } cases[] = {
        {"walkable then steep in a small step", 0, false, -5000, {0, 0, 0, 25, 33, 33, 33}, 8},
        {"steep in a big step", 0, false, -5000, {0, 0, 0, 10, 33, 33, 33}, 4},
        {"steep straight from flat", 0, false, -5000, {0, 0, 0, 33, 33, 33, 33}, 3},
        {"beyond the steep limit", 0, false, -5000, {0, 0, 0, 25, 40, 40, 40}, 4},
        {"higher settings: a small step", 2, false, -5000, {0, 0, 0, 36, 43, 43, 43}, 8},
        {"higher settings: a big step", 2, false, -5000, {0, 0, 0, 30, 43, 43, 43}, 4},
        {"sea level: any slope", 0, true, 0, {0, 0, 0, 60, 70, 70, 70}, 8},
        {"deep water is blocked", 0, false, 100, {0, 0, 0, 0, 0, 0, 0}, 2},
        {"a start on a cliff still reaches its own cell", 0, false, -5000, {60, 60, 60, 60, 60, 60, 60}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 8 sample columns: cell columns 1-7 cover them, column 8 repeats column 7.
        const std::vector<float> heights = Slopes(c.angles, 6, c.base);
        CPathFlood flood;
        ASSERT_TRUE(flood.Init(c.settingsTop, 8, 6, heights.data(), 0, 0, c.seaLevel));
        EXPECT_EQ(ReachedTo(flood, 96 * 1.2f, -96 * 1.3f), c.reached);
    }
}

TEST(PathFlood, ReachDoesNotDependOnWhereTheFloodStarts) {
    // A steep band entered through a gentler column from one side and straight from the
    // other: the same triangles are reached either way.
    const std::vector<float> heights = Slopes({0, 0, 25, 33, 33, 20, 0, 0}, 8, -5000);
    std::vector<uint32_t> reached[2];
    const float starts[2][2] = {{96 * 1.5f, -96 * 3.5f}, {96 * 7.5f, -96 * 3.5f}};
    for (int i = 0; i < 2; ++i) {
        CPathFlood flood;
        ASSERT_TRUE(flood.Init(0, 9, 8, heights.data(), 0, 0, false));
        uint32_t start;
        ASSERT_TRUE(flood.PointToTriangle(starts[i][0], starts[i][1], &start));
        flood.ProtectStarts(2, &starts[0][0]);
        flood.Fill(start);
        for (uint32_t t = 0; t < flood.Triangles().size(); ++t)
            if (flood.Triangles()[t].flags & FLOOD_REACHED) reached[i].push_back(t);
    }
    EXPECT_EQ(reached[0], reached[1]);
    EXPECT_GT(reached[0].size(), 80u);
}

TEST(PathFlood, StartPointsOffTheGridFailTheBuild) {
    const std::vector<float> heights(36, -100.0f);
    const float points[][2] = {{-200, -100}, {100, 200}, {2000, -100}, {100, -2000}};
    for (const auto& p : points) {
        CLogCapture log;
        std::vector<PathSegment> segments;
        EXPECT_FALSE(PathFloodTerrain(0, 6, 6, heights.data(), 0, 0, false, 1, p, 0, nullptr, &segments));
        EXPECT_TRUE(log.Contains("outside the terrain's cell grid"));
    }
}

TEST(PathFlood, ShuffleIsTheSameEveryRun) {
    std::vector<PathSegment> a, b;
    for (int i = 0; i < 50; ++i) a.push_back(PbSegment(i, 10, i, 0));
    b = a;
    PathFloodShuffle(&a);
    PathFloodShuffle(&b);
    int moved = 0;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(a[i].start.x, b[i].start.x);
        moved += a[i].start.x != i;
    }
    EXPECT_GT(moved, 25);
}

TEST(PathFlood, SecondAreaRepeatsTheFirstOutlineWhichTheBuildDrops) {
    // Two flat fields either side of a blocked ridge (cell column 5 is too steep).
    const std::vector<float> heights = Slopes({0, 0, 0, 0, 80, -80, 0, 0, 0}, 8, -5000);
    const float one[2] = {96 * 2.5f, -96 * 3.5f};
    const float both[4] = {96 * 2.5f, -96 * 3.5f, 96 * 8.5f, -96 * 3.5f};
    std::vector<PathSegment> first, all, second;
    ASSERT_TRUE(PathFloodTerrain(0, 10, 8, heights.data(), 0, 0, false, 1, one, 0, nullptr, &first));
    ASSERT_TRUE(PathFloodTerrain(0, 10, 8, heights.data(), 0, 0, false, 1, both + 2, 0, nullptr, &second));
    ASSERT_TRUE(PathFloodTerrain(0, 10, 8, heights.data(), 0, 0, false, 2, both, 0, nullptr, &all));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(all.size(), 2 * first.size() + second.size());
    PbMap m;
    m.segments = all;
    m.seeds = {{one[0], one[1], 0}, {both[2], both[3], 0}};
    PbPath p(PbBuildAndImport({m}));
    ASSERT_TRUE(p.path);
    PathPosition a = {one[0], one[1], 0, nullptr}, b = {both[2], both[3], 0, nullptr};
    EXPECT_NE(IPath::FindTrapezoid(p.path, a), nullptr);
    EXPECT_NE(IPath::FindTrapezoid(p.path, b), nullptr);
    PathPosition ridge = {96 * 5.5f, -96 * 3.5f, 0, nullptr};
    EXPECT_EQ(IPath::FindTrapezoid(p.path, ridge), nullptr);
}

// --- Simplification ------------------------------------------------------------------------

std::vector<PathTraceVertex> Loop(const std::vector<float>& xy, uint32_t flags = 0) {
    std::vector<PathTraceVertex> v;
    for (size_t i = 0; i < xy.size(); i += 2) v.push_back({xy[i], xy[i + 1], flags});
    v.push_back(v.front());
    return v;
}

struct SimplifyGrid {
    std::vector<float> heights = std::vector<float>(40 * 40, -100.0f);
    CPathFlood flood;
    SimplifyGrid() { EXPECT_TRUE(flood.Init(0, 40, 40, heights.data(), -1500, 1500, false)); }
    uint32_t Run(std::vector<PathTraceVertex>* v) {
        return PathFloodSimplify(flood, (uint32_t)v->size(), v->data());
    }
};

bool Has(const std::vector<PathTraceVertex>& v, uint32_t count, float x, float y) {
    for (uint32_t i = 0; i < count; ++i)
        if (v[i].x == x && v[i].y == y) return true;
    return false;
}

TEST(PathFloodSimplify, MergesOnlyOutwardRunsWithinTheLimits) {
    // Clockwise rectangles whose top side has a bump: outward (up) bumps within 136 units and
    // 300 in total merge into the chord; inward ones, and farther ones, stay.
    struct {
        const char* name;
        std::vector<float> bump;  // x y pairs between (-1000, 0) and (1000, 0)
        bool merged;
    } cases[] = {
        {"outward within 136", {0, 100}, true},
        {"outward beyond 136", {0, 140}, false},
        {"inward", {0, -100}, false},
        {"run within 300", {-150, 60, -50, 60, 50, 60, 150, 60}, true},
        {"run beyond 300", {-150, 80, -50, 80, 50, 80, 150, 80}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> xy = {-1000, 0};
        xy.insert(xy.end(), c.bump.begin(), c.bump.end());
        xy.insert(xy.end(), {1000, 0, 1000, -1000, -1000, -1000});
        std::vector<PathTraceVertex> v = Loop(xy);
        SimplifyGrid g;
        const uint32_t n = g.Run(&v);
        ASSERT_GE(n, 4u);
        bool left = false;
        for (size_t k = 0; k < c.bump.size(); k += 2) left |= Has(v, n, c.bump[k], c.bump[k + 1]);
        EXPECT_EQ(!left, c.merged);
    }
}

TEST(PathFloodSimplify, DetailVerticesKeepProtectedCells) {
    for (bool detail : {false, true}) {
        SCOPED_TRACE(detail);
        std::vector<PathTraceVertex> v = Loop({-1000, 0, 0, 100, 1000, 0, 1000, -1000, -1000, -1000});
        v[1].flags = detail ? (uint32_t)FLOOD_DETAIL : 0u;
        SimplifyGrid g;
        const float line[4] = {-200, 50, 200, 50};  // protects the cells the chord passes
        g.flood.BlockLines(2, line);
        const uint32_t n = g.Run(&v);
        EXPECT_EQ(Has(v, n, 0, 100), detail);
    }
}

TEST(PathFloodSimplify, SmallLoopsGiveNothing) {
    SimplifyGrid g;
    std::vector<PathTraceVertex> two = {{0, 0, 0}, {96, 0, 0}};
    EXPECT_EQ(g.Run(&two), 0u);
    // A single cell: every corner merges into the chord of its neighbours.
    std::vector<PathTraceVertex> cell = Loop({0, 0, 96, 0, 96, -96, 0, -96});
    EXPECT_EQ(g.Run(&cell), 0u);
}

TEST(PathFloodSimplify, AcuteCornersAreWidened) {
    struct {
        const char* name;
        std::vector<float> triangle;  // a, corner, c: clockwise
        float x, y;                   // the corner afterwards
    } cases[] = {
        // 20 degrees: widened to the foot of the perpendicular from the short edge's end.
        {"under 30", {0, 0, 1000, 0, 0, -364}, 117, -321},
        // 40 degrees with long edges stays; with an edge of 136 or less it is widened.
        {"40 long", {0, 0, 1000, 0, 0, -839}, 1000, 0},
        {"40 short edge", {0, 0, 1000, 0, 900, -84}, 900, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimplifyGrid g;
        // Every cell protected and every vertex detailed: nothing merges.
        for (uint32_t r = 0; r < g.flood.Rows(); ++r)
            for (uint32_t col = 0; col < g.flood.Columns(); ++col) g.flood.Triangle(col, r, 0).flags |= FLOOD_PROTECTED;
        std::vector<PathTraceVertex> v = Loop(c.triangle, FLOOD_DETAIL);
        ASSERT_EQ(g.Run(&v), 4u);
        EXPECT_EQ(v[1].x, c.x);
        EXPECT_EQ(v[1].y, c.y);
    }
}

// --- Walkable tile map ---------------------------------------------------------------------

std::vector<uint8_t> Tiles(PathState* path, const MathRect& rect) {
    PathSetMapRect(path, rect);
    uint32_t dims[2];
    Array<uint8_t> tiles;
    EXPECT_TRUE(PathBuildTileMap(path, dims, &tiles));
    return std::vector<uint8_t>(tiles.Ptr(), tiles.Ptr() + tiles.Count());
}

TEST(PathTileMap, ClearsTilesOfTheGroundOnly) {
    // Plane 0 covers [0, 100]^2, plane 1 (a prop's) [100, 200] x [0, 100]; 10 x 3 tiles.
    PathFxPath portal(PathFxPortalData());
    ASSERT_TRUE(portal.path);
    std::vector<uint8_t> t = Tiles(portal.path, {0, 0, 960, 288});
    std::vector<uint8_t> expected(30, 1);
    for (int i : {10, 11, 20, 21}) expected[i] = 0;
    EXPECT_EQ(t, expected);  // tile (2, 1), under plane 1 only, stays 1

    // Narrower than a tile: the tile of its top-left corner is cleared.
    PathFxPath narrow(PathFxData(PathFxRectPlane(500, 10, 501, 50)));
    ASSERT_TRUE(narrow.path);
    t = Tiles(narrow.path, {0, 0, 960, 288});
    expected.assign(30, 1);
    expected[25] = 0;
    EXPECT_EQ(t, expected);

    // Trapezoids past the map rectangle write nothing outside it.
    PathFxPath big(PathFxData(PathFxRectPlane(-5000, -5000, 5000, 5000)));
    ASSERT_TRUE(big.path);
    EXPECT_EQ(Tiles(big.path, {0, 0, 960, 288}), std::vector<uint8_t>(30, 0));

    // Without path maps there is no ground: every tile stays 1.
    const uint32_t guid[4] = {};
    const float start[2] = {0, 0};
    PathState* empty = PathCreate(guid, 1, start);
    EXPECT_EQ(Tiles(empty, {0, 0, 960, 288}), std::vector<uint8_t>(30, 1));
    PathFree(empty);
}

}  // namespace
