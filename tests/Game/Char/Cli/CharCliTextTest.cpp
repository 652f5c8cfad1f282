// Server texts collected in pieces, dialog and hints; challenges and the quest list.
#include <string>
#include <vector>

#include "CharCliFixture.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharData.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "support/LogCapture.h"

namespace {

// Posted when 0x5e closes a collected text; the code below belongs to texts closed by 0x61.
constexpr uint32_t NOTE_PLAYER_TEXT = 0x1000007f;
constexpr uint32_t NOTE_PLAYER_TEXT2 = 0x10000082;

// What a broadcast carried, copied while it lasts.
struct Post {
    uint32_t code;
    std::u16string text;  // the record's text, when the test asks for one
    // The order is the one the handler in SetUp writes, and expected lists must follow it. Codes
    // without a branch there leave this empty.
    std::vector<uint32_t> words;
};

// Records the broadcasts a message causes. A text test sends pieces with SendPieces, closes them
// with 0x5e, 0x61 or 0x81, and reads the outcome with Take.
class CharCliTextTest : public CharCliFixture {
protected:
    void SetUp() override {
        CharCliFixture::SetUp();
        // The payload is an untyped pointer, so the code alone decides which record it is read as.
        // A code without a branch is still recorded, with empty text and words, and can be
        // counted.
        g_fakeCharNeighbours.onBroadcast = [this](uint32_t code, const void* payload) {
            Post post = {code, {}, {}};
            if (code == NOTE_PLAYER_TEXT) post.text = ((const CharCliNoteValueText*)payload)->text;
            if (code == NOTE_PLAYER_TEXT2) {
                const CharCliNoteText82* note = (const CharCliNoteText82*)payload;
                post.text = note->text;
                post.words = {note->value, note->player};
            }
            if (code == 0x100000a6) {
                const CharCliNoteDialog* note = (const CharCliNoteDialog*)payload;
                post.text = note->text ? note->text : u"(null)";
                post.words = {note->one, note->agent};
            }
            if (code == 0x100000e1) {
                const CharCliNoteHint* note = (const CharCliNoteHint*)payload;
                post.words = {note->hintId, note->w2, note->w3, note->w4, note->durationMs, note->w5};
            }
            // The two codes left out lie inside the range but are not read as a challenge record;
            // their posts are counted without words.
            if (code >= 0x1000014e && code <= 0x10000154 && code != 0x10000150 && code != 0x10000152) {
                const CharCliNoteChallenge* note = (const CharCliNoteChallenge*)payload;
                post.words = {note->id, note->plane, note->mission, note->flags};
            }
            m_posts.push_back(post);
        };
    }

    // Sends a coded text in pieces of the given sizes.
    void SendPieces(const std::u16string& text, std::initializer_list<size_t> sizes, uint32_t id = 0x5d) {
        size_t at = 0;
        for (size_t size : sizes) {
            ASSERT_TRUE(m_conn.Receive(id, {text.substr(at, size)}));
            at += size;
        }
        // The sizes have to add up to the whole text, or a test would expect units it never sent.
        // A failed ASSERT leaves just this helper, and the calling test runs on.
        ASSERT_EQ(at, text.size());
    }
    // The posts of one code since the last call (the others are dropped).
    std::vector<Post> Take(uint32_t code) {
        std::vector<Post> found;
        for (const Post& post : m_posts)
            if (post.code == code) found.push_back(post);
        m_posts.clear();
        return found;
    }

    std::vector<Post> m_posts;
};

// Id 5 with two numbers: five units.
std::u16string FiveUnits() { return TextCodeFormat(5, TEXT_PARAM_NUM1, 7, TEXT_PARAM_NUM2, 8, TEXT_PARAM_END); }

TEST_F(CharCliTextTest, PiecesJoinIntoOneTextThatEmptiesTheAccumulator) {
    const std::u16string text = FiveUnits();
    ASSERT_EQ(text.size(), 5u);
    SendPieces(text, {2, 2, 1});
    // 0x61 gives the player first and the value second, while words holds value, then player: 0, 9
    // becomes {9, 0}.
    ASSERT_TRUE(m_conn.Receive(0x61, {0u, 9u}));
    const std::vector<Post> posts = Take(NOTE_PLAYER_TEXT2);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].text, text);
    EXPECT_EQ(posts[0].words, (std::vector<uint32_t>{9, 0}));
    EXPECT_EQ(Context()->codedTextAccum.Count(), 0u);
    ASSERT_TRUE(m_conn.Receive(0x61, {0u, 9u}));  // nothing collected: nothing posted
    EXPECT_TRUE(Take(NOTE_PLAYER_TEXT2).empty());
}

