// The sky: the blend of two layer sets, the drift, and the shader path's scales.
#include <gtest/gtest.h>

#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Environment/EnvSky.h"
#include "EnvChunkKit.h"

namespace {

TEST(EnvSkyScales, HazeAndCloudDome) {
    EXPECT_EQ(EnvSkyHazeScale(0.0f), 100000000.0f);  // not an infinity
    EXPECT_EQ(EnvSkyHazeScale(0.5f), 4.0f);
    EXPECT_FLOAT_EQ(EnvSkyCloudDomeScale(1.0f), 0.975f);
    EXPECT_FLOAT_EQ(EnvSkyCloudDomeScale(0.96f), 0.975f);
    EXPECT_FLOAT_EQ(EnvSkyCloudDomeScale(0.5f), 0.75f);
}

TEST(EnvSkyLayers, TwoSetsBlendThroughTheDomeColour) {
    EnvChunk chunk;
    chunk.tables[5][0] = EnvChunk::Sky(255, 0, 0, 0, true);
    chunk.tables[5].push_back(EnvChunk::Sky(255, 1, 0, 0, true));
    // Scroll u of the global record: 49152 / 32768 - 1 = 0.5.
    chunk.tables[5][0][10] = 0x00;
    chunk.tables[5][0][11] = 0xC0;
    chunk.zones.push_back({{0, 0, 0, 0, 0, 1, 0, 0}, 0, 0, 0, 100});
    std::vector<uint8_t> bytes = chunk.Bytes();
    std::u16string names = EnvNameList({u"day.dds", u"dusk.dds"});
    MapParams params = {{-6144, -6144, 6144, 6144}, 0, {}};
    Environment* e = EnvLoad(&params, (uint32_t)bytes.size(), bytes.data(), names.c_str(), nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    EnvUpdate(e, nullptr, 0.0f, {3000, 3000, 0}, {1, 0, 0});  // the global record alone
    ASSERT_TRUE(e->sky.built);
    EXPECT_EQ(e->sky.domeColour, 0xFFFFFFFFu);  // one set: the dome colour stays
    EXPECT_EQ(e->sky.cache.Count(), 2u);        // both first layers, loaded once
    EXPECT_TRUE(e->sky.selectionKey == (EnvSelectionKeys{1, {-1, 0}}));
    // Weight 0.6 of the zone at (0, 0) with the outer radius 100: the point at 63.2456.
    EnvUpdate(e, nullptr, 2.0f, {63.245553f, 0, 0}, {1, 0, 0});
    ASSERT_EQ(e->skySelect.Count(), 2u);
    EXPECT_EQ(e->skySelect[0].key, 0);
    EXPECT_NEAR(e->skySelect[0].weight, 0.6f, 1e-5f);
    uint32_t c = 255 - (uint32_t)std::floor(e->skySelect[0].weight * 255.0f);
    EXPECT_EQ(e->sky.domeColour, c << 24 | c << 16 | c << 8 | c);
    // A zone coming in before the global record chooses the layers again.
    EXPECT_TRUE(e->sky.selectionKey == (EnvSelectionKeys{2, {0, -1}}));
    // The drift used the previous frame's blend: the global record's 0.5.
    EXPECT_FLOAT_EQ(e->sky.scrollU, 0.5f * 2.0f * 0.03125f);
    Array<HGrModel> models;
    const MathVec3 camera[2] = {{0, 0, -100}, {0, 0, 0}};
    EnvRender(e, camera, &models);
    ASSERT_EQ(models.Count(), 1u);  // the dome; no sun texture is named
    EXPECT_EQ(models[0], e->sky.dome);
    EnvDestroy(e);
}

}  // namespace
