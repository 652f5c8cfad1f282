/*
 * Runs the item unlock page against fake items whose type, profession, target and price are
 * written straight into g_fakeVn. The page shows a list of groups keyed by profession, and each
 * group holds its own list keyed by item id, so the helpers go through the outer list to reach an
 * entry. SetUp fills the items before a page exists, then a test opens the page, broadcasts a list
 * of ids and selects by group and item. An unlock is followed through its three answers: failure,
 * success and the item's replacement.
 */
#include "Game/Ui/Game/Vendor/VnUnlockItem.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnRewardPoints.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The PvP item unlock page over the real lists: the server's upgrades grouped by profession,
// the type buttons, the price of the selection and the unlock's round trip with the server's
// replacement of the unlocked item.

namespace {

// Ids into the fake's items. UNLOCKED is not part of the lists sent; it comes in only as the
// replacement for LOCKED.
constexpr uint32_t LOCKED = 101, FREE = 102, OTHER = 103, TARGETED = 104, NO_PROFESSION = 105, UNLOCKED = 201;

class VnUnlockItemTest : public testing::Test {
protected:
    void SetUp() override {
        Upgrade(LOCKED, 4, 0, 500);
        Upgrade(FREE, 4, 0, 0);
        Upgrade(OTHER, 2, 0, 500);
        // TARGETED and NO_PROFESSION share profession 11 and differ only in the target, so the
        // tests can tell which of the two decides on the heading of group 0.
        Upgrade(TARGETED, 11, 26, 500);
        Upgrade(NO_PROFESSION, 11, 0, 500);
        Upgrade(UNLOCKED, 4, 0, 0);
        g_fakeVn.items[300].type = 3;               // no upgrade
        Upgrade(301, 4, 99, 500);                    // an item type without a price kind
        g_fakeVn.profession = 4;
        // Exactly the price of the locked upgrades, so they can be unlocked unless a test lowers
        // the points.
        g_fakeVn.points = 500;
    }
    void TearDown() override {
        if (m_page) FrameDestroy(m_page);
    }
    // Writes the item in place, so it can also be called while the page is open; the test of the
    // replaced entry does this between two lists.
    static void Upgrade(uint32_t id, uint32_t profession, uint32_t target, uint32_t price) {
        FakeVnItem& item = g_fakeVn.items[id];
        item.type = VN_ITEM_TYPE_COMPONENT;
        item.profession = profession;
        item.target = target;
        item.unlockPrice = price;
    }
    void Open() {
        m_page = FrameCreate(0, 0, 4, VnUnlockItemProc, &m_record, nullptr);
        CallLogTake();
    }
    // The kind defaults to this page's own. Passing another one plays a list meant for a different
    // unlock page, which this page must ignore.
    void List(std::vector<uint32_t> ids, uint32_t kind = CHAR_TRANSACTION_UNLOCK_ITEM) {
        const CharCliNoteList note = {kind, (uint32_t)ids.size(), ids.data()};
        FrameBroadcastMsg(UI_MSG_VENDOR_UNLOCK_ITEMS, (void*)&note, nullptr);
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    uint32_t Groups() const { return CtlViewGetPage(Child(VN_UNLOCK_ITEM_CHILD_LIST)); }
    uint32_t Group(uint32_t code) const { return CtlFrameListGetItemFrameId(Groups(), code); }
    // An entry is reached in three steps: the group's frame by profession, its inner list, then
    // the item id in that list.
    uint32_t Entries(uint32_t code) const { return FrameGetChild(Group(code), VN_UNLOCK_ITEM_GROUP_CHILD_LIST); }
    // Walks the list in its display order, asking for the first item and then for the one after
    // the last code seen. The result can be compared with a plain vector of codes.
    std::vector<uint32_t> Codes(uint32_t list) const {
        std::vector<uint32_t> codes;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            const uint32_t after = code;
            // Cleared before each call, so the loop ends when the list finds no further item and
            // leaves the frame at 0. The code is copied first because it is both the place to
            // continue from and an output.
            frame = 0;
            CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, after, &frame, &code);
        }
        return codes;
    }
    void Select(uint32_t group, uint32_t item) {
        FrameSendMsg(Entries(group), CTL_FRAME_LIST_MSG_SELECT, (void*)(uintptr_t)item, nullptr);
    }
    bool CanUnlock() const { return FrameIsEnabled(Child(VN_UNLOCK_ITEM_CHILD_UNLOCK)); }
    // A hidden detail frame counts as showing nothing, whatever item it may still hold, and gives
    // 0.
    uint32_t Shown() const {
        const uint32_t detail = Child(VN_UNLOCK_ITEM_CHILD_DETAIL);
        return FrameIsShown(detail) ? VnItemGetItemId(detail) : 0;
    }

