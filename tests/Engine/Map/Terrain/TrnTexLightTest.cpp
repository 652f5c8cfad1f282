// A chunk's light map: the shadow phase's cost and refusal, the light steps per texture
// level, the light of each texel from the cell's corners darkened by the shadow bits around
// it, wholly dark cells, and the DXT5 encoding whose alpha says how dark the ground is.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "support/LogCapture.h"

namespace {

class TrnTexLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        const MathRect rect = {0, 0, TRN_CHUNK_WORLD, TRN_CHUNK_WORLD};
        m_t = TrnCreate(&rect, 0);
        ASSERT_NE(m_t, nullptr);
        const uint32_t coord[2] = {0, 0};
        m_chunk = TrnChunkGetOrCreate(&m_t->chunkMgr, coord);
        m_chunk->coord[0] = m_chunk->coord[1] = 0;
    }
    void TearDown() override { TrnDestroy(m_t); }
    // Runs the light steps of a texture level; the number of light steps taken.
    uint32_t Light(int32_t level) {
        m_chunk->texLevel = level;
        uint32_t step = 0, steps = 0;
        int64_t work = 1000000;
        while (step < 0x10000) {
            EXPECT_TRUE(TrnLightMapPhase(m_t, m_chunk, &step, &work));
            ++steps;
        }
        return steps;
    }
    void Encode() {
        uint32_t step = 0x10000;
        int64_t work = 1000000;
        ASSERT_TRUE(TrnLightMapPhase(m_t, m_chunk, &step, &work));
        EXPECT_EQ(step, 0u);
    }
    uint8_t Texel(uint32_t level, uint32_t row, uint32_t col) const {
        return m_t->tex.lightBuffer[row * (TRN_LIGHT_MAP_SIDE >> level) + col];
    }
    TrnTerrain* m_t = nullptr;
    TrnChunk* m_chunk = nullptr;
};

TEST_F(TrnTexLightTest, TheShadowPhaseWaitsForItsWholeCost) {
    int64_t work = 299;
    EXPECT_FALSE(TrnTexShadowPhase(m_t, m_chunk, &work));
    EXPECT_EQ(work, 299);
    work = 300;
    EXPECT_TRUE(TrnTexShadowPhase(m_t, m_chunk, &work));
    EXPECT_EQ(work, 0);
}

