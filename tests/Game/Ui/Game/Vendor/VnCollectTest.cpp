#include "Game/Ui/Game/Vendor/VnCollect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The collector's page over knobs for the carried items: which stacks count as the trophy,
// what is missing as they change, which stacks an exchange hands over, and its round trip.

namespace {

constexpr uint32_t OWNER = 1, TROPHY = 50, REWARD = 60, OTHER_REWARD = 61, KEY = 77, LOOT_DEF = 0x40;

class VnCollectTest : public testing::Test {
protected:
    void SetUp() override {
        g_fakeVn.owner = OWNER;
        g_fakeVn.items[TROPHY] = {.quantity = 5, .dataFlags = LOOT_DEF, .key = KEY};
        g_fakeVn.items[REWARD] = {};
        g_fakeVn.items[OTHER_REWARD] = {};
    }
    void TearDown() override {
        if (m_page) FrameDestroy(m_page);
    }
    // A trophy stack: the trophy's key of its kind (a loot definition).
    static void Stack(uint32_t id, uint32_t quantity, uint32_t flags = LOOT_DEF, uint32_t key = KEY) {
        g_fakeVn.items[id] = {.quantity = quantity, .dataFlags = flags, .key = key};
        g_fakeVn.carried.push_back(id);
    }
    void Open(uint32_t trophy) {
        m_offer = {CHAR_TRANSACTION_COLLECT, 9, 0, 1, {0, 2}, m_rewards, nullptr, trophy};
        m_page = FrameCreate(0, 0, 4, VnCollectProc, &m_offer, nullptr);
        CallLogTake();
    }
    static std::string Sent() { return CallLogText(CallLogTake()); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    bool CanExchange() const { return FrameIsEnabled(Child(VN_COLLECT_CHILD_EXCHANGE)); }
    bool Missing() const { return FrameIsShown(Child(VN_COLLECT_CHILD_MISSING)); }
    void Exchange() { FrameNotifyParent(Child(VN_COLLECT_CHILD_EXCHANGE), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    static void Broadcast(uint32_t msg, std::vector<uint32_t> words) { FrameBroadcastMsg(msg, words.data(), nullptr); }

    VnTestKit m_k;
    const uint32_t m_rewards[2] = {REWARD, OTHER_REWARD};
    CharCliNoteCombat m_offer{};
    uint32_t m_page = 0;
};

}  // namespace

// Five needed from stacks of 3, 1 and 4: the smallest first, the last one only in part. A stack
// with the same key of the other kind is no trophy.
TEST_F(VnCollectTest, TheSmallestStacksGoFirst) {
    Stack(51, 3);
    Stack(52, 1);
    Stack(53, 4);
    Stack(54, 9, 0);  // an item definition's key
    Open(TROPHY);
    EXPECT_EQ(VnItemGetItemId(Child(VN_COLLECT_CHILD_DETAIL)), REWARD);
    EXPECT_FALSE(Missing());
    ASSERT_TRUE(CanExchange());
    Exchange();
    EXPECT_EQ(Sent(), "Transaction(2,gold:0,give:[52x1,51x3,53x1],gold:0,recv:[60])\n");
    EXPECT_FALSE(CanExchange());  // until the answer
    Broadcast(UI_MSG_VENDOR_TRANSACTION_FAILED, {CHAR_TRANSACTION_COLLECT, 5});
    EXPECT_EQ(Sent().rfind("ErrorBox(" + std::to_string(m_page) + ",8,", 0), 0u);
    EXPECT_TRUE(CanExchange());
    Exchange();
    CallLogTake();
    Broadcast(UI_MSG_VENDOR_TRANSACTION_DONE, {CHAR_TRANSACTION_COLLECT});
    EXPECT_EQ(Sent(), "Sound(144760)\n");
}

// Short of trophies, the page says how many are missing; a stack growing, arriving or leaving
// changes that and the exchange button.
TEST_F(VnCollectTest, TheTrophyStacksAreFollowed) {
    Stack(51, 2);
    Open(TROPHY);
    EXPECT_TRUE(Missing());
    EXPECT_EQ(VnCodedText(Child(VN_COLLECT_CHILD_MISSING)), "969{3,5050{}}");  // 3 of the trophy missing
    EXPECT_FALSE(CanExchange());
    g_fakeVn.items[51].quantity = 5;
    Broadcast(UI_MSG_VENDOR_ITEM_CHANGED, {51});
    EXPECT_FALSE(Missing());
    EXPECT_TRUE(CanExchange());
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_REMOVED, {OWNER, 51, 0});
    EXPECT_TRUE(Missing());
    EXPECT_FALSE(CanExchange());
    g_fakeVn.items[55] = {.quantity = 6, .dataFlags = LOOT_DEF, .key = KEY};
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_ADDED, {OWNER, 55, 7});  // no bag: not carried
    EXPECT_FALSE(CanExchange());
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_ADDED, {OWNER, 55, 1});
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_ADDED, {OWNER, 55, 1});  // told twice, counted once
    EXPECT_TRUE(CanExchange());
    Exchange();
    EXPECT_EQ(Sent(), "Transaction(2,gold:0,give:[55x5],gold:0,recv:[60])\n");
}

TEST_F(VnCollectTest, WithoutATrophyARewardIsFree) {
    Open(0);
    EXPECT_EQ(Child(VN_COLLECT_CHILD_TROPHY), 0u);
    EXPECT_EQ(Child(VN_COLLECT_CHILD_NEEDED), 0u);
    CtlFrameListSelect(CtlViewGetPage(Child(VN_COLLECT_CHILD_LIST)), OTHER_REWARD);
    ASSERT_TRUE(CanExchange());
    Exchange();
    EXPECT_EQ(Sent(), "Transaction(2,gold:0,give:[],gold:0,recv:[61])\n");
}

// One transaction carries at most 16 stacks: more shows text 976 and sends nothing.
TEST_F(VnCollectTest, SeventeenStacksAreRefusedHere) {
    g_fakeVn.items[TROPHY].quantity = 17;
    for (uint32_t i = 0; i < 17; ++i) Stack(100 + i, 1);
    Open(TROPHY);
    ASSERT_TRUE(CanExchange());
    Exchange();
    EXPECT_EQ(Sent(), "ErrorBox(" + std::to_string(m_page) + ",8,976{},modeless)\n");
    Broadcast(UI_MSG_VENDOR_BAG_ITEM_REMOVED, {OWNER, 116, 0});
    g_fakeVn.items[100].quantity = 2;  // 16 stacks now cover it
    Broadcast(UI_MSG_VENDOR_ITEM_CHANGED, {100});
    Exchange();
    EXPECT_NE(Sent().find("Transaction(2,"), std::string::npos);
}

// A trophy the item client cannot key (unknown here) matches nothing and is never enough.
TEST_F(VnCollectTest, ATrophyWithoutAKeyIsNeverCollected) {
    g_fakeVn.items[TROPHY].key = 0;
    Stack(51, 9);
    Open(TROPHY);
    EXPECT_FALSE(Missing());
    EXPECT_FALSE(CanExchange());
    Exchange();
    EXPECT_EQ(Sent(), "");
}
