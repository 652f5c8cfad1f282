/*
 * Builds chunk geometry over a terrain small enough to work out by hand and compares vertices,
 * normals, peaks and the focus grid with exact values. The fixture lays flat ground at -100, and a
 * test reshapes the shared height map before it calls a builder. Quads and the focus grid land in
 * m_geo, while peaks and height ranges land in the chunk. Altitude grows towards negative z, so
 * the lowest number is the highest ground.
 */
#include "Engine/Map/Terrain/TrnGeo.h"

#include <gtest/gtest.h>

#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

class TrnGeoTest : public ::testing::Test {
protected:
    void SetUp() override {
        MathRect rect = {0, 0, 6144, 3072};  // two chunks side by side
        m_t = TrnCreate(&rect, 0);
        ASSERT_NE(m_t, nullptr);
        // The two chunks share the vertex column x = 32, hence 65 by 33 vertices and not 66.
        for (uint32_t y = 0; y <= 32; ++y)
            for (uint32_t x = 0; x <= 64; ++x) m_t->mapMgr.heights.At(x, y) = -100.0f;
        TrnGeoInit(&m_geo);
    }
    void TearDown() override {
        TrnGeoFree(&m_geo);
        TrnDestroy(m_t);
    }
    // The chunk is created first because the builder receives only its coordinate.
    TrnChunk* Peaks(uint32_t cx) {
        const uint32_t coord[2] = {cx, 0};
        TrnChunkGetOrCreate(&m_t->chunkMgr, coord);
        return TrnGeoBuildPeaks(&m_geo, m_t, coord);
    }
    // Cells run row by row, 32 to a row, with four vertices each. Floats 0 to 2 hold the position,
    // 3 to 5 the normal, 12 and 13 u and v.
    const float* QuadVertex(uint32_t i, uint32_t j, uint32_t k) const {
        return m_geo.quads + (j * 32 + i) * TRN_QUAD_FLOATS + k * TRN_QUAD_VERTEX_FLOATS;
    }
    TrnTerrain* m_t = nullptr;
    TrnGeoState m_geo;
};

TEST_F(TrnGeoTest, FlatGroundFacesUpAndPeaksAtTopLeftCorners) {
    const uint32_t coord[2] = {1, 0};
    TrnGeoBuildQuads(&m_geo, m_t, coord, nullptr);
    for (uint32_t q = 0; q < TRN_CHUNK_QUADS; ++q)
        for (uint32_t k = 0; k < 4; ++k) {
            const float* v = QuadVertex(q % 32, q / 32, k);
            ASSERT_EQ(v[3], 0.0f);
            ASSERT_EQ(v[4], 0.0f);
            ASSERT_EQ(v[5], -2.0f);
        }
    // Cell (31, 31)'s bottom-right vertex: the chunk's far corner, u = v = 1.
    const float* corner = QuadVertex(31, 31, 3);
    EXPECT_EQ(corner[0], 6144.0f);
    EXPECT_EQ(corner[1], 0.0f);
    EXPECT_EQ(corner[2], -100.0f);
    EXPECT_EQ(corner[12], 1.0f);
    EXPECT_EQ(corner[13], 1.0f);
    TrnChunk* chunk = Peaks(1);
    for (uint32_t b = 0; b < TRN_BOXES; ++b)
        ASSERT_EQ(chunk->m_peakField[b], TrnGridVertexIndex[TrnBoxTable.pos[b][1] * 33 + TrnBoxTable.pos[b][0]]) << b;
    EXPECT_EQ(chunk->maxHeight, -100.0f);
    EXPECT_EQ(chunk->minHeight, -100.0f);
}

TEST_F(TrnGeoTest, NormalsLeanAgainstTheSlopeAndEdgesUseTheVertexItself) {
    // Heights 10 x: each step east is 10 lower.
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 64; ++x) m_t->mapMgr.heights.At(x, y) = 10.0f * (float)x;
    // Inside, the slope spans both neighbours: at x = 10 it is 110 - 90 = 20. At x = 0 the missing
    // west neighbour is replaced by the vertex, leaving 10 - 0 = 10.
    const struct {
        uint32_t x, y;
        float nx;
    } cases[] = {{10, 5, 20.0f / 96}, {0, 5, 10.0f / 96}, {64, 5, 10.0f / 96}, {64, 32, 10.0f / 96}};
    for (const auto& c : cases) {
        const uint32_t v[2] = {c.x, c.y};
        MathVec3 n;
        TrnGeoNormal(m_t, v, &n);
        EXPECT_FLOAT_EQ(n.x, c.nx) << c.x;
        EXPECT_EQ(n.y, 0.0f);
        EXPECT_EQ(n.z, -2.0f);
    }
    const uint32_t coord[2] = {1, 0};
    TrnGeoBuildQuads(&m_geo, m_t, coord, nullptr);
    EXPECT_FLOAT_EQ(QuadVertex(31, 4, 1)[3], 10.0f / 96);  // on the terrain's east edge
    EXPECT_FLOAT_EQ(QuadVertex(30, 4, 1)[3], 20.0f / 96);
}

TEST_F(TrnGeoTest, ASingleHighestPointPeaksEveryBoxAboveIt) {
    m_t->mapMgr.heights.At(5, 7) = -500.0f;
    // A pit, which must move maxHeight without taking any peak on the path checked below.
    m_t->mapMgr.heights.At(20, 30) = 250.0f;
    TrnChunk* chunk = Peaks(0);
    const uint16_t vertex = (uint16_t)TrnGridVertexIndex[7 * 33 + 5];
    uint32_t leaf = TRN_BOXES;
    for (uint32_t b = TRN_LEAF_BOX_FIRST; b < TRN_BOXES; ++b)
        if (TrnBoxTable.pos[b][0] == 4 && TrnBoxTable.pos[b][1] == 6) leaf = b;
    ASSERT_LT(leaf, TRN_BOXES);
    // Climbs from the leaf to the root at 0, as in 6, 1, 0. The exit sits after the check because
    // b is unsigned and would wrap below the root.
    for (uint32_t b = leaf;; b = (b - 1) / 4) {
        EXPECT_EQ(chunk->m_peakField[b], vertex) << b;
        if (!b) break;
    }
    EXPECT_EQ(chunk->minHeight, -500.0f);
    EXPECT_EQ(chunk->maxHeight, 250.0f);
}

TEST_F(TrnGeoTest, TheFocusGridIsBuiltOncePerChunk) {
    const uint32_t a[2] = {0, 0}, b[2] = {1, 0};
    TrnGeoUpdateGrid(&m_geo, m_t, a);
    const float* centre = m_geo.focusGrid + 4 * TRN_GRID_RECORD_FLOATS;  // vertex 4: (16, 16)
    EXPECT_EQ(centre[0], 16 * 96.0f);
    EXPECT_EQ(centre[1], 3072.0f - 16 * 96.0f);
    EXPECT_EQ(centre[6], TrnTexCoordTable[16]);
    // The grid for this chunk is already built, so the new height stays unseen until another chunk
    // has taken the grid over.
    m_t->mapMgr.heights.At(16, 16) = 7.0f;
    TrnGeoUpdateGrid(&m_geo, m_t, a);
    EXPECT_EQ(centre[2], -100.0f);
    TrnGeoUpdateGrid(&m_geo, m_t, b);
    EXPECT_EQ(centre[0], 3072.0f + 16 * 96.0f);
    TrnGeoUpdateGrid(&m_geo, m_t, a);
    EXPECT_EQ(centre[2], 7.0f);
}

}  // namespace
