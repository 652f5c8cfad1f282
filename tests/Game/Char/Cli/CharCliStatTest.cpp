// Stats with their deltas published once a frame, visibility, titles and named rows, and the
// score history.
#include <string>
#include <vector>

#include "CharCliFixture.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAgentView.h"

namespace {

using Calls = std::vector<std::string>;

// Logs two words of each notice, enough to show which stat or row it is about, and wipes the fake
// view after each test so that a queued publish can't reach the next one. The helpers build full
// stat messages and read one column of a score series back as a vector.
class CharCliStatTest : public CharCliFixture {
protected:
    void SetUp() override {
        CharCliFixture::SetUp();
        g_fakeCharNeighbours.logWords = 2;
    }
    void TearDown() override {
        g_fakeAgentView = {};
        CharCliFixture::TearDown();
    }
    // The message carries all CHAR_STATS values, so the ones not listed go out as 0 and are not
    // left as they were.
    bool Stats(std::initializer_list<uint32_t> first) {
        FakeGameFields fields;
        for (uint32_t value : first) fields.push_back(value);
        while (fields.size() < CHAR_STATS) fields.push_back(0u);
        return m_conn.Receive(0xe9, fields);
    }
    static std::vector<uint32_t> Column(uint32_t series, uint32_t column) {
        Array<uint32_t> out(16);
        CharCliScoreGetColumn(series, column, &out);
        return std::vector<uint32_t>(out.Ptr(), out.Ptr() + out.Count());
    }
    bool ScoreWords(std::initializer_list<uint32_t> words) { return m_conn.Receive(0xbf, {FakeGameWords(words)}); }
};

TEST_F(CharCliStatTest, AbsoluteValuesAnnounceOnlyChangesOfKnownStats) {
    ASSERT_TRUE(Stats({5, 0, 7}));
    EXPECT_EQ(CallLogTake(), Calls{});  // every committed value was 0
    ASSERT_TRUE(Stats({5, 3, 8}));
    // Stat 0 is still 5, and stat 1 goes from 0 to 3, which counts as its first value. Only stat
    // 2, from 7 to 8, had a value before and changed.
    EXPECT_EQ(CallLogTake(), Calls{"FrameBroadcastMsg(0x10000066,=2)"});
    EXPECT_EQ(CharCliStatGet(2), 8u);
}

TEST_F(CharCliStatTest, TheFactionLeaningComparesStatsOneAndThree) {
    // One point decides between 0 and 1. Equal amounts have a result of their own, and the last
    // case tries the tie at zero.
    const struct {
        uint32_t first, second, leaning;
    } cases[] = {{5000, 4999, 0}, {4999, 5000, 1}, {2500, 2500, CHAR_FACTION_LEANING_BOTH}, {0, 0, 4}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Stats({0, c.first, 0, c.second}));
        EXPECT_EQ(CharCliGetFactionLeaning(), c.leaning) << c.first << "/" << c.second;
    }
}

TEST_F(CharCliStatTest, DeltasOfAFramePublishOnceInIndexOrderWithFloatingNumbers) {
    g_fakeCharNeighbours.logWords = 0;  // taking control posts a record of one word
    AddControlled(7, {0, 0, 0, 0});
    g_fakeCharNeighbours.logWords = 2;
    ASSERT_TRUE(m_conn.Receive(0xee, {3u, 10u}));
    ASSERT_TRUE(m_conn.Receive(0xee, {3u, 5u}));
    ASSERT_TRUE(m_conn.Receive(0xee, {1u, (uint32_t)-2}));  // negative: no floating number
    ASSERT_TRUE(m_conn.Receive(0xee, {0u, 4u}));
    // The floating numbers appear at once, one per delta, while the values wait for the queue.
    // Only the first delta queues the publish; the later ones join it.
    EXPECT_EQ(CallLogTake(), (Calls{"AvCharFloatTextColored(7,1,10)", "AvCharDeferred()", "AvCharFloatTextColored(7,1,5)",
                                    "AvCharFloatText(7,4)"}));
    EXPECT_EQ(CharCliStatGet(3), 0u);  // readers see the published values
    FakeAgentViewRunDeferred();
    // The deltas came for stats 3, 3, 1 and 0 but are published as 0, 1, 3. Both deltas of stat 3
    // share one notice and add up to 10 + 5 = 15.
    EXPECT_EQ(CallLogTake(), (Calls{"FrameBroadcastMsg(0x10000066,=0)", "FrameBroadcastMsg(0x10000066,=1)",
                                    "FrameBroadcastMsg(0x10000066,=3)"}));
    EXPECT_EQ(CharCliStatGet(3), 15u);
    // Stats are unsigned, so 0 - 2 wraps to 0xFFFFFFFE, which is -2 when read as signed.
    EXPECT_EQ(CharCliStatGet(1), (uint32_t)-2);
}

