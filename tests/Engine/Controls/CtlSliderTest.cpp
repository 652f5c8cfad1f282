#include "Engine/Controls/CtlSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Text/Text.h"
#include "support/fakes/FakeTextDecode.h"

using namespace FrameKit;

namespace {

void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

// A horizontal slider 0..10, 108 x 16 under a parent that records its notifications: the
// thumb is 8 wide, so the track is 100 long and one step moves the thumb by 10.
struct Slider {
    CFrameDriverHarness& h;
    uint32_t parent = 0;
    uint32_t slider = 0;
    std::vector<std::pair<uint32_t, int32_t>> heard;  // notification, p1

    explicit Slider(CFrameDriverHarness& harness, const CtlSliderRange* range) : h(harness) {
        PlaceRoot();
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId >= FRAME_NOTIFY_EX) heard.push_back({n->notifyId, (int32_t)(intptr_t)n->p1});
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        slider = FrameCreate(parent, 0, 0, CtlSliderProc, (void*)range, nullptr);
        Place(slider, {0, 0, 108, 16});
        Draw(0.016f);  // the slider learns its size from its first content build
    }
    void Mouse(uint32_t msgId, float x, uint32_t button, uint32_t state) {
        FrameMouseMsg msg = {};
        msg.button = button;
        msg.over = 1;
        msg.buttonState = state;
        msg.x = x;
        msg.y = 8;
        Send(slider, msgId, &msg);
    }
    std::string Heard() {
        std::string s;
        for (auto [id, value] : heard) s += std::to_string(id) + ":" + std::to_string(value) + " ";
        heard.clear();
        return s;
    }
};

constexpr CtlSliderRange RANGE_0_10 = {0, 10};

}  // namespace

// Holding the track right of the thumb steps at once, again 0.25 s later and then every
// 0.1 s (1 / steps) until the thumb reaches the pointer; 8 for each step, 9 at the release.
TEST(CtlSlider, HeldTrackStepsTowardsThePointer) {
    CFrameDriverHarness h;
    Slider s(h, &RANGE_0_10);
    s.Mouse(FRAME_MSG_MOUSE_DOWN, 54, FRAME_BUTTON_LEFT, 1);  // fraction (54 - 4) / 100 = 0.5
    EXPECT_EQ(s.Heard(), "7:0 8:1 ");
    std::vector<uint32_t> at;  // ms of each later step
    for (uint32_t ms = 20; ms <= 1500; ms += 20) {
        h.Run(20);
        for (size_t i = 0; i < s.heard.size(); ++i) at.push_back(ms);
        if (!s.heard.empty()) {
            EXPECT_EQ(s.heard.back().second, (int32_t)at.size() + 1);
        }
        s.heard.clear();
    }
    // Timers fire on the first frame that reaches their time: gaps round up to 20 ms.
    ASSERT_EQ(at.size(), 4u);  // 2, 3, 4, 5
    EXPECT_GE(at[0], 250u);
    EXPECT_LE(at[0], 260u);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 100u) << i;
        EXPECT_LE(at[i] - at[i - 1], 120u) << i;
    }
    s.Mouse(FRAME_MSG_MOUSE_UP, 54, FRAME_BUTTON_LEFT, 0);
    EXPECT_EQ(s.Heard(), "9:5 ");
    EXPECT_EQ(CtlSliderGetValue(s.slider), 5);
}

// A drag released between two steps snaps to the nearer one without a further 8.
TEST(CtlSlider, DragReleaseSnapsWithoutNotifying) {
    CFrameDriverHarness h;
    Slider s(h, &RANGE_0_10);
    s.Mouse(FRAME_MSG_MOUSE_DOWN, 4, FRAME_BUTTON_LEFT, 1);  // on the thumb's centre
    EXPECT_EQ(s.Heard(), "7:0 ");
    s.Mouse(FRAME_MSG_MOUSE_MOVE, 41, FRAME_BUTTON_NONE, 1);  // fraction 0.37: value 4
    s.Mouse(FRAME_MSG_MOUSE_MOVE, 42, FRAME_BUTTON_NONE, 1);  // 0.38: still 4
    EXPECT_EQ(s.Heard(), "8:4 ");
    s.Mouse(FRAME_MSG_MOUSE_UP, 42, FRAME_BUTTON_LEFT, 0);
    EXPECT_EQ(s.Heard(), "9:4 ");
    // Snapped: one key step from there lands exactly on 5.
    FrameKeyMsg key = {OS_INPUT_KEY_RIGHT, 0, 0};
    Send(s.slider, FRAME_MSG_KEY_DOWN, &key);
    EXPECT_EQ(s.Heard(), "8:5 ");
}

// Without a range the slider has no steps: input does nothing (no notification, no
// division by zero) until a range is set.
TEST(CtlSlider, WithoutARangeInputWaitsForOne) {
    CFrameDriverHarness h;
    Slider s(h, nullptr);
    s.Mouse(FRAME_MSG_MOUSE_DOWN, 54, FRAME_BUTTON_LEFT, 1);
    s.Mouse(FRAME_MSG_MOUSE_MOVE, 80, FRAME_BUTTON_NONE, 1);
    s.Mouse(FRAME_MSG_MOUSE_UP, 80, FRAME_BUTTON_LEFT, 0);
    FrameKeyMsg key = {OS_INPUT_KEY_RIGHT, 0, 0};
    Send(s.slider, FRAME_MSG_KEY_DOWN, &key);
    for (int i = 0; i < 20; ++i) h.Run(20);
    EXPECT_EQ(s.Heard(), "");
    EXPECT_EQ(CtlSliderGetValue(s.slider), 0);

    CtlSliderSetRange(s.slider, 0, 10);
    CtlSendMsg86(s.slider, 3);
    Send(s.slider, FRAME_MSG_KEY_DOWN, &key);
    EXPECT_EQ(s.Heard(), "8:4 ");
}

