#include "Game/Ui/Game/Compass/Compass.h"
#include "Game/Ui/Game/Compass/CompassMarker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/GmHudKit.h"
#include "support/fakes/FakeCompassReads.h"

using namespace GmHudKit;

// The compass frame under a recording parent: its layout, its flag keys on the frame
// system's real timer and drag, and what it sends through the character client (knobs of
// support/fakes/FakeCompassReads.h).

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr uint32_t UI_MSG_QUEST_ADDED = 0x1000014E;  // {quest, marker x, marker y}

struct CompassFrame {
    Hud hud;
    uint32_t frame = 0;
    CompassFrame(float w, float h) {
        frame = FrameCreate(hud.parent, 0, 14, CompassProc, nullptr, nullptr);
        FrameContentBuildMsg build{};
        build.clientW = w;
        build.clientH = h;
        Send(FRAME_MSG_CONTENT_BUILD, &build);
    }
    ~CompassFrame() {
        FrameCancelDrag();
        FrameDestroy(frame);
    }
    void Send(uint32_t msg, void* p1, void* p2 = nullptr) {
        IFrame::FrameSendRecord(IFrame::FrameFromId(frame), msg, p1, p2);
    }
    int32_t Hit(float x, float y) {
        int32_t result = -1;
        FrameHitTestMsg m{x, y, 0, 0, &result};
        Send(FRAME_MSG_HIT_TEST_CLIENT, &m);
        return result;
    }
    uint32_t Mode() {
        uint32_t mode = 99;
        Send(COMPASS_MSG_GET_FLAG_MODE, nullptr, &mode);
        return mode;
    }
    void Key(uint32_t command) { Send(COMPASS_MSG_SELECT_FLAG, (void*)(uintptr_t)command); }
    void Frame() {
        float elapsed = 0.016f;
        IFrame::FrameBroadcast(FRAME_MSG_PREPARE, &elapsed, nullptr);  // the global prepare message
    }
};

class CompassFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeCompassReadsReset();
        g_fakeCompassReads.heroes = {{101}, {102}};
    }
    void TearDown() override { FakeCompassReadsReset(); }
};

TEST_F(CompassFrameTest, DiscTakesTheUpperPartOfTheFrame) {
    struct Case { float w, h; };
    for (Case c : {Case{200, 220}, Case{300, 220}}) {
        SCOPED_TRACE(c.w);
        CompassFrame compass(c.w, c.h);
        EXPECT_EQ(compass.Hit(100, 120), 1);  // the disc's centre, R = {0, 20, 200, 220}
        EXPECT_EQ(compass.Hit(100, 200), 1);
        EXPECT_EQ(compass.Hit(100, 215), 0);  // past the disc's edge at 201.25
        EXPECT_EQ(compass.Hit(190, 210), 0);  // a corner of R
        EXPECT_EQ(compass.Hit(250, 120), 0);
    }
    MathVec2 size{};
    FrameMeasureMsg measure{300, 220, &size};
    CompassFrame compass(200, 220);
    compass.Send(FRAME_MSG_MEASURE, &measure);
    EXPECT_NEAR(size.x, 200, 1e-3);
    EXPECT_NEAR(size.y, 220, 1e-3);
}

TEST_F(CompassFrameTest, OneKeyPressEntersTheModeAndStartsTheFlagDrag) {
    CompassFrame compass(200, 220);
    compass.Key(1);
    EXPECT_EQ(compass.Mode(), 8u);  // the second-press window is still open
    compass.hud.Advance(0.25f);
    EXPECT_EQ(compass.Mode(), 1u);
    uint32_t flagging = 0;
    compass.Send(COMPASS_MSG_IS_FLAGGING, nullptr, &flagging);
    EXPECT_EQ(flagging, 1u);
    compass.Frame();
    EXPECT_EQ(FrameGetDragSource(), compass.frame);
    // Refused everywhere: the drag ends and takes the mode with it.
    FrameCancelDrag();
    EXPECT_EQ(compass.Mode(), 8u);
}

