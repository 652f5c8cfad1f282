#include <gtest/gtest.h>

#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

// The chunk models over a tilted plane: whatever the triangulation keeps, a ray dropped
// anywhere on a chunk's model meets the plane from above, so a model built from the wrong
// vertices, indices, winding or place shows.

namespace {

constexpr float SLOPE_X = 2.0f, SLOPE_Y = -3.0f, BASE = -500.0f;

float Plane(float vx, float vy) { return BASE + SLOPE_X * vx + SLOPE_Y * vy; }

struct Case {
    uint32_t quality;
    uint32_t detailedAtCentre;  // detailed models with the camera over the centre chunk
    uint32_t detailedAtCorner;  // and then over a corner chunk
};

class TrnChunkModelTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        m_quality = TrnGetPref(TRN_PREF_TEX_QUALITY);
        TrnSetPref(TRN_PREF_TEX_QUALITY, GetParam().quality);
        const float side = TRN_CHUNK_WORLD * 5.0f;
        MathRect rect = {0, 0, side, side};
        m_t = TrnCreate(&rect, 0);
        ASSERT_NE(m_t, nullptr);
        for (uint32_t y = 0; y <= m_t->dims[1]; ++y)
            for (uint32_t x = 0; x <= m_t->dims[0]; ++x) m_t->mapMgr.heights.At(x, y) = Plane((float)x, (float)y);
    }
    void TearDown() override {
        if (m_t) TrnDestroy(m_t);
        TrnSetPref(TRN_PREF_TEX_QUALITY, m_quality);
    }
    void RunUntilIdle(const MathVec3& eye) {
        for (uint32_t i = 0; i < 1000 && (i == 0 || m_t->tasks.total); ++i) TrnUpdateFrame(m_t, eye, eye, 1);
        ASSERT_EQ(m_t->tasks.total, 0u);
    }
    MathVec3 Over(uint32_t x, uint32_t y) const {
        return {m_t->rect.x0 + TRN_CHUNK_WORLD * (x + 0.5f), m_t->rect.y1 - TRN_CHUNK_WORLD * (y + 0.5f), -3000.0f};
    }
    // Every installed chunk has one model, and rays dropped over its inside meet the plane.
    void ExpectModelsOnPlane(uint32_t* detailed) {
        Array<HGrModel> models;
        TrnGetChunkModels(m_t, 0, &models);
        uint32_t installed = 0;
        *detailed = 0;
        for (uint32_t i = 0; i < m_t->chunkMgr.grid.Count(); ++i) {
            TrnChunk* chunk = m_t->chunkMgr.grid[i];
            if (!chunk || !chunk->installedGeoset || !chunk->installedMaterial) continue;
            ++installed;
            if (chunk->FlagTest(CHUNK_FLAG_MODEL_DETAILED)) ++*detailed;
            ASSERT_NE(chunk->model, nullptr);
            for (float fx : {0.13f, 0.5f, 0.77f})
                for (float fy : {0.21f, 0.5f, 0.91f}) {
                    const float vx = TRN_CHUNK_CELLS * (chunk->coord[0] + fx), vy = TRN_CHUNK_CELLS * (chunk->coord[1] + fy);
                    const MathVec3 origin = {m_t->rect.x0 + TRN_XY_DIST * vx, m_t->rect.y1 - TRN_XY_DIST * vy, -5000.0f};
                    const MathVec3 down = {0, 0, 1};
                    float distance = 1e9f;
                    ASSERT_TRUE(GrModelIntersectRay((HGrModel)chunk->model, &origin, &down, 0.0f, &distance, 0))
                        << chunk->coord[0] << "," << chunk->coord[1] << " at " << fx << "," << fy;
                    EXPECT_NEAR(origin.z + distance, Plane(vx, vy), 0.05f);
                }
        }
        EXPECT_GT(installed, 0u);
        EXPECT_EQ(models.Count(), installed);
    }
    TrnTerrain* m_t = nullptr;
    uint32_t m_quality = 0;
};

TEST_P(TrnChunkModelTest, ModelsFollowTheInstalledGeometryAsTheCameraMoves) {
    uint32_t detailed = 0;
    RunUntilIdle(Over(2, 2));
    ExpectModelsOnPlane(&detailed);
    EXPECT_EQ(detailed, GetParam().detailedAtCentre);
    // Over a corner: chunks leave and enter class 0 and their models are remade.
    RunUntilIdle(Over(0, 0));
    ExpectModelsOnPlane(&detailed);
    EXPECT_EQ(detailed, GetParam().detailedAtCorner);
}

INSTANTIATE_TEST_SUITE_P(Quality, TrnChunkModelTest, ::testing::Values(Case{0, 0, 0}, Case{2, 9, 4}));

}  // namespace