// Level 0 lights its 32 cell rows in two steps, the others in one; every level then
// encodes once into a DXT5 light map of 256 >> level texels with its whole mip chain. A
// step the work does not cover is not taken.
TEST_F(TrnTexLightTest, StepsAndSizesByLevel) {
    const struct {
        int32_t level;
        uint32_t steps, side, levels;
    } cases[] = {{0, 2, 256, 9}, {1, 1, 128, 8}, {2, 1, 64, 7}, {3, 1, 32, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(Light(c.level), c.steps);
        Encode();
        EXPECT_EQ(m_t->tex.lightMapSide, c.side);
        EXPECT_EQ(m_t->tex.lightMapLevels, c.levels);
        ASSERT_NE(m_t->tex.lightMapImage, nullptr);
        TrnTexCancelChunk(&m_t->tex);
        EXPECT_EQ(m_t->tex.lightMapImage, nullptr);
    }
    m_chunk->texLevel = 0;
    uint32_t step = 0;
    int64_t work = 999;
    EXPECT_FALSE(TrnLightMapPhase(m_t, m_chunk, &step, &work));
    EXPECT_EQ(step, 0u);
    EXPECT_EQ(work, 999);
}

// Level 2 (2 x 2 texels a cell): the corners' light on the cell's two triangles, split
// from north-east to south-west, then the texel's own 4 x 4 shadow bits taking their share.
TEST_F(TrnTexLightTest, TexelsTakeTheCornersLightLessTheirShadow) {
    CTrnMapMgr& mgr = m_t->mapMgr;
    mgr.intensity.At(0, 0) = 100;
    mgr.intensity.At(1, 0) = 200;
    mgr.intensity.At(0, 1) = 40;
    mgr.intensity.At(1, 1) = 0;
    std::memset(m_t->tex.shadow, 0, sizeof(m_t->tex.shadow));
    Light(2);
    EXPECT_EQ(Texel(2, 0, 0), 100);
    EXPECT_EQ(Texel(2, 0, 1), 150);  // (NW + NE + 1) / 2
    EXPECT_EQ(Texel(2, 1, 0), 70);   // (NW + SW + 1) / 2
    EXPECT_EQ(Texel(2, 1, 1), 120);  // (NE + SW + 1) / 2

    // Four of the 16 bits under texel (0, 0) (the chunk's bits start 8 in): 12 / 16 of the
    // light stays; the texel beside it keeps all of its own.
    m_t->tex.shadow[8 * TRN_SHADOW_ROW_BYTES + 1] = 0xF0;
    Light(2);
    EXPECT_EQ(Texel(2, 0, 0), 75);
    EXPECT_EQ(Texel(2, 0, 1), 150);
}

// A cell the mask marks wholly dark gets no light; a block of no light encodes to alpha
// 255, with the terrain's dark colour in the colour half.
TEST_F(TrnTexLightTest, WhollyDarkCellsEncodeToFullAlpha) {
    const uint32_t index = 0;  // chunk (0, 0)
    std::memset(m_t->mapMgr.shadowBlocks.Ptr() + index * TRN_SHADOW_BLOCK_BYTES, 0xFF, TRN_SHADOW_BLOCK_BYTES);
    std::memset(m_t->tex.shadow, 0, sizeof(m_t->tex.shadow));
    TrnTexSetDarkColour(m_t, 255, 0, 0);
    Light(3);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(Texel(3, i, 31 - i), 0);
    Encode();
    const uint8_t* block = m_t->tex.lightMapImage[0];
    EXPECT_EQ(block[0], 255);
    EXPECT_EQ(block[1], 255);
    const uint32_t colour = (uint32_t)block[8] | block[9] << 8 | block[10] << 16 | (uint32_t)block[11] << 24;
    EXPECT_EQ(colour, m_t->tex.darkWord);
    EXPECT_NE(colour, 0u);
    TrnTexCancelChunk(&m_t->tex);
}

// The darkness query reads the installed light map's alpha where the point lies: 255 only
// on a cell the mask marks wholly dark.
TEST_F(TrnTexLightTest, ThePointQueryFindsWhollyDarkCells) {
    std::memset(m_t->tex.shadow, 0, sizeof(m_t->tex.shadow));
    uint8_t* mask = m_t->mapMgr.shadowBlocks.Ptr();
    std::memset(mask, 0, TRN_SHADOW_BLOCK_BYTES);
    mask[0] = 0x80;  // cell (0, 0)
    const MathVec2 inDark = {m_t->rect.x0 + 40, m_t->rect.y1 - 40};
    const MathVec2 lit = {m_t->rect.x0 + 40 + 10 * TRN_XY_DIST, m_t->rect.y1 - 40 - 10 * TRN_XY_DIST};
    EXPECT_EQ(TrnQueryPointIsDark(m_t, inDark), 0u);  // no light map yet
    for (int32_t level : {3, 0}) {
        SCOPED_TRACE(level);
        Light(level);
        Encode();
        const Coord2u dims = {m_t->tex.lightMapSide, m_t->tex.lightMapSide};
        HGrTexture texture =
            GrTextureCreate(m_t->tex.lightMapImage, GR_FORMAT_DXT5, dims, m_t->tex.lightMapLevels, 3);
        m_t->tex.lightMapImage = nullptr;
        TrnChunkSetHandle(m_chunk, TRN_CHUNK_LIGHT_MAP, HandleOf(texture));
        HandleClose(HandleOf(texture));
        EXPECT_EQ(TrnQueryPointIsDark(m_t, inDark), 1u);  // level 0 reads its 64-texel level: 2 a cell
        EXPECT_EQ(TrnQueryPointIsDark(m_t, lit), 0u);
    }
}

// A simple chunk's colour texture: level by level from its texture level down to level 3,
// 1, 4, 16 and then 32 cell rows a step, then one step of mips; a step the work does not
// cover waits; two builds of a chunk give the same image.
TEST_F(TrnTexLightTest, TheColourTextureIsBlendedLevelByLevel) {
    TrnTexSetTileTextures(m_t, 0, nullptr);  // the default tile set
    TrnTexPrepareCellOrder(m_t, m_chunk);
    const struct {
        int32_t level;
        uint32_t steps, side;
    } cases[] = {{0, 32 + 8 + 2 + 1, 1024}, {3, 1, 128}};
    std::vector<uint8_t> first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        m_chunk->texLevel = c.level;
        uint32_t step = 0, phase = 3, steps = 0;
        int64_t work = 999;
        if (c.level == 0) {
            EXPECT_FALSE(TrnTexLoResStep(m_t, m_chunk, &step, &phase, &work));  // a level-0 step costs 1000
            EXPECT_EQ(work, 999);
        }
        while (phase == 3) {
            work = 1000;
            ASSERT_TRUE(TrnTexLoResStep(m_t, m_chunk, &step, &phase, &work));
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(phase, 4u);
        work = 264;
        EXPECT_FALSE(TrnTexLoResMips(m_t, m_chunk, &phase, &work));
        work = 265;
        ASSERT_TRUE(TrnTexLoResMips(m_t, m_chunk, &phase, &work));
        EXPECT_EQ(phase, 5u);
        EXPECT_EQ(m_t->tex.loResSide, c.side);
        const size_t bytes = (c.side / 4) * (c.side / 4) * 8;
        std::vector<uint8_t> image(m_t->tex.loResImage[0], m_t->tex.loResImage[0] + bytes);
        TrnTexCancelChunk(&m_t->tex);
        if (c.level == 0) first = image;
    }
    // Built again at level 0: the same bytes.
    m_chunk->texLevel = 0;
    uint32_t step = 0, phase = 3;
    while (phase == 3) {
        int64_t work = 1000;
        ASSERT_TRUE(TrnTexLoResStep(m_t, m_chunk, &step, &phase, &work));
    }
    EXPECT_EQ(std::vector<uint8_t>(m_t->tex.loResImage[0], m_t->tex.loResImage[0] + first.size()), first);
    TrnTexCancelChunk(&m_t->tex);
}

// A record that does not decode leaves the chunk unshadowed and says so once.
TEST_F(TrnTexLightTest, ACorruptShadowRecordGivesNoShadow) {
    m_t->mapMgr.shadowRecords[0].size = 1;
    std::memset(m_t->tex.shadow, 0xAA, sizeof(m_t->tex.shadow));
    CLogCapture log;
    int64_t work = 300;
    ASSERT_TRUE(TrnTexShadowPhase(m_t, m_chunk, &work));
    const uint8_t zero[TRN_SHADOW_IMAGE_BYTES] = {};
    EXPECT_EQ(std::memcmp(m_t->tex.shadow, zero, sizeof(zero)), 0);
    uint32_t failures = 0;
    for (const std::string& line : log.Lines()) failures += line.find("Shadow decompression failure") != std::string::npos;
    EXPECT_EQ(failures, 1u);
}

}  // namespace
