#include "Engine/Frame/FrameDriver.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrEvent.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/InChild.h"
#include "support/LogCapture.h"

namespace {

// A frame subscribed to the driver's per-frame messages; class "A" logs them.
uint32_t Listener(std::initializer_list<uint32_t> msgIds) {
    uint32_t id = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    for (uint32_t msgId : msgIds) FrameSubscribeMsg(id, msgId);
    return id;
}

// The smoothed and raw seconds of every FRAME_MSG_TICK.
struct TickSeen {
    float smoothed, raw;
};

}  // namespace

TEST(FrameDriver, StartMakesTheRootAndStopDestroysEverything) {
    {
        CFrameDriverHarness h;
        EXPECT_TRUE(FrameIsValid(1));
        EXPECT_EQ(FrameGetChild(0, 0), 0u);
        uint32_t child = FrameCreate(0, 0, 5, CFrameHarness::Proc(0), nullptr, nullptr);
        EXPECT_EQ(child, 2u);
        EXPECT_EQ(EventGetGrDevice() != nullptr, true);
        EXPECT_DEATH(FrameSystemStart(h.Device()), "!s_initialized");
        FrameSystemStop();
        EXPECT_FALSE(FrameIsValid(1));
        EXPECT_FALSE(FrameIsValid(child));
        FrameSystemStop();  // not started: nothing
        // Ticks after the stop reach no handler of the frame system.
        h.Run(16);
        EXPECT_EQ(h.TakeDevice(), "");
        FrameSystemStart(h.Device());  // the harness stops it again
        EXPECT_TRUE(FrameIsValid(1));
        EXPECT_EQ(FrameEventHandlerCount(EVENT_FRAME), 1u);
    }
    EXPECT_DEATH(FrameSystemStart(nullptr), "device");
}

TEST(FrameDriver, FrameRunSendsItsMessagesInOrder) {
    CFrameDriverHarness h;
    uint32_t a = Listener({FRAME_MSG_TICK, FRAME_MSG_AFTER_TICK, FRAME_MSG_PREPARE, FRAME_MSG_DRAWN});
    FrameSetTimer(a, 1, 0.0f);
    h.Frames().Take();
    h.Run(16);
    std::string id = std::to_string(a);
    // The new frame is laid out after the timers and before frames prepare: measured (it
    // has no size of its own), then placed.
    EXPECT_EQ(h.Frames().Take(), "A " + id + " FRAME_MSG_TICK\nA " + id + " FRAME_MSG_AFTER_TICK\nA " + id +
                                     " FRAME_MSG_TIMER\nA " + id + " FRAME_MSG_GET_INSETS\nA " + id +
                                     " FRAME_MSG_MEASURE\nA " + id + " FRAME_MSG_GET_INSETS\nA " + id +
                                     " FRAME_MSG_PLACED\nA " + id + " FRAME_MSG_PREPARE\nA " + id +
                                     " FRAME_MSG_DRAWN\n");
    // The arrow goes to the hardware cursor before the first frame is drawn; the draw cache
    // sets the root's viewport and the whole target after its commands.
    EXPECT_EQ(h.TakeDevice(), "cursor image 0 0\nviewport\nviewport\napply changes\npresent\n");
}

