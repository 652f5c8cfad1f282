// The fixture map loaded with the navigation data its bloat builds: the props with their
// key, the path maps from its ground, and the sight tree over its barrels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/Gr/Gr.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Sight/Sight.h"
#include "MapTestKit.h"
#include "TvContentIds.h"
#include "support/fakes/FakeDdi.h"

using namespace MapTest;

namespace {

TEST(MapNavData, TheFixtureMapLoadsWithPropsPathAndSight) {
    BeInteractive();
    CMapArchive archive;
    const std::u16string path = CMapArchive::Path(TvContent::MAP_TEST_MAP);
    ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
    MapData* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->props, nullptr);
    EXPECT_EQ(PropsGetCount(map->props), 6u);
    EXPECT_EQ(PropsFindByKey(map->props, 7), 0);
    ASSERT_NE(map->path, nullptr);
    EXPECT_GE(map->path->staticData->map.size(), 1u);
    // The map stores the checksum of its path build, so the client's data match the server's.
    EXPECT_EQ(MapPathMismatch(), 0);
    // Two barrels block sight (the one flagged 0x80 does not), and the zones' barrels.
    ASSERT_NE(map->sight, nullptr);
    EXPECT_GT(map->sight->data->placements.size(), 2u);
    float fraction = 1;
    // The barrel stands at z -128 and its solid spans z -60 +- 60 above it.
    const float from[3] = {-600, 1000, -188}, to[3] = {-600, 1400, -188};  // through the first barrel
    EXPECT_EQ(MapQueryLine(from, to, 0xC, &fraction, 0), 1);
    EXPECT_LT(fraction, 0.5f);
    const float past[3] = {900, -1100, -188}, beyond[3] = {900, -700, -188};  // the 0x80 barrel
    EXPECT_EQ(MapQueryLine(past, beyond, 0xC, &fraction, 0), 0);
    // A camera over the first barrel: the frame gives it its model and draws it.
    FakeDdiReset();
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    MathVec3 dir;
    MapUpdate(0.016f, {-600, 900, -700}, {-600, 1200, -128}, {0, 0, -1}, &dir);
    Array<HGrModel> models;
    MapGatherModels(0.016f, &models, nullptr, nullptr, nullptr);
    EXPECT_NE(PropsGetModelName(map->props, 0), nullptr);
    EXPECT_GT(models.Count(), 0u);
    models.Free();
    MapUnload();
    HandleClose(HandleOf(device));
    FakeDdiReset();
}

// The same map whose stored path checksum differs from its build: the data load, and the
// mismatch is known for the mission client to report.
TEST(MapNavData, AStoredPathChecksumThatDiffersFromTheBuildIsAMismatch) {
    BeInteractive();
    constexpr uint32_t KIND_PATH = 8;
    const Bytes fixture = StrippedMap();
    Bytes path = Chunk(fixture, Id(KIND_PATH, 1));
    const uint8_t stored[4] = {0x60, 0xc2, 0xa4, 0x2e};  // the value the map source records
    auto at = std::search(path.begin(), path.end(), stored, stored + 4);
    ASSERT_NE(at, path.end());
    ASSERT_EQ(std::search(at + 1, path.end(), stored, stored + 4), path.end()) << "one place only";
    at[0] ^= 1;
    CMapArchive archive;
    archive.Write(TvContent::MAP_TEST_MAP, 0, Variant(fixture, {{Id(KIND_PATH, 1), path}}));
    const std::u16string name = CMapArchive::Path(TvContent::MAP_TEST_MAP);
    ASSERT_TRUE(MapLoad(name.c_str(), nullptr, nullptr));
    ASSERT_NE(MapGetCurrent()->path, nullptr);
    EXPECT_GE(MapGetCurrent()->path->staticData->map.size(), 1u);
    EXPECT_EQ(MapPathMismatch(), 1);
    MapUnload();
}

// The fixture map's south-west corner: a wall along y = -1500 from x = -2800 to -800 with a
// footbridge over it at x = -1800 (its deck a path plane of its own, joined to the ground by
// portals at y = -1700 and -1300), and an island walled in by the map's own outline round
// the third start point (-2500, -2500).
class MapFixtureNav : public ::testing::Test {
protected:
    void SetUp() override {
        BeInteractive();
        const std::u16string path = CMapArchive::Path(TvContent::MAP_TEST_MAP);
        ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
        m_map = MapGetCurrent();
        ASSERT_NE(m_map, nullptr);
        ASSERT_NE(m_map->path, nullptr);
        ASSERT_NE(m_map->sight, nullptr);
    }
    void TearDown() override { MapUnload(); }

