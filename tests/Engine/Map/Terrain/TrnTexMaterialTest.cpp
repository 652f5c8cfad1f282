/*
 * Checks the choices behind a chunk's texturing: the order of a cell's corners, the dark colour,
 * the shiny constants and the material picked for a device. These run on plain values or a bare
 * CTrnTex. The fixture tests need a whole terrain, which SetUp brings to rest with one frame
 * update so that later changes in the task count come from the call under test. They then read the
 * results from the terrain's own fields, such as the light constants and the cell order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// Every combination of four corner types comes out as a permutation of the corners in type
// order. Ties keep the order of the comparisons, not always the corners' order: the blending
// code and its stored results depend on the exact bytes, pinned here for a few cells.
TEST(TrnTexMaterialTest, TheCellOrderSortsCornersByType) {
    // The 256 values of n spell out four types of two bits each, corner 0 lowest. For n = 0x1B,
    // which is 00 01 10 11, the types are {3, 2, 1, 0}.
    for (uint32_t n = 0; n < 256; ++n) {
        const uint8_t types[4] = {(uint8_t)(n & 3), (uint8_t)(n >> 2 & 3), (uint8_t)(n >> 4 & 3), (uint8_t)(n >> 6)};
        const uint8_t byte = TrnTexCellOrder(types);
        uint32_t seen = 0;
        for (uint32_t k = 0; k < 4; ++k) {
            // The corner of rank k lies in bits 2k and 2k + 1, so the lowest type comes first.
            const uint32_t corner = byte >> (2 * k) & 3;
            seen |= 1u << corner;
            if (k) {
                EXPECT_LE(types[byte >> (2 * k - 2) & 3], types[corner]) << n;
            }
        }
        // 15 has one bit for each of the four corners; a corner listed twice would leave another
        // one's bit clear.
        EXPECT_EQ(seen, 15u) << n;
    }
    struct Case {
        uint8_t types[4];
        uint8_t byte;
    };
    const Case cases[] = {
        {{5, 5, 5, 5}, 0xE4},  // 0, 1, 2, 3
        {{3, 2, 1, 0}, 0x1B},  // 3, 2, 1, 0
        {{1, 1, 0, 2}, 0xC6},  // 2, 1, 0, 3: corner 0 moved behind corner 1
        {{0, 1, 0, 1}, 0xD8},  // 0, 2, 1, 3
    };
    for (const Case& c : cases) EXPECT_EQ(TrnTexCellOrder(c.types), c.byte) << std::hex << (int)c.byte;
}

TEST(TrnTexMaterialTest, TheDarkColourIsDimmedThenPacked) {
    struct Case {
        uint8_t rgb[3], scaled[3];
        uint16_t packed;
    };
    // The packed value is made from the dimmed colour and rounds: 38 x 31 / 255 is about 4.6,
    // which becomes 5, and 5 << 11 is 0x2800. Dropping the low three bits would give 4. The dimmed
    // bytes are handed back as well.
    const Case cases[] = {
        {{255, 0, 0}, {38, 0, 0}, 0x2800},
        {{20, 20, 20}, {20, 20, 20}, 0x10A2},  // already dark enough
        {{0, 0, 255}, {0, 0, 38}, 0x0005},
        {{0, 0, 0}, {0, 0, 0}, 0x0000},
    };
    for (const Case& c : cases) {
        uint8_t scaled[3];
        EXPECT_EQ(TrnTexDarkColour565(c.rgb, scaled), c.packed);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(scaled[i], c.scaled[i]) << i;
    }
}

TEST(TrnTexMaterialTest, ShinyConstantsTolerateAHeightOfZero) {
    TrnShinyConstants k;
    TrnTexShinyConstantsFor(0.5f, 4.0f, 2.0f, 100.0f, &k);
    EXPECT_EQ(k.scale[0], 0.25f);
    EXPECT_EQ(k.strength[3], 0.5f);
    EXPECT_EQ(k.height[0], -0.005f);
    EXPECT_EQ(k.nScale[0], 2.0f);
    EXPECT_EQ(k.step[1], 17.857141f);
    // The two zeros end differently: a zero second argument gives a scale of 0, while a zero last
    // argument goes through the division and leaves minus infinity. The sign is checked along with
    // it.
    TrnTexShinyConstantsFor(0.5f, 0.0f, 2.0f, 0.0f, &k);
    EXPECT_EQ(k.scale[0], 0.0f);
    EXPECT_TRUE(std::isinf(k.height[0]) && k.height[0] < 0);
}

// One table over the capability bits that pick the material: program materials (0x200),
// pixel and vertex programs (0x8000, 0x1000000) and the high programs (0x2000000).
TEST(TrnTexMaterialTest, TheMaterialFollowsTheDeviceCapabilities) {
    constexpr uint32_t P = GR_CAPS_PROGRAM_MATERIALS, PX = GR_CAPS_PIXEL_PROGRAMS, V = GR_CAPS_VERTEX_PROGRAMS,
                       H = GR_CAPS_HIGH_PROGRAMS;
    struct Case {
        uint32_t caps;
        bool detailed, shiny;
        uint32_t quality;
        TrnMaterialChoice expect;
    };
    // A shiny chunk needs both pixel and high programs. With them, quality 3 picks the high form
    // and quality 2 the ordinary one; without high programs it is treated as a plain chunk, and
    // without pixel programs it ends on the layered material. The second number of each result is
    // 1 in rows that have vertex programs, but the layered rows show that this bit alone is not
    // enough.
    const Case cases[] = {
        {0, true, false, 2, {TRN_MATERIAL_FILE, 0}},
        {0, false, false, 2, {TRN_MATERIAL_FILE, 0}},
        {P | PX | V, true, false, 2, {TRN_MATERIAL_PROGRAM, 1}},
        {P | PX | V, false, false, 2, {TRN_MATERIAL_PROGRAM, 1}},
        {P | PX, true, false, 2, {TRN_MATERIAL_MULTIPASS, 0}},
        {P | V, false, false, 2, {TRN_MATERIAL_LAYERED, 0}},
        {P | PX | V | H, true, true, 3, {TRN_MATERIAL_SHINY_HIGH, 1}},
        {PX | H, false, true, 3, {TRN_MATERIAL_SHINY_HIGH, 0}},
        {P | PX | V | H, true, true, 2, {TRN_MATERIAL_SHINY, 1}},
        {P | PX | V, true, true, 3, {TRN_MATERIAL_PROGRAM, 1}},  // no high programs: plain
        {P | V | H, false, true, 4, {TRN_MATERIAL_LAYERED, 0}},
    };
    // One CTrnTex serves every row, so the quality is set again each time. Rejections stay
    // recorded in it, which is why they come after the table.
    CTrnTex tex;
    TrnTexInit(&tex);
    for (const Case& c : cases) {
        TrnTexSetQuality(&tex, c.quality);
        const TrnMaterialChoice m = TrnTexChooseMaterial(&tex, c.caps, c.detailed, c.shiny);
        EXPECT_EQ(m.kind, c.expect.kind) << std::hex << c.caps << " detailed " << c.detailed << " shiny " << c.shiny;
        EXPECT_EQ(m.program, c.expect.program) << std::hex << c.caps;
    }
    // A program the device rejected is not tried again.
    TrnTexRejectProgram(&tex, TRN_PROGRAM_DETAILED);
    EXPECT_EQ(TrnTexChooseMaterial(&tex, P | PX | V, true, false).kind, (uint32_t)TRN_MATERIAL_MULTIPASS);
    // With the same capabilities, each rejection moves the choice one step down: program, then
    // multipass, then layered.
    TrnTexRejectProgram(&tex, TRN_PROGRAM_MULTIPASS);
    EXPECT_EQ(TrnTexChooseMaterial(&tex, P | PX | V, true, false).kind, (uint32_t)TRN_MATERIAL_LAYERED);
    // The display mode is looked at ahead of the capabilities, so the overlay is chosen although
    // they have not changed.
    tex.displayMode = 1;
    EXPECT_EQ(TrnTexChooseMaterial(&tex, P | PX | V, true, false).kind, (uint32_t)TRN_MATERIAL_OVERLAY);
    TrnTexDestroy(&tex);
}

class TrnTexTerrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        MathRect rect = {0, 0, 3 * TRN_CHUNK_WORLD, 3 * TRN_CHUNK_WORLD};
        m_t = TrnCreate(&rect, 0);
        ASSERT_NE(m_t, nullptr);
        TrnSetBudget(m_t, 2);
        const MathVec3 eye = {4608.0f, 4608.0f, -1000.0f};
        TrnUpdateFrame(m_t, eye, eye, 1);
        // An empty queue is the starting point the tests rely on; tasks left over here would be
        // counted as work of the calls they measure.
        ASSERT_EQ(m_t->tasks.total, 0u);
    }
    void TearDown() override { TrnDestroy(m_t); }
    TrnTerrain* m_t = nullptr;
};

TEST_F(TrnTexTerrainTest, SettingTheSameModeOrVariantAgainDoesNothing) {
    // Display mode 0 and variant 0 are already in force after SetUp, so neither call may run or
    // queue a task.
    const uint32_t run = m_t->update.tasksRun;
    TrnSetDisplayMode(m_t, 0);
    TrnTexSetVariant(m_t, 0);
    EXPECT_EQ(m_t->update.tasksRun, run);
    EXPECT_EQ(m_t->tasks.total, 0u);
    // A new variant retextures the window's nine chunks, at once.
    TrnTexSetVariant(m_t, 1);
    EXPECT_EQ(m_t->tex.mode, 1u);
    EXPECT_EQ(m_t->tasks.total, 0u);
    // This is a lower bound, at least one task for each chunk, so a chunk may take more than one.
    EXPECT_GE(m_t->update.tasksRun, run + 9);
    const uint32_t after = m_t->update.tasksRun;
    TrnTexSetVariant(m_t, 1);
    EXPECT_EQ(m_t->update.tasksRun, after);
}

TEST_F(TrnTexTerrainTest, TheLightColoursBecomeTheShaderConstants) {
    // Bytes in blue, green, red order: red 0xff, green 0x80, blue 0x00.
    TrnSetLightColours(m_t, 0x00ff8000, 0.5f, 0x00336699, 0.5f, {0.0f, 0.6f, 0.8f});
    // The ambient colour is scaled by its own factor: red is 0x33 / 255 x 0.5 = 0.1.
    const float ambient[3] = {0x33 / 255.0f * 0.5f, 0x66 / 255.0f * 0.5f, 0x99 / 255.0f * 0.5f};
    const float diffuse[3] = {1.0f, 0x80 / 255.0f, 0.0f};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(m_t->tex.lightAmbient[i], ambient[i]) << i;
        // Diffuse light counts by its factor 0.5 times the direction's z of 0.8, and the sum is
        // capped at 1. For red that is 0.1 + 0.4 x 1.0 = 0.5.
        EXPECT_FLOAT_EQ(m_t->tex.lightDiffusePlusAmbient[i], std::min(1.0f, ambient[i] + 0.5f * 0.8f * diffuse[i])) << i;
    }
    EXPECT_EQ(m_t->tex.lightAmbient[3], 1.0f);
    EXPECT_EQ(m_t->tex.lightDiffusePlusAmbient[3], 1.0f);
}

TEST_F(TrnTexTerrainTest, TheCellOrderOfAChunkComesFromItsTileTypes) {
    const uint8_t types[3] = {2, 0, 1};
    // The table is indexed by tile id, so the ids written below differ from the types the sort
    // compares: 0 gives 2, 1 gives 0 and 2 gives 1.
    TrnMapSetTileTypes(&m_t->mapMgr, 3, types);
    // Cell (0, 0) of chunk (1, 1): corners at samples (32, 32), (33, 32), (32, 33), (33, 33).
    m_t->mapMgr.tiles.At(32, 32) = 0;  // type 2
    m_t->mapMgr.tiles.At(33, 32) = 1;  // type 0
    m_t->mapMgr.tiles.At(32, 33) = 2;  // type 1
    m_t->mapMgr.tiles.At(33, 33) = 0;  // type 2
    const uint32_t c[2] = {1, 1};
    const TrnChunk* chunk = TrnChunkMgrGet(&m_t->chunkMgr, c);
    // -1 matches no chunk, so an order kept from the frame update cannot stand in for one made
    // from the new tiles.
    m_t->tex.cellOrderChunk[0] = m_t->tex.cellOrderChunk[1] = -1;
    TrnTexPrepareCellOrder(m_t, chunk);
    // Sorted: corner 1 (0), corner 2 (1), corner 0 (2), corner 3 (2).
    EXPECT_EQ(m_t->tex.cellOrder[0], 3 << 6 | 0 << 4 | 2 << 2 | 1);
    // The chunk's coordinate is recorded with the order, replacing the -1 set above.
    EXPECT_EQ(m_t->tex.cellOrderChunk[0], 1);
}

}  // namespace
