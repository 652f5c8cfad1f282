/*
 * Runs the device code through its command entry and a few direct calls against a simulated
 * Direct3D machine, then judges it by the recorded calls, the device's state and what reached the
 * front end's metrics. A test installs a machine, creates the context, and lets the first Apply
 * build the device. From then on, changing a metric has its effect when Apply is called with the
 * matching change bit. The call log, the metrics in g_front, the recorded sleeps and the last
 * read-back are shared state, so tests empty or reset them before the step they measure.
 */
#include "Engine/Gr/Dx9/Dx9Internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Time.h"
#include "Dx9TestKit.h"
#include "Engine/Gr/Dx9/Dx9DevTestHooks.h"
#include "Platform/D3d9/D3d9TestHooks.h"

// The Direct3D 9 device over the stand-in: creation by the first update, what an update
// does for each change bit, loss and reset, the viewport, gamma, the frame limiter and
// read-back.

using namespace IDx9;
using namespace Dx9Test;

namespace {

class Dx9Dev : public testing::Test {
protected:
    // Some tests destroy the context themselves, so Destroy runs only if one is left. The
    // simulated machine goes after the context and the binding that use it, and the sleep hook is
    // taken back so that it does not reach the next test.
    void TearDown() override {
        if (Dx9DevTestContext(0)) Destroy();
        IDxBindUnload();
        D9TestUninstall();
        Dx9DevTestSetSleep(nullptr);
    }
    // A device of `machine`, brought up by the front end's first update.
    DxContext* Up(const D9TestMachine& machine = OneAdapter(), uint32_t width = 640, uint32_t height = 480) {
        // The machine must be in place before CreateDevice, and the first Apply is what builds the
        // device. Emptying the log last means a test counts only the calls it causes itself.
        D9TestInstall(machine);
        EXPECT_EQ(CreateDevice(width, height), DDI_RESULT_OK);
        EXPECT_EQ(Apply(ALL_CHANGES), DDI_RESULT_OK);
        D9TestTakeCalls();
        return Dx9DevTestContext(0);
    }
};

// Program messages the device posted to the input system since the last flip.
std::vector<uint32_t> AppMessages() {
    // Popping empties the queue, so a test also calls this just to discard messages left from
    // bring-up. Events of other kinds are dropped.
    std::vector<uint32_t> kinds;
    OsInputEvent event;
    while (OsInputPopEvent(&event))
        if (event.kind == OS_INPUT_KIND_APP_MSG || event.kind == OS_INPUT_KIND_APP_MSG2) kinds.push_back(event.kind);
    return kinds;
}

uint32_t Clear(uint32_t flags) { return Send(DdiCmdClear{{0, DDI_CMD_CLEAR}, flags, 0xFF000000}); }
uint32_t Present(uint32_t skip = 0) { return Word(DDI_CMD_PRESENT, skip); }

}  // namespace

TEST_F(Dx9Dev, TheFirstUpdateCreatesTheDeviceAndReportsIt) {
    D9TestInstall(OneAdapter(0x1002, 0x7000));
    ASSERT_EQ(CreateDevice(800, 600), DDI_RESULT_OK);
    // CreateDevice only sets up the context. Until an update arrives no Direct3D device exists,
    // and a drawing command is answered with NO_DEVICE.
    EXPECT_FALSE(D9TestDeviceExists());
    EXPECT_EQ(Clear(GR_CLEAR_COLOR), DDI_RESULT_NO_DEVICE);
    ASSERT_EQ(Apply(ALL_CHANGES), DDI_RESULT_OK);
    D9TestDeviceState s = DeviceState();
    EXPECT_EQ(s.params.backBufferWidth, 800u);
    EXPECT_EQ(s.params.backBufferHeight, 600u);
    EXPECT_EQ(s.params.autoDepthStencilFormat, (uint32_t)D9_FMT_D24S8);
    // Hardware vertex processing (0x40) and pure device (0x10) together give 0x50, the first
    // behaviour that creation tries.
    EXPECT_EQ(s.behaviour, (uint32_t)(D9_CREATE_HARDWARE_VERTEXPROCESSING | D9_CREATE_PUREDEVICE));
    EXPECT_EQ(s.renderStates[D9_RS_NORMALIZENORMALS], 1u);
    EXPECT_EQ(s.renderStates[D9_RS_DITHERENABLE], 0u);
    // Checks only that the state was written, whatever its value.
    EXPECT_TRUE(s.renderStateSet[D9_RS_LOCALVIEWER]);
    EXPECT_EQ(s.viewport.width, 800u);
    EXPECT_EQ(s.viewport.height, 600u);
    auto& windowed = g_front.metrics[GR_MODE_WINDOWED];
    EXPECT_EQ(windowed[GR_METRIC_WIDTH], 800u);
    EXPECT_EQ(windowed[GR_METRIC_CAPS] & DX_CAP_STENCIL, (uint32_t)DX_CAP_STENCIL);
    // Facts about the adapter go to every mode's metrics, not just to the windowed one in use. The
    // memory is in bytes: 256 << 20 is 268435456.
    for (uint32_t mode = 0; mode < GR_MODES; ++mode) {
        EXPECT_EQ(g_front.metrics[mode][DX_METRIC_VENDOR_ID], 0x1002u);
        EXPECT_EQ(g_front.metrics[mode][GR_METRIC_VIDEO_MEMORY], 256u << 20);
    }
    EXPECT_EQ(g_front.resets, 0u);  // a creation is no reset
}