// Raw ticks below a quarter second are averaged; the carry hands the difference on, so a
// hitch (passed unsmoothed with the carry) brings the sums level again.
TEST(FrameDriver, SmoothingKeepsTheSumOfTime) {
    // The average starts at 0.03 s once per process.
    EXPECT_EXIT(InChild::Run([] {
                    CFrameDriverHarness h;
                    std::vector<TickSeen> seen;
                    Listener({FRAME_MSG_TICK});
                    h.Frames().On(0, FRAME_MSG_TICK, [&](const FrameMsgHdr*, void* p1, void*) {
                        const FrameTickMsg* m = (const FrameTickMsg*)p1;
                        seen.push_back({m->smoothed, m->raw});
                    });
                    for (uint32_t ms : {16u, 16u, 300u, 16u}) h.Run(ms);
                    ASSERT_EQ(seen.size(), 4u);
                    EXPECT_FLOAT_EQ(seen[0].smoothed, 0.02825f);  // the average moves an eighth from 0.03
                    EXPECT_FLOAT_EQ(seen[2].raw, 0.3f);
                    EXPECT_NEAR(seen[0].smoothed + seen[1].smoothed + seen[2].smoothed, 0.332f, 1e-6f);
                    EXPECT_LT(seen[1].smoothed, 0.0268f);                  // reduced by an eighth of the carry so far
                    EXPECT_NEAR(seen[3].smoothed, 0.02537890625f, 1e-6f);  // the average only: no carry after a hitch
                }),
                testing::ExitedWithCode(0), "");
}

// Each harness starts the driver's timing as the process does: an earlier test's frames
// (an average of 100 ms frames, a carry, time gathered while minimised) neither slow nor
// speed the next test's first frame.
TEST(FrameDriverHarness, EachHarnessStartsTheDriversTimingAfresh) {
    {
        CFrameDriverHarness earlier;
        for (uint32_t ms : {100u, 100u, 100u, 100u, 16u, 16u}) earlier.Run(ms);
        earlier.Resize(0, 0);
        earlier.Run(100);
    }
    CFrameDriverHarness h;
    std::vector<float> ticks, prepared;
    Listener({FRAME_MSG_TICK, FRAME_MSG_PREPARE});
    h.Frames().On(0, FRAME_MSG_TICK, [&](const FrameMsgHdr*, void* p1, void*) {
        ticks.push_back(((const FrameTickMsg*)p1)->smoothed);
    });
    h.Frames().On(0, FRAME_MSG_PREPARE, [&](const FrameMsgHdr*, void* p1, void*) { prepared.push_back(*(const float*)p1); });
    h.Run(16);
    ASSERT_EQ(ticks.size(), 1u);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_FLOAT_EQ(ticks[0], 0.02825f);  // the average moves an eighth from 0.03, no carry
    EXPECT_FLOAT_EQ(prepared[0], 0.02825f);
}

TEST(FrameDriver, FirstTickOfZeroMilliseconds) {
    // The average starts at 0.03 s once per process.
    EXPECT_EXIT(InChild::Run([] {
                    CFrameDriverHarness h;
                    std::vector<TickSeen> seen;
                    Listener({FRAME_MSG_TICK});
                    h.Frames().On(0, FRAME_MSG_TICK, [&](const FrameMsgHdr*, void* p1, void*) {
                        seen.push_back({((const FrameTickMsg*)p1)->smoothed, 0});
                    });
                    h.Run(0);
                    h.Run(16);
                    ASSERT_EQ(seen.size(), 2u);
                    EXPECT_FLOAT_EQ(seen[0].smoothed, 0.02625f);
                    // avg 0.02625 -> 0.02496875, less an eighth of the carry of -0.02625.
                    EXPECT_NEAR(seen[1].smoothed, 0.02496875f - 0.02625f * 0.125f, 1e-6f);
                }),
                testing::ExitedWithCode(0), "");
}

