#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/HashData.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "support/LogCapture.h"

// The terrain triangles under ground overlays: the triangulation as drawn, whole cells for
// chunks without geometry, the digest that keeps a geoset, and the vertex limit.

namespace {

// 2 x 2 chunks: x 0..6144, y 0..6144; vertex (i, j) at (96 i, 6144 - 96 j).
class TrnOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        const MathRect rect = {0, 0, 2 * TRN_CHUNK_WORLD, 2 * TRN_CHUNK_WORLD};
        m_t = TrnCreate(&rect, 0);
        ASSERT_NE(m_t, nullptr);
        for (uint32_t y = 0; y <= 64; ++y)
            for (uint32_t x = 0; x <= 64; ++x) m_t->mapMgr.heights.At(x, y) = -(float)(x * 3 + y * 5);
        TrnMapComputeAllChunkRanges(&m_t->mapMgr);
        // The update keeps the four chunks; their records wait to be triangulated.
        const MathVec3 eye = {1536.0f, 6144.0f - 1536.0f, -200.0f};
        TrnUpdateFrame(m_t, eye, eye, 0);
    }
    void TearDown() override {
        HandleRelease(HandleOf(m_geoset));
        TrnDestroy(m_t);
    }
    // Chunks left without a record: their geometry is not built.
    void DropChunks() {
        for (uint32_t cy = 0; cy < 2; ++cy)
            for (uint32_t cx = 0; cx < 2; ++cx) {
                const uint32_t c[2] = {cx, cy};
                if (TrnChunkMgrGet(&m_t->chunkMgr, c)) TrnChunkRelease(&m_t->chunkMgr, c);
            }
    }
    uint32_t Circle(float x, float y, float r) {
        uint32_t changed = 7;
        TrnQueryTrianglesInCircle(m_t, {x, y, r}, &m_geoset, &m_digest, &changed);
        return changed;
    }
    std::vector<MathVec3> Vertices() const {
        GrGeoset* g = IGrGeosetFromHandle(m_geoset);
        const uint32_t n = IGrGeosetGetVertexCount(g);
        std::vector<MathVec3> v(n);
        std::vector<uint16_t> indices(IGrGeosetGetIndexCount(g));
        uint32_t vertexBase = 0, indexBase = 0;
        IGrGeosetAppend(g, v.data(), GR_FVF_POSITION, indices.data(), &vertexBase, &indexBase, nullptr, nullptr);
        return v;
    }
    float Height(float x, float y) const {
        return m_t->mapMgr.heights.At((uint32_t)(x / 96.0f), (uint32_t)((6144.0f - y) / 96.0f));
    }
    TrnTerrain* m_t = nullptr;
    HGrGeoset m_geoset = nullptr;
    uint32_t m_digest = 0;
};

TEST_F(TrnOverlayTest, RadiusZeroGivesNoGeosetAndClosesTheOldOne) {
    DropChunks();
    ASSERT_EQ(Circle(1000.0f, 5000.0f, 100.0f), 1u);
    ASSERT_NE(m_geoset, nullptr);
    ASSERT_NE(m_digest, 0u);
    EXPECT_EQ(Circle(1000.0f, 5000.0f, 0.0f), 1u);
    EXPECT_EQ(m_geoset, nullptr);
    EXPECT_EQ(m_digest, 0u);
    // Off the terrain likewise.
    EXPECT_EQ(Circle(-1000.0f, 5000.0f, 100.0f), 1u);
    EXPECT_EQ(m_geoset, nullptr);
}

// Every cell the circle's bounding square overlaps, corners included, as NW, NE, SW and SE,
// NE, SW; the digest is the byte hash of the vertices with their count mixed in.
TEST_F(TrnOverlayTest, ChunksWithoutARecordGiveWholeCells) {
    DropChunks();
    ASSERT_EQ(Circle(1000.0f, 5000.0f, 100.0f), 1u);
    const std::vector<MathVec3> v = Vertices();
    // Square 900..1100 x 4900..5100: columns 9 to 11, rows 10 to 12.
    ASSERT_EQ(v.size(), 9u * 6u);
    std::vector<std::pair<uint32_t, uint32_t>> cells;
    for (size_t k = 0; k < v.size(); k += 6) {
        const uint32_t col = (uint32_t)(v[k].x / 96.0f), row = (uint32_t)((6144.0f - v[k].y) / 96.0f);
        cells.push_back({col, row});
        const MathVec3 nw = v[k], ne = v[k + 1], sw = v[k + 2], se = v[k + 3];
        EXPECT_EQ(ne.x, nw.x + 96.0f);
        EXPECT_EQ(ne.y, nw.y);
        EXPECT_EQ(sw.x, nw.x);
        EXPECT_EQ(sw.y, nw.y - 96.0f);
        EXPECT_EQ(se.x, ne.x);
        EXPECT_EQ(se.y, sw.y);
        EXPECT_EQ(v[k + 4].x, ne.x);
        EXPECT_EQ(v[k + 5].y, sw.y);
        EXPECT_EQ(se.z, Height(se.x, se.y));
    }
    std::sort(cells.begin(), cells.end());
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(cells[i], std::make_pair(9 + i / 3, 10 + i % 3)) << i;
    EXPECT_EQ(m_digest, HashData(v.data(), v.size() * sizeof(MathVec3)) ^ 54u);
}

