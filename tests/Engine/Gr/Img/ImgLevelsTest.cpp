#include "Engine/Gr/Img/ImgLevels.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Mem.h"

namespace {

// Level tables hold native pointers: on this 64-bit build a slot is 8 bytes where the
// layouts were first worked out with 4-byte slots, so every offset below moves by
// levelSlots x 4 bytes against those figures.
constexpr uint32_t PTR = sizeof(void*);

uint32_t Offset(uint8_t* const* block, uint32_t level) { return (uint32_t)(block[level] - (const uint8_t*)block); }

TEST(ImgCalc, CountsLevelsBySidesRoundedToPowersOfTwo) {
    struct Case {
        uint32_t side, levels;
    };
    // A side counts as the next power of two from 1.5 times a power of two on.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {5, 3}, {6, 4}, {256, 9}, {320, 9}, {384, 10}, {4096, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(ImgCalcLevelCount({c.side, 1}), c.levels);
        EXPECT_EQ(ImgCalcLevelCount({1, c.side}), c.levels);
    }
}

TEST(ImgCalc, SizesLevelsInWholeBlocks) {
    struct Case {
        uint32_t format;
        Coord2u dims;
        uint32_t level, bytes;
    };
    const Case cases[] = {
        {GR_FORMAT_ARGB8888, {1, 1}, 0, 4},   {GR_FORMAT_DXT1, {1, 1}, 0, 8},     {GR_FORMAT_DXT5, {1, 1}, 0, 16},
        {GR_FORMAT_DXT1, {256, 64}, 7, 8},    {GR_FORMAT_DXT1, {256, 64}, 8, 8},  {GR_FORMAT_RGB888, {5, 3}, 0, 45},
        {GR_FORMAT_ARGB8888, {256, 256}, 1, 65536}, {GR_FORMAT_DXT1, {256, 64}, 0, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(ImgCalcFormatLevelSize(c.format, c.dims, c.level), c.bytes);
    }
    uint32_t pitches[3];
    ImgBltCalcPitches(GR_FORMAT_DXT1, 4, 1, pitches);
    EXPECT_EQ(pitches[0], 8u);
    ImgBltCalcPitches(GR_FORMAT_DXT5, 1, 1, pitches);
    EXPECT_EQ(pitches[0], 16u);
    ImgBltCalcPitches(GR_FORMAT_ARGB8888, 256, 3, pitches);
    EXPECT_EQ(pitches[0], 1024u);
    EXPECT_EQ(pitches[2], 256u);
}

TEST(ImgMem, LaysOutAFullChainSmallestLevelFirst) {
    // 9 levels, 14 slots: a table of 14 x 8 = 112 bytes (56 with 4-byte slots).
    uint8_t** block = ImgMemAlloc(GR_FORMAT_ARGB8888, {256, 256}, 0, nullptr);
    EXPECT_EQ(Offset(block, 8), 14 * PTR);                   // 1 x 1
    EXPECT_EQ(Offset(block, 7), 14 * PTR + 4);               // 2 x 2
    EXPECT_EQ(Offset(block, 6), 14 * PTR + 20);              // 4 x 4
    EXPECT_EQ(Offset(block, 0), 14 * PTR + 87380);           // 87436 with 4-byte slots
    EXPECT_EQ(MemSize(block), 14 * PTR + 349524);            // 349580 with 4-byte slots
    for (uint32_t l = 9; l < 14; ++l) EXPECT_EQ(block[l], nullptr);
    EXPECT_TRUE(ImgMemValidate(block, GR_FORMAT_ARGB8888, {256, 256}, 0, false));
    MemFree(block);
}

TEST(ImgMem, PlacesThePaletteAfterTheTable) {
    uint32_t* palette = nullptr;
    uint8_t** block = ImgMemAlloc(GR_FORMAT_P8, {4, 2}, 0, &palette);
    // 3 levels, 12 slots: the palette at 96 (48 with 4-byte slots), then the levels of 1,
    // 2 and 8 bytes each on a 4-byte boundary.
    EXPECT_EQ((uint8_t*)palette - (uint8_t*)block, 12 * PTR);
    EXPECT_EQ(Offset(block, 2), 12 * PTR + 1024);
    EXPECT_EQ(Offset(block, 1), 12 * PTR + 1028);
    EXPECT_EQ(Offset(block, 0), 12 * PTR + 1032);
    EXPECT_EQ(MemSize(block), 12 * PTR + 1040);
    for (uint32_t l = 3; l < 12; ++l) EXPECT_EQ(block[l], nullptr);
    EXPECT_TRUE(ImgMemValidate(block, GR_FORMAT_P8, {4, 2}, 0, true));
    EXPECT_FALSE(ImgMemValidate(block, GR_FORMAT_P8, {4, 2}, 0, false));
    MemFree(block);

    // Only a paletted format gets a palette.
    block = ImgMemAlloc(GR_FORMAT_ARGB8888, {4, 2}, 0, &palette);
    EXPECT_EQ(palette, nullptr);
    MemFree(block);
}

TEST(ImgMem, StartsEveryLevelOnAFourByteBoundary) {
    uint8_t** block = ImgMemAlloc(GR_FORMAT_RGB888, {2, 2}, 0, nullptr);
    EXPECT_EQ(Offset(block, 0) - Offset(block, 1), 4u);  // the 1 x 1 level has 3 bytes
    MemFree(block);
}

TEST(ImgMem, HoldsTheFullChainOfTheLargestSide) {
    uint8_t** block = ImgMemAlloc(GR_FORMAT_DXT1, {4096, 4096}, 0, nullptr);
    for (uint32_t l = 0; l < MAX_LEVEL_COUNT; ++l) EXPECT_NE(block[l], nullptr) << l;
    EXPECT_EQ(block[MAX_LEVEL_COUNT], nullptr);
    EXPECT_TRUE(ImgMemValidate(block, GR_FORMAT_DXT1, {4096, 4096}, 0, false));
    MemFree(block);
}

TEST(ImgMem, ValidatesWithinTheSlackAtTheEnd) {
    // 3 levels of 4 x 4 ARGB 8888: 12 slots, 84 bytes of levels.
    const uint32_t total = 12 * PTR + 84;
    struct Case {
        uint32_t extra;
        bool valid;
    };
    // The heap may round a request up a little: 4096 less a margin stays within the slack.
    const Case cases[] = {{0, true}, {4096 - 32, true}, {4097, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        uint8_t** block = (uint8_t**)MEM_ALLOC(total + c.extra);
        ImgMemFillLevelTable(block, 32, {1, 1}, {4, 4}, 3, 12, 12 * PTR);
        EXPECT_EQ(ImgMemValidate(block, GR_FORMAT_ARGB8888, {4, 4}, 0, false), c.valid);
        MemFree(block);
    }
}

TEST(ImgMem, RefusesBlocksThatDoNotMatchTheirLayout) {
    EXPECT_FALSE(ImgMemValidate(nullptr, GR_FORMAT_ARGB8888, {4, 4}, 0, false));
    uint8_t** block = ImgMemAlloc(GR_FORMAT_ARGB8888, {4, 4}, 0, nullptr);
    EXPECT_FALSE(ImgMemValidate(block, GR_FORMAT_ARGB8888, {8, 8}, 0, false));  // other dims
    EXPECT_FALSE(ImgMemValidate(block, GR_FORMAT_ARGB8888, {4, 4}, 2, false));  // fewer levels
    uint8_t* level = block[1];
    block[1] += 4;
    EXPECT_FALSE(ImgMemValidate(block, GR_FORMAT_ARGB8888, {4, 4}, 0, false));
    block[1] = level;
    block[5] = level;  // a spare slot that is not null
    EXPECT_FALSE(ImgMemValidate(block, GR_FORMAT_ARGB8888, {4, 4}, 0, false));
    block[5] = nullptr;
    block[2] = (uint8_t*)block;  // the smallest level inside the table: no slot count fits
    EXPECT_FALSE(ImgMemValidate(block, GR_FORMAT_ARGB8888, {4, 4}, 0, false));
    MemFree(block);

    // A block of foreign bytes is answered, not trusted.
    std::vector<uint8_t> noise(512, 0xA5);
    uint8_t** foreign = (uint8_t**)MEM_DUP(noise.data(), noise.size());
    EXPECT_FALSE(ImgMemValidate(foreign, GR_FORMAT_ARGB8888, {4, 4}, 0, false));
    MemFree(foreign);
}

void FillLevels(uint8_t** block, uint32_t format, Coord2u dims, uint32_t levels) {
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t bytes = ImgCalcFormatLevelSize(format, dims, l);
        for (uint32_t i = 0; i < bytes; ++i) block[l][i] = (uint8_t)(l * 31 + i);
    }
}

void ExpectLevel(uint8_t* const* block, uint32_t level, uint32_t formerLevel, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) {
        if (block[level][i] != (uint8_t)(formerLevel * 31 + i)) {
            ADD_FAILURE() << "level " << level << " byte " << i;
            return;
        }
    }
}

