#include "Game/Ui/Game/Inventory/InvAccount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/GmItemSplit.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Game/Inventory/InvElementBag.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The account storage window over the item client's reads as knobs (storage bags in
// g_fakeGmAction.bags by bag slot, the purses in g_fakeGmItemReads); the moves it asks the
// game view for are caught on the bus and the item client's requests are logged.

namespace {

constexpr uint32_t OWN = 1, CLOTH = 40, IRON = 41, SWORD = 42;
constexpr uint32_t ELEMENT_CLOTH = 0, ELEMENT_IRON = 1;

struct Storage {
    CFrameDriverHarness h;
    uint32_t parent = 0, window = 0, listener = 0;
    std::vector<std::string> posted;
    explicit Storage(uint32_t bags = 3, uint32_t mode = 1, uint32_t extra = 0, uint32_t remembered = 0) {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmItemReads = {};
        FakeGmActionReset();
        FakeGmSkReset();
        g_fakeGmAction.storageBags = bags;
        g_fakeUiPrefs.values[INV_ACCOUNT_PREF_PAGE] = remembered;
        for (uint32_t bag = 0; bag < bags; ++bag) g_fakeGmAction.bags[INV_ACCOUNT_FIRST_BAG + bag] = {0, 0, 0};
        g_fakeGmAction.bags[INV_ACCOUNT_BAG_MATERIALS] = std::vector<uint32_t>(41, 0);
        for (uint32_t item : {CLOTH, IRON, SWORD}) {
            g_fakeUi.items[item] = ItemCliData{};
            g_fakeGmAction.items[item].bagOwner = OWN;
        }
        g_fakeGmAction.items[CLOTH].element = ELEMENT_CLOTH;
        g_fakeGmAction.items[IRON].element = ELEMENT_IRON;
        h.Frames().On(0, UI_MSG_INV_MOVE_ITEM, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t* w = (const uint32_t*)p1;
            posted.push_back(std::to_string(w[0]) + "," + std::to_string(w[1]) + "," + std::to_string(w[2]) + "," +
                             std::to_string(w[3]));
        });
        listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_INV_MOVE_ITEM);
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        InvAccountParams params = {0, mode, extra};
        window = FrameCreate(parent, 0x141, 37, InvAccountProc, &params, u"InvAccount");
        CallLogTake();
    }
    ~Storage() {
        FrameCancelDrag();
        FrameDestroy(parent);
        FrameDestroy(listener);
        CallLogTake();
    }
    // The purses change as the item client reports.
    static void Gold(uint32_t carried, uint32_t stored) {
        g_fakeGmItemReads.gold = carried;
        g_fakeGmItemReads.storageGold = stored;
        uint32_t words[2] = {OWN, stored};
        FrameBroadcastMsg(UI_MSG_GOLD_STORAGE, words, nullptr);
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(window, code); }
    uint32_t Pages() const { return Child(INV_ACCOUNT_CHILD_PAGES); }
    uint32_t Tab(uint32_t page) const { return FrameGetChild(Pages(), ~page); }
    void Click(uint32_t code) const { FrameSendMsg(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    static int32_t Send(uint32_t frame, uint32_t msgId, uint32_t type, uint32_t item, uint32_t modifiers = 0) {
        FrameDragMsg m = {};
        int32_t answer = -1;
        m.value = type;
        m.data = &item;
        m.resultOut = &answer;
        m.modifiers = modifiers;
        IFrame::FrameSendRecord(IFrame::FrameFromId(frame), msgId, &m, nullptr);
        return answer;
    }
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const std::string& call : CallLogTake())
            if (call.find("Sound") == std::string::npos && call.compare(1, 1, " ") != 0) calls.push_back(call);
        return calls;
    }
};

}  // namespace

