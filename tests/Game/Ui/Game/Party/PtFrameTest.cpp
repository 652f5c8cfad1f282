// The party window frame and the redirect popup on the frame system, over the real party
// client: its body in a game map, the party key action and the confirmed action it sends.
#include "Game/Ui/Game/Party/PtFrame.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlView.h"
#include "Game/Ui/Game/Party/PtFormation.h"
#include "Game/Ui/Game/Party/PtObserved.h"
#include "Game/Ui/Game/Party/PtJoin.h"
#include "Game/Ui/Game/Party/PtButtons.h"
#include "Game/Ui/Game/Party/PtModeGroup.h"
#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Text/Text.h"
#include "PtUiFixture.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t PARTY_SEARCH = 0x100001AE;
constexpr uint32_t MISSION_FLAG_NO_PARTY_FORMING = 1u << 19;

class PtFrameTest : public PtUiFixture {
protected:
    void SetUp() override {
        PtUiFixture::SetUp();
        FrameSubscribeMsg(m_parent, PARTY_SEARCH);
        m_harness.On(0, PARTY_SEARCH, [this](const FrameMsgHdr*, void*, void*) { ++m_searches; });
        g_fakePartyNeighbours.missionId = 3;
    }
    uint32_t Window() { return FrameCreate(m_parent, 0, 99, PtFrameProc, nullptr, nullptr); }
    uint32_t m_searches = 0;
};

TEST_F(PtFrameTest, GameMapShowsTheOwnRosterInAView) {
    Own({1});
    const uint32_t window = Window();
    const uint32_t view = FrameGetChild(window, 0);
    ASSERT_NE(view, 0u);
    const uint32_t roster = FrameGetChild(FrameGetChild(view, CTL_VIEW_CHILD_CLIP), 0);
    ASSERT_NE(roster, 0u);
    EXPECT_TRUE(FrameHasClass(roster, PtRosterProc));
    EXPECT_NE(Listed(roster, PT_ROSTER_LIST_PLAYERS, 1), 0u);
    EXPECT_EQ(FrameGetChild(window, 1), 0u);
}

// The party key: nothing in a game map or where the mission forbids forming; without a
// target the party search instead.
TEST_F(PtFrameTest, PartyKeyWithoutTargetTogglesPartySearchInOutpostsOnly) {
    Own({1});
    const uint32_t game = Window();
    FrameSendMsg(game, PT_FRAME_MSG_PROPOSE, nullptr, nullptr);
    EXPECT_EQ(m_searches, 0u);
    FrameDestroy(game);
    g_fakePt.map = MISSION_MAP_OUTPOST;
    const uint32_t outpost = Window();
    FrameSendMsg(outpost, PT_FRAME_MSG_PROPOSE, nullptr, nullptr);
    EXPECT_EQ(m_searches, 1u);
    g_fakePartyNeighbours.missionRow.flags = MISSION_FLAG_NO_PARTY_FORMING;
    FrameSendMsg(outpost, PT_FRAME_MSG_PROPOSE, nullptr, nullptr);
    EXPECT_EQ(m_searches, 1u);
}

TEST_F(PtFrameTest, ConfirmedInvitationReachesTheServerAsAPlayerId) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    g_fakePt.agentPlayers = {{103, 3}};
    Own({1});
    const uint32_t window = Window();
    m_conn.Sent();
    PtPartyAction action = {PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, 103};
    FrameSendMsg(window, PT_FRAME_MSG_PERFORM, &action, nullptr);
    const auto sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0xa0u);
    ASSERT_EQ(sent[0].fields.size(), 1u);
    EXPECT_EQ(sent[0].fields[0].number, 3u);
}

TEST_F(PtFrameTest, RedirectButtonOnlyForTheLeader) {
    Build(OWN_PARTY, {1, 2});
    ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, 0u}));
    const uint32_t popup = FrameCreate(m_parent, 0, 100, PtRedirectProc, nullptr, u"DlgRedirect");
    EXPECT_TRUE(FrameIsShown(popup));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(popup, 0)));
    ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, 1u}));  // the lead comes to the player
    EXPECT_TRUE(FrameIsShown(FrameGetChild(popup, 0)));
}

}  // namespace

