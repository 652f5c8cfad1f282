#include "Game/Ui/Game/GmMobileActionCluster.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The mobile HUD's action cluster and menu: what they create, where the cluster puts its
// children, what its buttons tell the view, and the menu's pages and margins.

namespace {

// Records what the cluster tells its parent.
std::vector<std::pair<uint32_t, uintptr_t>> s_notes;
void RecordingParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId >= FRAME_NOTIFY_EX) s_notes.emplace_back(n->notifyId, (uintptr_t)n->p1);
    }
    FrameDefProc(hdr, p1, p2);
}

struct Harness {
    CFrameDriverHarness h;
    Harness() {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeUiPrefWindows = {};
        g_fakeGmView = {};
        FakeUiRegisterTextFilesOnce();
        s_notes.clear();
    }
};

MathRect Rect(uint32_t frame) {
    MathVec2 offset = {}, size = {}, parent = {};
    uint32_t anchors = 0;
    FrameGetPlacement(frame, &offset, &size, &parent, &anchors);
    return {offset.x, offset.y, offset.x + size.x, offset.y + size.y};
}

void Mouse(uint32_t frame, uint32_t msg, uint32_t button) {
    FrameMouseMsg mouse = {};
    mouse.button = button;
    mouse.over = 1;
    IFrame::FrameSendRecord(IFrame::FrameFromId(frame), msg, &mouse, nullptr);
}

}  // namespace

// The grid is 5 x 4; the eight slots, the weapon bar, the action button and the three target
// buttons sit on their cells of a 400 x 500 cluster; slots of an outpost cluster get the
// create flags' style.
TEST(GmMobileActionCluster, ChildrenOnTheirCells) {
    Harness t;
    uint32_t rows = 0, cols = 0;
    GmMobileActionClusterGetGrid(&rows, &cols);
    EXPECT_EQ(rows, 5u);
    EXPECT_EQ(cols, 4u);
    g_fakeUi.map = MISSION_MAP_OUTPOST;
    const uint32_t parent = FrameCreate(0, FRAME_STYLE_FILL, 1, RecordingParentProc, nullptr, nullptr);
    GmMobileActionClusterParam param = {0, 0x6000};
    const uint32_t cluster = FrameCreate(parent, 0, 93, GmMobileActionClusterProc, &param, nullptr);
    const MathVec2 at = {0.0f, 0.0f}, size = {400.0f, 500.0f};
    FrameSetRect(cluster, &at, &size);
    t.h.Run(16);
    struct Cell {
        uint32_t code;
        MathRect want;
    };
    const Cell cells[] = {
        {0, {0, 200, 100, 300}},  {1, {100, 200, 200, 300}}, {2, {0, 100, 100, 200}},  {3, {100, 100, 200, 200}},
        {4, {200, 400, 300, 500}}, {5, {300, 400, 400, 500}}, {6, {200, 300, 300, 400}}, {7, {300, 300, 400, 400}},
        {GM_MOBILE_CHILD_WEAPON_BAR, {0, 0, 400, 100}},     {GM_MOBILE_CHILD_ACTION, {200, 100, 400, 300}},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.code);
        const uint32_t child = FrameGetChild(cluster, c.code);
        ASSERT_NE(child, 0u);
        const MathRect r = Rect(child);
        EXPECT_FLOAT_EQ(r.x0, c.want.x0);
        EXPECT_FLOAT_EQ(r.y0, c.want.y0);
        EXPECT_FLOAT_EQ(r.x1, c.want.x1);
        EXPECT_FLOAT_EQ(r.y1, c.want.y1);
        if (c.code < 8) {
            EXPECT_TRUE(FrameTestStyles(child, 0x6000 | 0x8000));
        }
    }
    for (uint32_t i = 0; i < GM_MOBILE_TARGET_BUTTONS; ++i) {
        const uint32_t button = FrameGetChild(cluster, GM_MOBILE_CHILD_TARGET_FIRST + i);
        ASSERT_NE(button, 0u);
        const MathRect r = Rect(button);
        EXPECT_NEAR(r.x1 - r.x0, 200.0f / 3.0f, 0.01f) << i;
        EXPECT_NEAR(r.x0, i * 200.0f / 3.0f, 0.01f) << i;
    }
    FrameDestroy(parent);
}

