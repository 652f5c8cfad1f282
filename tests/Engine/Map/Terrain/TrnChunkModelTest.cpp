#include <gtest/gtest.h>

#include <array>

#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"

#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnServices.h"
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

// The fins of the debug display: the north and west edges on every chunk, the middle row or
// column one chunk in from the grid's borders; a ray dropped half their reach beside a line
// meets them half-way up; turned off, they go.
TEST_P(TrnChunkModelTest, DebugFinsStandOnTheChunkLinesWhileShown) {
    RunUntilIdle(Over(2, 2));
    TrnToggleDebugModel(m_t);
    Array<HGrModel> models;
    TrnGetChunkModels(m_t, 0, &models);
    EXPECT_EQ(models.Count(), 2u * 25u);
    struct Fins {
        uint32_t cx, cy, submodels;
    };
    const Fins fins[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 3}, {2, 1, 2}, {1, 2, 2}, {3, 3, 3}, {4, 1, 1}, {2, 2, 1}};
    for (const Fins& f : fins) {
        SCOPED_TRACE(testing::Message() << f.cx << "," << f.cy);
        const uint32_t coord[2] = {f.cx, f.cy};
        TrnChunk* chunk = TrnChunkMgrGet(&m_t->chunkMgr, coord);
        ASSERT_NE(chunk, nullptr);
        ASSERT_NE(chunk->debugModel, nullptr);
        EXPECT_EQ(IGrModelGetSubmodelCount(IGrModelFromHandle((HGrModel)chunk->debugModel)), f.submodels);
        // Beside the north edge (along x, 6 units to either side) and the west edge (along y).
        const float vx = TRN_CHUNK_CELLS * f.cx + 5.5f, vy = TRN_CHUNK_CELLS * f.cy + 7.5f;
        const MathVec3 down = {0, 0, 1};
        for (float across : {-6.0f, 6.0f}) {
            const MathVec3 north = {m_t->rect.x0 + TRN_XY_DIST * vx, m_t->rect.y1 - TRN_XY_DIST * TRN_CHUNK_CELLS * f.cy + across,
                                    -5000.0f};
            float distance = 1e9f;
            ASSERT_TRUE(GrModelIntersectRay((HGrModel)chunk->debugModel, &north, &down, 0.0f, &distance, 0)) << across;
            EXPECT_NEAR(north.z + distance, Plane(vx, (float)(TRN_CHUNK_CELLS * f.cy)) - 25.0f, 0.05f);
            const MathVec3 west = {m_t->rect.x0 + TRN_XY_DIST * TRN_CHUNK_CELLS * f.cx + across, m_t->rect.y1 - TRN_XY_DIST * vy,
                                   -5000.0f};
            distance = 1e9f;
            ASSERT_TRUE(GrModelIntersectRay((HGrModel)chunk->debugModel, &west, &down, 0.0f, &distance, 0)) << across;
            EXPECT_NEAR(west.z + distance, Plane((float)(TRN_CHUNK_CELLS * f.cx), vy) - 25.0f, 0.05f);
        }
    }
    TrnToggleDebugModel(m_t);
    models.SetCount(0);
    TrnGetChunkModels(m_t, 0, &models);
    EXPECT_EQ(models.Count(), 25u);
    EXPECT_EQ(TrnChunkMgrGet(&m_t->chunkMgr, std::array<uint32_t, 2>{1, 1}.data())->debugModel, nullptr);
}


// The map's visibility rows, centred on the camera's chunk, decide which models are handed
// out, per view; chunks beyond the rows' reach are never seen.
uint32_t s_rows[2][TRN_VIS_ROWS];
const uint32_t* TestRows(uint32_t view) { return s_rows[view]; }

