// Notification relays and their small stores, the combat family, agent removal from the
// stores, and the teardown after a session.
#include <string>
#include <vector>

#include "CharCliFixture.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "support/LogCapture.h"

namespace {

using Calls = std::vector<std::string>;

// Keeps a flat copy of each combat broadcast, so a test can send its messages first and compare
// whole records afterwards. Other broadcast codes are ignored here and show up only in the call
// log.
class CharCliRelayTest : public CharCliFixture {
protected:
    void SetUp() override {
        // Overriding SetUp replaces the base version, so it has to be called by name or the shared
        // fixture is never prepared.
        CharCliFixture::SetUp();
        g_fakeCharNeighbours.onBroadcast = [this](uint32_t code, const void* payload) {
            if (code != 0x100000b5) return;
            const CharCliNoteCombat* note = (const CharCliNoteCombat*)payload;
            // These six words come first in every record, in this order: kind, source, value,
            // pending, then the two general words. The expected vectors below rely on that order.
            std::vector<uint32_t> words = {note->kind, note->source, note->value, note->pending, note->words[0],
                                           note->words[1]};
            if (note->list)  // the pairs or words the record points at
                for (uint32_t i = 0; i < note->words[0] * 2 && i < 8; ++i) words.push_back(((const uint32_t*)note->list)[i]);
            m_combat.push_back(words);
        };
    }
    std::vector<std::vector<uint32_t>> m_combat;
};

// All cases run on one connection. Taking the log after each message empties it, so a case must
// produce exactly its own calls in the listed order, and an extra call fails it too.
TEST_F(CharCliRelayTest, RelaysReachTheModulesThatKeepTheirValues) {
    const struct {
        uint32_t id;
        FakeGameFields fields;
        Calls calls;
    } cases[] = {
        {0x34, {3u, 9u}, {"PartyCliSetPlayerSignal(3,9)"}},
        {0x88, {5u}, {"AvCharMsg88(5)"}},
        {0xb5, {FakeGameBytes("abc")}, {"PrLoadCharacterData(3)"}},
        {0xdf,
         {4u, 77u},
         {"PrSetValue(33,77)", "PrSetValue(34,20)", "PrSetFlag(73,1)", "PrSetFlag(74,1)", "PrSetFlag(75,1)",
          "PrSetFlag(76,1)", "PrSetFlag(77,1)", "FrameBroadcastMsg(0x10000061)", "FrameBroadcastMsg(0x1000005e)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(m_conn.Receive(c.id, c.fields));
        EXPECT_EQ(CallLogTake(), c.calls);
    }
}

// 0xc4 posts nothing itself; it stores source 33 for what follows. The 0xc3 post carries 33 with
// pending 1. The 0xc9 post still carries 33 but with pending 0, so a post uses up the pending mark
// and not the source id.
TEST_F(CharCliRelayTest, TheSourceIsPendingForOneCombatPostOnly) {
    ASSERT_TRUE(m_conn.Receive(0xc4, {33u}));
    ASSERT_TRUE(m_conn.Receive(0xc3, {2u, 7u}));
    ASSERT_TRUE(m_conn.Receive(0xc9, {3u, 8u}));
    ASSERT_EQ(m_combat.size(), 2u);
    EXPECT_EQ(m_combat[0], (std::vector<uint32_t>{2, 33, 7, 1, 0, 0}));
    EXPECT_EQ(m_combat[1], (std::vector<uint32_t>{3, 33, 0, 0, 8, 0}));
}

// 0x84 only gathers words; the 0xcb that follows decides what becomes of them. Kind 4 posts
// nothing yet still empties the list, which is why the same words are sent again before kind 10.
TEST_F(CharCliRelayTest, KindTenPairsListZeroAndEveryKindEmptiesIt) {
    ASSERT_TRUE(m_conn.Receive(0x84, {FakeGameWords({0x80000005u, 6u})}));
    ASSERT_TRUE(m_conn.Receive(0xcb, {4u}));
    EXPECT_TRUE(m_combat.empty());
    EXPECT_EQ(Context()->accumIntList[0].Count(), 0u);
    ASSERT_TRUE(m_conn.Receive(0x84, {FakeGameWords({0x80000005u, 6u})}));
    ASSERT_TRUE(m_conn.Receive(0xcb, {10u}));
    ASSERT_EQ(m_combat.size(), 1u);
    // Each gathered word becomes a pair: the word without its top bit, then that bit as 1 or 0. So
    // 0x80000005 gives 5, 1 and 6 gives 6, 0, with words[0] = 2 pairs. The source is compared with
    // itself because this test never sets one.
    EXPECT_EQ(m_combat[0], (std::vector<uint32_t>{10, m_combat[0][1], 0, 0, 2, 0, 5, 1, 6, 0}));
}

TEST_F(CharCliRelayTest, WordListsPastTheirLimitAreDroppedAtTheirClosingMessage) {
    g_fakeCharNeighbours.logWords = 2;
    // Rounding down and adding one message passes the limit whatever its remainder by 16: a limit
    // of 100 would give 7 messages and 112 words.
    const uint32_t messages = CHAR_CLI_INT_LIST_LIMIT / 16 + 1;
    for (uint32_t i = 0; i < messages; ++i)
        ASSERT_TRUE(m_conn.Receive(0x84, {FakeGameWords({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})}));
    CallLogTake();
    CLogCapture log;
    // Going past the limit is no protocol failure: every 0x84 and the closing 0x85 are accepted,
    // and only the broadcast is left out. The connection therefore stays usable, and the short
    // list sent next must arrive without leftovers.
    ASSERT_TRUE(m_conn.Receive(0x85, {1u}));
    EXPECT_EQ(CallLogTake(), Calls{});
    EXPECT_TRUE(log.Contains("dropped"));
    ASSERT_TRUE(m_conn.Receive(0x84, {FakeGameWords({1, 2})}));
    ASSERT_TRUE(m_conn.Receive(0x85, {1u}));
    EXPECT_EQ(CallLogTake(), Calls{"FrameBroadcastMsg(0x100000b8,1,2)"});
}

TEST_F(CharCliRelayTest, EventRowsPastTheirLimitAreDroppedAtTheirClosingMessage) {
    g_fakeCharNeighbours.logWords = 0;
    uint32_t rows = 0;
    // This takes the place of the combat hook from SetUp, as there is one broadcast hook at a
    // time. It keeps just the row count of the last event post.
    g_fakeCharNeighbours.onBroadcast = [&rows](uint32_t code, const void* payload) {
        if (code == 0x10000157) rows = ((const CharCliNoteEvents*)payload)->rowCount;
    };
    // The <= is deliberate: it sends one row more than the limit, the smallest number that gets
    // the whole set dropped.
    for (uint32_t i = 0; i <= CHAR_CLI_EVENT_ROW_LIMIT; ++i) ASSERT_TRUE(m_conn.Receive(0x98, {1u, 2u, 3u, 4u}));
    CallLogTake();
    CLogCapture log;
    ASSERT_TRUE(m_conn.Receive(0x97, {1u, u"t"}));
    EXPECT_EQ(CallLogTake(), Calls{});
    ASSERT_TRUE(m_conn.Receive(0x98, {1u, 2u, 3u, 4u}));
    ASSERT_TRUE(m_conn.Receive(0x97, {1u, u"t"}));
    // A count of 1 shows that the dropped rows were cleared at their closing message and did not
    // join the next set.
    EXPECT_EQ(rows, 1u);
}

// 0x84 and 0xd8 fill two separate lists, here with two words and one, and 0x86 needs them to
// match. Unlike a list past its limit, this makes the handler fail, but the first list is emptied
// all the same.
TEST_F(CharCliRelayTest, ListsOfDifferentLengthsAreRefused) {
    ASSERT_TRUE(m_conn.Receive(0x84, {FakeGameWords({1, 2})}));
    ASSERT_TRUE(m_conn.Receive(0xd8, {FakeGameWords({1})}));
    CLogCapture log;
    EXPECT_FALSE(m_conn.Receive(0x86, {1u}));
    EXPECT_EQ(Context()->accumIntList[0].Count(), 0u);
}

TEST_F(CharCliRelayTest, ARequestedFileIsAskedForOnce) {
    for (uint32_t id : {9u, 4u, 9u}) ASSERT_TRUE(m_conn.Receive(0x6a, {id}));
    EXPECT_EQ(CallLogTake(), (Calls{"DownloadRequestFiles(9,20)", "DownloadRequestFiles(4,20)"}));
    EXPECT_EQ(Context()->requestedFiles.Count(), 2u);
    // 4 stands first although 9 was requested before it, so the store does not keep the order of
    // arrival, while the download calls do.
    EXPECT_EQ(Context()->requestedFiles[0], 4u);
}

TEST_F(CharCliRelayTest, ItemListsAreEmptyWhenTheirValuesAre) {
    g_fakeCharNeighbours.logWords = 2;
    ASSERT_TRUE(m_conn.Receive(0x96, {1u, 2u, 0u, 5u, 0u}));  // b alone does not make an item
    ASSERT_TRUE(m_conn.Receive(0x6c, {0u, 5u, 0u}));
    EXPECT_EQ(CallLogTake(), (Calls{"FrameBroadcastMsg(0x10000158,0,0)", "FrameBroadcastMsg(0x10000156,0,1)"}));
}

TEST_F(CharCliRelayTest, AgentRemovalFromTheStoresLeavesOtherAgentsAlone) {
    // 0x93 adds a row even when the agent already has one, giving 5, 6, 5. Removing the unknown
    // agent 77 is accepted and changes nothing. Removing 5 once leaves its other row, so the
    // lookup still finds 50.
    for (uint32_t agent : {5u, 6u, 5u}) ASSERT_TRUE(m_conn.Receive(0x93, {agent, agent * 10}));
    ASSERT_TRUE(m_conn.Receive(0xf8, {77u}));
    EXPECT_EQ(Context()->keyedValues.Count(), 3u);
    ASSERT_TRUE(m_conn.Receive(0xf8, {5u}));  // the first row of 5 goes; the last takes its place
    EXPECT_EQ(Context()->keyedValues.Count(), 2u);
    EXPECT_EQ(Context()->keyedValues[0].agent, 5u);
    EXPECT_EQ(CharCliGetKeyedValue(5), 50u);
    EXPECT_EQ(CharCliGetKeyedValue(6), 60u);
}

TEST_F(CharCliRelayTest, TheResetKeepsTheAccountsTablesAndTheTeardownFreesAll) {
    // Something in every table; LeakSanitizer checks the teardown at the end of the run.
    ASSERT_TRUE(m_conn.Receive(0x5d, {u"\x0105"}));
    ASSERT_TRUE(m_conn.Receive(0x80, {u"\x0105"}));
    ASSERT_TRUE(m_conn.Receive(0x84, {FakeGameWords({1})}));
    ASSERT_TRUE(m_conn.Receive(0xd8, {FakeGameWords({1})}));
    ASSERT_TRUE(m_conn.Receive(0x8b, {32u, 16u, 8u}));
    ASSERT_TRUE(m_conn.Receive(0x98, {1u, 2u, 3u, 4u}));
    ASSERT_TRUE(m_conn.Receive(0xb9, {u"bundle", 3u}));
    ASSERT_TRUE(m_conn.Receive(0x50, {8u, 0u, u"N", u"T2", u"T3", 1u}));
    ASSERT_TRUE(m_conn.Receive(0x4c, {8u, u"D1", u"D2"}));
    ASSERT_TRUE(m_conn.Receive(0x6a, {3u}));
    ASSERT_TRUE(m_conn.Receive(0xbb, {5u, 1u, u"quest"}));
    ASSERT_TRUE(m_conn.Receive(0x93, {5u, 1u}));
    ASSERT_TRUE(m_conn.Receive(0x8d, {4u, 0.0f, 0.0f, 0u, 0u, 0u, 0u, u"M"}));
    ASSERT_TRUE(m_conn.Receive(0xf6, {2u, 1u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, u"a", u"b"}));
    ASSERT_TRUE(m_conn.Receive(0xf3, {1u, 1u, 1u, u"T"}));
    ASSERT_TRUE(m_conn.Receive(0x4a, {3u}));
    ASSERT_TRUE(m_conn.Receive(0x95, {3u, 1u}));
    ASSERT_TRUE(m_conn.Receive(0xfb, {3u, 0u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0x8b, {32u, 16u, 0u}));
    ASSERT_TRUE(m_conn.Receive(0xbf, {FakeGameWords({1, 2, 3})}));
    ASSERT_TRUE(m_conn.Receive(0xc1, {1u, 1u}));
    ASSERT_TRUE(m_conn.Receive(0xbf, {FakeGameWords({1})}));
    ASSERT_TRUE(m_conn.Receive(0xfc, {1u, 2u}));
    CharCliReset();
    CharCliContext* context = Context();
    // The counts are summed so that one check covers every table that must be empty. A new table
    // that the reset clears belongs in this sum, and needs a message above that fills it, or the
    // check proves nothing.
    EXPECT_EQ(context->codedTextAccum.Count() + context->dialogTextAccum.Count() + context->accumIntList[0].Count() +
                  context->accumIntList[1].Count() + context->eventRows.Count() + context->bundleTexts.Count() +
                  context->challengeSortArray.Count() + context->requestedFiles.Count() + context->questList.Count() +
                  context->keyedValues.Count() + context->markers.Count() + context->namedRows.Count() +
                  context->scoreWords.Count() + context->accumMapInitData.Count(),
              0u);
    EXPECT_EQ(CharCliGetPairedValueA(), 0u);
    // From here on the values must outlive the reset: they read back what the messages above
    // stored, where the tables in the sum are gone.
    EXPECT_TRUE(CharCliGetMissionBitsOther()->Test(3));
    EXPECT_EQ(CharCliMissionGetCompletion(3), 2u);
    EXPECT_TRUE(CharCliGetUnlockBits()->Test(3));
    EXPECT_EQ(CharCliTitleCount(), 2u);
    EXPECT_EQ(CharCliScoreGetSliceCount(), 1u);
    EXPECT_EQ(CharCliGetExploredSize()[1], 16u);
    ASSERT_TRUE(m_conn.Receive(0xb9, {u"again", 3u}));  // usable after the reset; freed by the teardown
}

}  // namespace

namespace {

TEST_F(CharCliRelayTest, AVoteIsSentOnlyWithinTheVotes) {
    // Discards whatever was sent during set-up, so that the count of one below covers the vote
    // alone.
    m_conn.Sent();
    CharCliSendVote(u"Ana", 5);
    const std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0xc0u);
    EXPECT_EQ(sent[0].Text(0), u"Ana");
    EXPECT_EQ(sent[0].U32(1), 5u);
    // CHAR_VOTES itself is already out of range; the highest valid vote is one less. The death
    // test makes the call in a child process, so the failed assertion does not end the test run.
    EXPECT_DEATH(CharCliSendVote(u"Ana", CHAR_VOTES), "Assertion: vote < CHAR_VOTES\n");
}

}  // namespace
