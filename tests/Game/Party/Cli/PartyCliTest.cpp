// The party records through the party protocol's handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PartyCliFixture.h"
#include "support/LogCapture.h"

namespace {

using PartyCliTest = PartyCliFixture;

TEST_F(PartyCliTest, RowsOfAnOpenBuildPostNothingAndTheOwnPartyIsReportedAsZero) {
    ASSERT_TRUE(m_conn.Receive(0x1d2, {5u}));
    ASSERT_TRUE(m_conn.Receive(0x1cb, {5u, 1u, 3u}));
    ASSERT_TRUE(m_conn.Receive(0x1bf, {5u, 30u, u"Nineteen units name", 1u, 2u}));
    ASSERT_TRUE(m_conn.Receive(0x1c2, {5u, 1u, 31u, 4u, 9u}));
    EXPECT_EQ(CallLogTake(), Calls{});
    EXPECT_EQ(PartyCliGetPlayerCount(5), 0u);  // not stored until committed
    ASSERT_TRUE(m_conn.Receive(0x1d3, {5u}));
    EXPECT_EQ(CallLogTake(), Calls{"AvCharPartyRefreshAll()"});
    ASSERT_TRUE(m_conn.Receive(0x1b2, {5u, 1u}));
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000114,5,1)", "Note(0x10000122)", "AvCharPartyRefreshAll()"}));
    EXPECT_EQ(PartyCliGetOwnPartyId(), 5u);
    EXPECT_TRUE(PartyCliIsLeader());
    EXPECT_EQ(PartyCliGetPlayer(0, 0)->flags, 3u);
    EXPECT_EQ(std::u16string(PartyCliGetHenchman(5, 0)->name), u"Nineteen units name");
    ASSERT_TRUE(m_conn.Receive(0x1cb, {5u, 2u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x1c0, {5u, 30u}));
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000123,0,row)", "Note(0x1000011c,0,30)", "AvCharPartyRefresh(30)"}));
    // Members: each player followed by its heroes.
    const PartyCliMember* hero = PartyCliFindAgentMember(0, 31);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->position, 1u);
    EXPECT_EQ(PartyCliFindPlayerMember(0, 2)->position, 2u);
}

TEST_F(PartyCliTest, CommitReplacesRowsButKeepsTeamAgents) {
    PartyCliAddTeamAgent(7, 40);
    Build(7, {3, 4});
    Build(7, {6});
    EXPECT_EQ(PartyCliGetPlayerCount(7), 1u);
    EXPECT_EQ(PartyCliGetTeamAgentCount(7), 1u);
    EXPECT_EQ(PartyCliFindPlayerMember(7, 3), nullptr);
    ASSERT_NE(PartyCliFindPlayerMember(7, 6), nullptr);
    EXPECT_EQ(PartyCliFindAgentMember(7, 40)->position, 1u);
}

// A player or hero announced again updates its one row (the windows take the repeated notice
// as an update); a henchman or team agent announced again is left as it was.
TEST_F(PartyCliTest, RowsAnnouncedAgainAreNotDoubled) {
    Build(2, {});
    CLogCapture log;
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_conn.Receive(0x1cb, {2u, 8u, i ? 2u : 1u}));
        ASSERT_TRUE(m_conn.Receive(0x1c2, {2u, 8u, 70u, 4u + i, 9u + i}));
        ASSERT_TRUE(m_conn.Receive(0x1bf, {2u, 50u, u"H", 0u, 0u}));
        PartyCliAddTeamAgent(2, 60);
        if (i == 0) {
            ASSERT_TRUE(m_conn.Receive(0x1cd, {2u, 8u}));  // bit 2, which announcements never carry
            CallLogTake();
        }
    }
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000123,2,row)", "Note(0x1000011e,2,row)", "AvCharPartyRefresh(70)"}));
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"0 PartyCliRecv1CB: player announced again, its row updated (party 2, id 8)",
                                        "0 PartyCliAddHero: hero announced again, its row updated (party 2, id 70)"}));
    EXPECT_EQ(PartyCliGetPlayerCount(2), 1u);
    EXPECT_EQ(PartyCliGetPlayer(2, 0)->flags, 6u);
    ASSERT_EQ(PartyCliGetHeroCount(2), 1u);
    EXPECT_EQ(PartyCliGetHero(2, 0)->heroId, 5u);
    EXPECT_EQ(PartyCliGetHero(2, 0)->value, 10u);
    EXPECT_EQ(PartyCliGetHenchmanCount(2), 1u);
    EXPECT_EQ(PartyCliGetTeamAgentCount(2), 1u);
    EXPECT_EQ(PartyCliFindAgentMember(2, 70)->position, 1u);
    EXPECT_EQ(PartyCliGetMember(2, 4), nullptr);  // player, hero, henchman, team agent
    // One removal each takes them out.
    ASSERT_TRUE(m_conn.Receive(0x1c3, {2u, 8u, 70u}));
    ASSERT_TRUE(m_conn.Receive(0x1d0, {2u, 8u}));
    EXPECT_EQ(PartyCliGetHeroCount(2), 0u);
    EXPECT_FALSE(PartyCliFindPlayer(2, 8, nullptr));
    EXPECT_EQ(PartyCliFindPlayerMember(2, 8), nullptr);
}

