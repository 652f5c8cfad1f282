#include "Engine/Map/Terrain/TrnMap.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// A flat terrain of 64 x 32 cells (two chunks by one) over a rectangle at the origin.
TrnTerrain* Terrain(float w = 64 * 96.0f, float h = 32 * 96.0f) {
    MathRect rect = {0.0f, 0.0f, w, h};
    return TrnCreate(&rect, 0);
}

TEST(TrnMap, CreateSizesTheTerrainInWholeChunks) {
    struct Case {
        float w, h;
        uint32_t dx, dy;
    };
    const Case cases[] = {{6144, 6144, 64, 64}, {9216, 3072, 96, 32}, {100 * 96, 96, 128, 32}, {0, 0, 64, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        TrnTerrain* t = Terrain(c.w, c.h);
        EXPECT_EQ(t->dims[0], c.dx);
        EXPECT_EQ(t->dims[1], c.dy);
        EXPECT_EQ(t->rect.x1, 96.0f * c.dx);
        EXPECT_EQ(t->rect.y0, c.h - 96.0f * c.dy);
        EXPECT_EQ(t->mapMgr.heights.At(0, 0), -100.0f);
        EXPECT_EQ(t->mapMgr.GetTileCount(), 1u);
        TrnDestroy(t);
    }
}

// The chunk gives the type and surface lists with counts of their own: the surface table is
// handed out with no more entries than it has.
TEST(TrnMap, TheSurfaceTableIsHandedOutWithItsOwnCount) {
    const uint8_t types[3] = {0, 1, 1};
    const uint32_t values[3] = {5, 9, 4};
    const struct {
        uint32_t types, values, count;
    } cases[] = {{3, 1, 1}, {3, 3, 3}, {1, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.types << " types, " << c.values << " values");
        TrnTerrain* t = Terrain();
        TrnMapSetTileTypes(&t->mapMgr, c.types, types);
        TrnMapSetTileSurfaces(&t->mapMgr, c.values, values);
        uint32_t count = 0;
        const uint32_t* table = TrnMapGetTileSurfaces(t, &count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(table[0], 5u);
        TrnDestroy(t);
    }
}

TEST(TrnMap, IteratorReachesTheEdgeSamples) {
    TrnTerrain* t = Terrain();
    CTrnMapMgr& mgr = t->mapMgr;
    // Give every sample of the main area and of the edges its own value.
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 64; ++x)
            if (x < 64 || y == 32 || (x == 64 && y < 32)) mgr.heights.At(x, y) = (float)(y * 1000 + x);
    TrnSampleIter<float> iter;
    TrnMapHeightIter(&iter, t, {30, 31, 65, 33});
    std::vector<float> seen;
    for (; !iter.Done(); iter.Next()) seen.push_back(iter.Get());
    ASSERT_EQ(seen.size(), 35u * 2);
    for (uint32_t i = 0; i < seen.size(); ++i) {
        uint32_t x = 30 + i % 35, y = 31 + i / 35;
        EXPECT_EQ(seen[i], (float)(y * 1000 + x)) << x << "," << y;
    }
    TrnDestroy(t);
}

TEST(TrnMap, NeighbourReadsMatchTheSamples) {
    TrnTerrain* t = Terrain();
    CTrnMapMgr& mgr = t->mapMgr;
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 64; ++x) mgr.heights.At(x, y) = (float)(y * 1000 + x);
    // Across a block border and into the closing column and row, keeping every neighbour
    // inside the samples.
    TrnSampleIter<float> iter;
    TrnMapHeightIter(&iter, t, {30, 1, 65, 33});
    for (; !iter.Done(); iter.Next()) {
        const uint32_t x = iter.x, y = iter.y;
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(iter.Left(), mgr.heights.At(x - 1, y));
        EXPECT_EQ(iter.Up(), mgr.heights.At(x, y - 1));
        if (x < 64) {
            EXPECT_EQ(iter.Right(), mgr.heights.At(x + 1, y));
        }
        if (y < 32) {
            EXPECT_EQ(iter.Down(), mgr.heights.At(x, y + 1));
        }
    }
    TrnMapHeightIter(&iter, t, {60, 0, 64, 4});
    iter.Advance(6);  // past the end of the first row
    EXPECT_EQ(iter.Get(), 1062.0f);
    TrnDestroy(t);
}

