// The water surface: the technique the parameters ask for against what the device allows,
// the chunk's reflection quality and noise names, the reflection target's size, the waves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/GrImage.h"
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

namespace {

// A texel of level `level` of a generated texture (bytesPerTexel bytes at column k, row j).
const uint8_t* Texel(uint8_t** bits, Coord2u dims, uint32_t level, uint32_t k, uint32_t j, uint32_t bytesPerTexel) {
    uint32_t n = dims.x >> level ? dims.x >> level : 1;
    return bits[level] + bytesPerTexel * (j * n + k);
}

TEST(MapWaterTextures, EachLevelIsComputedAtItsOwnSize) {
    struct Case {
        uint32_t which, level, k, j;
        int first, second;  // the second byte only for the two-byte ripples
    };
    const Case cases[] = {
        {MAP_WATER_TEX_FRESNEL, 0, 0, 0, 255, 0},        // a grazing look reflects everything
        {MAP_WATER_TEX_FRESNEL, 0, 128, 3, 9, 0},        // 255 / 1.5^8, truncated, on every row
        {MAP_WATER_TEX_FRESNEL, 2, 16, 0, 42, 0},        // 64 x 1: column 16 is a quarter across
        {MAP_WATER_TEX_FRESNEL, 3, 24, 0, 2, 0},         // 32 x 1
        {MAP_WATER_TEX_FRESNEL, 8, 0, 0, 255, 0},        // 1 x 1
        {MAP_WATER_TEX_PERTURBATION, 0, 128, 128, 112, 0},  // the centre: every ripple at phase 0
        {MAP_WATER_TEX_PERTURBATION, 1, 64, 64, 84, 0},     // the next level ripples 0.75 as much
        {MAP_WATER_TEX_PERTURBATION, 0, 0, 128, -14, -36},  // signed bytes
        {MAP_WATER_TEX_PERTURBATION, 0, 10, 200, 44, -13},
        {MAP_WATER_TEX_SPECULAR, 0, 128, 128, 255, 0},   // the spot's centre
        {MAP_WATER_TEX_SPECULAR, 0, 166, 128, 26, 0},    // 255 (1 - r / 0.6)^8 at r = 38 / 256
        {MAP_WATER_TEX_SPECULAR, 0, 0, 0, 0, 0},         // past the spot's reach: dark, not wrapped round
        {MAP_WATER_TEX_SPECULAR, 1, 64, 64, 255, 0},
    };
    for (const Case& c : cases) {
        uint32_t format = 0;
        Coord2u dims{};
        uint8_t** bits = MapWaterBuildTextureBits(c.which, &format, &dims);
        uint32_t bytes = c.which == MAP_WATER_TEX_PERTURBATION ? 2 : 1;
        const uint8_t* texel = Texel(bits, dims, c.level, c.k, c.j, bytes);
        if (bytes == 2) {
            EXPECT_EQ((int8_t)texel[0], c.first) << c.which << " level " << c.level << " at " << c.k << "," << c.j;
            EXPECT_EQ((int8_t)texel[1], c.second) << c.which << " level " << c.level << " at " << c.k << "," << c.j;
        } else {
            EXPECT_EQ(texel[0], c.first) << c.which << " level " << c.level << " at " << c.k << "," << c.j;
        }
        GrImageFree(bits);
    }
    uint32_t format = 0;
    Coord2u dims{};
    uint8_t** bits = MapWaterBuildTextureBits(MAP_WATER_TEX_FRESNEL, &format, &dims);
    EXPECT_EQ(format, (uint32_t)GR_FORMAT_A8);
    EXPECT_EQ(dims.x, 256u);
    EXPECT_EQ(dims.y, 4u);
    EXPECT_EQ(GrImageCalcLevels(dims), 9u);  // down to 1 x 1, the height staying at 1
    GrImageFree(bits);
}

// Every technique's resources as the technique table has them: what it reads is made, what
// it does not is released, the pattern always stays; without noise names the 32 layers are
// grey.
TEST(MapWaterTechniques, ResourcesFollowTheTechniqueTable) {
    MapWaterSurface* water = MapWaterCreate();
    water->reflectWidth = 64;
    water->reflectHeight = 32;
    for (uint32_t caps : {0u, MAP_WATER_CAP_PROGRAMS}) {
        for (uint32_t t : {1u, 4u, 0u, 2u, 3u, 1u}) {
            HGrMaterial material = MapWaterBuildMaterial(water, t, 0, caps);
            EXPECT_NE(material, nullptr) << "technique " << t << " caps " << caps;
            if (material) HandleClose(HandleOf(material));
            const MapWaterTechniqueUse& use = MAP_WATER_TECHNIQUE_USE[t];
            EXPECT_NE(water->patternTexture, nullptr);
            EXPECT_EQ(water->reflectTarget != nullptr, use.reflection) << t;
            EXPECT_EQ(water->colourTexture != nullptr, use.colour) << t;
            EXPECT_EQ(water->fresnelTexture != nullptr, use.fresnel) << t;
            EXPECT_EQ(water->perturbationTexture != nullptr, use.perturbation) << t;
            EXPECT_EQ(water->specularTexture != nullptr, use.specular) << t;
            for (uint32_t layer = 0; layer < MAP_WATER_NOISE_LAYERS; ++layer)
                EXPECT_EQ(water->noiseTexture[layer] != nullptr, use.noise) << t << " layer " << layer;
        }
    }
    MapWaterDestroy(water);
}

// Technique 1 shows one noise layer after another, a new one every 3/32 s, and only while the
// noise scale is not 0; dt 0 moves nothing.
TEST(MapWaterTechniques, TheNoiseLayersTakeTurns) {
    MapWaterSurface* water = MapWaterCreate();
    water->reflectWidth = 64;
    water->reflectHeight = 32;
    water->technique = 1;
    for (uint32_t layer = 0; layer < MAP_WATER_NOISE_LAYERS; ++layer)
        water->material[layer] = MapWaterBuildMaterial(water, 1, layer, 0);
    MapWaterBuildModel(water);
    MapWaterParams p = Params(0, 0, 0);  // asks for technique 1
    const uint8_t sun[3] = {255, 255, 255};
    uint32_t feedback = 0;
    MapWaterTestScroll() = {};
    struct Step {
        float dt, noiseScale;
        uint32_t layer;
    };
    const Step steps[] = {
        {0.0f, 1.0f, 0}, {5 * 3.0f / 32.0f, 1.0f, 5}, {0.0f, 1.0f, 5}, {3.0f / 32.0f, 0.0f, 5}, {28 * 3.0f / 32.0f, 1.0f, 1},
    };
    for (const Step& s : steps) {
        p.value[1] = s.noiseScale;
        MapWaterUpdate(water, s.dt, {0, 0, 0}, {0, 0, 1}, sun, p, &feedback);
        EXPECT_EQ(water->technique, 1u);
        EXPECT_EQ(water->noiseLayerShown, s.layer) << s.dt;
    }
    EXPECT_EQ(feedback, 1u);  // technique 1 reads the reflection
    MapWaterDestroy(water);
}

}  // namespace
