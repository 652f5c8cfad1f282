// Fireworks: the night look and its undoing, the cap on live objects, what bursts emit.
#include <gtest/gtest.h>

#include "Base/Rtl/Rand.h"
#include "Base/Rtl/RandCrt.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFireworks.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "EnvChunkKit.h"

namespace {

class EnvFireworksShow : public ::testing::Test {
protected:
    void SetUp() override {
        RandSeed(7, 11);
        RandCrtSeed(5);
        // A global record with three sky layers, so that the night look has names to drop.
        EnvChunk chunk;
        chunk.tables[5][0] = EnvChunk::Sky(255, 0, 0, 0, true);
        std::vector<uint8_t> bytes = chunk.Bytes();
        std::u16string names = EnvNameList({u"stars.dds"});
        MapParams params = {{-6144, -6144, 6144, 6144}, 0, {}};
        m_env = EnvLoad(&params, (uint32_t)bytes.size(), bytes.data(), names.c_str(), nullptr, nullptr);
        ASSERT_NE(m_env, nullptr);
    }
    void TearDown() override { EnvDestroy(m_env); }
    uint32_t Start(uint32_t palette = 0) {
        const char16_t* textures[4] = {u"a", u"b", u"c", u"d"};
        return EnvFireworksStart(m_env, textures, u"night.dds", nullptr, palette);
    }
    uint32_t Particles(uint32_t row) const { return m_env->fireworks->rows[row].Count(); }

    Environment* m_env = nullptr;
};

TEST_F(EnvFireworksShow, StoppingRestoresTheBlockNamesIncluded) {
    EnvUpdate(m_env, nullptr, 0.1f, {0, 0, 0}, {1, 0, 0});  // the sky caches its first layer
    const EnvParams before = m_env->global.params;
    const char16_t* layer = before.sky.skyTexture[1];
    ASSERT_NE(layer, nullptr);
    uint32_t refs = EnvNameRefCount(layer);
    ASSERT_EQ(Start(), 1u);
    const EnvParams& night = m_env->global.params;
    EXPECT_EQ(night.light.lightColor, (EnvColor3{0xFF, 0x7F, 0x76}));
    EXPECT_EQ(night.fog.fogColor, (EnvColor3{0, 0, 0}));
    EXPECT_EQ(night.sky.skyHazeRange, 1.0f);
    EXPECT_EQ(night.sky.skyTexture[0], before.sky.skyTexture[0]);
    EXPECT_EQ(night.sky.skyTexture[1], nullptr);
    // A second start changes nothing.
    const EnvParams nightBefore = night;
    EXPECT_EQ(Start(1), 0u);
    EXPECT_TRUE(m_env->global.params.light == nightBefore.light);
    EXPECT_EQ(m_env->fireworks->palette, 0u);
    for (int i = 0; i < 50; ++i) EnvUpdate(m_env, nullptr, 0.1f, {0, 0, 0}, {1, 0, 0});
    EnvFireworksStop(m_env);
    EXPECT_EQ(m_env->fireworks, nullptr);
    const EnvParams& after = m_env->global.params;
    EXPECT_TRUE(after.light == before.light);
    EXPECT_TRUE(after.fog == before.fog);
    EXPECT_TRUE(after.post == before.post);
    EXPECT_TRUE(after.sky == before.sky);
    EXPECT_EQ(EnvNameRefCount(layer), refs);
    EXPECT_EQ(FireworksLiveObjects(), 0u);
}

TEST_F(EnvFireworksShow, TheFirstUpdateSpawnsEveryKindAndTheCapHolds) {
    ASSERT_EQ(Start(), 1u);
    FireworksUpdate(m_env->fireworks, 0.01f, {1, 0, 0});
    // The flash has done its work (one particle, holding the light); two rockets rise.
    EXPECT_EQ(m_env->fireworks->objects.Count(), 2u);
    EXPECT_EQ(Particles(0), 1u);
    EXPECT_TRUE(m_env->fireworks->rows[0][0].drivesLight);
    uint32_t most = 0;
    for (int i = 0; i < 3000; ++i) {
        FireworksUpdate(m_env->fireworks, 0.02f, {1, 0, 0});
        most = std::max(most, FireworksLiveObjects());
        ASSERT_LT(FireworksLiveObjects(), FIREWORKS_MAX_OBJECTS);
    }
    EXPECT_GT(most, 3u);
}

TEST_F(EnvFireworksShow, BurstsEmitTheirSparksAndOneLightParticle) {
    ASSERT_EQ(Start(1), 1u);
    FireworksShow* show = m_env->fireworks;
    show->objects.SetCount(0);
    for (float& t : show->timers) t = 1000.0f;  // nothing else spawns
    for (Array<FireworkParticle>& row : show->rows) row.SetCount(0);
    show->lightBusy = false;
    show->objects.Add({1, {100, 0, 0}, {100, 0, -5000}, 0.0f, 0.0f});
    show->objects.Add({2, {-100, 0, 0}, {-100, 0, -5000}, 0.0f, 0.0f});
    for (int i = 0; i < 10; ++i) FireworksUpdate(show, 0.11f, {1, 0, 0});
    EXPECT_EQ(show->objects.Count(), 0u);
    EXPECT_EQ(Particles(0), 1u + 59u + 1u);  // burst flash, ring sparks, the light's particle
    EXPECT_EQ(Particles(1), 99u + 1u);
    EXPECT_EQ(Particles(2), 2u * 10u);  // trails: at most one a frame, and frames of 0.11 s
    uint32_t drivers = 0;
    for (const Array<FireworkParticle>& row : show->rows)
        for (uint32_t i = 0; i < row.Count(); ++i) drivers += row[i].drivesLight;
    EXPECT_EQ(drivers, 1u);  // the first burst's; the later one found the light busy
    // Palette B colours every spark of a burst alike.
    const FireworkParticle& spark = show->rows[1][0];
    EXPECT_EQ(spark.colour >> 24, 0xFFu);
    for (uint32_t i = 0; i < 99; ++i) EXPECT_EQ(show->rows[1][i].colour, spark.colour);
    // Two seconds on, everything has burnt out and the light is free again.
    for (int i = 0; i < 25; ++i) FireworksUpdate(show, 0.1f, {1, 0, 0});
    EXPECT_EQ(Particles(0) + Particles(1), 0u);
    EXPECT_FALSE(show->lightBusy);
}

}  // namespace