TEST_F(CharCliStatTest, TheAnnouncedStatGoesToTheChatAndAResetDropsAPendingPublish) {
    ASSERT_TRUE(m_conn.Receive(0xee, {9u, 12u}));
    FakeAgentViewRunDeferred();
    EXPECT_EQ(CallLogTake(), (Calls{"AvCharDeferred()", "FrameBroadcastMsg(0x10000066,=9)", "CommCliShowCodedMessage(10)"}));
    ASSERT_TRUE(m_conn.Receive(0xee, {9u, 1u}));
    CharCliReset();
    FakeAgentViewRunDeferred();
    // The callback still runs after the reset but finds no delta to publish. The 12 published
    // earlier is gone as well, so the stat reads 0.
    EXPECT_EQ(CallLogTake(), Calls{"AvCharDeferred()"});
    EXPECT_EQ(CharCliStatGet(9), 0u);
    CLogCapture log;
    EXPECT_FALSE(m_conn.Receive(0xee, {CHAR_STATS, 1u}));
}

TEST_F(CharCliStatTest, VisibilitySetsUnderItsMask) {
    ASSERT_TRUE(m_conn.Receive(0xef, {0x6u, 0xffu}));
    ASSERT_TRUE(m_conn.Receive(0xef, {0x1u, 0x3u}));
    // The second word is the mask: only bits it covers are replaced. After 0x6, value 0x1 under
    // mask 0x3 gives (0x6 & ~0x3) | 0x1 = 0x5.
    EXPECT_EQ(CharCliGetVisibilityFlags(), 0x5u);
    EXPECT_EQ(CallLogTake().back(), "FrameBroadcastMsg(0x1000006c,3,5)");
    EXPECT_EQ(CharCliStatIsVisible(2), 1u);
    EXPECT_EQ(CharCliStatIsVisible(1), 0u);
}

TEST_F(CharCliStatTest, FactionMaximumsTheFourthSurvivingTheReset) {
    ASSERT_TRUE(m_conn.Receive(0xea, {100u}));
    ASSERT_TRUE(m_conn.Receive(0xed, {500u}));
    EXPECT_EQ(CallLogTake(), (Calls{"FrameBroadcastMsg(0x10000068,=0)", "FrameBroadcastMsg(0x1000006b,=0)"}));
    CharCliReset();
    EXPECT_EQ(CharCliGetFactionMax1(), 0u);
    // This maximum is outside what CharCliReset clears, while the first one goes back to 0.
    EXPECT_EQ(CharCliGetFactionMax5(), 500u);
}

