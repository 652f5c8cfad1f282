#include "Engine/Map/Terrain/TrnUpdate.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "Engine/Map/Terrain/TrnChain.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

using Points = std::set<std::pair<uint32_t, uint32_t>>;

// A terrain of n x n chunks with the texture quality given (0 and 1 keep near chunks on the
// shared vertex grid; 2 and up make them detailed).
class TrnUpdateTest : public ::testing::Test {
protected:
    void Make(uint32_t chunks, uint32_t quality) {
        m_quality = TrnGetPref(TRN_PREF_TEX_QUALITY);
        TrnSetPref(TRN_PREF_TEX_QUALITY, quality);
        const float side = TRN_CHUNK_WORLD * (float)chunks;
        MathRect rect = {0, 0, side, side};
        m_t = TrnCreate(&rect, 0);
        ASSERT_NE(m_t, nullptr);
    }
    void TearDown() override {
        if (m_t) TrnDestroy(m_t);
        TrnSetPref(TRN_PREF_TEX_QUALITY, m_quality);
        TrnSetWindowScale(1.0f);
    }
    void RandomHeights(uint32_t seed, float roughness) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> jitter(-roughness, roughness);
        for (uint32_t y = 0; y <= m_t->dims[1]; ++y)
            for (uint32_t x = 0; x <= m_t->dims[0]; ++x)
                m_t->mapMgr.heights.At(x, y) = -1000.0f + 300.0f * std::sin(x * 0.03f) * std::cos(y * 0.02f) + jitter(rng);
    }
    TrnChunk* Chunk(uint32_t x, uint32_t y) {
        const uint32_t c[2] = {x, y};
        return TrnChunkMgrGet(&m_t->chunkMgr, c);
    }
    // The centre of chunk (x, y) in world units, at height z.
    MathVec3 Over(uint32_t x, uint32_t y, float z = -3000.0f) const {
        return {m_t->rect.x0 + TRN_CHUNK_WORLD * (x + 0.5f), m_t->rect.y1 - TRN_CHUNK_WORLD * (y + 0.5f), z};
    }
    void Frame(const MathVec3& eye, uint32_t run = 1) { TrnUpdateFrame(m_t, eye, eye, run); }
    void FrameUntilIdle(const MathVec3& eye) {
        for (uint32_t i = 0; i < 1000 && (i == 0 || m_t->tasks.total); ++i) Frame(eye);
        ASSERT_EQ(m_t->tasks.total, 0u);
    }
    // The grid points a chunk's drawn triangles use along side d (0 west, 1 east, 2 north,
    // 3 south), as positions along that side.
    static uint64_t SidePoints(const TrnChunk* chunk, uint32_t d) {
        uint64_t out = 0;
        auto take = [&](uint32_t x, uint32_t y) {
            if (d == 0 && x == 0) out |= 1ull << y;
            if (d == 1 && x == 32) out |= 1ull << y;
            if (d == 2 && y == 0) out |= 1ull << x;
            if (d == 3 && y == 32) out |= 1ull << x;
        };
        if (chunk->FlagTest(CHUNK_FLAG_MODEL_DETAILED)) return (1ull << 33) - 1;
        for (uint32_t i = 0; i < chunk->drawnIndexCount; ++i) {
            const uint8_t* p = TrnTriTable.vertex[chunk->drawnIndices[i]];
            take(p[0], p[1]);
        }
        return out;
    }
    // Every shown pair of neighbours uses the same vertices along their shared side.
    uint32_t m_pairs = 0;
    std::set<uint32_t> m_indexCounts;  // of the meshes compared: the paths must mix levels
    void ExpectNoCracks(const char* when) {
        for (uint32_t y = 0; y < m_t->chunkDims[1]; ++y)
            for (uint32_t x = 0; x < m_t->chunkDims[0]; ++x) {
                const TrnChunk* a = Chunk(x, y);
                if (!Shown(a)) continue;
                m_indexCounts.insert(a->drawnIndexCount);
                if (x + 1 < m_t->chunkDims[0] && Shown(Chunk(x + 1, y))) {
                    ++m_pairs;
                    ASSERT_EQ(SidePoints(a, 1), SidePoints(Chunk(x + 1, y), 0)) << when << " east of " << x << "," << y;
                }
                if (y + 1 < m_t->chunkDims[1] && Shown(Chunk(x, y + 1))) {
                    ASSERT_EQ(SidePoints(a, 3), SidePoints(Chunk(x, y + 1), 2)) << when << " south of " << x << "," << y;
                }
            }
    }
    static bool Shown(const TrnChunk* c) {
        return c && ChunkIsBuilt(c) && (c->drawnIndexCount || c->FlagTest(CHUNK_FLAG_MODEL_DETAILED));
    }
    // A chunk on the grid's border keeps no splits for the side that has no neighbour.
    void ExpectNoSplitsOffTheGrid() {
        const uint32_t w = m_t->chunkDims[0], h = m_t->chunkDims[1];
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (const TrnChunk* c = Chunk(x, y)) {
                    const bool border[DIRECTIONS] = {x == 0, x + 1 == w, y == 0, y + 1 == h};
                    for (uint32_t d = 0; d < DIRECTIONS; ++d)
                        EXPECT_TRUE(!border[d] || !c->chains[d].m_count) << x << "," << y << " side " << d;
                }
    }
    uint32_t LoadedCount() {
        uint32_t n = 0;
        for (uint32_t y = 0; y < m_t->chunkDims[1]; ++y)
            for (uint32_t x = 0; x < m_t->chunkDims[0]; ++x) n += Chunk(x, y) != nullptr;
        return n;
    }
    void ExpectWindowLoaded() {
        const TrnChunkRect& w = m_t->update.window;
        for (uint32_t y = 0; y < m_t->chunkDims[1]; ++y)
            for (uint32_t x = 0; x < m_t->chunkDims[0]; ++x) {
                const bool inside = x >= w.x0 && x < w.x1 && y >= w.y0 && y < w.y1;
                ASSERT_EQ(Chunk(x, y) != nullptr, inside) << x << "," << y;
            }
    }
    TrnTerrain* m_t = nullptr;
    uint32_t m_quality = 0;
};

