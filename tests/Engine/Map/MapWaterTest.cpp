// The water surface: the technique the parameters ask for against what the device allows,
// the chunk's reflection quality and noise names, the reflection target's size, the waves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Map/MapWater.h"
#include "Engine/Map/MapWaterTestHooks.h"

namespace {

MapWaterParams Params(float bumpStrength, float fresnel, float specular) {
    MapWaterParams p = MapWaterGetDefaultParams();
    p.value[2] = bumpStrength;
    p.value[6] = fresnel;
    p.value[7] = specular;
    return p;
}

TEST(MapWater, TheTechniqueFollowsParametersAndCapabilities) {
    constexpr uint32_t ALL = MAP_WATER_CAP_LAYERS | MAP_WATER_CAP_SHADERS | MAP_WATER_CAP_PIXEL;
    struct Case {
        const char* what;
        MapWaterParams params;
        uint32_t caps;
        uint32_t technique;
    };
    const Case cases[] = {
        {"fresnel without specular", Params(0, 0.5f, 0), ALL, 3},
        {"fresnel and specular", Params(0, 0.5f, 1), ALL, 4},
        {"no shaders: the next one down whatever the bump", Params(0, 0.5f, 0), ALL & ~MAP_WATER_CAP_SHADERS, 2},
        {"no pixel bit", Params(1, 0.5f, 1), ALL & ~MAP_WATER_CAP_PIXEL, 2},
        {"no fresnel, no bump", Params(0, 0, 1), ALL, 1},
        {"bump only", Params(0.5f, 0, 0), ALL, 2},
        {"no layers: plain whatever is asked", Params(1, 0.5f, 1), ALL & ~MAP_WATER_CAP_LAYERS, 0},
    };
    for (const Case& c : cases) {
        MapWaterSurface* water = MapWaterCreate();
        uint32_t desired = MapWaterDesiredTechnique(c.params);
        EXPECT_EQ(MapWaterChooseTechnique(
                      water, desired, c.caps, [](uint32_t, void*) { return true; }, nullptr),
                  c.technique)
            << c.what;
        MapWaterDestroy(water);
    }
}

TEST(MapWater, ARefusedTechniqueIsGoneForGood) {
    MapWaterSurface* water = MapWaterCreate();
    uint32_t caps = MAP_WATER_CAP_LAYERS | MAP_WATER_CAP_SHADERS | MAP_WATER_CAP_PIXEL;
    auto refuse4and3 = [](uint32_t t, void*) { return t < 3; };
    EXPECT_EQ(MapWaterChooseTechnique(water, 4, caps, refuse4and3, nullptr), 2u);
    EXPECT_EQ(MapWaterChooseTechnique(
                  water, 4, caps, [](uint32_t, void*) { return true; }, nullptr),
              2u);
    auto refuseAll = [](uint32_t, void*) { return false; };
    EXPECT_EQ(MapWaterChooseTechnique(water, 4, caps, refuseAll, nullptr), 0u);
    MapWaterDestroy(water);
}

TEST(MapWater, TheChunkGivesTheQualityAndTheNoiseNames) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t quality;
    };
    const Case cases[] = {
        {{}, 1}, {{1, 0, 0, 0, 0}, 0}, {{1, 0, 0, 0, 7}, 1}, {{2, 0, 0, 0, 1}, 0}, {{1, 0, 0, 0}, 0}, {{1, 0}, 0},
    };
    for (const Case& c : cases) {
        MapWaterSurface* water = MapWaterLoad((uint32_t)c.bytes.size(), c.bytes.data(), u"");
        EXPECT_EQ(water->reflectQuality, c.quality) << c.bytes.size();
        MapWaterDestroy(water);
    }
    // Three names where 32 belong: the rest are grey layers.
    const uint8_t chunk[5] = {1, 0, 0, 0, 1};
    MapWaterSurface* water = MapWaterLoad(5, chunk, u"n0\0n1\0n2\0");
    EXPECT_EQ(std::u16string(water->noise[2]), u"n2");
    for (uint32_t layer = 3; layer < MAP_WATER_NOISE_LAYERS; ++layer) EXPECT_EQ(water->noise[layer], nullptr);
    MapWaterDestroy(water);
}

