#include <gtest/gtest.h>

#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/MapWaterTestHooks.h"
#include "support/GoldenImage.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"

// The water disc with a checked pattern, seen at a slant on the OpenGL ES 3 back end,
// headless, against a checked-in picture (goldens/README.md): the rings' reach, the
// pattern's scale through the texture matrix and the disc's colour all show in it.

namespace {

constexpr uint32_t W = 160, H = 120;

HGrTexture CheckerTexture() {
    uint8_t** bits = GrImageAlloc(GR_FORMAT_ARGB8888, {4, 4}, 1, nullptr);
    auto* pixels = (uint32_t*)bits[0];
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) pixels[y * 4 + x] = ((x ^ y) & 2) ? 0xFFFFFFFF : 0xFF304060;
    return GrTextureCreate(bits, GR_FORMAT_ARGB8888, {4, 4}, 1,
                           GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
}

TEST(MapWaterRender, ThePatternedDiscMatchesItsImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            MapWaterSurface* water = MapWaterCreate();
            // The plain pattern, as on a device without the layered techniques.
            for (uint32_t t = 1; t < MAP_WATER_TECHNIQUES; ++t) water->enabled[t] = false;
            water->patternTexture = CheckerTexture();
            float* phases = MapWaterTestWavePhases();
            for (uint32_t i = 0; i < 4; ++i) phases[i] = 0.0f;
            MapWaterParams params = MapWaterGetDefaultParams();
            params.extent = 600.0f;
            params.value[4] = 100.0f;     // a texture repeat every 40 units
            params.colour1 = 0x60A0C0FF;  // alpha 0x60: 3/8 of the ground shows through
            const uint8_t sun[3] = {255, 255, 255};
            uint32_t feedback = 0;
            MapWaterUpdate(water, 0.0f, {0, 0, 0}, {0, 0, 1}, sun, params, &feedback);
            ASSERT_EQ(water->level, 0.0f);

            Array<HGrModel> queue;
            MapWaterAddModel(water, &queue);
            ASSERT_EQ(queue.Count(), 1u);
            Golden::LookAt({0, -700, -500}, {0, 0, 0}, W, H);
            Golden::DrawAndExpectGolden(device, queue, W, H, "WaterDisc.png");
            MapWaterDestroy(water);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace

namespace {

// Fresnel water (technique 3) over the same ground: the reflection target, cleared to a sky
// colour, shows strongest far off where the view grazes the surface and gives way to the
// absorption colour below the eye; the checked pattern lies over both, rippled nowhere (no
// bump strength), so a wrong screen mapping of the reflection or a wrong fresnel column shows.
TEST(MapWaterRender, TheFresnelTechniqueMatchesItsImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            MapWaterSurface* water = MapWaterCreate();
            water->patternTexture = CheckerTexture();
            float* phases = MapWaterTestWavePhases();
            for (uint32_t i = 0; i < 4; ++i) phases[i] = 0.0f;
            MapWaterParams params = MapWaterGetDefaultParams();
            params.extent = 600.0f;
            params.value[2] = 0.0f;  // no ripples
            params.value[4] = 100.0f;
            params.value[6] = 1.0f;  // fresnel, no specular: technique 3
            params.colour0 = 0xC0183050;
            params.colour1 = 0x40FFFFFF;
            const uint8_t sun[3] = {255, 255, 255};
            uint32_t feedback = 0;
            Golden::LookAt({0, -700, -120}, {0, 0, 0}, W, H);
            MapWaterUpdate(water, 0.0f, {0, 0, 0}, {0, 0, 1}, sun, params, &feedback);
            ASSERT_EQ(water->technique, 3u);
            ASSERT_EQ(feedback, 1u);
            ASSERT_NE(water->reflectTarget, nullptr);
            EXPECT_EQ(water->reflectWidth, 64u);  // quality 0 at 160 x 120
            EXPECT_EQ(water->reflectHeight, 32u);

            GrDeviceBeginSubFrame(device, water->reflectTarget, true, nullptr);
            const uint32_t sky = 0xFFE0A040;
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &sky);
            GrDeviceEndSubFrame(device);
            MapWaterRenderReflection(water, 0, nullptr);

            Array<HGrModel> queue;
            MapWaterAddModel(water, &queue);
            ASSERT_EQ(queue.Count(), 1u);
            Golden::DrawAndExpectGolden(device, queue, W, H, "WaterFresnel.png");
            MapWaterDestroy(water);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace

namespace {

// The GLES3 back end takes every technique's material as the water builds it (a refused one
// would fall back to a simpler technique), and drawing each one fails nothing.
TEST(MapWaterRender, TheBackEndAcceptsEveryTechnique) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        struct Case {
            float bump, fresnel, specular;
            uint32_t technique;
        };
        const Case cases[] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {1, 0.5f, 0, 3}, {1, 0.5f, 1, 4}};
        for (const Case& c : cases) {
            MapWaterSurface* water = MapWaterCreate();
            MapWaterParams params = MapWaterGetDefaultParams();
            params.extent = 600.0f;
            params.value[2] = c.bump;
            params.value[6] = c.fresnel;
            params.value[7] = c.specular;
            const uint8_t sun[3] = {255, 255, 255};
            uint32_t feedback = 0;
            Golden::LookAt({0, -700, -300}, {0, 0, 0}, W, H);
            MapWaterUpdate(water, 0.1f, {0, 0, 0}, {0.3f, 0.3f, 0.9f}, sun, params, &feedback);
            EXPECT_EQ(water->technique, c.technique);
            EXPECT_EQ(feedback, 1u);
            MapWaterRenderReflection(water, 0, nullptr);
            Array<HGrModel> queue;
            MapWaterAddModel(water, &queue);
            ASSERT_EQ(queue.Count(), 1u);
            GrModelsSetFrustum(queue.Count(), queue.Ptr());
            GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
            const uint32_t ground = 0xFF203040;
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &ground);
            GrDeviceDrawModels(device, queue.Count(), queue.Ptr(), 0);
            GrDeviceEndFrame(device);
            MapWaterDestroy(water);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
