// The party client's requests, invitation lists, battle table, formations, party state and
// search, through the party protocol and its senders as the fake decodes them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PartyCliFixture.h"
#include "support/LogCapture.h"

namespace {

using PartyCliRequestTest = PartyCliFixture;

// Notes of one code, as the fake logs them.
Calls NotesOf(const Calls& calls, const char* code) {
    // The code is compared as text right behind the opening bracket, so it must be written as the
    // fake logs it: "0x10000119" picks out "Note(0x10000119,56,text:2610)". The order of the calls
    // is kept.
    Calls notes;
    for (const std::string& call : calls)
        if (call.starts_with(std::string("Note(") + code)) notes.push_back(call);
    return notes;
}

// Each case resets the client, gives it an own party as leader or plain member, delivers the
// preparing messages and makes one request. The messages sent and the result notes are both
// compared, because a blocked request may either explain itself with a note or stay silent, as the
// redirect, the leave and the invitation do.
TEST_F(PartyCliRequestTest, GuardsOfTheLeadersRequests) {
    // In the rows, code 56 answers a member who does not lead and code 43 a request that does not
    // fit the party's state. Message 0x1b9 makes the party ready. Mission 880 stands for no
    // mission and sends only the last argument, so (880, 5, 7) becomes 0xa5(7), while (12, 5, 7)
    // becomes 0xa6(12,5,7).
    struct Case {
        const char* name;
        bool leader;
        uint32_t players;
        std::vector<uint32_t> before;  // messages without fields received first
        std::function<void()> request;
        Calls sent;
        Calls notes;  // result notes (0x10000119, 0x1000013a)
    } cases[] = {
        {"ready, not leading", false, 1, {}, PartyCliReadyRequest, {}, {"Note(0x10000119,56,text:2610)"}},
        {"ready", true, 1, {}, PartyCliReadyRequest, {"0x98()"}, {}},
        {"ready when ready", true, 1, {0x1b9}, PartyCliReadyRequest, {}, {"Note(0x10000119,43,text:2599)"}},
        {"cancel when not ready", true, 1, {}, PartyCliReadyCancel, {}, {"Note(0x10000119,43,text:2599)"}},
        {"cancel", true, 1, {0x1b9}, PartyCliReadyCancel, {"0x99()"}, {}},
        {"enter", false, 1, {}, PartyCliRequestReady, {"0xa3()"}, {}},
        {"battle when not ready", true, 1, {}, [] { PartyCliJoinBattle(1, u"x"); }, {},
         {"Note(0x1000013a,43,8,text:2599)"}},
        {"battle of an empty slot", true, 1, {0x1b9}, [] { PartyCliJoinBattle(1, u"x"); }, {},
         {"Note(0x1000013a,43,8,text:2599)"}},
        {"no mission", true, 1, {}, [] { PartyCliSelectMission(880, 5, 7); }, {"0xa5(7)"}, {}},
        {"a mission", true, 1, {}, [] { PartyCliSelectMission(12, 5, 7); }, {"0xa6(12,5,7)"}, {}},
        {"a mission, not leading", false, 1, {}, [] { PartyCliSelectMission(12, 5, 7); }, {},
         {"Note(0x1000013a,56,8,text:2610)"}},
        {"redirect not offered", true, 1, {}, PartyCliAcceptRedirect, {}, {}},
        {"redirect", true, 1, {0x1d8}, PartyCliAcceptRedirect, {"0xa7()"}, {}},
        {"redirect, not leading", false, 1, {0x1d8}, PartyCliAcceptRedirect, {}, {}},
        {"leave alone", false, 1, {}, PartyCliLeave, {}, {}},
        {"leave", false, 2, {}, PartyCliLeave, {"0xa2()"}, {}},
        {"invite, not leading", false, 1, {}, [] { PartyCliInviteByName(u"Someone"); }, {}, {}},
        {"invite", true, 1, {}, [] { PartyCliInviteByName(u"A name longer than twenty"); }, {"0xa1(A name longer than )"},
         {}},
        {"formations not yet here", false, 1, {}, PartyCliRequestFormationList, {"0x9a()"}, {}},
        {"hard mode", false, 1, {}, [] { PartyCliSetHardMode(1); }, {"0x9b(1)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartyCliReset();
        // The party id follows from the row's position in the table, so the first case uses party
        // 10, the second party 11 and so on.
        uint32_t id = 10 + (uint32_t)(&c - cases);
        // The second player matters to the leave cases: a party of one has nothing to leave and
        // sends nothing, a party of two sends 0xa2.
        Own(id, c.players == 1 ? std::initializer_list<uint32_t>{1} : std::initializer_list<uint32_t>{1, 2}, c.leader);
        for (uint32_t msg : c.before) ASSERT_TRUE(m_conn.Receive(msg, {}));
        // Building the party leaves entries of its own in the call log, so both records are
        // emptied to compare only what the request itself causes.
        Sent();
        CallLogTake();
        c.request();
        EXPECT_EQ(Sent(), c.sent);
        Calls calls = CallLogTake();
        // The notes of 0x1000013a are put behind those of 0x10000119, so the order between the two
        // codes is not checked.
        Calls notes = NotesOf(calls, "0x10000119");
        for (const std::string& note : NotesOf(calls, "0x1000013a")) notes.push_back(note);
        EXPECT_EQ(notes, c.notes);
    }
    // Hard mode was set by the last row and nothing has reset the client since, so that row has to
    // stay last for this check to hold.
    EXPECT_TRUE(PartyCliIsHardMode());  // at once, before any answer
}

// The requests that mark themselves in flight neither send nor mark nor refuse without a
// game-server connection: once it is there, the same request goes out.
TEST_F(PartyCliRequestTest, WithoutAConnectionMarkedRequestsDoNothing) {
    // Each case makes the same request twice, first without a connection and then with it. Had the
    // first attempt marked the request as in flight, the second would be refused and nothing would
    // be sent, which the last comparison in the loop would show.
    struct Case {
        const char* name;
        std::vector<uint32_t> before;  // messages without fields received first
        std::function<void()> request;
        Calls sent;
    } cases[] = {
        {"ready", {}, PartyCliReadyRequest, {"0x98()"}},
        {"cancel", {0x1b9}, PartyCliReadyCancel, {"0x99()"}},
        {"enter", {}, PartyCliRequestReady, {"0xa3()"}},
        {"a mission", {}, [] { PartyCliSelectMission(12, 5, 7); }, {"0xa6(12,5,7)"}},
        {"redirect", {0x1d8}, PartyCliAcceptRedirect, {"0xa7()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartyCliReset();
        Own(10 + (uint32_t)(&c - cases), {1}, true);
        for (uint32_t msg : c.before) ASSERT_TRUE(m_conn.Receive(msg, {}));
        Sent();
        CallLogTake();
        // Only the connection that the senders look up is taken away; m_conn itself stays alive,
        // so Sent can still prove that nothing was written to it.
        g_fakePartyNeighbours.gameConn = nullptr;
        c.request();
        EXPECT_EQ(Sent(), Calls{});
        Calls calls = CallLogTake();
        EXPECT_EQ(NotesOf(calls, "0x10000119"), Calls{});
        EXPECT_EQ(NotesOf(calls, "0x1000013a"), Calls{});
        g_fakePartyNeighbours.gameConn = m_conn.Conn();
        c.request();
        EXPECT_EQ(Sent(), c.sent);
    }
}

// Runs once for each answer that can end a ready request: 0x1b8 refuses it and 0x1b9 makes the
// party ready. Until one of them comes, a second request is turned down with code 2 and the battle
// counts as pending.
TEST_F(PartyCliRequestTest, ReadyTwiceWaitsForTheAnswer) {
    Own(4, {1}, true);
    for (uint32_t answer : {0x1b8u, 0x1b9u}) {
        PartyCliReset();
        Own(4, {1}, true);
        Sent();
        CallLogTake();
        PartyCliReadyRequest();
        PartyCliReadyRequest();
        EXPECT_EQ(Sent(), Calls{"0x98()"});
        // The refusal is shown in the chat too; code 2 has no text of its own.
        EXPECT_EQ(CallLogTake(), (Calls{"Chat(10,text:2599)", "Note(0x10000119,2,text:2599)"}));
        EXPECT_TRUE(PartyCliIsBattlePending());
        // The refusal carries a result code, here 3, which comes back in note 0x10000117 together
        // with its text. The acceptance has no fields.
        ASSERT_TRUE(answer == 0x1b8 ? m_conn.Receive(answer, {3u}) : m_conn.Receive(answer, {}));
        EXPECT_FALSE(PartyCliIsBattlePending());
        if (answer == 0x1b8) {
            EXPECT_EQ(NotesOf(CallLogTake(), "0x10000117"), Calls{"Note(0x10000117,3,text:2582)"});
            // The refusal must clear the mark, otherwise this new request would be turned down
            // like the repeated one above.
            PartyCliReadyRequest();
            EXPECT_EQ(Sent(), Calls{"0x98()"});
        } else {
            PartyCliReadyCancel();  // ready now: the way back is open
            EXPECT_EQ(Sent(), Calls{"0x99()"});
        }
    }
}

// A join of battle 9 has two reasons to fail: an earlier join is unanswered and the slot is empty.
// Code 2 shows that the first reason is tested first; the other order would give code 43, as for
// the empty slot in the guards test.
TEST_F(PartyCliRequestTest, TheInFlightTestComesBeforeTheBattleIndex) {
    Own(4, {1}, true);
    ASSERT_TRUE(m_conn.Receive(0x1b9, {}));
    // Fills slot 1 of the battle table. Being ready is not enough for a join, which also needs a
    // stored battle at the given index.
    ASSERT_TRUE(m_conn.Receive(0x1b3, {1u, 0u, u"Arena", 5u, 6u, 0u}));
    Sent();
    PartyCliJoinBattle(1, u"go");
    EXPECT_EQ(Sent(), Calls{"0xa4(1,go)"});
    CallLogTake();
    PartyCliJoinBattle(9, u"");  // no such battle, but in flight first: code 2, and the flag goes
    EXPECT_EQ(Sent(), Calls{});
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x1000013a,2,8,text:2599)"});
    // No answer has come from the server, so this join can only go out because the refusal before
    // it cleared the mark.
    PartyCliJoinBattle(1, u"again");
    EXPECT_EQ(Sent(), Calls{"0xa4(1,again)"});
}

// Party 7 is a foreign party holding player 20. Message 0x1c5 links it into the incoming list,
// 0x1c7 takes it out again and 0x1c4 links it into the outgoing list. A party must leave one list
// before it can enter the other.
TEST_F(PartyCliRequestTest, UnlinkedFromIncomingThenLinkedIntoOutgoing) {
    Own(4, {1}, true);
    Build(7, {20});
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x1c5, {7u}));
    {
        // The own party invites nobody into itself: it would be listed as invitation 0.
        CLogCapture log;
        FakeGameConn conn;  // a failed handler ends its connection
        EXPECT_FALSE(conn.Receive(0x1c5, {4u}));
        EXPECT_TRUE(log.Contains("PartyCliRecvList: the own party (party 4, id 453)"));
    }
    Array<uint32_t> ids{4};
    PartyCliEnumIncoming(&ids);
    EXPECT_EQ(std::vector<uint32_t>(ids.Ptr(), ids.Term()), (std::vector<uint32_t>{7}));
    ASSERT_TRUE(m_conn.Receive(0x1c7, {7u}));
    ASSERT_TRUE(m_conn.Receive(0x1c4, {7u}));
    // One note for each of the three accepted messages, in their order. The rejected 0x1c5 for the
    // own party left no note behind.
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000120,7)", "Note(0x10000131,7,0)", "Note(0x10000121,7)"}));
    // The array is reused, so it is emptied to keep the earlier answer out of the next check.
    ids.SetCount(0);
    PartyCliEnumIncoming(&ids);
    EXPECT_EQ(std::vector<uint32_t>(ids.Ptr(), ids.Term()), std::vector<uint32_t>{});
    ids.SetCount(0);
    PartyCliEnumOutgoing(&ids);
    EXPECT_EQ(std::vector<uint32_t>(ids.Ptr(), ids.Term()), std::vector<uint32_t>{7});
    // Whether a player is invited is answered from the members of the outgoing parties. Player 20
    // sits in party 7, while player 1 is only in the own party.
    EXPECT_TRUE(PartyCliIsPlayerInvited(20));
    EXPECT_FALSE(PartyCliIsPlayerInvited(1));
    Sent();
    PartyCliCancelInvite(7);
    EXPECT_EQ(Sent(), (Calls{"0x9d(7)"}));
    // The cancel above only sends a request; the server's 0x1c9 is what takes party 7 out of the
    // outgoing list here.
    ASSERT_TRUE(m_conn.Receive(0x1c9, {7u}));
    EXPECT_FALSE(PartyCliIsPlayerInvited(20));
}

// One party, one battle and one search listing are stored first. They give the bad messages
// something to collide with, and the checks at the end show that they came through unchanged in
// number and place.
TEST_F(PartyCliRequestTest, MessagesNamingWhatIsNotThereAreDropped) {
    Build(3, {1});
    ASSERT_TRUE(m_conn.Receive(0x1c5, {3u}));
    ASSERT_TRUE(m_conn.Receive(0x1b3, {2u, 0u, u"B", 0u, 0u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x1de, {5u, 1u, 2u, 3u, 4u, 5u, 6u, u"t", u"n", 7u, 8u, 9u, 10u}));
    struct Case {
        uint32_t id;
        FakeGameFields fields;
    } cases[] = {
        {0x1c4, {9u}},  // an unknown party
        {0x1c5, {3u}},  // linked already
        {0x1c4, {3u}},  // linked into the other list already
        {0x1c6, {3u}},  // not in the outgoing list
        {0x1b7, {3u}},  // a battle slot outside the table
        {0x1e0, {4u}},  // an empty search slot
        {0x1e0, {99u}}, {0x1e1, {99u, 1u, 1u}},  // past the search table
        {0x1e3, {81u}},                          // a code past the result texts
        {0x1e5, {8u}},                           // a detail past its texts
        {0x1bc, {200u}},
    };
    CLogCapture log;
    for (const Case& c : cases) {
        // A rejected message ends its connection, so each case gets a new one. The party context
        // behind them is the same throughout, which lets damage from any case show up at the end.
        FakeGameConn conn;
        EXPECT_FALSE(conn.Receive(c.id, c.fields)) << std::hex << c.id;
    }
    Array<uint32_t> ids{4};
    PartyCliEnumIncoming(&ids);
    EXPECT_EQ(ids.Count(), 1u);
    EXPECT_NE(PartyCliBattleGet(2), nullptr);
    EXPECT_NE(PartyCliSearchGet(5), nullptr);
}

// The rows tell the battle messages apart: 0x1b3 stores a battle and posts a note, 0x1b5 stores
// silently, 0x1b6 has no fields and posts the note alone, and 0x1b7 empties one slot and posts it.
// Message 0x1b4, used at the end, clears the table.
TEST_F(PartyCliRequestTest, BattleTableNotesAndLimit) {
    struct Case {
        uint32_t id;
        FakeGameFields fields;
        Calls notes;
    } cases[] = {
        {0x1b3, {1u, 6u, u"Quiet", 0u, 0u, 0u}, {}},  // kind 6 stores without a note
        {0x1b3, {2u, 0u, u"Loud", 0u, 0u, 0u}, {"Note(0x10000116)"}},
        {0x1b5, {3u, 0u, u"Never", 0u, 0u, 0u}, {}},
        {0x1b6, {}, {"Note(0x10000116)"}},
        {0x1b7, {2u}, {"Note(0x10000116)"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_conn.Receive(c.id, c.fields)) << std::hex << c.id;
        EXPECT_EQ(CallLogTake(), c.notes) << std::hex << c.id;
    }
    EXPECT_EQ(std::u16string(PartyCliBattleGet(1)->name), u"Quiet");
    EXPECT_EQ(PartyCliBattleGet(2), nullptr);
    // 20 slots take nothing more, not even a lower index.
    ASSERT_TRUE(m_conn.Receive(0x1b5, {19u, 0u, u"Last", 0u, 0u, 0u}));
    // The message itself succeeds and only its battle is dropped, so a full table does not cost
    // the connection.
    ASSERT_TRUE(m_conn.Receive(0x1b5, {4u, 0u, u"Late", 0u, 0u, 0u}));
    EXPECT_EQ(PartyCliBattleGet(4), nullptr);
    ASSERT_TRUE(m_conn.Receive(0x1b4, {}));
    EXPECT_EQ(PartyCliBattleGet(19), nullptr);
}

// Tournaments 40 and 41 are known, and only 41 has a ticket. Kind 0 is shown without a tournament
// or with a known one, kind 6 only for a known tournament without a ticket, and kinds 7 and 8 only
// with a ticket.
TEST_F(PartyCliRequestTest, BattlesShownByTheirTournamentAndTicket) {
    g_fakePartyNeighbours.tournaments = {40, 41};
    g_fakePartyNeighbours.tickets = {{41, 3}};
    struct Row {
        uint32_t kind, tournament;
        bool shown;
    } rows[] = {
        {0, 0, true},  {6, 0, false},  {7, 0, false},  // tournament kinds need a tournament
        {0, 99, false},                                // an unknown tournament
        {0, 40, true}, {6, 40, true},  {7, 40, false}, {8, 40, false},  // no ticket
        {6, 41, false}, {7, 41, true}, {8, 41, true},                  // a ticket
    };
    uint32_t index = 1;
    // Battles are numbered from 1 in row order, so the row at position i is battle i + 1. The
    // expected list below relies on the same rule and comes to 1, 5, 6, 10 and 11.
    for (const Row& row : rows) ASSERT_TRUE(m_conn.Receive(0x1b5, {index++, row.kind, u"", 0u, 0u, row.tournament}));
    std::vector<uint32_t> shown, expected;
    for (uint32_t i = 0; i < std::size(rows); ++i)
        if (rows[i].shown) expected.push_back(i + 1);
    uint32_t iterator = 0;
    while (const PartyCliBattle* battle = PartyCliBattleEnum(&iterator)) shown.push_back(battle->index);
    EXPECT_EQ(shown, expected);
    // A tournament's battle is joined by its index among them.
    Own(4, {1}, true);
    ASSERT_TRUE(m_conn.Receive(0x1b9, {}));
    Sent();
    PartyCliJoinBattleForTournament(41);
    // Battles 9, 10 and 11 belong to tournament 41. Battle 9 is of kind 6 and hidden by the
    // ticket, so the first one offered is 10.
    EXPECT_EQ(Sent(), Calls{"0xa4(10,)"});
}

// The battle guide has a page for types 0 to 10 only: a battle of any other type is kept as
// sent, logged once as it arrives and never offered.
TEST_F(PartyCliRequestTest, BattlesOfUnknownTypesAreSkippedAndLoggedOnce) {
    CLogCapture log;
    // 10 is the last type with a page and 11 the first without; 0 and 255 are the ends of the
    // range tried. Stored from index 1 on, the battles of unknown type are 2 and 4.
    const uint32_t kinds[] = {10, 11, 0, 255};
    uint32_t index = 1;
    for (uint32_t kind : kinds) ASSERT_TRUE(m_conn.Receive(0x1b5, {index++, kind, u"", 0u, 0u, 0u}));
    std::vector<uint32_t> shown;
    uint32_t iterator = 0;
    // Two passes, each from iterator 0, show that walking the table does not log again: the log
    // keeps one line for battle 2 and one for battle 4.
    for (int pass = 0; pass < 2; ++pass, iterator = 0)
        while (const PartyCliBattle* battle = PartyCliBattleEnum(&iterator)) shown.push_back(battle->index);
    EXPECT_EQ(shown, (std::vector<uint32_t>{1, 3, 1, 3}));
    ASSERT_NE(PartyCliBattleGet(2), nullptr);
    EXPECT_EQ(PartyCliBattleGet(2)->kind, 11u);
    size_t logged = 0;
    for (const std::string& line : log.Lines()) logged += line.find("PartyCliStoreBattle") != std::string::npos;
    EXPECT_EQ(logged, 2u);
    EXPECT_TRUE(log.Contains("battle 2 has type 11"));
    EXPECT_TRUE(log.Contains("battle 4 has type 255"));
}

TEST_F(PartyCliRequestTest, AnswersToRequests) {
    Own(4, {1}, true);
    std::string during;
    // The hook is called while the note is being posted, and it copies the text at that moment
    // instead of keeping the pointer from the payload. Later notes of the same code overwrite the
    // copy, so it is checked right after the first one.
    g_fakePartyNeighbours.onNote = [&](uint32_t code, void* payload) {
        if (code == 0x1000013a) during = CallLogUtf8(((const PartyCliRequestNote*)payload)->text);
    };
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x1e4, {u"From the server"}));
    EXPECT_EQ(during, "From the server");  // the received text, read while the note lasts
    ASSERT_TRUE(m_conn.Receive(0x1e3, {3u}));
    ASSERT_TRUE(m_conn.Receive(0x1e5, {1u}));
    ASSERT_TRUE(m_conn.Receive(0x1e6, {7u}));
    ASSERT_TRUE(m_conn.Receive(0x1bc, {0u}));
    ASSERT_TRUE(m_conn.Receive(0x1d6, {1u}));
    ASSERT_TRUE(m_conn.Receive(0x1bb, {12u, 1u, u"Said"}));
    ASSERT_TRUE(m_conn.Receive(0x1d4, {u"Notice"}));
    // The notes follow the order of the messages. Server text and details are reported under code
    // 81, a plain result under its own code. Messages 0x1bc and 0x1d6 also write their text to the
    // chat, ahead of the note. The spoken message arrives as (12, 1, Said) and is posted as Said,
    // 1, 12.
    EXPECT_EQ(CallLogTake(),
              (Calls{"Note(0x1000013a,81,8,From the server)", "Note(0x1000013a,3,8,text:2582)",
                     "Note(0x1000013a,81,1,text:2620)", "Note(0x1000013e,7,text:51804)", "Chat(10,text:59896)",
                     "Note(0x10000119,0,text:59896)", "Chat(10,text:63117)", "Note(0x1000012c,1,text:63117)",
                     "Note(0x1000012d,Said,1,12)", "Note(0x100000aa,Notice)"}));
}

// Codes 47 and 48 insert the mission's two partySearch numbers, 3 and 4. The 6 of code 69 is the
// difference of the two counts, 8 - 2. Code 71 inserts another text instead of a number. The table
// ends at 80, so 81 gives null.
TEST_F(PartyCliRequestTest, ResultTextsWithArguments) {
    g_fakePartyNeighbours.missionId = 12;
    g_fakePartyNeighbours.missionRow.partySearch[0] = 3;
    g_fakePartyNeighbours.missionRow.partySearch[1] = 4;
    g_fakePartyNeighbours.missionRow.counts[1] = 8;
    g_fakePartyNeighbours.missionRow.counts[2] = 2;
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0, "text:59896"},        {2, "text:2599"},  {47, "text:2601 3 4"}, {48, "text:2602 3 4"},
        {69, "text:57809 6"},     {71, "text:82876 text:82779"}, {80, "text:89156"},
    };
    for (const Case& c : cases) EXPECT_EQ(CallLogUtf8(PartyCliResultText(c.code)), c.text) << c.code;
    EXPECT_EQ(PartyCliResultText(81), nullptr);
    g_fakePartyNeighbours.missionId = 880;  // between loads the numbers are 0
    EXPECT_EQ(CallLogUtf8(PartyCliResultText(47)), "text:2601 0 0");
}

