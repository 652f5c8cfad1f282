// The party search window over the real party client: which buttons a selected advert shows
// and enables for the leader and for a member, and what advertising sends.
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Party/PtSearchInternal.h"
#include "Game/Ui/Game/Party/PtSearchRules.h"
#include "Game/Ui/Game/Party/PtUtil.h"
#include "PtSearchFixture.h"

namespace {

constexpr uint32_t CHILD_DESCRIPTION = 12, CHILD_PAGES = 14;
constexpr uint32_t PARTY_SEARCH_OPENED = 0x100001AD, PARTY_SEARCH_CLOSED = 0x100001AB;

class PtSearchWindowTest : public PtSearchFixture {
protected:
    uint32_t Window() { return FrameCreate(m_parent, 0, 0, PartySearch, nullptr, nullptr); }
    static uint32_t Parties(uint32_t window) { return CtlPageGetPageFrame(FrameGetChild(window, CHILD_PAGES), 0); }
    // The shown buttons by code, a disabled one marked "-".
    static std::vector<std::string> Buttons(uint32_t window) {
        std::vector<std::string> shown;
        for (uint32_t b = 0; b < PT_SEARCH_BUTTONS; ++b) {
            const uint32_t button = FrameGetChild(window, b);
            if (b == PT_SEARCH_BTN_CLOSE || !FrameIsShown(button)) continue;
            shown.push_back((FrameIsEnabled(button) ? "" : "-") + std::to_string(b));
        }
        return shown;
    }
};

// The leader of two sees join for a party of two (four fit) and join disabled, not hidden,
// for a party of three; a request from the advert offers accept (disabled when over) and
// refuse; a member sees only talk and report, report disabled for another district.
TEST_F(PtSearchWindowTest, SelectedAdvertButtonsFollowSizeLeadershipAndRequests) {
    Mission(1, 4, 4);
    Own({2}, true);
    Advertise({5, 1, 0, 1, 2});
    Advertise({6, 1, 0, 2, 3});
    Advertise({OWN_AD, 2, 0, 3, 2});
    ASSERT_TRUE(m_conn.Receive(0x1df, {OWN_AD}));
    const uint32_t window = Window();
    const uint32_t parties = Parties(window);
    EXPECT_EQ(Buttons(window), (std::vector<std::string>{"5", "8", "9"}));  // advert 5, the first listed
    Pick(parties, 1, 6);
    EXPECT_EQ(Buttons(window), (std::vector<std::string>{"-5", "8", "9"}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {6u, OWN_AD}));
    EXPECT_EQ(Buttons(window), (std::vector<std::string>{"-0", "3", "8", "9"}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {OWN_AD, 6u}));
    EXPECT_EQ(Buttons(window), (std::vector<std::string>{"8", "9"}));  // both asked: nothing more to do
    Pick(parties, 2, OWN_AD);
    EXPECT_EQ(Buttons(window), (std::vector<std::string>{"-8"}));

    ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, 0u}));  // leadership passes on
    Pick(parties, 1, 5);
    EXPECT_EQ(Buttons(window), (std::vector<std::string>{"8", "9"}));
    g_fakePtSearch.district = 7;
    Pick(parties, 1, 6);
    EXPECT_EQ(Buttons(window), (std::vector<std::string>{"8", "-9"}));
}

// Confirming the own advert's text and type again sends nothing; a new type alone sends the
// type change; a new text advertises anew with the shown type.
TEST_F(PtSearchWindowTest, AdvertisingTheSameAdvertSendsNothing) {
    Mission(1, 8, 8);
    Own({}, true);
    Advertise({OWN_AD, 2, 0, 1}, u"Hunt");
    ASSERT_TRUE(m_conn.Receive(0x1df, {OWN_AD}));
    const uint32_t window = Window();
    const uint32_t row = FrameGetChild(window, CHILD_DESCRIPTION);
    ASSERT_TRUE(FrameIsShown(row));
    Sent();
    FrameNotifyParent(row, PT_SEARCH_DESCRIPTION_NOTIFY_CONFIRMED, nullptr, nullptr);
    EXPECT_TRUE(Sent().empty());

    const uint32_t types = FrameGetChild(row, PT_SEARCH_DESCRIPTION_CHILD_TYPE);
    FrameSendMsg(types, CTL_DROP_LIST_MSG_SELECT, (void*)(intptr_t)PtSearchTypeGetOrder(4), nullptr);
    FrameNotifyParent(row, PT_SEARCH_DESCRIPTION_NOTIFY_TYPE, (void*)4, nullptr);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0xae(4)"}));

    CtlEditSetText(FrameGetChild(row, PT_SEARCH_DESCRIPTION_CHILD_EDIT), u"Vanquish");
    FrameNotifyParent(row, PT_SEARCH_DESCRIPTION_NOTIFY_CONFIRMED, nullptr, nullptr);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0xaa(4,Vanquish,0)"}));
}

// The window tells the party window it is open and closed, and opens on the last list used
// when that list can be shown, otherwise on the next one that can.
TEST_F(PtSearchWindowTest, OpensOnTheLastListAndAnnouncesItself) {
    Mission(1, 8, 8);
    Own({}, true);
    std::vector<uint32_t> heard;
    m_harness.On(0, PARTY_SEARCH_OPENED,
                 [&](const FrameMsgHdr*, void*, void*) { heard.push_back(PARTY_SEARCH_OPENED); });
    m_harness.On(0, PARTY_SEARCH_CLOSED,
                 [&](const FrameMsgHdr*, void*, void*) { heard.push_back(PARTY_SEARCH_CLOSED); });
    FrameSubscribeMsg(m_parent, PARTY_SEARCH_OPENED);
    FrameSubscribeMsg(m_parent, PARTY_SEARCH_CLOSED);
    g_fakePtSearch.henchmen = {30, 31};
    PtSearchLastTab() = PT_SEARCH_LIST_HEROES;  // no heroes: the henchmen come next
    uint32_t window = Window();
    EXPECT_EQ(PtSearchLastTab(), (uint32_t)PT_SEARCH_LIST_HENCHMEN);
    FrameDestroy(window);
    EXPECT_EQ(heard, (std::vector<uint32_t>{PARTY_SEARCH_OPENED, PARTY_SEARCH_CLOSED}));

    g_fakePtSearch.henchmen.clear();
    PtSearchLastTab() = PT_SEARCH_LIST_HENCHMEN;  // every page off but parties
    window = Window();
    EXPECT_EQ(PtSearchLastTab(), (uint32_t)PT_SEARCH_LIST_PARTIES);
    FrameDestroy(window);
}

}  // namespace