TEST(ImgMem, ResizingKeepsTheLevelsAtTheSmallEnd) {
    uint8_t** block = ImgMemAlloc(GR_FORMAT_ARGB8888, {256, 256}, 0, nullptr);
    FillLevels(block, GR_FORMAT_ARGB8888, {256, 256}, 9);

    block = ImgMemResize(block, GR_FORMAT_ARGB8888, {512, 512}, 10);
    EXPECT_TRUE(ImgMemValidate(block, GR_FORMAT_ARGB8888, {512, 512}, 10, false));
    for (uint32_t j = 0; j < 9; ++j) ExpectLevel(block, j + 1, j, ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, {256, 256}, j));

    block = ImgMemResize(block, GR_FORMAT_ARGB8888, {256, 256}, 9);
    EXPECT_TRUE(ImgMemValidate(block, GR_FORMAT_ARGB8888, {256, 256}, 9, false));
    for (uint32_t j = 0; j < 9; ++j) ExpectLevel(block, j, j, ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, {256, 256}, j));
    MemFree(block);
}

TEST(ImgMem, ResizesInPlaceOnlyWhereTheBlockHasTheRoom) {
    // A 64 x 64 chain (7 levels, 12 slots) in a block with exactly the room of a 128 x 128
    // chain grows where it lies.
    const Coord2u small = {64, 64}, large = {128, 128};
    uint32_t room = 12 * PTR + 4 * (128 * 128 + 64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1);
    uint8_t** block = (uint8_t**)MEM_ALLOC(room);
    ImgMemFillLevelTable(block, 32, {1, 1}, small, 7, 12, 12 * PTR);
    FillLevels(block, GR_FORMAT_ARGB8888, small, 7);
    uint8_t** grown = ImgMemResize(block, GR_FORMAT_ARGB8888, large, 8);
    EXPECT_EQ(grown, block);
    EXPECT_TRUE(ImgMemValidate(grown, GR_FORMAT_ARGB8888, large, 8, false));
    for (uint32_t j = 0; j < 7; ++j) ExpectLevel(grown, j + 1, j, ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, small, j));

    // Shrunk to 4 x 4, the C heap keeps the block's whole size: far larger than the new
    // layout, it would no longer validate, so the chain moves to a block of its own.
    uint8_t** shrunk = ImgMemResize(grown, GR_FORMAT_ARGB8888, {4, 4}, 3);
    EXPECT_TRUE(ImgMemValidate(shrunk, GR_FORMAT_ARGB8888, {4, 4}, 3, false));
    ExpectLevel(shrunk, 0, 4, 64);
    ExpectLevel(shrunk, 2, 6, 4);
    MemFree(shrunk);
}

