/*
 * Drives the display by frame messages and reads back its text child's coded text and colour and
 * its answer on affordability. Points live in the fake reads, so a change there shows only after a
 * stat broadcast. The payable rule is also checked as a plain function, without a frame.
 */
#include "Game/Ui/Game/Vendor/VnRewardPoints.h"

#include <gtest/gtest.h>

#include "Game/Char/Cli/CharCliNotice.h"
#include "VnTestKit.h"

// The reward points display: its texts and colours, whether a price can be paid, and stat 11.

namespace {

// Holds just the frame id and does not own the frame, so a test destroys it explicitly.
struct Display {
    uint32_t frame;
    uint32_t Text() const { return FrameGetChild(frame, REWARD_POINTS_CHILD_TEXT); }
    uint32_t CanAfford() const {
        // 7 is neither answer, so a message nobody handles cannot pass for 0 or 1.
        uint32_t out = 7;
        FrameSendMsg(frame, REWARD_POINTS_MSG_CAN_AFFORD, nullptr, &out);
        return out;
    }
};

Display Create(uint32_t style) { return {FrameCreate(0, style, 3, VnRewardPointsProc, nullptr, nullptr)}; }

// The stat number itself travels in the pointer argument; it is not an address.
void StatChanged(uint32_t stat) { FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)stat, nullptr); }

}  // namespace

TEST(VnRewardPoints, PayableRule) {
    // The kind counts as well as the price: at price 0, kind 0 is payable with 0 points while kind
    // 4 is refused with 5000.
    struct Case {
        uint32_t kind, price, points;
        bool payable;
    } cases[] = {
        {2, 1000, 1000, true},  // equal is enough
        {2, 1000, 999, false}, {0, 0, 0, true},
        {3, 3000, 5000, true}, {4, 0, 5000, false},  // nothing to price is never payable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.price));
        EXPECT_EQ(VnRewardPointsPayable(c.kind, c.price, c.points), c.payable);
    }
}

TEST(VnRewardPoints, PriceTextsAndColours) {
    VnTestKit k;
    g_fakeVn.points = 1500;
    const Display d = Create(REWARD_POINTS_STYLE_COLORED);
    // With no kind or price sent yet, the text has no number and the answer is no, although 1500
    // points are held.
    EXPECT_EQ(VnCodedText(d.Text()), "3{}");
    EXPECT_EQ(d.CanAfford(), 0u);
    EXPECT_EQ(VnTextColor(d.Text()), REWARD_POINTS_COLOR_SHORT);

    FrameSendMsg(d.frame, REWARD_POINTS_MSG_SET_KIND, (void*)2, nullptr);
    FrameSendMsg(d.frame, REWARD_POINTS_MSG_SET_PRICE, (void*)1000, nullptr);
    EXPECT_EQ(VnCodedText(d.Text()), "1081{1000}");
    EXPECT_EQ(d.CanAfford(), 1u);
    EXPECT_EQ(VnTextColor(d.Text()), REWARD_POINTS_COLOR_PAYABLE);

    // The kind selects the text, 1081 for 2 and 1075 for 0; 3000 is beyond the 1500 points held.
    FrameSendMsg(d.frame, REWARD_POINTS_MSG_SET_KIND, (void*)0, nullptr);
    FrameSendMsg(d.frame, REWARD_POINTS_MSG_SET_PRICE, (void*)3000, nullptr);
    EXPECT_EQ(VnCodedText(d.Text()), "1075{3000}");
    EXPECT_EQ(VnTextColor(d.Text()), REWARD_POINTS_COLOR_SHORT);

    // Only stat 11 recolours: another stat leaves the colour though the points rose.
    g_fakeVn.points = 3000;
    StatChanged(10);
    EXPECT_EQ(VnTextColor(d.Text()), REWARD_POINTS_COLOR_SHORT);
    StatChanged(11);
    EXPECT_EQ(VnTextColor(d.Text()), REWARD_POINTS_COLOR_PAYABLE);
    EXPECT_EQ(d.CanAfford(), 1u);
    FrameDestroy(d.frame);
}

TEST(VnRewardPoints, AnUncolouredPriceStaysPlain) {
    VnTestKit k;
    const Display d = Create(0);
    FrameSendMsg(d.frame, REWARD_POINTS_MSG_SET_KIND, (void*)3, nullptr);
    FrameSendMsg(d.frame, REWARD_POINTS_MSG_SET_PRICE, (void*)3000, nullptr);
    EXPECT_EQ(d.CanAfford(), 0u);
    // Without the coloured style the text keeps the payable colour even though the answer is no.
    EXPECT_EQ(VnTextColor(d.Text()), REWARD_POINTS_COLOR_PAYABLE);
    FrameDestroy(d.frame);
}

TEST(VnRewardPoints, PointsFollowStat11) {
    VnTestKit k;
    const Display d = Create(REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL | REWARD_POINTS_STYLE_COLORED);
    EXPECT_EQ(VnCodedText(d.Text()), "1070{0}");
    EXPECT_EQ(VnTextColor(d.Text()), REWARD_POINTS_COLOR_SHORT);
    // The broadcast carries no amount, so the new points must be in the fake before stat 11 makes
    // the display read them.
    g_fakeVn.points = 250;
    StatChanged(3);
    EXPECT_EQ(VnCodedText(d.Text()), "1070{0}");
    StatChanged(11);
    EXPECT_EQ(VnCodedText(d.Text()), "1070{250}");
    EXPECT_EQ(VnTextColor(d.Text()), REWARD_POINTS_COLOR_PAYABLE);
    FrameDestroy(d.frame);
}

TEST(VnRewardPointsDeath, APointsDisplayIsNeverAskedForAPrice) {
    // The block runs in a child process, so its kit and frame never exist in this one; the quoted
    // text must appear in the child's error output.
    EXPECT_DEATH(
        {
            VnTestKit k;
            const Display d = Create(REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL);
            d.CanAfford();
        },
        "REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL");
}
