// The water on a stand-in back end that takes every material: the technique the
// parameters ask for, and what the fresnel techniques write to the programs' constants.
#include <gtest/gtest.h>

#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/MapWaterTestHooks.h"
#include "support/fakes/FakeDdi.h"

namespace {

// Drives one water update against a fake back end and reads back what reached the device's shader
// constants. Each test gets a fresh windowed device whose metrics are filled in by hand, since the
// update picks its technique and reflection size from them. The test then sets parameters, updates
// once and looks the constants up by name.
class MapWaterDevice : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDdiReset();
        m_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        // All three bits are needed for technique 4: without the shader or pixel bit the choice
        // stops at 2, without layers at 0.
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_CAPS,
                              MAP_WATER_CAP_LAYERS | MAP_WATER_CAP_SHADERS | MAP_WATER_CAP_PIXEL);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 1920);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 1080);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_VIDEO_MEMORY, 0x8000000);
    }
    void TearDown() override {
        // The device goes first, while the fake still holds the state it was created with.
        HandleClose(HandleOf(m_device));
        FakeDdiReset();
    }
    // Looks the name up in the shared register, then indexes this device's array. A constant past
    // the array's end yields -1s, which no expected value matches, so the comparison fails instead
    // of reading out of bounds.
    const float* Constant(const char* name) const {
        uint32_t index = GrMatConstRegister(name);
        const Array<GrVector4>& constants = GrDeviceResolve(m_device)->m_shaderConstants;
        static const float none[4] = {-1, -1, -1, -1};
        return index < constants.Count() ? constants[index].v : none;
    }

    HGrDevice m_device = nullptr;
};

TEST_F(MapWaterDevice, TheFresnelTechniquesWriteTheirConstants) {
    MapWaterSurface* water = MapWaterCreate();
    MapWaterParams p = MapWaterGetDefaultParams();
    p.value[2] = 0.5f;             // bump strength
    p.value[6] = 0.75f;            // fresnel
    p.value[7] = 2.0f;             // specular intensity: technique 4
    p.colour0 = 0x80402010;        // ARGB absorption
    p.colour1 = 0x20FF8040;        // ARGB pattern
    const uint8_t sun[3] = {51, 102, 255};  // blue, green, red
    uint32_t feedback = 0;
    MapWaterUpdate(water, 0.0f, {0, 0, 0}, {0, 0, 1}, sun, p, &feedback);
    ASSERT_EQ(water->technique, 4u);
    EXPECT_EQ(water->reflectWidth, 512u);  // quality 0 at 1920 x 1080
    EXPECT_EQ(water->reflectHeight, 256u);
    EXPECT_NE(water->reflectTarget, nullptr);
    EXPECT_NE(water->specularTexture, nullptr);
    struct Case {
        const char* name;
        float v[4];
    };
    // Colours arrive as red, green, blue, alpha: 0x80402010 puts 0x40 first and 0x80 last. The
    // specular row swaps the sun's bytes and doubles them, so red reaches 2.0 unclamped.
    const Case cases[] = {
        {"waterFresnel", {0.75f, 0.75f, 0.75f, 0.75f}},
        {"waterAbsorption", {0x40 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 0x80 / 255.0f}},
        {"waterPattern", {1.0f, 0x80 / 255.0f, 0x40 / 255.0f, 0x20 / 255.0f}},
        {"waterSpecularColor", {255 * 2.0f / 255.0f, 102 * 2.0f / 255.0f, 51 * 2.0f / 255.0f, 1.0f}},
        {"waterBump", {0.02f, 0.02f, 0.02f, 0.02f}},
    };
    for (const Case& c : cases) {
        const float* v = Constant(c.name);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], c.v[i], 1e-6f) << c.name << "[" << i << "]";
    }
    MapWaterDestroy(water);
}

}  // namespace