TEST_F(CompassFrameTest, SameKeyTwiceRemovesThatFlag) {
    g_fakeCompassReads.heroes[1].flagX = 40;
    g_fakeCompassReads.heroes[1].flagY = 50;
    CompassFrame compass(200, 220);
    uint32_t has = 0;
    compass.Send(COMPASS_MSG_HAS_FLAG, (void*)(uintptr_t)2, &has);
    EXPECT_EQ(has, 1u);
    compass.Key(2);
    compass.Key(2);
    compass.hud.Advance(0.5f);
    EXPECT_EQ(compass.Mode(), 8u);
    ASSERT_EQ(g_fakeCompassReads.flagsSent.size(), 1u);
    EXPECT_EQ(g_fakeCompassReads.flagsSent[0].msg, 26u);
    EXPECT_EQ(g_fakeCompassReads.flagsSent[0].agent, 102u);
    EXPECT_EQ(g_fakeCompassReads.flagsSent[0].x, INF);
}

TEST_F(CompassFrameTest, WorldPointPlacesThePendingFlag) {
    CompassFrame compass(200, 220);
    AvPosition at{300, 400, 0, 0};
    compass.Send(COMPASS_MSG_FLAG_AT_WORLD_POINT, &at);
    EXPECT_TRUE(g_fakeCompassReads.flagsSent.empty());  // nothing pending
    compass.Key(0);
    compass.hud.Advance(0.25f);
    compass.Send(COMPASS_MSG_FLAG_AT_WORLD_POINT, &at);
    EXPECT_EQ(compass.Mode(), 8u);
    ASSERT_EQ(g_fakeCompassReads.flagsSent.size(), 1u);
    EXPECT_EQ(g_fakeCompassReads.flagsSent[0].msg, 27u);
    EXPECT_EQ(g_fakeCompassReads.flagsSent[0].x, 300);
}

// A flag drag dropped on the 3-D view: the pending flag goes where the view's ray meets the
// map; a ray that meets nothing still ends the mode, and nothing pending answers no.
TEST_F(CompassFrameTest, ScreenPointPlacesThePendingFlagWhereTheRayMeetsTheMap) {
    CompassFrame compass(200, 220);
    float screen[2] = {640, 360};
    uint32_t taken = 99;
    compass.Send(COMPASS_MSG_FLAG_AT_SCREEN_POINT, screen, &taken);
    EXPECT_EQ(taken, 0u);
    struct Case {
        bool hits;
        size_t sent;
    };
    for (Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.hits);
        g_fakeCompassReads.flagsSent.clear();
        g_fakeCompassReads.rayHits = c.hits;
        g_fakeCompassReads.rayX = -700;
        g_fakeCompassReads.rayY = 1200;
        compass.Key(2);
        compass.hud.Advance(0.25f);
        ASSERT_EQ(compass.Mode(), 2u);
        taken = 99;
        compass.Send(COMPASS_MSG_FLAG_AT_SCREEN_POINT, screen, &taken);
        EXPECT_EQ(taken, 1u);
        EXPECT_EQ(compass.Mode(), 8u);
        ASSERT_EQ(g_fakeCompassReads.flagsSent.size(), c.sent);
        if (!c.sent) continue;
        EXPECT_EQ(g_fakeCompassReads.flagsSent[0].msg, 26u);
        EXPECT_EQ(g_fakeCompassReads.flagsSent[0].agent, 102u);
        EXPECT_EQ(g_fakeCompassReads.flagsSent[0].x, -700);
        EXPECT_EQ(g_fakeCompassReads.flagsSent[0].y, 1200);
    }
}

bool LookEast(float* x, float* y) {
    *x = 3;
    *y = 0.1f;
    return true;
}

TEST_F(CompassFrameTest, TurnsWithTheCameraUnlessLocked) {
    // A marker far to the east sits on the rim, and can be picked a little past the disc.
    g_fakeCompassReads.markers = {{5, {20000, 0, COMPASS_MARKER_ON_COMPASS | COMPASS_MARKER_ALWAYS}}};
    g_fakeCompassReads.focusAgent = 1;
    g_fakeCompassReads.agents[1] = {0, 0};
    CompassSetCameraLook(LookEast);
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        g_fakeCompassReads.locked = locked;
        CompassFrame compass(200, 220);
        compass.Frame();
        // Facing east, east is straight up; locked, north is up and east to the right.
        EXPECT_EQ(compass.Hit(100, 207), locked ? 0 : 1);
        EXPECT_EQ(compass.Hit(188, 120), locked ? 1 : 0);
    }
    CompassSetCameraLook(nullptr);
}

