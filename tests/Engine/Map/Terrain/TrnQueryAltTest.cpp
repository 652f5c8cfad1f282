#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// A terrain of 2 x 2 chunks: x 0..6144, y 0..6144; sample (i, j) at (96 i, 6144 - 96 j).
class TrnQueryAltTest : public ::testing::Test {
protected:
    void Make(uint32_t flags) {
        MathRect rect = {0, 0, 2 * TRN_CHUNK_WORLD, 2 * TRN_CHUNK_WORLD};
        m_t = TrnCreate(&rect, flags);
        ASSERT_NE(m_t, nullptr);
    }
    void TearDown() override {
        if (m_t) TrnDestroy(m_t);
    }
    void Heights(float (*f)(uint32_t, uint32_t)) {
        for (uint32_t y = 0; y <= 64; ++y)
            for (uint32_t x = 0; x <= 64; ++x) m_t->mapMgr.heights.At(x, y) = f(x, y);
    }
    TrnTerrain* m_t = nullptr;
};

TEST_F(TrnQueryAltTest, ACircleOffTheTerrainMeetsNothing) {
    Make(0);
    float altitude = 123.0f;
    MathVec3 normal = {1, 1, 1};
    EXPECT_EQ(TrnQueryAltitude(m_t, {-500.0f, 3000.0f, 100.0f}, &altitude, &normal), 0);
    EXPECT_EQ(altitude, 0.0f);
    altitude = 123.0f;
    EXPECT_EQ(TrnQueryAltitudeLod(m_t, {3000.0f, 7000.0f, 100.0f}, &altitude), 0);
    EXPECT_EQ(altitude, 0.0f);
    // Reaching in over the edge it meets the ground (flat at -100).
    EXPECT_EQ(TrnQueryAltitude(m_t, {-50.0f, 3000.0f, 100.0f}, &altitude, &normal), 1);
    EXPECT_EQ(altitude, -100.0f);
    EXPECT_FLOAT_EQ(normal.z, -1.0f);
}

TEST_F(TrnQueryAltTest, ARadiusOfZeroCountsAsOne) {
    Make(0);
    Heights([](uint32_t x, uint32_t y) { return -10.0f * (float)x - 5.0f * (float)y; });
    float a0, a1;
    MathVec3 n0, n1;
    ASSERT_EQ(TrnQueryAltitude(m_t, {1000.0f, 2000.0f, 0.0f}, &a0, &n0), 1);
    ASSERT_EQ(TrnQueryAltitude(m_t, {1000.0f, 2000.0f, 1.0f}, &a1, &n1), 1);
    EXPECT_EQ(a0, a1);
    EXPECT_EQ(n0.x, n1.x);
    // One unit around the centre on the plane z = -10 x / 96 + 5 (y - 6144) / 96.
    const float centre = -10.0f * 1000.0f / 96.0f - 5.0f * (6144.0f - 2000.0f) / 96.0f;
    EXPECT_NEAR(a0, centre - std::sqrt(125.0f) / 96.0f, 1e-3f);
}

TEST_F(TrnQueryAltTest, GroundBelowTheSeaAnswersTheSeaWithTheFlag) {
    for (uint32_t flags : {0u, TRN_FLAG_CLAMP_ZERO}) {
        Make(flags);
        Heights([](uint32_t, uint32_t) { return 50.0f; });  // below 0: z grows downward
        float altitude;
        MathVec3 normal;
        EXPECT_EQ(TrnQueryAltitude(m_t, {3000.0f, 3000.0f, 200.0f}, &altitude, &normal), 1);
        EXPECT_EQ(altitude, flags ? 0.0f : 50.0f);
        EXPECT_EQ(normal.x, 0.0f);
        EXPECT_FLOAT_EQ(normal.z, -1.0f);
        TrnDestroy(m_t);
        m_t = nullptr;
    }
}