// The first field is the party state. Going from 0 to non-zero posts the two locking notes and the
// text, and going back to 0 posts the same two notes with 0 in reverse order.
TEST_F(PartyCliRequestTest, PartyStateLocksMembership) {
    Own(4, {1}, true);
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x1d9, {2u, 1u, u"Formed"}));
    ASSERT_TRUE(m_conn.Receive(0x1d9, {3u, 0u, u"Again"}));  // between non-zero states: stored only
    EXPECT_TRUE(PartyCliIsBattlePending());
    ASSERT_TRUE(m_conn.Receive(0x1d9, {0u, 0u, u""}));
    // Each of the three messages ends in a tournament refresh, including the middle one, which
    // posts no note and whose text "Again" never appears.
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x1000012a,1)", "Note(0x10000130,1)", "Note(0x1000012d,Formed,1,0)",
                                    "MissionCliTournRefreshNotice()", "MissionCliTournRefreshNotice()",
                                    "Note(0x10000130,0)", "Note(0x1000012a,0)", "MissionCliTournRefreshNotice()"}));
    EXPECT_FALSE(PartyCliIsMembershipLocked());
    // A formed party refuses a mission choice.
    ASSERT_TRUE(m_conn.Receive(0x1d9, {1u, 0u, u""}));
    Sent();
    // The caller leads the party, and the guards test shows the same kind of call going out as
    // 0xa5. State 1 alone makes the difference here.
    PartyCliSelectMission(880, 0, 1);
    EXPECT_EQ(Sent(), Calls{});
}

