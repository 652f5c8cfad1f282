#include "Engine/Map/Terrain/TrnLod.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

class TrnLodTest : public ::testing::Test {
protected:
    void Make(float side, uint32_t quality) {
        m_quality = TrnGetPref(TRN_PREF_TEX_QUALITY);
        TrnSetPref(TRN_PREF_TEX_QUALITY, quality);
        MathRect rect = {0, 0, side, side};
        m_t = TrnCreate(&rect, 0);
        ASSERT_NE(m_t, nullptr);
    }
    void TearDown() override {
        if (m_t) TrnDestroy(m_t);
        TrnSetPref(TRN_PREF_TEX_QUALITY, m_quality);
        TrnSetLodScale(nullptr, 1.0f);
    }
    TrnChunk* ChunkAt(uint32_t x, uint32_t y) {
        const uint32_t c[2] = {x, y};
        TrnChunk* chunk = TrnChunkGetOrCreate(&m_t->chunkMgr, c);
        TrnChunkSetCoord(chunk, c, &m_t->rect);
        return chunk;
    }
    TrnTerrain* m_t = nullptr;
    uint32_t m_quality = 0;
};

// Chunk (1, 1) of 4 x 4: x 3072..6144, y 6144..9216. The camera moves east of it.
TEST_F(TrnLodTest, TheDistanceClassSaysWhatMustBeRedone) {
    constexpr uint32_t NEAR = CHUNK_FLAG_NEAREST | CHUNK_FLAG_DETAILED | CHUNK_FLAG_DETAIL_PENDING;
    struct Step {
        float gap;  // east of the chunk; -1: inside it
        int32_t cls;
        uint32_t answer;
        uint32_t flags;  // of NEAR
    };
    struct Case {
        uint32_t quality;
        std::initializer_list<Step> steps;
    };
    const Case cases[] = {
        {2,
         {{-1, 0, TRN_LOD_REBUILD, NEAR}, {-1, 0, TRN_LOD_NOTHING, NEAR}, {7000, 2, TRN_LOD_REBUILD, 0},
          {10000, 3, TRN_LOD_RETEXTURE, 0}, {10000, 3, TRN_LOD_NOTHING, 0}, {1000, 0, TRN_LOD_REBUILD, NEAR}}},
        {0,
         {{-1, 0, TRN_LOD_RETEXTURE, CHUNK_FLAG_NEAREST}, {2000, 1, TRN_LOD_RETEXTURE, 0}, {2000, 1, TRN_LOD_NOTHING, 0},
          {1000, 0, TRN_LOD_RETEXTURE, CHUNK_FLAG_NEAREST}}},
    };
    for (const Case& c : cases) {
        Make(4 * TRN_CHUNK_WORLD, c.quality);
        TrnChunk* chunk = ChunkAt(1, 1);
        uint32_t k = 0;
        for (const Step& s : c.steps) {
            const float x = s.gap < 0 ? 4608.0f : 6144.0f + s.gap;
            EXPECT_EQ(TrnChunkDistanceClass(chunk, m_t, {x, 7680.0f, -500.0f}), s.answer) << c.quality << " step " << k;
            EXPECT_EQ(chunk->distClass, s.cls) << c.quality << " step " << k;
            EXPECT_EQ(chunk->flags & NEAR, s.flags) << c.quality << " step " << k;
            ++k;
        }
        TrnDestroy(m_t);
        m_t = nullptr;
    }
}

// One chunk, its error bytes set by level: a parent that stands for its children (within 6
// of each) lets the climb go on; a box at its allowed size splits only above 40.
TEST_F(TrnLodTest, TheBoxTreeFollowsDistanceAndRoughness) {
    struct Case {
        const char* name;
        uint8_t rootError, boxError, pairError;  // box 0, boxes of 4 cells and up, boxes of 2
        float cameraZ;
        uint32_t leaves;
    };
    const Case cases[] = {
        {"flat and far", 0, 0, 0, -18000.0f, 1},
        {"flat and near", 0, 0, 0, -100.0f, 1},
        {"rough everywhere", 255, 255, 255, -18000.0f, 1024},
        {"a rough root over flat boxes", 100, 0, 0, -18000.0f, 4},
        {"fine grain, far", 0, 0, 30, -18000.0f, 1},
        {"fine grain, near", 0, 0, 30, -100.0f, 1024},
    };
    Make(TRN_CHUNK_WORLD, 0);
    TrnChunk* chunk = ChunkAt(0, 0);
    for (const Case& c : cases) {
        for (uint32_t b = 0; b < TRN_BOXES; ++b)
            chunk->m_errorField[b] = b == 0 ? c.rootError : TrnBoxTable.size[b] == 2 ? c.pairError : c.boxError;
        uint32_t edges = 0;
        TrnChunkEvaluateBoxes(chunk, {1536.0f, 1536.0f, c.cameraZ}, &edges);
        EXPECT_EQ(chunk->boxSets[0].leafCount, c.leaves) << c.name;
    }
}

TEST_F(TrnLodTest, TheScaleIsAtLeastATenth) {
    Make(TRN_CHUNK_WORLD, 0);
    struct Case {
        float scale, factor;
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{10.0f, 0.1f}, Case{0.1f, 10.0f}, Case{0.01f, 10.0f}, Case{0.0f, 10.0f}}) {
        TrnSetLodScale(nullptr, c.scale);
        EXPECT_FLOAT_EQ(TrnLodFactor(), c.factor) << c.scale;
    }
    // A terrain given looks at its chunks again.
    m_t->update.flags = 0;
    TrnSetLodScale(m_t, 2.0f);
    EXPECT_TRUE(m_t->update.flags & TRN_UPDATE_REEVALUATE);
    // The factor scales the distance: a tenth of the scale puts the chunk ten times further.
    TrnChunk* chunk = ChunkAt(0, 0);
    TrnSetLodScale(nullptr, 0.05f);
    TrnChunkDistanceClass(chunk, m_t, {3072.0f + 300.0f, 1536.0f, 0.0f});
    EXPECT_FLOAT_EQ(chunk->distance, 3000.0f);
}

}  // namespace