// What the party puts on the compass is drawn: a ping as its wave and dot, a placed flag as its
// icon (marks layer), a drawing as the ribbon (strokes layer); a ping gone leaves the flag.
TEST_F(CompassFrameTest, PingsFlagsAndDrawingsAreDrawnInTheirLayers) {
    g_fakeCompassReads.focusAgent = 1;
    g_fakeCompassReads.agents[1] = {0, 0};
    CompassFrame compass(200, 220);
    const MathVec2 at = {0, 0}, size = {200, 220};
    FrameSetRect(compass.frame, &at, &size);
    FrameLayoutRun();
    auto step = [&](uint32_t ms) {
        g_fakeCompassReads.timeMs += ms;
        compass.Frame();
        FrameContentUpdate(0.016f);
    };
    auto count = [&](uint32_t layer) -> uint32_t {
        Frame* frame = IFrame::FrameFromId(compass.frame);
        return IFrame::FrameContentLayerCount(frame) > layer ? IFrame::FrameContentLayer(frame, layer).Count() : 0;
    };
    const uint32_t ping[3] = {10, 10, 0xFFFF0000};
    compass.Send(UI_MSG_COMPASS_PING, (void*)ping);
    AvPosition flag{500, 500, 0, 0};
    compass.Send(UI_MSG_PARTY_FLAG, &flag);
    step(16);
    EXPECT_EQ(count(8), 3u);  // wave, dot, flag
    const uint32_t ground = count(4);  // the flag buttons' backdrop and the terrain share the layer


    const int32_t knots[6] = {0, 0, 5, 5, 10, 0};
    CharCliNoteMinimap drawing{3, 1, 3, knots};
    compass.Send(UI_MSG_COMPASS_DRAWING, &drawing);
    step(3100);
    EXPECT_EQ(count(8), 1u);  // the ping ended after 3 s
    EXPECT_EQ(count(4), ground + 1);  // the ribbon
}

// The compass's own pieces each land in their content layer: the rose and the four flag
// buttons (5); the buttons'
// backdrop, the terrain, the dots and the locked compass's arrow (4); the target's highlight
// and the quest goal (8); the markers' icon sheet (9). Without buttons, agents, goal or
// markers only the terrain and the rose are left.
TEST_F(CompassFrameTest, ItsOwnPiecesAreDrawnInTheirLayers) {
    struct Case {
        bool full;
        uint32_t layer4, layer5, layer8, layer9;
    };
    for (Case c : {Case{true, 4, 5, 2, 1}, Case{false, 1, 1, 0, 0}}) {
        SCOPED_TRACE(c.full);
        FakeCompassReadsReset();
        auto& k = g_fakeCompassReads;
        k.focusAgent = 1;
        k.agents[1] = {0, 0};
        if (c.full) {
            k.heroes = {{101}};
            k.locked = true;
            k.agents[2] = {1000, 0};
            k.agents[3] = {0, -2000};
            k.agentsByFilter[0x801] = {1, 2, 3};
            k.selectTarget = 2;
            k.activeQuest = 7;
            k.questX = 9000;
            k.questY = 0;
            k.markers[5] = FakeCompassMarker{500, 500, COMPASS_MARKER_ALWAYS | COMPASS_MARKER_ON_COMPASS};
        } else {
            k.mapKind = 0;
        }
        CompassFrame compass(200, 220);
        const MathVec2 at = {0, 0}, size = {200, 220};
        FrameSetRect(compass.frame, &at, &size);
        FrameLayoutRun();
        compass.Frame();
        FrameContentUpdate(0.016f);
        Frame* frame = IFrame::FrameFromId(compass.frame);
        auto count = [&](uint32_t layer) -> uint32_t {
            return IFrame::FrameContentLayerCount(frame) > layer ? IFrame::FrameContentLayer(frame, layer).Count() : 0;
        };
        EXPECT_EQ(count(4), c.layer4);
        EXPECT_EQ(count(5), c.layer5);
        EXPECT_EQ(count(8), c.layer8);
        EXPECT_EQ(count(9), c.layer9);
    }
}

