/*
 * Checks how the atlas places its tiles and how a terrain cell draws up to three layers from them.
 * The Atlas helper fills an atlas with solid tiles, so no image files are needed, and the fixture
 * points a TrnTexCells at it. The layer tests pass four corner tiles with an order byte, then read
 * back the packed entries and the coordinates written into the fixture's vertices. Unforced
 * quadrants follow from the last seeded chunk, so the order of seeding and calls matters.
 */
#include "Engine/Map/Terrain/TrnTexAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "support/LogCapture.h"

namespace {

struct Atlas {
    explicit Atlas(uint32_t files) {
        TrnTexFileTableClear(&atlas);
        TrnTexAtlasInit(&atlas, files);
        for (uint32_t i = 0; i < files; ++i) TrnTexAtlasAddFile(&atlas, TrnTexFileCreateSolid());
    }
    ~Atlas() { TrnTexAtlasDestroy(&atlas); }
    TrnTexAtlas atlas{};
};

TEST(TrnTexAtlas, SizesInTiles) {
    // The neutral tile takes a place as well: 3 files need 4 places (2 x 2), 7 need 8 (4 x 2) and
    // 63 fill 8 x 8.
    const struct {
        uint32_t files, x, y;
    } cases[] = {{1, 2, 1}, {3, 2, 2}, {7, 4, 2}, {63, 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        Atlas a(c.files);
        EXPECT_EQ(a.atlas.m_tileDims[0], c.x);
        EXPECT_EQ(a.atlas.m_tileDims[1], c.y);
        // The neutral tile comes first; the last file sits in the last place it needs.
        EXPECT_EQ(a.atlas.neutralPos[0], 0.0f);
        // File i sits at place i + 1, counted row by row. With 3 files the last is at place 3:
        // column 3 % 2 = 1 and row 3 / 2 = 1, so both coordinates are 0.5.
        const TrnTexFile* last = a.atlas.tiles[c.files - 1];
        EXPECT_EQ(last->atlasPos[0], (float)(c.files % c.x) / (float)c.x);
        EXPECT_EQ(last->atlasPos[1], (float)(c.files / c.x) / (float)c.y);
    }
}

TEST(TrnTexAtlas, TheFileTableFindsNamesIgnoringCase) {
    Atlas a(2);
    TrnTexFile* grass = TrnTexFileCreateSolid();
    // The tile owns its name as heap memory, so the old string is freed before name and m_str both
    // take the new one.
    MemFree(grass->name);
    grass->m_str = grass->name = StrDup(u"Tiles/Grass.dds");
    TrnTexAtlasAddFile(&a.atlas, grass);
    EXPECT_EQ(TrnTexFileTableFind(&a.atlas, u"tiles/GRASS.DDS"), grass);
    EXPECT_EQ(TrnTexFileTableFind(&a.atlas, u"tiles/sand.dds"), nullptr);
}

TEST(TrnTexAtlas, FilesPastTheSixtyThirdAreSolidWhite) {
    CLogCapture log;
    Atlas a(70);
    EXPECT_TRUE(log.Contains("Terrain: 70 texture files, the atlas takes 63"));
    EXPECT_EQ(a.atlas.m_tileDims[0], 8u);
    EXPECT_EQ(a.atlas.tiles.Count(), 70u);
    EXPECT_EQ(a.atlas.tiles[69]->avgColour, 0xFFFF);
    EXPECT_EQ(a.atlas.tiles[69]->atlasPos[0], a.atlas.neutralPos[0]);
}

class TrnTexCellsTest : public ::testing::Test {
protected:
    TrnTexCellsTest() : m_a(4) {
        m_cells.atlas = &m_a.atlas;
        m_cells.tileType = m_types;
        m_cells.tileTypeCount = 4;
        const uint32_t coord[2] = {1, 2};
        TrnTexSeedChunk(&m_cells, coord);
    }
    std::vector<uint32_t> Layers(std::vector<uint32_t> tiles, uint8_t order, uint32_t forced = 0) {
        uint32_t entries[3];
        TrnTexCellLayers(&m_cells, tiles.data(), order, forced, m_vertices, 14, entries);
        return {entries[0], entries[1], entries[2]};
    }
    Atlas m_a;
    const uint8_t m_types[4] = {0, 1, 2, 3};
    TrnTexCells m_cells{};
    float m_vertices[4 * 14] = {};
};

// An order byte holds one corner number in each pair of bits, lowest pair first: 0x9C is 10 01 11
// 00, read from the right as 0, 3, 1, 2.
constexpr uint8_t IDENTITY = 0xE4;  // corners 0, 1, 2, 3 in that order
constexpr uint8_t GROUPED = 0x9C;   // corners 0, 3, 1, 2

TEST_F(TrnTexCellsTest, LayersFromTheCornerTypes) {
    // One type: one layer, the others on the neutral tile's centre.
    std::vector<uint32_t> one = Layers({2, 2, 2, 2}, IDENTITY, 3);
    // An entry holds the tile in its low half and the quadrant from bit 16 up, where the forced 3
    // appears.
    EXPECT_EQ(one, (std::vector<uint32_t>{2 | 3 << 16, TRN_LAYER_NONE, TRN_LAYER_NONE}));
    EXPECT_EQ(m_vertices[TRN_VERTEX_LAYER_FLOAT + 2], m_a.atlas.neutralCentre[0]);
    EXPECT_EQ(m_vertices[14 + TRN_VERTEX_LAYER_FLOAT + 2], m_a.atlas.neutralCentre[0] + m_a.atlas.texelSize[0]);
    // North-east and south-west of tile 1 over tile 0: mask 6 gives two entries.
    std::vector<uint32_t> two = Layers({0, 1, 1, 0}, GROUPED, 2);
    EXPECT_EQ(two, (std::vector<uint32_t>{0 | 2 << 16, 1 | 0x80010000u, 1 | 1 << 16}));
    // The turned entry's first vertex takes the quadrant's far corner.
    const TrnTexFile* t1 = m_a.atlas.tiles[1];
    EXPECT_EQ(m_vertices[TRN_VERTEX_LAYER_FLOAT + 2],
              t1->atlasPos[0] + m_a.atlas.quadOffset[1][0] + m_a.atlas.quadSize[0]);
    // Tile ids past the type table paint as type 0: one layer.
    EXPECT_EQ(Layers({0, 9, 9, 0}, GROUPED, 1)[1], TRN_LAYER_NONE);
}

TEST_F(TrnTexCellsTest, FourTypesKeepThreeEntriesLoggedOncePerChunk) {
    CLogCapture log;
    std::vector<uint32_t> four = Layers({0, 1, 2, 3}, IDENTITY, 1);
    EXPECT_EQ(four, (std::vector<uint32_t>{0 | 1 << 16, 1 | 1 << 16, 2 | 0x80010000u}));
    Layers({0, 1, 2, 3}, IDENTITY, 1);
    // Take empties the capture, so the count after the reseed covers the new chunk alone.
    EXPECT_EQ(log.Take().size(), 1u);
    const uint32_t next[2] = {2, 2};
    TrnTexSeedChunk(&m_cells, next);
    Layers({0, 1, 2, 3}, IDENTITY, 1);
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST_F(TrnTexCellsTest, TheSameChunkGetsTheSameQuadrants) {
    const uint32_t coord[2] = {5, 7};
    auto run = [&] {
        // Seeding restarts the quadrant sequence; without it the second run would carry on where
        // the first stopped. Layers is called with forced at 0, which leaves the choice to that
        // sequence.
        TrnTexSeedChunk(&m_cells, coord);
        std::vector<uint32_t> quadrants;
        for (int i = 0; i < 32; ++i) quadrants.push_back(Layers({1, 1, 1, 1}, IDENTITY)[0] >> 16);
        return quadrants;
    };
    std::vector<uint32_t> first = run();
    EXPECT_EQ(run(), first);
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 32);  // not one quadrant throughout
}

}  // namespace