    VnTestKit m_k;
    VnServiceRecord m_record = {CHAR_TRANSACTION_UNLOCK_ITEM, 9, 0, 1};
    uint32_t m_page = 0;
};

}  // namespace

TEST(VnUnlockItemRules, PriceKindsAndPictures) {
    const struct {
        uint32_t target;
        bool known;
        uint32_t kind;
    } cases[] = {{0, true, 0}, {2, true, 1}, {24, true, 1}, {35, true, 1}, {41, true, 1}, {3, false, 4}, {42, false, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Starts at a value no case expects, so the check also proves that the function writes a
        // kind for unknown targets: target 3 returns false and still sets 4.
        uint32_t kind = 99;
        EXPECT_EQ(VnUnlockItemKind(c.target, &kind), c.known);
        EXPECT_EQ(kind, c.kind);
    }
    EXPECT_EQ(VnUnlockItemTypeImage(0, false), 0u);
    EXPECT_EQ(VnUnlockItemTypeImage(40, false), 18u);
    EXPECT_EQ(VnUnlockItemTypeImage(12, true), 21u);
}

// Upgrades of another item's type and of no profession share group 0; the first of them to
// arrive decides whether it has a heading. Items the page cannot price are left out.
TEST_F(VnUnlockItemTest, TheServersUpgradesAreGroupedByProfession) {
    Open();
    List({LOCKED, TARGETED, 300, OTHER, 301, NO_PROFESSION, FREE});
    // Groups stand in the order in which their first item arrived: LOCKED opens 4, TARGETED opens
    // 0 and OTHER opens 2. Items 300 and 301 open none.
    EXPECT_EQ(Codes(Groups()), (std::vector<uint32_t>{4, 0, 2}));
    // FREE arrives last but joins the group that LOCKED opened.
    EXPECT_EQ(Codes(Entries(4)), (std::vector<uint32_t>{LOCKED, FREE}));
    EXPECT_EQ(Codes(Entries(0)), (std::vector<uint32_t>{TARGETED, NO_PROFESSION}));
    EXPECT_EQ(FrameGetChild(Group(0), VN_UNLOCK_ITEM_GROUP_CHILD_HEADER), 0u);  // the targeted one came first
    EXPECT_TRUE(FrameIsShown(Entries(4)));   // the player's profession starts open
    EXPECT_FALSE(FrameIsShown(Entries(2)));  // another one closed
    // A new list replaces the old one as a whole, so groups 4 and 2 go and group 0 is built again.
    // This time NO_PROFESSION comes first and brings the heading.
    List({NO_PROFESSION, TARGETED});
    EXPECT_NE(FrameGetChild(Group(0), VN_UNLOCK_ITEM_GROUP_CHILD_HEADER), 0u);
    List({LOCKED}, CHAR_TRANSACTION_UNLOCK_HERO);  // another page's list
    EXPECT_EQ(Codes(Groups()), (std::vector<uint32_t>{0}));
}

TEST_F(VnUnlockItemTest, ChoosingATypeEmptiesTheListBeforeTheServerAnswers) {
    Open();
    List({LOCKED});
    Select(4, LOCKED);
    EXPECT_EQ(Shown(), LOCKED);
    FrameNotifyParent(Child(VN_UNLOCK_ITEM_CHILD_TYPE_FIRST + 1), CTL_BTN_NOTIFY_CHECKED, nullptr, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "DialogChoice(251658267)\n");  // 0x0F000000 | 27
    // No list has been broadcast since the button was checked, so the page itself clears the
    // groups, the detail, the price and the button.
    EXPECT_TRUE(Codes(Groups()).empty());
    EXPECT_EQ(Shown(), 0u);
    EXPECT_FALSE(FrameIsShown(Child(VN_UNLOCK_ITEM_CHILD_PRICE)));
    EXPECT_FALSE(CanUnlock());
}

TEST_F(VnUnlockItemTest, AnUpgradeWithoutPriceShowsAsUnlocked) {
    Open();
    List({LOCKED, FREE});
    const uint32_t freeEntry = CtlFrameListGetItemFrameId(Entries(4), FREE);
    const uint32_t lockedEntry = CtlFrameListGetItemFrameId(Entries(4), LOCKED);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(freeEntry, VN_UNLOCK_ITEM_ENTRY_CHILD_TAG)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(lockedEntry, VN_UNLOCK_ITEM_ENTRY_CHILD_TAG)));
    Select(4, FREE);
    EXPECT_EQ(Shown(), FREE);
    EXPECT_FALSE(FrameIsShown(Child(VN_UNLOCK_ITEM_CHILD_PRICE)));
    // The 500 points would pay for anything here; the button is off because the upgrade has no
    // price.
    EXPECT_FALSE(CanUnlock());
    Select(4, LOCKED);
    EXPECT_TRUE(FrameIsShown(Child(VN_UNLOCK_ITEM_CHILD_PRICE)));
    EXPECT_TRUE(CanUnlock());
}