TEST(TrnMap, EdgeBlocksDoNotOverlap) {
    // 32 x 1024 blocks of cells: the last column needs two edge blocks, the last row one and
    // a second for the corner.
    TrnSampleMap<uint8_t> map;
    TrnSampleMapInit(&map, 1024, 32 * 40);
    for (uint32_t y = 0; y <= map.h; ++y) map.At(map.w, y) = (uint8_t)(y % 251 + 1);
    for (uint32_t x = 0; x <= map.w; ++x) map.At(x, map.h) = (uint8_t)(x % 241 + 3);
    for (uint32_t y = 0; y < map.h; ++y) ASSERT_EQ(map.At(map.w, y), (uint8_t)(y % 251 + 1)) << y;
    for (uint32_t x = 0; x <= map.w; ++x) ASSERT_EQ(map.At(x, map.h), (uint8_t)(x % 241 + 3)) << x;
    TrnSampleMapFree(&map);
}

TEST(TrnMap, ExportLeavesOutTheLastRowAndColumn) {
    TrnTerrain* t = Terrain();
    t->mapMgr.heights.At(63, 31) = 5.0f;
    t->mapMgr.heights.At(64, 31) = 7.0f;
    uint32_t dims[2];
    Array<float> heights;
    TrnMapExportHeights(t, dims, &heights);
    EXPECT_EQ(dims[0], 64u);
    EXPECT_EQ(dims[1], 32u);
    ASSERT_EQ(heights.Count(), 64u * 32);
    EXPECT_EQ(heights[31 * 64 + 63], 5.0f);
    EXPECT_EQ(heights[0], -100.0f);
    TrnDestroy(t);
}

TEST(TrnMap, ChunkRangesAndBounds) {
    TrnTerrain* t = Terrain();
    t->mapMgr.heights.At(32, 10) = -500.0f;  // on the border: both chunks see it
    t->mapMgr.heights.At(40, 5) = 300.0f;
    TrnMapComputeAllChunkRanges(&t->mapMgr);
    float box[6];
    TrnMapGetChunkBounds(&t->mapMgr, t->rect, 0, 0, box);
    EXPECT_EQ(box[0], 0.0f);
    EXPECT_EQ(box[2], 3072.0f);
    EXPECT_EQ(box[1], 0.0f);
    EXPECT_EQ(box[3], 3072.0f);
    EXPECT_EQ(box[4], -500.0f);
    EXPECT_EQ(box[5], 0.0f);  // the edge row y = 32 is not part of the flat main area
    TrnMapGetChunkBounds(&t->mapMgr, t->rect, 1, 0, box);
    EXPECT_EQ(box[4], -500.0f);
    EXPECT_EQ(box[5], 300.0f);
    TrnDestroy(t);
}

