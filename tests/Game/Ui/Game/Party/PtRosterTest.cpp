// The party roster on the frame system, fed by the real party client through its protocol
// (a connection without a socket) and by notices broadcast as the party client posts them.
#include "Game/Ui/Game/Party/PtRoster.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Game/Ui/Game/Party/PtPartyEntry.h"
#include "PtUiFixture.h"
#include "support/CallLog.h"

namespace {

using PtRosterTest = PtUiFixture;

TEST_F(PtRosterTest, ParentHearsEmptyAndNonEmptyOncePerChange) {
    Own({1});
    const uint32_t roster = Roster(0);
    EXPECT_EQ(Take(), (std::vector<Told>{{7, 1}}));
    ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, 2u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x1bf, {OWN_PARTY, 50u, u"Hench", 0u, 0u}));
    EXPECT_NE(Listed(roster, PT_ROSTER_LIST_PLAYERS, 2), 0u);
    EXPECT_NE(Listed(roster, PT_ROSTER_LIST_HENCHMEN, 50), 0u);
    ASSERT_TRUE(m_conn.Receive(0x1c1, {OWN_PARTY}));  // every henchman dismissed
    EXPECT_EQ(Listed(roster, PT_ROSTER_LIST_HENCHMEN, 50), 0u);
    uint32_t gone[] = {0, 2};
    FrameBroadcastMsg(0x10000128, gone, nullptr);
    EXPECT_EQ(Take(), std::vector<Told>{});
    gone[1] = 1;
    FrameBroadcastMsg(0x10000128, gone, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{7, 0}}));
    uint32_t changed = 0;
    FrameSendMsg(roster, PT_ROSTER_MSG_CHANGED, nullptr, &changed);
    EXPECT_EQ(changed, 1u);
    FrameSendMsg(roster, PT_ROSTER_MSG_CHANGED, nullptr, &changed);
    EXPECT_EQ(changed, 0u);  // read and cleared
}

// The server may announce a member twice or remove one never announced: neither may change
// the counts (the parent would hear of emptiness too early or never).
TEST_F(PtRosterTest, RepeatedAddAndExtraRemovalChangeNothing) {
    Own({1});
    const uint32_t roster = Roster(0);
    Take();
    RowNote again = {0, PartyCliGetPlayer(0, 0)};
    FrameBroadcastMsg(0x10000123, &again, nullptr);
    uint32_t unknown[] = {0, 77};
    FrameBroadcastMsg(0x10000128, unknown, nullptr);
    FrameBroadcastMsg(0x1000011C, unknown, nullptr);
    FrameBroadcastMsg(0x1000013C, unknown, nullptr);
    EXPECT_EQ(Take(), std::vector<Told>{});
    uint32_t last[] = {0, 1};
    FrameBroadcastMsg(0x10000128, last, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{7, 0}}));
    FrameBroadcastMsg(0x10000128, last, nullptr);  // once more
    EXPECT_EQ(Take(), std::vector<Told>{});
    EXPECT_EQ(Listed(roster, PT_ROSTER_LIST_PLAYERS, 1), 0u);
}

TEST_F(PtRosterTest, NoticesOfAnotherPartyAreIgnored) {
    Own({1});
    Build(7, {20});
    const uint32_t roster = Roster(7);
    Take();
    ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, 2u, 0u}));
    uint32_t own[] = {0, 20};
    FrameBroadcastMsg(0x10000128, own, nullptr);
    EXPECT_EQ(Listed(roster, PT_ROSTER_LIST_PLAYERS, 2), 0u);
    EXPECT_NE(Listed(roster, PT_ROSTER_LIST_PLAYERS, 20), 0u);
    EXPECT_EQ(Take(), std::vector<Told>{});
}

