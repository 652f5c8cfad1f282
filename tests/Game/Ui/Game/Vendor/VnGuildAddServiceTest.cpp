/*
 * Checks the buy rule as a plain function first, then the same rule through a live page. Open
 * builds the page from masks of offered and owned services, Select and Buy act as the user would,
 * and broadcasts bring gold changes and results. What the page sends out is read from the call
 * log, and the player's gold comes from g_fakeVn.
 */
#include "Game/Ui/Game/Vendor/VnGuildAddService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTip.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The guild service purchase page over the real selectable list: the rows of the offered
// mask, the buy button's rule with its tooltip, and the purchase's round trip.

namespace {

// Returns the tooltip in readable form, or an empty string when the rule wrote none; the count is
// checked first because an empty array holds no terminated text.
std::string Tip(uint32_t service, bool pending, bool owned, uint32_t gold, bool* can) {
    Array<char16_t> tip;
    *can = VnGuildServiceCanBuy(service, pending, owned, gold, &tip);
    return tip.Count() ? FrameTestReadableText(tip.Ptr()) : std::string();
}

class VnGuildAddServiceTest : public testing::Test {
protected:
    void TearDown() override {
        if (m_page) FrameDestroy(m_page);
    }
    // The record is a member, so it stays valid for the page's whole life. Emptying the log keeps
    // calls made during creation out of the later comparisons.
    void Open(uint32_t offered, uint32_t owned) {
        m_record = {CHAR_TRANSACTION_GUILD_ADD_SERVICE, 9, 0, 1, offered, owned};
        m_page = FrameCreate(0, 0, 4, VnGuildAddServiceProc, &m_record, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    // The rows belong to the page inside the view control, so list messages must go there and not
    // to the child itself.
    uint32_t List() const { return CtlViewGetPage(Child(VN_SERVICE_CHILD_LIST)); }
    std::vector<uint32_t> Rows() const {
        std::vector<uint32_t> codes;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(List(), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            const uint32_t sibling = code;
            // Cleared before each request so that a call that finds no further row ends the loop;
            // the code is copied above because the same variable receives the next one.
            frame = 0;
            CtlFrameListGetItem(List(), CTL_FRAME_LIST_AFTER, sibling, &frame, &code);
        }
        return codes;
    }
    uint32_t Row(uint32_t service) const {
        uint32_t frame = 0;
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)service, &frame);
        return frame;
    }
    void Select(uint32_t service) { FrameSendMsg(List(), CTL_FRAME_LIST_MSG_SELECT, (void*)(uintptr_t)service, nullptr); }
    bool CanBuy() const { return FrameIsEnabled(Child(VN_SERVICE_CHILD_BUY)); }
    void Buy() { FrameNotifyParent(Child(VN_SERVICE_CHILD_BUY), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    void Gold(uint32_t gold) {
        // The broadcast carries no amount, so the fake must hold the new gold before it is sent.
        g_fakeVn.gold = gold;
        FrameBroadcastMsg(UI_MSG_VENDOR_GOLD_CHANGED, nullptr, nullptr);
    }

    // Built before SetUp and destroyed after TearDown, so the harness outlives the page.
    VnTestKit m_k;
    VnGuildServiceRecord m_record{};
    uint32_t m_page = 0;
};

}  // namespace

TEST(VnGuildServiceRules, TheBuyButtonsRuleAndItsTooltip) {
    EXPECT_EQ(VnGuildServiceCost(0), 1000u);  // a price, but no name and no description
    EXPECT_EQ(VnGuildServiceDescription(0), 0u);
    EXPECT_EQ(VnGuildServiceName(12), 79112u);
    const struct {
        uint32_t service;
        bool pending, owned;
        uint32_t gold;
        bool can;
        const char* tip;
    } cases[] = {
        {VN_SERVICE_NONE, false, false, 1000000, false, ""},
        {2, true, false, 1000000, false, ""},                // one purchase at a time
        {2, false, true, 1000000, false, "984{988{}}"},      // owned
        {2, false, false, 99999, false, "983{988{},7000{1}}"},  // one gold short: its money text
        {2, false, false, 100000, true, ""},
    };
    // Having no selection or a pending purchase refuses without a tooltip, while ownership and
    // missing gold explain themselves. Service 2 costs 100000, and gold equal to the cost is
    // enough.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        bool can = !c.can;
        EXPECT_EQ(Tip(c.service, c.pending, c.owned, c.gold, &can), c.tip);
        EXPECT_EQ(can, c.can);
    }
}

TEST_F(VnGuildAddServiceTest, RowsFollowTheOfferedBitsWithNoneSelected) {
    g_fakeVn.gold = 1000000;
    // Offered is 0x8205, bits 0, 2, 9 and 15; owned is 0x10004, bits 2 and 16. Rows 0, 2 and 9
    // remain, and only 2 is marked as owned.
    Open(0x8000u | 1u << 9 | 1u << 2 | 1u << 0, 1u << 2 | 0x10000u);  // bits past the table are dropped
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{0, 2, 9}));
    EXPECT_FALSE(CanBuy());
    EXPECT_FALSE(FrameIsShown(Child(VN_SERVICE_CHILD_DETAIL)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Row(2), VN_SERVICE_ROW_CHILD_OWNED)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Row(9), VN_SERVICE_ROW_CHILD_OWNED)));
    Select(2);  // owned
    EXPECT_FALSE(CanBuy());
    EXPECT_TRUE(FrameIsTipActive(Child(VN_SERVICE_CHILD_BUY)));
    EXPECT_TRUE(FrameIsShown(Child(VN_SERVICE_CHILD_DETAIL)));
    Select(9);
    EXPECT_TRUE(CanBuy());
    EXPECT_FALSE(FrameIsTipActive(Child(VN_SERVICE_CHILD_BUY)));
}