TEST_F(VnUnlockItemTest, PointsReachingThePriceEnableTheUnlockAtOnce) {
    g_fakeVn.points = 499;
    Open();
    List({LOCKED});
    Select(4, LOCKED);
    EXPECT_FALSE(CanUnlock());
    g_fakeVn.points = 500;
    // One point more reaches the price of 500. The selection is not repeated, so the stat message
    // alone must make the page compare again.
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)11, nullptr);
    EXPECT_TRUE(CanUnlock());
}

// After the unlock the server replaces the item: the new one keeps the old one's place and
// selection, and the button follows the new item, which has no price.
TEST_F(VnUnlockItemTest, AnUnlockRoundTripAndTheReplacedEntry) {
    Open();
    List({FREE, LOCKED, NO_PROFESSION, 106});
    // SetUp does not describe item 106, and the first list named it before this line did. The
    // second list brings it in behind LOCKED, which then stands in the middle, so keeping its
    // place differs from moving to either end.
    Upgrade(106, 4, 0, 500);
    List({FREE, LOCKED, 106});
    Select(4, LOCKED);
    FrameNotifyParent(Child(VN_UNLOCK_ITEM_CHILD_UNLOCK), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    // The request gives no gold and no items and asks for the selected item alone.
    EXPECT_EQ(CallLogText(CallLogTake()), "Transaction(15,gold:0,give:[],gold:0,recv:[101])\n");
    EXPECT_FALSE(CanUnlock());
    // The notification goes straight to the page and does not depend on the button being enabled,
    // so the page itself must refuse a second request while the first is pending.
    FrameNotifyParent(Child(VN_UNLOCK_ITEM_CHILD_UNLOCK), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "");

    const uint32_t failure[2] = {CHAR_TRANSACTION_UNLOCK_ITEM, 11};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failure, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",3,1064{},modeless)\n");
    EXPECT_TRUE(CanUnlock());

    FrameNotifyParent(Child(VN_UNLOCK_ITEM_CHILD_UNLOCK), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    const uint32_t done[1] = {CHAR_TRANSACTION_UNLOCK_ITEM};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);
    // The log was not emptied after the second request, so it holds that request and then the
    // sound of the success.
    EXPECT_EQ(CallLogText(CallLogTake()), "Transaction(15,gold:0,give:[],gold:0,recv:[101])\nSound(144759)\n");
    // The entry is still the old item with its price of 500, and the fake's points have not gone
    // down.
    EXPECT_TRUE(CanUnlock());  // until the server replaces the item

    // The words are the transaction kind, the old item id and the new one.
    const uint32_t replaced[3] = {CHAR_TRANSACTION_UNLOCK_ITEM, LOCKED, UNLOCKED};
    FrameBroadcastMsg(UI_MSG_VENDOR_ITEM_REPLACED, (void*)replaced, nullptr);
    EXPECT_EQ(Codes(Entries(4)), (std::vector<uint32_t>{FREE, UNLOCKED, 106}));
    CtlFrameListSelection selection = {};
    FrameSendMsg(Entries(4), CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &selection);
    EXPECT_EQ(selection.selectedCode, UNLOCKED);
    // The detail follows the replacement without a new selection. As the new item has no price,
    // its entry shows the tag and the button goes off.
    EXPECT_EQ(Shown(), UNLOCKED);
    EXPECT_FALSE(CanUnlock());
    EXPECT_TRUE(FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(Entries(4), UNLOCKED),
                                           VN_UNLOCK_ITEM_ENTRY_CHILD_TAG)));
}
