#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathFlood.h"
#include "Engine/Map/Path/PathInternal.h"
#include "Engine/Map/Services/MsMap.h"
#include "PathBuildFixtures.h"

// The test map's ground: a plain with a plateau whose east side is a cliff and whose south
// side is a ramp, and a basin below sea level. Its heights are read from the image the
// content tool stores the map's terrain from, as that tool does: 16 units a pixel step
// above pixel 64, pointing down.

namespace {

constexpr float MAP_LEFT = -3072, MAP_TOP = 3072;

std::vector<float> TestMapHeights(uint32_t* w, uint32_t* h) {
    std::ifstream in(std::string(PATH_TEST_MAP_DIR) + "/terrain.pgm");
    std::string word, line;
    std::stringstream words;
    while (std::getline(in, line)) words << line.substr(0, line.find('#')) << ' ';
    uint32_t maxValue;
    words >> word >> *w >> *h >> maxValue;
    std::vector<float> heights;
    for (int pixel; heights.size() < (size_t)*w * *h && words >> pixel;)
        heights.push_back(-(float)((pixel - 64) * 16));
    return heights;
}

struct Ground {
    PathState* path = nullptr;
    Ground() {
        uint32_t w = 0, h = 0;
        const std::vector<float> heights = TestMapHeights(&w, &h);
        EXPECT_EQ(w * h, heights.size());
        const float starts[4] = {-2000, -2000, 2000, 2000};
        std::vector<PathSegment> segments;
        EXPECT_TRUE(PathFloodTerrain(0, w, h, heights.data(), MAP_LEFT, MAP_TOP, false, 2, starts, 0, nullptr,
                                     &segments));
        PbMap ground;
        ground.segments = segments;
        ground.seeds = {{-2000, -2000, 0}, {2000, 2000, 0}};
        path = PbBuildAndImport({ground});
        if (path) PathSetMapRect(path, {-3072, -3072, 3072, 3072});
    }
    ~Ground() {
        if (path) PathFree(path);
    }
    std::vector<PathPosition> Find(float x0, float y0, float x1, float y1) {
        PathPosition a = {x0, y0, 0, nullptr}, b = {x1, y1, 0, nullptr};
        std::vector<PathPosition> points(64);
        uint32_t count = 0;
        PathQueryFind(path, a, b, 1e9f, (uint32_t)points.size(), &count, points.data());
        points.resize(count);
        points.insert(points.begin(), a);
        return points;
    }
    bool Walkable(float x, float y) {
        PathPosition p = {x, y, 0, nullptr};
        return IPath::FindTrapezoid(path, p) != nullptr;
    }
};

// Whether a leg of the path crosses the line y = lineY between x0 and x1.
bool Crosses(const std::vector<PathPosition>& points, float lineY, float x0, float x1) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const PathPosition &a = points[i], &b = points[i + 1];
        if ((a.y - lineY) * (b.y - lineY) > 0 || a.y == b.y) continue;
        const float x = a.x + (lineY - a.y) / (b.y - a.y) * (b.x - a.x);
        if (x > x0 && x < x1) return true;
    }
    return false;
}

TEST(PathGround, TestMapGroundReachesThePlateauByTheRamp) {
    Ground g;
    ASSERT_TRUE(g.path);
    ASSERT_EQ(g.path->staticData->map.size(), 1u);
    // Plain, ramp and plateau are walkable; the cliff and the basin are not.
    EXPECT_TRUE(g.Walkable(0, 0));
    EXPECT_TRUE(g.Walkable(-1776, 500));    // on the ramp
    EXPECT_TRUE(g.Walkable(-1776, 1776));   // on the plateau
    EXPECT_FALSE(g.Walkable(-1200, 1800));  // the cliff east of it
    EXPECT_FALSE(g.Walkable(1536, -1536));  // the basin's bottom

    // From the plain up the ramp.
    std::vector<PathPosition> up = g.Find(0, -500, -1776, 1776);
    ASSERT_GT(up.size(), 1u);
    EXPECT_FLOAT_EQ(up.back().x, -1776);
    EXPECT_FLOAT_EQ(up.back().y, 1776);
    EXPECT_TRUE(Crosses(up, 1200, -2304, -1248));

    // From just east of the cliff onto the plateau: around by the ramp, not up the cliff.
    std::vector<PathPosition> around = g.Find(-1000, 1800, -1800, 1800);
    ASSERT_GT(around.size(), 2u);
    EXPECT_TRUE(Crosses(around, 1200, -2304, -1248));
    float length = 0;
    for (size_t i = 0; i + 1 < around.size(); ++i)
        length += std::hypot(around[i + 1].x - around[i].x, around[i + 1].y - around[i].y);
    EXPECT_GT(length, 1500);
}