TEST_F(VnGuildAddServiceTest, APurchaseRoundTrip) {
    g_fakeVn.gold = 10000;
    Open(1u << 1 | 1u << 9, 0);
    Select(9);  // 10000 gold
    EXPECT_TRUE(CanBuy());
    Gold(9999);
    EXPECT_FALSE(CanBuy());
    Gold(10000);
    Buy();
    EXPECT_EQ(CallLogText(CallLogTake()), "BuyGuildService(9,10000)\n");
    EXPECT_FALSE(CanBuy());
    Gold(50000);  // still pending
    EXPECT_FALSE(CanBuy());
    // The click is sent straight to the page, past the disabled button, so the page's own pending
    // state has to stop it.
    Buy();
    EXPECT_EQ(CallLogText(CallLogTake()), "");

    // A result starts with its kind, then the code; code 3 shows text 1083 and ends the pending
    // state.
    const uint32_t failure[2] = {CHAR_TRANSACTION_GUILD_ADD_SERVICE, 3};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failure, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",5,1083{},modeless)\n");
    EXPECT_TRUE(CanBuy());

    Buy();
    CallLogTake();
    const uint32_t done[1] = {CHAR_TRANSACTION_GUILD_ADD_SERVICE};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ChatLine\n");
    ASSERT_EQ(g_fakeVn.chatLines.size(), 1u);
    EXPECT_EQ(FrameTestReadableText(g_fakeVn.chatLines[0].c_str()), "1834{1002{}}");
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Row(9), VN_SERVICE_ROW_CHILD_OWNED)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Child(VN_SERVICE_CHILD_DETAIL), VN_SERVICE_ROW_CHILD_OWNED)));
    // Gold is still 50000, five times the cost, so the refusal comes from the ownership recorded
    // on success.
    EXPECT_FALSE(CanBuy());
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);  // nothing pending
    EXPECT_EQ(CallLogText(CallLogTake()), "");
}