// Each depth format gets three attempts before the next format is tried, and the first success
// ends the search. With four failures, the three D24S8 attempts and 0x50 on D16 are refused, so
// the fifth call, 0x40 on D16, succeeds.
TEST_F(Dx9Dev, CreationTriesPureThenPlainThenSoftwareForEachDepthFormat) {
    struct Case {
        const char* what;
        uint32_t vendorId, deviceId, driverHigh;
        uint32_t failures;  // CreateDevice calls that fail first (0: all)
        std::vector<std::string> calls;
        bool created;
        uint32_t software;
    } cases[] = {
        {"every attempt fails", 0x1002, 0x7000, 0x00060010, 0,
         {"0x50, D24S8", "0x40, D24S8", "0x20, D24S8", "0x50, D16", "0x40, D16", "0x20, D16"}, false, 0},
        {"hardware vertex processing switched off", 0x8086, 0x2582, 0x00060010, 0,
         {"0x30, D24S8", "0x20, D24S8", "0x20, D24S8", "0x30, D16", "0x20, D16", "0x20, D16"}, false, 1},
        {"windowed devices keep to D16", 0x10DE, 0x0400, 0x00050000, 0, {"0x50, D16", "0x40, D16", "0x20, D16"},
         false, 0},
        {"the plain device on D16", 0x1002, 0x7000, 0x00060010, 4,
         {"0x50, D24S8", "0x40, D24S8", "0x20, D24S8", "0x50, D16", "0x40, D16"}, true, 0},
        {"software processing on D24S8", 0x1002, 0x7000, 0x00060010, 2, {"0x50, D24S8", "0x40, D24S8", "0x20, D24S8"},
         true, 1},
    };
    // With hardware processing off, the attempts become 0x30 (software 0x20 plus pure 0x10) and
    // then 0x20 twice. The software flag is then set even though no device comes out of it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D9TestMachine machine = OneAdapter(c.vendorId, c.deviceId);
        machine.adapters[0].identifier.driverVersionHigh = c.driverHigh;
        D9TestInstall(machine);
        ASSERT_EQ(CreateDevice(), DDI_RESULT_OK);
        // Failures are armed after CreateDevice because the Direct3D call happens inside Apply.
        D9TestFail("D3D.CreateDevice", D9_E_FAIL, c.failures);
        EXPECT_EQ(Apply(ALL_CHANGES), c.created ? DDI_RESULT_OK : DDI_RESULT_FAILED);
        std::vector<std::string> calls = D9TestCallsStarting("D3D.CreateDevice");
        ASSERT_EQ(calls.size(), c.calls.size());
        // Only the behaviour and the format are matched, as a part of the logged line; the other
        // arguments do not matter here.
        for (size_t i = 0; i < calls.size(); ++i)
            EXPECT_NE(calls[i].find(c.calls[i]), std::string::npos) << calls[i] << " / " << c.calls[i];
        DxContext* context = Dx9DevTestContext(0);
        EXPECT_EQ(context->device != nullptr, c.created);
        EXPECT_EQ(context->devLost, c.created ? 0u : 1u);
        EXPECT_EQ(context->softwareVertexProcessing, c.software);
        if (c.created) {
            // For a case that succeeds, three calls or fewer mean D24S8 was accepted, which has
            // stencil bits. More calls mean the search had moved on to D16, which has none.
            EXPECT_EQ(context->stencil, c.calls.size() <= 3 ? 1u : 0u);
        }
        // The next case installs another machine, so context and binding must be gone before it
        // starts.
        Destroy();
        IDxBindUnload();
    }
}