namespace {

// In an outpost the body is the formation panel: its start button, its roster and the party
// key's proposal for the roster's party.
class PtFormationFrameTest : public PtFrameTest {
protected:
    void SetUp() override {
        PtFrameTest::SetUp();
        PtFormationSetSearchRule(nullptr);
        g_fakePt.map = MISSION_MAP_OUTPOST;
        g_fakePartyNeighbours.missionRow.counts[1] = 8;
        m_harness.On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->notifyId == PT_FRAME_NOTIFY_ACTION)
                m_requests.push_back(((const PtPartyActionRequest*)note->p1)->partyAction);
        });
    }
    uint32_t StartButton(uint32_t window) { return FrameGetChild(FrameGetChild(window, 1), PT_FORMATION_START); }
    std::vector<PtPartyAction> m_requests;
};

TEST_F(PtFormationFrameTest, StartButtonWaitsForTheAnswer) {
    Own({1});
    const uint32_t window = Window();
    const uint32_t start = StartButton(window);
    ASSERT_NE(start, 0u);
    EXPECT_TRUE(FrameIsEnabled(start));
    m_conn.Sent();
    FrameNotifyParent(start, 7, nullptr, nullptr);
    const auto sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0xa5u);
    EXPECT_FALSE(FrameIsEnabled(start));
    PartyCliResultNote failed = {43, u""};
    FrameBroadcastMsg(0x10000119, &failed, nullptr);
    EXPECT_TRUE(FrameIsEnabled(start));
}

TEST_F(PtFormationFrameTest, SmallPartyStartsOnlyWhenConfirmed) {
    g_fakePartyNeighbours.missionRow.flags = 1u << 8;
    g_fakePartyNeighbours.missionRow.counts[0] = 4;
    Own({1});
    const uint32_t window = Window();
    const uint32_t formation = FrameGetChild(window, 1);
    m_conn.Sent();
    FrameNotifyParent(StartButton(window), 7, nullptr, nullptr);
    EXPECT_TRUE(m_conn.Sent().empty());
    const uint32_t box = FrameGetChild(formation, PT_FORMATION_BOX_SMALL_PARTY);
    ASSERT_NE(box, 0u);
    FrameNotifyParent(box, 12, nullptr, nullptr);  // yes
    const auto sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0xa5u);
}

TEST_F(PtFormationFrameTest, PartyKeyProposesForTheFormationsParty) {
    g_fakePt.agentPlayers = {{102, 2}, {103, 3}};
    g_fakePt.localPlayer = 1;
    Own({1, 2});
    const uint32_t window = Window();
    g_fakePt.target = 103;
    FrameSendMsg(window, PT_FRAME_MSG_PROPOSE, nullptr, nullptr);
    g_fakePt.target = 102;
    FrameSendMsg(window, PT_FRAME_MSG_PROPOSE, nullptr, nullptr);
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(m_requests[0].kind, PT_ACTION_INVITE);
    EXPECT_EQ(m_requests[0].id, 103u);
    EXPECT_EQ(m_requests[1].kind, PT_ACTION_REMOVE);
    EXPECT_EQ(m_requests[1].id, 2u);
}

}  // namespace

namespace {

// While observing, the body is the observe panel: the first team's roster, and another team's
// when a further window is told its spawn request.
TEST_F(PtFrameTest, ObserverSeesTheChosenTeamsRoster) {
    g_fakePt.observer = true;
    g_fakePt.teams = {{10, 7}, {12, 9}};
    Build(7, {20});
    Build(9, {30});
    const uint32_t window = Window();
    const uint32_t observe = FrameGetChild(window, 2);
    ASSERT_NE(observe, 0u);
    EXPECT_EQ(FrameGetUserData(observe), 7u);
    auto roster = [&] { return FrameGetChild(FrameGetChild(FrameGetChild(observe, 1), CTL_VIEW_CHILD_CLIP), 0); };
    EXPECT_NE(Listed(roster(), PT_ROSTER_LIST_PLAYERS, 20), 0u);
    PtSpawnRequest request = {0, 0, 24, 24, 9};
    FrameSendMsg(window, 91, &request, nullptr);
    EXPECT_EQ(FrameGetUserData(observe), 9u);
    EXPECT_NE(Listed(roster(), PT_ROSTER_LIST_PLAYERS, 30), 0u);
}

}  // namespace

