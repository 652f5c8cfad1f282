/*
 * Drives the customisation page through the messages and notifications a player and the server
 * would cause. The fixture describes the inventory and purse in g_fakeVn before it creates the
 * page, which starts with 50 gold against a price of 100. The tests then pick items, change the
 * purse or broadcast an answer, and read the result from the button, the listed items and the call
 * log.
 */
#include "Game/Ui/Game/Vendor/VnCustomize.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Game/Ui/Game/Vendor/VnBuy.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The customisation page over knobs for the own inventory: which items are listed, when the
// button is enabled (the price, the item's state), and the customisation's round trip.

namespace {

constexpr uint32_t OWNER = 1, CLOAK = 40, SHIELD = 41, ARROWS = 42, PLAIN = 43, BOOTS = 44;
constexpr uint32_t PRICE = 100;

// The inventory answers through the pointer. Starting from 0 makes an item that gets no answer
// count as not listed.
bool Listed(uint32_t inventory, uint32_t item) {
    uint32_t shown = 0;
    FrameSendMsg(inventory, VN_INVENTORY_MSG_IS_SHOWN, (void*)(uintptr_t)item, &shown);
    return shown != 0;
}

class VnCustomizeTest : public testing::Test {
protected:
    void SetUp() override {
        g_fakeVn.owner = OWNER;
        g_fakeVn.gold = 50;
        g_fakeVn.items[BOOTS] = {.dataFlags = VN_CUSTOMIZE_TYPE_FLAG, .equipped = true};
        g_fakeVn.items[CLOAK] = {.dataFlags = VN_CUSTOMIZE_TYPE_FLAG};
        g_fakeVn.items[SHIELD] = {.dataFlags = VN_CUSTOMIZE_TYPE_FLAG, .customized = true};
        // Has the customisable flag like the cloak, so its quantity of 3 is what keeps it out of
        // the list.
        g_fakeVn.items[ARROWS] = {.quantity = 3, .dataFlags = VN_CUSTOMIZE_TYPE_FLAG};
        g_fakeVn.items[PLAIN] = {};
        g_fakeVn.equippedItems[2] = BOOTS;
        g_fakeVn.bags[0] = {CLOAK, SHIELD, ARROWS, PLAIN};
        g_fakeVn.bagItems[0] = 100;
        g_fakeVn.bagShown[0] = true;
        m_record = {CHAR_TRANSACTION_CUSTOMIZE, 9, PRICE, 1};
        m_page = FrameCreate(0, 0, 4, VnCustomizeProc, &m_record, nullptr);
        // Drops whatever creating the page logged, so a test compares just the calls it causes.
        CallLogTake();
    }
    void TearDown() override { FrameDestroy(m_page); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    uint32_t Inventory() const { return Child(VN_CUSTOMIZE_CHILD_INVENTORY); }
    bool CanCustomize() const { return FrameIsEnabled(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE)); }
    // Sends the click from the item's own frame, so the item must be listed in the inventory.
    void Pick(uint32_t item) {
        FrameNotifyParent(VnPlayerInventoryGetFrame(Inventory(), item), VN_ITEM_NOTIFY_CLICK, nullptr, nullptr);
    }
    // The broadcast carries no amount, so the purse has to be set before it is sent.
    void Gold(uint32_t gold) {
        g_fakeVn.gold = gold;
        FrameBroadcastMsg(UI_MSG_VENDOR_GOLD_CHANGED, nullptr, nullptr);
    }

    VnTestKit m_k;
    VnServiceRecord m_record{};
    uint32_t m_page = 0;
};

}  // namespace

TEST_F(VnCustomizeTest, ListsWhatCanBeOrWasCustomisedAndGreysTheCustomised) {
    EXPECT_TRUE(Listed(Inventory(), BOOTS));  // the equipped items show from the start
    EXPECT_TRUE(Listed(Inventory(), CLOAK));
    EXPECT_TRUE(Listed(Inventory(), SHIELD));
    EXPECT_FALSE(Listed(Inventory(), ARROWS));  // a stack of three
    EXPECT_FALSE(Listed(Inventory(), PLAIN));   // not of a customisable kind
    const uint32_t shield = VnPlayerInventoryGetFrame(Inventory(), SHIELD);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(shield, VN_CUSTOMIZE_ITEM_CHILD_CUSTOMIZED)));
    // With 1000 gold the price is no obstacle, so the shield is refused for being customised
    // already.
    Gold(1000);
    Pick(SHIELD);
    EXPECT_FALSE(CanCustomize());
    Pick(CLOAK);
    EXPECT_TRUE(CanCustomize());
}

TEST_F(VnCustomizeTest, AGoldRiseEnablesAndTheServersAnswerSettles) {
    // The equipped boots are in the detail without a pick, and the transaction below gives them as
    // item 44.
    EXPECT_EQ(VnItemGetItemId(Child(VN_CUSTOMIZE_CHILD_DETAIL)), BOOTS);
    EXPECT_FALSE(CanCustomize());  // 50 of 100
    // Exactly the price is enough.
    Gold(100);
    EXPECT_TRUE(CanCustomize());
    FrameNotifyParent(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "Transaction(4,gold:100,give:[44],gold:0,recv:[])\n");
    // The button stays off while the answer is pending, and the failure below turns it on again.
    EXPECT_FALSE(CanCustomize());
    const uint32_t failed[] = {CHAR_TRANSACTION_CUSTOMIZE, 9};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failed, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",5,1087{},modeless)\n");
    EXPECT_TRUE(CanCustomize());

    // The same item can be sent again after a failure, this time to be answered with success.
    FrameNotifyParent(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    const uint32_t done[] = {CHAR_TRANSACTION_CUSTOMIZE};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);
    g_fakeVn.items[BOOTS].customized = true;  // the item client then tells of the change
    const uint32_t changed = BOOTS;
    FrameBroadcastMsg(UI_MSG_VENDOR_ITEM_CHANGED, (void*)&changed, nullptr);
    // The test leaves the purse at 100, which was enough before, so it is the customised state
    // that now disables the button. The boots stay listed all the same, as the shield does.
    EXPECT_FALSE(CanCustomize());
    EXPECT_TRUE(Listed(Inventory(), BOOTS));
}