    struct Route {
        std::vector<PathPosition> points;
        bool arrives = false;  // its last point is the goal
        bool onPlane(uint32_t map) const {
            for (const PathPosition& p : points)
                if (p.map == map) return true;
            return false;
        }
        float maxX() const {
            float x = -1e9f;
            for (const PathPosition& p : points) x = std::max(x, p.x);
            return x;
        }
        float minX() const {
            float x = 1e9f;
            for (const PathPosition& p : points) x = std::min(x, p.x);
            return x;
        }
    };
    Route Find(float x0, float y0, float x1, float y1) {
        const PathPosition start = {x0, y0, 0, nullptr}, goal = {x1, y1, 0, nullptr};
        PathPosition points[128];
        uint32_t count = 0;
        PathQueryFind(m_map->path, start, goal, 1e6f, 128, &count, points);
        Route route;
        route.points.assign(points, points + count);
        route.arrives = count && points[count - 1].x == x1 && points[count - 1].y == y1;
        return route;
    }
    float Sight(float x0, float y0, float x1, float y1, uint32_t mask) {
        // At z -200, 72 units above the ground: inside every solid's height.
        const float from[3] = {x0, y0, -200}, to[3] = {x1, y1, -200};
        float fraction = 1;
        const int hit = SightTest(m_map->sight, from, to, mask, &fraction, 0);
        EXPECT_EQ(hit != 0, fraction < 1.0f);
        return fraction;
    }

    CMapArchive m_archive;
    MapData* m_map = nullptr;
};

TEST_F(MapFixtureNav, PathsCrossTheBridgeGoRoundTheWallAndNeverReachTheIsland) {
    const std::vector<PathMap>& planes = m_map->path->staticData->map;
    ASSERT_EQ(planes.size(), 2u);  // the ground and the bridge's deck
    int32_t prop = -1, layer = -1;
    PathGetProp(m_map->path, 1, &prop, &layer);
    EXPECT_EQ(prop, 4);
    EXPECT_EQ(layer, 0);
    // Straight across the wall under the bridge: over the deck.
    Route across = Find(-1800, -2000, -1800, -1000);
    EXPECT_TRUE(across.arrives);
    EXPECT_TRUE(across.onPlane(1));
    // With the deck switched off the same walk goes round the wall.
    PathSetMapDisabled(m_map->path, 1);
    Route closed = Find(-1800, -2000, -1800, -1000);
    EXPECT_TRUE(closed.arrives);
    EXPECT_FALSE(closed.onPlane(1));
    EXPECT_TRUE(closed.maxX() >= -800.0f || closed.minX() <= -2800.0f);
    PathSetMapEnabled(m_map->path, 1);
    // Nearer the wall's east end the way round it is shorter than the bridge.
    Route round = Find(-1200, -2000, -1200, -1000);
    EXPECT_TRUE(round.arrives);
    EXPECT_FALSE(round.onPlane(1));
    EXPECT_GE(round.maxX(), -800.0f);
    // Nothing leads onto the island or off it; on it, paths stay on it.
    EXPECT_FALSE(Find(-2000, -2000, -2500, -2500).arrives);
    EXPECT_FALSE(Find(-2500, -2500, -2000, -2000).arrives);
    EXPECT_TRUE(Find(-2500, -2500, -2400, -2400).arrives);
}

TEST_F(MapFixtureNav, SightOfTheWallAndTheKeyedGateFromTheirModelFiles) {
    // The wall's solid (plane set kind 4) is of the default class 0x8 only: 40 thick (scale
    // code 128: 1.00390625) across the line at y = -1500.
    EXPECT_NEAR(Sight(-1000, -1600, -1000, -1400, 0), (100 - 20 * 1.00390625f) / 200, 1e-4);
    EXPECT_EQ(Sight(-1000, -1600, -1000, -1400, 0x4), 1.0f);
    EXPECT_EQ(Sight(-700, -1600, -700, -1400, 0), 1.0f);  // past its east end
    // The gate (key 8) at (-2400, -800): with state 0 nothing stands; shut (1) the door is
    // met at its middle; open (2) only the post at its west end is.
    const float middle[4] = {-2400, -900, -2400, -700}, post[4] = {-2490, -900, -2490, -700};
    EXPECT_EQ(Sight(middle[0], middle[1], middle[2], middle[3], 0xC), 1.0f);
    MapSightSet(8, 1);
    EXPECT_NEAR(Sight(middle[0], middle[1], middle[2], middle[3], 0xC), (100 - 10 * 1.00390625f) / 200, 1e-4);
    EXPECT_LT(Sight(post[0], post[1], post[2], post[3], 0x4), 1.0f);
    MapSightSet(8, 2);
    EXPECT_EQ(Sight(middle[0], middle[1], middle[2], middle[3], 0xC), 1.0f);
    EXPECT_LT(Sight(post[0], post[1], post[2], post[3], 0x8), 1.0f);
    MapSightSet(8, 0);
    EXPECT_EQ(Sight(post[0], post[1], post[2], post[3], 0xC), 1.0f);
}

}  // namespace
