// The mission clock, the collected text, team notices and the messages that only forward a
// value.
#include <gtest/gtest.h>

#include "Base/Rtl/Array.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/MsnTeam.h"
#include "MsCliNoteCapture.h"

namespace {

using MsCliClock = MsCliNoteFixture;
using MsCliText = MsCliNoteFixture;
using MsCliNotice = MsCliNoteFixture;
using MsCliForward = MsCliNoteFixture;

// Colours are packed with alpha in the top byte, then red, green and blue, so 0xFF00FF00 is opaque
// green.
constexpr uint32_t GREEN = 0xFF00FF00;
constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t WHITE = 0xFFFFFFFF;

// Reads the time of a clock that must exist. The odd starting value would show up in the caller's
// comparison if the getter returned true without writing its output.
uint32_t Remaining() {
    uint32_t remaining = 0xDEAD;
    EXPECT_TRUE(MissionCliGetClockRemaining(&remaining));
    return remaining;
}

}  // namespace

// --- Clock -----------------------------------------------------------------------------------

TEST_F(MsCliClock, ARunningClockOnlyTakesAnEarlierTime) {
    // The nonzero start shows that the getter clears its output when it returns false, instead of
    // leaving the old value there.
    uint32_t remaining = 7;
    EXPECT_FALSE(MissionCliGetClockRemaining(&remaining));
    EXPECT_EQ(remaining, 0u);
    ASSERT_TRUE(m_conn.Receive(0x17f, {1000u}));  // no clock: nothing
    EXPECT_TRUE(Notes().empty());

    // The fields are the text, the flags, the time already run and the limit. Bits 0 and 1 of the
    // flags become the two words of the note, so 0x3 gives 1 and 1. Bit 1 also makes the clock
    // count down: 60000 - 5000 leaves 55000.
    ASSERT_TRUE(m_conn.Receive(0x180, {u"Defend", 0x3u, 5000u, 60000u}));
    std::vector<MsCliNote> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, MISSION_NOTIFY_CLOCK);
    EXPECT_EQ(notes[0].text, u"Defend");
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(Remaining(), 55000u);
    // These figures rest on a fixture time that starts at 100000. Two seconds later the clock
    // stands at 7000, which leaves 53000 of 60000.
    SetMs(102000);
    EXPECT_EQ(Remaining(), 53000u);

    ASSERT_TRUE(m_conn.Receive(0x17f, {10000u}));  // later than the clock's 7000: ignored
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(Remaining(), 53000u);
    // 1000 is earlier than the 7000 the clock has reached, so it is taken even while running, and
    // the time left grows to 60000 - 1000 = 59000.
    ASSERT_TRUE(m_conn.Receive(0x17f, {1000u}));
    EXPECT_EQ(NoteIds(Notes()), (std::vector<uint32_t>{MISSION_NOTIFY_CLOCK}));
    EXPECT_EQ(Remaining(), 59000u);

    // Stopped, the time stands; a stopped clock takes any different time.
    ASSERT_TRUE(m_conn.Receive(0x181, {2000u}));
    EXPECT_TRUE(Notes().empty());
    // The jump of 98 seconds would have run the clock out. Stopped at 2000, it must still give
    // 60000 - 2000 = 58000.
    SetMs(200000);
    EXPECT_EQ(Remaining(), 58000u);
    // The stopped clock already stands at 2000, so nothing changes and no note is posted.
    ASSERT_TRUE(m_conn.Receive(0x17f, {2000u}));
    EXPECT_TRUE(Notes().empty());
    // 9000 is later than 2000 and a running clock would ignore it. A stopped one takes it and
    // tells the interface: 60000 - 9000 = 51000.
    ASSERT_TRUE(m_conn.Receive(0x17f, {9000u}));
    EXPECT_EQ(NoteIds(Notes()), (std::vector<uint32_t>{MISSION_NOTIFY_CLOCK}));
    EXPECT_EQ(Remaining(), 51000u);
    // The time now lies past the limit of 60000. The result has to stop at zero, since an unsigned
    // 60000 - 70000 would wrap to a huge number.
    ASSERT_TRUE(m_conn.Receive(0x17f, {70000u}));
    EXPECT_EQ(Remaining(), 0u);  // run out
}

