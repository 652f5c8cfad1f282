#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "TrnBulletField.h"

// Rays and segments against the terrain's full-resolution surface, checked against the
// peer physics library's height field over the same heights.

namespace {

// 2 x 2 chunks: x 0..6144, y 0..6144; vertex (i, j) at (96 i, 6144 - 96 j).
class TrnRayTest : public ::testing::Test {
protected:
    void Make(uint32_t flags, float (*height)(uint32_t, uint32_t)) {
        const MathRect rect = {0, 0, 2 * TRN_CHUNK_WORLD, 2 * TRN_CHUNK_WORLD};
        m_t = TrnCreate(&rect, flags);
        ASSERT_NE(m_t, nullptr);
        for (uint32_t y = 0; y <= 64; ++y)
            for (uint32_t x = 0; x <= 64; ++x) m_t->mapMgr.heights.At(x, y) = height(x, y);
        TrnMapComputeAllChunkRanges(&m_t->mapMgr);
    }
    void TearDown() override {
        if (m_t) TrnDestroy(m_t);
    }
    TrnTerrain* m_t = nullptr;
};

// Hills from -600 (high) to 0, no overhangs.
float Hills(uint32_t x, uint32_t y) {
    return -300.0f - 200.0f * std::sin(0.21f * (float)x) * std::cos(0.17f * (float)y) -
           100.0f * std::sin(0.05f * (float)(x + 2 * y));
}
float Flat(uint32_t, uint32_t) { return -100.0f; }
float Below(uint32_t, uint32_t) { return 50.0f; }  // under the sea level: z grows downwards

TEST_F(TrnRayTest, RaysFromTheSkyHitWhereThePeerHeightFieldDoes) {
    Make(0, Hills);
    const TrnBulletField peer(m_t);
    std::mt19937 rng(83);
    std::uniform_real_distribution<float> xy(-1000.0f, 7144.0f), slope(-1.5f, 1.5f), lift(-3000.0f, -700.0f);
    uint32_t hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const MathVec3 from = {xy(rng), xy(rng), lift(rng)};
        MathVec3 dir = {slope(rng), slope(rng), 1.0f};
        MathNormalize3(&dir);
        const float reach = 12000.0f;
        const MathVec3 to = {from.x + dir.x * reach, from.y + dir.y * reach, from.z + dir.z * reach};
        float t = -1.0f, peerT = -1.0f;
        const bool ours = TrnQueryIntersectSegment(m_t, from, to, &t) != 0;
        const bool theirs = peer.Cast(from, to, &peerT);
        SCOPED_TRACE(::testing::Message() << "ray " << i << " from " << from.x << ", " << from.y << ", " << from.z);
        ASSERT_EQ(ours, theirs);
        if (!ours) continue;
        ++hits;
        EXPECT_NEAR(t * reach, peerT * reach, 0.5f);
        float distance = 1e9f;  // held to 40000, far beyond the segment
        ASSERT_EQ(TrnQueryIntersectRay(m_t, from, dir, &distance), 1);
        EXPECT_NEAR(distance, t * reach, 0.5f);
    }
    EXPECT_GT(hits, 800u);
}

TEST_F(TrnRayTest, ARayFromBelowFindsNothing) {
    Make(0, Hills);
    for (const MathVec3 dir : {MathVec3{0.0f, 0.0f, 1.0f}, MathVec3{0.0f, 0.0f, -1.0f}}) {
        float distance = 5000.0f;
        EXPECT_EQ(TrnQueryIntersectRay(m_t, {3000.0f, 3000.0f, 100.0f}, dir, &distance), 0);
        EXPECT_EQ(distance, 5000.0f);
    }
    // The same ray from above hits.
    float distance = 5000.0f;
    EXPECT_EQ(TrnQueryIntersectRay(m_t, {3000.0f, 3000.0f, -1000.0f}, {0.0f, 0.0f, 1.0f}, &distance), 1);
}

TEST_F(TrnRayTest, RaysAreCutAt40000) {
    Make(0, Flat);
    // Flat ground at z = -100, reached 30000 or 50000 units down a steep ray.
    for (const float height : {30000.0f, 50000.0f}) {
        const MathVec3 start = {3072.0f, 3072.0f, -100.0f - height};
        float distance = 1e6f;
        const int hit = TrnQueryIntersectRay(m_t, start, {0.0f, 0.0f, 1.0f}, &distance);
        SCOPED_TRACE(height);
        EXPECT_EQ(hit, height < 40000.0f ? 1 : 0);
        if (hit) {
            EXPECT_NEAR(distance, height, 0.01f * height);
        }
    }
    // A shorter limit of the caller's is kept.
    float distance = 20000.0f;
    EXPECT_EQ(TrnQueryIntersectRay(m_t, {3072.0f, 3072.0f, -30100.0f}, {0.0f, 0.0f, 1.0f}, &distance), 0);
}

