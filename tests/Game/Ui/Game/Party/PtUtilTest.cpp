// The party window's shared rules and its party key action against the real party client,
// fed and heard through its protocol (tests/Game/Party/Cli/PartyCliFixture.h); agents, heroes
// and names are knobs (support/fakes/FakePtNeighbours.h).
#include "Game/Ui/Game/Party/PtUtil.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Const/Const.h"
#include "Game/Party/Cli/PartyCliFixture.h"
#include "Game/Ui/Game/Party/PtButtonsInternal.h"
#include "Game/Ui/Game/Party/PtFormationInternal.h"
#include "Game/Ui/Game/Party/PtFrameInternal.h"
#include "Game/Ui/Game/Party/PtHeroPicker.h"
#include "support/LogCapture.h"
#include "support/fakes/FakePtNeighbours.h"

namespace {

// Party ids (4, 7), player ids (1, 2, 3, 20) and agent ids (101 to 107) do not overlap, so a
// message that carries the wrong kind of id shows up in the expected calls.
constexpr uint32_t OWN_PARTY = 4;
constexpr uint32_t INVITED_PARTY = 7;
constexpr uint32_t LOCAL_PLAYER = 1;

// Agents of the scene: two members, an outsider, a player of a party already invited, a hired
// and an unhired henchman, and a monster.
constexpr uint32_t AGENT_SELF = 101, AGENT_MEMBER = 102, AGENT_OUTSIDER = 103, AGENT_INVITED = 104;
constexpr uint32_t AGENT_HIRED = 105, AGENT_HIREABLE = 106, AGENT_MONSTER = 107;

class PtUtilTest : public PartyCliFixture {
protected:
    void SetUp() override {
        PartyCliFixture::SetUp();
        g_fakePt = {};
        g_fakePt.localPlayer = LOCAL_PLAYER;
        // The monster is left out here and among the henchmen, which is what makes it neither.
        // Agent 104 belongs to player 20, the one member of the invited party.
        g_fakePt.agentPlayers = {{AGENT_SELF, 1}, {AGENT_MEMBER, 2}, {AGENT_OUTSIDER, 3}, {AGENT_INVITED, 20}};
        g_fakePt.henchmen = {AGENT_HIRED, AGENT_HIREABLE};
        g_fakePt.names = {{2, u"Member <b>"}, {3, u"Outsider"}, {AGENT_HIRED, u"Hired"}, {AGENT_HIREABLE, u"Hireable"}};
    }
    void TearDown() override {
        g_fakePt = {};
        PartyCliFixture::TearDown();
    }
    // The own party led (or not) by the local player with a member and a hired henchman, and
    // party 7 of player 20 invited.
    void Scene(bool leader) {
        Own(OWN_PARTY, {LOCAL_PLAYER, 2}, leader);
        // The henchman joins under the agent id, the same id a removal later sends back.
        ASSERT_TRUE(m_conn.Receive(0x1bf, {OWN_PARTY, AGENT_HIRED, u"Hired", 0u, 0u}));
        Build(INVITED_PARTY, {20});
        ASSERT_TRUE(m_conn.Receive(0x1c4, {INVITED_PARTY}));
        // Building the scene leaves entries of its own in both records; draining them lets a test
        // compare against exactly what it caused.
        Sent();
        CallLogTake();
    }
};

// The action and title are compared only when the wanted result is PROPOSAL_ACTION, so the other
// rows leave them empty.
struct ProposalCase {
    const char* what;
    uint32_t target;
    IPtFrame::Proposal want;
    PtPartyAction action;
    const char* title;
};
// The id changes meaning with the action: removing the member carries player id 2, while inviting
// the outsider carries agent id 103. An invitation is typed MEMBER_TYPE_PLAYER even for the
// henchman 106; which message it becomes is settled when it is performed.
const ProposalCase PROPOSAL_CASES[] = {
    {"no target", 0, IPtFrame::PROPOSAL_SEARCH, {}, ""},
    {"member the leader may remove",
     AGENT_MEMBER,
     IPtFrame::PROPOSAL_ACTION,
     {PT_ACTION_REMOVE, MEMBER_TYPE_PLAYER, 2},
     "text:79599 Member <b>"},
    {"the player himself", AGENT_SELF, IPtFrame::PROPOSAL_NONE, {}, ""},
    {"outsider",
     AGENT_OUTSIDER,
     IPtFrame::PROPOSAL_ACTION,
     {PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, AGENT_OUTSIDER},
     "text:79597 Outsider"},
    {"invitation pending", AGENT_INVITED, IPtFrame::PROPOSAL_NONE, {}, ""},
    {"hired henchman",
     AGENT_HIRED,
     IPtFrame::PROPOSAL_ACTION,
     {PT_ACTION_REMOVE, MEMBER_TYPE_HENCHMAN, AGENT_HIRED},
     "text:79600 Hired"},
    {"hireable henchman",
     AGENT_HIREABLE,
     IPtFrame::PROPOSAL_ACTION,
     {PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, AGENT_HIREABLE},
     "text:79598 Hireable"},
    {"neither player nor henchman", AGENT_MONSTER, IPtFrame::PROPOSAL_SEARCH, {}, ""},
};

std::string Utf8(const std::u16string& text) { return CallLogUtf8(text.c_str()); }

TEST_F(PtUtilTest, PartyKeyProposesByTarget) {
    Scene(true);
    for (const ProposalCase& c : PROPOSAL_CASES) {
        SCOPED_TRACE(c.what);
        IPtFrame::ProposedAction out = {};
        ASSERT_EQ(IPtFrame::Propose(c.target, 0, &out), c.want);
        // Without an action there is nothing more to compare for this row.
        if (c.want != IPtFrame::PROPOSAL_ACTION) continue;
        EXPECT_EQ(out.partyAction.kind, c.action.kind);
        EXPECT_EQ(out.partyAction.memberType, c.action.memberType);
        EXPECT_EQ(out.partyAction.id, c.action.id);
        EXPECT_EQ(Utf8(out.title), c.title);  // the coded name nests whole
        EXPECT_EQ(Utf8(out.action), c.action.kind == PT_ACTION_REMOVE ? "text:1209" : "text:68602");
        EXPECT_EQ(Utf8(out.cancel), "text:24");
    }
    // Proposing only describes the action. Nothing goes to the server until Perform is called with
    // it.
    EXPECT_EQ(Sent(), Calls{});
}

// Both targets give the leader a removal in the table above. For anyone else the answer is
// PROPOSAL_NONE rather than PROPOSAL_SEARCH, so pointing at a party member does not fall through
// to the search.
TEST_F(PtUtilTest, OnlyTheLeaderIsOfferedRemovals) {
    Scene(false);
    IPtFrame::ProposedAction out = {};
    EXPECT_EQ(IPtFrame::Propose(AGENT_MEMBER, 0, &out), IPtFrame::PROPOSAL_NONE);
    EXPECT_EQ(IPtFrame::Propose(AGENT_HIRED, 0, &out), IPtFrame::PROPOSAL_NONE);
}

// The invitation message carries a player id: a confirmed player character is invited by its
// player, a henchman hired by its agent.
TEST_F(PtUtilTest, ConfirmedInvitationSendsThePlayerIdOrHiresTheAgent) {
    Scene(true);
    IPtFrame::Perform({PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, AGENT_OUTSIDER});
    IPtFrame::Perform({PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, AGENT_HIREABLE});
    // Agent 103 is looked up as player 3 and goes out in 0xa0; agent 106 has no player and goes
    // out unchanged in 0x9f.
    EXPECT_EQ(Sent(), (Calls{"0xa0(3)", "0x9f(106)"}));
}

// The party can change between the proposal and its confirmation, so Perform tests the target
// anew. Player 3 is a member by now, henchman 105 is already hired and agent 0 is no target, and
// none of the three sends anything.
TEST_F(PtUtilTest, ConfirmedInvitationIsCheckedAgain) {
    Scene(true);
    ASSERT_TRUE(m_conn.Receive(0x1cb, {OWN_PARTY, 3u, 0u}));  // the outsider joined meanwhile
    IPtFrame::Perform({PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, AGENT_OUTSIDER});
    IPtFrame::Perform({PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, AGENT_HIRED});
    IPtFrame::Perform({PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, 0});
    EXPECT_EQ(Sent(), Calls{});
}

TEST_F(PtUtilTest, RemovalsSendByMemberType) {
    Scene(true);
    // A hero of the local player with agent 300 and hero id 12. The knob below gives the same
    // pair, through which the removal turns the agent into the id it sends.
    ASSERT_TRUE(m_conn.Receive(0x1c2, {OWN_PARTY, LOCAL_PLAYER, 300u, 12u, 0u}));
    g_fakePt.heroes = {{300, 12}};
    CallLogTake();
    IPtFrame::Perform({PT_ACTION_REMOVE, MEMBER_TYPE_PLAYER, 2});
    IPtFrame::Perform({PT_ACTION_REMOVE, MEMBER_TYPE_HENCHMAN, AGENT_HIRED});
    IPtFrame::Perform({PT_ACTION_REMOVE, MEMBER_TYPE_INVITE_OUT, INVITED_PARTY});
    IPtFrame::Perform({PT_ACTION_REMOVE, MEMBER_TYPE_PLAYER, LOCAL_PLAYER});  // never oneself
    // Four removals give three messages, each with the id its type is known by: a player id, a
    // henchman's agent id and a party id. The attempt to remove oneself leaves no trace.
    EXPECT_EQ(Sent(), (Calls{"0xa9(2)", "0xa8(105)", "0x9d(7)"}));
    EXPECT_TRUE(PtRemoveSelection({MEMBER_TYPE_HERO, 1, PtMakeHeroKey(LOCAL_PLAYER, 300)}));
    // A hero leaves through the character client instead of the party connection, so the call log
    // shows it and Sent would not.
    EXPECT_EQ(CallLogTake(), Calls{"CharCliHeroSendMessage1f(12)"});
    // An incoming invitation cannot be removed this way. The selection after it names the
    // removable member 2 but has its valid field at 0, which alone is enough to refuse it.
    EXPECT_FALSE(PtRemoveSelection({MEMBER_TYPE_INVITE_IN, 1, INVITED_PARTY}));
    EXPECT_FALSE(PtRemoveSelection({MEMBER_TYPE_PLAYER, 0, 2}));
}

// The heroes knob is empty here, so agent 300 has no hero id to send. The selection is well formed
// and is still refused, with a log line and no call.
TEST_F(PtUtilTest, HeroTheCharacterClientLetGoIsLoggedNotSent) {
    Scene(true);
    CLogCapture log;
    EXPECT_FALSE(PtRemoveSelection({MEMBER_TYPE_HERO, 1, PtMakeHeroKey(LOCAL_PLAYER, 300)}));
    EXPECT_TRUE(log.Contains("no hero for agent 300"));
    EXPECT_EQ(CallLogTake(), Calls{});
}

// The local player does not lead this party. Their own hero may still go, while player 2's hero
// and the outgoing invitation may not, so for heroes ownership counts and not leadership.
TEST_F(PtUtilTest, HeroRemovalIsTheOwnersOnly) {
    Scene(false);
    EXPECT_TRUE(PtCanRemoveSelection({MEMBER_TYPE_HERO, 1, PtMakeHeroKey(LOCAL_PLAYER, 300)}));
    EXPECT_FALSE(PtCanRemoveSelection({MEMBER_TYPE_HERO, 1, PtMakeHeroKey(2, 301)}));
    EXPECT_FALSE(PtCanRemoveSelection({MEMBER_TYPE_INVITE_OUT, 1, INVITED_PARTY}));
}

// Id 0 asks for the own party. It has two players, a hero, a henchman and two extra members, which
// makes 6, or 5 without the henchman; the extra members stay in both counts. An unknown party such
// as 99 counts as 0 instead of failing.
TEST_F(PtUtilTest, PartySizeCountsHeroesHenchmenAndExtraMembers) {
    Scene(true);
    ASSERT_TRUE(m_conn.Receive(0x1c2, {OWN_PARTY, LOCAL_PLAYER, 300u, 12u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x1db, {OWN_PARTY, 2u}));
    EXPECT_EQ(PtGetPartySize(0), 2u + 1u + 1u + 2u);
    EXPECT_EQ(PtGetPartySizeNoHenchmen(0), 2u + 1u + 2u);
    EXPECT_EQ(PtGetPartySize(INVITED_PARTY), 1u);
    EXPECT_EQ(PtGetPartySize(99), 0u);
}

struct RuleCase {
    uint32_t kind;
    uint32_t flags;
    bool forming;
    bool enterButton;
};
// Kind 4 appears twice to show that flags matter as well as kind: with bit 24 parties may form and
// there is no enter button, with bit 19 it is the other way round.
constexpr RuleCase RULE_CASES[] = {
    {0, 0, true, true},         {2, 0, true, false},        {15, 0, true, true},  {16, 0, true, false},
    {4, 1u << 24, true, false}, {4, 1u << 19, false, true}, {40, 0, true, false},
};

TEST_F(PtUtilTest, MissionRulesFollowKindAndFlags) {
    for (const RuleCase& c : RULE_CASES) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flags " << c.flags);
        g_fakePartyNeighbours.missionId = 3;
        g_fakePartyNeighbours.missionRow.kind = c.kind;
        g_fakePartyNeighbours.missionRow.flags = c.flags;
        EXPECT_EQ(PtIsPartyFormingAllowed(), c.forming);
        EXPECT_EQ(PtIsEnterButtonMission(), c.enterButton);
    }
    // With no mission to look up, forming stays allowed, the enter button is off and the largest
    // party size is 0. A caller has to expect that 0 between loads.
    g_fakePartyNeighbours.missionId = MISSIONS;  // between loads
    EXPECT_TRUE(PtIsPartyFormingAllowed());
    EXPECT_FALSE(PtIsEnterButtonMission());
    EXPECT_EQ(PtGetMaxPartySize(), 0u);
}

// Display order and type number are different things: order 0 is type 1. Going from order to type
// and back must return the same order. Past the end each function has its own marker:
// PT_SEARCH_TYPES for a type, -1 for an order and TEXTSTRS for a text.
TEST(PtUtil, SearchTypesInDisplayOrder) {
    for (uint32_t order = 0; order < PT_SEARCH_TYPES; ++order)
        EXPECT_EQ(PtSearchTypeGetOrder(PtSearchTypeByOrder(order)), (int32_t)order);
    EXPECT_EQ(PtSearchTypeByOrder(0), 1u);
    EXPECT_EQ(PtSearchTypeByOrder(5), PT_SEARCH_TYPES);
    EXPECT_EQ(PtSearchTypeGetOrder(5), -1);
    EXPECT_EQ(PtSearchTypeGetText(4), 57833u);
    EXPECT_EQ(PtSearchTypeGetText(5), TEXTSTRS);
}

// The key packs two 16-bit halves, the player in the upper one: player 1 with agent 300 (0x12C)
// gives 0x1012C. 0xFFFE is the largest value either half accepts, since 0xFFFF is refused for
// both.
TEST(PtUtil, HeroKeyKeepsBothHalves) {
    uint32_t player = 0, agent = 0;
    PtSplitHeroKey(PtMakeHeroKey(0xFFFE, 0x1234), &player, &agent);
    EXPECT_EQ(player, 0xFFFEu);
    EXPECT_EQ(agent, 0x1234u);
    // The death test runs the call in a child process and matches its error output, so rewording
    // the assertion's condition breaks this line.
    EXPECT_DEATH(PtMakeHeroKey(0xFFFF, 1), "playerId < 0xFFFF");
    EXPECT_DEATH(PtMakeHeroKey(1, 0xFFFF), "heroAgentId < 0xFFFF");
}

TEST(PtUtil, RosterNotifications) {
    // The values sit on the edges: 0x11B and 0x11F are accepted right beside the refused 0x11A and
    // 0x120, and 0x132 right beside the refused 0x133.
    for (uint32_t code : {0x1000011Bu, 0x1000011Fu, 0x10000123u, 0x10000128u, 0x10000132u})
        EXPECT_TRUE(PtIsRosterNotification(code)) << std::hex << code;
    for (uint32_t code : {0x1000011Au, 0x10000120u, 0x10000133u})
        EXPECT_FALSE(PtIsRosterNotification(code)) << std::hex << code;
}

}  // namespace