TEST_F(CharCliStatTest, TitlesAndNamedRowsGrowBelowTheirLimits) {
    const uint32_t values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(m_conn.Receive(0xf3, {4u, 1u, 125u, u"Ti"}));
    ASSERT_TRUE(m_conn.Receive(0xf6, {2u, values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                      values[7], values[8], u"a", u"b"}));
    ASSERT_TRUE(m_conn.Receive(0xf5, {2u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0xf5, {1u, 9u}));  // not present: nothing
    // The title posts nothing here. The two notices are for row 2, one for the row itself and one
    // for its new value.
    EXPECT_EQ(CallLogTake(), (Calls{"FrameBroadcastMsg(0x10000065,=2)", "FrameBroadcastMsg(0x10000065,=2)"}));
    // Naming title 4 grows the table to 4 + 1 rows; the ones below it exist without a text, so
    // readers must expect null.
    EXPECT_EQ(CharCliTitleCount(), 5u);
    EXPECT_EQ(CharCliTitleGet(4).value, 125u);
    EXPECT_EQ(CharCliTitleGet(0).text, nullptr);
    EXPECT_EQ(CharCliNamedRowGetValue(2), 0u);
    EXPECT_EQ(std::u16string(CharCliNamedRowGetName2(2)), u"b");
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliNamedRowNext(&cursor), CHAR_NAMED_ROW_END);  // its second word went to 0
    // The table reaches the row the server named; the rows below it are there but absent.
    EXPECT_EQ(CharCliNamedRowCount(), 3u);
    EXPECT_EQ(CharCliNamedRowGet(1).text2, nullptr);
    CharCliReset();
    // Titles stay through the reset.
    EXPECT_EQ(CharCliTitleCount(), 5u);
    for (uint32_t id : {0xf3u, 0xf6u}) {
        FakeGameConn conn;
        CLogCapture log;
        // The limit is itself the first index refused. All other fields are given, so the index is
        // the one thing wrong with the message.
        const FakeGameFields fields =
            id == 0xf3 ? FakeGameFields{CHAR_CLI_TITLE_LIMIT, 0u, 0u, u""}
                       : FakeGameFields{CHAR_CLI_NAMED_ROW_LIMIT, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, u"", u""};
        EXPECT_FALSE(conn.Receive(id, fields));
    }
}

TEST_F(CharCliStatTest, TitleValuesInTenths) {
    // Kind 1 counts in tenths: 125 splits into 125 / 10 = 12 and 125 % 10 = 5. Kind 0 shows the
    // number whole.
    EXPECT_EQ(std::u16string(CharCliFormatTitleValue(1, 125)),
              std::u16string(TextCodeFormat(33145, TEXT_PARAM_NUM1, 12, TEXT_PARAM_NUM2, 5, TEXT_PARAM_END)));
    EXPECT_EQ(std::u16string(CharCliFormatTitleValue(0, 125)),
              std::u16string(TextCodeFormat(4, TEXT_PARAM_NUM1, 125, TEXT_PARAM_END)));
}

// --- Score history -----------------------------------------------------------------------------

