// Tournaments through the mission protocol: batches, rounds and their requests, tickets and the
// next-tournament notice.
#include "Base/Rtl/Time.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Game/Const/ConstMission.h"
#include "MissionCliFixture.h"

namespace {

// Feeds tournament messages to the client over m_conn and reads the results through its getters,
// the broadcasts in the call log and the messages it sent. The process clock is set by hand, so
// the waits between round requests come out exact.
class MsCliTournTest : public MissionCliFixture {
protected:
    void SetUp() override {
        MissionCliFixture::SetUp();
        TimeTestSetProcessMs(true, m_now);
    }
    void TearDown() override {
        TimeTestSetProcessMs(false, 0);
        MissionCliFixture::TearDown();
    }
    // Moves m_now and sets the clock to it; time in these tests passes only through this call.
    void Advance(uint32_t ms) { TimeTestSetProcessMs(true, m_now += ms); }

    // A record (0x171) of `kind` and `state`, starting an hour from now.
    bool Record(uint32_t id, uint32_t kind = 2, uint32_t state = 0) {
        uint32_t now = TimeGetSeconds();
        return m_conn.Receive(0x171, {id,  kind, 500u, 0u, now, 0u, 0u, now + 3600, 0u, 0u, 11u, 0u, 12u, 0u, 0u, 0u,
                                      0u,  0u,   0u,   0u, 0u,  0u, state});
    }
    // Sends one standing, which names no tournament or round. It stays pending until a 0x179 says
    // where the pending entries belong.
    bool Standing(uint32_t id, uint32_t value3) {
        return m_conn.Receive(0x178, {id, u"Team", u"TAG", value3, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u,
                                      16u, 17u, 18u, 19u});
    }
    // Returns the broadcasts logged since the log was last taken. Taking the log empties it, so
    // other calls are dropped too and a second call in a row finds nothing.
    std::vector<std::string> Notes() {
        std::vector<std::string> notes;
        for (const std::string& call : CallLogTake())
            if (call.starts_with("FrameBroadcastMsg(")) notes.push_back(call);
        return notes;
    }