TEST_F(MsCliClock, CountsUpReplacesChangesAndGoes) {
    // With bit 1 clear the clock counts up, and the getter returns the time run instead of the
    // time left: 4000 plus one second is 5000. The limit of 0 plays no part.
    ASSERT_TRUE(m_conn.Receive(0x180, {u"Up", 0u, 4000u, 0u}));
    SetMs(101000);
    EXPECT_EQ(Remaining(), 5000u);

    ASSERT_TRUE(m_conn.Receive(0x182, {u"Renamed", 1u}));
    std::vector<MsCliNote> notes = Notes();
    // Notes() hands over what was captured since its last call. It was not called after the start,
    // so the first note is the start's and the second the rename's.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].text, u"Renamed");
    EXPECT_EQ(notes[1].words, (std::vector<uint32_t>{1, 0}));
    ASSERT_TRUE(m_conn.Receive(0x182, {u"", 0u}));
    notes = Notes();
    // The rename carries just the first flag. The second word stays 0 because the clock still
    // counts up.
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(Remaining(), 5000u);  // the time is not touched

    // A second clock replaces the first, which is said gone first.
    ASSERT_TRUE(m_conn.Receive(0x180, {u"Down", 2u, 0u, 30000u}));
    notes = Notes();
    EXPECT_EQ(NoteIds(notes), (std::vector<uint32_t>{MISSION_NOTIFY_CLOCK_REMOVED, MISSION_NOTIFY_CLOCK}));
    // Flags of 2 have bit 0 clear and bit 1 set, so the new clock counts down from 30000 and
    // nothing of the old clock's direction or time survives.
    EXPECT_EQ(notes[1].words, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Remaining(), 30000u);

    ASSERT_TRUE(m_conn.Receive(0x17e, {}));
    EXPECT_EQ(NoteIds(Notes()), (std::vector<uint32_t>{MISSION_NOTIFY_CLOCK_REMOVED}));
    uint32_t remaining = 1;
    EXPECT_FALSE(MissionCliGetClockRemaining(&remaining));
    ASSERT_TRUE(m_conn.Receive(0x17e, {}));  // none left: no note
    EXPECT_TRUE(Notes().empty());

    // A reset has to drop a live clock as well as one the server has removed, so a new one is
    // started first.
    ASSERT_TRUE(m_conn.Receive(0x180, {u"Again", 0u, 0u, 10u}));
    MissionCliReset();
    EXPECT_FALSE(MissionCliGetClockRemaining(&remaining));
}

// The server stopping or renaming a clock it never started would reach for a clock that is
// not there: the message is refused.
TEST_F(MsCliClock, StopWithoutAClockIsRefused) {
    EXPECT_FALSE(m_conn.Receive(0x181, {2000u}));
    uint32_t remaining = 1;
    EXPECT_FALSE(MissionCliGetClockRemaining(&remaining));
}

// A refused message closes its connection, so the rename gets a test of its own instead of
// following the refused stop above.
TEST_F(MsCliClock, TextWithoutAClockIsRefused) {
    EXPECT_FALSE(m_conn.Receive(0x182, {u"x", 1u}));
    EXPECT_TRUE(Notes().empty());
}

// --- Collected text --------------------------------------------------------------------------

TEST_F(MsCliText, PiecesShowAsOneLineOrBoxText) {
    // Each 0x1af appends to one buffer and shows nothing. The later 0x17a or 0x17b shows the
    // joined text and empties the buffer.
    ASSERT_TRUE(m_conn.Receive(0x1af, {u"Well "}));
    ASSERT_TRUE(m_conn.Receive(0x1af, {u"done"}));
    // The value picks the colour of the line: 1 gives green, and 0, further down, gives red.
    ASSERT_TRUE(m_conn.Receive(0x17a, {1u}));
    std::vector<MsCliNote> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, MISSION_NOTIFY_CHAT_LINE);
    EXPECT_EQ(notes[0].text, u"Well done");
    EXPECT_FALSE(notes[0].hasSecond);
    EXPECT_EQ(notes[0].color, GREEN);
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{0, 1}));  // 0 and -1.0

    // The buffer was freed: an empty line, red.
    ASSERT_TRUE(m_conn.Receive(0x17a, {0u}));
    notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    // An empty line still carries a text. hasText keeps that apart from a note posted with no text
    // at all.
    EXPECT_TRUE(notes[0].hasText);
    EXPECT_EQ(notes[0].text, u"");
    EXPECT_EQ(notes[0].color, RED);

    ASSERT_TRUE(m_conn.Receive(0x1af, {u"Box"}));
    ASSERT_TRUE(m_conn.Receive(0x17b, {}));
    notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, MISSION_NOTIFY_MESSAGE_BOX);
    EXPECT_EQ(notes[0].text, u"Box");
    // The box path must empty the buffer just as the chat line does, or the next line would begin
    // with this text.
    EXPECT_TRUE(Context()->collectedText.empty());
}

