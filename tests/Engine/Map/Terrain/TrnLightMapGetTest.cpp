#include <gtest/gtest.h>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

// Handing out a chunk's light map by cell coordinate.

namespace {

TEST(TrnLightMapGet, ANewReferenceToTheLightMapOfTheChunkHoldingTheCell) {
    const MathRect rect = {0, 0, 2 * TRN_CHUNK_WORLD, TRN_CHUNK_WORLD};
    TrnTerrain* t = TrnCreate(&rect, 0);
    ASSERT_NE(t, nullptr);
    const uint32_t cell[2] = {40, 31};  // chunk (1, 0)
    int32_t level = -7;
    EXPECT_EQ(TrnLightMapGet(t, cell, &level), nullptr);  // no chunk
    EXPECT_EQ(level, 0);
    const uint32_t chunkCoord[2] = {1, 0};
    TrnChunk* chunk = TrnChunkGetOrCreate(&t->chunkMgr, chunkCoord);
    chunk->texLevel = 2;
    EXPECT_EQ(TrnLightMapGet(t, cell, nullptr), nullptr);  // no light map yet
    HGrTexture map = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, {4, 4}, 1, GR_TEXTURE_FORCE_MIP_LEVELS);
    ASSERT_NE(map, nullptr);
    TrnChunkSetHandle(chunk, TRN_CHUNK_LIGHT_MAP, HandleOf(map));
    HGrTexture got = TrnLightMapGet(t, cell, &level);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(level, 2);
    // The caller's reference is its own: closing it and ours leaves the chunk's.
    HandleClose(HandleOf(got));
    HandleClose(HandleOf(map));
    got = TrnLightMapGet(t, cell, nullptr);
    ASSERT_NE(got, nullptr);
    HandleClose(HandleOf(got));
    // Cell (31, 31) lies in chunk (0, 0), which has none.
    const uint32_t west[2] = {31, 31};
    EXPECT_EQ(TrnLightMapGet(t, west, nullptr), nullptr);
    const uint32_t past[2] = {64, 0};
    EXPECT_DEATH(TrnLightMapGet(t, past, nullptr), "coord.x < terrainPtr->dims.x");
    TrnDestroy(t);
}

}  // namespace
