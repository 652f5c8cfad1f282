#include "Game/Ui/Game/PvpItem/PvpItemList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/PvpItem/PvpItemInt.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakePvpItemNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The PvP lists over the generated PvP tables (profession 5's items of the first page: 7, 9,
// 71, 107, 123, 243, 280 and 296; profession 4's unlocks of item type 7 under mask 2: 4, 156
// and 267), the account's unlock bits and the items' requirements as knobs
// (support/fakes/FakePvpItemNeighbours.h), the agent's ranks in g_fakeGmSk.attribs.

namespace {

constexpr uint32_t SELF = 7;

struct Lists {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    std::vector<uint32_t> notified;  // the codes the parent heard
    Lists() {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmSk = {};
        g_fakePvpItem = {};
        FakeGmActionReset();
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.controlled = SELF;
        for (uint32_t type : {5u, 15u, 26u, 32u, 35u}) g_fakeGmAction.typeSlots[type] = 0;
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == PVP_ITEM_LIST_NOTIFY_SELECTED) notified.push_back((uint32_t)(uintptr_t)n->p1);
        });
    }
    ~Lists() {
        FrameDestroy(parent);
        CallLogTake();
    }
    uint32_t Make(uint32_t mask, uint32_t kind, const PvpItemListFilter& filter) {
        const PvpItemListParams params = {filter.agent, mask, kind};
        const uint32_t list = FrameCreate(parent, 0, 4 + kind, PvpItemListProc, (void*)&params, nullptr);
        FrameSendMsg(list, PVP_ITEM_LIST_MSG_SET_FILTER, (void*)&filter, nullptr);
        return list;
    }
    static uint32_t Entries(uint32_t list) {
        return CtlViewGetPage(FrameGetChild(list, PVP_ITEM_LIST_CHILD_VIEW));
    }
    // The shown entries' codes in their order.
    static std::vector<uint32_t> Codes(uint32_t list) {
        std::vector<uint32_t> codes;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetShownItem(Entries(list), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            CtlFrameListGetShownItem(Entries(list), CTL_FRAME_LIST_AFTER, code, &frame, &code);
        }
        return codes;
    }
    static PvpItemEntryState State(uint32_t list, uint32_t code) {
        PvpItemEntryState s = {};
        EXPECT_TRUE(PvpItemEntryGetState(CtlFrameListGetItemFrameId(Entries(list), code), &s));
        return s;
    }
    static int32_t Selected(uint32_t list) {
        int32_t selected = -2;
        FrameSendMsg(list, PVP_ITEM_LIST_MSG_GET_SELECTED, nullptr, &selected);
        return selected;
    }
    static void Press(uint32_t list, uint32_t code) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        IFrame::FrameSendRecord(IFrame::FrameFromId(CtlFrameListGetItemFrameId(Entries(list), code)), FRAME_MSG_MOUSE_DOWN,
                                &m, nullptr);
    }
};

}  // namespace

// Items: the equipped entry first, then those whose requirement the agent meets, then the
// rest by index, an unmet requirement's name grey; the equipped entry is selected at once.
TEST(PvpItemList, ItemsSortMetRequirementsFirst) {
    Lists l;
    g_fakePvpItem.requirements = {{107, {3, 5}}, {280, {3, 9}}, {9, {4, 1}}};
    g_fakeGmSk.attribs[{SELF, 3}] = 6;
    const uint32_t list = l.Make(PVP_ITEM_LIST_MASK_ALL, PVP_ITEM_LIST_ITEMS, {SELF, 0, PVP_ITEM_TYPE_ANY, 5, 0});
    EXPECT_EQ(Lists::Codes(list), (std::vector<uint32_t>{0, 107, 7, 9, 71, 123, 243, 280, 296}));
    EXPECT_EQ(Lists::State(list, 107).nameColor, PVP_ITEM_COLOR_NAME);
    EXPECT_EQ(Lists::State(list, 280).nameColor, PVP_ITEM_COLOR_NAME_UNMET);
    EXPECT_EQ(Lists::State(list, 9).nameColor, PVP_ITEM_COLOR_NAME_UNMET);
    EXPECT_EQ(Lists::State(list, 7).nameColor, PVP_ITEM_COLOR_NAME);
    EXPECT_EQ(Lists::Selected(list), 0);
    EXPECT_EQ(l.notified, (std::vector<uint32_t>{0}));
    // A press selects and tells the page; selecting by message does not.
    Lists::Press(list, 243);
    EXPECT_EQ(Lists::Selected(list), 243);
    FrameSendMsg(list, PVP_ITEM_LIST_MSG_SELECT, (void*)(uintptr_t)71, nullptr);
    EXPECT_EQ(Lists::Selected(list), 71);
    EXPECT_EQ(l.notified, (std::vector<uint32_t>{0, 243}));
    // The scroll to the selected entry leaves the selection alone.
    IFrame::FrameTimersAdvance(0.3f);
    EXPECT_EQ(Lists::Selected(list), 71);
}