// Pieces that are never shown would grow the buffer without end: past 16384 units the
// message is refused and the buffer keeps what it had.
TEST_F(MsCliText, PiecesPastTheLimitAreRefused) {
    std::u16string piece(121, u'a');
    for (uint32_t i = 0; i < 135; ++i) ASSERT_TRUE(m_conn.Receive(0x1af, {piece})) << i;
    ASSERT_EQ(Context()->collectedText.size(), 135u * 121u);  // 16335
    // One more piece would make 16335 + 121 = 16456 units, past 16384. It is refused whole, not
    // cut to the 49 units that would still fit.
    EXPECT_FALSE(m_conn.Receive(0x1af, {piece}));
    EXPECT_EQ(Context()->collectedText.size(), 135u * 121u);
}

// --- Team notices ----------------------------------------------------------------------------

namespace {

// Team ids as the notices carry them. SetUp gives each one a record with a party id and a colour,
// and the party id decides which team is the viewer's own.
constexpr uint32_t TEAM_OWN = 0xAA;
constexpr uint32_t TEAM_OTHER = 0xBB;
constexpr uint32_t TEAM_PLAIN = 0xCC;  // a record with colour 0

// A game mission whose kind numbers its notices (not 0, 3 or 16), and one that does not.
uint32_t MissionOfKind(bool numbered) {
    // Returns the first match in the mission table, or MISSIONS when there is none, which is not a
    // valid index.
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        uint32_t kind = ConstMissionGetClientData(m)->kind;
        bool plain = kind == 0 || kind == 3 || kind == 16;
        if (plain != numbered) return m;
    }
    return MISSIONS;
}

// Takes the expected wording from the game's own text table, so the tests name text codes and do
// not depend on the words. The result is copied into the string before the local buffer is
// destroyed.
std::u16string Coded(uint32_t text) {
    Array<char16_t> buffer;
    return TextCodeToBuffer(&buffer, text);
}

// Expected text with a name filled in. The name is decoded into its own buffer first, because the
// format call gets a pointer into it, so that buffer must live until the line is built.
std::u16string Named(uint32_t text, uint32_t nameText) {
    Array<char16_t> name, line;
    TextCodeToBuffer(&name, nameText);
    return TextCodeFormatToBuffer(&line, text, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END);
}

// The function gives its result through a pointer, so the colour is copied out while the local it
// was handed is still alive.
uint32_t Secondary(uint32_t color) {
    uint32_t out = 0;
    return *ConstColorGetTeamSecondary(&out, color);
}

}  // namespace

// Sets up one mission with three teams, so that a test need only choose the notice kind, the team
// and whether the viewer is an observer.
class MsCliNoticeTeams : public MsCliNoteFixture {
protected:
    void SetUp() override {
        MsCliNoteFixture::SetUp();
        ASSERT_TRUE(Load(1, MissionOfKind(true), MISSION_MAP_GAME, 0, 0, 0));
        // The first field is the party id, the second the team id and the fourth the colour. The
        // colour decides both the name and the tint observers see, so the names sent here do not
        // occur in any expected text.
        ASSERT_TRUE(m_conn.Receive(0x1ad, {3u, TEAM_OWN, 0u, 2u, 0u, u"Ours"}));
        ASSERT_TRUE(m_conn.Receive(0x1ad, {4u, TEAM_OTHER, 0u, 5u, 0u, u"Theirs"}));
        ASSERT_TRUE(m_conn.Receive(0x1ad, {5u, TEAM_PLAIN, 0u, 0u, 0u, u"Plain"}));
        // This 7 is the number that the second text of notice kind 16 shows in SecondTexts.
        ASSERT_TRUE(m_conn.Receive(0x187, {7u}));
        // Matches the party id of the first record, which makes TEAM_OWN the viewer's team and the
        // other two foreign.
        g_fakeMission.ownPartyId = 3;
        // Drops the notes of the setup, so that Notice() counts just its own.
        Notes();
    }

    // The one chat line a notice shows, or an empty note when it shows none.
    MsCliNote Notice(uint32_t kind, uint32_t team, bool observer) {
        // Written on each call, so an observer case does not leak into the player case after it.
        Context()->playerFlags = observer ? PLAYER_FLAG_OBSERVER : 0;
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a note.
        EXPECT_TRUE(m_conn.Receive(0x190, {kind, team}));
        std::vector<MsCliNote> notes = Notes();
        EXPECT_LE(notes.size(), 1u);
        return notes.empty() ? MsCliNote() : notes[0];
    }
};