TEST_F(PartyCliTest, HeroesWithoutTheirOwner) {
    Build(2, {1});
    ASSERT_TRUE(m_conn.Receive(0x1c2, {2u, 9u, 70u, 3u, 0u}));  // owner 9 is not in the party
    EXPECT_EQ(PartyCliGetHeroCount(2), 1u);
    EXPECT_EQ(PartyCliFindAgentMember(2, 70), nullptr);
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x1c3, {2u, 9u, 71u}));  // not there: a refresh, no note
    EXPECT_EQ(CallLogTake(), Calls{"AvCharPartyRefresh(71)"});
    ASSERT_TRUE(m_conn.Receive(0x1c3, {2u, 9u, 70u}));
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x1000011f,2,70,9,3)", "AvCharPartyRefresh(70)"}));
}

TEST_F(PartyCliTest, MembershipLockNotifiesOnlyOnItsEdges) {
    for (uint32_t id : {0x1b9u, 0x1b9u, 0x1bau, 0x1bau}) ASSERT_TRUE(m_conn.Receive(id, {}));
    Calls lockNotes;
    for (const std::string& call : CallLogTake())
        if (call.starts_with("Note(0x1000012a")) lockNotes.push_back(call);
    EXPECT_EQ(lockNotes, (Calls{"Note(0x1000012a,1)", "Note(0x1000012a,0)"}));
    EXPECT_FALSE(PartyCliIsMembershipLocked());
}

TEST_F(PartyCliTest, SignalOrderKeepsOneEntryPerPlayer) {
    Build(4, {1, 2});
    ASSERT_TRUE(m_conn.Receive(0x1b2, {4u, 0u}));
    PartyCliSetPlayerSignal(1, 5);
    PartyCliSetPlayerSignal(2, 6);
    PartyCliSetPlayerSignal(2, 6);
    EXPECT_EQ(PartyCliFindPlayerRecord(0)->playerId, 2u);
    EXPECT_EQ(PartyCliFindPlayerRecord(1)->playerId, 1u);
    EXPECT_EQ(PartyCliFindPlayerRecord(2), nullptr);
    CallLogTake();
    PartyCliSetPlayerSignal(2, 0);  // the newest leaves: the note names the one now newest
    PartyCliSetPlayerSignal(1, 0);
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000115,1,5,2)", "Note(0x10000115,0,0,1)"}));
    // A player who left no longer signals, and the others' rows stay found.
    PartyCliSetPlayerSignal(1, 3);
    PartyCliSetPlayerSignal(2, 4);
    ASSERT_TRUE(m_conn.Receive(0x1d0, {4u, 1u}));
    EXPECT_EQ(PartyCliFindPlayerRecord(0)->playerId, 2u);
    EXPECT_EQ(PartyCliFindPlayerRecord(1), nullptr);
}

TEST_F(PartyCliTest, BrokenContractsAreDropped) {
    Build(3, {1});
    struct Case {
        uint32_t id;
        FakeGameFields fields;
    } cases[] = {
        {0x1cb, {9u, 1u, 0u}},                 // an unknown party
        {0x1d0, {3u, 2u}},                     // a player the party does not hold
        {0x1ce, {3u, 2u}},     {0x1d3, {3u}},  // a commit without its build
        {0x1b2, {9u, 0u}},                     // an unknown own party
        {0x1ba, {}},                           // the lock released at zero
    };
    CLogCapture log;
    for (const Case& c : cases) {
        FakeGameConn conn;  // a failed handler ends its connection
        EXPECT_FALSE(conn.Receive(c.id, c.fields)) << std::hex << c.id;
    }
    ASSERT_TRUE(m_conn.Receive(0x1d2, {6u}));
    FakeGameConn other;
    EXPECT_FALSE(other.Receive(0x1d2, {6u}));  // a build begun while one is open
    FakeGameConn third;
    EXPECT_FALSE(third.Receive(0x1d3, {5u}));  // a commit of another id
    ASSERT_TRUE(m_conn.Receive(0x1d3, {6u}));
    EXPECT_EQ(PartyCliGetPlayerCount(3), 1u);
    EXPECT_EQ(PartyCliGetOwnPartyId(), 0u);
}

TEST_F(PartyCliTest, ResetForgetsEveryParty) {
    Build(3, {1});
    ASSERT_TRUE(m_conn.Receive(0x1b2, {3u, 1u}));
    ASSERT_TRUE(m_conn.Receive(0x1d2, {4u}));
    CallLogTake();
    PartyCliReset();
    EXPECT_EQ(CallLogTake(), Calls{});
    EXPECT_EQ(PartyCliGetOwnPartyId(), 0u);
    EXPECT_FALSE(PartyCliIsLeader());
    EXPECT_EQ(PartyCliGetPlayerCount(3), 0u);
    ASSERT_TRUE(m_conn.Receive(0x1d2, {4u}));  // the open build went with it
}

}  // namespace
