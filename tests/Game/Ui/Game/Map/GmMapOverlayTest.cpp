#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Game/Ui/Game/Map/GmMapOverlay.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

TEST(GmMapOverlayTest, APlayerOnTheFarEdgeStaysInTheLastTrailCell) {
    const uint32_t map[4] = {100, 200, 100 + 36, 200 + 24};  // 3 x 2 trail cells of 12 pixels
    struct Case {
        MathVec2 player;
        uint32_t column, row;
    } cases[] = {
        {{136.0f, 200.0f}, 2, 1},   // far corner: last column and row, never past
        {{100.0f, 224.0f}, 0, 0},   // the origin corner (y flips)
        {{500.0f, -50.0f}, 2, 1},   // far outside
        {{-500.0f, 900.0f}, 0, 0},
        {{113.0f, 211.0f}, 1, 1},
    };
    for (const Case& c : cases) {
        uint32_t column = 99, row = 99;
        GmMapTrailCell(map, c.player, 3, 2, &column, &row);
        EXPECT_EQ(column, c.column) << c.player.x << "," << c.player.y;
        EXPECT_EQ(row, c.row) << c.player.x << "," << c.player.y;
    }
}

TEST(GmMapOverlayTest, TrailWordsBecomeMarksInMapPixels) {
    const uint32_t map[4] = {10, 20, 34, 44};
    const uint16_t grid[2 * 2] = {0, 0, (uint16_t)(63 | (63 << 6)), 0};
    Array<MathVec2> points;
    GmMapTrailPoints(grid, 2, 2, map, &points);
    ASSERT_EQ(points.Count(), 1u);  // a word of 0 draws nothing
    EXPECT_FLOAT_EQ(points[0].x, 10.0f + 12.0f);
    EXPECT_FLOAT_EQ(points[0].y, 44.0f - 24.0f);
    const uint16_t corner[1] = {0x1000};  // both fields 0, a bit above them: the cell's corner
    points.SetCount(0);
    GmMapTrailPoints(corner, 1, 1, map, &points);
    ASSERT_EQ(points.Count(), 1u);
    EXPECT_FLOAT_EQ(points[0].x, 10.0f);
    EXPECT_FLOAT_EQ(points[0].y, 44.0f);
    std::vector<float> v(4 * 5);
    std::vector<uint16_t> idx(6);
    GmMapTrailQuads(points.Ptr(), 1, v.data(), idx.data());
    EXPECT_EQ(v[0], 6.0f);
    EXPECT_EQ(v[1], -48.0f);
    EXPECT_EQ(v[15], 14.0f);
    EXPECT_EQ(v[16], -40.0f);
    EXPECT_EQ(idx[1], 3);
}

TEST(GmMapOverlayTest, MarkerAPointsOutwardUntilThePlayerIsBeyondIt) {
    const uint32_t map[4] = {0, 0, 200, 200};
    // The marker right of the centre, the player near the centre: it points right (angle 0).
    EXPECT_NEAR(GmMapMarkerAngle({150, 100}, map, {100, 100}), 0.0f, 1e-6f);
    // The player beyond it to the right and above: from the player to the marker.
    const float beyond = GmMapMarkerAngle({150, 100}, map, {190, 60});
    EXPECT_NEAR(beyond, std::atan2(-40.0f, -40.0f), 1e-6f);
    // Map y grows downward: a marker below the centre points down (negative angle).
    EXPECT_NEAR(GmMapMarkerAngle({100, 150}, map, {100, 100}), -PI / 2, 1e-6f);
    const uint32_t invalid[4] = {5, 5, 5, 9};
    EXPECT_EQ(GmMapMarkerAngle({150, 100}, invalid, {0, 0}), 0.0f);
}

TEST(GmMapOverlayTest, TheSpinStaysInZeroToTwoPi) {
    for (float seconds : {0.0f, 0.5f, 8.0f, 16.0f, 17.0f, 1000.5f}) {
        const float a = GmMapMarkerSpin(0.1f, seconds);
        EXPECT_GE(a, 0.0f) << seconds;
        EXPECT_LT(a, 2 * PI) << seconds;
    }
    EXPECT_NEAR(GmMapMarkerSpin(PI, 4.0f), PI / 2, 1e-5f);  // a quarter turn in 4 seconds
}

TEST(GmMapOverlayTest, EdgeFadeTextureWidthAndGeometry) {
    EXPECT_EQ(GmMapEdgeTexel(0), 255);
    EXPECT_EQ(GmMapEdgeTexel(31), 0);
    EXPECT_EQ(GmMapEdgeTexel(1), 255 - 8);
    EXPECT_EQ(GmMapEdgeFadeWidth({0, -100, 100, 0}, {50, -50, 150, 0}), 85.0f);
    EXPECT_EQ(GmMapEdgeFadeWidth({0, -100, 100, 0}, {100, -50, 150, 0}), 16.0f);  // touching only
    std::vector<float> v(GM_MAP_EDGE_VERTICES * GM_MAP_EDGE_VERTEX_FLOATS);
    std::vector<uint16_t> idx(GM_MAP_EDGE_INDICES);
    GmMapViewEdgeGeoset(v.data(), idx.data(), {0, -100, 100, 0}, 10, {-50, -150, 150, 50});
    auto at = [&](uint32_t i, uint32_t f) { return v[i * GM_MAP_EDGE_VERTEX_FLOATS + f]; };
    EXPECT_EQ(at(1, 0), 10.0f);   // the band's inner edge
    EXPECT_EQ(at(1, 3), 31.5f / 32);
    EXPECT_EQ(at(0, 3), 0.5f / 32);
    EXPECT_EQ(at(9, 1), -10.0f);
    EXPECT_EQ(at(15, 0), 150.0f);
    EXPECT_EQ(at(15, 1), -150.0f);
    for (uint16_t i : idx) EXPECT_LT(i, GM_MAP_EDGE_VERTICES);
}

TEST(GmMapOverlayTest, TheMarkerFadesNearThePlayer) {
    EXPECT_EQ(GmMapMarkerNearAlpha({0, 0}, {18, 0}, 200), 100);
    EXPECT_EQ(GmMapMarkerNearAlpha({0, 0}, {0, 0}, 200), 0);
    EXPECT_EQ(GmMapMarkerNearAlpha({0, 0}, {37, 0}, 200), 200);
}

}  // namespace
