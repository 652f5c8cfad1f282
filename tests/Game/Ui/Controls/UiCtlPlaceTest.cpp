#include "Game/Ui/UiCtlPlace.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameMouseKit.h"
#include "Game/Ui/Controls/UiAnchor.h"
#include "support/fakes/FakeUiPrefWindows.h"

// The edit boxes compiled in with the controls reach the event recorder's password switch;
// no edit box is made here.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

// The placement handle over a recording window of class "A": hit codes and drag arithmetic
// as tables, then the handle driven by the real pointer and keys, storing into the window
// preferences' table.

namespace {

constexpr uint32_t WINDOW_CODE = 5;
constexpr uint32_t WINDOW_PREF = 7;

MathVec2 Offset(uint32_t frameId) {
    MathVec2 offset = {};
    FrameGetPlacement(frameId, &offset, nullptr, nullptr, nullptr);
    return offset;
}

MathVec2 Size(uint32_t frameId) {
    MathVec2 size = {};
    FrameGetPlacement(frameId, nullptr, &size, nullptr, nullptr);
    return size;
}

struct Placing {
    CPointerKit kit;
    uint32_t window = 0;
    uint32_t handle = 0;
    MathVec2 fixedSize = {};  // the window's measure answer; {0, 0}: none

    Placing() {
        g_fakeUiPrefWindows = {};
        kit.H().Frames().On(0, FRAME_MSG_MEASURE, [this](const FrameMsgHdr* hdr, void* p1, void* p2) {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (fixedSize.x > 0 && m->result) *m->result = fixedSize;
            else FrameDefProc(hdr, p1, p2);
        });
    }
    void Make(MathRect r) {
        window = FrameCreate(0, 0, WINDOW_CODE, CFrameHarness::Proc(0), nullptr, nullptr);
        if (r.x1 > r.x0) {
            const MathVec2 off = {r.x0, r.y0}, size = {r.x1 - r.x0, r.y1 - r.y0};
            FrameSetRect(window, &off, &size);
        }
        FrameLayoutRun();
        UiCtlPlaceParam param = {WINDOW_CODE, WINDOW_PREF};
        handle = FrameCreate(0, 0, 100, UiCtlPlaceProc, &param, nullptr);
        FrameLayoutRun();
    }
    void Key(uint32_t key) {
        FrameKeyMsg m = {key, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(handle), FRAME_MSG_KEY_DOWN, &m, nullptr);
        FrameLayoutRun();
    }
};

}  // namespace

