/*
 * Checks how far a chunk's heights stray from the planes through each box's corners, as one byte
 * per box. Each case fills the 33 x 33 points of a one-chunk terrain, creates the chunk, computes
 * the errors and reads them before the terrain is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

struct ErrorCase {
    const char* name;
    std::function<float(uint32_t x, uint32_t y)> height;
    uint32_t box;
    uint8_t error;
    bool othersZero;  // every other box measures 0
};

TEST(TrnChunkError, BoxesMeasureTheirDistanceFromTheCornerPlanes) {
    // Box 85 is the 2 x 2-cell box at the chunk's north-west corner; its centre is (1, 1).
    const ErrorCase cases[] = {
        {"flat", [](uint32_t, uint32_t) { return -100.0f; }, 0, 0, true},
        {"planar", [](uint32_t x, uint32_t y) { return 3.0f * (float)x - 5.0f * (float)y; }, 0, 0, true},
        {"centre raised", [](uint32_t x, uint32_t y) { return x == 1 && y == 1 ? -45.0f : 0.0f; }, 85, 20, false},
        {"centre lowered", [](uint32_t x, uint32_t y) { return x == 1 && y == 1 ? 45.0f : 0.0f; }, 85, 20, false},
        {"saturates", [](uint32_t x, uint32_t y) { return x == 1 && y == 1 ? -100000.0f : 0.0f; }, 85, 255, false},
    };
    MathRect rect = {0, 0, 3072, 3072};
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrnTerrain* t = TrnCreate(&rect, 0);
        ASSERT_NE(t, nullptr);
        for (uint32_t y = 0; y <= 32; ++y)
            for (uint32_t x = 0; x <= 32; ++x) t->mapMgr.heights.At(x, y) = c.height(x, y);
        // The heights have to be in place by now, since the errors are computed from them. Raising
        // or lowering the centre by 45 gives the same 20, so the sign is lost, and a huge distance
        // stops at 255 instead of wrapping.
        const uint32_t coord[2] = {0, 0};
        TrnChunk* chunk = TrnChunkGetOrCreate(&t->chunkMgr, coord);
        TrnChunkComputeErrors(t, coord);
        EXPECT_EQ(chunk->m_errorField[c.box], c.error);
        if (c.othersZero) {
            for (uint32_t b = 0; b < TRN_BOXES; ++b) ASSERT_EQ(chunk->m_errorField[b], 0) << b;
        }
        TrnDestroy(t);
    }
}

}  // namespace
