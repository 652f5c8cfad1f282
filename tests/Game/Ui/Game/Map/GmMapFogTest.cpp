/*
 * Checks how explored-cell bits become fog, both as alpha in DXT3 blocks and as values on chunk
 * vertices, and which blocks, chunks and texels a reveal has to rewrite. A cell's nine-bit
 * neighbourhood gives the explored fraction at each of its four corners, and the expected alphas
 * and vertex values follow from those fractions. Most tests build their own Grid; the one that
 * fetches the grid goes through the global g_fakeGmMap, so the fixture resets that fake around
 * each test.
 */
#include <gtest/gtest.h>
#include <squish.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Game/Ui/Game/Map/GmMapFog.h"
#include "support/fakes/FakeGmMapReads.h"

namespace {

class GmMapFogTest : public ::testing::Test {
protected:
    void SetUp() override { FakeGmMapReset(); }
    void TearDown() override { FakeGmMapReset(); }
};

// A grid of w x h cells with the given cells explored.
struct Grid {
    BitArray bits;
    GmMapFogGrid grid;
    // The grid keeps a pointer to this object's own bits, so the Grid must outlive its use, and a
    // copy would still point at the original's bits.
    Grid(uint32_t w, uint32_t h, std::initializer_list<std::pair<uint32_t, uint32_t>> cells) {
        // Cells are stored row by row: in a grid 8 wide, cell (2, 1) is bit 10.
        for (auto [x, y] : cells) bits.SetBit(y * w + x);
        grid = {&bits, w, h};
    }
};

// The 16 alphas (0..255) of a DXT3 block, by our decoder and by libsquish's; both must agree.
std::vector<uint32_t> Alphas(const uint8_t* block) {
    uint32_t words[4];
    for (uint32_t i = 0; i < 4; ++i) words[i] = ByteLoadLe32(block + 4 * i);
    uint32_t pixels[16];
    // Explicit alpha holds four bits per texel; widening to eight multiplies by 17, so 3 becomes
    // 51 and 15 becomes 255.
    ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
    uint8_t rgba[64];
    squish::Decompress(rgba, block, squish::kDxt3);
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(pixels[i] >> 24, rgba[4 * i + 3]) << "texel " << i;
        out.push_back(pixels[i] >> 24);
    }
    return out;
}

TEST_F(GmMapFogTest, OneExploredCellGivesThreeInItsBlockAndFallsOffInTheNext) {
    Grid g(8, 4, {{2, 1}});
    // The filler byte shows which bytes the call leaves alone, since only the first eight of each
    // 16-byte block hold alpha.
    std::vector<uint8_t> image(4 * 3 * GM_MAP_DXT3_BLOCK_BYTES, 0xAB);
    GmMapFogFillAlpha(image.data(), 4, 3, 1, 0, g.grid);  // blocks of cells 1..4 x 0..2
    // Block (1, 1) is cell (2, 1) because the image starts at cell (1, 0). One of the four cells
    // around each corner is explored, so every corner is 0.25; a quarter of 15 is 3.75, which is
    // stored as 3.
    const auto own = Alphas(&image[(1 * 4 + 1) * GM_MAP_DXT3_BLOCK_BYTES]);
    for (uint32_t a : own) EXPECT_EQ(a, 3u * 17);
    // This cell shares only its left corners with the explored one, so the alpha runs from 0.25
    // down to 0 and the columns store 3, 2, 1, 0.
    const auto right = Alphas(&image[(1 * 4 + 2) * GM_MAP_DXT3_BLOCK_BYTES]);
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(right[4 * r + c], (3 - c) * 17) << r << "," << c;
    // Cell (4, 1) does not touch the explored cell (2, 1), so none of its corners sees it.
    const auto far = Alphas(&image[(1 * 4 + 3) * GM_MAP_DXT3_BLOCK_BYTES]);
    for (uint32_t a : far) EXPECT_EQ(a, 0u);
    // The colour halves are left as they were.
    EXPECT_EQ(image[8], 0xAB);
    EXPECT_EQ(image[15], 0xAB);
}