// Four pages, those the account bought (at most nine) and the extra page.
TEST(InvAccount, UsablePagesAndTabEntries) {
    struct Case {
        uint32_t bought, extra, usable;
    } cases[] = {{0, 0, 4}, {3, 0, 7}, {12, 0, 13}, {9, 1, 14}, {2, 1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bought * 10 + c.extra);
        g_fakeGmAction.features[INV_ACCOUNT_FEATURE_PAGES] = c.bought;
        EXPECT_EQ(InvAccountGetUsablePages(c.extra), c.usable);
    }
    // With the extra page the last usable page takes entry 13 and the pages above it move
    // down one entry; the material storage keeps 14.
    struct Entry {
        uint32_t page, usable, extra, entry;
    } entries[] = {{3, 5, 0, 3}, {4, 5, 1, 13}, {3, 5, 1, 3}, {5, 5, 1, 4}, {13, 5, 1, 12}, {14, 5, 1, 14}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.page);
        EXPECT_EQ(InvAccountTabEntry(e.page, e.usable, e.extra), e.entry);
    }
    EXPECT_EQ(InvAccountTabTooltip(13), 100279u);
    EXPECT_EQ(InvAccountTabIcon(14), 17u);
}

// Pages past the usable count and past the storage's bags stay shut; the remembered page opens.
TEST(InvAccount, PagesOpenAsTheAccountAllows) {
    for (uint32_t extra : {0u, 1u}) {
        SCOPED_TRACE(extra);
        Storage s(6, 1, extra);
        const uint32_t usable = 4 + extra;
        for (uint32_t page = 0; page < INV_ACCOUNT_PAGES; ++page)
            EXPECT_EQ(CtlPageIsPageEnabled(s.Pages(), (int32_t)page), page < usable && page < 6) << page;
        EXPECT_TRUE(CtlPageIsPageEnabled(s.Pages(), INV_ACCOUNT_PAGE_MATERIALS));
        // The faded tabs are the shut ones, never the material storage's.
        EXPECT_EQ(FrameGetOpacity(s.Tab(usable)), 0.5f);
        EXPECT_EQ(FrameGetOpacity(s.Tab(INV_ACCOUNT_PAGE_MATERIALS)), 1.0f);
    }
    {
        Storage s(3, 1, 0, 2);
        EXPECT_EQ(CtlPageGetSelected(s.Pages()), 2);
        FrameNotifyParent(s.Pages(), CTL_PAGE_NOTIFY_SELECTED, (void*)(uintptr_t)INV_ACCOUNT_PAGE_MATERIALS, nullptr);
        EXPECT_EQ(g_fakeUiPrefs.values[INV_ACCOUNT_PREF_PAGE], INV_ACCOUNT_PAGE_MATERIALS);
    }
    // Mode 0 has no material storage.
    Storage plain(1, 0);
    EXPECT_EQ(CtlPageGetPageFrame(plain.Pages(), INV_ACCOUNT_PAGE_MATERIALS), 0u);
}

// The buttons follow the purses; at the edges one gold moves without asking.
TEST(InvAccount, GoldButtonsAndLimits) {
    struct Case {
        uint32_t carried, stored;
        bool deposit, withdraw;
    } cases[] = {{0, 0, false, false},       {10, 0, true, false},        {0, 10, false, true},
                 {5, 1000000, false, true},  {100000, 5, true, false},    {99999, 5, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.carried) + "/" + std::to_string(c.stored));
        Storage s;
        Storage::Gold(c.carried, c.stored);
        EXPECT_EQ(FrameIsEnabled(s.Child(INV_ACCOUNT_CHILD_DEPOSIT)), c.deposit);
        EXPECT_EQ(FrameIsEnabled(s.Child(INV_ACCOUNT_CHILD_WITHDRAW)), c.withdraw);
    }
}