namespace {

// The join panel: the leader answers the selected invitation; nobody else sees the buttons.
TEST_F(PtFrameTest, OnlyTheLeaderAnswersInvitations) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Own({1});
    Build(7, {20});
    ASSERT_TRUE(m_conn.Receive(0x1c5, {7u}));
    const uint32_t join = FrameCreate(m_parent, 0, 9, PtJoinProc, nullptr, nullptr);
    const uint32_t accept = FrameGetChild(join, PT_JOIN_ACCEPT);
    EXPECT_TRUE(FrameIsShown(accept));
    EXPECT_TRUE(FrameIsEnabled(accept));
    m_conn.Sent();
    FrameNotifyParent(accept, 7, nullptr, nullptr);
    const auto sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x9cu);
    EXPECT_EQ(sent[0].fields[0].number, 7u);
    EXPECT_FALSE(FrameIsEnabled(accept));  // until the next refresh
}

TEST_F(PtFrameTest, MembersDoNotSeeTheJoinButtons) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Build(OWN_PARTY, {1, 2});
    ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, 0u}));
    Build(7, {20});
    ASSERT_TRUE(m_conn.Receive(0x1c5, {7u}));
    const uint32_t join = FrameCreate(m_parent, 0, 9, PtJoinProc, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(join, PT_JOIN_ACCEPT)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(join, PT_JOIN_DECLINE)));
}

// The leader's buttons stand at the bottom, decline below accept; the invitations fill the
// rest, all of it for a member, who sees no buttons.
TEST_F(PtFrameTest, JoinPanelPutsTheButtonsUnderTheInvitations) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    Build(OWN_PARTY, {1, 2});
    Build(7, {20});
    ASSERT_TRUE(m_conn.Receive(0x1c5, {7u}));
    for (uint32_t leader : {1u, 0u}) {
        SCOPED_TRACE(leader);
        ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, leader}));
        const uint32_t join = FrameCreate(m_parent, 0, 9, PtJoinProc, nullptr, nullptr);
        const MathVec2 at = {0.0f, 0.0f}, size = {150.0f, 200.0f};
        FrameSetRect(join, &at, &size);
        FrameLayoutRun();
        MathVec2 declineAt{}, declineSize{}, acceptAt{}, acceptSize{}, viewAt{}, viewSize{};
        FrameGetPlacement(FrameGetChild(join, PT_JOIN_DECLINE), &declineAt, &declineSize, nullptr, nullptr);
        FrameGetPlacement(FrameGetChild(join, PT_JOIN_ACCEPT), &acceptAt, &acceptSize, nullptr, nullptr);
        FrameGetPlacement(FrameGetChild(join, PT_JOIN_VIEW), &viewAt, &viewSize, nullptr, nullptr);
        if (leader) {
            EXPECT_GT(declineSize.y, 0.0f);
            EXPECT_EQ(declineAt.y, 0.0f);
            EXPECT_EQ(acceptAt.y, declineSize.y);
            EXPECT_EQ(acceptSize.x, 150.0f);
            EXPECT_EQ(viewAt.y, declineSize.y + acceptSize.y);
        } else {
            EXPECT_EQ(viewAt.y, 0.0f);
        }
        EXPECT_EQ(viewAt.y + viewSize.y, 200.0f);
        FrameDestroy(join);
    }
}

}  // namespace

namespace {

// What the server left out (no own party in a game map) is logged; the window still opens.
TEST_F(PtFrameTest, GameMapWithoutOwnPartyIsLogged) {
    CLogCapture log;
    const uint32_t window = Window();
    EXPECT_NE(FrameGetChild(window, 0), 0u);
    EXPECT_TRUE(log.Contains("a game map without an own party"));
}

}  // namespace