// The list is kept once it has arrived: a later request posts it again from memory and sends
// nothing, and only a reset makes the client ask the server again.
TEST_F(PartyCliRequestTest, FormationListIsPostedOnceItCame) {
    std::vector<uint32_t> ids, rows;
    g_fakePartyNeighbours.onNote = [&](uint32_t code, void* payload) {
        if (code != 0x1000012e) return;
        const PartyCliFormations* list = (const PartyCliFormations*)payload;
        ids.assign(list->ids, list->ids + list->idCount);
        // The hook runs a second time for the repeated list, so the rows are emptied before they
        // are collected again.
        rows.clear();
        for (uint32_t i = 0; i < list->rowCount; ++i) rows.insert(rows.end(), list->rows[i].values, list->rows[i].values + 3);
    };
    ASSERT_TRUE(m_conn.Receive(0x1d7, {FakeGameHalves({7, 0xfffe}), FakeGameItems({{1u, 2u, 3u}, {4u, 5u, 0xffffffffu}})}));
    // The ids travel as 16-bit values and must widen without a sign: 0xfffe stays 65534.
    EXPECT_EQ(ids, (std::vector<uint32_t>{7, 0xfffe}));
    EXPECT_EQ(rows, (std::vector<uint32_t>{1, 2, 3, 4, 5, 0xffffffff}));
    // Emptied so that the two ids counted below can only come from the note that the request
    // itself posts.
    ids.clear();
    PartyCliRequestFormationList();
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(Sent(), Calls{});
    PartyCliReset();  // asked for again after a reset
    PartyCliRequestFormationList();
    EXPECT_EQ(Sent(), Calls{"0x9a()"});
}