TEST_F(PtRosterTest, TeamAgentMovesToOwnListWhenItsOwnerIsKnown) {
    Own({1});
    const uint32_t roster = Roster(0);
    uint32_t agent = 300;
    RowNote added = {0, &agent};
    FrameBroadcastMsg(0x1000013B, &added, nullptr);
    const uint32_t entry = Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, 300);
    ASSERT_NE(entry, 0u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(roster, PT_ROSTER_HEADER_OTHER_AGENTS)));
    g_fakePt.ownAgents = {300};
    FrameNotifyParent(entry, PT_ENTRY_NOTIFY_OWNER_KNOWN, (void*)(uintptr_t)300, nullptr);
    EXPECT_EQ(Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, 300), 0u);
    EXPECT_NE(Listed(roster, PT_ROSTER_LIST_OWN_AGENTS, 300), 0u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(roster, PT_ROSTER_HEADER_OTHER_AGENTS)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(roster, PT_ROSTER_HEADER_OWN_AGENTS)));
    FrameBroadcastMsg(0x1000013B, &added, nullptr);  // announced again
    EXPECT_EQ(Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, 300), 0u);
}

// Answering invitations: the first is selected at once, and a removed selected one hands the
// selection to its neighbour, the next before the previous.
TEST_F(PtRosterTest, RemovedSelectedInvitationSelectsItsNeighbour) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Own({1});
    for (uint32_t party : {7u, 8u, 9u}) Build(party, {party * 10});
    ASSERT_TRUE(m_conn.Receive(0x1c5, {7u}));
    const uint32_t roster = Roster(0, PT_ROSTER_STYLE_INCOMING_INVITES_ONLY);
    EXPECT_EQ(Take(), (std::vector<Told>{{7, 1}, {8, 7}}));
    ASSERT_TRUE(m_conn.Receive(0x1c5, {8u}));
    ASSERT_TRUE(m_conn.Receive(0x1c5, {9u}));
    EXPECT_EQ(Take(), std::vector<Told>{});
    const PtSelection ask = {MEMBER_TYPE_INVITE_IN, 1, 8};
    FrameNotifyParent(Listed(roster, PT_ROSTER_LIST_INVITES_IN, 8), PT_ENTRY_NOTIFY_SELECT, (void*)&ask, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{8, 8}}));
    uint32_t ended[] = {8, 0};
    FrameBroadcastMsg(0x10000131, ended, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{8, 9}}));
    ended[0] = 9;
    FrameBroadcastMsg(0x10000131, ended, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{8, 7}}));
    ended[0] = 7;
    FrameBroadcastMsg(0x10000131, ended, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{8, 0}, {7, 0}}));
    PtSelection selection = {1, 1, 1};
    FrameSendMsg(roster, PT_ROSTER_MSG_SELECTION, nullptr, &selection);
    EXPECT_EQ(selection.valid, 0u);
}

}  // namespace

namespace {

// An invited party's entry counts its members only from two on, and follows its party.
TEST_F(PtRosterTest, PartyEntryCountsFromTwoMembers) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Own({1});
    Build(7, {20});
    ASSERT_TRUE(m_conn.Receive(0x1c4, {7u}));
    const uint32_t roster = Roster(0);
    const uint32_t entry = Listed(roster, PT_ROSTER_LIST_INVITES_OUT, 7);
    ASSERT_NE(entry, 0u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(entry, 2)));
    ASSERT_TRUE(m_conn.Receive(0x1cb, {7u, 21u, 0u}));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(entry, 2)));
}

}  // namespace