// A run of 0 ms ticks drives the smoothed time below zero (the carry gives back what the
// average still showed): such a tick does nothing after the smoothing, nor does its
// after-frame tick.
TEST(FrameDriver, TickWithoutPositiveTimeDoesNothing) {
    EXPECT_IN_CHILD({
        CFrameDriverHarness h;
        uint32_t a = Listener({FRAME_MSG_TICK, FRAME_MSG_AFTER_TICK});
        h.Frames().LogOnly({FRAME_MSG_TICK, FRAME_MSG_AFTER_TICK, FRAME_MSG_TIMER});
        for (int i = 0; i < 8; ++i) h.Run(0);  // the ninth is the first below zero
        uint32_t dead = FrameCreate(0, 0, 0, CFrameHarness::Proc(1), nullptr, nullptr);
        FrameDestroy(dead);
        FrameSetTimer(a, 1, 0.0f);
        h.Frames().Take();
        h.TakeDevice();
        h.Run(0);
        EXPECT_EQ(h.Frames().Take(), "");  // no tick, no after-frame tick, no timer
        EXPECT_EQ(h.TakeDevice(), "");
        EXPECT_NE(FrameCreate(0, 0, 0, CFrameHarness::Proc(1), nullptr, nullptr), dead);
        h.Run(100);
        std::string id = std::to_string(a);
        EXPECT_EQ(h.Frames().Take(),
                  "A " + id + " FRAME_MSG_TICK\nA " + id + " FRAME_MSG_AFTER_TICK\nA " + id + " FRAME_MSG_TIMER\n");
        EXPECT_EQ(FrameCreate(0, 0, 0, CFrameHarness::Proc(1), nullptr, nullptr), dead);
    });
}

TEST(FrameDriver, DeadIdsReturnAtTheNextTick) {
    CFrameDriverHarness h;
    uint32_t a = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    FrameDestroy(a);
    EXPECT_NE(FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr), a);
    h.Run(16);
    EXPECT_EQ(FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr), a);
}

// Minimised (0 x 0): ticks, timers and the after-frame message go on, nothing is drawn,
// and the first frame drawn afterwards is handed the time that passed, at most a second.
TEST(FrameDriver, MinimisedWindowDrawsNothingAndHandsTimeOn) {
    struct {
        uint32_t ms, frames;
        bool clamped;
    } const cases[] = {
        {100, 3, false},
        {200, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        CFrameDriverHarness h;
        std::vector<float> prepared;
        float smoothedSum = 0;
        uint32_t a = Listener({FRAME_MSG_TICK, FRAME_MSG_PREPARE, FRAME_MSG_DRAWN});
        h.Frames().On(0, FRAME_MSG_PREPARE,
                      [&](const FrameMsgHdr*, void* p1, void*) { prepared.push_back(*(const float*)p1); });
        h.Frames().On(0, FRAME_MSG_TICK,
                      [&](const FrameMsgHdr*, void* p1, void*) { smoothedSum += ((const FrameTickMsg*)p1)->smoothed; });
        FrameSetTimer(a, 7, 0.05f);
        h.Resize(0, 0);
        h.TakeDevice();
        h.Frames().Take();
        for (uint32_t i = 0; i < c.frames; ++i) h.Run(c.ms);
        float minimised = smoothedSum;
        std::string log = h.Frames().Take();
        EXPECT_NE(log.find("FRAME_MSG_TIMER"), std::string::npos);
        EXPECT_EQ(log.find("FRAME_MSG_PREPARE"), std::string::npos);
        EXPECT_EQ(log.find("FRAME_MSG_DRAWN"), std::string::npos);
        EXPECT_EQ(h.TakeDevice(), "");
        h.Resize(800, 600);
        h.Run(c.ms);
        ASSERT_EQ(prepared.size(), 1u);
        EXPECT_EQ(minimised > 1.0f, c.clamped);
        EXPECT_NEAR(prepared[0], c.clamped ? 1.0f : minimised, 1e-5f);
        // A new size clears depth before the first frame drawn at it (the arrow went to the
        // hardware cursor first: nothing was drawn before).
        EXPECT_EQ(h.TakeDevice(), "cursor image 0 0\nclear 2\nviewport\nviewport\npresent\n");
        h.Run(c.ms);
        EXPECT_EQ(h.TakeDevice(), "viewport\nviewport\napply changes\npresent\n");
    }
}

TEST(FrameDriver, WindowSizeSetsScreenMetricsAndTellsFrames) {
    CFrameDriverHarness h(0, 0);  // not shown yet: 1024 x 768 units until a size arrives
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    EXPECT_FLOAT_EQ(screen.x, 1024);
    Listener({FRAME_MSG_SCREEN_METRICS});
    h.Frames().Take();
    h.Run(16);
    EXPECT_EQ(h.TakeDevice(), "");  // nothing drawn without a size
    h.Resize(640, 480);
    h.Resize(640, 480);  // the same pixel size: no second message
    FrameGetScreenSize(&screen);
    EXPECT_FLOAT_EQ(screen.x, 792);
    EXPECT_FLOAT_EQ(screen.y, 594);
    EXPECT_EQ(h.Frames().Take(), "A 2 FRAME_MSG_SCREEN_METRICS\n");
}

TEST(FrameDriver, DpiScaleFollowsTheSettings) {
    CFrameDriverHarness h;
    struct {
        uint32_t enable, fixed, x, y;
        float want;
    } const cases[] = {
        {0, 144, 192, 192, 1.0f},  // scaling off
        {1, 144, 192, 192, 1.5f},  // a fixed DPI wins over the monitor's
        {1, 0, 120, 144, 1.25f},   // the smaller of the monitor's pair
        {1, 0, 0, 144, 1.0f},      // unknown
    };
    for (const auto& c : cases) {
        FrameSetDpi(c.enable, c.fixed);
        EXPECT_FLOAT_EQ(FrameComputeDpiScale(c.x, c.y), c.want);
    }
    FrameSetDpi(0, 0);
}

TEST(FrameDriver, HideablesFollowACounter) {
    CFrameDriverHarness h;
    FrameShowHideable(false);
    FrameShowHideable(false);
    FrameShowHideable(true);
    EXPECT_FALSE(FrameAreHideablesShown());  // -1
    FrameShowHideable(true);
    EXPECT_TRUE(FrameAreHideablesShown());
}

TEST(FrameDriver, UiSizeAndScaleBroadcast) {
    CFrameDriverHarness h;
    Listener({FRAME_MSG_UI_SCALE});
    std::vector<FrameUiScaleMsg> seen;
    h.Frames().On(0, FRAME_MSG_UI_SCALE,
                  [&](const FrameMsgHdr*, void* p1, void*) { seen.push_back(*(const FrameUiScaleMsg*)p1); });
    FrameSetUiScale(3, 2);
    FrameSetUiScale(4, 1);  // no family change, still told
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].family, 3u);
    EXPECT_EQ(seen[0].flag, 1u);
    EXPECT_EQ(seen[1].flag, 0u);
    FrameSetUiSize(-1);
    EXPECT_EQ(FrameGetUiSize(), -1);
    EXPECT_FLOAT_EQ(FrameGetScaleFactor(), 0.9f);
    EXPECT_FLOAT_EQ(FrameGetPixelUnit(), 1.0f / 0.9f);
    FrameSetUiSize(0);
    EXPECT_EQ(FrameIsUiSizeAutomatic(), 0u);
}

