#include "Game/Ui/Game/GmCamInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Game/Ui/Game/GmCamRigTerrain.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmCamNeighbours.h"

namespace {

constexpr float PI = 3.1415927f;

float Degrees(float d) { return d * PI / 180.0f; }

struct PitchCase {
    float distance, pitch;
};

// A synthetic terrain: corner heights on a grid, read by the clearance through its callback.
struct Grid {
    uint32_t columns, rows;
    std::vector<float> heights;
    float At(uint32_t c, uint32_t r) const { return heights[r * (columns + 1) + c]; }
};

float GridHeight(const void* user, uint32_t column, uint32_t row) {
    return ((const Grid*)user)->At(column, row);
}

// Where a sphere dropped straight down first touches the terrain, found the slow way: the
// lowest centre height over dense samples of every triangle of the whole grid (the triangle's
// point q holds the sphere up to q.z - sqrt(R^2 - horizontal distance^2)).
float BruteRestingZ(const Grid& grid, const MathRect& rect, float x, float y, float radius) {
    float best = HUGE_VALF;
    constexpr int STEPS = 300;
    for (uint32_t r = 0; r < grid.rows; ++r) {
        for (uint32_t c = 0; c < grid.columns; ++c) {
            const float x0 = rect.x0 + 96.0f * c, y0 = rect.y1 - 96.0f * r;
            const MathVec3 v00 = {x0, y0, grid.At(c, r)}, v01 = {x0 + 96, y0, grid.At(c + 1, r)};
            const MathVec3 v10 = {x0, y0 - 96, grid.At(c, r + 1)}, v11 = {x0 + 96, y0 - 96, grid.At(c + 1, r + 1)};
            const MathVec3 tris[2][3] = {{v00, v01, v10}, {v10, v01, v11}};
            for (const auto& t : tris) {
                for (int i = 0; i <= STEPS; ++i) {
                    for (int j = 0; i + j <= STEPS; ++j) {
                        const float u = (float)i / STEPS, v = (float)j / STEPS, w = 1.0f - u - v;
                        const float qx = w * t[0].x + u * t[1].x + v * t[2].x;
                        const float qy = w * t[0].y + u * t[1].y + v * t[2].y;
                        const float qz = w * t[0].z + u * t[1].z + v * t[2].z;
                        const float h2 = (qx - x) * (qx - x) + (qy - y) * (qy - y);
                        if (h2 > radius * radius) continue;
                        best = std::fmin(best, qz - std::sqrt(radius * radius - h2));
                    }
                }
            }
        }
    }
    return best;
}

void Level(GmCamState& s, float distance, float pitch) {
    s.pitchMode = 1;
    s.distance = s.targetDistance = distance;
    s.pitch = s.targetPitch = pitch;
    s.fov = s.fovTarget = 1.0f;
}

}  // namespace

TEST(GmCamRig, PitchCurveRunsFromNearToFarPitch) {
    const GmCamState s;
    const PitchCase cases[] = {{10.0f, Degrees(-22.5f)}, {25.0f, Degrees(-22.5f)}, {900.0f, Degrees(30.0f)},
                               {2000.0f, Degrees(30.0f)}};
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(GmCamPitchForDistance(s, c.distance), c.pitch, 1e-6f);
    }
    // It rises fast at first: half way up well before half the distance.
    EXPECT_GT(GmCamPitchForDistance(s, 200.0f), Degrees(3.75f));
}

TEST(GmCamRig, AnglesInterpolateTheShortWayAcrossPi) {
    const float result = GmCamAngleLerp(Degrees(-179.0f), Degrees(179.0f), 1.0f, 0.5f, nullptr);
    EXPECT_NEAR(std::fabs(result), PI, 1e-4f);  // through 180°, not through 0°
    float delta = 0.0f;
    GmCamAngleLerp(Degrees(179.0f), Degrees(-179.0f), 1.0f, 0.5f, &delta);
    EXPECT_NEAR(delta, Degrees(1.0f), 1e-4f);
    // Far-off angles are brought back first.
    EXPECT_NEAR(GmCamAngleLerp(Degrees(720.0f + 10.0f), Degrees(10.0f), 1.0f, 1.0f, nullptr), Degrees(10.0f), 1e-4f);
}

TEST(GmCamRig, TheSmootherSnapsAt500UnitsAndGlidesBelow) {
    GmCamSmoother s;
    s.current = s.last = {0.0f, 0.0f, 0.0f};
    GmCamSmootherUpdate(s, 0.05f, HUGE_VALF, 10.0f, {500.0f, 0.0f, 0.0f}, true);
    EXPECT_FLOAT_EQ(s.current.x, 500.0f);
    s.current = s.last = {0.0f, 0.0f, 0.0f};
    GmCamSmootherUpdate(s, 0.05f, HUGE_VALF, 10.0f, {499.0f, 0.0f, 0.0f}, true);
    EXPECT_FLOAT_EQ(s.current.x, 249.5f);  // half way at 10 a second over 0.05 s
    EXPECT_FLOAT_EQ(s.last.x, 499.0f);
    // A speed limit holds the step to speed x time.
    s.current = s.last = {0.0f, 0.0f, 0.0f};
    GmCamSmootherUpdate(s, 0.05f, 100.0f, 10.0f, {400.0f, 0.0f, 0.0f}, true);
    EXPECT_NEAR(s.current.x, 5.0f, 0.05f);
}

