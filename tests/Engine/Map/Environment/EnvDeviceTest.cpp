// What the blend writes to the device: fog and haze from the blended record, only when they
// change, and cleared with the environment.
#include <gtest/gtest.h>

#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "EnvChunkKit.h"
#include "support/fakes/FakeDdi.h"

namespace {

class EnvDevice : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDdiReset();
        m_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
    }
    void TearDown() override {
        HandleClose(HandleOf(m_device));
        FakeDdiReset();
    }
    GrFog Fog() const { return *GrDeviceResolve(m_device)->m_fog.Top(); }

    HGrDevice m_device = nullptr;
};

TEST_F(EnvDevice, FogAndHazeAreWrittenOnlyWhenTheyChange) {
    EnvChunk chunk;
    chunk.tables[2].push_back(EnvChunk::Fog(0x10, 0x20, 0x30, 1000, 4000, 100, -200));
    chunk.zones.push_back({{0, 0, 1, 0, 0, 0, 0, 0}, 0, 0, 0, 100});
    std::vector<uint8_t> bytes = chunk.Bytes();
    std::u16string names = EnvNameList({});
    MapParams params = {{-6144, -6144, 6144, 6144}, 0, {}};
    EnvSetFogScale(2.0f);
    Environment* e = EnvLoad(&params, (uint32_t)bytes.size(), bytes.data(), names.c_str(), nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    GrFog fog = Fog();
    EXPECT_EQ(fog.color, 0xFF608080u);
    EXPECT_EQ(fog.start, 5000.0f);
    EXPECT_EQ(fog.end, 30000.0f);  // the end scaled by the fog scale
    EXPECT_EQ(fog.hazeStart, 1000.0f);
    EXPECT_EQ(fog.hazeEnd, 1000.0f);
    // Inside the zone: its fog and haze.
    EnvUpdate(e, nullptr, 0.0f, {0, 0, 0}, {1, 0, 0});
    fog = Fog();
    EXPECT_EQ(fog.color, 0xFF302010u);
    EXPECT_EQ(fog.end, 8000.0f);
    EXPECT_EQ(fog.hazeStart, -100.0f);
    EXPECT_EQ(fog.hazeEnd, 200.0f);
    // Unchanged values are not written again: a fog set meanwhile stays.
    uint32_t other = 0xFF123456;
    GrDeviceSetFog(m_device, &other, 1, 2);
    GrDeviceSetHaze(m_device, 3, 4);
    EnvUpdate(e, nullptr, 0.0f, {0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(Fog().color, other);
    EXPECT_EQ(Fog().hazeStart, 3.0f);
    // A new fog scale writes the fog (not the haze) again.
    EnvSetFogScale(1.0f);
    EnvUpdate(e, nullptr, 0.0f, {0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(Fog().color, 0xFF302010u);
    EXPECT_EQ(Fog().end, 4000.0f);
    EXPECT_EQ(Fog().hazeStart, 3.0f);
    EnvDestroy(e);
    EXPECT_EQ(Fog().color, 0u);
    EXPECT_EQ(Fog().end, 0.0f);
    EXPECT_EQ(Fog().hazeEnd, 0.0f);
}

}  // namespace

namespace {

GrVector4 Constant(HGrDevice device, const char* name) {
    uint32_t index = GrMatConstRegister(name);
    const Array<GrVector4>& constants = GrDeviceResolve(device)->m_shaderConstants;
    return index < constants.Count() ? constants[index] : GrVector4{};
}

// On a device with shaders the sky draws with its programs: the haze scale, the drift and the
// two sets' weights go to its constants (the dome's colour stays), and the high cloud dome
// exists, drawn only while a record names a third layer. Without them, the dome's colour blends.
TEST_F(EnvDevice, TheSkysShaderPathSetsItsConstants) {
    struct Case {
        uint32_t caps;
        bool shaders;
    };
    const Case cases[] = {{0x2008000, true}, {0x2000000, false}, {0x8000, false}};
    for (const Case& c : cases) {
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_CAPS, c.caps);
        EnvChunk chunk;
        chunk.tables[5][0] = EnvChunk::Sky(255, 0, 0, 64, true);      // haze range 0, bias 0.25
        chunk.tables[5].push_back(EnvChunk::Sky(255, 1, 128, 0, true));  // haze range 0.5
        chunk.zones.push_back({{0, 0, 0, 0, 0, 1, 0, 0}, 0, 0, 0, 100});
        std::vector<uint8_t> bytes = chunk.Bytes();
        std::u16string names = EnvNameList({u"day.dds", u"dusk.dds"});
        MapParams params = {{-6144, -6144, 6144, 6144}, 0, {}};
        Environment* e = EnvLoad(&params, (uint32_t)bytes.size(), bytes.data(), names.c_str(), nullptr, nullptr);
        ASSERT_NE(e, nullptr);
        // Weight 0.6 of the zone: the point at 63.2456 from its centre.
        EnvUpdate(e, nullptr, 1.0f, {63.245553f, 0, 0}, {1, 0, 0});
        EXPECT_EQ(e->sky.useShaders, c.shaders) << c.caps;
        EXPECT_EQ(e->sky.cloudDome != nullptr, c.shaders) << c.caps;
        Array<HGrModel> models;
        const MathVec3 camera[2] = {{0, 0, -100}, {1, 0, -100}};
        EnvRender(e, camera, &models);
        // The fixture's three sky layers all have names: the cloud dome is drawn with shaders.
        EXPECT_EQ(models.Count(), c.shaders ? 2u : 1u) << c.caps;
        if (c.shaders) {
            EXPECT_EQ(e->sky.domeColour, 0xFFFFFFFFu);
            EXPECT_NEAR(Constant(m_device, "skyBlendWeights0").v[3], 0.6f, 1e-5f);
            EXPECT_NEAR(Constant(m_device, "skyBlendWeights1").v[3], 0.4f, 1e-5f);
            // The record of this frame blends both ranges: 0.4 x 0 + 0.6 x 0.5 = 0.3.
            EXPECT_NEAR(Constant(m_device, "skyHazeScale").v[0], 1.0f / (0.3f * 0.3f), 1e-2f);
        } else {
            EXPECT_NE(e->sky.domeColour, 0xFFFFFFFFu);
        }
        EnvDestroy(e);
    }
}

}  // namespace