namespace {

// The tip lists each player with the heroes it owns, then the henchmen, one a line; the
// server's names are quoted, so that the tip's markup shows them as they stand, and a member
// without a name reads text 704. A party of one has neither count nor tip.
TEST_F(PtRosterTest, PartyEntryTipListsPlayersHeroesAndHenchmen) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Own({1});
    Build(7, {20});
    g_fakePt.names = {{20, u"Ann <b>"}, {301, u"Koss"}};
    g_fakePartyNeighbours.playerAgents = {{20, 120}};
    ASSERT_TRUE(m_conn.Receive(0x1c4, {7u}));
    const uint32_t roster = Roster(0);
    const uint32_t entry = Listed(roster, PT_ROSTER_LIST_INVITES_OUT, 7);
    ASSERT_NE(entry, 0u);
    EXPECT_FALSE(FrameIsTipActive(entry));
    ASSERT_TRUE(m_conn.Receive(0x1cb, {7u, 21u, 0u}));  // a second player, without a name
    ASSERT_TRUE(m_conn.Receive(0x1c2, {7u, 20u, 301u, 5u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x1bf, {7u, 50u, u"Hench", 0u, 0u}));
    EXPECT_TRUE(FrameIsTipActive(entry));
    EXPECT_EQ(CallLogUtf8(PtPartyEntryTipText(7)),
              "text:1 + text:1222 text:1 prof:120/0/0 <quote=7>Ann <b> + text:2 + text:50540 text:1 prof:301/0/0 Koss"
              " + text:2 + text:1222 text:1 prof:0/0/0 text:704 + text:2 + text:1222 text:1 prof:50/0/0 <quote=5>Hench");
    ASSERT_TRUE(m_conn.Receive(0x1c0, {7u, 50u}));
    ASSERT_TRUE(m_conn.Receive(0x1c3, {7u, 20u, 301u}));
    ASSERT_TRUE(m_conn.Receive(0x1d0, {7u, 21u}));
    EXPECT_FALSE(FrameIsTipActive(entry));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(entry, 2)));
}

// A press of the primary button targets the party's leader, interacting on a double click,
// then asks the roster to select the entry.
TEST_F(PtRosterTest, PartyEntryPressTargetsTheLeaderThenSelects) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Own({1});
    Build(7, {20, 21});
    ASSERT_TRUE(m_conn.Receive(0x1c4, {7u}));
    const uint32_t roster = Roster(0);
    const uint32_t entry = Listed(roster, PT_ROSTER_LIST_INVITES_OUT, 7);
    ASSERT_NE(entry, 0u);
    std::vector<std::pair<uint32_t, uint32_t>> selects;
    FrameSubscribeMsg(m_parent, PT_PARTY_ENTRY_SELECT_PLAYER);
    m_harness.On(0, PT_PARTY_ENTRY_SELECT_PLAYER, [&](const FrameMsgHdr*, void* p1, void*) {
        const uint32_t* select = (const uint32_t*)p1;
        selects.push_back({select[0], select[1]});
    });
    struct Case {
        uint32_t button, source;
        std::vector<std::pair<uint32_t, uint32_t>> wantSelects;
        std::vector<Told> wantTold;
    };
    const Case cases[] = {
        {FRAME_BUTTON_LEFT, 0, {{6, 20}}, {{8, 7}}},
        {FRAME_BUTTON_LEFT, FRAME_POINTER_DOUBLE_CLICK, {{3, 20}}, {{8, 7}}},
        {FRAME_BUTTON_RIGHT, 0, {}, {}},
    };
    Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        selects.clear();
        FrameMouseMsg press = {};
        press.button = c.button;
        press.source = c.source;
        press.over = 1;
        IFrame::FrameSendRecord(IFrame::FrameFromId(entry), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
        EXPECT_EQ(selects, c.wantSelects);
        EXPECT_EQ(Take(), c.wantTold);
    }
}

// An invited party's entry offers itself for selection when the target is one of its
// players: already at its creation, and when the target changes to one.
TEST_F(PtRosterTest, PartyEntryFollowsTheTarget) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Own({1});
    Build(7, {20, 21});
    g_fakePt.agentPlayers = {{200, 20}, {210, 21}, {100, 1}};
    g_fakePt.target = 200;
    ASSERT_TRUE(m_conn.Receive(0x1c4, {7u}));
    const uint32_t roster = Roster(0);
    // The entry asks while it is being created, before the roster counts it: the parent hears
    // the selection first, then that the roster is no longer empty.
    EXPECT_EQ(Take(), (std::vector<Told>{{8, 7}, {7, 1}}));
    uint32_t target = 100;  // a player of the own party
    FrameBroadcastMsg(0x10000020, &target, nullptr);
    EXPECT_EQ(Take(), std::vector<Told>{});
    target = 210;
    FrameBroadcastMsg(0x10000020, &target, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{8, 7}}));
    EXPECT_EQ(FrameGetUserData(FrameGetChild(Listed(roster, PT_ROSTER_LIST_INVITES_OUT, 7), 1)), 1u);
}