TEST(GmCamRig, WaterLiftsCameraMirrorAndLookAtPoint) {
    FakeGmCamReset();
    GmCamState s;
    Level(s, 50.0f, -0.2f);
    s.flags = GM_CAM_FLAG_NO_TERRAIN | GM_CAM_FLAG_NO_COLLISION;
    GmCamSolve(s, 0.1f, GM_CAM_BASE_RATE, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f}, 1.0f);
    // The look-at point at z 0 is first raised to -20; the camera below it then sits at
    // -20 + 50 sin 0.2 and lifts all three by as much as it lies under the water line.
    const float lift = 50.0f * std::sin(0.2f);
    EXPECT_NEAR(s.position.current.z, -20.0f, 1e-3f);
    EXPECT_NEAR(s.mirror.current.z, -20.0f, 1e-3f);
    EXPECT_NEAR(s.lookAt.current.z, -20.0f - lift, 1e-3f);
}

TEST(GmCamRig, TheSphereSweepMatchesABruteForceSweep) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> height(-60.0f, 60.0f);
    Grid grid = {6, 5, {}};
    for (uint32_t i = 0; i < (grid.columns + 1) * (grid.rows + 1); ++i) grid.heights.push_back(-200.0f + height(random));
    const MathRect rect = {1000.0f, 2000.0f, 1000.0f + 96.0f * 6, 2000.0f + 96.0f * 5};
    const GmCamTerrainGrid terrain = {rect, grid.columns, grid.rows, GridHeight, &grid};
    std::uniform_real_distribution<float> px(rect.x0, rect.x1), py(rect.y0, rect.y1);
    for (int i = 0; i < 40; ++i) {
        const float x = px(random), y = py(random);
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        const float rest = BruteRestingZ(grid, rect, x, y, 50.0f);
        // A camera deep under the terrain rises to where the sphere rests on it.
        const MathVec3 lifted = GmCamTerrainClearanceOn(terrain, {x, y, 0.0f}, 50.0f);
        EXPECT_NEAR(lifted.z, rest, 1.0f);
        EXPECT_EQ(lifted.x, x);
        // One already clear of it stays.
        const MathVec3 clear = GmCamTerrainClearanceOn(terrain, {x, y, rest - 5.0f}, 50.0f);
        EXPECT_EQ(clear.z, rest - 5.0f);
    }
    // Off the map nothing moves.
    const MathVec3 off = GmCamTerrainClearanceOn(terrain, {rect.x0 - 1.0f, 2100.0f, 0.0f}, 50.0f);
    EXPECT_EQ(off.z, 0.0f);
}

TEST(GmCamRig, TheMapGridLiftsTheCameraOutOfTheTerrain) {
    FakeGmCamReset();
    g_fakeGmCam.rect = {0.0f, 0.0f, 96.0f * 4, 96.0f * 4};
    g_fakeGmCam.columns = g_fakeGmCam.rows = 4;
    g_fakeGmCam.heights.assign(25, -300.0f);  // level ground 300 units up
    const MathVec3 lifted = GmCamTerrainClearance({200.0f, 200.0f, -100.0f}, 50.0f);
    EXPECT_NEAR(lifted.z, -350.0f, 1e-3f);
    FakeGmCamReset();
}

// Map data may give no profile (a segment off the terrain): the pitch stays and one line is
// logged until a profile comes again.
TEST(GmCamRig, AProfileOfFewerThanTwoPointsKeepsThePitch) {
    FakeGmCamReset();
    g_fakeGmCam.rect = {-5000.0f, -5000.0f, 5000.0f, 5000.0f};
    g_fakeGmCam.profile = {{0.0f, 0.0f, -500.0f}};
    CLogCapture log;
    GmCamState s;
    Level(s, 300.0f, 0.2f);
    s.flags = GM_CAM_FLAG_NO_COLLISION;
    for (int i = 0; i < 3; ++i) GmCamSolve(s, 0.1f, GM_CAM_BASE_RATE, {0.0f, 0.0f, -100.0f}, {1.0f, 0.0f}, 1.0f);
    EXPECT_GE(g_fakeGmCam.profileQueries, 2u);
    EXPECT_NEAR(s.position.current.z, -100.0f - 300.0f * std::sin(0.2f), 1e-3f);
    EXPECT_EQ(log.Lines().size(), 1u);
    // A profile whose distances go back where it reaches the camera keeps the pitch too.
    log.Take();
    g_fakeGmCam.profile = {{0.0f, 0.0f, -100.0f}, {-250.0f, 0.0f, -100.0f}, {-100.0f, 0.0f, -500.0f}};
    GmCamSolve(s, 0.1f, GM_CAM_BASE_RATE, {0.0f, 0.0f, -100.0f}, {1.0f, 0.0f}, 1.0f);
    EXPECT_NEAR(s.position.current.z, -100.0f - 300.0f * std::sin(0.2f), 1e-3f);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines()[0].find("goes back"), std::string::npos);
    // A profile that rises into the sight line lifts the camera.
    g_fakeGmCam.profile = {{0.0f, 0.0f, -100.0f}, {-150.0f, 0.0f, -400.0f}, {-300.0f, 0.0f, -100.0f}};
    GmCamSolve(s, 0.1f, GM_CAM_BASE_RATE, {0.0f, 0.0f, -100.0f}, {1.0f, 0.0f}, 1.0f);
    EXPECT_LT(s.position.current.z, -100.0f - 300.0f * std::sin(0.2f) - 50.0f);
    FakeGmCamReset();
}