TEST_F(MsCliNoticeTeams, LinesByKindTeamAndViewer) {
    struct Case {
        uint32_t kind, team;
        bool observer;
        std::u16string text;  // empty: nothing shown
        uint32_t color;
    };
    const uint32_t otherName = ConstColorGetTeamName(5);
    // Read the rows of one kind together. For kind 2 the player's own team gives green text 2630,
    // another team red text 2631, and an observer gets text 2632 with the team's colour name,
    // tinted in that team's secondary colour. Not every kind tints that way: kind 11 shows an
    // observer red for the own team and white for the other.
    const Case cases[] = {
        {0, TEAM_OWN, false, Coded(2628), RED},
        {0, TEAM_OTHER, false, u"", 0},
        {0, TEAM_OWN, true, u"", 0},
        {2, TEAM_OWN, false, Coded(2630), GREEN},
        {2, TEAM_OTHER, false, Coded(2631), RED},
        {2, TEAM_OTHER, true, Named(2632, otherName), Secondary(5)},
        {2, TEAM_PLAIN, true, Named(2632, 3), GREEN},  // colour 0: green, text 3 names it
        {4, TEAM_OTHER, false, Named(2638, otherName), RED},
        {4, TEAM_OWN, true, Coded(2636), Secondary(2)},
        {4, TEAM_OTHER, true, Named(2638, otherName), Secondary(5)},
        {6, TEAM_OTHER, false, u"", 0},
        {7, 0, false, Coded(2641), WHITE},  // no team
        {10, 0, true, Coded(28139), GREEN},
        {11, TEAM_OTHER, false, Coded(54745), GREEN},
        {11, TEAM_OWN, true, Named(54747, ConstColorGetTeamName(2)), RED},
        {11, TEAM_OTHER, true, Named(54747, otherName), WHITE},
        {12, TEAM_OWN, false, Coded(58608), RED},
        {13, TEAM_OWN, false, u"", 0},
        {17, TEAM_OTHER, false, u"", 0},
        {18, TEAM_OWN, false, u"", 0},
        {2, 0xDD, false, u"", 0},  // a team without a record: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " team " << c.team << " observer " << c.observer);
        MsCliNote note = Notice(c.kind, c.team, c.observer);
        // When nothing is shown, Notice() returns a default note with id 0, so there is no text or
        // colour to compare.
        if (c.text.empty()) {
            EXPECT_EQ(note.id, 0u);
            continue;
        }
        EXPECT_EQ(note.id, MISSION_NOTIFY_CHAT_LINE);
        EXPECT_EQ(note.text, c.text);
        EXPECT_EQ(note.color, c.color);
        EXPECT_FALSE(note.hasSecond);
    }
}

TEST_F(MsCliNoticeTeams, SecondTexts) {
    MsCliNote note = Notice(14, TEAM_OTHER, true);
    EXPECT_EQ(note.second, Coded(2653));
    EXPECT_EQ(note.color, WHITE);

    // Kind 16 carries a second text built from code 2652 and the number 7 that SetUp received with
    // 0x187.
    note = Notice(16, TEAM_OWN, false);
    EXPECT_EQ(note.text, Coded(2648));
    ASSERT_TRUE(note.hasSecond);
    Array<char16_t> number;
    EXPECT_EQ(note.second, std::u16string(TextCodeFormatToBuffer(&number, 2652, TEXT_PARAM_NUM1, 7u, TEXT_PARAM_END)));

    // An observer gets this line, while the same kind and team show a player nothing, as the table
    // above has it.
    note = Notice(17, TEAM_OTHER, true);
    EXPECT_EQ(note.text, Named(2651, ConstColorGetTeamName(5)));
    EXPECT_FALSE(note.hasSecond);
}

// Uses the plain fixture, because the teams fixture has already loaded a mission of a numbered
// kind. The kind 16 notice that had a second text there shows just its first text here.
TEST_F(MsCliNotice, MissionsOfSomeKindsNumberNoNotices) {
    uint32_t mission = MissionOfKind(false);
    // Stops the test before the MISSIONS marker could be used as a mission.
    ASSERT_LT(mission, MISSIONS);
    ASSERT_TRUE(Load(1, mission, MISSION_MAP_GAME, 0, 0, 0));
    ASSERT_TRUE(m_conn.Receive(0x1ad, {3u, TEAM_OWN, 0u, 2u, 0u, u"Ours"}));
    g_fakeMission.ownPartyId = 3;
    Notes();
    ASSERT_TRUE(m_conn.Receive(0x190, {16u, TEAM_OWN}));
    std::vector<MsCliNote> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, Coded(2648));
    EXPECT_FALSE(notes[0].hasSecond);
}

