// Progress indicators, the observer game list and feat boards.
#include <gtest/gtest.h>

#include <cstring>

#include "MsCliNoteCapture.h"

namespace {

using MsCliProgress = MsCliNoteFixture;
using MsCliObserve = MsCliNoteFixture;
using MsCliFeat = MsCliNoteFixture;

// Messages carry floats as 32-bit words. Copying the bytes keeps the exact pattern, where a cast
// would convert the value.
uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// 0x1a0: id, texts, value, rate, fill, x, y.
FakeGameFields Bar(uint32_t id, const char16_t* text1, const char16_t* text2, uint32_t value, float rate, float fill) {
    return {id, text1, text2, value, Bits(rate), Bits(fill), 11u, 22u};
}

MissionCliProgress Get(uint32_t id) {
    MissionCliProgress out;
    EXPECT_TRUE(MissionCliProgressGet(id, &out));
    return out;
}

}  // namespace

// --- Progress --------------------------------------------------------------------------------

TEST_F(MsCliProgress, FillsMoveByTheirRatesWithinZeroAndOne) {
    // Bar 3 falls by 0.5 a second from 0.25 and bar 0 rises by 2 a second from 0.5, so the steps
    // below reach both ends of the range.
    ASSERT_TRUE(m_conn.Receive(0x1a0, Bar(3, u"Capture", u"", 0xFFu, -0.5f, 0.25f)));
    ASSERT_TRUE(m_conn.Receive(0x1a0, Bar(0, u"", u"", 4u, 2.0f, 0.5f)));
    std::vector<MsCliNote> notes = Notes();
    EXPECT_EQ(NoteIds(notes), (std::vector<uint32_t>{MISSION_NOTIFY_PROGRESS_ADDED, MISSION_NOTIFY_PROGRESS_ADDED}));
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{3}));

    MissionCliProgress bar = Get(3);
    EXPECT_EQ(bar.id, 3u);
    EXPECT_EQ(std::u16string(bar.text1), u"Capture");
    // An empty text is handed out as null, so callers must test the pointer before they read it.
    EXPECT_EQ(bar.text2, nullptr);
    EXPECT_EQ(bar.value, -1);  // an i8
    EXPECT_EQ(bar.x, 11u);
    EXPECT_EQ(bar.y, 22u);
    bar = Get(0);
    EXPECT_EQ(bar.text1, nullptr);
    EXPECT_EQ(bar.text2, nullptr);

    // A quarter of a second moves bar 3 by -0.125, to 0.125, and bar 0 by 0.5, to exactly 1.
    MissionCliProgressAdvance(0.25f);
    EXPECT_FLOAT_EQ(Get(3).fill, 0.125f);
    EXPECT_FLOAT_EQ(Get(0).fill, 1.0f);
    // Bar 3 reaches 0 and bar 0 would reach 1.5 but is held at 1. The full second after it shows
    // that neither leaves the range later.
    MissionCliProgressAdvance(0.25f);
    EXPECT_EQ(Get(3).fill, 0.0f);
    MissionCliProgressAdvance(1.0f);
    EXPECT_EQ(Get(3).fill, 0.0f);
    EXPECT_EQ(Get(0).fill, 1.0f);
    EXPECT_TRUE(Notes().empty());  // advancing tells nobody

    // Update and texts replace; removal is told before the bar goes.
    ASSERT_TRUE(m_conn.Receive(0x1a2, {3u, 5u, Bits(0.0f), Bits(0.75f), 1u, 2u}));
    // An empty text replaces too: it clears the first text to null instead of keeping "Capture".
    ASSERT_TRUE(m_conn.Receive(0x1a3, {3u, u"", u"Hold"}));
    bar = Get(3);
    EXPECT_EQ(bar.value, 5);
    EXPECT_EQ(bar.fill, 0.75f);
    EXPECT_EQ(bar.x, 1u);
    EXPECT_EQ(bar.text1, nullptr);
    EXPECT_EQ(std::u16string(bar.text2), u"Hold");
    ASSERT_TRUE(m_conn.Receive(0x1a1, {3u}));
    notes = Notes();
    EXPECT_EQ(NoteIds(notes), (std::vector<uint32_t>{MISSION_NOTIFY_PROGRESS_CHANGED, MISSION_NOTIFY_PROGRESS_CHANGED,
                                                     MISSION_NOTIFY_PROGRESS_REMOVED}));
    MissionCliProgress out;
    EXPECT_FALSE(MissionCliProgressGet(3, &out));
    MissionCliProgressAdvance(1.0f);  // the list no longer holds it
    ASSERT_TRUE(m_conn.Receive(0x1a0, Bar(3, u"Again", u"", 0u, 0.0f, 0.0f)));  // the id is free

    // Bar 0 was never removed and bar 3 was added again, so the reset has two live bars to clear.
    MissionCliReset();
    EXPECT_FALSE(MissionCliProgressGet(0, &out));
    EXPECT_FALSE(MissionCliProgressGet(3, &out));
}

