#include "Game/Ui/Game/Inventory/Inv.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlPanelArt.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/Inventory/InvEquipment.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The inventory window on the mobile HUD: a real view with the mobile HUD opens it on its
// menu's page, over the item client's reads as knobs.

namespace {

constexpr uint32_t SELF = 7, OWN = 1, BAG0 = 50, POTION = 30;
constexpr uint32_t PAGE_INVENTORY = 5;
constexpr uint32_t FORM_FILE = 96337;

void TipProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

struct Mobile {
    CFrameDriverHarness h;
    uint32_t view = 0, menu = 0, window = 0;
    // forms: the test archive's form file is loaded first (the panes take their sizes from it).
    explicit Mobile(bool forms = false, uint32_t screenW = 1024, uint32_t screenH = 768) : h(screenW, screenH) {
        if (forms) FrameLoadFormFile(UiArtPath(FORM_FILE).path);
        FakeUiRegisterTextFilesOnce();
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeUiPrefWindows = {};
        g_fakeGmView = {};
        g_fakeGmItemReads = {};
        FakeGmActionReset();
        FakeGmSkReset();
        g_fakeUi.controlled = SELF;
        g_fakeUi.serverFeatures = {FEATURE_MOBILE_HUD};
        for (uint32_t id : {BAG0, POTION}) {
            ItemCliData data = {};
            data.type = id == BAG0 ? 3 : 9;
            g_fakeUi.items[id] = data;
            g_fakeGmAction.items[id].bagOwner = OWN;
        }
        g_fakeGmAction.bagItems = {{0, BAG0}};
        g_fakeGmAction.bags = {{0, {POTION, 0, 0}}};
        GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, InvProc);
        UiContextCreate();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        GmViewDialogToggle(view, GM_VIEW_DLG_INVENTORY, nullptr);
        menu = FrameGetChild(view, GM_VIEW_CHILD_MOBILE_MENU);
        window = menu ? FrameGetChild(menu, PAGE_INVENTORY) : 0;
        for (int i = 0; i < 3; ++i) h.Run(16);
        CallLogTake();
    }
    ~Mobile() {
        FrameDestroy(view);
        UiContextDestroy();
        GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(window, code); }
    bool ButtonsShown() {
        h.Run(16);
        const uint32_t strip = Child(INV_CHILD_INTERACTIONS);
        uint32_t shown = 0;
        for (uint32_t i = 0; i < INV_INTERACTION_BUTTONS; ++i) shown += FrameIsShown(FrameGetChild(strip, i)) ? 1 : 0;
        EXPECT_TRUE(shown == 0 || shown == INV_INTERACTION_BUTTONS) << shown;
        return shown == INV_INTERACTION_BUTTONS;
    }
    // A tooltip about to show over owner: whether the window took it.
    bool TipShow(uint32_t owner, FrameProc proc) {
        uint32_t veto = 0;
        const uint32_t param = 0;
        FrameTipShowMsg m = {owner, proc, &param, &veto};
        IFrame::FrameSendRecord(IFrame::FrameFromId(window), FRAME_MSG_TIP_SHOW, &m, nullptr);
        return veto != 0;
    }
};

MathRect Placed(uint32_t frame) {
    MathVec2 offset = {}, size = {}, parent = {};
    uint32_t anchors = 0;
    FrameGetPlacement(frame, &offset, &size, &parent, &anchors);
    return {offset.x, offset.y, offset.x + size.x, offset.y + size.y};
}

}  // namespace

// The window carries the tooltip pane, the interaction strip and the panelled gold; the header
// takes the mobile style.
TEST(InvMobile, TheWindowCarriesItsMobileChildren) {
    Mobile m;
    ASSERT_TRUE(GmViewIsMobileHud());
    ASSERT_NE(m.window, 0u);
    EXPECT_NE(m.Child(INV_CHILD_TIP), 0u);
    EXPECT_NE(m.Child(INV_CHILD_INTERACTIONS), 0u);
    ASSERT_NE(m.Child(INV_CHILD_GOLD), 0u);
    EXPECT_TRUE(FrameHasClass(m.Child(INV_CHILD_GOLD), UiCtlPanelArtProc));
    EXPECT_TRUE(FrameTestStyles(m.Child(INV_CHILD_HEADER), 0x4000));
    EXPECT_FALSE(m.ButtonsShown());
    // The window shows the gold: the equipment pane has none of its own here.
    EXPECT_EQ(FrameGetChild(m.Child(INV_CHILD_EQUIPMENT), INV_EQUIP_CHILD_GOLD), 0u);
}