TEST(PathGround, TileMapShowsTheWalkableGround) {
    Ground g;
    ASSERT_TRUE(g.path);
    uint32_t dims[2];
    Array<uint8_t> tiles;
    ASSERT_TRUE(PathBuildTileMap(g.path, dims, &tiles));
    ASSERT_EQ(dims[0], 64u);
    ASSERT_EQ(dims[1], 64u);
    auto tile = [&](float x, float y) { return tiles[(uint32_t)((MAP_TOP - y) / 96) * 64 + (uint32_t)((x - MAP_LEFT) / 96)]; };
    EXPECT_EQ(tile(-1776, 1776), 0);  // plateau
    EXPECT_EQ(tile(0, 0), 0);         // plain
    EXPECT_EQ(tile(1536, -1536), 1);  // basin
}

// Rolling ground crossed by steep ridges with gaps, 257 x 257 cells of 96 units, and seeded
// start and goal pairs: every path found (its points, planes and trapezoids) is folded into a
// digest taken from the search before it was made faster. The search's order of expansion
// and its ties decide the path, so a faster search must give the very same points.
TEST(PathGround, RidgedTerrainPathsKeepTheirPoints) {
    constexpr uint32_t SIDE = 257;
    constexpr float CELL = 96.0f, TOP = CELL * (SIDE - 1);
    uint64_t state = 7;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (float)(uint32_t)(state >> 40) / 16777216.0f;  // [0, 1)
    };
    struct Ridge {
        float x, y, dx, dy, length;
    };
    std::vector<Ridge> ridges;
    for (int i = 0; i < 12; ++i) {
        const float a = 3.14159f * next();
        ridges.push_back({TOP * next(), TOP * next(), std::cos(a), std::sin(a), CELL * 60 * (0.5f + next())});
    }
    std::vector<float> heights((size_t)SIDE * SIDE);
    for (uint32_t j = 0; j < SIDE; ++j)
        for (uint32_t i = 0; i < SIDE; ++i) {
            const float x = CELL * (float)i, y = TOP - CELL * (float)j;
            float altitude = 150.0f * std::sin(x / 3000.0f) * std::cos(y / 2500.0f);
            for (const Ridge& r : ridges) {
                const float along = (x - r.x) * r.dx + (y - r.y) * r.dy;
                if (std::fabs(along) > r.length) continue;
                altitude = std::max(altitude, 900.0f - 2.0f * std::fabs((x - r.x) * r.dy - (y - r.y) * r.dx));
            }
            heights[(size_t)j * SIDE + i] = -altitude;
        }
    const float start[2] = {TOP / 2, TOP / 2};
    std::vector<PathSegment> segments;
    ASSERT_TRUE(PathFloodTerrain(0, SIDE, SIDE, heights.data(), 0, TOP, false, 1, start, 0, nullptr, &segments));
    PbMap ground;
    ground.segments = segments;
    ground.seeds = {{start[0], start[1], 0}};
    PbPath built(PbBuildAndImport({ground}));
    ASSERT_TRUE(built.path);
    PathSetMapRect(built.path, {0, 0, TOP, TOP});
    const PathTrapezoid* first = built.path->staticData->map[0].trapezoids.data();
    uint64_t digest = 1469598103934665603ull;
    auto add = [&digest](const void* data, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) digest = (digest ^ ((const uint8_t*)data)[i]) * 1099511628211ull;
    };
    uint32_t found = 0;
    std::vector<PathPosition> points(256);
    for (int pair = 0; pair < 150; ++pair) {
        // Ends on the walkable ground, as a player's clicks are.
        auto walkable = [&]() {
            PathPosition p = {TOP * next(), TOP * next(), 0, nullptr};
            for (int tries = 0; tries < 1000 && !IPath::FindTrapezoid(built.path, p); ++tries)
                p = {TOP * next(), TOP * next(), 0, nullptr};
            return p;
        };
        PathPosition a = walkable(), b = walkable();
        // A limit on some, so searches that give up are covered too.
        const float limit = pair % 5 == 4 ? 6000.0f : 1e30f;
        uint32_t count = 0;
        PathQueryFind(built.path, a, b, limit, (uint32_t)points.size(), &count, points.data());
        found += count > 1;
        add(&count, sizeof(count));
        for (uint32_t i = 0; i < count; ++i) {
            const int64_t trapezoid = points[i].trapezoid ? points[i].trapezoid - first : -1;
            add(&points[i].x, sizeof(float));
            add(&points[i].y, sizeof(float));
            add(&points[i].map, sizeof(uint32_t));
            add(&trapezoid, sizeof(trapezoid));
        }
    }
    EXPECT_GT(found, 80u);
    EXPECT_EQ(digest, 0x74647af46607eee4ull)
        << std::hex << "0x" << digest << std::dec << " over " << segments.size() << " segments";
}

}  // namespace