TEST_F(Dx9Dev, AFailedCreationIsRetriedAtTheSizeAskedFor) {
    D9TestInstall(OneAdapter());
    ASSERT_EQ(CreateDevice(800, 600), DDI_RESULT_OK);
    // Three behaviours times two depth formats make six attempts, so this uses up one whole update
    // and the seventh call succeeds.
    D9TestFail("D3D.CreateDevice", D9_E_FAIL, 6);
    EXPECT_EQ(Apply(ALL_CHANGES), DDI_RESULT_FAILED);
    // A failed creation must leave the requested size in the metrics, since the retry below has to
    // produce 800 x 600.
    EXPECT_EQ(g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_WIDTH], 800u);
    // The next update tries again.
    EXPECT_EQ(Apply(0x80), DDI_RESULT_OK);
    D9TestDeviceState s = DeviceState();
    EXPECT_EQ(s.params.backBufferWidth, 800u);
    EXPECT_EQ(s.params.backBufferHeight, 600u);
}

TEST_F(Dx9Dev, ALostDeviceResetsOnceTheDriverAllowsAndTellsTheFrontEnd) {
    DxContext* context = Up();
    AppMessages();
    D9TestLoseDevice(false);
    // The loss is noticed by presenting, which sets devLost. The next command that needs the
    // device then attempts the reset.
    Present();
    EXPECT_EQ(context->devLost, 1u);
    // Not resettable yet: the scene cannot begin, every depth format was tried.
    Clear(GR_CLEAR_COLOR);
    EXPECT_EQ(context->devLost, 1u);
    // One Reset for each depth format, both refused. Refused attempts do not count as resets for
    // the front end.
    EXPECT_EQ(D9TestCallsStarting("Device.Reset").size(), 2u);
    EXPECT_EQ(g_front.resets, 0u);
    EXPECT_EQ(DeviceState().clears, 0u);
    D9TestTakeCalls();
    // Resettable, and the first depth format refused: D16 it is.
    D9TestLoseDevice(true);
    // Only the first Reset is refused, so the second, on D16, goes through within the same Clear.
    D9TestFail("Device.Reset", D9_E_FAIL, 1);
    Clear(GR_CLEAR_COLOR);
    EXPECT_EQ(context->devLost, 0u);
    EXPECT_EQ(context->depthFormat, (uint32_t)D9_FMT_D16);
    EXPECT_EQ(context->stencil, 0u);
    D9TestDeviceState s = DeviceState();
    // The log may hold several Reset calls, but this counter has only the successful one. The
    // clear that triggered the recovery is also carried out, not dropped.
    EXPECT_EQ(s.resets, 1u);
    EXPECT_EQ(s.clears, 1u);
    EXPECT_EQ(g_front.resets, 1u);
    EXPECT_EQ(AppMessages(), std::vector<uint32_t>{OS_INPUT_KIND_APP_MSG2});
    // The capabilities are reported again after the reset: D16 has no stencil, so that bit must
    // disappear.
    EXPECT_EQ(g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_CAPS] & DX_CAP_STENCIL, 0u);
}

TEST_F(Dx9Dev, OnlyTheFullUpdateBitsResetTheDevice) {
    Up();
    // Walks twenty single bits. For example 0x80 & 0x2B8D is 0x80, so a reset is expected, while
    // 0x20 & 0x2B8D is 0, so the update must succeed without one.
    for (uint32_t bit = 1; bit <= 0x80000; bit <<= 1) {
        SCOPED_TRACE(testing::Message() << std::hex << bit);
        D9TestTakeCalls();
        EXPECT_EQ(Apply(bit), DDI_RESULT_OK);
        bool reset = !D9TestCallsStarting("Device.Reset").empty();
        EXPECT_EQ(reset, (bit & 0x2B8D) != 0);
    }
}

