/*
 * Checks the terrain's fixed lookup tables and how a texture quality preference reaches a live
 * terrain. Preferences are shared by the whole process: a new terrain takes the quality current at
 * its creation, and later changes reach it only through TrnApplyPrefs. Because of that sharing,
 * tests that change the quality put it back before they end.
 */
#include "Engine/Map/Terrain/TrnPrefs.h"

#include <gtest/gtest.h>

#include <set>

#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

TEST(TrnPrefs, TablesHoldTheirFixedValues) {
    EXPECT_EQ(TrnTexCoordTable[16], 0.5f);
    EXPECT_EQ(TrnTexCoordTable[0], 1.0f / 2048.0f);
    EXPECT_EQ(TrnTexCoordTable[32], 2047.0f / 2048.0f);
    EXPECT_EQ(TrnRecip7Table[0], 0u);
    EXPECT_EQ(TrnRecip7Table[7], 0x10000u);
    // Multiplying by 0x0001000100010001 repeats one 16-bit value in all four lanes of an entry.
    // The division in table 1 truncates, so its last entry holds 32768 / 447 = 73 in each lane.
    EXPECT_EQ(TrnPackedRecipTables[0][0], 0x0001000100010001ull);
    EXPECT_EQ(TrnPackedRecipTables[0][1], 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(TrnPackedRecipTables[0][439], 447ull * 0x0001000100010001ull);
    EXPECT_EQ(TrnPackedRecipTables[1][0], 0x8000ull * 0x0001000100010001ull);
    EXPECT_EQ(TrnPackedRecipTables[1][439], (0x8000ull / 447) * 0x0001000100010001ull);
    EXPECT_EQ(TrnPackedRecipTables[2][439], 439ull * 0x0001000100010001ull);
}

TEST(TrnPrefs, GridIndexNumbersEveryPointOnceCornersFirst) {
    // The set drops duplicates, so 1089 distinct values (33 x 33 points) with 1088 as the largest
    // leave no gap in 0..1088. Point (x, y) is at y * 33 + x.
    std::set<uint32_t> seen(std::begin(TrnGridVertexIndex), std::end(TrnGridVertexIndex));
    EXPECT_EQ(seen.size(), 1089u);
    EXPECT_EQ(*seen.rbegin(), 1088u);
    EXPECT_EQ(TrnGridVertexIndex[32 * 33 + 0], 0u);   // (0, 32)
    EXPECT_EQ(TrnGridVertexIndex[0], 1u);             // (0, 0)
    EXPECT_EQ(TrnGridVertexIndex[16 * 33 + 16], 4u);  // the centre
}

TEST(TrnPrefs, ApplyBringsTheTerrainToTheQuality) {
    MathRect rect = {0, 0, 3072, 3072};
    TrnTerrain* t = TrnCreate(&rect, 0);
    EXPECT_EQ(t->texQuality, 2u);
    TrnSetPref(TRN_PREF_TEX_QUALITY, 4);
    TrnSetPref(99, 7);  // ignored
    EXPECT_EQ(TrnGetPref(TRN_PREF_TEX_QUALITY), 4u);
    // Setting the preference alone leaves an existing terrain as it was.
    EXPECT_EQ(t->texQuality, 2u);
    TrnApplyPrefs(t);
    EXPECT_EQ(t->texQuality, 4u);
    TrnSetPref(TRN_PREF_TEX_QUALITY, 2);
    TrnDestroy(t);
}

// A built 3 x 3 window whose texture quality changes is built again at once, each chunk in
// the form the new quality gives: the camera's chunk detailed from quality 2 up, on the shared
// grid below it.
TEST(TrnPrefs, AQualityChangeBuildsTheWindowAgainInItsNewForm) {
    const uint32_t quality = TrnGetPref(TRN_PREF_TEX_QUALITY);
    TrnSetPref(TRN_PREF_TEX_QUALITY, 1);
    MathRect rect = {0, 0, 3 * TRN_CHUNK_WORLD, 3 * TRN_CHUNK_WORLD};
    TrnTerrain* t = TrnCreate(&rect, 0);
    ASSERT_NE(t, nullptr);
    TrnSetBudget(t, 2);
    const MathVec3 eye = {1.5f * TRN_CHUNK_WORLD, 1.5f * TRN_CHUNK_WORLD, -1000.0f};
    auto settle = [&] {
        // The first frame runs even with no tasks waiting, since it is what fills the window; the
        // cap of 100 ends the loop if tasks never drain.
        for (uint32_t i = 0; i < 100 && (i == 0 || t->tasks.total); ++i) TrnUpdateFrame(t, eye, eye, 1);
    };
    settle();
    const uint32_t c[2] = {1, 1};
    const TrnChunk* centre = TrnChunkMgrGet(&t->chunkMgr, c);
    ASSERT_TRUE(centre && ChunkIsBuilt(centre));
    EXPECT_FALSE(centre->FlagTest(CHUNK_FLAG_MODEL_DETAILED));
    const struct {
        uint32_t quality;
        bool detailed;
    } steps[] = {{2, true}, {3, true}, {2, true}, {1, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.quality);
        // Taken before the change, so the difference counts only what applying it ran: at least
        // one task for each of the 3 x 3 chunks.
        const uint32_t run = t->update.tasksRun;
        TrnSetPref(TRN_PREF_TEX_QUALITY, step.quality);
        TrnApplyPrefs(t);
        EXPECT_EQ(t->tex.quality, step.quality);
        EXPECT_GE(t->update.tasksRun, run + 9);  // before any frame
        settle();
        // The rebuild keeps the chunk object itself, so the pointer taken before the loop still
        // holds.
        ASSERT_EQ(TrnChunkMgrGet(&t->chunkMgr, c), centre);
        EXPECT_TRUE(ChunkIsBuilt(centre));
        EXPECT_EQ(centre->FlagTest(CHUNK_FLAG_MODEL_DETAILED), step.detailed);
        EXPECT_EQ(centre->FlagTest(CHUNK_FLAG_DETAILED), step.detailed);
        if (!step.detailed) {
            EXPECT_GT(centre->drawnIndexCount, 0u);
        }
    }
    TrnDestroy(t);
    TrnSetPref(TRN_PREF_TEX_QUALITY, quality);
}

// Each death statement runs in a child process, so the bad values never reach this process's
// preferences.
TEST(TrnPrefsDeathTest, OutOfRangeIsFatal) {
    EXPECT_DEATH(TrnSetPref(TRN_PREF_TEX_QUALITY, 5), "s_prefs.texQuality < MAP_PREF_TEX_QUALITY_TERM");
    EXPECT_DEATH(TrnSetPref(TRN_PREF_REFLECTIONS, 4), "s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM");
    // Reading an unknown preference is fatal, whereas setting one is ignored.
    EXPECT_DEATH(TrnGetPref(3), "No valid case for switch variable '\"Invalid pref\"'");
}

}  // namespace
