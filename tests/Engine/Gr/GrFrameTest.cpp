#include "Engine/Gr/Gr.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrLight.h"
#include "GrTestDevice.h"
#include "support/InChild.h"

// Frames on the device: passes, the present, the frame time and the per-frame steps,
// against the recording back end.

namespace {

using namespace GrTest;

// The frame-time samples {ms, smoothed ms} of the frame that just ended.
std::vector<float> FrameTimes() {
    std::vector<float> samples;
    for (const Bytes& record : TakeRecords())
        if (CommandOf(record) == DDI_CMD_PERF_HUD) {
            DdiCmdPerfHud hud = DdiRecordLoad<DdiCmdPerfHud>(record.data());
            samples = {hud.values[0], hud.values[1]};
        }
    return samples;
}

TEST(GrFrame, TheFrameTimeIsSmoothedBelowAQuarterSecondAndResetAbove) {
    // The smoothing state is process-wide, and the test drives the context's clock.
    EXPECT_IN_CHILD({
        HGrDevice device = NewDevice();
        TimeUseContextClock();
        TimeSetReal(TIME_EPOCH_2001, 0);
        GrDeviceEndFrame(device);  // the first frame measures from no stamp: a reset
        TakeRecords();
        struct Step {
            uint32_t ms;
            float want[2];
        };
        // average 0.03 -> 0.02875; carry -0.00875; then a stall: smooth = 0.3 + carry,
        // carry 0, average kept; then the average moves on from 0.02875.
        const Step steps[] = {
            {20, {20.0f, 28.75f}},
            {300, {300.0f, 291.25f}},
            {20, {20.0f, 27.65625f}},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.ms);
            TimeAdvance(s.ms);
            GrDeviceEndFrame(device);
            std::vector<float> got = FrameTimes();
            ASSERT_EQ(got.size(), 2u);
            EXPECT_FLOAT_EQ(got[0], s.want[0]);
            EXPECT_NEAR(got[1], s.want[1], 1e-3f);
        }
        CloseDevice(device);
    });
}

TEST(GrFrame, TheEndOfAFrameCountsItsLightsBeforeTheSnapshot) {
    HGrDevice device = NewDevice();
    GrDeviceEndFrame(device);  // counts what earlier tests gathered
    const uint32_t white = 0xFFFFFFFF;
    HGrLight a = GrLightCreate(GR_LIGHT_DIRECTIONAL, &white, 1);
    HGrLight b = GrLightCreate(GR_LIGHT_DIRECTIONAL, &white, 1);
    GrBound bound;
    GrBoundClear(&bound);
    uint32_t drawMask, batchMask = 0;
    ASSERT_TRUE(IGrLightGather(GrDeviceResolve(device)->m_id, nullptr, nullptr, &bound, true, &drawMask, &batchMask));
    GrDeviceEndFrame(device);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_LIGHTS, GR_PERIOD_LAST_FRAME), 2u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_LAST_FRAME), 1u);
    // The present reset the slots: the next frame sends the lights again.
    TakeRecords();
    batchMask = 0;
    ASSERT_TRUE(IGrLightGather(GrDeviceResolve(device)->m_id, nullptr, nullptr, &bound, true, &drawMask, &batchMask));
    Flush(device);
    uint32_t sent = 0;
    for (const Bytes& record : TakeRecords()) sent += CommandOf(record) == DDI_CMD_SET_LIGHT;
    EXPECT_EQ(sent, 2u);
    HandleClose(HandleOf(a));
    HandleClose(HandleOf(b));
    CloseDevice(device);
}

TEST(GrFrame, APresentEndsTheFrameAfterItsRecords) {
    HGrDevice device = NewDevice();
    const uint32_t color = 0x10203040;
    GrDeviceClear(device, 1, &color);
    EXPECT_TRUE(g_fakeDdiCalls.empty()) << "a clear waits for the pass to close";
    GrDeviceEndFrame(device);
    std::vector<uint32_t> commands;
    for (const Bytes& record : TakeRecords()) commands.push_back(CommandOf(record));
    EXPECT_EQ(commands, (std::vector<uint32_t>{DDI_CMD_CLEAR, DDI_CMD_PERF_HUD, DDI_CMD_PRESENT}));
    GrDevice* ptr = GrDeviceResolve(device);
    EXPECT_FALSE(ptr->InFrame());
    EXPECT_FALSE(ptr->InSubFrame());
    CloseDevice(device);
}

TEST(GrFrame, APassIntoATextureStaysOpenUntilItsEnd) {
    HGrDevice device = NewDevice();
    HGrTexture target = GrTextureCreateRenderTarget({16, 16}, false);
    GrDeviceBeginSubFrame(device, target, true, nullptr);
    GrDevice* ptr = GrDeviceResolve(device);
    EXPECT_TRUE(ptr->InSubFrame());
    const uint32_t color = 0;
    GrDeviceClear(device, 3, &color);
    TakeRecords();
    EXPECT_TRUE(GrDeviceEndSubFrame(device));
    std::vector<Bytes> records = TakeRecords();
    std::vector<uint32_t> commands;
    for (const Bytes& record : records) commands.push_back(CommandOf(record));
    EXPECT_EQ(commands, (std::vector<uint32_t>{DDI_CMD_SET_RENDER_TARGET, DDI_CMD_CLEAR}));
    DdiCmdSetRenderTarget rt = DdiRecordLoad<DdiCmdSetRenderTarget>(records[0].data());
    EXPECT_NE(rt.colorId, DDI_INVALID_ID);
    EXPECT_EQ(rt.depthId, DDI_INVALID_ID);
    EXPECT_EQ(rt.useDepth, 1u);
    EXPECT_FALSE(ptr->InSubFrame());
    EXPECT_TRUE(ptr->InFrame());

    // The back buffer: the switch goes to the back end at once, the frame stays open.
    GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
    records = TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    rt = DdiRecordLoad<DdiCmdSetRenderTarget>(records[0].data());
    EXPECT_EQ(rt.colorId, DDI_INVALID_ID);
    EXPECT_FALSE(ptr->InSubFrame());
    EXPECT_TRUE(ptr->InFrame());
    GrDeviceEndFrame(device);
    HandleClose(HandleOf(target));  // the device still holds it until it goes
    CloseDevice(device);
}

TEST(GrFrame, PassMisuseIsFatal) {
    HGrDevice device = NewDevice();
    HGrTexture target = GrTextureCreateRenderTarget({16, 16}, false);
    EXPECT_DEATH(GrDeviceBeginSubFrame(device, nullptr, false, nullptr), "texture \\|\\| useDepthBuffer");
    EXPECT_DEATH(GrDeviceBeginSubFrame(device, target, false, target), "!depthTexture \\|\\| useDepthBuffer");
    GrDeviceBeginSubFrame(device, target, false, nullptr);
    EXPECT_DEATH(GrDeviceBeginSubFrame(device, target, false, nullptr), "InSubFrame");
    GrDeviceEndSubFrame(device);
    HandleClose(HandleOf(target));
    CloseDevice(device);
}

}  // namespace
