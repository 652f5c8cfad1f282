#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/Map/GmMapLayer.h"
#include "Game/Ui/Game/Map/GmMapWindow.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmMapReads.h"
#include "support/fakes/FakeGmMapWindowReads.h"

// The map window under a recording parent, its messages handed to it directly: which presses
// its layers take, the clicks it reports, the agent it selects.

namespace {

constexpr uint32_t MISSION = 12;
constexpr uint32_t GROUP_FILTER = 0x0001F808;  // a dot group drawn in its own colour

struct Window {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness driver{1024, 768};
    uint32_t parent = 0, host = 0;
    uintptr_t word = 0;
    std::vector<MathVec2> clicks;
    std::vector<std::pair<uint32_t, uint32_t>> selects;

    explicit Window(bool observer) {
        FakeGmMapReset();
        FakeGmMapWindowReset();
        FrameTestWaitingTexts();
        g_fakeGmMap.mission = MISSION;
        g_fakeGmMap.mapType = MISSION_MAP_GAME;
        g_fakeGmMap.observer = observer;
        g_fakeGmMap.mapRect = {0, 0, 96 * 400, 96 * 300};  // 400 x 300 map pixels
        g_fakeGmMap.exploredSize[0] = 64;                  // one explored cell: map pixels 992..1023 on both axes
        g_fakeGmMap.exploredSize[1] = 64;
        g_fakeGmMap.explored.SetBit(31 * 64 + 31);
        ConstMissionClientData& m = FakeGmMapMission(MISSION);
        m.region = 1;
        const uint32_t rect[4] = {1000, 1000, 1400, 1300};
        std::copy(rect, rect + 4, m.rectB);
        parent = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, u"Parent");
        host = FrameCreate(parent, 0, 42, CFrameHarness::Proc(1), nullptr, u"Host");
        driver.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == GM_MAP_WINDOW_NOTIFY_CLICK) clicks.push_back(*(const MathVec2*)n->p1);
        });
        FrameSubscribeMsg(parent, GM_MAP_MSG_GAME_SELECT);
        driver.Frames().On(0, GM_MAP_MSG_GAME_SELECT, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t* s = (const uint32_t*)p1;
            selects.push_back({s[0], s[1]});
        });
    }
    ~Window() {
        if (word) Send(FRAME_MSG_DESTROY, nullptr);
        FrameDestroy(parent);
        FakeGmMapWindowReset();
        FakeGmMapReset();
        CallLogTake();
    }
    void Send(uint32_t msg, void* p1) {
        FrameMsgHdr hdr = {host, msg, &word, 0, 0, 0};
        GmMapWindowProc(&hdr, p1, nullptr);
    }
    void Open() {
        Send(FRAME_MSG_CREATE, nullptr);
        FrameSizedMsg size = {400, 300, {0, 0, 400, 300}};
        Send(FRAME_MSG_SIZED, &size);
        float seconds = 0.016f;
        Send(FRAME_MSG_PREPARE, &seconds);
    }
    // Normalised frame coordinates of a map pixel in the 400 x 300 window at zoom 1, centred
    // on the mission area (1200, 1150).
    static MathVec2 At(float mx, float my) { return {(mx - 1200.0f) / 200.0f, -(my - 1150.0f) / 150.0f}; }
    void Press(const MathVec2& n, uint32_t source = 0) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        m.source = source;
        m.x = n.x;
        m.y = n.y;
        m.over = 1;
        Send(FRAME_MSG_MOUSE_DOWN, &m);
        m.buttonState = 0;
        Send(FRAME_MSG_MOUSE_UP, &m);
    }
};

}  // namespace

// A press on nothing starts a drag; released in place it is a click, reported with its world
// point, unless it lies outside the map's world rectangle.
TEST(GmMapWindow, AClickInsideTheMapReportsItsWorldPointAndOutsideNothing) {
    Window w(false);
    w.Open();
    w.Press(Window::At(1100, 1100));
    ASSERT_EQ(w.clicks.size(), 1u);
    EXPECT_NEAR(w.clicks[0].x, 100.0f * 96.0f, 1.0f);
    EXPECT_NEAR(w.clicks[0].y, (300.0f - 100.0f) * 96.0f, 1.0f);
    w.Press(Window::At(1399.5f, 1000.2f));  // still inside
    w.clicks.clear();
    w.Press({1.0f, 1.0f});  // (1400, 1000): the rectangle's far edge is outside
    EXPECT_TRUE(w.clicks.empty());
}