// The four command buttons are images of content layer 5 beside the rose, the clear-flags
// button one of layer 2; hovering a button gives the compass its tooltip, leaving takes it.
TEST_F(CompassFrameTest, FlagButtonsAreDrawnAndTheirTooltipFollowsTheHover) {
    CompassFrame compass(200, 220);
    const MathVec2 at = {0, 0}, size = {200, 220};
    FrameSetRect(compass.frame, &at, &size);
    FrameLayoutRun();
    compass.Frame();
    FrameContentUpdate(0.016f);
    Frame* frame = IFrame::FrameFromId(compass.frame);
    auto count = [&](uint32_t layer) -> uint32_t {
        return IFrame::FrameContentLayerCount(frame) > layer ? IFrame::FrameContentLayer(frame, layer).Count() : 0;
    };
    EXPECT_EQ(count(5), 1u + 4u);  // the rose and the buttons
    EXPECT_EQ(count(2), 1u);
    EXPECT_FALSE(FrameIsTipActive(compass.frame));
    // Hero 1's button: on the ring below the centre of the buttons' 200-unit square.
    const float r = 0.42f * 200, c = -0.1f;
    FrameMouseMsg move{};
    move.x = 100 + r * c;
    move.y = 100 - r * std::sqrt(1 - c * c);
    compass.Send(FRAME_MSG_MOUSE_MOVE, &move);
    FrameContentUpdate(0.016f);
    EXPECT_TRUE(FrameIsTipActive(compass.frame));
    compass.Send(FRAME_MSG_MOUSE_FOCUS, nullptr);
    FrameContentUpdate(0.016f);
    EXPECT_FALSE(FrameIsTipActive(compass.frame));
}

// A quest goal that appears glows once over where the compass shows it, with its sound; a
// goal at +infinity takes the glow away, and a glow left alone is gone after its second.
TEST_F(CompassFrameTest, AQuestGoalGlowsWhereItIsShownAndAGoalClearedTakesTheGlow) {
    g_fakeCompassReads.focusAgent = 1;
    g_fakeCompassReads.agents[1] = {0, 0};
    CompassFrame compass(200, 220);
    const MathVec2 origin = {0, 0}, frameSize = {200, 220};
    FrameSetRect(compass.frame, &origin, &frameSize);
    auto notify = [&](float x, float y) {
        uint32_t words[3] = {7, 0, 0};
        std::memcpy(&words[1], &x, 4);
        std::memcpy(&words[2], &y, 4);
        compass.Send(UI_MSG_QUEST_ADDED, words);
    };
    notify(0, 2250);  // half the range straight north, on a locked or unturned compass
    const uint32_t glow = FrameGetChild(compass.frame, 0);
    ASSERT_NE(glow, 0u);
    EXPECT_EQ(g_fakeCompassReads.goalSounds, 1u);
    FrameLayoutRun();
    MathVec2 offset{}, size{};
    FrameGetPlacement(glow, &offset, &size, nullptr, nullptr);
    EXPECT_NEAR(offset.x + size.x / 2, 100, 0.01f);
    EXPECT_NEAR(offset.y + size.y / 2, 20 + (0.5f + 0.203125f) * 200, 0.01f);
    EXPECT_EQ(size.x, 65.0f);
    notify(INF, INF);
    EXPECT_EQ(FrameGetChild(compass.frame, 0), 0u);

    notify(0, 2250);
    ASSERT_NE(FrameGetChild(compass.frame, 0), 0u);
    for (int i = 0; i < 70; ++i) compass.Frame();  // 16 ms each
    EXPECT_EQ(FrameGetChild(compass.frame, 0), 0u);
}

TEST_F(CompassFrameTest, OutpostHasNoFlagButtonsSoFlagKeysAreIgnored) {
    g_fakeCompassReads.mapKind = 0;
    CompassFrame compass(200, 220);
    compass.Key(1);
    compass.hud.Advance(0.25f);
    EXPECT_EQ(compass.Mode(), 8u);
    EXPECT_EQ(compass.Hit(100, 30), 0);  // where the buttons' ring would be
}

}  // namespace
