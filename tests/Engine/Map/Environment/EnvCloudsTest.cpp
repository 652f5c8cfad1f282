// The cloud layers: which two are drawn and how strongly, the drift, and the alpha image
// the terrain heights give.
#include <gtest/gtest.h>

#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvClouds.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "EnvChunkKit.h"

namespace {

// Three zones, each with a cloud texture and an altitude of its own (1000, 2000, 3000); the
// tests set the selection the blend would leave, since integer zone radii cannot weigh
// 0.5, 0.3 and 0.2 at one point.
class EnvCloudLayers : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint32_t i = 0; i < 3; ++i) {
            m_chunk.tables[0].push_back(EnvChunk::Cloud(255, 0, 1000 + 1000 * i, 0, 128, 0));
            m_chunk.zones.push_back({{(uint16_t)(i + 1), 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 100});
        }
    }
    void TearDown() override { EnvDestroy(m_env); }
    void Load() {
        std::vector<uint8_t> bytes = m_chunk.Bytes();
        std::u16string names = EnvNameList({u"clouds.dds"});
        MapParams params = {{-6144, -6144, 6144, 6144}, 0, {}};
        m_env = EnvLoad(&params, (uint32_t)bytes.size(), bytes.data(), names.c_str(), nullptr, nullptr);
        ASSERT_NE(m_env, nullptr);
    }

    EnvChunk m_chunk;
    Environment* m_env = nullptr;
};

TEST_F(EnvCloudLayers, TheTwoHeaviestShareTheWeight) {
    Load();
    EnvUpdate(m_env, nullptr, 0.0f, {5000, 5000, 0}, {1, 0, 0});
    m_env->cloudSelect.SetCount(0);
    m_env->cloudSelect.Add({2, 0.2f});
    m_env->cloudSelect.Add({0, 0.5f});
    m_env->cloudSelect.Add({1, 0.3f});
    EnvCloudsUpdate(m_env, 0.0f, {1, 0, 0});
    ASSERT_EQ(m_env->cloudSelect.Count(), 2u);
    EXPECT_EQ(m_env->cloudSelect[0].key, 0);
    EXPECT_FLOAT_EQ(m_env->cloudSelect[0].weight, 0.625f);
    EXPECT_EQ(m_env->cloudSelect[1].key, 1);
    EXPECT_FLOAT_EQ(m_env->cloudSelect[1].weight, 0.375f);
    EXPECT_TRUE(m_env->clouds.selectionKey == (EnvSelectionKeys{2, {0, 1}}));
    ASSERT_TRUE(m_env->clouds.model[0] && m_env->clouds.model[1]);
    Array<HGrModel> models;
    const MathVec3 camera[2] = {{0, 0, -3000}, {0, 0, 0}};
    EnvRender(m_env, camera, &models);
    ASSERT_EQ(models.Count(), 3u);  // the two layers, then the sky dome
    EXPECT_EQ(models[0], m_env->clouds.model[0]);
    EXPECT_EQ(models[1], m_env->clouds.model[1]);
    EXPECT_EQ(models[2], m_env->sky.dome);
}

TEST_F(EnvCloudLayers, ACameraAtACloudAltitudeDrawsNoLayer) {
    Load();
    m_env->cloudSelect.SetCount(0);
    m_env->cloudSelect.Add({0, 0.6f});
    m_env->cloudSelect.Add({1, 0.4f});
    EnvCloudsUpdate(m_env, 0.0f, {1, 0, 0});
    struct Case {
        float cameraZ;
        uint32_t layers;
    };
    // Altitudes 1000 and 2000; z = -altitude.
    for (Case c : {Case{-1000, 0}, Case{-2000, 1}, Case{-1500, 2}, Case{-999.5f, 0}}) {
        Array<HGrModel> models;
        const MathVec3 camera[2] = {{0, 0, c.cameraZ}, {0, 0, 0}};
        EnvRender(m_env, camera, &models);
        EXPECT_EQ(models.Count(), c.layers) << c.cameraZ;
    }
}

TEST_F(EnvCloudLayers, TheDriftFollowsTheWindDirectionAtTheCloudSpeed) {
    Load();
    m_env->cloudSelect.SetCount(0);
    m_env->cloudSelect.Add({0, 0.5f});
    m_env->cloudSelect.Add({-1, 0.5f});
    // Speeds 0.5 (zone) and 0.5 (global default); no wind speed is read.
    EnvCloudsUpdate(m_env, 2.0f, {0.6f, -0.8f, 0});
    EXPECT_FLOAT_EQ(m_env->clouds.scrollU, 0.5f * 2.0f * 0.6f * 0.01f);
    EXPECT_FLOAT_EQ(m_env->clouds.scrollV, 0.5f * 2.0f * -0.8f * 0.01f);
    EnvCloudsUpdate(m_env, 0.0f, {0.6f, -0.8f, 0});
    EXPECT_FLOAT_EQ(m_env->clouds.scrollU, 0.5f * 2.0f * 0.6f * 0.01f);
}

TEST(EnvCloudAlpha, LayerAlphaFadesNearTheAltitude) {
    EnvCloudGroup cloud = {1.0f, 0.0f, 1000.0f, 1.0f, 0.5f, nullptr};
    struct Case {
        float cameraZ, opacity, weight;
        uint8_t alpha;
    };
    const Case cases[] = {{-1000, 1, 1, 0},    {-1500, 1, 1, 255}, {-1250, 1, 1, 63},
                          {0, 0.5f, 0.5f, 63}, {-750, 1, 1, 63},   {5000, 1, 0.2f, 51}};
    for (const Case& c : cases) {
        cloud.cloudOpacity = c.opacity;
        EXPECT_EQ(EnvCloudLayerAlpha(c.cameraZ, cloud, c.weight), c.alpha) << c.cameraZ;
    }
}

TEST(EnvCloudAlpha, TheImageFadesWhereTheGroundRisesTowardsTheLayer) {
    // 8 x 4 samples, heights stored negated; every second sample is read.
    // Layer at 1000 with fade 0.25: the band runs from b = 500 to 1000.
    const float heights[4 * 8] = {
        0,     -400,  -500,  -600,  -750,  -900,  -1000, -2000,                                        // row 0 (read)
        -9999, -9999, -9999, -9999, -9999, -9999, -9999, -9999, -600, 0, -800, 0, -1000, 0, -1200, 0,  // row 2 (read)
        -9999, -9999, -9999, -9999, -9999, -9999, -9999, -9999,
    };
    uint32_t pixels[4 * 2];
    EnvCloudAlphaImage(heights, 8, 4, 1000.0f, 0.25f, pixels);
    const uint32_t alphas[8] = {255, 255, 127, 0, 204, 101, 0, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(pixels[i] >> 24, alphas[i]) << i;
        EXPECT_EQ(pixels[i] & 0xFFFFFF, 0xFFFFFFu) << i;
    }
}

}  // namespace
