#include "Game/Ui/Game/Vendor/VnSell.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Game/Ui/Game/Vendor/VnBagSelect.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnQuantity.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The merchant's sell page and the inventory list under it, over knobs for the own inventory
// (an equipped item, two bags) and a stand-in gold figure: the selection as bags are hidden and
// items leave, quantities and sale values, the confirmation and the sale's round trip.

namespace {

std::map<uint32_t, uint32_t> s_amounts;  // gold figure frame -> amount shown

void StandInGoldProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == VN_GOLD_MSG_SET_AMOUNT) {
        s_amounts[hdr->frameId] = (uint32_t)(uintptr_t)p1;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

constexpr uint32_t OWNER = 1, HELMET = 30, POTIONS = 31, RUBBISH = 32, RING = 33;

class VnSellTest : public testing::Test {
protected:
    void SetUp() override {
        const VnItemControls controls = {nullptr, nullptr, StandInGoldProc, nullptr};
        VnSetItemControls(&controls);
        s_amounts.clear();
        g_fakeVn.owner = OWNER;
        g_fakeVn.items[HELMET] = {.value = 10, .equipped = true};
        g_fakeVn.items[POTIONS] = {.quantity = 5, .value = 5};
        g_fakeVn.items[RUBBISH] = {.value = 0};
        g_fakeVn.items[RING] = {.value = 7};
        g_fakeVn.equippedItems[0] = HELMET;
        g_fakeVn.bags[0] = {POTIONS, 0, RUBBISH};
        g_fakeVn.bags[1] = {RING};
        g_fakeVn.bagItems[0] = 100;
        g_fakeVn.bagItems[1] = 101;
        g_fakeVn.bagShown[0] = g_fakeVn.bagShown[1] = true;
        m_record = {CHAR_TRANSACTION_SELL, 9, 0, 1};
        m_page = FrameCreate(0, 0, 4, VnSellProc, &m_record, nullptr);
        CallLogTake();
    }
    void TearDown() override {
        FrameDestroy(m_page);
        VnSetItemControls(nullptr);
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    uint32_t Inventory() const { return Child(VN_SELL_CHILD_INVENTORY); }
    uint32_t Detail() const { return Child(VN_SELL_CHILD_DETAIL); }
    uint32_t Shown() const { return FrameIsShown(Detail()) ? VnItemGetItemId(Detail()) : 0; }
    uint32_t Quantity() const { return FrameGetChild(Detail(), VN_SELL_ITEM_CHILD_QUANTITY); }
    uint32_t Value() const { return s_amounts[FrameGetChild(Detail(), VN_SELL_ITEM_CHILD_GOLD)]; }
    bool CanSell() const { return FrameIsEnabled(Child(VN_SELL_CHILD_SELL)); }
    void Click(uint32_t code) { FrameNotifyParent(Child(code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    void Pick(uint32_t item) {
        FrameNotifyParent(VnPlayerInventoryGetFrame(Inventory(), item), VN_ITEM_NOTIFY_CLICK, nullptr, nullptr);
    }
    // The user checks or unchecks a bag's button.
    void Bag(uint32_t bag, bool shown) {
        const uint32_t button = FrameGetChild(FrameGetChild(Inventory(), VN_INVENTORY_CHILD_BAGS), bag);
        FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)shown, nullptr);
        FrameNotifyParent(button, shown ? CTL_BTN_NOTIFY_CHECKED : CTL_BTN_NOTIFY_UNCHECKED, nullptr, nullptr);
    }

    VnTestKit m_k;
    VnServiceRecord m_record{};
    uint32_t m_page = 0;
};

}  // namespace

// The equipped items' button starts unchecked on this page, so the first bag's first item is
// selected; hiding the selection's bag moves it to a later bag, then an earlier one, then none.
TEST_F(VnSellTest, TheSelectionMovesOnWhenItsBagIsHidden) {
    EXPECT_EQ(Shown(), POTIONS);
    Bag(0, false);
    EXPECT_FALSE(g_fakeVn.bagShown[0]);  // kept in the slot's preference
    EXPECT_EQ(Shown(), RING);
    Bag(1, false);
    EXPECT_EQ(Shown(), 0u);
    EXPECT_FALSE(CanSell());
    Bag(IVnReads::VN_BAG_EQUIPPED, true);
    EXPECT_EQ(Shown(), HELMET);
    Bag(0, true);
    EXPECT_EQ(Shown(), HELMET);  // a shown bag takes the selection only from nothing
}

TEST_F(VnSellTest, AnItemLeavingItsBagPassesTheSelectionOnAndAnArrivalIsListed) {
    const uint32_t removed[] = {OWNER, POTIONS, 0};
    FrameBroadcastMsg(UI_MSG_VENDOR_BAG_ITEM_REMOVED, (void*)removed, nullptr);
    EXPECT_EQ(Shown(), RUBBISH);
    EXPECT_EQ(VnPlayerInventoryGetFrame(Inventory(), POTIONS), 0u);
    const uint32_t foreign[] = {OWNER + 1, RUBBISH, 0};
    FrameBroadcastMsg(UI_MSG_VENDOR_BAG_ITEM_REMOVED, (void*)foreign, nullptr);  // another inventory's
    EXPECT_EQ(Shown(), RUBBISH);
    const uint32_t added[] = {OWNER, POTIONS, 1};
    FrameBroadcastMsg(UI_MSG_VENDOR_BAG_ITEM_ADDED, (void*)added, nullptr);
    EXPECT_NE(VnPlayerInventoryGetFrame(Inventory(), POTIONS), 0u);
    EXPECT_EQ(Shown(), RUBBISH);
}

TEST_F(VnSellTest, AStackOffersAllOfItAndTheSaleIsSettledByTheServer) {
    EXPECT_EQ(VnQuantityGetValue(Quantity()), 5u);
    EXPECT_EQ(Value(), 25u);
    FrameSendMsg(Quantity(), VN_QUANTITY_MSG_SET_VALUE, (void*)2, nullptr);
    FrameNotifyParent(Quantity(), VN_QUANTITY_NOTIFY_VALUE, (void*)2, nullptr);
    EXPECT_EQ(Value(), 10u);
    Click(VN_SELL_CHILD_SELL);
    EXPECT_EQ(CallLogText(CallLogTake()), "Transaction(11,gold:0,give:[31x2],gold:10,recv:[])\n");
    EXPECT_FALSE(CanSell());
    const uint32_t failed[] = {CHAR_TRANSACTION_SELL, 5};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failed, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",5,1085{},modeless)\n");
    EXPECT_TRUE(CanSell());
    EXPECT_EQ(Shown(), POTIONS);  // nothing changes before the server says so

    Pick(RING);  // a single item: no quantity to choose
    EXPECT_FALSE(FrameIsShown(Quantity()));
    Pick(RUBBISH);  // worth nothing
    EXPECT_FALSE(CanSell());
}

TEST_F(VnSellTest, AnEquippedItemIsConfirmedFirst) {
    Pick(HELMET);
    Click(VN_SELL_CHILD_SELL);
    const uint32_t box = Child(VN_SELL_CHILD_CONFIRM);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(CallLogText(CallLogTake()), "");
    Pick(RING);  // a new selection drops the question
    EXPECT_EQ(Child(VN_SELL_CHILD_CONFIRM), 0u);
    Pick(HELMET);
    Click(VN_SELL_CHILD_SELL);
    FrameNotifyParent(Child(VN_SELL_CHILD_CONFIRM), DLG_MSG_NOTIFY_YES, nullptr, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "Transaction(11,gold:0,give:[30x1],gold:10,recv:[])\n");
}

// What asks first besides being worn: customised, one of an equip set's items, or data flag
// 0x10 or 0x20000. Anything else is sold at once.
TEST_F(VnSellTest, CustomisedSetAndFlaggedItemsAreConfirmedFirst) {
    struct Case {
        FakeVnItem ring;
        bool asks;
    };
    const Case cases[] = {
        {{.value = 7, .customized = true}, true}, {{.value = 7, .equipSets = 0x4}, true},
        {{.value = 7, .dataFlags = 0x10}, true},  {{.value = 7, .dataFlags = 0x20000}, true},
        {{.value = 7, .dataFlags = 0x20}, false},
    };
    for (const Case& c : cases) {
        g_fakeVn.items[RING] = c.ring;
        Pick(POTIONS);
        Pick(RING);
        Click(VN_SELL_CHILD_SELL);
        EXPECT_EQ(Child(VN_SELL_CHILD_CONFIRM) != 0, c.asks) << c.ring.dataFlags << c.ring.equipSets;
        const std::string sent = CallLogText(CallLogTake());
        EXPECT_EQ(sent.empty(), c.asks) << sent;
        if (!c.asks) {
            const uint32_t result[] = {CHAR_TRANSACTION_SELL, 0};
            FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)result, nullptr);
        }
    }
}