TEST_P(TrnChunkModelTest, VisibilityRowsChooseTheModelsOfEachView) {
    RunUntilIdle(Over(1, 1));
    for (auto& rows : s_rows)
        for (uint32_t& row : rows) row = 0;
    // View 0: the camera's chunk (1, 1) and its east neighbour, and the chunk two rows
    // south; view 1: the north-west corner chunk only.
    s_rows[0][12] = 1u << 12 | 1u << 13;
    s_rows[0][14] = 1u << 12;
    s_rows[1][11] = 1u << 11;
    const TrnMapServices services = {TestRows, nullptr};
    TrnSetMapServices(&services);
    auto modelOf = [&](uint32_t x, uint32_t y) {
        const uint32_t coord[2] = {x, y};
        return (HGrModel)TrnChunkMgrGet(&m_t->chunkMgr, coord)->model;
    };
    Array<HGrModel> seen;
    TrnGetChunkModels(m_t, 0, &seen);
    ASSERT_EQ(seen.Count(), 3u);
    EXPECT_EQ(seen[0], modelOf(1, 1));
    EXPECT_EQ(seen[1], modelOf(2, 1));
    EXPECT_EQ(seen[2], modelOf(1, 3));
    Array<HGrModel> reflected;
    TrnGetChunkModels(m_t, 1, &reflected);
    ASSERT_EQ(reflected.Count(), 1u);
    EXPECT_EQ(reflected[0], modelOf(0, 0));
    TrnSetMapServices(nullptr);
    Array<HGrModel> all;
    TrnGetChunkModels(m_t, 0, &all);
    EXPECT_EQ(all.Count(), m_t->chunkDims[0] * m_t->chunkDims[1]);
}

// In the overlay display mode every chunk's 0-1 coordinates are moved to its place in the
// one overlay texture that covers the terrain.
TEST_P(TrnChunkModelTest, OverlayModeMapsEachChunkToItsPartOfTheOverlay) {
    const uint32_t white = 0xFFFFFFFF;
    HGrTexture overlay = GrTextureCreateColor(&white);
    TrnSetOverlayTexture(m_t, HandleOf(overlay));
    HandleClose(HandleOf(overlay));
    TrnSetDisplayMode(m_t, 1);
    RunUntilIdle(Over(2, 2));
    Array<HGrModel> models;
    TrnGetChunkModels(m_t, 0, &models);
    const float g = 5.0f;  // chunks a side
    for (uint32_t i = 0; i < m_t->chunkMgr.grid.Count(); ++i) {
        TrnChunk* chunk = m_t->chunkMgr.grid[i];
        ASSERT_NE(chunk, nullptr);
        SCOPED_TRACE(testing::Message() << chunk->coord[0] << "," << chunk->coord[1]);
        uint32_t count = 0;
        const GrMatrix* matrices = nullptr;
        IGrModelGetTextureMatrices(IGrModelFromHandle((HGrModel)chunk->model), &count, &matrices);
        ASSERT_GE(count, 1u);
        // u' = u / g + (cx - 1/64) / g, likewise v.
        for (float u : {0.0f, 1.0f})
            for (float v : {0.0f, 1.0f}) {
                const MathVec3 p = {u, v, 0};
                MathVec3 q;
                GrMatrixTransformPoint(&matrices[0], &q, &p);
                EXPECT_NEAR(q.x, (u + chunk->coord[0] - 1.0f / 64) / g, 1e-5f);
                EXPECT_NEAR(q.y, (v + chunk->coord[1] - 1.0f / 64) / g, 1e-5f);
            }
    }
    TrnSetDisplayMode(m_t, 0);
    TrnSetOverlayTexture(m_t, nullptr);
}

// Lighting settings relight every built chunk of the window.
TEST_P(TrnChunkModelTest, LightSettingsRelightTheWindow) {
    RunUntilIdle(Over(2, 2));
    const uint32_t built = m_t->chunkDims[0] * m_t->chunkDims[1];
    using Setter = void (*)(TrnTerrain*, float);
    for (Setter set : {(Setter)TrnTexSetAmbient, (Setter)TrnTexSetDiffuse, (Setter)TrnTexSetSunElevation}) {
        set(m_t, 0.5f);
        EXPECT_EQ(m_t->tasks.queues[TASK_LIGHT].count, built);
        RunUntilIdle(Over(2, 2));
    }
    EXPECT_EQ(m_t->tex.ambient, 0.5f);
    EXPECT_EQ(m_t->tex.diffuse, 0.5f);
    EXPECT_EQ(m_t->tex.elevation, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Quality, TrnChunkModelTest, ::testing::Values(Case{0, 0, 0}, Case{2, 9, 4}));

}  // namespace