TEST_F(CharCliTextTest, IgnoredPlayersTextsAreDroppedOthersGetTheirGenderMarker) {
    // Player 3 is known by name alone, player 4 also by an agent and a packed appearance. Below, 4
    // gets marker 10 and 3 gets 11.
    ASSERT_TRUE(m_conn.Receive(0x58, {3u, u"Cy"}));
    ASSERT_TRUE(m_conn.Receive(0x59, {4u, 40u, CharDataAppearancePack(6, 1), 0u, 0u, 0u, u"Di"}));
    g_fakeCharNeighbours.ignored = {u"Cy"};
    const std::u16string text = FiveUnits();
    SendPieces(text, {5});
    ASSERT_TRUE(m_conn.Receive(0x5e, {3u, 1u}));
    EXPECT_TRUE(Take(NOTE_PLAYER_TEXT).empty());
    // An ignored player's text has to be used up as well; left in place, it would stand in front
    // of the next text.
    EXPECT_EQ(Context()->codedTextAccum.Count(), 0u);
    const struct {
        uint32_t player;
        uint32_t marker;  // 10 feminine, 11 otherwise
    } cases[] = {{4, 10}, {3, 11}};
    g_fakeCharNeighbours.ignored.clear();
    for (const auto& c : cases) {
        SendPieces(text, {3, 2});
        ASSERT_TRUE(m_conn.Receive(0x5e, {c.player, 1u}));
        const std::vector<Post> posts = Take(NOTE_PLAYER_TEXT);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].text, std::u16string(TextConcat(text.c_str(), c.marker)));
    }
}

TEST_F(CharCliTextTest, PlayerParametersBecomeThePlayersNames) {
    ASSERT_TRUE(m_conn.Receive(0x58, {2u, u"Bo"}));
    // The parameter holds the player id 2. The posted text must carry the coded name of that
    // player in its place, as a coded parameter, so the two formats differ in kind and not just in
    // value.
    const std::u16string text = TextCodeFormat(5, TEXT_PARAM_FILTER1, 2, TEXT_PARAM_END);
    SendPieces(text, {text.size()});
    ASSERT_TRUE(m_conn.Receive(0x61, {0u, 1u}));
    const std::vector<Post> posts = Take(NOTE_PLAYER_TEXT2);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].text, std::u16string(TextCodeFormat(5, TEXT_PARAM_CODED1, CharCliPlayerGetName(2), TEXT_PARAM_END)));
}

TEST_F(CharCliTextTest, InvalidAndOverlongTextsAreLoggedAndDropped) {
    CLogCapture log;
    SendPieces(u"\x0003\x0003", {2});  // no text id
    // The close is accepted although the text is bad: the text is logged and dropped, and the
    // message itself is not refused.
    ASSERT_TRUE(m_conn.Receive(0x61, {0u, 1u}));
    EXPECT_TRUE(log.Contains("Invalid coded string received from server"));
    // Pieces past the limit are dropped; the text is not posted, the next one is.
    const std::u16string piece(121, u'\x0105');
    // Sends one piece more than fits whole, so the total always passes the limit. With a limit of
    // 1000 it would be 9 pieces, or 1089 units.
    for (uint32_t i = 0; i * 121 <= CHAR_CLI_TEXT_ACCUM_LIMIT; ++i) ASSERT_TRUE(m_conn.Receive(0x5d, {piece}));
    // Means at most the limit: a piece that would go past it is not stored.
    EXPECT_LT(Context()->codedTextAccum.Count(), CHAR_CLI_TEXT_ACCUM_LIMIT + 1);
    ASSERT_TRUE(m_conn.Receive(0x61, {0u, 1u}));
    EXPECT_TRUE(log.Contains("longer than"));
    // The close also empties an overlong text, so the next one starts from nothing.
    EXPECT_EQ(Context()->codedTextAccum.Count(), 0u);
    SendPieces(FiveUnits(), {5});
    ASSERT_TRUE(m_conn.Receive(0x61, {0u, 1u}));
    // Nothing was taken earlier in this test, so a count of 1 also proves that the two bad texts
    // posted nothing.
    EXPECT_EQ(Take(NOTE_PLAYER_TEXT2).size(), 1u);
}

