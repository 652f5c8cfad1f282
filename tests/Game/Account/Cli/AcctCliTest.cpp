// Feature counts, flags, skill unlocks and PvP unlocks through the account protocol.
#include "Game/Account/Cli/AcctCliFixture.h"

namespace {

using AcctCli = AcctCliFixture;

std::vector<uint32_t> Bits(const std::vector<uint32_t>& bits) { return bits; }

TEST_F(AcctCli, FeatureCountsGiveZeroForUnknownFeaturesAndNeverGoNegative) {
    EXPECT_EQ(AcctCliFeatureGetTotal(5), 0u);
    EXPECT_EQ(AcctCliFeatureGetRemaining(5), 0u);
    // The fields are feature, total and used, so 4 and 1 leave 3; the later 6 and 2 leave 4.
    ASSERT_TRUE(Recv(0x0f, {9u, 4u, 1u}));
    ASSERT_TRUE(Recv(0x0f, {5u, 2u, 3u}));  // used above total
    ASSERT_TRUE(Recv(0x0f, {9u, 6u, 2u}));  // the same feature again: one row, the new values
    EXPECT_EQ(Calls(), (Lines{"FrameBroadcastMsg(0x10000001,[9 4 1])", "FrameBroadcastMsg(0x10000001,[5 2 3])",
                              "FrameBroadcastMsg(0x10000001,[9 6 2])"}));
    EXPECT_EQ(AcctCliFeatureGetTotal(5), 2u);
    // 2 minus 3 would wrap round in unsigned arithmetic, so the result has to stop at 0.
    EXPECT_EQ(AcctCliFeatureGetRemaining(5), 0u);
    EXPECT_EQ(AcctCliFeatureGetTotal(9), 6u);
    EXPECT_EQ(AcctCliFeatureGetRemaining(9), 4u);
    AcctCliReset();
    EXPECT_EQ(AcctCliFeatureGetTotal(9), 0u);
}

TEST_F(AcctCli, SilentMessagesChangeStateWithoutNotices) {
    // The last field of 0x17 and 0x1c, and the second of 0x19, suppress the notice when set to 1.
    // Ids map to bits in 32-bit words: 33 is bit 1 of word 1, giving {0, 2}, and 40 is bit 8 of
    // word 1.
    ASSERT_TRUE(Recv(0x17, {33u, 1u, 2u, 3u, 1u}));
    ASSERT_TRUE(Recv(0x1c, {40u, 1u}));
    ASSERT_TRUE(Recv(0x19, {7u, 1u, Codes({5})}));
    EXPECT_EQ(Calls(), Lines{});
    EXPECT_EQ(Bits(AcctCliGetFlagBits()), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(Bits(AcctCliGetSkillUnlockBits()), (std::vector<uint32_t>{0, 1u << 8}));
    EXPECT_EQ(Bits(AcctCliGetPvpUnlockBits()), (std::vector<uint32_t>{1u << 7}));

    // Both bits are already set, yet a message that is not silent still posts its notice. The
    // silence field itself is not passed on.
    ASSERT_TRUE(Recv(0x17, {33u, 1u, 2u, 3u, 0u}));
    ASSERT_TRUE(Recv(0x1c, {40u, 0u}));
    EXPECT_EQ(Calls(), (Lines{"FrameBroadcastMsg(0x100000be,[33 1 2 3])", "FrameBroadcastMsg(0x100000c3,[40])"}));
    // Clearing the top bit trims the set.
    ASSERT_TRUE(Recv(0x10, {33u}));
    ASSERT_TRUE(Recv(0x12, {40u}));
    EXPECT_EQ(Bits(AcctCliGetFlagBits()), std::vector<uint32_t>{});
    EXPECT_EQ(Bits(AcctCliGetSkillUnlockBits()), std::vector<uint32_t>{});
    // A list message replaces the whole set. Its zero word in the middle must stay, because it
    // holds the place of the word after it.
    ASSERT_TRUE(Recv(0x18, {FakeGameWords({1, 0, 4})}));
    ASSERT_TRUE(Recv(0x1d, {FakeGameWords({})}));
    EXPECT_EQ(Bits(AcctCliGetFlagBits()), (std::vector<uint32_t>{1, 0, 4}));
    EXPECT_EQ(Bits(AcctCliGetSkillUnlockBits()), std::vector<uint32_t>{});
}

TEST_F(AcctCli, AnUnlockListOfAnotherLengthIsRepointedAndTheTextsUseIt) {
    ASSERT_TRUE(Recv(0x19, {7u, 1u, Codes({5, 6})}));
    ASSERT_TRUE(Recv(0x19, {7u, 1u, Codes({8, 9, 10})}));
    ASSERT_TRUE(Recv(0x19, {7u, 1u, Codes({11, 12, 13})}));  // same length: in place
    Calls();
    const char16_t* name = nullptr;
    const char16_t* description = nullptr;
    AcctCliUnlockGetText(7, 1, &name, &description);
    AcctCliUnlockGetText(8, 1, &name, &description);  // not unlocked: the table's own list
    EXPECT_EQ(Calls(), (Lines{"ItemCliGetPvpUnlockName(7,1,[11 12 13])", "ItemCliGetPvpUnlockName(8,1,[])"}));
    // With the second field 0 the message is not silent, so it asks for the unlock's name itself,
    // using the codes just stored.
    ASSERT_TRUE(Recv(0x19, {9u, 0u, Codes({1})}));
    EXPECT_EQ(Calls().front(), "ItemCliGetPvpUnlockName(9,1,[1])");
}

TEST_F(AcctCli, RemovingPostsOnlyForUnlockedIndexes) {
    ASSERT_TRUE(Recv(0x19, {7u, 1u, Codes({5})}));
    // Removing an index that is not unlocked is accepted without a notice, and index 7 stays.
    ASSERT_TRUE(Recv(0x11, {8u}));
    EXPECT_EQ(Calls(), Lines{});
    ASSERT_TRUE(Recv(0x11, {7u}));
    EXPECT_EQ(Calls(), Lines{"FrameBroadcastMsg(0x100000a8,[7])"});
    EXPECT_EQ(Bits(AcctCliGetPvpUnlockBits()), std::vector<uint32_t>{});
}

TEST_F(AcctCli, ABatchReplacesTheLiveUnlocksOnlyWhenCommitted) {
    ASSERT_TRUE(Recv(0x19, {7u, 1u, Codes({5})}));
    // 0x1a stages one unlock of a batch and 0x1b commits it. Until then the live set still holds
    // only index 7 and the unlocks do not count as ready.
    ASSERT_TRUE(Recv(0x1a, {3u, Codes({1, 2})}));
    ASSERT_TRUE(Recv(0x1a, {40u, Codes({})}));
    EXPECT_EQ(Bits(AcctCliGetPvpUnlockBits()), (std::vector<uint32_t>{1u << 7}));
    EXPECT_FALSE(AcctCliPvpUnlocksReady());
    AcctCliReset();  // drops the unfinished batch
    // A commit with nothing staged is valid: it makes the set ready and empty.
    ASSERT_TRUE(Recv(0x1b, {}));
    EXPECT_TRUE(AcctCliPvpUnlocksReady());
    EXPECT_EQ(Bits(AcctCliGetPvpUnlockBits()), std::vector<uint32_t>{});

    ASSERT_TRUE(Recv(0x1a, {3u, Codes({1, 2})}));
    ASSERT_TRUE(Recv(0x1a, {40u, Codes({})}));
    Calls();
    ASSERT_TRUE(Recv(0x1b, {}));
    EXPECT_EQ(Calls(), Lines{"FrameBroadcastMsg(0x100000fc)"});
    EXPECT_EQ(Bits(AcctCliGetPvpUnlockBits()), (std::vector<uint32_t>{1u << 3, 1u << 8}));
    const char16_t* name = nullptr;
    const char16_t* description = nullptr;
    AcctCliUnlockGetText(3, 0, &name, &description);
    EXPECT_EQ(Calls(), Lines{"ItemCliGetPvpUnlockName(3,0,[1 2])"});
}

// What the unlock table cannot take, or a batch out of order, closes the connection and
// changes nothing.
TEST_F(AcctCli, UnlockIndexesPastTheTableAndBatchesOutOfOrderAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, FakeGameFields>> messages;
    };
    // Staged indexes must rise, so a second 5 after the first is refused.
    const Case CASES[] = {
        {"add past the table", {{0x19, {390u, 0u, Codes({1})}}}},
        {"remove past the table", {{0x11, {65535u}}}},
        {"stage past the table", {{0x1a, {400u, Codes({})}}}},
        {"stage out of order", {{0x1a, {5u, Codes({})}}, {0x1a, {5u, Codes({})}}}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        // A closed connection cannot serve the next case, so each gets a new one.
        m_conn = std::make_unique<FakeGameConn>();
        AcctCliReset();
        bool taken = true;
        // Only the last answer counts: the first 5 is there to set up the refusal of the second.
        for (const auto& [id, fields] : c.messages) taken = Recv(id, fields);
        EXPECT_FALSE(taken);
        EXPECT_EQ(Bits(AcctCliGetPvpUnlockBits()), std::vector<uint32_t>{});
    }
}

}  // namespace