TEST_F(GmMapFogTest, AFullyExploredNeighbourhoodIsOpaqueAndTheGridsEdgeCountsAsUnexplored) {
    Grid g(3, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
    EXPECT_EQ(GmMapViewExploredNeighbours(g.grid, 1, 1), 0x1FFu);
    // All nine bits set puts 15 in each of the 16 four-bit alphas.
    EXPECT_EQ(GmMapFogAlphaBlock(0x1FF), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(GmMapFogAlphaBlock(0), 0u);
    // The corner cell sees only its own quarter of the grid.
    EXPECT_EQ(GmMapViewExploredNeighbours(g.grid, 0, 0), (1u << 4) | (1u << 5) | (1u << 7) | (1u << 8));
    // Even the nearest neighbour of (5, 5) is column 4, beyond the three columns, so a cell
    // outside the grid is a valid question with the answer 0.
    EXPECT_EQ(GmMapViewExploredNeighbours(g.grid, 5, 5), 0u);
    float k[4];
    GmMapFogCorners(GmMapViewExploredNeighbours(g.grid, 0, 0), k);
    // Of the four cells meeting at the first corner only the cell itself lies in the grid, giving
    // 1/4; the last corner has four explored cells around it.
    EXPECT_EQ(k[0], 0.25f);
    EXPECT_EQ(k[3], 1.0f);
    // An empty grid leaves everything unexplored.
    EXPECT_EQ(GmMapViewExploredNeighbours({nullptr, 0, 0}, 0, 0), 0u);
}

TEST_F(GmMapFogTest, RevealRectanglesAlignToBlocksAndStayInsideTheArea) {
    // The input is left, top, right, bottom with the far edges exclusive; the result is x, y,
    // width, height in area coordinates, not relative to the tile. In the first case 6..20 by
    // 9..17 grows to 4..20 by 8..20, hence a size of 16 by 12.
    struct Case {
        uint32_t rect[4], column, row;
        bool meets;
        uint32_t want[4];
    } cases[] = {
        {{6, 9, 20, 17}, 0, 0, true, {4, 8, 16, 12}},     // off the block boundary: starts below it
        {{6, 9, 20, 17}, 1, 0, false, {}},                // another tile
        {{60, 0, 300, 10}, 1, 0, true, {64, 0, 64, 12}},  // clipped to the tile
        {{120, 120, 129, 130}, 1, 1, true, {120, 120, 8, 8}},  // the area's far corner
    };
    for (const Case& c : cases) {
        uint32_t out[4] = {};
        ASSERT_EQ(GmMapFogRevealRect(c.rect, c.column, c.row, 64, 128, 128, out), c.meets);
        if (!c.meets) continue;
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.want[i]) << c.rect[0] << " field " << i;
    }
}

TEST_F(GmMapFogTest, AMissingOrMismatchedExploredGridCountsAsNothingExploredAndIsLogged) {
    g_fakeGmMap.exploredSize[0] = 0;
    GmMapFogGrid grid = GmMapFogGetGrid(64);
    EXPECT_EQ(grid.bits, nullptr);
    g_fakeGmMap.exploredSize[0] = 32;
    g_fakeGmMap.exploredSize[1] = 4;
    g_fakeGmMap.explored.SetBit(0);
    // A cell covers four satellite texels, so 64 texels need a grid 16 wide. The mismatch drops
    // the whole grid, bit 0 included, instead of reading it at the wrong scale.
    grid = GmMapFogGetGrid(64);  // 16 cells of satellite, 32 of grid
    EXPECT_EQ(grid.bits, nullptr);
    EXPECT_EQ(grid.width, 0u);
    EXPECT_EQ(GmMapViewExploredNeighbours(grid, 0, 0), 0u);
    g_fakeGmMap.exploredMissing = true;
    // The width 128 would match the 32 cells, so only the missing flag causes the null here.
    EXPECT_EQ(GmMapFogGetGrid(128).bits, nullptr);
    g_fakeGmMap.exploredMissing = false;
    grid = GmMapFogGetGrid(128);
    EXPECT_EQ(grid.bits, &g_fakeGmMap.explored);
    EXPECT_EQ(grid.width, 32u);
    EXPECT_EQ(grid.height, 4u);
}

TEST_F(GmMapFogTest, ChunkFogVerticesCarryTheCornerFractionsInTheNegatedPlane) {
    Grid g(32, 32, {{16, 16}});
    std::vector<float> v(GM_MAP_FOG_VERTICES * GM_MAP_FOG_VERTEX_FLOATS);
    std::vector<uint16_t> idx(GM_MAP_FOG_INDICES);
    const float rect[4] = {512, 1024, 1024, 512};  // left, bottom, right, top
    GmMapFogVertices(v.data(), idx.data(), rect, 16, 16, g.grid);
    // Cell (0, 0) of chunk (1, 1): its bottom-right vertex.
    const float* br = &v[3 * GM_MAP_FOG_VERTEX_FLOATS];
    // The 512-unit chunk has 16 cells a side, so one cell is 32 units and its far corner lies at
    // 512 + 32 = 544; y is stored negated.
    EXPECT_EQ(br[0], 544.0f);
    EXPECT_EQ(br[1], -544.0f);
    EXPECT_EQ(br[3], 1.0f / 16);
    EXPECT_EQ(br[4], 1.0f / 16);
    // The only explored cell, (16, 16), is one of the four that meet at this corner.
    EXPECT_EQ(br[5], 0.25f);
    EXPECT_EQ(br[6], 0.25f);
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[1], 3);
    EXPECT_EQ(idx[2], 2);
    EXPECT_EQ(idx[4], 1);
    // The last cell's indices name the last four vertices.
    EXPECT_EQ(idx[GM_MAP_FOG_INDICES - 1], GM_MAP_FOG_VERTICES - 1);
    const float* last = &v[(GM_MAP_FOG_VERTICES - 1) * GM_MAP_FOG_VERTEX_FLOATS];
    EXPECT_EQ(last[0], 1024.0f);
    EXPECT_EQ(last[1], -1024.0f);
    EXPECT_EQ(last[5], 0.0f);
}

TEST_F(GmMapFogTest, ARevealRewritesTheChunksAndTexelsAroundTheNewCells) {
    struct Case {
        float area[4];
        uint32_t chunks[4], texels[4];
    } cases[] = {
        {{700, 100, 710, 110}, {1, 0, 2, 1}, {71, 0, 105, 30}},
        {{0, 0, 32, 32}, {0, 0, 1, 1}, {0, 0, 20, 20}},
        {{-900, -900, -800, -800}, {0, 0, 0, 0}, {0, 0, 0, 0}},  // off the world: clipped later
    };
    for (const Case& c : cases) {
        uint32_t chunks[4], texels[4];
        // At 8 units per texel the range is widened by 16 texels a side, rounded outwards and held
        // at 0 or above. For x 700..710 that is 87.5 - 16 = 71.5, down to 71, and 88.75 + 16 =
        // 104.75, up to 105. The end is exclusive, so equal ends mean nothing to rewrite.
        GmMapFogRevealRanges(c.area, 8.0f, chunks, texels);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(chunks[i], c.chunks[i]) << c.area[0] << " chunk field " << i;
            EXPECT_EQ(texels[i], c.texels[i]) << c.area[0] << " texel field " << i;
        }
    }
}

}  // namespace