// A marker under the cursor takes the press (no drag, no click); an unexplored one is not
// there to take it unless it is always visible; observers ask to follow the marker.
TEST(GmMapWindow, AMarkerTakesThePressOnlyWhereItIsShown) {
    struct Case {
        bool observer;
        MathVec2 at;  // map pixels
        uint32_t flags;
        bool taken;
    } cases[] = {
        {false, {1010, 1010}, 0, true},   // the explored cell
        {false, {1100, 1100}, 0, false},  // unexplored: no pick, the press drags
        {false, {1100, 1100}, 1, true},   // always visible
        {true, {0, 0}, 0, true},          // observers see the map's own image: every marker shows
    };
    for (const Case& c : cases) {
        Window w(c.observer);
        // An observer's map is its own image from the origin (zoom 2.5, centred on it).
        const MathVec2 world =
            c.observer ? MathVec2{200 * 96, 150 * 96} : MathVec2{(c.at.x - 1000) * 96, (300 - (c.at.y - 1000)) * 96};
        FakeGmMapMarker(9, world.x, world.y, c.flags);
        w.Open();
        const MathVec2 n = c.observer ? MathVec2{0, 0} : Window::At(c.at.x, c.at.y);
        w.Press(n);
        EXPECT_EQ(w.clicks.empty(), c.taken) << c.at.x << " flags " << c.flags;
        EXPECT_EQ(g_fakeGmMapWindow.focusSent.size(), c.observer ? 1u : 0u);
    }
}

// Observers click an agent's dot: the game view is asked to select it (6, or 3 on a double
// click), and the press starts no drag.
TEST(GmMapWindow, ADotClickSelectsItsAgent) {
    Window w(true);
    g_fakeGmMapWindow.agents[GROUP_FILTER] = {77};
    g_fakeGmMapWindow.positions[77] = {200 * 96, 150 * 96};  // the centre of the 400 x 300 map
    w.Open();
    w.Press({0, 0});
    w.Press({0, 0}, FRAME_POINTER_DOUBLE_CLICK);
    ASSERT_EQ(w.selects.size(), 2u);
    EXPECT_EQ(w.selects[0], std::make_pair(6u, 77u));
    EXPECT_EQ(w.selects[1], std::make_pair(3u, 77u));
    EXPECT_TRUE(w.clicks.empty());
    w.Press({0.5f, 0.5f});  // no dot there
    EXPECT_EQ(w.selects.size(), 2u);
    EXPECT_EQ(w.clicks.size(), 1u);
}

// Keys zoom in half steps within 1..3.5, kept for the next opening.
TEST(GmMapWindow, ZoomKeysStayWithinTheirRange) {
    Window w(false);
    w.Open();
    FrameKeyMsg key = {GM_MAP_KEY_ZOOM_IN, 0, 0};
    for (int i = 0; i < 8; ++i) w.Send(FRAME_MSG_KEY_DOWN, &key);
    EXPECT_FLOAT_EQ(g_fakeGmMap.zoom, 3.5f);
    key.key = GM_MAP_KEY_ZOOM_OUT;
    for (int i = 0; i < 8; ++i) w.Send(FRAME_MSG_KEY_DOWN, &key);
    EXPECT_FLOAT_EQ(g_fakeGmMap.zoom, 1.0f);
}

// The world map's inset points at the player's place with a wedge on its layer 0, from the
// nearer corner; an anchor within the inset draws none.
TEST(GmMapWindow, TheInsetsWedgePointsAtItsAnchor) {
    Window w(false);
    const uint32_t inset = FrameCreate(w.parent, 0x1300, 7, GmMapWindowProc, nullptr, nullptr);
    FramePushClass(inset, UiCtlDlgProc, 7);
    const MathVec2 at = {100, 100}, size = {200, 150};
    FrameSetRect(inset, &at, &size);
    FrameLayoutRun();
    auto layer0 = [&](MathVec2 anchor) -> uint32_t {
        FrameSendMsg(inset, GM_MAP_WINDOW_MSG_ANCHOR, &anchor, nullptr);
        FrameInvalidate(inset);
        FrameContentUpdate(0.016f);
        Frame* frame = IFrame::FrameFromId(inset);
        return IFrame::FrameContentLayerCount(frame) ? IFrame::FrameContentLayer(frame, 0).Count() : 0;
    };
    const uint32_t inside = layer0({200, 170});  // in the parent, within the inset
    EXPECT_EQ(layer0({600, 500}), inside + 1);
    EXPECT_EQ(layer0({20, 170}), inside + 1);
    FrameDestroy(inset);
}