TEST_F(TrnOverlayTest, TheSameCircleTwiceKeepsTheGeoset) {
    ASSERT_EQ(Circle(3000.0f, 3000.0f, 400.0f), 1u);  // over all four chunks, triangulated first
    const HGrGeoset first = m_geoset;
    const uint32_t digest = m_digest;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Circle(3000.0f, 3000.0f, 400.0f), 0u);
    EXPECT_EQ(m_geoset, first);
    EXPECT_EQ(m_digest, digest);
    EXPECT_EQ(Circle(3001.0f, 3000.0f, 400.0f), 0u);  // the same triangles
    EXPECT_EQ(Circle(1000.0f, 1000.0f, 400.0f), 1u);
}

// Each drawn triangle of the chunks' meshes that the circle touches, whole: every vertex
// on the ground, and the triangles cover the circle.
TEST_F(TrnOverlayTest, TheDrawnTrianglesUnderACircle) {
    const float cx = 3000.0f, cy = 3100.0f, r = 250.0f;
    ASSERT_EQ(Circle(cx, cy, r), 1u);
    const std::vector<MathVec3> v = Vertices();
    ASSERT_EQ(v.size() % 3, 0u);
    for (const MathVec3& p : v) EXPECT_EQ(p.z, Height(p.x, p.y));
    // Points of the circle each lie in some triangle.
    for (float a = 0.0f; a < 6.28f; a += 0.5f)
        for (float d : {0.0f, 0.5f * r, 0.99f * r}) {
            const float px = cx + d * std::cos(a), py = cy + d * std::sin(a);
            bool covered = false;
            for (size_t k = 0; k < v.size() && !covered; k += 3) {
                float s[3];
                for (int e = 0; e < 3; ++e) {
                    const MathVec3& p = v[k + e];
                    const MathVec3& q = v[k + (e + 1) % 3];
                    s[e] = (q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x);
                }
                covered = (s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0);
            }
            EXPECT_TRUE(covered) << px << ", " << py;
        }
}

// A quad too small to cross any edge still selects the triangle it lies in.
TEST_F(TrnOverlayTest, AQuadInsideOneTriangleSelectsIt) {
    DropChunks();
    const MathVec2 quad[4] = {{1010.0f, 5000.0f}, {1010.0f, 5010.0f}, {1020.0f, 5010.0f}, {1020.0f, 5000.0f}};
    uint32_t changed = 0;
    TrnQueryTrianglesInQuad(m_t, quad, &m_geoset, &m_digest, &changed);
    ASSERT_EQ(changed, 1u);
    EXPECT_EQ(Vertices().size(), 6u);  // without geometry: the one cell under it
    // Triangulated, the chunk's meshes give the one triangle.
    TearDown();
    m_geoset = nullptr;
    m_digest = 0;
    SetUp();
    TrnQueryTrianglesInQuad(m_t, quad, &m_geoset, &m_digest, &changed);
    ASSERT_EQ(changed, 1u);
    const std::vector<MathVec3> v = Vertices();
    ASSERT_EQ(v.size(), 3u);
    // A quad that misses the terrain selects nothing.
    const MathVec2 off[4] = {{-30.0f, 10.0f}, {-30.0f, 20.0f}, {-20.0f, 20.0f}, {-20.0f, 10.0f}};
    TrnQueryTrianglesInQuad(m_t, off, &m_geoset, &m_digest, &changed);
    EXPECT_EQ(m_geoset, nullptr);
    EXPECT_EQ(changed, 1u);
}

// Four chunks of whole cells are 24576 vertices: the first 5461 triangles are kept, and the
// cut is logged once.
TEST_F(TrnOverlayTest, AShapeOverTheVertexLimitKeepsTheFirstTriangles) {
    DropChunks();
    CLogCapture log;
    ASSERT_EQ(Circle(3072.0f, 3072.0f, 4000.0f), 1u);
    ASSERT_NE(m_geoset, nullptr);
    EXPECT_EQ(IGrGeosetGetVertexCount(IGrGeosetFromHandle(m_geoset)), 16383u);
    EXPECT_EQ(Circle(3072.0f, 3072.0f, 3900.0f), 0u);  // the same first triangles
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_DEATH(TrnQueryIndexList(16384), "count < 16 \\* 1024");
}

}  // namespace