// Fractions count from the bottom and device rows from the top, so y comes from 1 - y1. In the
// second case the lower edge is (1 - 0.1) x 480 = 432, which leaves a height of 432 - 192 = 240.
TEST_F(Dx9Dev, TheViewportFlipsItsFractionsAndRoundsToNearest) {
    Up();
    struct Case {
        float x0, y0, x1, y1;
        uint32_t x, y, width, height;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 640, 480},
        {0.25f, 0.1f, 0.75f, 0.601f, 160, 192, 320, 240},  // (1 - 0.601) x 480 = 191.52: up
        {0.0011f, 0.0f, 1.0f, 0.9989f, 1, 1, 639, 479},    // 0.7 and 0.5 pixels: up
        {0.0f, 0.5f, 0.5f, 1.0f, 0, 0, 320, 240},          // the top half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1);
        Send(DdiCmdSetViewport{{0, DDI_CMD_SET_VIEWPORT}, c.x0, c.y0, c.x1, c.y1, 1});
        D9Viewport v = DeviceState().viewport;
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
    }
    // Outside a frame only stored; the viewport bit applies it.
    Send(DdiCmdSetViewport{{0, DDI_CMD_SET_VIEWPORT}, 0.0f, 0.0f, 1.0f, 0.5f, 0});
    // Still the width of the last case in the table, which shows the new rectangle has not reached
    // the device.
    EXPECT_EQ(DeviceState().viewport.width, 320u);
    Apply(0x40000);
    EXPECT_EQ(DeviceState().viewport.width, 640u);
    // A y1 of 0.5 puts the top edge at (1 - 0.5) x 480 = 240, the lower half of the screen.
    EXPECT_EQ(DeviceState().viewport.y, 240u);
}

TEST_F(Dx9Dev, AGammaRampEqualToTheCurrentOneFlipsTheLastEntrysLowBit) {
    Up();
    g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_GAMMA] = 0;  // 1.0
    std::vector<D9GammaRamp> ramps;
    // The metric stays the same, so each update computes the ramp that is already set. The low bit
    // therefore has to alternate: the third ramp differs from the second again.
    for (int i = 0; i < 3; ++i) {
        Apply(0x20);
        ramps.push_back(DeviceState().gamma);
    }
    // Each ramp differs from the one before, only in bit 0 of entry 255 of every channel.
    for (size_t i = 1; i < ramps.size(); ++i) {
        const D9GammaRamp &a = ramps[i - 1], &b = ramps[i];
        EXPECT_EQ(a.red[255] ^ b.red[255], 1);
        EXPECT_EQ(a.green[255] ^ b.green[255], 1);
        EXPECT_EQ(a.blue[255] ^ b.blue[255], 1);
        // Entries are 16 bits wide, so 255 * 2 bytes cover entries 0 to 254 of the red channel.
        EXPECT_EQ(memcmp(a.red, b.red, 255 * 2), 0);
    }
    EXPECT_EQ(ramps[0].red[0], 0);
    // Either value is right for full scale, because the low bit may or may not have been flipped
    // at the first update.
    EXPECT_GE(ramps[0].red[255], 65534);
    // Gamma 2.0 brightens the middle: (128 / 255) ^ 0.5 of full scale.
    g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_GAMMA] = 0x20000;
    Apply(0x20);
    // The square root of 128 / 255 is about 0.7085, and times 65535 that gives 46431. A linear
    // ramp would have 128 x 257 = 32896 here.
    EXPECT_EQ(DeviceState().gamma.green[128], 46431);
    // Without the metric nothing is set.
    g_front.metrics[GR_MODE_WINDOWED].erase(GR_METRIC_GAMMA);
    // Counts the calls instead of comparing ramps, so that even setting an unchanged ramp would be
    // noticed.
    uint32_t sets = DeviceState().gammaSets;
    Apply(0x20);
    EXPECT_EQ(DeviceState().gammaSets, sets);
}

namespace {
std::vector<uint32_t> s_sleeps;
// Records the wait instead of sleeping. It does not move the clock either, so frame times follow
// from TimeAdvance alone.
void RecordSleep(uint32_t ms) { s_sleeps.push_back(ms); }
}  // namespace