namespace {

// The invite box: one request per second whatever is clicked, a typed name before the target,
// and the target's own id for the message that carries it.
TEST_F(PtUtilTest, InviteBoxSendsOncePerSecondAndPrefersTheTypedName) {
    Scene(true);
    IPtButtons::CInvite box;
    box.SetTarget(IPtButtons::INVITE_TARGET_PLAYER, 3);
    EXPECT_TRUE(box.Click(5000, u"Typed Name"));
    // 999 ms after the accepted click is still too early; the next line, at exactly 1000 ms,
    // passes.
    EXPECT_FALSE(box.Click(5999, u""));
    EXPECT_TRUE(box.Click(6000, u""));
    box.SetTarget(IPtButtons::INVITE_TARGET_AGENT, AGENT_HIREABLE);  // a new target may go at once
    // Only 1 ms after the last accepted click, so it is the new target that lifts the wait. A null
    // name counts as no name, just like an empty one.
    EXPECT_TRUE(box.Click(6001, nullptr));
    EXPECT_EQ(Sent(), (Calls{"0xa1(Typed Name)", "0xa0(3)", "0x9f(106)"}));
    IPtButtons::CInvite empty;
    // With neither a name nor a target there is nothing to send, and the click reports false.
    EXPECT_FALSE(empty.Click(7000, u""));
    EXPECT_EQ(Sent(), Calls{});
}

struct TooltipCase {
    const char* what;
    bool leader;
    PtSelection selection;
    uint32_t want;
};
// Text 1209 is also the fallback: it is wanted for the player himself and for an empty selection,
// where no special reason applies. The hero key 0x20000 | 301 is player 2's agent 301, written out
// by hand.
const TooltipCase TOOLTIP_CASES[] = {
    {"outgoing invitation", true, {MEMBER_TYPE_INVITE_OUT, 1, INVITED_PARTY}, 1211},
    {"member the leader removes", true, {MEMBER_TYPE_PLAYER, 1, 2}, 1209},
    {"another player's hero", true, {MEMBER_TYPE_HERO, 1, 0x20000 | 301}, 51805},
    {"member of a party led by another", false, {MEMBER_TYPE_PLAYER, 1, 2}, 51806},
    {"the player himself", true, {MEMBER_TYPE_PLAYER, 1, LOCAL_PLAYER}, 1209},
    {"nothing selected", false, {}, 1209},
};

TEST_F(PtUtilTest, RemoveButtonTooltipSaysWhyNot) {
    Scene(true);
    for (const TooltipCase& c : TOOLTIP_CASES) {
        SCOPED_TRACE(c.what);
        // Sending this message again switches leadership within the same party, so the scene need
        // not be rebuilt for each row.
        ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, c.leader ? 1u : 0u}));
        const bool enabled = IPtButtons::RemoveEnabled(c.selection);
        EXPECT_EQ(IPtButtons::RemoveTooltip(enabled, c.selection), c.want);
    }
}

