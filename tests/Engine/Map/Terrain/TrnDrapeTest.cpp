#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnQueryLine.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

// Lines draped over the terrain as drawn.

namespace {

// 2 x 2 chunks: x 0..6144, y 0..6144; vertex (i, j) at (96 i, 6144 - 96 j).
class TrnDrapeTest : public ::testing::Test {
protected:
    void Make(float (*height)(uint32_t, uint32_t)) {
        const MathRect rect = {0, 0, 2 * TRN_CHUNK_WORLD, 2 * TRN_CHUNK_WORLD};
        m_t = TrnCreate(&rect, 0);
        ASSERT_NE(m_t, nullptr);
        for (uint32_t y = 0; y <= 64; ++y)
            for (uint32_t x = 0; x <= 64; ++x) m_t->mapMgr.heights.At(x, y) = height(x, y);
        TrnMapComputeAllChunkRanges(&m_t->mapMgr);
        const MathVec3 eye = {1536.0f, 6144.0f - 1536.0f, -200.0f};
        TrnUpdateFrame(m_t, eye, eye, 0);  // the four chunks, waiting to be triangulated
    }
    void TearDown() override {
        if (m_t) TrnDestroy(m_t);
    }
    // Once the queued work is done, so that no task names the chunk.
    void Drop(uint32_t cx, uint32_t cy) {
        while (m_t->tasks.total) TrnUpdateFlush(m_t);
        const uint32_t c[2] = {cx, cy};
        TrnChunkRelease(&m_t->chunkMgr, c);
    }
    TrnTerrain* m_t = nullptr;
};

float Plane(uint32_t x, uint32_t y) { return -3.0f * (float)x - 5.0f * (float)y; }
float PlaneAt(float x, float y) { return -3.0f * x / 96.0f - 5.0f * (6144.0f - y) / 96.0f; }
float Bumpy(uint32_t x, uint32_t y) {
    std::mt19937 rng(x * 131 + y);
    return std::uniform_real_distribution<float>(-400.0f, 0.0f)(rng);
}

// A line across all four chunks, diagonally: every point on the line and on the ground,
// from the start to the end, each chunk starting where the line enters it.
TEST_F(TrnDrapeTest, ALineFollowsTheGroundAcrossChunks) {
    Make(Plane);
    const MathVec2 from = {500.0f, 5700.0f}, to = {5600.0f, 400.0f};
    Array<MathVec3> v;
    ASSERT_EQ(TrnQueryLineVertices(m_t, from, to, &v), 1u);
    ASSERT_GE(v.Count(), 3u);
    EXPECT_EQ(v[0].x, from.x);
    // The start's altitude is the highest ground within a unit of it.
    EXPECT_NEAR(v[0].z, PlaneAt(from.x, from.y), 0.1f);
    EXPECT_NEAR(v[v.Count() - 1].x, to.x, 0.01f);
    EXPECT_NEAR(v[v.Count() - 1].y, to.y, 0.01f);
    const float dx = to.x - from.x, dy = to.y - from.y, len = std::sqrt(dx * dx + dy * dy);
    float last = -1.0f;
    for (uint32_t i = 1; i < v.Count(); ++i) {
        SCOPED_TRACE(i);
        const float along = ((v[i].x - from.x) * dx + (v[i].y - from.y) * dy) / len;
        const float off = ((v[i].x - from.x) * dy - (v[i].y - from.y) * dx) / len;
        EXPECT_NEAR(off, 0.0f, 0.05f);
        EXPECT_GT(along, last);
        last = along;
        EXPECT_NEAR(v[i].z, PlaneAt(v[i].x, v[i].y), 0.05f);
    }
}

// Over a rough mesh the line gains a point per triangle it enters; successive points are
// never closer than 0.1 in every coordinate.
TEST_F(TrnDrapeTest, EntryPointsCloserThanATenthMerge) {
    Make(Bumpy);
    const MathVec2 from = {100.0f, 3000.0f}, to = {6000.0f, 3200.0f};
    Array<MathVec3> v;
    ASSERT_EQ(TrnQueryLineVertices(m_t, from, to, &v), 1u);
    EXPECT_GT(v.Count(), 60u);  // at least a cell edge every 96 units
    for (uint32_t i = 1; i < v.Count(); ++i) {
        const bool apart = std::fabs(v[i].x - v[i - 1].x) > 0.1f || std::fabs(v[i].y - v[i - 1].y) > 0.1f ||
                           std::fabs(v[i].z - v[i - 1].z) > 0.1f;
        EXPECT_TRUE(apart) << i;
    }
    // The chunk border at x = 3072 is crossed once.
    uint32_t onBorder = 0;
    for (uint32_t i = 0; i < v.Count(); ++i) onBorder += std::fabs(v[i].x - 3072.0f) < 0.1f;
    EXPECT_EQ(onBorder, 1u);
}

TEST_F(TrnDrapeTest, ChunksWithoutGeometryAddNothing) {
    Make(Plane);
    Drop(0, 0);
    // From chunk (0, 0) into chunk (1, 0): the start, then only points east of the border.
    Array<MathVec3> v;
    ASSERT_EQ(TrnQueryLineVertices(m_t, {1000.0f, 5000.0f}, {4000.0f, 5000.0f}, &v), 1u);
    ASSERT_GE(v.Count(), 3u);
    EXPECT_EQ(v[0].x, 1000.0f);
    EXPECT_NEAR(v[0].z, PlaneAt(1000.0f, 5000.0f), 0.1f);
    for (uint32_t i = 1; i < v.Count(); ++i) EXPECT_GE(v[i].x, 3072.0f - 0.01f) << i;
    // Wholly over it: the start alone is too little; the two ends at z = 0 instead.
    v.SetCount(0);
    EXPECT_EQ(TrnQueryLineVertices(m_t, {1000.0f, 5000.0f}, {2000.0f, 4000.0f}, &v), 1u);
    ASSERT_EQ(v.Count(), 2u);
    EXPECT_EQ(v[0].x, 1000.0f);
    EXPECT_EQ(v[0].z, 0.0f);
    EXPECT_EQ(v[1].y, 4000.0f);
    EXPECT_EQ(v[1].z, 0.0f);
}

TEST_F(TrnDrapeTest, ALineThatMissesTheTerrainGivesItsEndsAtZero) {
    Make(Plane);
    Array<MathVec3> v;
    EXPECT_EQ(TrnQueryLineVertices(m_t, {-500.0f, 100.0f}, {100.0f, -500.0f}, &v), 0u);
    ASSERT_EQ(v.Count(), 2u);
    EXPECT_EQ(v[0].x, -500.0f);
    EXPECT_EQ(v[0].z, 0.0f);
    EXPECT_EQ(v[1].y, -500.0f);
    EXPECT_EQ(v[1].z, 0.0f);
}

TEST_F(TrnDrapeTest, TheCallersArrayIsAppendedTo) {
    Make(Plane);
    Array<MathVec3> v;
    v.Add({1.0f, 2.0f, 3.0f});
    ASSERT_EQ(TrnQueryLineVertices(m_t, {1000.0f, 5000.0f}, {1100.0f, 5000.0f}, &v), 1u);
    ASSERT_GE(v.Count(), 3u);
    EXPECT_EQ(v[0].z, 3.0f);
    EXPECT_EQ(v[1].x, 1000.0f);
    EXPECT_EQ(v[v.Count() - 1].x, 1100.0f);
}

}  // namespace