TEST(TrnMap, ShadowStreamsRoundTrip) {
    TrnTerrain* t = Terrain();
    CTrnMapMgr& mgr = t->mapMgr;
    uint8_t image[TRN_SHADOW_IMAGE_BYTES] = {};
    image[0] = 0x81;
    image[TRN_SHADOW_IMAGE_BYTES - 1] = 0x7E;
    std::vector<uint8_t> encoded(TRN_SHADOW_CODE_MAX);
    uint32_t length = 0;
    ASSERT_TRUE(TrnShadowEncode(image, TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS, TRN_SHADOW_CODE_MAX,
                                encoded.data(), &length));
    mgr.shadowRecords[1] = {length, mgr.m_shadowData.Count()};
    mgr.m_shadowData.Append(encoded.data(), length);
    mgr.shadowBlocks[TRN_SHADOW_BLOCK_BYTES + 5] = 9;
    Array<uint8_t> stream;
    TrnShadowWrite(&mgr, &stream);

    TrnTerrain* back = Terrain();
    const uint8_t* pos = stream.Ptr();
    ASSERT_TRUE(TrnShadowRead(&back->mapMgr, pos, stream.Ptr() + stream.Count()));
    EXPECT_EQ(pos, stream.Ptr() + stream.Count());
    uint8_t decoded[TRN_SHADOW_IMAGE_BYTES];
    ASSERT_TRUE(TrnShadowDecode(&back->mapMgr, 1, 0, decoded));
    EXPECT_EQ(0, std::memcmp(decoded, image, sizeof(image)));
    EXPECT_EQ(back->mapMgr.shadowBlocks[TRN_SHADOW_BLOCK_BYTES + 5], 9);
    TrnDestroy(back);
    TrnDestroy(t);
}

TEST(TrnMap, TruncatedShadowStreamsAreRefused) {
    TrnTerrain* t = Terrain();
    Array<uint8_t> stream;
    TrnShadowWrite(&t->mapMgr, &stream);
    // Every cut: inside a size word, inside the encoded bytes, inside a 128-byte block.
    for (uint32_t n = 0; n < stream.Count(); n += 61) {
        SCOPED_TRACE(n);
        t->mapMgr.shadowBlocks[0] = 1;
        const uint8_t* pos = stream.Ptr();
        EXPECT_FALSE(TrnShadowRead(&t->mapMgr, pos, stream.Ptr() + n));
        EXPECT_EQ(pos, stream.Ptr());
        EXPECT_EQ(t->mapMgr.shadowBlocks[0], 0);  // the default shadow
        uint8_t image[TRN_SHADOW_IMAGE_BYTES];
        EXPECT_TRUE(TrnShadowDecode(&t->mapMgr, 0, 0, image));
    }
    // Sizes that add up past the stream are refused before anything is copied.
    Array<uint8_t> liar;
    const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    liar.Append(huge, 4);
    liar.Append(stream.Ptr() + 4, stream.Count() - 4);
    const uint8_t* pos = liar.Ptr();
    EXPECT_FALSE(TrnShadowRead(&t->mapMgr, pos, liar.Ptr() + liar.Count()));
    TrnDestroy(t);
}

TEST(TrnMap, CellMapIsStoredBlockByBlock) {
    TrnTerrain* t = Terrain();
    std::vector<uint8_t> stream(64 * 32 / 4);
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = (uint8_t)i;
    const uint8_t* pos = stream.data();
    EXPECT_FALSE(TrnCellMapRead(&t->mapMgr, pos, stream.data() + stream.size() - 1));
    EXPECT_EQ(pos, stream.data());
    ASSERT_TRUE(TrnCellMapRead(&t->mapMgr, pos, stream.data() + stream.size()));
    // Block 1's first row (stream bytes 256..263) lands at row 0, bytes 8..15.
    EXPECT_EQ(t->mapMgr.cellMap[8], (uint8_t)256);
    EXPECT_EQ(t->mapMgr.cellMap[16 + 0], (uint8_t)8);  // row 1 of block 0
    TrnDestroy(t);
}

TEST(TrnMapDeathTest, RectanglesPastTheSamplesAreFatal) {
    TrnTerrain* t = Terrain();
    TrnSampleIter<float> iter;
    TrnMapHeightIter(&iter, t, {0, 0, 65, 33});  // dims + 1 is the last one allowed
    EXPECT_DEATH(TrnMapHeightIter(&iter, t, {0, 0, 66, 1}), "rect.x1 <= terrain->dims.x \\+ 1");
    TrnDestroy(t);
}

}  // namespace