TEST(ImgMem, LaysOutCubesFaceByFace) {
    // 3 levels of 4 x 4: each face a 96-byte table and 84 bytes of levels, rounded to 184
    // so the next face's table starts on a pointer boundary; six face pointers first.
    uint8_t*** cube = ImgMemAllocCube(GR_FORMAT_ARGB8888, {4, 4}, 0);
    const uint32_t faceBytes = 184;
    for (uint32_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ((uint8_t*)cube[f] - (uint8_t*)cube, 6 * PTR + f * faceBytes);
        EXPECT_EQ(cube[f][2] - (uint8_t*)cube[f], 12 * PTR);
        EXPECT_EQ(cube[f][0] - (uint8_t*)cube[f], 12 * PTR + 20);
    }
    EXPECT_EQ(MemSize(cube), 6 * PTR + 6 * faceBytes);
    EXPECT_TRUE(ImgMemValidateCube(cube, GR_FORMAT_ARGB8888, {4, 4}, 0));
    cube[4][1] += 4;
    EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB8888, {4, 4}, 0));
    MemFree(cube);
}

TEST(ImgDims, LimitsSidesTo4096) {
    EXPECT_TRUE(ImgDimsValid({4096, 4096}));
    EXPECT_TRUE(ImgDimsValid({1, 1}));
    EXPECT_FALSE(ImgDimsValid({4097, 1}));
    EXPECT_FALSE(ImgDimsValid({1, 0}));
}

TEST(ImgMemDeathTest, RefusesSidesAboveTheLimitAndSizesBeyond32Bits) {
    EXPECT_DEATH(ImgMemAlloc(GR_FORMAT_DXT1, {4097, 4}, 0, nullptr), "dims.x <= IMG_MAX_SIDE");
    EXPECT_DEATH(ImgMemAlloc(GR_FORMAT_DXT1, {4, 8192}, 0, nullptr), "dims.y <= IMG_MAX_SIDE");
    EXPECT_DEATH(ImgCalcLevelSize(32, {1, 1}, {65536, 65536}, 0), "level bytes fit 32 bits");
    EXPECT_DEATH(ImgCalcLevelCount({0, 4}), "dims.x");
    EXPECT_DEATH(ImgMemAllocCube(GR_FORMAT_P8, {4, 4}, 0), "IMG_FMT_PALETTED");
}

}  // namespace