// Smooth hills with fine noise (little of it for seed 1, more for seed 2), a camera
// wandering and jumping over them: after every frame each pair of shown neighbours uses the
// same vertices along their shared side, whatever each chose and received; at rest the
// loaded chunks are exactly the window's.
TEST_F(TrnUpdateTest, NeighboursNeverShowCracksAlongRandomCameraPaths) {
    for (uint32_t quality : {0u, 3u}) {
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            Make(8, quality);
            RandomHeights(seed, seed == 1 ? 2.0f : 30.0f);
            TrnSetViewDistance(&m_t->update, 3 * TRN_CHUNK_WORLD);
            std::mt19937 rng(seed * 77);
            std::uniform_real_distribution<float> pos(-2000.0f, 8 * TRN_CHUNK_WORLD + 2000.0f);
            std::uniform_real_distribution<float> step(-1800.0f, 1800.0f);
            MathVec3 eye = {pos(rng), pos(rng), -1500.0f};
            for (uint32_t frame = 0; frame < 200; ++frame) {
                if (frame % 40 == 0) eye = {pos(rng), pos(rng), -1500.0f};  // a jump
                else eye = {eye.x + step(rng), eye.y + step(rng), eye.z};
                Frame(eye);
                ExpectNoCracks(("frame " + std::to_string(frame) + " seed " + std::to_string(seed)).c_str());
                if (HasFatalFailure()) return;
            }
            FrameUntilIdle(eye);
            ExpectNoCracks("idle");
            ExpectNoSplitsOffTheGrid();
            ExpectWindowLoaded();
            EXPECT_GT(m_pairs, 1000u);
            EXPECT_GT(m_indexCounts.size(), 100u);
            m_pairs = 0;
            m_indexCounts.clear();
            TrnDestroy(m_t);
            m_t = nullptr;
            TrnSetPref(TRN_PREF_TEX_QUALITY, m_quality);
        }
    }
}

TEST_F(TrnUpdateTest, ANearestChunkOnTheSharedGridIsFullyRefined) {
    Make(3, 0);
    RandomHeights(5, 30.0f);
    TrnSetBudget(m_t, 2);
    Frame(Over(1, 1));
    const TrnChunk* c = Chunk(1, 1);
    ASSERT_TRUE(c && c->FlagTest(CHUNK_FLAG_NEAREST));
    EXPECT_EQ(c->drawnIndexCount, 6144u);
    EXPECT_EQ(c->drawnUsedVertices, 1089u);
    EXPECT_EQ(c->triangleCount, 2048u);
}