TEST_F(Dx9Dev, TheFrameLimiterWaitsOutTheRestOfTheMinimumFrameTime) {
    DxContext* context = Up();
    Dx9DevTestSetSleep(RecordSleep);
    s_sleeps.clear();
    // The static flag keeps a repeated run in the same process from setting the real time a second
    // time.
    static bool s_clockSet = false;
    if (!s_clockSet) TimeSetReal(TIME_EPOCH_2001, 0);
    s_clockSet = true;
    TimeUseContextClock();
    g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_REFRESH_LIMIT] = 60;
    Apply(0x10);
    // 1000 / 60 is 16.67, cut to whole milliseconds.
    EXPECT_EQ(context->minFrameTime, 16u);
    Present();  // the first frame has nothing to wait for
    // 5 ms have passed since the last present, so the limiter waits 16 - 5 = 11. The 20 ms before
    // the following present already exceed the minimum, and no wait is recorded.
    TimeAdvance(5);
    Present();
    TimeAdvance(20);
    Present();
    TimeAdvance(1);
    uint32_t frame = context->frameNumber;
    Present(1);  // skipped: neither shown nor waited for, but the frame ends
    EXPECT_EQ(context->frameNumber, frame + 1);
    // A limit of 0 turns the limiter off: the present 1 ms later adds no sleep.
    g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_REFRESH_LIMIT] = 0;
    Apply(0x10);
    TimeAdvance(1);
    Present();
    // The clock choice outlives the test, so the system clock is put back.
    TimeUseSystemClock();
    EXPECT_EQ(s_sleeps, std::vector<uint32_t>{11});
    // Five presents were sent, and the skipped one never reached the device.
    EXPECT_EQ(DeviceState().presents, 4u);
}

TEST_F(Dx9Dev, AResetRequestIsPostedByTheNextPresent) {
    DxContext* context = Up();
    AppMessages();
    // The request only raises a flag. The present notifies the front end and clears the flag, so
    // one request gives one message.
    IDxDevRequestReset(context);
    Present();
    EXPECT_EQ(context->resetRequested, 0u);
    EXPECT_EQ(g_front.notes, 1u);
    // The present flipped the queue once; the message was queued after it.
    EXPECT_EQ(AppMessages(), std::vector<uint32_t>{OS_INPUT_KIND_APP_MSG});
}

namespace {
struct ReadBackSeen {
    uint32_t format = 99, pitch = 0;
    Coord2u dims = {};
    bool bits = false;
} s_seen;
// Copies the dimensions and notes only whether pixels were given, so nothing points into the
// read-back's memory afterwards.
void SeeReadBack(void*, uint32_t, const Coord2u*, const void* bits, uint32_t format, uint32_t pitch,
                 const Coord2u* dims) {
    s_seen = {format, pitch, *dims, bits != nullptr};
}
// Asks for one pixel into a small buffer, but passes a callback. The checks look at what the
// callback is given, which is the whole back buffer.
uint32_t ReadBack() {
    uint8_t unused[4];
    return Send(DdiCmdReadBack{{0, DDI_CMD_READ_BACK_BUFFER}, SeeReadBack, 0, 1, 1, 0, unused});
}
}  // namespace

TEST_F(Dx9Dev, ReadBackCopiesTheBackBufferInTheDisplaysFormat) {
    D9TestMachine machine = OneAdapter();
    machine.adapters[0].desktop.format = D9_FMT_X1R5G5B5;
    Up(machine, 320, 200);
    EXPECT_EQ(ReadBack(), DDI_RESULT_OK);
    EXPECT_EQ(s_seen.format, (uint32_t)GR_FORMAT_ARGB1555);
    // 320 pixels of 2 bytes each.
    EXPECT_EQ(s_seen.pitch, 640u);
    EXPECT_EQ(s_seen.dims.x, 320u);
    EXPECT_TRUE(s_seen.bits);
    ReadBack();
    // The system-memory copy stays between calls of one size.
    EXPECT_EQ(D9TestCallsStarting("Device.CreateOffscreenPlainSurface").size(), 1u);
    EXPECT_EQ(D9TestCallsStarting("Device.GetRenderTargetData").size(), 2u);
}