namespace {

// The leave button stays hidden in a party of one; the remove button removes the selection it
// was told, once.
TEST_F(PtFrameTest, PartyButtonsFollowThePartyAndTheSelection) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    g_fakePt.localPlayer = 1;
    Own({1});
    uint32_t leaveType = PARTY_BUTTON_LEAVE, removeType = PARTY_BUTTON_REMOVE;
    const uint32_t leave = FrameCreate(m_parent, 0x300, 2, PtButtonProc, &leaveType, nullptr);
    const uint32_t remove = FrameCreate(m_parent, 0x300, 1, PtButtonProc, &removeType, nullptr);
    EXPECT_FALSE(FrameIsShown(leave));
    EXPECT_FALSE(FrameIsEnabled(remove));
    ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, 2u, 0u}));
    EXPECT_TRUE(FrameIsShown(leave));
    PtSelection member = {MEMBER_TYPE_PLAYER, 1, 2};
    FrameSendMsg(remove, PT_BUTTON_MSG_SELECTION, &member, nullptr);
    EXPECT_TRUE(FrameIsEnabled(remove));
    m_conn.Sent();
    FrameSendMsg(remove, PT_BUTTON_MSG_ACT, nullptr, nullptr);
    FrameSendMsg(remove, PT_BUTTON_MSG_ACT, nullptr, nullptr);  // the selection went with it
    const auto sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0xa9u);
    EXPECT_FALSE(FrameIsEnabled(remove));
}

// The buttons' tooltips: the remove button's says what it would remove or why it cannot; the
// others' are fixed; a compact button has none.
TEST_F(PtFrameTest, PartyButtonTipsFollowTheSelection) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    g_fakePt.localPlayer = 1;
    Own({1});
    uint32_t removeType = PARTY_BUTTON_REMOVE, leaveType = PARTY_BUTTON_LEAVE, searchType = PARTY_BUTTON_SEARCH;
    const uint32_t remove = FrameCreate(m_parent, 0x300, 1, PtButtonProc, &removeType, nullptr);
    const uint32_t search = FrameCreate(m_parent, 0x300, 3, PtButtonProc, &searchType, nullptr);
    const uint32_t compact = FrameCreate(m_parent, 0x1000300, 2, PtButtonProc, &leaveType, nullptr);
    std::string shown;
    FrameSubscribeMsg(m_parent, FRAME_MSG_TIP_SHOW);
    m_harness.On(0, FRAME_MSG_TIP_SHOW, [&](const FrameMsgHdr*, void* p1, void*) {
        shown = CallLogUtf8((const char16_t*)((const FrameTipShowMsg*)p1)->param);
    });
    auto tipOf = [&](uint32_t button) {
        shown.clear();
        FrTipHover(IFrame::FrameFromId(button));
        FrTipHover(nullptr);
        return shown;
    };
    struct Case {
        const char* what;
        PtSelection selection;
        std::string tip;
    };
    const Case cases[] = {
        {"nothing selected", {}, "text:1209"},
        {"an outgoing invitation", {MEMBER_TYPE_INVITE_OUT, 1, 7}, "text:1211"},
        {"another player's hero", {MEMBER_TYPE_HERO, 1, 0x20000 | 301}, "text:51805"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameSendMsg(remove, PT_BUTTON_MSG_SELECTION, (void*)&c.selection, nullptr);
        EXPECT_EQ(tipOf(remove), c.tip);
    }
    EXPECT_EQ(tipOf(search), "text:52266");
    EXPECT_FALSE(FrameIsTipActive(compact));
}

}  // namespace