TEST_F(MsCliProgress, AnUnknownIdReadsZeroed) {
    MissionCliProgress out;
    // Filled with a pattern first, so the comparison below shows that a failed lookup clears the
    // whole struct.
    memset(&out, 0xAB, sizeof(out));
    EXPECT_FALSE(MissionCliProgressGet(7, &out));
    MissionCliProgress zero = {};
    EXPECT_EQ(memcmp(&out, &zero, sizeof(out)), 0);
    // Far past the table, where the lookup has to fail without reading an entry.
    EXPECT_FALSE(MissionCliProgressGet(1000, &out));
}

// Ids the table cannot hold, a second bar under an id and changes to a bar that is not there
// are refused and change nothing.
TEST_F(MsCliProgress, RefusedMessages) {
    struct Case {
        uint32_t message;
        FakeGameFields fields;
    };
    // 32 and 255 do not fit the table, 1 is already taken by the bar added in the loop, and 2 and
    // 31 would fit but hold no bar to remove or change.
    const Case cases[] = {
        {0x1a0, Bar(32, u"", u"", 0u, 0.0f, 0.0f)},
        {0x1a0, Bar(255, u"", u"", 0u, 0.0f, 0.0f)},
        {0x1a0, Bar(1, u"twice", u"", 0u, 0.0f, 0.0f)},
        {0x1a1, {2u}},
        {0x1a2, {2u, 0u, 0u, 0u, 0u, 0u}},
        {0x1a3, {31u, u"", u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message);
        FakeGameConn conn;  // a refusal closes its connection
        ASSERT_TRUE(conn.Receive(0x1a0, Bar(1, u"one", u"", 0u, 0.0f, 0.5f)));
        Notes();
        EXPECT_FALSE(conn.Receive(c.message, c.fields));
        EXPECT_TRUE(Notes().empty());
        EXPECT_EQ(std::u16string(Get(1).text1), u"one");
        // The order list must not gain an entry from a refused add, or advancing would visit a bar
        // that was never made.
        EXPECT_EQ(Context()->progressOrder.size(), 1u);
        EXPECT_LE(Context()->progress.size(), MS_PROGRESS_IDS);
        // Frees id 1 again. Otherwise the next round's first add would itself be refused as a
        // second bar.
        MissionCliReset();
    }
}

// --- Observer game list ----------------------------------------------------------------------

namespace {

// A team of 0x19d: flags, six bytes, a u16, a byte and the name.
FakeGameFields Team(uint32_t flags, uint32_t base, const char16_t* name) {
    // The bytes count up from base, so a field read from the wrong place shows as a wrong number.
    return {flags, base, base + 1, base + 2, base + 3, base + 4, base + 5, 0x1234u, base + 6, name};
}

}  // namespace

TEST_F(MsCliObserve, RequestsAreThrottledTo15Seconds) {
    MissionCliObserveRequestList();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8f"}));
    EXPECT_TRUE(Notes().empty());
    // One millisecond short of 15 seconds after the first request, made at 100000. Nothing is
    // sent, but the note still comes, so the interface can show the list it already has.
    SetMs(114999);
    MissionCliObserveRequestList();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(NoteIds(Notes()), (std::vector<uint32_t>{MISSION_NOTIFY_OBSERVE_LIST}));
    // At exactly 15 seconds the request goes out again, and the note then waits for the answer.
    SetMs(115000);
    MissionCliObserveRequestList();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8f"}));
    MissionCliReset();  // forgets the time
    MissionCliObserveRequestList();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8f"}));
}

TEST_F(MsCliObserve, AListShowsWhenComplete) {
    // Each 0x19d adds one game to a pending list. The getters see none of it until 0x19e completes
    // the list.
    ASSERT_TRUE(m_conn.Receive(0x19d, {0x501u, 0xA1A2u, 0xB1B2u, 1u, 2u, 3u,
                                       FakeGameItems({Team(0x3, 10, u"Red"), Team(0x2, 20, u"Blue")})}));
    ASSERT_TRUE(m_conn.Receive(0x19d, {0x502u, 1u, 2u, 3u, 4u, 5u, FakeGameItems({Team(0x1, 30, u"Solo")})}));
    EXPECT_EQ(MissionCliObserveGetGameCount(), 0u);
    EXPECT_EQ(MissionCliObserveFindGame(0x501), nullptr);
    EXPECT_TRUE(Notes().empty());

    ASSERT_TRUE(m_conn.Receive(0x19e, {}));
    EXPECT_EQ(NoteIds(Notes()), (std::vector<uint32_t>{MISSION_NOTIFY_OBSERVE_LIST}));
    ASSERT_EQ(MissionCliObserveGetGameCount(), 2u);
    const MissionCliObserveGameInfo* game = MissionCliObserveGetGame(0);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->gameKey, 0x501u);
    EXPECT_EQ(game->a, 0xA1A2u);
    EXPECT_EQ(game->b, 0xB1B2u);
    EXPECT_EQ(game->e, 3u);
    EXPECT_EQ(game->teamCount, 2u);
    const MissionCliObserveTeam& red = game->teams[0];
    EXPECT_EQ(red.value, 10u);  // the second byte
    // Flags of 0x3 set both bits. Blue's 0x2 below sets just bit1.
    EXPECT_EQ(red.bit0, 1u);
    EXPECT_EQ(red.bit1, 1u);
    // The values skip the second byte, which has its own field, and hold the u16 in sixth place
    // between the last two bytes: 11 to 15, 0x1234, then 16.
    EXPECT_EQ(std::vector<uint32_t>(red.values, red.values + 7),
              (std::vector<uint32_t>{11, 12, 13, 14, 15, 0x1234, 16}));
    EXPECT_EQ(std::u16string(red.name), u"Red");
    EXPECT_EQ(game->teams[1].bit0, 0u);
    EXPECT_EQ(game->teams[1].bit1, 1u);
    EXPECT_EQ(std::u16string(game->teams[1].name), u"Blue");

    const MissionCliObserveGameInfo* solo = MissionCliObserveFindGame(0x502);
    ASSERT_EQ(solo, MissionCliObserveGetGame(1));
    EXPECT_EQ(solo->teamCount, 1u);
    EXPECT_EQ(std::u16string(solo->teams[0].name), u"Solo");
    // The team slot a one-team game leaves unused is compared as raw bytes with a zeroed team.
    MissionCliObserveTeam zero = {};
    EXPECT_EQ(memcmp(&solo->teams[1], &zero, sizeof(zero)), 0);  // null name included
    EXPECT_EQ(MissionCliObserveGetGame(2), nullptr);

    MissionCliObserveGame(0x502);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8e:1282"}));

    // A game after the last completion stays out of sight; the next completion replaces all.
    ASSERT_TRUE(m_conn.Receive(0x19d, {0x503u, 0u, 0u, 0u, 0u, 0u, FakeGameItems({})}));
    EXPECT_EQ(MissionCliObserveGetGameCount(), 2u);
    EXPECT_EQ(MissionCliObserveFindGame(0x503), nullptr);
    ASSERT_TRUE(m_conn.Receive(0x19e, {}));
    // The new list holds the one game that was pending. The two games of the old list are dropped,
    // not added to.
    ASSERT_EQ(MissionCliObserveGetGameCount(), 1u);
    EXPECT_EQ(MissionCliObserveGetGame(0)->gameKey, 0x503u);
    EXPECT_EQ(MissionCliObserveFindGame(0x501), nullptr);

    ASSERT_TRUE(m_conn.Receive(0x19d, {0x504u, 0u, 0u, 0u, 0u, 0u, FakeGameItems({})}));
    MissionCliReset();
    ASSERT_TRUE(m_conn.Receive(0x19e, {}));
    EXPECT_EQ(MissionCliObserveGetGameCount(), 0u);  // the pending one went with the reset
}

