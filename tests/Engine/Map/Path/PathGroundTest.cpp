#include <gtest/gtest.h>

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

}  // namespace
