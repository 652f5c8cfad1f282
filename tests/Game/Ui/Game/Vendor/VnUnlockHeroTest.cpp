/*
 * Drives the hero unlock page from outside, through the messages and notifications it would get in
 * play, and reads the result back from its child frames. The fixture creates the page, broadcasts
 * offers built as raw words, selects rows in the inner list and then checks text, colour and
 * enabled state. The fake's points and the call log are shared with the page, so a test changes
 * the points through the fake and empties the log before the step it wants to observe.
 */
#include "Game/Ui/Game/Vendor/VnUnlockHero.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The hero unlock page over the real selectable list: the server's offers, the price line and
// the unlock button by the points, and the unlock's round trip.

namespace {

// Takes the first hero from 1 up whose cost lies on the wanted side of 100000. A miss marks the
// test as failed but still returns a number, so the caller runs on.
uint32_t HeroCosting(bool cheap) {
    for (uint32_t hero = 1; hero < HEROES; ++hero)
        if ((ConstHeroGetClientData(hero)->cost < 100000) == cheap) return hero;
    ADD_FAILURE() << "no such hero";
    return 1;
}

class VnUnlockHeroTest : public testing::Test {
protected:
    void TearDown() override {
        // A test that never called Open has no page. The kit is a member and outlives TearDown, so
        // the page is destroyed while the fakes still stand.
        if (m_page) FrameDestroy(m_page);
    }
    void Open() {
        m_page = FrameCreate(0, 0, 4, VnUnlockHeroProc, &m_record, nullptr);
        // Drops the calls made by the creation itself, so that later comparisons of the log can be
        // exact.
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    uint32_t List() const { return CtlViewGetPage(Child(VN_HERO_CHILD_LIST)); }
    // Lays the offers back to back, VN_HERO_OFFER_WORDS words for each hero, with the words not
    // set here left at 0. The note points into a local vector, so its data lasts only until Offer
    // returns.
    void Offer(std::vector<std::pair<uint32_t, uint32_t>> heroes) {  // hero, flags
        std::vector<uint32_t> words;
        for (auto [hero, flags] : heroes) {
            std::vector<uint32_t> offer(VN_HERO_OFFER_WORDS, 0);
            offer[0] = hero;
            offer[3] = 2;
            offer[5] = 1000 + hero;  // the figure's geometry
            offer[6] = 2000 + hero;  // and skeleton
            offer[17] = flags;
            words.insert(words.end(), offer.begin(), offer.end());
        }
        CharCliNoteList note = {0, (uint32_t)heroes.size(), words.data()};
        FrameBroadcastMsg(UI_MSG_VENDOR_HERO_OFFERS, &note, nullptr);
    }
    void Select(uint32_t hero) { FrameSendMsg(List(), CTL_FRAME_LIST_MSG_SELECT, (void*)(uintptr_t)hero, nullptr); }
    // The result is 0 for a hero without a row, which the tests use to see whether an offer was
    // taken in.
    uint32_t Row(uint32_t hero) const {
        uint32_t frame = 0;
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)hero, &frame);
        return frame;
    }
    bool CanUnlock() const { return FrameIsEnabled(Child(VN_HERO_CHILD_UNLOCK)); }
    void Points(uint32_t points) {
        // The fake must change before the broadcast, because the page compares the new points with
        // the cost when the message arrives.
        g_fakeVn.points = points;
        FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)11, nullptr);
    }

    VnTestKit m_k;
    VnServiceRecord m_record{CHAR_TRANSACTION_UNLOCK_HERO, 9, 0, 1};
    uint32_t m_page = 0;
};

}  // namespace