// --- Forwarding ------------------------------------------------------------------------------

TEST_F(MsCliForward, ValuesReachTheInterface) {
    struct Case {
        uint32_t message;
        FakeGameFields fields;
        uint32_t note;
        std::vector<uint32_t> words;
    };
    // Most values pass through unchanged, but 0x194 is translated: 2 arrives as 0 and 1, and 1 as
    // 0 and 0. For 0x188 the sixteen key bytes arrive as four little-endian words, so 04 00 00 80
    // becomes 0x80000004. Then come 0x1234, the length 2 and the two bytes one by one. The key
    // literal needs its explicit length, as it would otherwise end at its first zero byte.
    const Case cases[] = {
        {0x18b, {0xCAFEF00Du}, MISSION_NOTIFY_18B, {0xCAFEF00D}},
        {0x18c, {200u}, MISSION_NOTIFY_18C, {200}},
        {0x194, {2u}, MISSION_NOTIFY_194, {0, 1}},
        {0x194, {1u}, MISSION_NOTIFY_194, {0, 0}},
        {0x1b1, {0xBEEFu, 9u, 0x12345678u}, MISSION_NOTIFY_1B1, {0xBEEF, 9, 0x12345678}},
        {0x188,
         {FakeGameBytes(std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x80", 16)), u"Name",
          0x1234u, FakeGameBytes("\x07\x08")},
         MISSION_NOTIFY_188,
         {1, 2, 3, 0x80000004, 0x1234, 2, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message);
        ASSERT_TRUE(m_conn.Receive(c.message, c.fields));
        std::vector<MsCliNote> notes = Notes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].id, c.note);
        EXPECT_EQ(notes[0].words, c.words);
    }
    // Stands outside the table because its note carries a text, which the table has no column for.
    ASSERT_TRUE(m_conn.Receive(0x19c, {u"Shout"}));
    std::vector<MsCliNote> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, MISSION_NOTIFY_19C);
    EXPECT_EQ(notes[0].text, u"Shout");

    // This one also answers the server: 0x8a goes out and the interface is told as well.
    ASSERT_TRUE(m_conn.Receive(0x18a, {}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x8a"}));
    EXPECT_EQ(NoteIds(Notes()), (std::vector<uint32_t>{MISSION_NOTIFY_ACK_8A}));
}

// The created character's summary is a character record's: 64 bytes pass, a longer one fails
// the message (the connection closes) and nothing reaches character creation.
TEST_F(MsCliForward, CreatedCharacterSummaryIsBoundedByTheFormat) {
    const std::string key(16, '\x01');
    ASSERT_TRUE(m_conn.Receive(0x188, {FakeGameBytes(key), u"Ann", 7u, FakeGameBytes(std::string(64, '\x05'))}));
    std::vector<MsCliNote> notes = Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].words[5], 64u);  // the length, after the key words and the mission
    EXPECT_FALSE(m_conn.Receive(0x188, {FakeGameBytes(key), u"Ann", 7u, FakeGameBytes(std::string(65, '\x05'))}));
    EXPECT_TRUE(Notes().empty());
}

TEST_F(MsCliForward, EnvironmentAndMusic) {
    // The duration comes in milliseconds and reaches the map in seconds, so 1500 is logged as 1.5.
    ASSERT_TRUE(m_conn.Receive(0x18f, {3u, 4u, 1500u}));
    ASSERT_TRUE(m_conn.Receive(0x1aa, {1u}));
    ASSERT_TRUE(m_conn.Receive(0x1aa, {3u}));  // nothing
    ASSERT_TRUE(m_conn.Receive(0x1aa, {2u}));
    ASSERT_TRUE(m_conn.Receive(0x19b, {22u}));
    // The log is compared as a whole, which fixes the order of the calls and also proves that the
    // 0x1aa with value 3 made none.
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{
                                 "MapEnvFade(3,4,1.5)",
                                 "MapEnvFireworksStart([158346 277110 33265 277110 277110 158358],1)",
                                 "MapEnvFireworksStop()",
                                 "AvMusicSet(22)",
                             }));
}
