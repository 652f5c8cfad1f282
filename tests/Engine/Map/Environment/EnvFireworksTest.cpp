// Fireworks: the night look and its undoing, the cap on live objects, what bursts emit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Base/Rtl/Rand.h"
#include "Base/Rtl/RandCrt.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFireworks.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Gr/GrDynamic.h"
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
    ASSERT_EQ(show->objects.Count(), 0u);
    // Two objects spawned by the show itself, so the count of live objects stays true, then
    // put in place.
    for (float& t : show->timers) t = 1000.0f;
    show->timers[1] = show->timers[2] = 0.0f;
    FireworksUpdate(show, 0.0f, {1, 0, 0});
    ASSERT_EQ(show->objects.Count(), 2u);
    for (float& t : show->timers) t = 1000.0f;  // nothing else spawns
    for (Array<FireworkParticle>& row : show->rows) row.SetCount(0);
    show->lightBusy = false;
    show->objects[0] = {1, {100, 0, 0}, {100, 0, -5000}, 0.0f, 0.0f};
    show->objects[1] = {2, {-100, 0, 0}, {-100, 0, -5000}, 0.0f, 0.0f};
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
    EXPECT_EQ(FireworksLiveObjects(), 0u);
}

}  // namespace

namespace {

// Each row is drawn as quads facing the camera: four corners at the particle's current size
// along the half axes, its colour's alpha scaled by the fade; the show's model goes with the
// environment's models.
TEST_F(EnvFireworksShow, RowsAreDrawnAsFadingCameraFacingQuads) {
    ASSERT_EQ(Start(), 1u);
    FireworksShow* show = m_env->fireworks;
    ASSERT_NE(show->model, nullptr);
    for (Array<FireworkParticle>& row : show->rows) row.SetCount(0);
    // Half way through a life of 2 s, past fade-in 0.1 and hold 0.3: fade 1 - 0.1 / 0.6.
    show->rows[1].Add({{100, 200, -300}, {0, 0, 0}, {0, 0, 0}, 1.0f, 2.0f, 100.0f, 1000.0f, 0x80FF2010, false, 0.1f,
                       0.3f});
    // Looking along +x: across is (0, -0.5, 0), up is (0, 0, -0.5) (heights grow as z falls).
    FireworksBuildRows(show, {0, -0.5f, 0}, {0, 0, -0.5f});
    auto* v = (const float*)GrDynasetLockVertices(show->geosets[1], 4);
    const float size = 550.0f;  // 100 + 900 x 0.5
    const float expected[4][3] = {{100, 200 + 0.5f * size, -300 - 0.5f * size},
                                  {100, 200 - 0.5f * size, -300 - 0.5f * size},
                                  {100, 200 - 0.5f * size, -300 + 0.5f * size},
                                  {100, 200 + 0.5f * size, -300 + 0.5f * size}};
    const float fade = 1.0f - 0.1f / 0.6f;
    const uint32_t alpha = (uint32_t)(128.0f * std::floor(fade * 255.0f) / 255.0f);
    for (uint32_t k = 0; k < 4; ++k) {
        const float* vertex = v + 6 * k;
        EXPECT_FLOAT_EQ(vertex[0], expected[k][0]) << k;
        EXPECT_FLOAT_EQ(vertex[1], expected[k][1]) << k;
        EXPECT_FLOAT_EQ(vertex[2], expected[k][2]) << k;
        uint32_t colour;
        memcpy(&colour, vertex + 3, 4);
        EXPECT_EQ(colour, alpha << 24 | 0xFF2010u) << k;
    }
    const MathVec3 min = {100, 200 - 0.5f * size, -300 - 0.5f * size}, max = {100, 200 + 0.5f * size, -300 + 0.5f * size};
    GrDynasetUnlockVertices(show->geosets[1], &min, &max);
    const uint16_t* indices = GrDynasetLockIndices(show->geosets[1], 6);
    const uint16_t quad[6] = {0, 1, 3, 3, 1, 2};
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(indices[k], quad[k]);
    GrDynasetUnlockIndices(show->geosets[1]);

    Array<HGrModel> models;
    const MathVec3 camera[2] = {{0, 0, -100}, {1, 0, -100}};
    EnvRender(m_env, camera, &models);
    bool drawn = false;
    for (uint32_t i = 0; i < models.Count(); ++i) drawn = drawn || models[i] == show->model;
    EXPECT_TRUE(drawn);
}

}  // namespace