TEST_F(Dx9Dev, ReadBackOfAMultisampledBackBufferGoesThroughAResolveTarget) {
    D9TestMachine machine = OneAdapter();
    D9TestInstall(machine);
    ASSERT_EQ(CreateDevice(), DDI_RESULT_OK);
    // Must be set before the first update, because the sample count is among the parameters the
    // device is created with.
    g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_MULTISAMPLE] = 3;  // 4 samples
    ASSERT_EQ(Apply(ALL_CHANGES), DDI_RESULT_OK);
    EXPECT_EQ(DeviceState().params.multiSampleType, 4u);
    D9TestTakeCalls();
    D9TestFail("Device.CreateRenderTarget", D9_ERR_OUTOFVIDEOMEMORY, 1);
    EXPECT_EQ(ReadBack(), DDI_RESULT_OK);
    std::vector<std::string> calls = D9TestTakeCalls();
    // Position of the first call with this prefix, or -1. Since -1 is less than no index, a
    // comparison below fails if its later call is missing.
    auto index = [&](const char* prefix) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (!calls[i].compare(0, strlen(prefix), prefix)) return (int)i;
        return -1;
    };
    // One refusal, managed resources evicted, then the resolve and the copy from it.
    EXPECT_LT(index("Device.CreateRenderTarget"), index("Device.EvictManagedResources"));
    EXPECT_LT(index("Device.EvictManagedResources"), index("Device.StretchRect"));
    EXPECT_LT(index("Device.StretchRect"), index("Device.GetRenderTargetData"));
    // The resolve target is not among the three, so it must be released before the read-back
    // returns.
    EXPECT_EQ(D9TestAlive("Surface"), 3);  // back buffer, depth buffer, the system-memory copy
}

TEST_F(Dx9Dev, ValidatingAMaterialAnswersWhetherItsShaderCanDraw) {
    D9TestInstall(OneAdapter());
    ASSERT_EQ(CreateDevice(), DDI_RESULT_OK);
    EXPECT_EQ(Word(DDI_CMD_VALIDATE_MATERIAL, 1), DDI_RESULT_NO_DEVICE);  // before the first update
    ASSERT_EQ(Apply(ALL_CHANGES), DDI_RESULT_OK);
    EXPECT_EQ(Word(DDI_CMD_VALIDATE_MATERIAL, 1), DDI_RESULT_OK);
    EXPECT_EQ(Word(DDI_CMD_VALIDATE_MATERIAL, 2), DDI_RESULT_UNSUPPORTED);  // no pass
}

TEST_F(Dx9Dev, ReadBackOfATargetWithoutPixelsClearsTheBufferAndFails) {
    DxContext* context = Up();
    context->backBufferDesc.width = 0;  // a minimised window's
    uint32_t bits[4] = {1, 2, 3, 4};
    // s_seen outlives a test. Cleared here, it cannot carry pixels or dimensions over from an
    // earlier read-back.
    s_seen = {};
    DdiCmdReadBack read = {{sizeof(DdiCmdReadBack), DDI_CMD_READ_BACK_BUFFER}, SeeReadBack, GR_FORMAT_ARGB8888, 2, 2, 0,
                           bits};
    EXPECT_EQ(IDxDevReadBack(context, read), DDI_RESULT_UNSUPPORTED);
    EXPECT_FALSE(s_seen.bits);
    EXPECT_EQ(s_seen.dims.x, 0u);
}

TEST_F(Dx9Dev, DestructionReleasesEveryObjectAndTheLibrary) {
    Up();
    // Gives destruction more to release than a fresh device has: the read-back leaves its
    // system-memory copy behind.
    ReadBack();
    Send(DdiCmdSetRenderTarget{{0, DDI_CMD_SET_RENDER_TARGET}, DDI_INVALID_ID, DDI_INVALID_ID, 1});
    EXPECT_EQ(Destroy(), DDI_RESULT_OK);
    EXPECT_FALSE(D9TestDeviceExists());
    EXPECT_EQ(D9TestAlive("Surface"), 0);
    EXPECT_EQ(D9TestCallsStarting("FreeLibrary(d3d9.dll)").size(), 1u);
}