// Message 0x1df names listing 2 as the own one, and a relation 0x1dc is read from that side: (2,
// 5) means sent to 5 and (5, 2) received from 5. The own id therefore has to be known before the
// relations arrive.
TEST_F(PartyCliRequestTest, SearchListingsAndRelations) {
    auto entry = [](uint32_t id, uint32_t v5, uint32_t v6) {
        return FakeGameFields{id, 1u, 2u, 3u, 4u, v5, v6, u"A text", u"A name", 7u, 8u, 9u, 10u};
    };
    ASSERT_TRUE(m_conn.Receive(0x1de, entry(5, 0, 0)));
    ASSERT_TRUE(m_conn.Receive(0x1de, entry(5, 0, 0)));
    ASSERT_TRUE(m_conn.Receive(0x1e2, {5u, 1u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x1e2, {5u, 1u, 0u}));  // unchanged: no note
    ASSERT_TRUE(m_conn.Receive(0x1e1, {5u, 30u, 40u}));
    ASSERT_TRUE(m_conn.Receive(0x1de, entry(2, 0, 0)));
    ASSERT_TRUE(m_conn.Receive(0x1df, {2u}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {2u, 5u}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {5u, 2u}));
    ASSERT_TRUE(m_conn.Receive(0x1dc, {2u, 9u}));  // a listing not in the table: nothing
    // A new listing posts 0x10000133 and the same listing repeated posts nothing. Message 0x1e1
    // changes two values and posts one note for each, with 4 before 1. The last relation names
    // listing 9, which does not exist, and leaves no trace.
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000133,5)", "Note(0x10000136,5,0)", "Note(0x10000136,5,4)",
                                    "Note(0x10000136,5,1)", "Note(0x10000133,2)", "Note(0x10000134,2)",
                                    "Note(0x10000139,5)", "Note(0x10000137,5)"}));
    const PartyCliSearchParty* listing = PartyCliSearchGet(5);
    // The listing arrived with 3 and 0 in these places. The 30 came with 0x1e1 and the 1 with
    // 0x1e2, so the stored entry was updated where it was.
    EXPECT_EQ(listing->value3, 30u);
    EXPECT_EQ(listing->value5, 1u);
    EXPECT_EQ(std::u16string(listing->name), u"A name");
    EXPECT_TRUE(PartyCliSearchHasSent(5));
    EXPECT_TRUE(PartyCliSearchHasReceived(5));
    EXPECT_FALSE(PartyCliSearchHasSent(9));
    Sent();
    PartyCliSearchRequestA(5);
    PartyCliSearchRequestB(9);  // no such listing
    PartyCliSearchUpdateOwn(3);
    EXPECT_EQ(Sent(), (Calls{"0xac(5)", "0xae(3)"}));
    ASSERT_TRUE(m_conn.Receive(0x1e0, {5u}));
    // Removing the listing posts 0x10000138 and then 0x10000135, and it ends the relation too, as
    // the next check shows.
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x10000138,5)", "Note(0x10000135,5)"}));
    EXPECT_FALSE(PartyCliSearchHasSent(5));
    uint32_t iterator = 0;
    EXPECT_EQ(PartyCliSearchEnum(&iterator)->searchId, 2u);
    EXPECT_EQ(PartyCliSearchEnum(&iterator), nullptr);
    // A reset frees the listings; the own id stays.
    PartyCliReset();
    EXPECT_EQ(PartyCliSearchGet(2), nullptr);
    EXPECT_EQ(PartyCliSearchGetOwnId(), 2u);
}

