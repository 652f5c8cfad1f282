/*
 * Exercises four of the inventory's side windows, one per test. A test first builds a Side, which
 * puts the shared global fakes into a known state, then sets its own knobs, and only then creates
 * its window under the Side's parent frame. It acts through broadcasts, button clicks or a close,
 * as the running game would, and checks the result in the frame tree, the logged requests or the
 * preference flags. The knobs are globals, so any set before the Side exists can be overwritten by
 * its constructor.
 */
#include "Game/Ui/Game/Inventory/InvAux.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Game/Inventory/InvEquipSet.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The inventory's side windows over the item client's reads as knobs (bags in
// g_fakeGmAction.bags, bag 6's waiting count in g_fakeGmView.auxiliaryItems); the item client's
// requests are logged.

namespace {

// Item ids only need to be distinct and nonzero, because 0 marks an empty position in the bag and
// upgrade lists. OWN is both the items' owner and the first word of the broadcasts.
constexpr uint32_t OWN = 1, BAG0 = 50, BAG1 = 51, WAITING_A = 70, WAITING_B = 71, UPGRADE_A = 72, UPGRADE_B = 73,
                   UPGRADE_C = 74;

// Fixture for one test. The harness is a member, so it is still alive while the destructor body
// destroys the parent frame.
struct Side {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    Side() {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmItemReads = {};
        FakeGmActionReset();
        // Only this field of the view's fake is put back; its other knobs keep their values.
        g_fakeGmView.auxiliaryItems = 0;
        for (uint32_t item : {BAG0, BAG1, WAITING_A, WAITING_B, UPGRADE_A, UPGRADE_B, UPGRADE_C}) {
            g_fakeUi.items[item] = ItemCliData{};
            g_fakeGmAction.items[item].bagOwner = OWN;
        }
        // Bag 0 gets three empty positions and bag 1 two. Slots 2 to 4 have no bag item, so the
        // combined grid starts with two panes.
        g_fakeGmAction.bagItems = {{0, BAG0}, {1, BAG1}};
        g_fakeGmAction.bags = {{0, {0, 0, 0}}, {1, {0, 0}}};
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        // Drops whatever was logged during set-up, so a test sees only its own requests.
        CallLogTake();
    }
    ~Side() {
        FrameDestroy(parent);
        CallLogTake();
    }
    // Empties the log and keeps the calls that start with one of the two prefixes, so a second
    // call reports only what came after the first.
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const std::string& call : CallLogTake())
            if (call.rfind("Upgrade", 0) == 0 || call.rfind("AcceptAll", 0) == 0) calls.push_back(call);
        return calls;
    }
};

// Announces a removal without touching the fake's bags; the words are owner, item, bag slot and
// position.
void Removed(uint32_t item, uint32_t bagSlot, uint32_t position) {
    uint32_t words[4] = {OWN, item, bagSlot, position};
    FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, words, nullptr);
}

}  // namespace

// Switching the combined grid while the window is open rebuilds its panes.
TEST(InvAggregate, ThePreferenceRebuildsTheGrid) {
    Side s;
    const uint32_t window = FrameCreate(s.parent, 0x159, 38, InvAggregateProc, nullptr, u"InvAggregate");
    const uint32_t list = CtlViewGetPage(FrameGetChild(window, INV_AGGREGATE_CHILD_VIEW));
    // Looks the panes up afresh on each call, since a rebuild may replace them. Slots without a
    // pane are skipped, so the length of the result is also the pane count.
    auto continuous = [&] {
        std::vector<bool> styles;
        for (uint32_t bag = 0; bag < 5; ++bag)
            if (uint32_t pane = FrameGetChild(list, bag)) styles.push_back(FrameTestStyles(pane, INV_BAG_STYLE_CONTINUOUS) != 0);
        return styles;
    };
    EXPECT_EQ(continuous(), (std::vector<bool>{false, false}));
    g_fakeUiPrefs.flags[INV_AGGREGATE_PREF_COMBINED] = 1;
    // The flag is already 1 when the unrelated preference 88 is announced, so unchanged panes show
    // that the window goes by the id in the message.
    PrNotify other = {88, 1}, combined = {INV_AGGREGATE_PREF_COMBINED, 1};
    FrameBroadcastMsg(UI_MSG_PREF_FLAG_CHANGED, &other, nullptr);
    EXPECT_EQ(continuous(), (std::vector<bool>{false, false}));
    FrameBroadcastMsg(UI_MSG_PREF_FLAG_CHANGED, &combined, nullptr);
    EXPECT_EQ(continuous(), (std::vector<bool>{true, true}));
    // A bag leaving takes its pane with it.
    g_fakeGmAction.bagItems.erase(1);
    uint32_t words[2] = {OWN, 1};
    FrameBroadcastMsg(UI_MSG_BAG_REMOVED, words, nullptr);
    EXPECT_EQ(continuous(), (std::vector<bool>{true}));
}

