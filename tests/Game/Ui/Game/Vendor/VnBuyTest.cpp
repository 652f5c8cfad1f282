#include "Game/Ui/Game/Vendor/VnBuy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnQuantity.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The merchant's buy page over knobs for the items and the purse, with stand-ins for the
// view's gold figures (their amounts kept) and item picture: quantities and prices, the buy's
// round trip and the list's selection.

namespace {

std::map<uint32_t, uint32_t> s_amounts;  // gold figure frame -> amount shown

void StandInGoldProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == VN_GOLD_MSG_SET_AMOUNT) {
        s_amounts[hdr->frameId] = (uint32_t)(uintptr_t)p1;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

constexpr uint32_t SWORD = 21, ARROWS = 22, FREE = 23, PRICEY = 24;
constexpr uint32_t STACKING = 0x80000;

class VnBuyTest : public testing::Test {
protected:
    void SetUp() override {
        const VnItemControls controls = {nullptr, nullptr, StandInGoldProc, nullptr};
        VnSetItemControls(&controls);
        s_amounts.clear();
        g_fakeVn.items[SWORD] = {.value = 50};
        g_fakeVn.items[ARROWS] = {.value = 2, .dataFlags = STACKING};
        g_fakeVn.items[FREE] = {.value = 0};
        g_fakeVn.items[PRICEY] = {.value = 0x7FFFFFFF};
        g_fakeVn.gold = 1000;
    }
    void TearDown() override {
        if (m_page) FrameDestroy(m_page);
        VnSetItemControls(nullptr);
    }
    void Open(std::vector<uint32_t> goods, float factor = 1.0f) {
        m_goods = goods;
        m_offer = {CHAR_TRANSACTION_BUY, 9, 0, 1, {}, m_goods.data(), nullptr, 0};
        std::memcpy(&m_offer.words[0], &factor, sizeof(factor));
        m_offer.words[1] = (uint32_t)m_goods.size();
        m_page = FrameCreate(0, 0, 4, VnBuyProc, &m_offer, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    uint32_t List() const { return CtlViewGetPage(Child(VN_BUY_CHILD_LIST)); }
    uint32_t Detail() const { return Child(VN_BUY_CHILD_DETAIL); }
    uint32_t Quantity() const { return FrameGetChild(Detail(), VN_BUY_ITEM_CHILD_QUANTITY); }
    uint32_t Price() const { return s_amounts[FrameGetChild(Detail(), VN_BUY_ITEM_CHILD_GOLD)]; }
    void Select(uint32_t item) { CtlFrameListSelect(List(), item); }
    void SetQuantity(uint32_t value) {
        FrameSendMsg(Quantity(), VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)value, nullptr);
        FrameNotifyParent(Quantity(), VN_QUANTITY_NOTIFY_VALUE, (void*)(uintptr_t)value, nullptr);
    }
    bool CanBuy() const { return FrameIsEnabled(Child(VN_BUY_CHILD_BUY)); }
    void Click(uint32_t code) { FrameNotifyParent(Child(code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    uint32_t Max() {
        FrameSendMsg(Quantity(), VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)0xFFFFFFFF, nullptr);
        const uint32_t max = VnQuantityGetValue(Quantity());
        FrameSendMsg(Quantity(), VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)1, nullptr);
        return max;
    }

    VnTestKit m_k;
    std::vector<uint32_t> m_goods;
    CharCliNoteCombat m_offer{};
    uint32_t m_page = 0;
};

}  // namespace

// The list selects its first row as it fills; losing the selection hides the detail.
TEST_F(VnBuyTest, TheGoodsAreListedInOfferOrderAndTheDetailFollowsTheSelection) {
    Open({ARROWS, SWORD, ARROWS});
    uint32_t first = 0, last = 0, firstCode = 0, lastCode = 0;
    CtlFrameListGetItem(List(), CTL_FRAME_LIST_FIRST, 0, &first, &firstCode);
    CtlFrameListGetItem(List(), CTL_FRAME_LIST_LAST, 0, &last, &lastCode);
    EXPECT_EQ(firstCode, ARROWS);
    EXPECT_EQ(lastCode, ARROWS);
    EXPECT_NE(first, last);  // the same good twice: two rows
    EXPECT_EQ(VnItemGetItemId(last), ARROWS);
    EXPECT_NE(CtlFrameListGetItemFrameId(List(), SWORD), 0u);
    EXPECT_TRUE(FrameIsShown(Detail()));
    EXPECT_EQ(VnItemGetItemId(Detail()), ARROWS);
    CtlFrameListClearSelection(List());
    EXPECT_FALSE(FrameIsShown(Detail()));
    EXPECT_FALSE(CanBuy());
    Select(SWORD);
    EXPECT_TRUE(FrameIsShown(Detail()));
    EXPECT_EQ(VnItemGetItemId(Detail()), SWORD);
    EXPECT_TRUE(CanBuy());
}

// The goods come from the server: one the item client does not hold gets no row.
TEST_F(VnBuyTest, AGoodTheItemClientDoesNotHoldIsLeftOut) {
    g_fakeVn.unknownItems = {PRICEY};
    Open({SWORD, PRICEY, ARROWS});
    EXPECT_EQ(CtlFrameListGetItemFrameId(List(), PRICEY), 0u);
    EXPECT_NE(CtlFrameListGetItemFrameId(List(), SWORD), 0u);
    EXPECT_NE(CtlFrameListGetItemFrameId(List(), ARROWS), 0u);
}

// The maximum: what the purse buys, then 10 or 250 for stacking goods; free goods take the cap
// whatever the purse; less than one unit hides the quantity and disables Buy.
TEST_F(VnBuyTest, QuantitiesAreCappedByThePurseAndTheKindOfGood) {
    struct Case {
        uint32_t item, gold;
        float factor;
        uint32_t max;
        bool shown, canBuy;
    } cases[] = {
        {SWORD, 1000, 1.0f, 10, true, true},          // 100 a unit: 10 affordable, cap 10
        {SWORD, 350, 1.0f, 3, true, true},            // 3 units
        {SWORD, 99, 1.0f, 1, false, false},           // under one unit
        {ARROWS, 1000, 1.0f, 250, true, true},        // 4 a unit, stacking: cap 250
        {ARROWS, 100, 1.5f, 16, true, true},          // 6 a unit at the merchant's factor
        {FREE, 0, 1.0f, 10, true, true},              // value 0 costs 0 with an empty purse
        {PRICEY, 0xFFFFFFFF, 2.0f, 1, false, false},  // a unit past 32 bits is never affordable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " with " + std::to_string(c.gold));
        g_fakeVn.gold = c.gold;
        Open({c.item}, c.factor);
        Select(c.item);
        EXPECT_EQ(Max(), c.max);
        EXPECT_EQ(FrameIsShown(Quantity()), c.shown);
        EXPECT_EQ(CanBuy(), c.canBuy);
        FrameDestroy(m_page);
        m_page = 0;
    }
}

TEST_F(VnBuyTest, ABuyIsSentOnceAndSettledByTheServersAnswer) {
    Open({ARROWS});
    Select(ARROWS);
    SetQuantity(25);
    EXPECT_EQ(Price(), 100u);
    Click(VN_BUY_CHILD_BUY);
    EXPECT_EQ(CallLogText(CallLogTake()), "Transaction(1,gold:100,give:[],gold:0,recv:[22x25])\n");
    EXPECT_FALSE(CanBuy());  // until the answer
    Click(VN_BUY_CHILD_BUY);
    EXPECT_EQ(CallLogText(CallLogTake()), "");

    const uint32_t otherKind[] = {CHAR_TRANSACTION_SELL, 3};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)otherKind, nullptr);
    EXPECT_FALSE(CanBuy());
    const uint32_t failed[] = {CHAR_TRANSACTION_BUY, 3};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failed, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",7,1083{},modeless)\n");
    EXPECT_TRUE(CanBuy());

    Click(VN_BUY_CHILD_BUY);
    CallLogTake();
    const uint32_t done[] = {CHAR_TRANSACTION_BUY};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);  // none pending: ignored
    EXPECT_EQ(CallLogText(CallLogTake()), "Sound(144759)\n");
    EXPECT_TRUE(CanBuy());
}

