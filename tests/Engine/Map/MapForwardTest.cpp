// The map front end's forwarders to the terrain, the path finder, the props and the
// environment, over a current map whose terrain the test shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapMission.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "MapWorldKit.h"

using namespace MapTest;

namespace {

// 64 x 64 cells of 96 units from (-3072, -3072); cell column u lies at x = -3072 + 96 u,
// row v at y = 3072 - 96 v.
class MapForwardTest : public ::testing::Test {
protected:
    void SetUp() override { m_map = MakeCurrentMap(6144.0f); }
    void TearDown() override { DropCurrentMap(); }
    MapData* m_map = nullptr;
};

MathVec2 AtCell(float u, float v) { return {-3072.0f + 96.0f * u, 3072.0f - 96.0f * v}; }

TEST_F(MapForwardTest, TerrainLineFollowsTheGroundAcrossCellEdgesAndDiagonals) {
    // A plane rising to the east and to the south: exact on either triangle of a cell.
    SetHeights(m_map, [](uint32_t x, uint32_t y) { return -10.0f * (float)x - 3.0f * (float)y; });
    Array<MathVec3> points;
    // Along row 10.5 from column 10.5 to 12.5: edges at 11 and 12, diagonals (u + v whole)
    // at 11.5, both ends.
    ASSERT_EQ(MapQueryTerrainLine(AtCell(10.5f, 10.5f), AtCell(12.5f, 10.5f), &points), 5u);
    ASSERT_EQ(points.Count(), 5u);
    const float us[5] = {10.5f, 11.0f, 11.5f, 12.0f, 12.5f};
    for (uint32_t i = 0; i < 5; ++i) {
        const MathVec2 want = AtCell(us[i], 10.5f);
        EXPECT_FLOAT_EQ(points[i].x, want.x) << i;
        EXPECT_FLOAT_EQ(points[i].y, want.y) << i;
        EXPECT_NEAR(points[i].z, -10.0f * us[i] - 3.0f * 10.5f, 1e-3f) << i;
    }
    // Backwards the order turns round; a point gives itself.
    ASSERT_EQ(MapQueryTerrainLine(AtCell(12.5f, 10.5f), AtCell(10.5f, 10.5f), &points), 5u);
    EXPECT_FLOAT_EQ(points[0].x, AtCell(12.5f, 0).x);
    ASSERT_EQ(MapQueryTerrainLine(AtCell(3.25f, 4.5f), AtCell(3.25f, 4.5f), &points), 1u);
    EXPECT_NEAR(points[0].z, -10.0f * 3.25f - 3.0f * 4.5f, 1e-3f);
}

TEST_F(MapForwardTest, TerrainLineKeepsToTheTerrain) {
    Array<MathVec3> points;
    // Wholly west of the map: nothing.
    EXPECT_EQ(MapQueryTerrainLine({-9000, 0}, {-8000, 0}, &points), 0u);
    EXPECT_EQ(points.Count(), 0u);
    // From off the map into it: it starts at the west edge.
    ASSERT_GT(MapQueryTerrainLine({-5000, 1.0f}, AtCell(2.0f, 32.0f), &points), 0u);
    EXPECT_FLOAT_EQ(points[0].x, -3072.0f);
    EXPECT_FLOAT_EQ(points[points.Count() - 1].x, AtCell(2.0f, 0).x);
    for (uint32_t i = 0; i < points.Count(); ++i) EXPECT_EQ(points[i].z, -100.0f);  // an empty map is flat
    // Numbers that are no numbers give nothing.
    EXPECT_EQ(MapQueryTerrainLine({NAN, 0}, {0, 0}, &points), 0u);
}

// The empty map's ground lies flat at -100 (z grows downwards).
TEST_F(MapForwardTest, RaysAndLinesOfSightMeetTheGround) {
    MathVec3 hit;
    uint32_t plane = 7;
    ASSERT_EQ(MapIntersectRay({500.0f, -700.0f, -1000.0f}, {0.0f, 0.0f, 1.0f}, &hit, &plane), 1);
    EXPECT_EQ(plane, 0u);
    EXPECT_NEAR(hit.z, -100.0f, 0.01f);
    EXPECT_EQ(hit.x, 500.0f);
    // Beyond the pick reach of 25000 nothing is hit.
    EXPECT_EQ(MapIntersectRay({500.0f, -700.0f, -30000.0f}, {0.0f, 0.0f, 1.0f}, &hit, &plane), 0);
    float distance = 2000.0f;
    ASSERT_EQ(MapIntersectTerrain({0.0f, 0.0f, -600.0f}, {0.0f, 0.0f, 1.0f}, &distance), 1);
    EXPECT_NEAR(distance, 500.0f, 0.01f);
    // The terrain blocks a line of sight only when asked (0x10).
    const float p[3] = {100.0f, 100.0f, -1000.0f}, q[3] = {100.0f, 100.0f, 1000.0f};
    float fraction = 1.0f;
    EXPECT_EQ(MapLineTest(p, q, 0, &fraction, 1.0f), 0);
    ASSERT_EQ(MapLineTest(p, q, 0x10, &fraction, 1.0f), 1);
    EXPECT_NEAR(fraction, 0.45f, 1e-4f);
    // No chunk has a light map before the terrain update made one; off the terrain none.
    const uint32_t tile[2] = {3, 4}, off[2] = {64, 0};
    EXPECT_EQ(MapGetLightMap(tile), nullptr);
    EXPECT_EQ(MapGetLightMap(off), nullptr);
}

TEST_F(MapForwardTest, GroundNormalVerticesAndLight) {
    SetHeights(m_map, [](uint32_t x, uint32_t) { return -50.0f * (float)x; });
    MathVec3 normal;
    MapQueryTerrainGeometry({0.0f, 0.0f, 0, 0}, 100.0f, &normal);
    // The ground rises to the east (z falls): its normal leans west of straight up (-z).
    EXPECT_LT(normal.z, 0.0f);
    EXPECT_LT(normal.x, 0.0f);
    EXPECT_NEAR(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z, 1.0f, 2e-3f);  // a fast root
    MapQueryTerrainGeometry({0.0f, 0.0f, 3, 0}, 100.0f, &normal);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_EQ(normal.z, -1.0f);

    TrnSampleRect rect;
    uint32_t centre[2], counts[2];
    EXPECT_EQ(MapQueryVertices({-3072.0f, 2880.0f, -2880.0f, 3072.0f}, 1, &rect, centre, counts), 1u);
    EXPECT_EQ(rect.x0, 0u);
    EXPECT_EQ(rect.y0, 0u);
    EXPECT_EQ(rect.x1, 3u);
    EXPECT_EQ(rect.y1, 3u);
    EXPECT_DEATH(MapQueryVertices({0, 0, 96, 96}, 1, nullptr, centre, counts), "vertexRect");

    m_map->terrain->mapMgr.intensity.At(5, 7) = 77;
    m_map->terrain->mapMgr.intensity.At(64, 64) = 9;
    const uint32_t inside[2] = {5, 7}, past[2] = {500, 9000};
    EXPECT_EQ(MapGetTerrainLight(inside), 77u);
    EXPECT_EQ(MapGetTerrainLight(past), 9u) << "the last vertex";
}

TEST_F(MapForwardTest, PathPropsAndWaterWithoutTheirData) {
    // An empty map has no path data: nothing is known, the path finder is empty, and
    // nothing says it does not match.
    EXPECT_EQ(MapIsPathEmpty(), 1u);
    EXPECT_EQ(MapPathMismatch(), 0);
    EXPECT_EQ(MapIsPathPointKnown({0.0f, 0.0f, 0, 0}), 0u);
    // No prop is met; names past the props are fatal.
    MathVec3 point = {1, 2, 3};
    int32_t index = 5;
    EXPECT_EQ(MapPickProp({0, 0, -500}, {0, 0, 1}, &point, &index), 0);
    EXPECT_EQ(index, -1);
    EXPECT_DEATH(MapGetPropName(0), "propIndex < props->propArray.Count\\(\\)");
    MapCyclePropVisMode();
    EXPECT_EQ(MapGetWaterMode(), EnvGetWaterMode(m_map->environment));
    uint32_t count = 7;
    EXPECT_EQ(MapGetTerrainTileSlots(&count), nullptr);
    EXPECT_EQ(count, 0u);
}

}  // namespace

namespace {

TEST_F(MapForwardTest, MissionStartsOfTheCurrentMap) {
    // A new map's lists hold one zeroed start each.
    m_map->mission.starts[1].Add({10.0f, 20.0f, 0.5f, 7});
    EXPECT_EQ(MapGetMissionStartCount(0), 1u);
    ASSERT_EQ(MapGetMissionStartCount(1), 2u);
    const MapMissionStart* start = MapGetMissionStart(1, 1);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->x, 10.0f);
    EXPECT_EQ(start->value, 7u);
    EXPECT_EQ(MapGetMissionStart(1, 2), nullptr);
    EXPECT_DEATH(MapGetMissionStartCount(3), "type < MAP_MISSION_START_TYPES");
}

}  // namespace