TEST_F(CharCliTextTest, DialogCarriesItsTextOrNull) {
    SendPieces(FiveUnits(), {4, 1}, 0x80);
    // The first 0x81 uses up the collected text, and the second finds none. It still posts, with a
    // null text, whereas 0x61 posts nothing in that case.
    ASSERT_TRUE(m_conn.Receive(0x81, {12u}));
    ASSERT_TRUE(m_conn.Receive(0x81, {13u}));
    const std::vector<Post> posts = Take(0x100000a6);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].text, FiveUnits());
    EXPECT_EQ(posts[0].words, (std::vector<uint32_t>{1, 12}));
    EXPECT_EQ(posts[1].text, u"(null)");
}

TEST_F(CharCliTextTest, HintsLastTheirSecondsAndAHalfAndClientHintIdsAreRefused) {
    // The 3 after the texts is the time in seconds: 3 * 1000 + 500 gives the 3500 ms expected
    // below. The 4, 5, 6 and 7 pass through unchanged.
    ASSERT_TRUE(m_conn.Receive(0x7a, {77u, u"", u"", u"", 3u, 4u, 5u, 6u, 7u}));
    const std::vector<Post> posts = Take(0x100000e1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].words, (std::vector<uint32_t>{77, 4, 5, 6, 3500, 7}));
    CLogCapture log;
    // The id has bit 0x10000000 set, so the whole message is refused: Receive returns false and no
    // hint is posted.
    EXPECT_FALSE(m_conn.Receive(0x7a, {0x10000001u, u"", u"", u"", 3u, 4u, 5u, 6u, 7u}));
    EXPECT_TRUE(Take(0x100000e1).empty());
    EXPECT_TRUE(log.Contains("client-hint bit"));
}

// --- Challenges and the quest list -------------------------------------------------------------

class CharCliQuestTest : public CharCliTextTest {
protected:
    // The plane is 3 and the mission 40 for every challenge added here, which is where the 3 and
    // 40 in the expected notices come from.
    bool Add(uint32_t id, uint32_t flags, const char16_t* name = u"N") {
        return m_conn.Receive(0x49, {id, 1.0f, 2.0f, 3u, 40u, flags, name, u"T2", u"T3", 5u});
    }
    static std::u16string Name(uint32_t id) {
        CharCliQuestInfo info;
        CharCliQuestGetInfo(id, &info);
        return info.name;
    }
};

TEST_F(CharCliQuestTest, AnExistingChallengeKeepsItsFlagsWhileTheNoticeCarriesTheNewOnes) {
    ASSERT_TRUE(Add(8, 0x10));
    ASSERT_TRUE(Add(8, 0x20));
    const std::vector<Post> posts = Take(0x1000014e);
    ASSERT_EQ(posts.size(), 2u);
    // The two notices differ in the flags they were sent with, 0x10 and then 0x20. The stored row
    // is read separately below and still has 0x10.
    EXPECT_EQ(posts[0].words, (std::vector<uint32_t>{8, 3, 40, 0x10}));
    EXPECT_EQ(posts[1].words, (std::vector<uint32_t>{8, 3, 40, 0x20}));
    CharCliQuestInfo info;
    CharCliQuestGetInfo(8, &info);
    EXPECT_EQ(info.flags, 0x10u);
    uint32_t active = 0;
    // Adding the challenge was enough to make it active. Outputs the caller does not want may be
    // null.
    EXPECT_EQ(CharCliQuestGetActive(&active, nullptr, nullptr), 1u);
    EXPECT_EQ(active, 8u);
}

TEST_F(CharCliQuestTest, ASecondDescriptionWaitsForTheFirst) {
    ASSERT_TRUE(Add(8, 0));
    Take(0x1000014e);
    CharCliQuestDescription description;
    // Without a first description the message is accepted but has no effect: no notice, and the
    // getter returns 0.
    ASSERT_TRUE(m_conn.Receive(0x54, {8u, u"late"}));
    EXPECT_TRUE(Take(0x1000014f).empty());
    EXPECT_EQ(CharCliQuestGetDescription(8, &description), 0u);
    ASSERT_TRUE(m_conn.Receive(0x4c, {8u, u"one", u"two"}));
    ASSERT_TRUE(m_conn.Receive(0x54, {8u, u"three"}));
    // One notice comes from 0x4c and one from the second 0x54, which replaces "two" with "three"
    // and leaves "one" as it was.
    EXPECT_EQ(Take(0x1000014f).size(), 2u);
    ASSERT_EQ(CharCliQuestGetDescription(8, &description), 1u);
    EXPECT_EQ(std::u16string(description.description1), u"one");
    EXPECT_EQ(std::u16string(description.description2), u"three");
    EXPECT_EQ(std::u16string(description.text3), u"T3");
    EXPECT_EQ(description.mission, 40u);  // the mission 0x49 placed the challenge in
}