TEST_F(VnBuyTest, AGoldChangeRecapsWithoutResettingTheQuantity) {
    Open({SWORD});
    Select(SWORD);
    SetQuantity(8);
    EXPECT_EQ(Price(), 800u);
    g_fakeVn.gold = 500;
    FrameBroadcastMsg(UI_MSG_VENDOR_GOLD_CHANGED, nullptr, nullptr);
    EXPECT_EQ(VnQuantityGetValue(Quantity()), 5u);  // clamped, not back to 1
    EXPECT_EQ(Price(), 500u);
    EXPECT_TRUE(CanBuy());
    g_fakeVn.gold = 50;
    FrameBroadcastMsg(UI_MSG_VENDOR_GOLD_CHANGED, nullptr, nullptr);
    EXPECT_FALSE(CanBuy());
    Click(VN_BUY_CHILD_BUY);  // a click already under way sends nothing unaffordable
    EXPECT_EQ(CallLogText(CallLogTake()), "");
}

TEST_F(VnBuyTest, ADoubleClickBuysTheSelection) {
    Open({SWORD});
    Select(SWORD);
    const uint32_t row = CtlFrameListGetItemFrameId(List(), SWORD);
    FrameNotifyParent(row, VN_ITEM_NOTIFY_DOUBLE_CLICK, nullptr, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "Transaction(1,gold:100,give:[],gold:0,recv:[21x1])\n");
}