TEST_F(Dx9Dev, CommandsWithoutADeviceOrWhileLostAnswerSo) {
    D9TestInstall(OneAdapter());
    ASSERT_EQ(CreateDevice(), DDI_RESULT_OK);
    // Before the first update.
    DxContext* context = Dx9DevTestContext(0);
    DdiCmdWord present = {{sizeof(DdiCmdWord), DDI_CMD_PRESENT}, 0};
    // The handler is called directly here, so its own check for a missing device is what answers.
    EXPECT_EQ(IDxDevPresent(context, present), DDI_RESULT_NO_DEVICE);
    Apply(ALL_CHANGES);
    D9TestLoseDevice(false);
    Present();
    DdiCmdSetRenderTarget target = {{sizeof(DdiCmdSetRenderTarget), DDI_CMD_SET_RENDER_TARGET}, DDI_INVALID_ID,
                                    DDI_INVALID_ID, 1};
    // A lost device has its own answer, distinct from NO_DEVICE, although the device object still
    // exists.
    EXPECT_EQ(IDxDevSetRenderTarget(context, target), DDI_RESULT_DEVICE_LOST);
    uint8_t unused[4];
    DdiCmdReadBack read = {{sizeof(DdiCmdReadBack), DDI_CMD_READ_BACK_BUFFER}, SeeReadBack, 0, 1, 1, 0, unused};
    EXPECT_EQ(IDxDevReadBack(context, read), DDI_RESULT_DEVICE_LOST);
    // 0x80 is one of the bits that reset. The reset is refused while the driver does not allow it,
    // and the same update succeeds once it does.
    EXPECT_EQ(Apply(0x80), DDI_RESULT_FAILED);
    D9TestLoseDevice(true);
    EXPECT_EQ(Apply(0x80), DDI_RESULT_OK);
}

TEST_F(Dx9Dev, FullScreenRetriesWithTheDefaultRefreshThenGoesBack) {
    struct Case {
        const char* what;
        uint32_t failedResets;  // two a refused attempt: both depth formats
        uint32_t mode, refresh;
    } cases[] = {
        {"the asked refresh works", 0, GR_MODE_FULLSCREEN, 75},
        {"the default refresh works", 2, GR_MODE_FULLSCREEN, 0},
        {"nothing works: windowed again", 4, GR_MODE_WINDOWED, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DxContext* context = Up();
        g_front.metrics[GR_MODE_FULLSCREEN][GR_METRIC_FULLSCREEN_REFRESH] = 75;
        // With four failures, 75 Hz and the default rate are each refused on both depth formats.
        // The fifth Reset, windowed, succeeds.
        if (c.failedResets) D9TestFail("Device.Reset", D9_E_FAIL, c.failedResets);
        Win32WindowEvent event = {WIN32_WINDOW_TO_FULLSCREEN, 0, 0};
        IDxDevEvent(&event, context);
        EXPECT_EQ(g_front.mode, c.mode);
        EXPECT_EQ(context->devLost, 0u);
        // The fallback to the default rate is stored as 0, but after a return to windowed mode the
        // metric holds the requested 75 again.
        EXPECT_EQ(g_front.metrics[GR_MODE_FULLSCREEN][GR_METRIC_FULLSCREEN_REFRESH], c.refresh);
        D9TestDeviceState s = DeviceState();
        EXPECT_EQ(s.params.windowed, c.mode == GR_MODE_WINDOWED ? 1u : 0u);
        // Direct3D 9 takes a refresh rate only for full screen, so it is checked only there.
        if (c.mode == GR_MODE_FULLSCREEN) {
            EXPECT_EQ(s.params.fullScreenRefreshRate, c.refresh);
        }
        Destroy();
        IDxBindUnload();
    }
}

TEST_F(Dx9Dev, SmallCommandsFollowTheAdaptersFlags) {
    // An NVIDIA driver older than supported (6.14.10.6000).
    D9TestMachine machine = OneAdapter(0x10DE, 0x0400);
    machine.adapters[0].identifier.driverVersionHigh = 0x0006000E;
    // Each half holds two 16-bit parts: 0x0006 and 0x000E are 6 and 14, 0x000A and 0x1770 are 10
    // and 6000.
    machine.adapters[0].identifier.driverVersionLow = 0x000A1770;
    DxContext* context = Up(machine);
    uint32_t current = 9;
    char16_t name[4];
    // The buffer holds four characters, so the name is cut to three and still ends in a zero.
    Send(DdiCmdGetDescription{{0, DDI_CMD_GET_DESCRIPTION}, &current, 4, 0, name});
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(std::u16string(name), u"NVI");
    // Vertex shaders go with their constant limits; the word is reported again.
    Word(DDI_CMD_DISABLE_CAPS, DX_CAP_VS);
    EXPECT_EQ(context->adapter.caps & (DX_CAP_VS | DX_CAP_VS_LIMITS), 0u);
    EXPECT_EQ(g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_CAPS], context->adapter.caps | DX_CAP_STENCIL);
    // Fog needs an end beyond its start; haze a far beyond its near.
    Send(DdiCmdSetFog{{0, DDI_CMD_SET_FOG}, 0xFF8040C0, 10.0f, 30.0f, 1});
    EXPECT_EQ(context->fogOn, 1u);
    // 1 / (30 - 10), the reciprocal of the fog's length. The colour's red byte 0x80 becomes 128 /
    // 255.
    EXPECT_FLOAT_EQ(context->fogConstants[2], 0.05f);
    EXPECT_FLOAT_EQ(context->fogColor[0], 128.0f / 255.0f);
    Send(DdiCmdSetFog{{0, DDI_CMD_SET_FOG}, 0, 30.0f, 10.0f, 1});
    EXPECT_EQ(context->fogOn, 0u);
    Send(DdiCmdSetHaze{{0, DDI_CMD_SET_HAZE}, 10.0f, 20.0f, 1});
    EXPECT_EQ(context->hazeOn, 1u);
    // With near 10 and far 20 this is 1 / 20, the reciprocal of the far distance and not of the
    // difference.
    EXPECT_FLOAT_EQ(context->hazeConstants[1], 0.05f);
}