TEST_F(TrnUpdateTest, TheLargestBudgetFinishesEverythingInOneFrame) {
    Make(6, 2);
    RandomHeights(9, 30.0f);
    TrnSetViewDistance(&m_t->update, 3 * TRN_CHUNK_WORLD);
    TrnSetBudget(m_t, 2);  // 5000000 x 1000 units: more than 32 bits count
    Frame(Over(2, 2));
    EXPECT_EQ(m_t->tasks.total, 0u);
    EXPECT_EQ(m_t->update.install.Count(), 0u);
    EXPECT_EQ(LoadedCount(), 36u);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x) EXPECT_TRUE(Shown(Chunk(x, y))) << x << "," << y;
    ExpectNoCracks("one frame");
}

// The normal allowance spreads a generation over frames; nothing of it shows until all of
// it is done, then all of it shows at once.
TEST_F(TrnUpdateTest, AGenerationShowsWholeAfterWorkResumedOverFrames) {
    Make(6, 0);
    RandomHeights(3, 30.0f);
    TrnSetViewDistance(&m_t->update, 3 * TRN_CHUNK_WORLD);
    const MathVec3 eye = Over(2, 2);
    m_t->update.camera = eye;  // no jump: the normal allowance
    uint32_t frames = 0;
    bool shown = false;
    while (!shown) {
        ASSERT_LT(frames, 500u);
        Frame(eye);
        ++frames;
        uint32_t showing = 0;
        for (uint32_t y = 0; y < 6; ++y)
            for (uint32_t x = 0; x < 6; ++x) showing += Shown(Chunk(x, y));
        ASSERT_TRUE(showing == 0 || showing == 36) << showing << " chunks shown after frame " << frames;
        shown = showing == 36;
    }
    EXPECT_GT(frames, 3u);
}

TEST_F(TrnUpdateTest, AChunkUnloadedBetweenItsBuildPhasesNeverInstalls) {
    Make(8, 0);
    TrnSetViewDistance(&m_t->update, 3 * TRN_CHUNK_WORLD);
    TrnUpdateCamera(m_t, Over(0, 0), Over(0, 0), 1);
    TrnUpdateRunTasks(m_t, 1);  // 1000 units: phase 0 of the first build (120), not phase 1 (970)
    const TrnChunk* first = Chunk(0, 0);
    ASSERT_TRUE(first && first->FlagTest(CHUNK_FLAG_AWAITING_UPLOAD));
    TrnUpdateCamera(m_t, Over(7, 7), Over(7, 7), 0);  // the window leaves (0, 0)
    EXPECT_EQ(Chunk(0, 0), nullptr);
    ExpectWindowLoaded();
    TrnUpdateFlush(m_t);
    while (m_t->tasks.total) TrnUpdateFlush(m_t);
    EXPECT_EQ(Chunk(0, 0), nullptr);
    EXPECT_EQ(m_t->update.install.Count(), 0u);
    ExpectWindowLoaded();
    for (uint32_t y = 4; y < 8; ++y)
        for (uint32_t x = 4; x < 8; ++x) EXPECT_TRUE(Shown(Chunk(x, y))) << x << "," << y;
}

// The boost after a camera step: 5000 after a jump of more than 1536 units, 10 beside a chunk
// waiting for detail, else 3; one run spends it (5000 falls to 3, others by one to 3).
TEST_F(TrnUpdateTest, AJumpBoostsOneRunAndTheBoostDecays) {
    Make(4, 2);
    CTrnUpdate& u = m_t->update;
    const MathVec3 start = Over(1, 1);
    TrnUpdateCamera(m_t, start, start, 1);  // the first step is always a jump
    EXPECT_EQ(u.boost, 5000u);
    TrnUpdateRunTasks(m_t, 1);
    EXPECT_EQ(u.boost, 3u);
    struct Case {
        float dx;
        uint32_t boost;
    };
    for (const Case& c : {Case{1536.0f, 3}, Case{1537.0f, 5000}, Case{-1000.0f, 3}}) {
        const MathVec3 eye = {u.camera.x + c.dx, u.camera.y, u.camera.z};
        TrnUpdateCamera(m_t, eye, eye, 1);
        EXPECT_EQ(u.boost, c.boost) << c.dx;
        TrnUpdateRunTasks(m_t, 1);
        EXPECT_EQ(u.boost, 3u) << c.dx;
    }
    // A chunk near the camera promoted to detail and not yet shown.
    TrnUpdateFlush(m_t);
    while (m_t->tasks.total) TrnUpdateFlush(m_t);
    Chunk(1, 1)->flags |= CHUNK_FLAG_DETAIL_PENDING;
    TrnUpdateCamera(m_t, u.camera, u.camera, 1);
    EXPECT_EQ(u.boost, 10u);
    u.flags |= TRN_UPDATE_REEVALUATE;
    TrnUpdateRunTasks(m_t, 0);
    EXPECT_EQ(u.boost, 9u);
    // A frame that ran nothing keeps its boost for the next one.
    const MathVec3 far = {u.camera.x + 3000.0f, u.camera.y, u.camera.z};
    TrnUpdateCamera(m_t, far, far, 0);
    TrnUpdateCamera(m_t, far, far, 1);
    EXPECT_EQ(u.boost, 5000u);
}