// An observe request is answered once: by the instance loading as observer, or by a refusal
// (a mission request or connection answered with an error while it is open). A plain load
// answers nothing, and a request that could not go out waits for no answer.
TEST_F(MsCliObserve, EachAnsweredRequestIsPostedOnce) {
    // Counts the done notes since the last call. Reading empties the capture, so a note cannot be
    // counted twice.
    auto doneCount = [this] {
        uint32_t count = 0;
        for (const MsCliNote& note : Notes()) count += note.id == MISSION_NOTIFY_OBSERVE_DONE;
        return count;
    };
    ASSERT_TRUE(m_conn.Receive(0x19d, {0x601u, 10u, 3u, 1u, 0u, 0u, FakeGameItems({})}));
    ASSERT_TRUE(m_conn.Receive(0x19e, {}));
    Notes();

    MissionCliObserveGame(0x601);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8e:1537"}));
    // The last value of Load marks the observer. At 0 the load does not answer the request, which
    // stays open for the next one.
    ASSERT_TRUE(Load(1, 10, MISSION_MAP_OUTPOST, 2, 0, 0));  // a plain load: still open
    EXPECT_EQ(doneCount(), 0u);
    ASSERT_TRUE(Load(1, 10, MISSION_MAP_GAME, 2, 0, 1));  // loaded as observer
    EXPECT_EQ(doneCount(), 1u);
    ASSERT_TRUE(Load(1, 10, MISSION_MAP_GAME, 2, 0, 1));  // nothing open any more
    EXPECT_EQ(doneCount(), 0u);

    MissionCliObserveGame(0x601);
    NetPlayResult refused = {};
    refused.error = 9;
    Result(NET_RESULT_PLAY, refused);
    EXPECT_EQ(doneCount(), 1u);
    // The same refusal again finds no open request and posts nothing.
    Result(NET_RESULT_PLAY, refused);
    EXPECT_EQ(doneCount(), 0u);

    MissionCliObserveGame(0x601);
    NetGameConnectResult lost = {};
    lost.error = 3;
    // The other way to be refused: the connection itself fails, with no play answer before it.
    Result(NET_RESULT_GAME_CONNECT, lost);
    EXPECT_EQ(doneCount(), 1u);

    // Without a game-server connection nothing goes out and nothing is awaited.
    g_fakeMission.gameConn = nullptr;
    Sent();
    MissionCliObserveGame(0x601);
    EXPECT_TRUE(Sent().empty());
    // The load that would have answered a request posts nothing here, as the unsent request was
    // not recorded as open.
    ASSERT_TRUE(Load(1, 10, MISSION_MAP_GAME, 2, 0, 1));
    EXPECT_EQ(doneCount(), 0u);
}