    uint32_t m_now = 100000;
};

TEST_F(MsCliTournTest, ABatchShowsItsRecordsOnlyWhenItEnds) {
    // Outside a batch a record shows at once, with its own broadcast.
    ASSERT_TRUE(Record(3));
    EXPECT_EQ(Notes(), std::vector<std::string>{"FrameBroadcastMsg(0x10000160)"});
    ASSERT_TRUE(m_conn.Receive(0x16f, {}));
    ASSERT_TRUE(Record(7));
    ASSERT_TRUE(Record(0xFFFFFFF0u));  // a large id grows nothing
    EXPECT_EQ(MissionCliTournGet(7), nullptr);
    ASSERT_NE(MissionCliTournGet(3), nullptr);  // the old table stays shown
    EXPECT_EQ(Notes(), std::vector<std::string>{});
    ASSERT_TRUE(m_conn.Receive(0x170, {}));
    // Ending the batch swaps the tables: record 3, which the batch did not repeat, is gone, and
    // one pair of broadcasts covers both new records.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"FrameBroadcastMsg(0x10000116)", "FrameBroadcastMsg(0x10000160)"}));
    EXPECT_EQ(MissionCliTournGet(3), nullptr);
    ASSERT_NE(MissionCliTournGet(7), nullptr);
    EXPECT_EQ(MissionCliTournGet(7)->numberA, 11u);
    EXPECT_EQ(MissionCliTournGetCount(), 2u);
    // The enumeration starts from 0, each call moves the cursor on, and null marks the end.
    uint32_t cursor = 0;
    EXPECT_EQ(MissionCliTournEnum(&cursor)->id, 7u);
    EXPECT_EQ(MissionCliTournEnum(&cursor)->id, 0xFFFFFFF0u);
    EXPECT_EQ(MissionCliTournEnum(&cursor), nullptr);
}

TEST_F(MsCliTournTest, MessagesOutOfOrderFailTheConnection) {
    struct Case {
        const char* name;
        std::vector<uint32_t> before;
        uint32_t id;
        FakeGameFields fields;
    } cases[] = {
        {"end without a batch", {}, 0x170, {}},
        {"a batch inside a batch", {0x16f}, 0x16f, {}},
        {"removing an unknown record", {}, 0x172, {9u}},
        {"clearing an unknown record's rounds", {}, 0x173, {9u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the client's state, so that a batch opened by one case cannot decide the result
        // of the next.
        MissionCliReset();
        FakeGameConn conn;
        for (uint32_t id : c.before) ASSERT_TRUE(conn.Receive(id, {}));
        EXPECT_FALSE(conn.Receive(c.id, c.fields));
    }
}

TEST_F(MsCliTournTest, RoundsAndTheirRequests) {
    ASSERT_TRUE(Record(7));
    ASSERT_TRUE(Standing(1, 0xFFFF));
    ASSERT_TRUE(Standing(2, 3));
    CallLogTake();
    // Commits both pending standings to round 2 of tournament 7. The 9 is kept with the round and
    // goes out in the first request for it below.
    ASSERT_TRUE(m_conn.Receive(0x179, {7u, 2u, 9u}));
    EXPECT_EQ(Notes(), std::vector<std::string>{"FrameBroadcastMsg(0x10000161,7,2)"});
    ASSERT_EQ(MissionCliTournGetRoundEntryCount(7, 2), 2u);
    const MissionCliStanding* first = MissionCliTournGetStanding(7, 2, 0);
    // The rank comes from the place in the commit, counted from 1, not from a field of the
    // message.
    EXPECT_EQ(first->rank, 1u);
    // 0xFFFF in the message is widened to 0xFFFFFFFF, while the other standing carries a plain 3.
    EXPECT_EQ(first->value3, 0xFFFFFFFFu);
    EXPECT_EQ(first->values[4], 9u);  // s9 before s8
    EXPECT_EQ(first->values[5], 8u);
    EXPECT_EQ(first->last, 19u);
    EXPECT_EQ(MissionCliTournGetStanding(7, 2, 1)->rank, 2u);
    EXPECT_EQ(MissionCliTournGetStanding(7, 2, 2), nullptr);
    // Drops what was sent so far, so the lists below hold only round requests.
    Sent();
    // Puts 5 seconds between the commit and the first request. The 1000 returned later is thus the
    // time since the request; counted from the commit it would be 6000.
    Advance(5000);
    EXPECT_EQ(MissionCliTournRequestRound(7, 2), 0u);
    Advance(1000);
    EXPECT_EQ(MissionCliTournRequestRound(7, 2), 1000u);  // asked a second ago: nothing sent
    EXPECT_EQ(Sent(), std::vector<std::string>{"0x96:7, 2, 9"});
    // Now 71 seconds after the last request that was sent, so the round may be asked for again.
    // This time the third field is 0, no longer the 9.
    Advance(70000);
    EXPECT_EQ(MissionCliTournRequestRound(7, 2), 0u);
    EXPECT_EQ(MissionCliTournRequestRound(7, 3), 0u);  // no such round: value 0, and no wait
    EXPECT_EQ(MissionCliTournRequestRound(7, 3), 0u);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x96:7, 2, 0", "0x96:7, 3, 0", "0x96:7, 3, 0"}));
    EXPECT_EQ(MissionCliTournRequestRound(8, 1), 0u);  // no such tournament: nothing
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    // Without a connection nothing is sent, and nothing counts as asked.
    Advance(70000);
    g_fakeMission.gameConn = nullptr;
    EXPECT_EQ(MissionCliTournRequestRound(7, 2), 0u);
    g_fakeMission.gameConn = m_conn.Conn();
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    EXPECT_EQ(MissionCliTournRequestRound(7, 2), 0u);
    // Both calls return 0, so the return value cannot tell them apart. Only the sent message
    // proves that the try without a connection did not start the wait.
    EXPECT_EQ(Sent(), std::vector<std::string>{"0x96:7, 2, 0"});
}

TEST_F(MsCliTournTest, ACommitForAnUnknownTournamentDiscardsThePendingEntries) {
    ASSERT_TRUE(Standing(1, 0));
    // Tournament 9 is not known yet. The message is still accepted, but the standing it would have
    // placed is dropped.
    ASSERT_TRUE(m_conn.Receive(0x179, {9u, 1u, 0u}));
    ASSERT_TRUE(Record(9));
    CallLogTake();
    // The same commit again, now that the record exists. Had the standing been kept, the count
    // below would be 1; the round is announced even with no entries.
    ASSERT_TRUE(m_conn.Receive(0x179, {9u, 1u, 0u}));
    EXPECT_EQ(MissionCliTournGetRoundEntryCount(9, 1), 0u);
    EXPECT_EQ(Notes(), std::vector<std::string>{"FrameBroadcastMsg(0x10000161,9,1)"});
}

TEST_F(MsCliTournTest, Tickets) {
    // Tournament 7 gets two tickets, of values 3 and 4, with one for tournament 8 in between. The
    // value reported for a tournament is that of its first ticket.
    ASSERT_TRUE(m_conn.Receive(0x175, {7u, 3u, 1u, u"First"}));
    ASSERT_TRUE(m_conn.Receive(0x175, {8u, 5u, 1u, u"Other"}));
    ASSERT_TRUE(m_conn.Receive(0x175, {7u, 4u, 1u, u"Second"}));
    EXPECT_EQ(MissionCliTicketGetValue(7), 3u);
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x176, {7u, 9u}));  // no ticket of that value: nothing
    EXPECT_EQ(Notes(), std::vector<std::string>{});
    ASSERT_TRUE(m_conn.Receive(0x176, {7u, 0u}));  // 0 takes the first whatever its value
    // The ticket of value 3 is gone, so the one of value 4 is now the first.
    EXPECT_EQ(MissionCliTicketGetValue(7), 4u);
    ASSERT_TRUE(m_conn.Receive(0x177, {8u, 6u, 1u, u"Changed"}));
    EXPECT_EQ(MissionCliTicketGetValue(8), 6u);
    // One broadcast for the removal and one for the change.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"FrameBroadcastMsg(0x10000116)", "FrameBroadcastMsg(0x10000116)"}));
    ASSERT_TRUE(m_conn.Receive(0x16f, {}));  // a batch starts the tickets over
    // 0 is the answer for a tournament without a ticket.
    EXPECT_EQ(MissionCliTicketGetValue(8), 0u);
}

TEST_F(MsCliTournTest, TheNoticeNamesTheNextTournamentWithATicket) {
    uint32_t mission = 0;
    while (mission < MISSIONS && ConstMissionGetClientData(mission)->kind != 4) ++mission;
    // Stops here if no mission is of kind 4; the loop then ends at MISSIONS, which is no valid id
    // to load.
    ASSERT_LT(mission, MISSIONS);
    ASSERT_TRUE(Load(1, mission, 0, 0, 0, 0));
    ASSERT_TRUE(Record(7, 1, 1));  // kind 1 applies in missions of kind 4
    ASSERT_TRUE(Record(8, 0, 1));  // kind 0 does not
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x175, {8u, 1u, 1u, u"T"}));
    // Tournament 8 does not apply in this mission, so its ticket brings the ticket broadcast but
    // no notice.
    EXPECT_EQ(Notes(), std::vector<std::string>{"FrameBroadcastMsg(0x10000116)"});
    ASSERT_TRUE(m_conn.Receive(0x175, {7u, 1u, 2u, u"T"}));  // type 2 is no entry the notice names
    // Changes the ticket of tournament 7 from type 2 to type 4, and with that the notice appears,
    // with the type and the tournament id as its first two values.
    ASSERT_TRUE(m_conn.Receive(0x177, {7u, 1u, 4u, u"T"}));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"FrameBroadcastMsg(0x10000116)", "FrameBroadcastMsg(0x10000116)",
                                                 "FrameBroadcastMsg(0x1000013d,4,7,1)"}));
    ASSERT_TRUE(m_conn.Receive(0x176, {7u, 0u}));
    // Taking away the ticket withdraws the notice by a broadcast of zeros. The ticket of
    // tournament 8 is still there but cannot take its place.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"FrameBroadcastMsg(0x10000116)", "FrameBroadcastMsg(0x1000013d,0,0,0)"}));
}

}  // namespace
