#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapTestHooks.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/Props/PropsFrame.h"
#include "Engine/Map/Sound/MapSound.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/Zn.h"
#include "Engine/Map/Zones/ZnFrame.h"
#include "MapWorldKit.h"
#include "support/LogCapture.h"

using namespace MapTest;

namespace {

class MapFrontTest : public ::testing::Test {
protected:
    void SetUp() override { m_map = MakeCurrentMap(6144.0f); }
    void TearDown() override { DropCurrentMap(); }
    MapData* m_map = nullptr;
};

TEST_F(MapFrontTest, AltitudeOffTheMapLogsAndAnswersForTheNearestPointInside) {
    // The 6144 map spans -3072..3072; (x1 - 1, y0 + 1) lies in the level cell (63, 63) at
    // -777. Vertex (10, 10) is a peak at -500.
    for (uint32_t y = 63; y <= 64; ++y)
        for (uint32_t x = 63; x <= 64; ++x) SetHeight(m_map, x, y, -777.0f);
    SetHeight(m_map, 10, 10, -500.0f);
    MapTestResetLogThrottle();
    CLogCapture log;
    float altitude = 0.0f;
    MathVec3 normal;
    EXPECT_EQ(MapQueryAltitude({3072.0f + 50.0f, -3072.0f - 10.0f, 0, 0}, 1.0f, &altitude, &normal), 1);
    EXPECT_EQ(altitude, -777.0f);
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("MapQueryAltitude() invalid params point=(3122.000000,-3082.000000,0) "
                            "mapRect=(-3072.000000,-3072.000000,3072.000000,3072.000000)"),
              std::string::npos)
        << lines[0];
    // The terrain altitude of a server's off-map position: clamped, not fatal. A second line
    // within the second is held back.
    EXPECT_EQ(MapGetTerrainAltitude({3072.0f + 50.0f, -3072.0f - 10.0f}, 1.0f), -777.0f);
    EXPECT_TRUE(log.Take().empty());
    MapTestResetLogThrottle();
    EXPECT_EQ(MapGetTerrainAltitude({-9000.0f, 9000.0f}, 1.0f), -100.0f);
    lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("MapGetTerrainAltitude() invalid params"), std::string::npos);
    // Inside the map nothing is logged.
    EXPECT_EQ(MapQueryAltitudeAt({-3072.0f + 10 * 96.0f, 3072.0f - 10 * 96.0f, 0, 0}, 1.0f), -500.0f);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(MapFrontTest, PathDistanceAndPathShortCuts) {
    // Half a unit on one plane: the straight distance, no search.
    EXPECT_EQ(MapQueryPathDistance({10.0f, 10.0f, 0, 0}, {10.5f, 10.0f, 0, 0}, 100.0f, 0), 0.5f);
    // No path data: no path, so the limit plus one.
    EXPECT_EQ(MapQueryPathDistance({0.0f, 0.0f, 0, 0}, {500.0f, 0.0f, 0, 0}, 100.0f, 0), 101.0f);
    // Identical end points give the one point `to`.
    MapPoint points[4] = {};
    uint32_t count = 0;
    const MapPoint to = {7.0f, 8.0f, 0, 42};
    MapQueryPath({7.0f, 8.0f, 0, 1}, to, 1000.0f, 4, &count, points);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(points[0].x, to.x);
    EXPECT_EQ(points[0].y, to.y);
    EXPECT_EQ(points[0].reserved, 42u);
}

TEST_F(MapFrontTest, SurfaceClassFromTheTileUnderThePosition) {
    const uint32_t surfaces[] = {0x43, 0x14, 0x3C, 0};
    TrnMapSetTileSurfaces(&m_map->terrain->mapMgr, 4, surfaces);
    const uint8_t types[] = {0, 0, 0, 0};
    TrnMapSetTileTypes(&m_map->terrain->mapMgr, 4, types);
    struct Case {
        uint8_t tile;
        uint32_t surface;
    };
    const Case cases[] = {{0, 4}, {1, 0x14}, {2, 0x3C}, {3, 4}};
    for (const Case& c : cases) {
        m_map->terrain->mapMgr.tiles.At(10, 10) = c.tile;
        EXPECT_EQ(MapGetSurfaceType({-3072.0f + 10 * 96.0f, 3072.0f - 10 * 96.0f, 0, 0}), c.surface) << (int)c.tile;
    }
    // A position on a prop's plane with no prop model, and one off the terrain.
    EXPECT_EQ(MapGetSurfaceType({0.0f, 0.0f, 3, 0}), 0u);
    EXPECT_EQ(MapGetSurfaceType({9000.0f, 0.0f, 0, 0}), 0u);
}