namespace {

TEST_F(PtFormationFrameTest, RemoveButtonTakesTheRostersSelection) {
    g_fakePt.localPlayer = 1;
    Own({1, 2});
    const uint32_t formation = FrameGetChild(Window(), 1);
    const uint32_t remove = FrameGetChild(formation, PT_FORMATION_REMOVE);
    ASSERT_NE(remove, 0u);
    EXPECT_FALSE(FrameIsEnabled(remove));
    const uint32_t roster =
        FrameGetChild(FrameGetChild(FrameGetChild(FrameGetChild(formation, PT_FORMATION_TARGET), 0), 0), 0);
    const PtSelection ask = {MEMBER_TYPE_PLAYER, 1, 2};
    FrameNotifyParent(Listed(roster, PT_ROSTER_LIST_PLAYERS, 2), PT_ENTRY_NOTIFY_SELECT, (void*)&ask, nullptr);
    EXPECT_TRUE(FrameIsEnabled(remove));
}

}  // namespace

namespace {

// Whether the caption holds the coded text of the id.
bool CaptionIs(uint32_t group, uint32_t textId) {
    Array<char16_t> coded;
    CtlTextGetCodedText(FrameGetChild(group, PT_MODE_GROUP_CAPTION), &coded);
    return coded.Count() && std::u16string(coded.Ptr()) == std::u16string(TextCode(textId));
}

// The hard-mode group comes with the character's unlock, names the party's mode, is the
// leader's to use while the membership is open, and a press asks the party client for its mode;
// it goes when the unlock does.
TEST_F(PtFormationFrameTest, HardModeGroupAfterTheUnlockSendsTheChosenMode) {
    g_fakePt.localPlayer = 1;
    Own({1});
    const uint32_t formation = FrameGetChild(Window(), 1);
    EXPECT_EQ(FrameGetChild(formation, PT_FORMATION_MODE), 0u);
    g_fakePt.hardModeUnlocked = 1;
    FrameBroadcastMsg(0x10000035, (void*)(uintptr_t)1, nullptr);
    const uint32_t group = FrameGetChild(formation, PT_FORMATION_MODE);
    ASSERT_NE(group, 0u);
    EXPECT_TRUE(FrameIsEnabled(group));
    EXPECT_TRUE(CaptionIs(group, 64897));
    m_conn.Sent();
    FrameMouseMsg press = {};
    press.button = FRAME_BUTTON_LEFT;
    IFrame::FrameSendRecord(IFrame::FrameFromId(FrameGetChild(group, PT_MODE_GROUP_HARD)), FRAME_MSG_MOUSE_DOWN, &press,
                            nullptr);
    const auto sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x9bu);
    FrameBroadcastMsg(0x1000011A, (void*)(uintptr_t)1, nullptr);
    EXPECT_TRUE(CaptionIs(group, 61769));
    // Leadership passed on: still shown, no longer the player's to change.
    ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, 0u}));
    FrameBroadcastMsg(0x10000122, nullptr, nullptr);
    EXPECT_FALSE(FrameIsEnabled(group));
    g_fakePt.hardModeUnlocked = 0;
    FrameBroadcastMsg(0x10000035, (void*)(uintptr_t)0, nullptr);
    EXPECT_EQ(FrameGetChild(formation, PT_FORMATION_MODE), 0u);
}

}  // namespace

namespace {

// A second player shows the leave button; the window grows so that the button has room,
// whichever of the window and the button hears of the player first.
TEST_F(PtFormationFrameTest, LeaveButtonGetsRoomWhenASecondPlayerJoins) {
    g_fakePt.localPlayer = 1;
    Own({1});
    const uint32_t window = Window();
    const MathVec2 at = {8.0f, 292.0f}, size = {220.0f, 240.0f};
    FrameSetRect(window, &at, &size);
    FrameLayoutRun();
    const uint32_t formation = FrameGetChild(window, 1), leave = FrameGetChild(formation, PT_FORMATION_LEAVE);
    ASSERT_FALSE(FrameIsShown(leave));
    ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, 2u, 0u}));
    FrameLayoutRun();
    ASSERT_TRUE(FrameIsShown(leave));
    MathVec2 leaveAt{}, leaveSize{}, formationSize{};
    FrameGetPlacement(leave, &leaveAt, &leaveSize, nullptr, nullptr);
    FrameGetPlacement(formation, nullptr, &formationSize, nullptr, nullptr);
    MathVec2 wanted{};
    const MathVec2 limit = {formationSize.x, 0.0f};
    FrameGetDesiredSize(&wanted, leave, &limit);
    EXPECT_GT(wanted.y, 0.0f);
    EXPECT_FLOAT_EQ(leaveSize.y, wanted.y);
    EXPECT_GE(leaveAt.y, 0.0f);
    EXPECT_LE(leaveAt.y + leaveSize.y, formationSize.y);
}

}  // namespace