// A party of one has nobody to leave. A single hired henchman is company enough to show the
// button.
TEST_F(PtUtilTest, LeaveButtonNeedsACompanyAndAnOpenMembership) {
    Own(OWN_PARTY, {LOCAL_PLAYER}, true);
    EXPECT_FALSE(IPtButtons::LeaveShown());
    ASSERT_TRUE(m_conn.Receive(0x1bf, {OWN_PARTY, AGENT_HIRED, u"Hired", 0u, 0u}));
    EXPECT_TRUE(IPtButtons::LeaveShown());
}

}  // namespace

namespace {

constexpr uint32_t MISSION_FLAG_SMALL_PARTY_WARNING = 1u << 8;

// Puts a mission in place, so that the fake mission row decides the rules. Of its counts, the
// tests below use [0] as the smallest party and [1] as the largest.
class PtFormationTest : public PtUtilTest {
protected:
    void SetUp() override {
        PtUtilTest::SetUp();
        g_fakePartyNeighbours.missionId = 3;
        g_fakePartyNeighbours.missionRow.counts[1] = 8;
    }
};

// A start button has one busy state at a time and leaves it only when told. A sent request is
// ended by OnFailed, and a pending mission choice by OnMissionChoiceBusy(false); after either the
// button can be used again.
TEST_F(PtFormationTest, StartButtonIsDisabledWhileARequestIsOut) {
    Scene(true);
    IPtFormation::CStart start;
    EXPECT_TRUE(start.Enabled());
    EXPECT_EQ(start.OnClick(), IPtFormation::CLICK_ACTED);
    EXPECT_EQ(Sent(), Calls{"0xa5(1)"});
    EXPECT_EQ(start.Busy(), IPtFormation::BUSY_REQUEST);
    start.OnFailed();
    EXPECT_TRUE(start.Enabled());
    g_fakePartyNeighbours.missionRow.flags = 1u << 20;  // the player picks the mission first
    start.Act(1);
    EXPECT_EQ(start.Busy(), IPtFormation::BUSY_MISSION_CHOICE);
    start.OnMissionChoiceBusy(false);  // the choice was cancelled
    EXPECT_TRUE(start.Enabled());
}

struct SmallPartyCase {
    const char* what;
    uint32_t flags;
    uint32_t smallest;
    IPtFormation::Click want;
};
// The party has three members, henchman included. A smallest size of 4 therefore asks first, while
// 3 does not, as the comparison is strict. Bit 19 turns party forming off, and the question with
// it, although 3 is still below 4.
const SmallPartyCase SMALL_PARTY_CASES[] = {
    {"below the smallest party", MISSION_FLAG_SMALL_PARTY_WARNING, 4, IPtFormation::CLICK_CONFIRM},
    {"as large as the smallest party", MISSION_FLAG_SMALL_PARTY_WARNING, 3, IPtFormation::CLICK_ACTED},
    {"mission without the warning", 0, 4, IPtFormation::CLICK_ACTED},
    {"mission without party forming", MISSION_FLAG_SMALL_PARTY_WARNING | 1u << 19, 4, IPtFormation::CLICK_ACTED},
};

TEST_F(PtFormationTest, SmallPartyIsAskedBeforeStarting) {
    Scene(true);  // two players and a henchman
    for (const SmallPartyCase& c : SMALL_PARTY_CASES) {
        SCOPED_TRACE(c.what);
        g_fakePartyNeighbours.missionRow.flags = c.flags;
        g_fakePartyNeighbours.missionRow.counts[0] = c.smallest;
        // A new object for each row, because one that has already acted stays busy.
        IPtFormation::CStart start;
        EXPECT_EQ(start.OnClick(), c.want);
    }
}

// OnEntering's result says whether the guide is to open. A held start uses up one such call, so
// the first returns false and the second true.
TEST_F(PtFormationTest, StartOfTheStatusWindowWaitsForTheParty) {
    Scene(true);
    IPtFormation::CStart start;
    EXPECT_TRUE(start.OnStatusStart(5));  // not ready: held, and the start button clicked
    EXPECT_EQ(Sent(), Calls{});
    EXPECT_FALSE(start.OnEntering(true));  // the held start goes out instead of the guide
    // It reached the party client's battle request, which refuses it here: no battle is listed.
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x1000013a,43,8,text:2599)"});
    EXPECT_TRUE(start.OnEntering(true));  // nothing held any more: the guide opens
}