TEST_F(CharCliStatTest, AWholeHistoryTakesThreeWordsPerSliceOfEachSeriesInTheMask) {
    ASSERT_TRUE(ScoreWords({1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(ScoreWords({7, 8, 9, 10, 11, 12}));
    // Mask 0x5 names series 0 and 2, so 2 slices * 2 series * 3 words = 12 are needed, gathered
    // from both word messages. Series 0 takes its slices first, words 1 to 6, then series 2 takes
    // 7 to 12.
    ASSERT_TRUE(m_conn.Receive(0xc1, {2u, 0x5u}));
    EXPECT_EQ(Column(0, 0), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(Column(2, 2), (std::vector<uint32_t>{9, 12}));
    EXPECT_TRUE(Column(1, 0).empty());
    EXPECT_EQ(CharCliScoreGetSliceCount(), 2u);
    // The words are used up by the message, or they would be counted towards the next one.
    EXPECT_EQ(Context()->scoreWords.Count(), 0u);
}

TEST_F(CharCliStatTest, ASliceFillsTheGapOfASeriesWithZeroSlices) {
    ASSERT_TRUE(ScoreWords({1, 2, 3}));
    ASSERT_TRUE(m_conn.Receive(0xc1, {1u, 0x1u}));
    ASSERT_TRUE(ScoreWords({4, 5, 6}));
    ASSERT_TRUE(m_conn.Receive(0xc2, {1u, 0x8u}));
    // Series 3 had no slice when slice 1 arrived, so slice 0 is filled with zeros to keep the
    // samples lined up in time. Series 0 is not in the mask and stays at one slice.
    EXPECT_EQ(Column(3, 1), (std::vector<uint32_t>{0, 5}));
    EXPECT_EQ(Column(0, 1), (std::vector<uint32_t>{2}));
    EXPECT_EQ(CharCliScoreGetSliceCount(), 2u);
}

TEST_F(CharCliStatTest, EnumerationReturnsZeroForSeriesZeroAndAtTheEnd) {
    ASSERT_TRUE(ScoreWords({1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(m_conn.Receive(0xc1, {1u, 0x9u}));
    uint32_t cursor = 0;
    // 0 is both the index of the first series and the answer at the end. Only the cursor tells
    // them apart: 1 after series 0, CHAR_SCORE_SERIES when done.
    EXPECT_EQ(CharCliScoreEnum(&cursor), 0u);
    EXPECT_EQ(cursor, 1u);
    EXPECT_EQ(CharCliScoreEnum(&cursor), 3u);
    EXPECT_EQ(CharCliScoreEnum(&cursor), 0u);
    EXPECT_EQ(cursor, CHAR_SCORE_SERIES);
}

// The score windows read every score type of a series as samples in time order, the slices
// a whole history brought first and those added one at a time after them; a series index past
// the table reads nothing and is logged, as it names no series.
TEST_F(CharCliStatTest, SamplesComeInTimeOrderPerScoreTypeAndASeriesPastTheTableIsRefused) {
    ASSERT_TRUE(ScoreWords({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_TRUE(m_conn.Receive(0xc1, {2u, 0x3u}));
    ASSERT_TRUE(ScoreWords({13, 14, 15, 16, 17, 18}));
    // The history held slices 0 and 1, so the next index is 2. Its six words are split three per
    // series: 13 to 15 for series 0 and 16 to 18 for series 1.
    ASSERT_TRUE(m_conn.Receive(0xc2, {2u, 0x3u}));
    const struct {
        uint32_t series, type;
        std::vector<uint32_t> samples;
    } cases[] = {
        {0, 0, {1, 4, 13}}, {0, 1, {2, 5, 14}}, {0, 2, {3, 6, 15}},
        {1, 0, {7, 10, 16}}, {1, 2, {9, 12, 18}}, {2, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.series * 10 + c.type);
        EXPECT_EQ(Column(c.series, c.type), c.samples);
    }
    CLogCapture log;
    EXPECT_TRUE(Column(CHAR_SCORE_SERIES, 0).empty());
    EXPECT_TRUE(log.Contains("CharCliScoreGetColumn: series 32 is past 32"));
}

TEST_F(CharCliStatTest, ScoreMessagesThatDoNotMatchTheirWordsAreRefused) {
    // Two slices of one series need 2 * 1 * 3 = 6 words and 3 came. In the second case an empty
    // mask needs no words at all, so the word count matches and only the limit on slices can
    // refuse it. In the third the next slice would be 0.
    const struct {
        uint32_t words;
        uint32_t id;
        uint32_t slices;
        uint32_t mask;
    } cases[] = {
        {3, 0xc1, 2, 0x1},       // too few words
        {0, 0xc1, 0x7FFFFFFF, 0},  // no words, but slices past any series
        {3, 0xc2, 5, 0x1},       // not the next slice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        FakeGameConn conn;
        if (c.words) {
            ASSERT_TRUE(conn.Receive(0xbf, {FakeGameWords({1, 2, 3})}));
        }
        CLogCapture log;
        EXPECT_FALSE(conn.Receive(c.id, {c.slices, c.mask}));
        // A refusal drops the gathered words too, so they can't be taken for part of a later
        // message.
        EXPECT_EQ(Context()->scoreWords.Count(), 0u);
        EXPECT_EQ(CharCliScoreGetSliceCount(), 0u);
    }
}

}  // namespace