TEST_F(VnUnlockHeroTest, PointsReachingTheCostEnableTheUnlockAtOnce) {
    const uint32_t hero = HeroCosting(true), cost = ConstHeroGetClientData(hero)->cost;
    Open();
    Offer({{hero, 0}, {HEROES, 0}, {0, 0}});  // heroes past the table are left out
    ASSERT_TRUE(Row(hero));
    EXPECT_FALSE(Row(HEROES));
    EXPECT_FALSE(FrameIsShown(Child(VN_HERO_CHILD_PRICE)));
    Select(hero);  // a hero past the bits seen so far is locked
    EXPECT_TRUE(FrameIsShown(Child(VN_HERO_CHILD_PRICE)));
    EXPECT_EQ(VnCodedText(Child(VN_HERO_CHILD_PRICE)), "54516{" + std::to_string(cost) + "}");
    EXPECT_EQ(VnTextColor(Child(VN_HERO_CHILD_PRICE)), 0xFFFC423Bu);
    EXPECT_FALSE(CanUnlock());
    // Points equal to the cost are enough: the comparison includes equality. No new selection is
    // made, so the message alone updates the button, the price line and the row.
    Points(cost);
    EXPECT_TRUE(CanUnlock());
    EXPECT_EQ(VnTextColor(Child(VN_HERO_CHILD_PRICE)), 0xFFF0F0F0u);
    EXPECT_EQ(VnTextColor(FrameGetChild(Row(hero), VN_HERO_ENTRY_CHILD_PRICE)), 0xFFF0F0F0u);
}

TEST_F(VnUnlockHeroTest, AnUnlockRoundTripAndAnOfferedUnlockedHero) {
    const uint32_t hero = HeroCosting(true), owned = hero + 1;
    // HeroCosting(true) keeps the cost below 100000, so with these points a disabled button is
    // never due to a lack of points.
    g_fakeVn.points = 999999;
    Open();
    Offer({{hero, 0}, {owned, VN_HERO_FLAG_UNLOCKED}});
    Select(owned);
    EXPECT_FALSE(CanUnlock());
    EXPECT_EQ(VnCodedText(FrameGetChild(Row(owned), VN_HERO_ENTRY_CHILD_PRICE)), "1076{}");
    EXPECT_EQ(VnTextColor(Child(VN_HERO_CHILD_PRICE)), 0xFFA0A0A0u);

    Select(hero);
    FrameNotifyParent(Child(VN_HERO_CHILD_UNLOCK), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    // The choice carries the hero in its low bits: hero 5 would give 0x0E000005, logged as
    // 234881029.
    EXPECT_EQ(CallLogText(CallLogTake()), "DialogChoice(" + std::to_string(0x0E000000 | hero) + ")\n");
    EXPECT_FALSE(CanUnlock());
    // The first word names the transaction kind and matches the page's own record; the failure
    // gives the button back so the player can try again.
    const uint32_t failure[2] = {CHAR_TRANSACTION_UNLOCK_HERO, 6};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failure, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",6,1086{},modeless)\n");
    EXPECT_TRUE(CanUnlock());
    FrameNotifyParent(Child(VN_HERO_CHILD_UNLOCK), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    const uint32_t done[1] = {CHAR_TRANSACTION_UNLOCK_HERO};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);
    // Unlike a failure, success leaves the button disabled, because the hero now counts as
    // unlocked. The row takes the same text as one offered with the unlocked flag, without a new
    // offer.
    EXPECT_FALSE(CanUnlock());
    EXPECT_EQ(VnCodedText(FrameGetChild(Row(hero), VN_HERO_ENTRY_CHILD_PRICE)), "1076{}");
}

TEST_F(VnUnlockHeroTest, TheSelectedHeroIsShownAsItsFigure) {
    const uint32_t hero = HeroCosting(true), other = hero + 1;
    Open();
    Offer({{hero, 0}, {other, 0}});
    EXPECT_FALSE(FrameIsShown(Child(VN_HERO_CHILD_DETAIL_DOLL)));
    // Selecting another hero first shows that every selection hands over its own figure, not just
    // the first.
    Select(other);
    Select(hero);
    EXPECT_TRUE(FrameIsShown(Child(VN_HERO_CHILD_DETAIL_DOLL)));
    // The pairs hold the skeleton first and the geometry second, the reverse of offer words 5 and
    // 6: hero 3 would give {2003, 1003}.
    const std::vector<std::pair<uint32_t, uint32_t>> shown = {{2000 + other, 1000 + other}, {2000 + hero, 1000 + hero}};
    EXPECT_EQ(g_fakeVn.creatureModels, shown);
    FrameSendMsg(List(), CTL_FRAME_LIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(Child(VN_HERO_CHILD_DETAIL_DOLL)));
}