TEST(MapWater, TheReflectionTargetFitsTheScreen) {
    struct Case {
        uint32_t quality, width, height, memory;
        uint32_t w, h, qualityAfter;
    };
    const Case cases[] = {
        {0, 1920, 1080, 0x8000000, 512, 256, 0}, {1, 1920, 1080, 0x8000000, 1024, 512, 1},
        {1, 1920, 1080, 0x3FFFFFF, 512, 256, 0}, {1, 800, 600, 0x8000000, 512, 512, 1},
        {0, 4000, 100, 0x8000000, 256, 32, 0},   {1, 1, 600, 0x8000000, 0, 0, 1},
    };
    for (const Case& c : cases) {
        MapWaterSurface* water = MapWaterCreate();
        water->reflectQuality = c.quality;
        EXPECT_EQ(MapWaterUpdateReflectTarget(water, c.width, c.height, c.memory), c.w != 0) << c.width;
        EXPECT_EQ(water->reflectWidth, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(water->reflectHeight, c.h) << c.width << "x" << c.height;
        EXPECT_EQ(water->reflectQuality, c.qualityAfter) << c.width;
        EXPECT_FALSE(MapWaterUpdateReflectTarget(water, c.width, c.height, c.memory));
        MapWaterDestroy(water);
    }
}

TEST(MapWater, WavesFeedbackAndVisibility) {
    MapWaterSurface* water = MapWaterCreate();
    MapWaterParams p = MapWaterGetDefaultParams();
    p.level = 40.0f;
    float* phases = MapWaterTestWavePhases();
    for (uint32_t i = 0; i < 4; ++i) phases[i] = 0.0f;
    uint32_t feedback = 7;
    const uint8_t sun[3] = {255, 255, 255};
    MapWaterUpdate(water, 0.0f, {0, 0, 0}, {0, 0, 1}, sun, p, &feedback);
    EXPECT_EQ(water->level, -40.0f);  // dt 0: no wave has moved
    EXPECT_EQ(phases[0], 0.0f);
    EXPECT_EQ(feedback, 0u);  // without a device: plain water, nothing reflected
    MapWaterUpdate(water, 1.0f, {0, 0, 0}, {0, 0, 1}, sun, p, &feedback);
    float sum = 0.25f * std::sin(2.327106f) + 0.5f * std::sin(0.933609f) + 0.75f * std::sin(0.286120f);
    EXPECT_FLOAT_EQ(water->level, 2.0f * sum - 40.0f);
    EXPECT_FLOAT_EQ(phases[0], 4.586267f);
    p.colour0 &= 0x00FFFFFF;
    p.colour1 &= 0x00FFFFFF;
    MapWaterUpdate(water, 0.0f, {0, 0, 0}, {0, 0, 1}, sun, p, &feedback);
    EXPECT_FALSE(water->visible);
    MapWaterDestroy(water);
}

TEST(MapWaterDisc, RingsGrowWithTheSquareAndCloseOnThemselves) {
    std::vector<MapWaterVertex> v(MAP_WATER_DISC_VERTICES);
    std::vector<uint16_t> idx(MAP_WATER_DISC_INDICES);
    MapWaterBuildDisc(1500.0f, v.data(), idx.data());
    EXPECT_EQ(MAP_WATER_DISC_VERTICES, 385u);
    EXPECT_EQ(MAP_WATER_DISC_INDICES, 23u * 3 + 15 * 23 * 6);
    struct Case {
        uint32_t ring;
        float radius;
    };
    const Case cases[] = {{0, 0.0f}, {1, 1500.0f / 225.0f}, {5, 1500.0f / 9.0f}, {15, 1500.0f}};
    for (const Case& c : cases) {
        const MapWaterVertex& first = v[1 + c.ring * MAP_WATER_DISC_RING_VERTICES];
        const MapWaterVertex& last = v[c.ring * MAP_WATER_DISC_RING_VERTICES + MAP_WATER_DISC_RING_VERTICES];
        EXPECT_NEAR(std::hypot(first.x, first.y), c.radius, 1e-3f) << c.ring;
        EXPECT_NEAR(last.x, first.x, 1e-2f) << c.ring;  // the ring's last vertex closes it
        EXPECT_NEAR(last.y, first.y, 1e-2f) << c.ring;
        EXPECT_EQ(first.z, 0.0f);
        EXPECT_EQ(first.nz, -1.0f);  // up: z grows downwards
    }
    // Every index lands in the mesh; every triangle turns the way the device keeps when seen
    // from above (z grows downwards), or the culled disc vanishes from the screen.
    for (uint32_t i = 0; i < MAP_WATER_DISC_INDICES; i += 3) {
        ASSERT_LT(idx[i], MAP_WATER_DISC_VERTICES);
        ASSERT_LT(idx[i + 1], MAP_WATER_DISC_VERTICES);
        ASSERT_LT(idx[i + 2], MAP_WATER_DISC_VERTICES);
        const MapWaterVertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_LE(cross, 1e-3f) << "triangle " << i / 3;
    }
    EXPECT_EQ(idx[0], 0u);  // the fan from the centre comes first
}

TEST(MapWaterDisc, AddedWhenVisibleKeptAcrossFramesAndHidden) {
    MapWaterSurface* water = MapWaterCreate();
    MapWaterParams p = MapWaterGetDefaultParams();
    const uint8_t sun[3] = {255, 255, 255};
    uint32_t feedback = 0;
    Array<HGrModel> models;
    MapWaterAddModel(water, &models);
    EXPECT_EQ(models.Count(), 0u);  // nothing before the first update builds it
    MapWaterUpdate(water, 0.0f, {0, 0, 0}, {0, 0, 1}, sun, p, &feedback);
    MapWaterAddModel(water, &models);
    ASSERT_EQ(models.Count(), 1u);
    HGrModel first = models[0];
    EXPECT_NE(first, nullptr);
    MapWaterUpdate(water, 0.5f, {0, 0, 0}, {0, 0, 1}, sun, p, &feedback);
    EXPECT_EQ(water->model, first);  // kept from frame to frame
    p.extent = 9000.0f;
    MapWaterUpdate(water, 0.5f, {0, 0, 0}, {0, 0, 1}, sun, p, &feedback);
    EXPECT_NE(water->model, nullptr);
    EXPECT_EQ(water->extent, 9000.0f);
    p.colour0 &= 0x00FFFFFF;
    p.colour1 &= 0x00FFFFFF;
    MapWaterUpdate(water, 0.5f, {0, 0, 0}, {0, 0, 1}, sun, p, &feedback);
    models.SetCount(0);
    MapWaterAddModel(water, &models);
    EXPECT_EQ(models.Count(), 0u);  // both alphas 0: hidden
    MapWaterDestroy(water);
}

TEST(MapWaterDisc, ANewPatternNameDropsTheDiscTheSameOneKeepsIt) {
    MapWaterSurface* water = MapWaterCreate();
    const uint8_t sun[3] = {255, 255, 255};
    uint32_t feedback = 0;
    MapWaterUpdate(water, 0.0f, {0, 0, 0}, {0, 0, 1}, sun, MapWaterGetDefaultParams(), &feedback);
    ASSERT_NE(water->model, nullptr);
    struct Step {
        const char16_t* name;
        bool dropped;
    };
    const Step steps[] = {
        {nullptr, false},                                             // none before, none now
        {u"", false},                                                 // empty is none
        {u"sea.dds", true}, {u"sea.dds", false}, {u"SEA.dds", true},  // file names are compared as they stand
        {u"", true},
    };
    bool gone = false;  // no update rebuilds the disc here
    for (const Step& step : steps) {
        gone = gone || step.dropped;
        water->technique = 0;  // a settled surface, to see whether the name undoes it
        MapWaterSetPatternTexture(water, step.name);
        EXPECT_EQ(water->technique == MAP_WATER_TECHNIQUE_NONE, step.dropped) << (step.name ? step.name[0] : '-');
        EXPECT_EQ(water->model == nullptr, gone);
        EXPECT_EQ(water->patternName == nullptr, !step.name || !*step.name);
    }
    MapWaterDestroy(water);
}

}  // namespace