// --- Progress bar ------------------------------------------------------------------------------

namespace {

struct Progress {
    CFrameDriverHarness& h;
    uint32_t parent = 0;
    uint32_t bar = 0;
    uint32_t done = 0;
    Progress(CFrameDriverHarness& harness, uint32_t style) : h(harness) {
        PlaceRoot();
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            if (((const FrameNotifyMsg*)p1)->notifyId == CTL_PROGRESS_NOTIFY_DONE) ++done;
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        bar = FrameCreate(parent, style, 0, CtlProgressProc, nullptr, nullptr);
        Place(bar, {0, 0, 200, 20});
    }
    // The text the bar hands to its text record (message 92) at the next draw.
    std::u16string DrawnText() {
        std::u16string text;
        h.Frames().On(1, CTL_PROGRESS_MSG_DRAW_TEXT, [&](const FrameMsgHdr*, void* p1, void*) {
            text = ((const FrameTextLayoutRecord*)p1)->text;
        });
        FrameInvalidate(bar);
        Draw(0.016f);
        return text;
    }
};

}  // namespace

// 0 of 100 at 30 a second reaches 100 after about 3.3 s and says so once.
TEST(CtlProgress, RunningBarNotifiesOnceAtTheEnd) {
    CFrameDriverHarness h;
    Progress p(h, 0);
    CtlProgressSetIncrementsPerSecond(p.bar, 30.0f);
    uint32_t reachedMs = 0;
    for (uint32_t ms = 20; ms <= 5000; ms += 20) {
        h.Run(20);
        if (!reachedMs && CtlProgressGetCurrent(p.bar) == 100) reachedMs = ms;
    }
    EXPECT_GE(reachedMs, 3300u);
    EXPECT_LE(reachedMs, 3400u);
    EXPECT_EQ(p.done, 1u);
    EXPECT_EQ(CtlProgressGetCurrent(p.bar), 100u);
}

// A rate from outside that is no finite number: infinite ones take the bar to their end at
// the next frame and say so once, one that is no number stops it where it is.
TEST(CtlProgress, ARateThatIsNoFiniteNumber) {
    const struct {
        float rate;
        uint32_t current, done;
    } CASES[] = {
        {INFINITY, 100, 1},
        {-INFINITY, 0, 1},
        {NAN, 50, 0},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.rate);
        CFrameDriverHarness h;
        Progress p(h, 0);
        FrameSendMsg(p.bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)50, nullptr);
        CtlProgressSetIncrementsPerSecond(p.bar, c.rate);
        for (int i = 0; i < 3; ++i) h.Run(20);
        EXPECT_EQ(CtlProgressGetCurrent(p.bar), c.current);
        EXPECT_EQ(p.done, c.done);
    }
}

// A bar whose owner says "no text" every frame (the HUD's energy bar) is drawn again only
// when a text it showed goes away: an unchanged bar keeps its content.
TEST(CtlProgress, NoTextRedrawsOnlyWhenATextGoesAway) {
    constexpr char16_t CODED_5[] = {(char16_t)(WORD_VALUE_BASE + 5), TERM_FINAL};
    struct Case {
        const char16_t* before;  // the text the bar showed, or none
        bool redrawn;
    } cases[] = {{nullptr, false}, {CODED_5, true}};
    for (const Case& c : cases) {
        CFrameDriverHarness h;
        Progress p(h, 0);
        h.Frames().SetBase(1, -1);
        FramePushClass(p.bar, CFrameHarness::Proc(1), 0);
        uint32_t draws = 0;
        h.Frames().On(1, CTL_PROGRESS_MSG_DRAW, [&](const FrameMsgHdr*, void*, void*) { ++draws; });
        FrameSendMsg(p.bar, CTL_PROGRESS_MSG_SET_TEXT, (void*)c.before, nullptr);
        FakeTextDeliverAll();
        Draw(0.016f);
        draws = 0;
        FrameSendMsg(p.bar, CTL_PROGRESS_MSG_SET_TEXT, nullptr, nullptr);
        Draw(0.016f);
        EXPECT_EQ(draws != 0, c.redrawn) << (c.before ? "a text went away" : "no text, as before");
    }
}

// The automatic texts; a maximum of 0 shows 0 % instead of dividing by zero.
TEST(CtlProgress, AutomaticTexts) {
    struct Case {
        uint32_t style, current, max;
        const char16_t* want;
    } cases[] = {
        {CTL_PROGRESS_STYLE_PERCENT, 30, 200, u"15%"},
        {CTL_PROGRESS_STYLE_FRACTION, 30, 200, u"30 / 200"},
        {CTL_PROGRESS_AUTO_TEXT_STYLE_MASK, 30, 200, u"15%"},
        {CTL_PROGRESS_STYLE_PERCENT, 5, 0, u"0%"},
    };
    for (const Case& c : cases) {
        CFrameDriverHarness h;
        Progress p(h, c.style);
        h.Frames().SetBase(1, -1);
        FramePushClass(p.bar, CFrameHarness::Proc(1), 0);
        FrameSendMsg(p.bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)c.max, nullptr);
        FrameSendMsg(p.bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)c.current, nullptr);
        std::u16string text = p.DrawnText();
        EXPECT_TRUE(text == c.want) << c.style << " " << c.current << "/" << c.max;
    }
}