// A press on the action button and the release of the same button notify the view once; a
// release of another button does nothing and leaves the press tracked. The target buttons ask
// for the key commands 158, 147 and 149 from left to right.
TEST(GmMobileActionCluster, ButtonsTellTheView) {
    Harness t;
    const uint32_t parent = FrameCreate(0, FRAME_STYLE_FILL, 1, RecordingParentProc, nullptr, nullptr);
    GmMobileActionClusterParam param = {0, 0x4000};
    const uint32_t cluster = FrameCreate(parent, 0, 93, GmMobileActionClusterProc, &param, nullptr);
    const uint32_t action = FrameGetChild(cluster, GM_MOBILE_CHILD_ACTION);
    ASSERT_NE(action, 0u);
    Mouse(action, FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_LEFT);
    Mouse(action, FRAME_MSG_MOUSE_UP, FRAME_BUTTON_RIGHT);
    EXPECT_TRUE(s_notes.empty());
    Mouse(action, FRAME_MSG_MOUSE_DOWN, FRAME_BUTTON_RIGHT);
    Mouse(action, FRAME_MSG_MOUSE_UP, FRAME_BUTTON_LEFT);
    Mouse(action, FRAME_MSG_MOUSE_UP, FRAME_BUTTON_LEFT);
    ASSERT_EQ(s_notes.size(), 1u);
    EXPECT_EQ(s_notes[0].first, GM_MOBILE_NOTIFY_ACTION);
    s_notes.clear();
    for (uint32_t i = 0; i < GM_MOBILE_TARGET_BUTTONS; ++i)
        FrameNotifyParent(FrameGetChild(cluster, GM_MOBILE_CHILD_TARGET_FIRST + i), CTL_BTN_NOTIFY_CLICK, nullptr,
                          nullptr);
    const std::vector<std::pair<uint32_t, uintptr_t>> want = {
        {GM_MOBILE_NOTIFY_TARGET_KEY, 158}, {GM_MOBILE_NOTIFY_TARGET_KEY, 147}, {GM_MOBILE_NOTIFY_TARGET_KEY, 149}};
    EXPECT_EQ(s_notes, want);
    FrameDestroy(parent);
}

// The menu shows its page's window as child <page>; page 0 and pages past 16 show nothing,
// nor does the account storage's page, whose window is made only with the server's record.
// On the mobile HUD the friends dialog toggles the menu on page 1 instead.
TEST(GmMobileMenu, PagesAndTheMobileToggle) {
    Harness t;
    // The inventory's module sits above the view's: the start gives its rows a window.
    const FrameProc plain = [](const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); };
    GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, plain);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_ACCOUNT, plain);
    struct Case {
        uint32_t page;
        uint32_t wantPage;
        bool child;
    };
    for (const Case& c : {Case{0, GM_MOBILE_MENU_NO_PAGE, false}, Case{5, 5, true}, Case{6, 6, false},
                          Case{20, 20, false}}) {
        SCOPED_TRACE(c.page);
        const uint32_t menu = FrameCreate(0, 0x320, 92, GmMobileMenuProc, (void*)(uintptr_t)c.page, nullptr);
        EXPECT_EQ(GmMobileMenuGetPage(menu), c.wantPage);
        EXPECT_EQ(FrameGetChild(menu, c.page) != 0 && c.page, c.child);
        FrameDestroy(menu);
    }

    g_fakeUi.serverFeatures = {FEATURE_MOBILE_HUD};
    UiContextCreate();
    const uint32_t view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
    ASSERT_TRUE(GmViewIsMobileHud());
    GmViewDialogToggle(view, 13, nullptr);
    const uint32_t menu = FrameGetChild(view, GM_VIEW_CHILD_MOBILE_MENU);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(GmMobileMenuGetPage(menu), 1u);
    EXPECT_EQ(FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + 13), 0u);
    GmViewDialogToggle(view, GM_VIEW_DLG_INVENTORY, nullptr);
    EXPECT_EQ(FrameGetChild(view, GM_VIEW_CHILD_MOBILE_MENU), 0u);
    FrameDestroy(view);
    UiContextDestroy();
    GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, nullptr);
    GmViewDialogSetProc(GM_VIEW_DLG_INV_ACCOUNT, nullptr);
}

// The menu the view opens places itself by the screen's shape, with nobody setting its rect:
// narrow screens keep half a percent at each side, wide ones (golden ratio and wider) an
// eighth of the width; the foot keeps a strip, the page fills the menu's client.
TEST(GmMobileMenu, TheMenuPlacesItselfByTheScreensShape) {
    struct Case {
        uint32_t screenW, screenH;
        float side, foot;
    };
    for (const Case& c : {Case{1024, 768, 0.005f, 0.01f}, Case{1600, 720, 0.0625f, 0.015f}}) {
        SCOPED_TRACE(c.screenW);
        CFrameDriverHarness h(c.screenW, c.screenH);
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeUiPrefWindows = {};
        g_fakeGmView = {};
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.serverFeatures = {FEATURE_MOBILE_HUD};
        const FrameProc plain = [](const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); };
        GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, plain);
        UiContextCreate();
        const uint32_t view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        GmViewDialogToggle(view, GM_VIEW_DLG_INVENTORY, nullptr);
        const uint32_t menu = FrameGetChild(view, GM_VIEW_CHILD_MOBILE_MENU);
        ASSERT_NE(menu, 0u);
        for (int i = 0; i < 3; ++i) h.Run(16);
        MathVec2 screen = {};
        FrameGetScreenSize(&screen);
        const MathRect placed = Rect(menu);
        EXPECT_NEAR(placed.x0, screen.x * c.side, 1.0f);
        EXPECT_NEAR(placed.x1, screen.x * (1.0f - c.side), 1.0f);
        EXPECT_NEAR(placed.y1 - placed.y0, screen.y * (1.0f - c.foot), 1.0f);
        const MathRect page = Rect(FrameGetChild(menu, 5));
        EXPECT_GT(page.x1 - page.x0, (placed.x1 - placed.x0) * 0.9f);
        EXPECT_GT(page.y1 - page.y0, (placed.y1 - placed.y0) * 0.9f);
        FrameDestroy(view);
        UiContextDestroy();
        GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, nullptr);
    }
}