TEST_F(PtFormationTest, InvitingStopsAtTheMissionsLimits) {
    Scene(true);  // a party of three
    g_fakePartyNeighbours.missionRow.counts[3] = 4;
    EXPECT_TRUE(IPtFormation::CanInviteMore());
    // The limit now equals the party's size of three, and reaching it is enough to stop. The limit
    // of 4 in counts[3] still had room, so either count can end the inviting.
    g_fakePartyNeighbours.missionRow.counts[1] = 3;
    EXPECT_FALSE(IPtFormation::CanInviteMore());
    g_fakePartyNeighbours.missionRow.kind = 4;  // no limit for this kind
    EXPECT_TRUE(IPtFormation::CanInviteMore());
}

}  // namespace

namespace {

struct PickerCase {
    const char* what;
    uint32_t maxParty;
    uint32_t activeHeroes;
    uint32_t heroLimit;
    bool want;
};
// The list needs room in the party and a hero to spare. Room compares the party of three with the
// mission's limit: 3 of 8 leaves room, 3 of 3 does not. Heroes stop at the character's limit or at
// seven, whichever is lower, so 7 of 9 is refused and 6 of 9 allowed.
const PickerCase PICKER_CASES[] = {
    {"room and heroes left", 8, 2, 7, true},           {"party full", 3, 0, 7, false},
    {"the character's limit reached", 8, 3, 3, false}, {"seven heroes whatever the limit", 12, 7, 9, false},
    {"six of a larger limit", 12, 6, 9, true},
};

TEST_F(PtFormationTest, HeroPickerOffersHeroesWhileThereIsRoom) {
    Scene(true);  // a party of three
    for (const PickerCase& c : PICKER_CASES) {
        SCOPED_TRACE(c.what);
        g_fakePartyNeighbours.missionRow.counts[1] = c.maxParty;
        g_fakePt.activeHeroes = c.activeHeroes;
        g_fakePt.heroLimit = c.heroLimit;
        EXPECT_EQ(IPtHeroPicker::ListShown(), c.want);
    }
    EXPECT_TRUE(IPtHeroPicker::Shown());
}

}  // namespace

namespace {

// A mode button shows its mode as the party's (1), as out of reach (2: not the leader, or the
// membership locked) or as choosable (0); the hard button's images are the three after.
TEST(PtButtonsRules, ModeButtonImageByPartyModeAndLeadership) {
    struct Case {
        const char* what;
        uint32_t mode;
        bool partyHard, leader, locked;
        uint32_t want;
    };
    // The party's own mode is settled before leadership or the lock: the hard button of a hard
    // party is 3 + 1 = 4 even for a locked non-leader. For the other mode a non-leader gets 3 + 2
    // = 5, and a locked leader gets 2 on the normal button.
    const Case cases[] = {
        {"normal, party normal", 0, false, true, false, 1},  {"normal, party hard", 0, true, true, false, 0},
        {"hard, party hard", 1, true, false, true, 4},       {"hard, party normal", 1, false, true, false, 3},
        {"hard, not the leader", 1, false, false, false, 5}, {"normal, locked", 0, true, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IPtButtons::ModeButtonImage(c.mode, c.partyHard, c.leader, c.locked), c.want);
    }
}

}  // namespace