TEST(FrameDriver, EventsBecomeGlobalMessages) {
    CFrameDriverHarness h;
    Listener({FRAME_MSG_APP_EVENT, FRAME_MSG_TRANSACTION, FRAME_MSG_IME_LANGUAGE});
    std::vector<std::string> seen;
    h.Frames().On(0, FRAME_MSG_APP_EVENT, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
        seen.push_back("app " + std::to_string(m->code) + " " + std::to_string(m->target) + " " +
                       std::to_string(m->bytes) + " " + std::to_string(*(const uint32_t*)m->payload));
    });
    h.Frames().On(0, FRAME_MSG_IME_LANGUAGE, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameImeLanguageMsg* m = (const FrameImeLanguageMsg*)p1;
        seen.push_back("ime " + std::to_string(m->oldLanguage) + " " + std::to_string(m->newLanguage));
    });
    h.Frames().On(0, FRAME_MSG_TRANSACTION, [&](const FrameMsgHdr*, void*, void*) { seen.push_back("transaction"); });
    h.Post(EVENT_APP, {12, 34, 4, 99});
    h.Post(37, {});
    h.Post(EVENT_IME_STATE, {0, 1, 3});
    h.Post(EVENT_IME_STATE, {0, 1, 3});  // the language did not change
    EXPECT_EQ(seen, (std::vector<std::string>{"app 12 34 4 99", "transaction", "ime 0 3"}));
    // Japanese input with its own candidate window rules out multisampling in mode 0.
    EXPECT_EQ(GrDeviceGetModeMetric(h.Device(), GR_MODE_FULLSCREEN, 2), 1u);
    EXPECT_EQ(GrDeviceGetModeMetric(h.Device(), GR_MODE_FULLSCREEN, GR_METRIC_MULTISAMPLE), 0u);
}