namespace {

// Party search (child 4) is offered where the start menu offers it, and shows only while the
// membership can still change: the server's lock hides it and its release shows it again.
TEST_F(PtFormationFrameTest, SearchButtonFollowsTheRuleAndTheLock) {
    struct Case {
        bool (*rule)();
        bool lockedAtBuild;
        bool built;
    };
    const Case CASES[] = {
        {nullptr, false, false},
        {[] { return false; }, false, false},
        {[] { return true; }, false, true},
        {[] { return true; }, true, true},
    };
    Own({1});
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << "rule " << (c.rule ? c.rule() : -1) << " locked " << c.lockedAtBuild);
        PtFormationSetSearchRule(c.rule);
        if (c.lockedAtBuild) {
            ASSERT_TRUE(m_conn.Receive(0x1b9, {}));
        }
        const uint32_t window = Window();
        const uint32_t search = FrameGetChild(FrameGetChild(window, 1), PT_FORMATION_SEARCH);
        EXPECT_EQ(search != 0, c.built);
        if (search) {
            EXPECT_EQ(FrameIsShown(search), !c.lockedAtBuild);
            if (!c.lockedAtBuild) {
                ASSERT_TRUE(m_conn.Receive(0x1b9, {}));
                EXPECT_FALSE(FrameIsShown(search));
            }
            ASSERT_TRUE(m_conn.Receive(0x1ba, {}));
            EXPECT_TRUE(FrameIsShown(search));
        } else if (c.lockedAtBuild) {
            ASSERT_TRUE(m_conn.Receive(0x1ba, {}));
        }
        FrameDestroy(window);
    }
    PtFormationSetSearchRule(nullptr);
}

}  // namespace

namespace {

// The parties that invite the player's: the join panel and its separator show with the first
// and go with the last, and the placement word follows.
TEST_F(PtFormationFrameTest, JoinPanelShowsWhileInvitationsCome) {
    Own({1});
    Build(7, {20});
    const uint32_t window = Window();
    const uint32_t formation = FrameGetChild(window, 1);
    const uint32_t join = FrameGetChild(formation, PT_FORMATION_JOIN),
                   separator = FrameGetChild(formation, PT_FORMATION_SEPARATOR);
    ASSERT_NE(join, 0u);
    ASSERT_NE(separator, 0u);
    auto placement = [&] {
        uint32_t word = 0;
        FrameSendMsg(formation, PT_FORMATION_MSG_PLACEMENT, nullptr, &word);
        return word;
    };
    EXPECT_FALSE(FrameIsShown(join));
    EXPECT_FALSE(FrameIsShown(separator));
    EXPECT_EQ(placement(), 2u);
    ASSERT_TRUE(m_conn.Receive(0x1c5, {7u}));
    EXPECT_TRUE(FrameIsShown(join));
    EXPECT_TRUE(FrameIsShown(separator));
    EXPECT_EQ(placement(), 4u);
    ASSERT_TRUE(m_conn.Receive(0x1c7, {7u}));  // the invitation withdrawn
    EXPECT_FALSE(FrameIsShown(join));
    EXPECT_FALSE(FrameIsShown(separator));
    EXPECT_EQ(placement(), 2u);
}

// A window built while an invitation stands shows its join panel from the start.
TEST_F(PtFormationFrameTest, JoinPanelOfAStandingInvitation) {
    Own({1});
    Build(7, {20});
    ASSERT_TRUE(m_conn.Receive(0x1c5, {7u}));
    const uint32_t formation = FrameGetChild(Window(), 1);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(formation, PT_FORMATION_JOIN)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(formation, PT_FORMATION_SEPARATOR)));
}

}  // namespace