TEST_F(MsCliObserve, TheInstanceTimeIsTheServerConfirmedClock) {
    g_fakeMission.agentTime = 123456;
    uint32_t ms = 0;
    MissionCliGetInstanceTimeMs(&ms);
    EXPECT_EQ(ms, 123456u);
}

// --- Feat boards -----------------------------------------------------------------------------

namespace {

// 0x192: feat, extra, kind, position, value, text, names.
FakeGameFields Entry(uint32_t position, uint32_t value, const char16_t* text, std::vector<std::u16string> names) {
    // Feat 700, extra 9 and kind 2 are fixed, so all entries built here land on the same board.
    std::vector<FakeGameFields> items;
    for (const std::u16string& name : names) items.push_back({name});
    return {700u, 9u, 2u, position, value, text, FakeGameItems(items)};
}

}  // namespace

TEST_F(MsCliFeat, BoardsComeInEntriesAndServeFromMemoryForAMinute) {
    ASSERT_TRUE(m_conn.Receive(0x192, Entry(5, 1234, u"Fastest", {u"Ann", u"Bo"})));
    // The first entry to arrive was for position 5. The positions below it are gaps and read as
    // null, not as blank entries.
    for (uint32_t position = 0; position < 5; ++position) EXPECT_EQ(MissionCliFeatGetEntry(700, 2, position), nullptr);
    const MissionCliFeatEntry* entry = MissionCliFeatGetEntry(700, 2, 5);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->feat, 700u);
    EXPECT_EQ(entry->extra, 9u);
    EXPECT_EQ(entry->kind, 2u);
    EXPECT_EQ(entry->position, 5u);
    EXPECT_EQ(entry->value, 1234u);
    EXPECT_EQ(std::u16string(entry->text), u"Fastest");
    ASSERT_EQ(entry->nameCount, 2u);
    EXPECT_EQ(std::u16string(entry->names[0]), u"Ann");
    EXPECT_EQ(std::u16string(entry->names[1]), u"Bo");
    EXPECT_EQ(entry->names[2], nullptr);
    EXPECT_EQ(MissionCliFeatGetEntry(700, 2, 6), nullptr);
    EXPECT_EQ(MissionCliFeatGetEntry(700, 3, 5), nullptr);

    // Not complete yet: a request asks the server.
    MissionCliFeatRequest(700, 2);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8d:700, 2"}));

    // Completes the board and starts its minute, at 100000.
    ASSERT_TRUE(m_conn.Receive(0x193, {700u, 2u}));
    std::vector<MsCliNote> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, MISSION_NOTIFY_FEAT_BOARD);
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{700, 2}));

    // 59999 milliseconds after completion the board is still fresh, so the request is met from
    // memory with a note and nothing is sent.
    SetMs(159999);
    MissionCliFeatRequest(700, 2);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(NoteIds(Notes()), (std::vector<uint32_t>{MISSION_NOTIFY_FEAT_BOARD}));
    // At a full minute the server is asked again, and no note comes until it answers.
    SetMs(160000);
    MissionCliFeatRequest(700, 2);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8d:700, 2"}));
    EXPECT_TRUE(Notes().empty());
    MissionCliFeatRequest(701, 2);  // no board
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8d:701, 2"}));

    // The first entry after a completed list starts a new one.
    ASSERT_TRUE(m_conn.Receive(0x192, Entry(0, 1, u"", {})));
    EXPECT_EQ(MissionCliFeatGetEntry(700, 2, 5), nullptr);
    entry = MissionCliFeatGetEntry(700, 2, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::u16string(entry->text), u"");
    EXPECT_EQ(entry->nameCount, 0u);
    ASSERT_TRUE(m_conn.Receive(0x192, Entry(0, 2, u"again", {})));  // the same position: replaced
    EXPECT_EQ(MissionCliFeatGetEntry(700, 2, 0)->value, 2u);

    MissionCliReset();
    EXPECT_EQ(MissionCliFeatGetEntry(700, 2, 0), nullptr);
}

TEST_F(MsCliFeat, ASecondCompletionLeavesTheBoardCompleteAndEmpty) {
    ASSERT_TRUE(m_conn.Receive(0x193, {700u, 2u}));  // unknown board: nothing
    EXPECT_TRUE(Notes().empty());
    // Eight names, to show that the last one is kept too.
    ASSERT_TRUE(m_conn.Receive(0x192, Entry(1, 1, u"x", {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H"})));
    EXPECT_EQ(std::u16string(MissionCliFeatGetEntry(700, 2, 1)->names[7]), u"H");
    ASSERT_TRUE(m_conn.Receive(0x193, {700u, 2u}));
    // With no entries since the first completion, this one replaces the board with an empty list.
    // It still posts its note and counts as fresh.
    ASSERT_TRUE(m_conn.Receive(0x193, {700u, 2u}));
    EXPECT_EQ(NoteIds(Notes()), (std::vector<uint32_t>{MISSION_NOTIFY_FEAT_BOARD, MISSION_NOTIFY_FEAT_BOARD}));
    EXPECT_EQ(MissionCliFeatGetEntry(700, 2, 1), nullptr);
    MissionCliFeatRequest(700, 2);  // still complete, and fresh
    EXPECT_TRUE(Sent().empty());
}
