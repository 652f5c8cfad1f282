// What the blend writes to the device: fog and haze from the blended record, only when they
// change, and cleared with the environment.
#include <gtest/gtest.h>

#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrDevInternal.h"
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