namespace {

// The mobile HUD's party window: a compact party window under a side panel.
class PtMobileFrameTest : public PtFrameTest {
protected:
    uint32_t Mobile() { return FrameCreate(m_parent, 0, 99, PtFrameMobileProc, nullptr, nullptr); }
    static MathVec2 Measured(uint32_t frame, float w, float h) {
        MathVec2 size{};
        const MathVec2 limit = {w, h};
        FrameGetDesiredSize(&size, frame, &limit);
        return size;
    }
};

// Collapsed it is as tall as the party window's minimum; expanded, as tall as it is let be.
// The party key's messages reach the compact window inside.
TEST_F(PtMobileFrameTest, ExpandingLetsThePartyWindowTakeTheHeight) {
    Own({1});
    const uint32_t mobile = Mobile();
    const uint32_t party = FrameGetChild(mobile, 1), side = FrameGetChild(mobile, 0);
    ASSERT_TRUE(FrameHasClass(party, PtFrameProc));
    EXPECT_EQ(FrameTestStyles(party, 0xFFFFFFFFu) & 0x1300u, 0x1300u);
    EXPECT_TRUE(FrameHasClass(side, PtFrameSideProc));
    EXPECT_FALSE(FrameIsShown(side));
    EXPECT_EQ(Measured(mobile, 300.0f, 400.0f).y, 50.0f);
    FrameSendMsg(mobile, PT_FRAME_MOBILE_MSG_EXPAND, (void*)(uintptr_t)1, nullptr);
    EXPECT_EQ(Measured(mobile, 300.0f, 400.0f).y, 400.0f);
    FrameSendMsg(mobile, PT_FRAME_MOBILE_MSG_EXPAND, nullptr, nullptr);
    EXPECT_EQ(Measured(mobile, 300.0f, 400.0f).y, 50.0f);
    EXPECT_EQ(Measured(mobile, 120.0f, 400.0f).x, 120.0f);
    uint32_t placement = 7;
    FrameSendMsg(mobile, 87, nullptr, &placement);
    EXPECT_EQ(placement, 0u);  // the compact window's answer: a roster body
}

// In an outpost the side panel holds the hard-mode buttons, or the join panel while parties
// invite the player's; with neither it stays hidden.
TEST_F(PtMobileFrameTest, SidePanelHoldsTheModeButtonsOrTheInvitations) {
    g_fakePt.map = MISSION_MAP_OUTPOST;
    g_fakePt.hardModeUnlocked = 1;
    Own({1});
    Build(7, {20});
    const uint32_t mobile = Mobile();
    const uint32_t side = FrameGetChild(mobile, 0);
    EXPECT_TRUE(FrameIsShown(side));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(side, 0), PtModeGroupProc));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(side, 1)));
    ASSERT_TRUE(m_conn.Receive(0x1c5, {7u}));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(side, 1)));
    EXPECT_EQ(FrameGetChild(side, 0), 0u);
    EXPECT_TRUE(FrameIsShown(side));
    g_fakePt.hardModeUnlocked = 0;
    ASSERT_TRUE(m_conn.Receive(0x1c7, {7u}));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(side, 1)));
    EXPECT_EQ(FrameGetChild(side, 0), 0u);
    EXPECT_FALSE(FrameIsShown(side));
}

}  // namespace