TEST_F(Dx9Dev, AWindowWithoutWidthStillGetsAOnePixelBackBuffer) {
    DxContext* context = Up();
    // Width and height are both zero. Direct3D 9 reads a zero size in windowed mode as "use the
    // window's", so the size is raised to 1 before the reset.
    context->windowRect = {10, 10, 10, 10};
    IDxDevResetOrCreate(context);
    D9TestDeviceState s = DeviceState();
    EXPECT_EQ(s.params.backBufferWidth, 1u);
    EXPECT_EQ(s.params.backBufferHeight, 1u);
}

TEST_F(Dx9Dev, ClipPlanesGoToTheDeviceTransformedByTheFrustumsMatrix) {
    DxContext* context = Up();
    // The planes follow the command directly in memory, and the header's size covers both, so the
    // record goes to the entry point as one block.
    struct {
        DdiCmdSetClipPlanes cmd;
        float planes[2][4];
    } record = {{{sizeof(record), DDI_CMD_SET_CLIP_PLANES}, 1, 2}, {{1, 0, 0, -2}, {0, 1, 0, 3}}};
    Dx9DdiEntry(0, sizeof(record), (const uint8_t*)&record);
    // Every adapter of this machine emulates its clip planes in the draw code.
    EXPECT_EQ(context->clipPlanes, 2u);
    EXPECT_TRUE(D9TestCallsStarting("Device.SetClipPlane").empty());
    // Taking the flag away lets the same stored planes reach the device.
    context->adapter.compatFlags &= ~COMPAT_NO_CLIP_PLANES;
    // Rows: scale 2, 3, 4 with x moved by 5; a plane is a row vector times the matrix.
    const float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 0, 0, 1};
    EXPECT_EQ(IDxDevSetClipFrustum(context, m, 7), DDI_RESULT_OK);
    EXPECT_EQ(IDxDevGetClipFrustum(context), 7u);
    D9TestDeviceState s = DeviceState();
    // First plane: x = 1 x 2 + (-2) x 5 = -8, and w stays -2. Second plane: x = 3 x 5 = 15, y = 1
    // x 3 = 3, and w stays 3.
    const float want[2][4] = {{-8, 0, 0, -2}, {15, 3, 0, 3}};
    for (int p = 0; p < 2; ++p)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(s.clipPlanes[p][j], want[p][j]) << p << "," << j;
    // One enable bit for each plane: bits 0 and 1 make 3.
    EXPECT_EQ(s.renderStates[D9_RS_CLIPPLANEENABLE], 3u);
    // Applied without a matrix, the planes are as given and belong to no frustum.
    EXPECT_EQ(IDxDevApplyClipPlanes(context, nullptr), DDI_RESULT_OK);
    EXPECT_EQ(IDxDevGetClipFrustum(context), DDI_INVALID_ID);
    EXPECT_FLOAT_EQ(DeviceState().clipPlanes[0][3], -2.0f);
}