TEST(FrameDriver, PayloadOfTheWrongSize) {
    CFrameDriverHarness h;
    EXPECT_DEATH(h.Post(EVENT_FRAME, {16, 0}), "hdr.bytes == sizeof\\(\\*data\\)");
    EXPECT_DEATH(h.Post(EVENT_CLIENT_SIZE, {640}), "hdr.bytes == sizeof\\(\\*data\\)");
    // From a recording: dropped with a log line.
    CLogCapture log;
    uint32_t words[1] = {640};
    FrameEventPost(EVENT_CLIENT_SIZE, words, 4, nullptr, EVENT_MODE_REPLAYED);
    EXPECT_EQ(log.Lines().size(), 1u);
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    EXPECT_FLOAT_EQ(screen.x, 1024);
    EXPECT_DEATH(FrameEventPost(EVENT_AFTER_FRAME, words, 4), "param");
}

// The application event's own byte count must match the payload the event carries: a
// recording that claims more (or less) is dropped before any screen reads it, a live one
// is the program's own fault.
TEST(FrameDriver, AnApplicationEventCarriesTheBytesItClaims) {
    CFrameDriverHarness h;
    Listener({FRAME_MSG_APP_EVENT});
    uint32_t heard = 0;
    h.Frames().On(0, FRAME_MSG_APP_EVENT, [&](const FrameMsgHdr*, void*, void*) { ++heard; });
    struct {
        const char* what;
        std::vector<uint32_t> words;  // the event's payload: {code, target, bytes, ...}
        bool delivered;
    } const cases[] = {
        {"no payload", {1, 2, 0}, true},
        {"a word of payload", {1, 2, 4, 99}, true},
        {"claims a byte more", {1, 2, 5, 99}, false},
        {"claims a word less", {1, 2, 0, 99}, false},
        {"claims nearly 4 GB", {1, 2, 0xFFFFFFFC, 99}, false},
        {"no header", {1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLogCapture log;
        heard = 0;
        // An exact copy, so that a read past the event shows.
        std::vector<uint32_t> payload(c.words);
        FrameEventPost(EVENT_APP, payload.data(), (uint32_t)(payload.size() * 4), nullptr, EVENT_MODE_REPLAYED);
        EXPECT_EQ(heard, c.delivered ? 1u : 0u);
        EXPECT_EQ(log.Lines().size(), c.delivered ? 0u : 1u);
        if (!c.delivered) {
            EXPECT_DEATH(FrameEventPost(EVENT_APP, payload.data(), (uint32_t)(payload.size() * 4)),
                         "hdr.bytes == sizeof\\(\\*data\\)");
        }
    }
}

TEST(FrameDriver, InputStateComesFromTheEventLoop) {
    CFrameDriverHarness h;
    FrameEventSetButtons(0x4);
    FrameEventSetKeyDown(40);
    EXPECT_TRUE(FrameIsButtonDown(2));
    EXPECT_FALSE(FrameIsButtonDown(0));
    EXPECT_TRUE(FrameIsKeyDown(40));
    EXPECT_FALSE(FrameIsKeyToggled(5));
    EXPECT_DEATH(FrameIsButtonDown(5), "button < BUTTONS");
    EXPECT_DEATH(FrameIsKeyDown(117), "key < KEYS");
    EXPECT_DEATH(FrameIsKeyToggled(117), "key < KEYS");
}