namespace {

// The server's answer to a request: the leader is asked about its text (message box 10) and a
// yes sends the start with value 0; a mere report, a member, or an answer without a text
// (logged) asks nothing.
TEST_F(PtFormationFrameTest, RequestAnswerAsksTheLeader) {
    const struct {
        const char* what;
        bool leader;
        uint32_t detail;
        const char16_t* text;
        bool asked;
    } cases[] = {
        {"leader", true, 3, u"Enter without a full party?", true},
        {"report", true, 8, u"Entering", false},
        {"member", false, 3, u"Enter without a full party?", false},
        {"no text", true, 3, u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Build(OWN_PARTY, {1, 2});
        ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, c.leader ? 1u : 0u}));
        const uint32_t window = Window();
        const uint32_t formation = FrameGetChild(window, 1);
        CLogCapture log;
        PartyCliRequestNote answer = {0, c.detail, c.text};
        FrameBroadcastMsg(0x1000013A, &answer, nullptr);
        const uint32_t box = FrameGetChild(formation, PT_FORMATION_BOX_REQUEST);
        EXPECT_EQ(box != 0, c.asked);
        if (!*c.text) {
            EXPECT_TRUE(log.Contains("without a text"));
        }
        if (box) {
            m_conn.Sent();
            FrameNotifyParent(box, 12, nullptr, nullptr);  // yes
            const auto sent = m_conn.Sent();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].id, 0xa5u);
            EXPECT_EQ(sent[0].fields[0].number, 0u);
        }
        FrameDestroy(window);
    }
}

}  // namespace

namespace {

// What a server may say of the own party that names no member: a henchman, a player or an own
// hero of id 0, and the own party inviting itself (0x1c5, shown as invitation 0). The party
// client logs and refuses each (the message's connection ends); the window lists nothing of
// it and goes on with the next valid message.
struct NoMemberCase {
    const char* name;
    uint32_t id;
    FakeGameFields fields;
    const char* logged;
};

TEST_F(PtFormationFrameTest, MembersOfIdZeroAndTheOwnPartysInvitationAreRefused) {
    const NoMemberCase cases[] = {
        {"henchman of agent 0", 0x1bf, {OWN_PARTY, 0u, u"Nobody", 0u, 0u}, "PartyCliRecv1BF: a henchman of agent 0"},
        {"player of id 0", 0x1cb, {OWN_PARTY, 0u, 0u}, "PartyCliRecv1CB: a player of id 0"},
        {"own hero of agent 0", 0x1c2, {OWN_PARTY, 1u, 0u, 5u, 0u}, "PartyCliRecv1C2: a hero of agent 0"},
        {"the own party invites itself", 0x1c5, {OWN_PARTY}, "PartyCliRecvList: the own party"},
    };
    g_fakePt.localPlayer = 1;
    Own({1});
    const uint32_t formation = FrameGetChild(Window(), 1);
    const uint32_t roster =
        FrameGetChild(FrameGetChild(FrameGetChild(FrameGetChild(formation, PT_FORMATION_TARGET), 0), 0), 0);
    ASSERT_NE(roster, 0u);
    const uint32_t remove = FrameGetChild(formation, PT_FORMATION_REMOVE);
    uint32_t joined = 2;
    for (const NoMemberCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        FakeGameConn conn;
        EXPECT_FALSE(conn.Receive(c.id, c.fields));
        EXPECT_TRUE(log.Contains(c.logged));
        for (uint32_t code : {PT_ROSTER_LIST_PLAYERS, PT_ROSTER_LIST_HENCHMEN, PT_ROSTER_LIST_INVITES_IN})
            if (const uint32_t list = FrameGetChild(roster, code)) {
                EXPECT_EQ(CtlFrameListGetItemFrameId(list, 0), 0u) << code;
            }
        EXPECT_FALSE(FrameIsShown(FrameGetChild(formation, PT_FORMATION_JOIN)));
        EXPECT_FALSE(FrameIsEnabled(remove));
        // The window goes on: the next player the server sends joins the roster.
        ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, joined, 0u}));
        EXPECT_NE(Listed(roster, PT_ROSTER_LIST_PLAYERS, joined), 0u);
        ++joined;
    }
    // A member selected: the remove button takes it.
    const PtSelection ask = {MEMBER_TYPE_PLAYER, 1, 2};
    FrameNotifyParent(Listed(roster, PT_ROSTER_LIST_PLAYERS, 2), PT_ENTRY_NOTIFY_SELECT, (void*)&ask, nullptr);
    EXPECT_TRUE(FrameIsEnabled(remove));
}

}  // namespace