TEST_F(CharCliQuestTest, RemovalMovesTheLaterRowsWithTheirTexts) {
    // The rows end up in id order, 10, 20, 30, so removing 20 moves 30 down. 30 alone has a name
    // of its own, which shows whether the texts moved with the row.
    for (uint32_t id : {30u, 10u, 20u}) ASSERT_TRUE(Add(id, 0, id == 30 ? u"thirty" : u"other"));
    ASSERT_TRUE(m_conn.Receive(0x52, {20u}));
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliQuestEnumEntries(&cursor), 10u);
    EXPECT_EQ(CharCliQuestEnumEntries(&cursor), 30u);
    EXPECT_EQ(CharCliQuestEnumEntries(&cursor), CHAR_ENUM_END);
    EXPECT_EQ(Name(30), u"thirty");
    // Starts at 1 so that the 0 checked below must have been written by the call.
    uint32_t active = 1;
    EXPECT_EQ(CharCliQuestGetActive(&active, nullptr, nullptr), 0u);  // 20 was active
    EXPECT_EQ(active, 0u);
}

TEST_F(CharCliQuestTest, CompletionSetsTheBitAlsoForUnknownChallenges) {
    // No challenge 77 was added. The bit is set and the notice posted without looking for a row.
    ASSERT_TRUE(m_conn.Receive(0x4a, {77u}));
    EXPECT_TRUE(CharCliGetMissionBitsOther()->Test(77));
    EXPECT_EQ(Take(0x10000152).size(), 1u);
    CharCliReset();
    EXPECT_TRUE(CharCliGetMissionBitsOther()->Test(77));  // kept across connections
    CLogCapture log;
    // The limit itself is the first id refused; the highest usable one is a step below it.
    EXPECT_FALSE(m_conn.Receive(0x4a, {CHAR_CLI_CHALLENGE_ID_LIMIT}));
}

TEST_F(CharCliQuestTest, ClearingTheActiveChallengeLeavesNoneActiveAndTellsTheServer) {
    ASSERT_TRUE(m_conn.Receive(0x50, {8u, 0u, u"N", u"T2", u"T3", 1u}));
    // Reads off what was sent so far, so the two messages counted below come from the next two
    // calls.
    m_conn.Sent();
    CharCliQuestSetActive(8);
    CharCliQuestClearActive();
    const std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 0x14u);
    EXPECT_EQ(sent[0].U32(1), 1u);  // no marker
    EXPECT_EQ(sent[1].id, 0x13u);
    AgentPoint marker;
    uint32_t mission = 0;
    // The outputs are filled although the result is 0: the marker becomes an invalid point and the
    // mission changes from 0 to 880.
    EXPECT_EQ(CharCliQuestGetActive(nullptr, &marker, &mission), 0u);
    EXPECT_FALSE(AgentPointIsValid(marker));
    EXPECT_EQ(mission, 880u);
}

TEST_F(CharCliQuestTest, MessagesForAnUnknownChallengeAreRefused) {
    CLogCapture log;
    // Unlike a misfit buff or pet message, this one makes Receive return false besides being
    // logged.
    EXPECT_FALSE(m_conn.Receive(0x4d, {9u, 1.0f, 2.0f, 0u, 3u}));
    EXPECT_TRUE(log.Contains("challenge 9 is not known"));
}

TEST_F(CharCliQuestTest, TheQuestListInsertsOnceAndEmptiesWithTheInstanceLists) {
    ASSERT_TRUE(m_conn.Receive(0xbb, {5u, 1u, u"five"}));
    ASSERT_TRUE(m_conn.Receive(0xbb, {2u, 0u, u"two"}));
    // The second insert for id 5 changes neither the text nor the flags. 0xbc then adds its mark
    // to the flags of the first insert.
    ASSERT_TRUE(m_conn.Receive(0xbb, {5u, 9u, u"again"}));
    ASSERT_TRUE(m_conn.Receive(0xbc, {5u}));
    CharCliQuestListInfo info;
    CharCliQuestListGetInfo(5, &info);
    EXPECT_EQ(std::u16string(info.text), u"five");
    EXPECT_EQ(info.flags, 1u | CHAR_QUEST_FLAG_MARKED);
    uint32_t cursor = 0;
    // Id 2 comes first although 5 was inserted before it, so the list is kept in id order.
    EXPECT_EQ(CharCliQuestEnum(&cursor), 2u);
    ASSERT_TRUE(m_conn.Receive(0xab, {}));
    // A walk starts from 0; going on with the old cursor would not show that the list is empty.
    cursor = 0;
    EXPECT_EQ(CharCliQuestEnum(&cursor), CHAR_ENUM_END);
}

}  // namespace