// A clicked item's tooltip takes the pane and selects the item in the strip; the pane's own
// tooltip, the window's own notice and item 0 change nothing; a tooltip of a frame in the menu
// shows in the pane (and drops the selection), one from outside it does not.
TEST(InvMobile, TooltipsShowInsideTheWindow) {
    Mobile m;
    ASSERT_NE(m.window, 0u);
    const uint32_t slot = FrameGetChild(m.Child(INV_CHILD_BAR), 0);
    uint32_t shown[2] = {slot, POTION};
    FrameBroadcastMsg(UI_MSG_ITEM_TIP_SHOWN, shown, nullptr);
    const uint32_t tip = m.Child(INV_CHILD_TIP);
    EXPECT_TRUE(FrameHasClass(tip, GmTipItemProc));
    EXPECT_TRUE(m.ButtonsShown());
    for (const uint32_t from : {tip, m.window, slot}) {
        uint32_t again[2] = {from, from == slot ? 0u : POTION};
        FrameBroadcastMsg(UI_MSG_ITEM_TIP_SHOWN, again, nullptr);
        EXPECT_EQ(m.Child(INV_CHILD_TIP), tip) << from;
    }

    EXPECT_FALSE(m.TipShow(m.Child(INV_CHILD_BAR), nullptr));
    const uint32_t outside = FrameCreate(0, 0, 3, TipProc, nullptr, nullptr);
    EXPECT_FALSE(m.TipShow(outside, TipProc));
    EXPECT_EQ(m.Child(INV_CHILD_TIP), tip);
    FrameDestroy(outside);
    EXPECT_TRUE(m.TipShow(slot, TipProc));
    EXPECT_TRUE(FrameHasClass(m.Child(INV_CHILD_TIP), TipProc));
    EXPECT_FALSE(m.ButtonsShown());
}

// The equipment pane stands at the left over the full height, the bag bar at the bottom right
// with the open bag above it, the tooltip pane half the height at the top of the middle; the
// bar's positions and trash and the equipment's slots grow with their panes, whole.
TEST(InvMobile, TheLayoutSplitsTheWindowInColumns) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        Mobile m(true, 1600, 720);  // a phone's wide screen; the window fills the menu's page
        ASSERT_NE(m.window, 0u);
        FrameSendMsg(m.window, INV_MSG_OPEN_BAG, (void*)(uintptr_t)0, nullptr);
        for (int i = 0; i < 3; ++i) m.h.Run(16);
        MathVec2 offset = {}, child = {}, size = {};  // size: the window's client size
        uint32_t anchors = 0;
        FrameGetPlacement(m.Child(INV_CHILD_EQUIPMENT), &offset, &child, &size, &anchors);
        ASSERT_GT(size.y, 0.0f);
        const MathRect equipment = Placed(m.Child(INV_CHILD_EQUIPMENT)), bar = Placed(m.Child(INV_CHILD_BAR));
        const MathRect bag = Placed(m.Child(0)), tip = Placed(m.Child(INV_CHILD_TIP));
        EXPECT_NEAR(equipment.y1 - equipment.y0, size.y, 0.5f);
        EXPECT_LT(equipment.x1, tip.x0);
        EXPECT_LE(tip.x1, bar.x0);
        EXPECT_NEAR(bar.x1, size.x, 0.5f);
        EXPECT_NEAR(bar.y0, 0.0f, 0.5f);
        EXPECT_GE(bag.y0, bar.y1);
        EXPECT_NEAR(tip.y1, size.y, 0.5f);
        EXPECT_NEAR(tip.y1 - tip.y0, size.y * 0.5f, 0.5f);

        // The forms' designs: the bar 236 x 44 with its trash 32 x 32 at 200, 6; the equipment
        // 236 x 292 with its weapon slot 44 x 52.
        const float barScale = std::min((bar.x1 - bar.x0) / 236.0f, (bar.y1 - bar.y0) / 44.0f);
        ASSERT_GT(barScale, 1.5f);
        const MathRect trash = Placed(FrameGetChild(m.Child(INV_CHILD_BAR), INV_BAR_CHILD_TRASH));
        EXPECT_NEAR(trash.x1 - trash.x0, 32.0f * barScale, 1.0f);
        EXPECT_GE(trash.x0, 0.0f);
        EXPECT_LE(trash.x1, bar.x1 - bar.x0);
        EXPECT_GE(trash.y0, 0.0f);
        EXPECT_LE(trash.y1, bar.y1 - bar.y0);
        const MathRect fifth = Placed(FrameGetChild(m.Child(INV_CHILD_BAR), 4));
        EXPECT_NEAR(fifth.y1 - fifth.y0, 40.0f * barScale, 1.0f);
        EXPECT_LT(fifth.x1, trash.x0);
        const float equipScale = (equipment.y1 - equipment.y0) / 292.0f;
        const MathRect weapon = Placed(FrameGetChild(m.Child(INV_CHILD_EQUIPMENT), INV_EQUIP_CHILD_FIRST_SLOT));
        EXPECT_NEAR(weapon.y1 - weapon.y0, 52.0f * equipScale, 1.0f);
    });
}