// The member tip opens beside the entry towards the middle of the screen: to the left of an
// entry in the right half, to the right of one in the left half.
TEST_F(PtRosterTest, PartyEntryTipOpensTowardsTheMiddle) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Own({1});
    Build(7, {20, 21});
    ASSERT_TRUE(m_conn.Receive(0x1c4, {7u}));
    MathVec2 screen{};
    FrameGetScreenSize(&screen);
    for (bool right : {true, false}) {
        SCOPED_TRACE(right);
        const uint32_t roster = Roster(0);
        const MathVec2 at = {right ? screen.x * 0.75f - 50 : screen.x * 0.25f - 50, 100}, size = {100, 200};
        FrameSetRect(roster, &at, &size);
        FrameLayoutRun();
        const uint32_t entry = Listed(roster, PT_ROSTER_LIST_INVITES_OUT, 7);
        FrTipHover(IFrame::FrameFromId(entry));
        FrameLayoutRun();
        const uint32_t tip = FrameGetChild(0, FRAME_CHILD_CODE_TOOLTIP);
        ASSERT_NE(tip, 0u);
        // Each frame's left and right edges on the screen.
        auto edges = [](uint32_t frame) {
            MathVec2 size{}, left{}, far{};
            FrameGetPlacement(frame, nullptr, &size, nullptr, nullptr);
            const MathVec2 origin = {0, 0};
            FrameMapPoint(&left, frame, &origin, 0);
            FrameMapPoint(&far, frame, &size, 0);
            return std::pair<float, float>{left.x, far.x};
        };
        const auto tipEdges = edges(tip), entryEdges = edges(entry);
        EXPECT_GT(entryEdges.second, entryEdges.first);
        EXPECT_GT(tipEdges.second, tipEdges.first);
        // The tip is placed at its first measured width; its text may widen it afterwards.
        if (right) EXPECT_LT(tipEdges.first, entryEdges.first);
        else EXPECT_GE(tipEdges.first, entryEdges.second - 0.5f);
        FrTipHover(nullptr);
        FrameDestroy(roster);
    }
}

// With the title style a roster names its party above the members, dimmed with style
// 0x4000; without it there is no title. The entries follow the roster's enabled state.
TEST_F(PtRosterTest, TitleAndEnabledState) {
    Own({1});
    Build(7, {20});
    g_fakePt.partyNames = {{7, u"Red"}};
    struct Case {
        uint32_t style;
        bool title;
        float opacity;
    };
    const Case cases[] = {{PT_ROSTER_STYLE_TITLE, true, 1.0f}, {PT_ROSTER_STYLE_TITLE | 0x4000, true, 0.7f}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const uint32_t roster = Roster(7, c.style);
        const uint32_t title = FrameGetChild(roster, PT_ROSTER_TITLE);
        EXPECT_EQ(title != 0, c.title);
        if (title) {
            Array<char16_t> coded;
            CtlTextGetCodedText(title, &coded);
            EXPECT_EQ(CallLogUtf8(coded.Ptr()), "Red");
            EXPECT_FLOAT_EQ(FrameGetOpacity(title), c.opacity);
        }
        const uint32_t entry = Listed(roster, PT_ROSTER_LIST_PLAYERS, 20);
        ASSERT_NE(entry, 0u);
        FrameEnable(roster, false);
        EXPECT_FALSE(FrameIsEnabled(entry));
        FrameEnable(roster, true);
        EXPECT_TRUE(FrameIsEnabled(entry));
        FrameDestroy(roster);
    }
}

}  // namespace