TEST(UiCtlPlace, HitCodesOfTheGripsAndTheBody) {
    const MathRect r = {0, 0, 100, 60};
    struct Case {
        MathVec2 point;
        uint32_t code;
    } cases[] = {
        {{1, 59}, 4},  {{99, 59}, 5}, {{99, 1}, 6},   {{1, 1}, 7},       {{50, 59}, 8},
        {{99, 30}, 9}, {{50, 1}, 10}, {{1, 30}, 11},  {{50, 30}, 12},    {{4.5f, 30}, 12},
        {{3.9f, 30}, 11}, {{-4, 30}, 11}, {{-4.1f, 30}, 0}, {{100, 30}, 9}, {{101, 70}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(UiCtlPlaceHitTest(&r, c.point), c.code);
    }
}

TEST(UiCtlPlace, DragKeepsTheEdgesOppositeTheGrip) {
    // Handle dragged to {10, 20} with size 200 x 100; the window wants 150 x 80.
    const MathVec2 offset = {10, 20}, size = {200, 100}, wanted = {150, 80};
    struct Case {
        uint32_t grip;
        MathVec2 expected;
    } cases[] = {
        {4, {60, 20}},  {5, {10, 20}},  {6, {10, 40}},  {7, {60, 40}},  {8, {10, 20}},
        {9, {10, 40}},  {10, {10, 40}}, {11, {60, 40}}, {12, {10, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grip);
        const MathVec2 out = UiCtlPlaceDragOffset(c.grip, offset, size, wanted);
        EXPECT_EQ(out.x, c.expected.x);
        EXPECT_EQ(out.y, c.expected.y);
    }
}

TEST(UiCtlPlace, AnchorsFollowTheNearerEdges) {
    const MathVec2 parent = {1000, 600};
    struct Case {
        MathVec2 offset, size;
        bool noCentre;
        uint32_t flags;
    } cases[] = {
        {{10, 10}, {100, 100}, false, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM},
        {{880, 480}, {100, 100}, false, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP},
        {{450, 250}, {100, 100}, false, 0},  // exactly centred: no anchor on either axis
        {{450, 250}, {100, 100}, true, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM},  // a tie goes left
        {{460, 10}, {100, 100}, true, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_BOTTOM},
        {{300, 10}, {100, 100}, false, FRAME_ANCHOR_BOTTOM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << " " << c.noCentre);
        EXPECT_EQ(UiChooseAnchor(&c.offset, &c.size, &parent, c.noCentre), c.flags);
    }
}

TEST(UiCtlPlace, CoversItsWindowAndWaitsForOneWithoutSize) {
    Placing p;
    p.Make({0, 0, 0, 0});
    EXPECT_EQ(Size(p.handle).x, 0.0f);
    // The window gets its size later: the handle follows at the next frame.
    const MathVec2 off = {40, 50}, size = {200, 120};
    FrameSetRect(p.window, &off, &size);
    FrameLayoutRun();
    p.kit.H().Run(16);
    FrameLayoutRun();
    EXPECT_EQ(Offset(p.handle).x, 40.0f);
    EXPECT_EQ(Offset(p.handle).y, 50.0f);
    EXPECT_EQ(Size(p.handle).x, 200.0f);
    EXPECT_EQ(Size(p.handle).y, 120.0f);
    // A change of the window's preference makes it follow again.
    PrWindow record = {PREF_WINDOW_VISIBLE, 0, 0, 0, 0};
    PrSetWindow(WINDOW_PREF, &record);
    const MathVec2 moved = {60, 70};
    FrameSetRect(p.window, &moved, &size);
    FrameLayoutRun();
    p.kit.H().Run(16);
    FrameLayoutRun();
    EXPECT_EQ(Offset(p.handle).x, 60.0f);
    EXPECT_EQ(Offset(p.handle).y, 70.0f);
}

TEST(UiCtlPlace, ArrowKeysMoveOnePixelAndStoreEachStep) {
    Placing p;
    p.Make({800, 100, 1000, 200});  // nearer the right edge
    const float unit = FrameGetPixelUnit();
    struct Step {
        uint32_t key;
        float dx, dy;
    } steps[] = {{UI_CTL_PLACE_KEY_UP, 0, 1}, {UI_CTL_PLACE_KEY_LEFT, -1, 0}, {UI_CTL_PLACE_KEY_RIGHT, 1, 0},
                 {UI_CTL_PLACE_KEY_DOWN, 0, -1}, {UI_CTL_PLACE_KEY_DOWN, 0, -1}};
    MathVec2 expected = {800, 100};
    uint32_t stores = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        p.Key(s.key);
        expected.x += s.dx * unit;
        expected.y += s.dy * unit;
        EXPECT_EQ(Offset(p.window).x, expected.x);
        EXPECT_EQ(Offset(p.window).y, expected.y);
        EXPECT_EQ(Offset(p.handle).x, expected.x);
        EXPECT_EQ(g_fakeUiPrefWindows.stores, ++stores);
    }
    // Stored with the anchors of the nearer edges: right (frame 8 -> window 0x10), bottom
    // (frame 4 -> window 0x8), and the right distance from the parent's right edge.
    const PrWindow& stored = g_fakeUiPrefWindows.windows[WINDOW_PREF];
    EXPECT_EQ(stored.flags & 0x7C, 0x10u | 0x8u);
    EXPECT_EQ(stored.d, expected.y);
}

TEST(UiCtlPlace, DraggingTheLeftMiddleGripKeepsTheRightEdge) {
    Placing p;
    p.fixedSize = {150, 100};
    p.Make({300, 300, 500, 400});
    // The grip is the 8 x 8 square around the left edge's middle.
    p.kit.Press(FRAME_BUTTON_LEFT, 300, 350);
    EXPECT_TRUE(FrameHasKeyFocus(p.handle));
    p.kit.Move(250, 350);
    FrameLayoutRun();
    p.kit.Release(FRAME_BUTTON_LEFT, 250, 350);
    FrameLayoutRun();
    // The handle grew to 250 wide; the window keeps its wanted 150 and its right edge at 500.
    EXPECT_EQ(Offset(p.window).x + Size(p.window).x, 500.0f);
    EXPECT_EQ(Size(p.window).x, 150.0f);
    EXPECT_EQ(Offset(p.window).y, 300.0f);
    // The drag's end follows the window again and stores it.
    EXPECT_EQ(Offset(p.handle).x, 350.0f);
    EXPECT_GE(g_fakeUiPrefWindows.stores, 1u);
    // Nearest the middle horizontally: stored centred, its left edge measured from the centre.
    const PrWindow& stored = g_fakeUiPrefWindows.windows[WINDOW_PREF];
    EXPECT_EQ(stored.flags & (0x4 | 0x10), 0u);
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    EXPECT_EQ(stored.a, screen.x / 2 - 350.0f);
}

TEST(UiCtlPlace, TakingHoldOfADefaultWindowMarksItThePlayers) {
    Placing p;
    g_fakeUiPrefWindows.windows[WINDOW_PREF] = {PREF_WINDOW_DEFAULT | PREF_WINDOW_VISIBLE | 0x4, 5, 6, 7, 8};
    p.Make({300, 300, 500, 400});
    p.kit.Press(FRAME_BUTTON_LEFT, 400, 350);  // the body
    EXPECT_EQ(g_fakeUiPrefWindows.stores, 1u);
    const PrWindow& stored = g_fakeUiPrefWindows.windows[WINDOW_PREF];
    EXPECT_EQ(stored.flags, PREF_WINDOW_VISIBLE | 0x4u);  // the same record, no longer the default
    EXPECT_EQ(stored.a, 5.0f);
    EXPECT_EQ(stored.d, 8.0f);
    p.kit.Release(FRAME_BUTTON_LEFT, 400, 350);
    // Once the player's, a press stores nothing more.
    const uint32_t stores = g_fakeUiPrefWindows.stores;
    p.kit.Press(FRAME_BUTTON_LEFT, 400, 350);
    p.kit.Release(FRAME_BUTTON_LEFT, 400, 350);
    EXPECT_EQ(g_fakeUiPrefWindows.stores, stores);
}

TEST(UiCtlPlace, TheInterfaceShowsHidesAndEndsEveryHandle) {
    Placing p;
    p.Make({300, 300, 500, 400});
    FrameBroadcastMsg(UI_MSG_PLACE_SHOW, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(p.handle));
    FrameBroadcastMsg(UI_MSG_PLACE_SHOW, (void*)1, nullptr);
    EXPECT_TRUE(FrameIsShown(p.handle));
    FrameBroadcastMsg(UI_MSG_PLACE_DESTROY, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(p.handle));
    EXPECT_TRUE(FrameIsValid(p.window));
}