// The waiting items go one by one; the last takes the window with it. Accepting asks the item
// client only while items wait; a stray position is logged and ignored.
TEST(InvAuxiliary, TheLastWaitingItemClosesIt) {
    Side s;
    g_fakeGmAction.bags[INV_AUX_BAG] = {WAITING_A, WAITING_B, 0};
    g_fakeGmView.auxiliaryItems = 2;
    const uint32_t window = FrameCreate(s.parent, 0x141, 39, InvAuxiliaryProc, nullptr, u"InvAuxiliary");
    EXPECT_NE(FrameGetChild(window, 3), 0u);
    FrameSendMsg(FrameGetChild(window, INV_AUX_CHILD_ACCEPT), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Side::Calls(), (std::vector<std::string>{"AcceptAll(6)"}));
    {
        // Position 7 lies past the bag's three positions, which count the empty one too. Exactly
        // one line must report it.
        CLogCapture log;
        Removed(WAITING_A, INV_AUX_BAG, 7);
        uint32_t logged = 0;
        for (const std::string& line : log.Take()) logged += line.find("position 7 of 3") != std::string::npos;
        EXPECT_EQ(logged, 1u);
    }
    Removed(WAITING_A, 2, 0);  // another bag's
    // Had either earlier message been counted, the window would already be gone here, as only two
    // items wait.
    Removed(WAITING_A, INV_AUX_BAG, 0);
    EXPECT_TRUE(FrameIsValid(window));
    Removed(WAITING_B, INV_AUX_BAG, 1);
    EXPECT_FALSE(FrameIsValid(window));
    // Nothing waiting: accepting sends nothing.
    g_fakeGmView.auxiliaryItems = 0;
    // The bag knob still lists both items, so the silence after the click comes from the waiting
    // count of 0.
    const uint32_t empty = FrameCreate(s.parent, 0x141, 39, InvAuxiliaryProc, nullptr, u"InvAuxiliary");
    FrameSendMsg(FrameGetChild(empty, INV_AUX_CHILD_ACCEPT), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(Side::Calls().empty());
}

// Confirming confirms and nothing else; any other way of closing declines.
TEST(InvUpgrade, OnlyConfirmingAccepts) {
    struct Case {
        const char* name;
        int how;  // 0 close box, 1 decline, 2 confirm
        std::vector<std::string> calls;
    } cases[] = {{"close box", 0, {"UpgradeCancel"}}, {"decline", 1, {"UpgradeCancel"}}, {"confirm", 2, {"UpgradeConfirm"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Side for each case keeps one case's window and log out of the next.
        Side s;
        const uint32_t items[4] = {UPGRADE_A, 0, UPGRADE_B, UPGRADE_C};
        const uint32_t window = FrameCreate(s.parent, 0x141, 41, InvUpgradeProc, (void*)items, u"InvUpgrade");
        if (c.how == 0) FrameClose(window);
        else
            FrameSendMsg(FrameGetChild(window, c.how == 1 ? INV_UPGRADE_CHILD_DECLINE : INV_UPGRADE_CHILD_CONFIRM),
                         CTL_BTN_MSG_CLICK, nullptr, nullptr);
        // The whole list is compared, so a confirm that also sent UpgradeCancel while closing
        // would fail.
        EXPECT_EQ(Side::Calls(), c.calls);
        EXPECT_FALSE(FrameIsValid(window));
    }
}

// Each check box mirrors its flag preference both ways.
TEST(InvEquipSet, CheckBoxesMirrorTheirPreferences) {
    Side s;
    // Set before the window is created, so the third box has to pick up its state from the
    // preference at creation.
    g_fakeUiPrefs.flags[INV_EQUIP_SET_PREF_FIRST + 2] = 1;
    const uint32_t window = FrameCreate(s.parent, 0x141, 40, InvEquipSetProc, nullptr, u"InvEquipSet");
    for (uint32_t i = 0; i < INV_EQUIP_SETS; ++i) {
        uint32_t checked = 0;
        // Box codes start at 1: code i + 1 belongs to preference INV_EQUIP_SET_PREF_FIRST + i.
        FrameSendMsg(FrameGetChild(window, i + 1), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        EXPECT_EQ(checked != 0, i == 2) << i;
    }
    // Code 1 turns the first flag from 0 to 1 and code 3 turns the third from 1 to 0, covering
    // both directions.
    FrameSendMsg(FrameGetChild(window, 1), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(window, 3), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(g_fakeUiPrefs.flags[INV_EQUIP_SET_PREF_FIRST], 1u);
    EXPECT_EQ(g_fakeUiPrefs.flags[INV_EQUIP_SET_PREF_FIRST + 2], 0u);
}