// 99,999 carried: the withdrawal maximum is 1 and it moves at once; more asks for the amount.
TEST(InvAccount, GoldMovesWithOrWithoutTheDialog) {
    Storage s;
    Storage::Gold(99999, 5);
    s.Click(INV_ACCOUNT_CHILD_WITHDRAW);
    EXPECT_EQ(Storage::Calls(), (std::vector<std::string>{"MoveGold(100000,4)"}));
    EXPECT_EQ(s.Child(INV_ACCOUNT_CHILD_WITHDRAW_DIALOG), 0u);
    Storage::Gold(500, 5);
    s.Click(INV_ACCOUNT_CHILD_DEPOSIT);
    const uint32_t dialog = s.Child(INV_ACCOUNT_CHILD_DEPOSIT_DIALOG);
    ASSERT_NE(dialog, 0u);
    for (const std::string& call : Storage::Calls()) EXPECT_EQ(call.find("MoveGold"), std::string::npos) << call;
    FrameNotifyParent(dialog, GM_ITEM_SPLIT_NOTIFY_OK, (void*)(uintptr_t)200, nullptr);
    EXPECT_EQ(Storage::Calls(), (std::vector<std::string>{"MoveGold(300,205)"}));
    // Carried gold dragged onto the window deposits.
    EXPECT_EQ(Storage::Send(s.window, FRAME_MSG_DRAG_OVER, DRAG_TYPE_GOLD_CARRIED, 0), 5);
    EXPECT_EQ(Storage::Send(s.window, FRAME_MSG_DRAG_OVER, DRAG_TYPE_ITEM, SWORD), 0);
}

// An item dropped on a tab goes to the first free position of that tab's page (the game view
// finds it); with the split modifier the page also opens.
TEST(InvAccount, ATabDropStoresInItsPage) {
    Storage s;
    EXPECT_EQ(Storage::Send(s.Tab(1), FRAME_MSG_DRAG_OVER, DRAG_TYPE_ITEM, SWORD), 5);
    Storage::Send(s.Tab(1), FRAME_MSG_DROP, DRAG_TYPE_ITEM, SWORD);
    EXPECT_EQ(s.posted, (std::vector<std::string>{"42,8,255,0"}));
    EXPECT_EQ(CtlPageGetSelected(s.Pages()), 0);
    s.posted.clear();
    g_fakeGmItemReads.quantities[SWORD] = 3;
    Storage::Send(s.Tab(2), FRAME_MSG_DROP, DRAG_TYPE_ITEM, SWORD, 0x4);
    EXPECT_EQ(s.posted, (std::vector<std::string>{"42,9,255,1"}));
    EXPECT_EQ(CtlPageGetSelected(s.Pages()), 2);
}

// The material storage tab takes only materials, and sends them to their element.
TEST(InvAccount, TheMaterialTabTakesOnlyMaterials) {
    Storage s;
    const uint32_t tab = s.Tab(INV_ACCOUNT_PAGE_MATERIALS);
    EXPECT_EQ(Storage::Send(tab, FRAME_MSG_DRAG_OVER, DRAG_TYPE_ITEM, SWORD), 0);
    EXPECT_EQ(Storage::Send(tab, FRAME_MSG_DRAG_OVER, DRAG_TYPE_ITEM, IRON), 5);
    EXPECT_EQ(Storage::Send(tab, FRAME_MSG_DRAG_OVER, DRAG_TYPE_GOLD_CARRIED, IRON), 0);
    Storage::Send(tab, FRAME_MSG_DROP, DRAG_TYPE_ITEM, IRON);
    EXPECT_EQ(s.posted, (std::vector<std::string>{"41,5,1,0"}));
}

// A dragged item waiting half a second over a tab opens its page; leaving earlier does not.
TEST(InvAccount, AHalfSecondHoverOpensThePage) {
    Storage s;
    s.h.Run(16);
    IFrame::FrameSendRecord(IFrame::FrameFromId(s.Tab(2)), FRAME_MSG_DRAG_TARGET, (void*)1, nullptr);
    s.h.Run(300);
    IFrame::FrameSendRecord(IFrame::FrameFromId(s.Tab(2)), FRAME_MSG_DRAG_TARGET, nullptr, nullptr);
    s.h.Run(400);
    EXPECT_EQ(CtlPageGetSelected(s.Pages()), 0);
    IFrame::FrameSendRecord(IFrame::FrameFromId(s.Tab(2)), FRAME_MSG_DRAG_TARGET, (void*)1, nullptr);
    s.h.Run(300);
    EXPECT_EQ(CtlPageGetSelected(s.Pages()), 0);
    s.h.Run(300);
    EXPECT_EQ(CtlPageGetSelected(s.Pages()), 2);
}