// With the sea-level flag the ground plane z = 0 is ground only inside the map rectangle.
TEST_F(TrnRayTest, TheGroundPlaneCountsOnlyInsideTheMap) {
    Make(TRN_FLAG_CLAMP_ZERO, Below);
    struct Case {
        MathVec3 from, to;
        int hit;
        float t;
    };
    const Case cases[] = {
        {{3000.0f, 3000.0f, -100.0f}, {3000.0f, 3000.0f, 100.0f}, 1, 0.5f},     // the plane, above ground at 50
        {{-100.0f, 3000.0f, -100.0f}, {-300.0f, 3000.0f, 100.0f}, 0, 0.0f},     // crosses z = 0 west of the map
        {{-100.0f, 3000.0f, -100.0f}, {100.0f, 3000.0f, 100.0f}, 1, 0.5f},      // enters, crosses z = 0 at x = 0
        {{3000.0f, 6144.0f + 50.0f, -100.0f}, {3000.0f, 6144.0f + 10.0f, 100.0f}, 0, 0.0f},  // north of it
        {{3000.0f, 3000.0f, 20.0f}, {3000.0f, 3000.0f, 100.0f}, 1, 0.375f},     // below z = 0: the ground at 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x << ", " << c.from.y << ", " << c.from.z);
        float t = -1.0f;
        EXPECT_EQ(TrnQueryIntersectSegment(m_t, c.from, c.to, &t), c.hit);
        EXPECT_NEAR(t, c.t, 1e-3f);
    }
    // Without the flag the first segment reaches the ground at 50.
    TrnDestroy(m_t);
    Make(0, Below);
    float t = -1.0f;
    EXPECT_EQ(TrnQueryIntersectSegment(m_t, cases[0].from, cases[0].to, &t), 1);
    EXPECT_NEAR(t, 0.75f, 1e-3f);
}

// A segment down onto a cell's diagonal meets the shared edge, whichever triangle answers.
TEST_F(TrnRayTest, ASegmentOntoTheDiagonalMeetsTheSharedEdge) {
    Make(0, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? -200.0f : -40.0f * (float)(x % 3) - 7.0f * (float)y; });
    // Cell (10, 20): its diagonal runs from the north-east corner (1056, 4224) to the
    // south-west one (960, 4128), both at -200.
    float t = -1.0f;
    ASSERT_EQ(TrnQueryIntersectSegment(m_t, {1000.0f, 4168.0f, -2000.0f}, {1000.0f, 4168.0f, 1000.0f}, &t), 1);
    EXPECT_NEAR(-2000.0f + 3000.0f * t, -200.0f, 0.01f);
}

// A vertical segment tests the one cell under it.
TEST_F(TrnRayTest, AVerticalSegmentHitsTheGroundUnderIt) {
    Make(0, Hills);
    const uint32_t i = 40, j = 13;  // a north-west corner of a cell
    const float x = 96.0f * (float)i + 30.0f, y = 6144.0f - 96.0f * (float)j - 10.0f;  // in its NW triangle
    const float nw = m_t->mapMgr.heights.At(i, j), ne = m_t->mapMgr.heights.At(i + 1, j),
                sw = m_t->mapMgr.heights.At(i, j + 1);
    const float ground = nw + (30.0f / 96.0f) * (ne - nw) + (10.0f / 96.0f) * (sw - nw);
    float t = -1.0f;
    ASSERT_EQ(TrnQueryIntersectSegment(m_t, {x, y, -2000.0f}, {x, y, 2000.0f}, &t), 1);
    EXPECT_NEAR(-2000.0f + 4000.0f * t, ground, 0.05f);
    // Off the terrain it misses, and a segment that stops above the ground too.
    EXPECT_EQ(TrnQueryIntersectSegment(m_t, {-50.0f, y, -2000.0f}, {-50.0f, y, 2000.0f}, &t), 0);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(TrnQueryIntersectSegment(m_t, {x, y, -2000.0f}, {x, y, ground - 1.0f}, &t), 0);
}

}  // namespace