TEST_F(MapFrontTest, DetailModeAppliesOnlyWhenItChanges) {
    MapDetailScales scales;
    MapSetPref(MAP_PREF_DETAIL, 1);
    MapGetDetailScales(&scales);
    EXPECT_EQ(scales.fog, 1.55f);
    EXPECT_EQ(scales.zones, 2.0f);
    EXPECT_EQ(scales.props, 2.0f);
    EXPECT_EQ(scales.terrainWindow, 2.0f);
    EXPECT_EQ(scales.terrainLod, 10.0f);
    // Set again: not applied again (a scale changed meanwhile stays).
    ZnSetDetail(1);
    MapSetPref(MAP_PREF_DETAIL, 7);
    EXPECT_EQ(ZnGetDetail(), 1u);
    MapSetPref(MAP_PREF_DETAIL, 0);
    MapGetDetailScales(&scales);
    for (float s : {scales.fog, scales.zones, scales.props, scales.terrainWindow, scales.terrainLod})
        EXPECT_EQ(s, 1.0f);
    // Off again changes nothing either.
    EnvSetFogScale(3.0f);
    MapSetPref(MAP_PREF_DETAIL, 0);
    EXPECT_EQ(EnvGetFogScale(), 3.0f);
    EnvSetFogScale(1.0f);
}

TEST_F(MapFrontTest, PreferencesAndTheirOwners) {
    MapSetPref(MAP_PREF_REFLECTIONS, 3);
    EXPECT_EQ(MapGetPref(MAP_PREF_REFLECTIONS), 3u);
    MapSetPref(MAP_PREF_TEX_QUALITY, 2);
    EXPECT_EQ(MapGetPref(MAP_PREF_TEX_QUALITY), 2u);
    MapSetPref(MAP_PREF_VIS_DEBUG, 1);
    EXPECT_EQ(MapGetPref(MAP_PREF_VIS_DEBUG), 1u);
    MapSetPref(9, 1);  // ignored
    MapSetPref(MAP_PREF_VIS_DEBUG, 0);
    MapSetPref(MAP_PREF_REFLECTIONS, 0);
    MapSetPref(MAP_PREF_TEX_QUALITY, 0);
}

TEST_F(MapFrontTest, CubeMapsOfOtherKindsAreNone) {
    for (uint32_t kind : {0u, 1u, 2u}) EXPECT_EQ(MapGetCubeMap(kind), nullptr) << kind;
    DropCurrentMap();
    EXPECT_EQ(MapGetCubeMap(1), nullptr);
}

TEST_F(MapFrontTest, SuspendPausesAndResumeRestores) {
    MapSuspend();
    EXPECT_EQ(m_map->suspended, 1u);
    EXPECT_EQ(TrnGetBudget(m_map->terrain), 1u);
    EXPECT_EQ(PrIsActive(m_map->props), 0u);
    EXPECT_EQ(ZnIsActive(m_map->zones), 0u);
    EXPECT_EQ(m_map->sound->nearest.enabled, 0u);
    MapEnableTerrainUpdate(0);
    MapResume();
    EXPECT_EQ(m_map->suspended, 0u);
    EXPECT_EQ(TrnGetBudget(m_map->terrain), 0u);
    EXPECT_EQ(m_map->terrain->front.stopped, 0u);
    EXPECT_EQ(PrIsActive(m_map->props), 1u);
    EXPECT_EQ(ZnIsActive(m_map->zones), 1u);
    EXPECT_EQ(m_map->sound->nearest.enabled, 1u);
    // Without a map both do nothing.
    DropCurrentMap();
    MapSuspend();
    MapResume();
}

TEST_F(MapFrontTest, ElementSizes) {
    MathVec2 size;
    MapGetElementSize(&size, 0);
    EXPECT_EQ(size.x, 3072.0f);
    EXPECT_EQ(size.y, 3072.0f);
    MapGetElementSize(&size, 1);
    EXPECT_EQ(size.x, 96.0f);
    EXPECT_EQ(size.y, 96.0f);
}