// While the player does not lead, posting and toggling send nothing. Message 0x1ca then makes
// player 1 the leader, and the same calls go out.
TEST_F(PartyCliRequestTest, SearchPostIsTheLeadersAndNamesOnlyAListedId) {
    Own(4, {1}, false);
    ASSERT_TRUE(m_conn.Receive(0x1de, {5u, 1u, 2u, 3u, 4u, 5u, 6u, u"", u"", 7u, 8u, 9u, 10u}));
    Sent();
    PartyCliSearchPost(1, u"Looking", 5);
    PartyCliSearchToggle();
    EXPECT_EQ(Sent(), Calls{});
    ASSERT_TRUE(m_conn.Receive(0x1ca, {1u}));
    PartyCliSearchPost(1, u"Looking", 5);
    PartyCliSearchPost(1, u"Looking", 6);
    PartyCliSearchToggle();
    // Listing 5 exists and is named as given. Listing 6 does not, so its id is replaced by 0 while
    // the post itself is still sent.
    EXPECT_EQ(Sent(), (Calls{"0xaa(1,Looking,5)", "0xaa(1,Looking,0)", "0xab()"}));
}

// The arguments differ from call to call so that a swapped field would show. Party 6 is linked as
// an incoming invitation first, which gives the decline something to refer to.
TEST_F(PartyCliRequestTest, SendersFieldByField) {
    Own(4, {1}, true);
    Build(6, {});
    ASSERT_TRUE(m_conn.Receive(0x1c5, {6u}));
    Sent();
    const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    PartyCliInviteAgent(0x1234);
    PartyCliInvitePlayer(77);
    PartyCliKickAgent(8);
    PartyCliKickPlayer(9);
    PartyCliDeclineInvite(6);
    PartyCliSendPlayerValue(3);
    PartyCliTravelToMap(123, 2, 0xfffd, 0xff, 1);
    PartyCliTravelOther(5);
    PartyCliTravelById(data, 4);
    // Taken as raw messages because the last one carries a block of bytes, while the fixture's
    // Sent writes out only texts and numbers.
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[8].fields[0].bytes, std::string((const char*)data, 16));
    // The byte message has been checked and is removed, so the other eight can be compared as
    // text.
    sent.pop_back();
    Calls described;
    for (const FakeGameMessage& message : sent) {
        char head[16];
        snprintf(head, sizeof(head), "%#x ", message.id);
        described.push_back(head + FakeGameDescribe(message.fields));
    }
    // Numbers are written in decimal: agent 0x1234 appears as 4660, and the travel arguments
    // 0xfffd and 0xff as 65533 and 255, unsigned.
    EXPECT_EQ(described, (Calls{"0x9f 4660", "0xa0 77", "0xa8 8", "0xa9 9", "0x9e 6", "0xaf 3",
                                "0xb1 123, 2, 65533, 255, 1", "0xb2 5"}));
}

}  // namespace