// A hero's list beyond the weapon pages stays empty; an equipped created PvP item hides the
// special entry.
TEST(PvpItemList, HeroesArmourPagesAndCreatedItems) {
    Lists l;
    constexpr uint32_t HERO = 30;
    for (uint32_t type : {16u}) g_fakeGmAction.typeSlots[type] = 4;
    const uint32_t hero = l.Make(PVP_ITEM_LIST_MASK_ALL, PVP_ITEM_LIST_ITEMS, {HERO, 3, PVP_ITEM_TYPE_ANY, 5, 4});
    EXPECT_TRUE(Lists::Codes(hero).empty());
    FrameDestroy(hero);
    g_fakeUi.items[90] = ItemCliData{};
    g_fakeUi.items[90].flags = 0x10 | 0x10000000;
    g_fakeGmAction.equipped = 90;
    const uint32_t own = l.Make(PVP_ITEM_LIST_MASK_ALL, PVP_ITEM_LIST_ITEMS, {SELF, 0, PVP_ITEM_TYPE_ANY, 5, 0});
    EXPECT_EQ(Lists::Codes(own).front(), 7u);
    EXPECT_EQ(Lists::Selected(own), -1);
}

// Unlocks: locked ones last, greyed, never selected; no fitting unlock leaves the one entry
// for no upgrade.
TEST(PvpItemList, LockedUnlocksComeLastAndCannotBeSelected) {
    Lists l;
    FakePvpItemUnlock(4);
    FakePvpItemUnlock(267);
    const uint32_t list = l.Make(0x2, PVP_ITEM_LIST_UNLOCKS, {SELF, 4, 7, 4, 2});
    EXPECT_EQ(Lists::Codes(list), (std::vector<uint32_t>{4, 267, 156}));
    EXPECT_TRUE(Lists::State(list, 156).locked);
    EXPECT_FALSE(FrameIsEnabled(CtlFrameListGetItemFrameId(Lists::Entries(list), 156)));
    EXPECT_EQ(Lists::State(list, 156).nameColor, PVP_ITEM_COLOR_NAME_LOCKED);
    FrameSendMsg(list, PVP_ITEM_LIST_MSG_SELECT, (void*)(uintptr_t)156, nullptr);
    EXPECT_NE(Lists::Selected(list), 156);
    EXPECT_FALSE(Lists::State(list, 156).selected);
    Lists::Press(list, 156);
    EXPECT_NE(Lists::Selected(list), 156);
    // The unlock arrives: it moves up among the unlocked.
    FakePvpItemUnlock(156);
    FrameSendMsg(list, UI_MSG_PVP_UNLOCKS_CHANGED, nullptr, nullptr);
    EXPECT_EQ(Lists::Codes(list), (std::vector<uint32_t>{4, 156, 267}));

    const uint32_t none = l.Make(0x10000, PVP_ITEM_LIST_UNLOCKS, {SELF, 4, 7, 4, 2});
    EXPECT_EQ(Lists::Codes(none), (std::vector<uint32_t>{0}));
    uint32_t any = 0;
    FrameSendMsg(none, PVP_ITEM_LIST_MSG_HAS_ENTRIES, nullptr, &any);
    EXPECT_EQ(any, 1u);
}

TEST(PvpItemList, UnlockTestAndPageGroups) {
    Lists l;
    FakePvpItemUnlock(33);
    EXPECT_FALSE(PvpItemIsLocked(33));
    EXPECT_TRUE(PvpItemIsLocked(32));
    EXPECT_TRUE(PvpItemIsLocked(389));  // past the account's words
    EXPECT_TRUE(PvpItemTypeInGroup(39, 2));
    EXPECT_FALSE(PvpItemTypeInGroup(39, 1));
    EXPECT_FALSE(PvpItemTypeInGroup(4, 8));
    EXPECT_EQ(PvpItemPageSlot(7), 5u);
}