TEST(MapResampleMaskTest, ThreeByThreeCentreOntoFourByFour) {
    const uint32_t src[2] = {3, 3}, dst[2] = {4, 4};
    const uint8_t mask[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    uint16_t out[16];
    MapResampleMask(src, mask, dst, out);
    // Each middle pixel has a quarter of its area (2 x 2 of 3 x 3 units) in the centre
    // cell: c = (4 + 1024) / 9 = 114, red (114 x 15 + 128) >> 8 = 7. No pixel lies wholly
    // inside the centre, so none is full red; the corners and edges see none of it.
    const uint16_t expected[16] = {0, 0, 0, 0, 0, 7 << 11, 7 << 11, 0, 0, 7 << 11, 7 << 11, 0, 0, 0, 0, 0};
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    // Equal sizes copy the mask as full red.
    uint16_t same[4];
    const uint32_t two[2] = {2, 2};
    const uint8_t diagonal[4] = {1, 0, 0, 3};
    MapResampleMask(two, diagonal, two, same);
    EXPECT_EQ(same[0], 0x7800);
    EXPECT_EQ(same[1], 0);
    EXPECT_EQ(same[3], 0x7800);
    // Two cells onto eight pixels: wholly inside the blocked cell is full red 15.
    const uint32_t wide[2] = {2, 1}, eight[2] = {8, 4};
    const uint8_t half[2] = {1, 0};
    uint16_t big[32];
    MapResampleMask(wide, half, eight, big);
    EXPECT_EQ(big[0], 15 << 11);
    EXPECT_EQ(big[7], 0);
}

TEST(MapBloatTerrainTextureTest, AnUnreadableImageFailsAndKeepsTheOutput) {
    const uint8_t junk[64] = {1, 2, 3};
    Array<uint8_t> out;
    out.Add(9);
    CLogCapture log;
    EXPECT_FALSE(MapBloatTerrainTexture(sizeof(junk), junk, &out));
    EXPECT_EQ(out.Count(), 1u);
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace

namespace {

TEST(MapFrontNoMapTest, GroundIsAtZeroWithoutAMap) {
    MapTest::DropCurrentMap();
    float altitude = 5.0f;
    EXPECT_EQ(MapQueryAltitude({10.0f, 10.0f, 0, 0}, 1.0f, &altitude, nullptr), 0);
    EXPECT_EQ(altitude, 0.0f);
    EXPECT_EQ(MapGetTerrainAltitude({10.0f, 10.0f}, 1.0f), 0.0f);
    float fraction = 0.0f;
    const float p[3] = {0, 0, 0}, q[3] = {1, 0, 0};
    EXPECT_EQ(MapQueryLine(p, q, 0x10, &fraction, 0.0f), 0);
    EXPECT_EQ(fraction, 1.0f);
}

}  // namespace

namespace {

TEST_F(MapFrontTest, ForwardsToTheComponents) {
    // Unknown prop ids change nothing (and stop nothing).
    const uint32_t record[4] = {1, 2, 3, 4};
    MapSetPropState(77, 1);
    MapPropSetTextureCallback(77, 1, nullptr);
    MapSetPropAnimation(77, 2, 3);
    MapSetPropColor(77, record);
    MapSetPropValue(77, 4, 5);
    MapSetPropPlaneEnabled(77, 1, 0);
    EnvLightGroup zone, global;
    MapGetLightGroup(0, &zone);
    MapGetLightGroup(1, &global);
    EXPECT_EQ(zone.lightColour, global.lightColour);
    EXPECT_DEATH(MapGetLightGroup(2, &zone), "No valid case for switch variable 'type'");
    m_map->water->level = 12.5f;
    EXPECT_EQ(MapGetWaterLevel(), 12.5f);
    uint32_t count = 0;
    EXPECT_NE(MapGetTileSurfaces(&count), nullptr);
    EXPECT_EQ(count, m_map->terrain->mapMgr.tileSurfaces.Count());
}

}  // namespace

namespace {

TEST_F(MapFrontTest, PositionsThatAreNoNumberAnswerForTheMapsCorner) {
    // (x0 + 1, y0 + 1): in the south-west corner's cell, level at -321.
    for (uint32_t y = 63; y <= 64; ++y)
        for (uint32_t x = 0; x <= 1; ++x) SetHeight(m_map, x, y, -321.0f);
    MapTestResetLogThrottle();
    CLogCapture log;
    EXPECT_EQ(MapGetTerrainAltitude({NAN, NAN}, 1.0f), -321.0f);
    EXPECT_EQ(log.Take().size(), 1u);
}

}  // namespace
