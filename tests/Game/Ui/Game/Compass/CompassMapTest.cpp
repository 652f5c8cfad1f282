#include "Game/Ui/Game/Compass/CompassMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/fakes/FakeCompassReads.h"

using ICompass::Vec2;

// The compass's terrain window over knobs of the map rectangle and the world-map chunk
// images (support/fakes/FakeCompassReads.h).

namespace {

constexpr ICompass::Rect RECT = {0, 20, 200, 220};
constexpr uint8_t FILL[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A 512 x 512 chunk whose every block names its place: {column, row, chunk tag, ...}.
FakeCompassReadKnobs::Chunk MakeChunk(uint8_t tag, uint32_t side = 512) {
    FakeCompassReadKnobs::Chunk chunk{side, side, {}};
    for (uint32_t row = 0; row < side / 4; ++row)
        for (uint32_t col = 0; col < side / 4; ++col) {
            const uint8_t block[8] = {(uint8_t)col, (uint8_t)row, tag, 0x11, 0x22, 0x33, 0x44, 0x55};
            chunk.blocks.insert(chunk.blocks.end(), block, block + 8);
        }
    return chunk;
}

class CompassTerrain : public ::testing::Test {
protected:
    void SetUp() override {
        FakeCompassReadsReset();
        Map(200, 200);
    }
    void TearDown() override { FakeCompassReadsReset(); }
    static void Map(int32_t texelsWide, int32_t texelsHigh) {
        g_fakeCompassReads.terrainX1 = (float)texelsWide * 96;
        g_fakeCompassReads.terrainY1 = (float)texelsHigh * 96;
        g_fakeCompassReads.missionX1 = texelsWide;
        g_fakeCompassReads.missionY1 = texelsHigh;
    }
    // The world point of map texel (x, y): rows count from the map's top.
    static Vec2 AtTexel(float x, float y) { return Vec2{x * 96, g_fakeCompassReads.terrainY1 - y * 96}; }
};

TEST_F(CompassTerrain, BlocksAreTheChunkImagesBytesAndWrapModulo128) {
    g_fakeCompassReads.chunks[{0, 0}] = MakeChunk(7);
    CCompassMap* map = CompassMapCreate(RECT);
    EXPECT_TRUE(CompassMapUpdate(map, AtTexel(100, 100), Vec2{0, 1}));
    CompassMapWindow w = CompassMapGetWindow(map);
    EXPECT_EQ(w.x0, 32);
    EXPECT_EQ(w.y0, 32);
    EXPECT_EQ(w.x1, 160);
    EXPECT_EQ(w.y1, 160);
    const auto& chunk = g_fakeCompassReads.chunks[{0, 0}];
    for (int32_t y = w.y0; y < w.y1; y += 4)
        for (int32_t x = w.x0; x < w.x1; x += 4) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint8_t* want = &chunk.blocks[((size_t)(y / 4) * 128 + (size_t)(x / 4)) * 8];
            ASSERT_EQ(std::memcmp(CompassMapBlockAt(map, x, y), want, 8), 0);
        }
    // Texel 132 lives where texel 4 would.
    EXPECT_EQ(CompassMapBlockAt(map, 132, 40), CompassMapBlockAt(map, 4, 40));
    EXPECT_EQ(CompassMapBlockAt(map, 132, 40)[0], 132 / 4);
    CompassMapFree(map);
}

TEST_F(CompassTerrain, CrossingAStripBoundaryRefillsOneStripEachWay) {
    CCompassMap* map = CompassMapCreate(RECT);
    CompassMapUpdate(map, AtTexel(100, 100), Vec2{0, 1});
    EXPECT_FALSE(CompassMapUpdate(map, AtTexel(110, 100), Vec2{0, 1}));  // still inside
    EXPECT_TRUE(CompassMapUpdate(map, AtTexel(114, 100), Vec2{0, 1}));
    EXPECT_EQ(CompassMapGetWindow(map).x1, 192);
    EXPECT_EQ(CompassMapFilledBlocks(map), 8u * 32);  // 32 columns by the window's 128 rows
    EXPECT_TRUE(CompassMapUpdate(map, AtTexel(100, 100), Vec2{0, 1}));
    EXPECT_EQ(CompassMapGetWindow(map).x0, 32);
    EXPECT_EQ(CompassMapFilledBlocks(map), 8u * 32);
    CompassMapFree(map);
}

TEST_F(CompassTerrain, OffTheMapAndWithoutAMissionRectangleTheFillPatternShows) {
    g_fakeCompassReads.chunks[{0, 0}] = MakeChunk(7);
    CCompassMap* map = CompassMapCreate(RECT);
    CompassMapUpdate(map, AtTexel(10, 10), Vec2{0, 1});
    EXPECT_EQ(std::memcmp(CompassMapBlockAt(map, -8, 20), FILL, 8), 0);  // west of the map
    EXPECT_EQ(std::memcmp(CompassMapBlockAt(map, 20, -8), FILL, 8), 0);  // north of it
    EXPECT_EQ(CompassMapBlockAt(map, 20, 20)[2], 7);
    CompassMapFree(map);

    g_fakeCompassReads.missionX1 = 0;  // the mission has no place in its region's world map
    map = CompassMapCreate(RECT);
    CompassMapUpdate(map, AtTexel(100, 100), Vec2{0, 1});
    EXPECT_EQ(std::memcmp(CompassMapBlockAt(map, 100, 100), FILL, 8), 0);
    CompassMapFree(map);
}

// The fill art as a knob: blocks of `side` texels a side, each {column, row, 0xF1, ...}.
FakeCompassReadKnobs::Chunk FillArt(uint32_t width, uint32_t height) {
    FakeCompassReadKnobs::Chunk art{width, height, {}};
    for (uint32_t row = 0; row < (height + 3) / 4; ++row)
        for (uint32_t col = 0; col < (width + 3) / 4; ++col) {
            const uint8_t block[8] = {(uint8_t)col, (uint8_t)row, 0xF1, 0, 0, 0, 0, 0};
            art.blocks.insert(art.blocks.end(), block, block + 8);
        }
    return art;
}

TEST_F(CompassTerrain, TheFillArtTilesOffTheMapWhenBothSidesArePowersOfTwo) {
    struct Case {
        uint32_t width, height;
        bool tiles;
    };
    for (const Case& c : {Case{16, 8, true}, Case{12, 8, false}, Case{16, 24, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        FakeCompassReadsReset();
        Map(200, 200);
        g_fakeCompassReads.images[9153] = FillArt(c.width, c.height);
        CCompassMap* map = CompassMapCreate(RECT);
        CompassMapUpdate(map, AtTexel(10, 10), Vec2{0, 1});
        // West of the map at texel (-8, 20): block column -2, row 5 of the pattern's 4 x 2.
        const uint8_t* west = CompassMapBlockAt(map, -8, 20);
        if (c.tiles) {
            EXPECT_EQ(west[0], 2);  // -2 mod 4
            EXPECT_EQ(west[1], 1);  // 5 mod 2
            EXPECT_EQ(west[2], 0xF1);
        } else {
            EXPECT_EQ(std::memcmp(west, FILL, 8), 0);
        }
        CompassMapFree(map);
    }
}

// A mission whose row names its own terrain image draws from it, repeated over a map larger
// than the image, never from the region's chunks; the image is read once however far the
// window moves.
TEST_F(CompassTerrain, TheMissionsOwnTerrainImageRepeatsAndIsReadOnce) {
    Map(300, 300);
    g_fakeCompassReads.chunks[{0, 0}] = MakeChunk(7);
    g_fakeCompassReads.terrainFile = 0x38001;
    g_fakeCompassReads.images[0x38001] = MakeChunk(9, 64);  // 64 x 64 texels: 16 x 16 blocks
    CCompassMap* map = CompassMapCreate(RECT);
    CompassMapUpdate(map, AtTexel(100, 100), Vec2{0, 1});
    CompassMapUpdate(map, AtTexel(200, 200), Vec2{0, 1});
    const CompassMapWindow w = CompassMapGetWindow(map);
    for (int32_t y = w.y0; y < w.y1 && y < 300; y += 4)
        for (int32_t x = w.x0; x < w.x1 && x < 300; x += 4) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const uint8_t* block = CompassMapBlockAt(map, x, y);
            ASSERT_EQ(block[2], 9);
            ASSERT_EQ(block[0], (x % 64) / 4);
            ASSERT_EQ(block[1], (y % 64) / 4);
        }
    EXPECT_TRUE(g_fakeCompassReads.chunkLoads.empty());
    EXPECT_EQ(std::count(g_fakeCompassReads.imageLoads.begin(), g_fakeCompassReads.imageLoads.end(), 0x38001u), 1);
    CompassMapFree(map);

    // Without the file the map keeps the fill pattern, and the chunks stay unasked.
    g_fakeCompassReads.images.erase(0x38001);
    map = CompassMapCreate(RECT);
    CompassMapUpdate(map, AtTexel(100, 100), Vec2{0, 1});
    EXPECT_EQ(std::memcmp(CompassMapBlockAt(map, 100, 100), FILL, 8), 0);
    EXPECT_TRUE(g_fakeCompassReads.chunkLoads.empty());
    CompassMapFree(map);
}

TEST_F(CompassTerrain, ChunkOfTheWrongSizeIsFilledNotFatal) {
    g_fakeCompassReads.chunks[{0, 0}] = MakeChunk(7, 256);
    CCompassMap* map = CompassMapCreate(RECT);
    CompassMapUpdate(map, AtTexel(100, 100), Vec2{0, 1});
    EXPECT_EQ(std::memcmp(CompassMapBlockAt(map, 100, 100), FILL, 8), 0);
    CompassMapFree(map);
}

TEST_F(CompassTerrain, ChunkCacheReplacesTheOldestStamp) {
    Map(6 * 512, 200);
    CCompassMap* map = CompassMapCreate(RECT);
    // Each centre's window lies inside one chunk; the jumps refill the whole window.
    for (int chunk : {0, 1, 2, 3, 4, 0, 2, 1}) CompassMapUpdate(map, AtTexel(256.0f + 512.0f * (float)chunk, 100), Vec2{0, 1});
    std::vector<int32_t> loaded;
    for (const auto& at : g_fakeCompassReads.chunkLoads) loaded.push_back(at.first);
    // The fifth chunk takes the first one's entry; the first one back takes the second's;
    // chunk 2 is still held.
    EXPECT_EQ(loaded, (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 1}));
    CompassMapFree(map);
}

}  // namespace