// Inside one triangle of a sloped plane the highest point lies on the circle's rim, along the
// steepest rise: z(centre) - r |grad z|.
TEST_F(TrnQueryAltTest, ACircleInsideOneSlopedTriangleAnswersItsRim) {
    Make(0);
    Heights([](uint32_t x, uint32_t y) { return -(float)(x * 30 + y * 20) + (float)(x * y % 7); });
    // Cell (10, 10): north-west sample (10, 10) at (960, 5184); its first triangle (NW, NE, SW).
    const float z00 = m_t->mapMgr.heights.At(10, 10), z10 = m_t->mapMgr.heights.At(11, 10),
                z01 = m_t->mapMgr.heights.At(10, 11);
    const float cx = 960.0f + 20.0f, cy = 5184.0f - 20.0f, r = 8.0f;
    const float gx = (z10 - z00) / 96.0f, gy = -(z01 - z00) / 96.0f;  // dz per unit east and north
    const float centre = z00 + gx * 20.0f + gy * -20.0f;
    float altitude;
    MathVec3 normal;
    ASSERT_EQ(TrnQueryAltitude(m_t, {cx, cy, r}, &altitude, &normal), 1);
    EXPECT_NEAR(altitude, centre - r * std::sqrt(gx * gx + gy * gy), 1e-3f);
    EXPECT_LT(normal.z, 0.0f);
}

// A peak vertex inside the circle is the highest point even when both its edges leave it.
TEST_F(TrnQueryAltTest, APeakInsideTheCircleIsFound) {
    Make(0);
    Heights([](uint32_t x, uint32_t y) { return x == 20 && y == 20 ? -500.0f : -100.0f; });
    float altitude;
    ASSERT_EQ(TrnQueryAltitude(m_t, {1920.0f, 6144.0f - 1920.0f, 40.0f}, &altitude, nullptr), 1);
    EXPECT_EQ(altitude, -500.0f);
}

// The drawn meshes of full-resolution chunks are the full-resolution triangles; a chunk not
// yet triangulated runs terrain tasks first.
TEST_F(TrnQueryAltTest, TheDrawnMeshQueryWaitsForTheChunkAndMatchesFullResolution) {
    const uint32_t quality = TrnGetPref(TRN_PREF_TEX_QUALITY);
    TrnSetPref(TRN_PREF_TEX_QUALITY, 0);
    Make(0);
    TrnSetPref(TRN_PREF_TEX_QUALITY, quality);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> h(-300.0f, 0.0f);
    for (uint32_t y = 0; y <= 64; ++y)
        for (uint32_t x = 0; x <= 64; ++x) m_t->mapMgr.heights.At(x, y) = h(rng);
    const MathVec3 eye = {1536.0f, 6144.0f - 1536.0f, -200.0f};  // over chunk (0, 0)
    TrnUpdateFrame(m_t, eye, eye, 0);
    const uint32_t c[2] = {0, 0};
    ASSERT_TRUE(TrnChunkMgrGet(&m_t->chunkMgr, c)->FlagTest(CHUNK_FLAG_NEW));
    float lod, full;
    ASSERT_EQ(TrnQueryAltitudeLod(m_t, {1000.0f, 5000.0f, 300.0f}, &lod), 1);
    const TrnChunk* chunk = TrnChunkMgrGet(&m_t->chunkMgr, c);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_NEW));
    ASSERT_TRUE(chunk->FlagTest(CHUNK_FLAG_NEAREST));
    while (m_t->tasks.total) TrnUpdateFlush(m_t);
    std::uniform_real_distribution<float> p(100.0f, 3000.0f), r(0.0f, 400.0f);
    for (uint32_t i = 0; i < 200; ++i) {
        const MathCircle circle = {p(rng), 6144.0f - p(rng), r(rng)};
        ASSERT_EQ(TrnQueryAltitudeLod(m_t, circle, &lod), 1);
        ASSERT_EQ(TrnQueryAltitude(m_t, circle, &full, nullptr), 1);
        EXPECT_NEAR(lod, full, 1e-2f) << circle.x << "," << circle.y << " r " << circle.radius;
    }
}

}  // namespace