TEST_F(TrnUpdateTest, WhileSuspendedTheWindowMovesAndWorkWaits) {
    Make(4, 0);
    TrnEnableUpdate(m_t, 0);
    Frame(Over(1, 1));
    EXPECT_EQ(LoadedCount(), 16u);
    EXPECT_GT(m_t->tasks.total, 0u);
    EXPECT_EQ(m_t->update.tasksRun, 0u);
    EXPECT_FALSE(ChunkIsBuilt(Chunk(1, 1)));
    TrnEnableUpdate(m_t, 1);
    TrnSetBudget(m_t, 2);
    Frame(Over(1, 1));
    EXPECT_EQ(m_t->tasks.total, 0u);
    EXPECT_TRUE(Shown(Chunk(1, 1)));
}

// A window that grows or shrinks as it moves leaves cells on both sides of each axis: all of
// them are loaded or unloaded.
TEST_F(TrnUpdateTest, AResizedWindowLeavesNoStrayOrMissingCell) {
    Make(16, 0);
    TrnSetBudget(m_t, 2);
    TrnSetViewDistance(&m_t->update, 3 * TRN_CHUNK_WORLD);
    Frame(Over(8, 8));
    ExpectWindowLoaded();
    EXPECT_EQ(LoadedCount(), 49u);
    TrnSetViewDistance(&m_t->update, 5 * TRN_CHUNK_WORLD);
    Frame(Over(9, 8));
    ExpectWindowLoaded();
    EXPECT_EQ(LoadedCount(), 121u);
    TrnSetWindowScale(2.0f);  // 10, within the largest radius of 12
    Frame(Over(9, 9));
    ExpectWindowLoaded();
    EXPECT_EQ(LoadedCount(), 16u * 16u);
    TrnSetWindowScale(0.0f);  // 0 means 1
    TrnSetViewDistance(&m_t->update, 3 * TRN_CHUNK_WORLD);
    Frame(Over(8, 9));
    ExpectWindowLoaded();
    EXPECT_EQ(LoadedCount(), 49u);
    ExpectNoCracks("resized");
}

TEST_F(TrnUpdateTest, ACameraOffTheTerrainClampsTheWindow) {
    Make(4, 0);
    TrnSetBudget(m_t, 2);
    Frame({-40000.0f, 40000.0f, -1000.0f});
    EXPECT_EQ(LoadedCount(), 0u);
    EXPECT_EQ(m_t->update.flags & TRN_UPDATE_NEAR_DETAIL, 0u);
    Frame({-2000.0f, m_t->rect.y1 + 2000.0f, -1000.0f});  // one chunk off the north-west corner
    ExpectWindowLoaded();
    EXPECT_EQ(LoadedCount(), 16u);
}

// Changed heights under a chunk: its boxes are looked at again and its neighbours follow.
TEST_F(TrnUpdateTest, ARebuiltRectangleTakesTheNewHeights) {
    Make(4, 0);
    RandomHeights(4, 2.0f);
    TrnSetBudget(m_t, 2);
    const MathVec3 eye = Over(0, 0, -6000.0f);
    Frame(eye);
    TrnChunk* chunk = Chunk(2, 1);
    ASSERT_TRUE(Shown(chunk));
    const uint32_t before = chunk->drawnIndexCount;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> rough(-900.0f, 0.0f);
    for (uint32_t y = 33; y < 64; ++y)
        for (uint32_t x = 65; x < 96; ++x) m_t->mapMgr.heights.At(x, y) = rough(rng);
    TrnUpdateRebuildRect(m_t, {2, 1, 3, 2}, TRN_REFRESH_GEOMETRY | TRN_REFRESH_LIGHT);
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_BOXES_DIRTY));
    TrnUpdateFlush(m_t);
    while (m_t->tasks.total) TrnUpdateFlush(m_t);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_BOXES_DIRTY));
    EXPECT_GT(chunk->drawnIndexCount, before);
    ExpectNoCracks("rebuilt");
}

}  // namespace
