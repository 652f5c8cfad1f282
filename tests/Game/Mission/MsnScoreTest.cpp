#include "Game/Mission/MsnScore.h"

#include <gtest/gtest.h>

#include "Game/Mission/MsnTeam.h"

namespace {

MsnScoreEntry Timer(uint32_t duration) {
    MsnScoreEntry entry = {};
    entry.flags = MSN_SCORE_FLAG_TIMER;
    entry.duration = duration;
    return entry;
}

std::unique_ptr<MsnTeamParty> Party(uint32_t partyId, uint32_t teamToken) {
    auto party = std::make_unique<MsnTeamParty>();
    party->partyId = partyId;
    party->teamToken = teamToken;
    return party;
}

}  // namespace

TEST(MsnScore, CountdownStopsAndResumes) {
    CMsnScore score;
    score.Set(2, Timer(60000), 1000);
    EXPECT_EQ(score.GetTimer(2, 11000), 50000u);  // started 10000 ms ago
    score.Stop(2, 20000);
    EXPECT_EQ(score.GetTimer(2, 11000), 40000u);
    EXPECT_EQ(score.GetTimer(2, 99000), 40000u);  // stopped: the clock does not count
    score.Stop(2, 30000);                         // a stopped timer ignores a second stop
    EXPECT_EQ(score.GetTimer(2, 99000), 40000u);
    score.Start(2, 100000);
    EXPECT_EQ(score.GetTimer(2, 105000), 35000u);
    score.Start(2, 200000);  // a running timer ignores a start
    EXPECT_EQ(score.GetTimer(2, 105000), 35000u);
    EXPECT_EQ(score.GetTimer(2, 200000), 0u);  // past its duration
}

TEST(MsnScore, CountsUpWithoutDurationAndIgnoresOtherEntries) {
    CMsnScore score;
    // The clock starts near a wrap: elapsed time is a difference, not a comparison.
    score.Set(0, Timer(0), 0xFFFFF000u);
    EXPECT_EQ(score.GetTimer(0, 0x1000u), 0x2000u);
    MsnScoreEntry line = {};
    line.flags = 0x1;
    score.Set(1, line, 0);
    EXPECT_EQ(score.GetTimer(1, 5000), 0u);  // a score line is no timer
    EXPECT_EQ(score.GetTimer(9, 5000), 0u);  // missing
    EXPECT_TRUE(score.Remove(0));
    EXPECT_FALSE(score.Remove(0));
    EXPECT_EQ(score.GetTimer(0, 0x1000u), 0u);
}

TEST(MsnTeam, FindsTheNthPartyOfATeam) {
    CMsnTeam team;
    ASSERT_TRUE(team.Add(Party(4, 0xA)));
    ASSERT_TRUE(team.Add(Party(9, 0xB)));
    ASSERT_TRUE(team.Add(Party(2, 0xA)));
    EXPECT_EQ(team.FindParty(0xA, 0), 4u);
    EXPECT_EQ(team.FindParty(0xA, 1), 2u);
    EXPECT_EQ(team.FindParty(0xA, 2), 0u);
    EXPECT_TRUE(team.HasTeam(0xB));
    EXPECT_FALSE(team.HasTeam(0xC));
    EXPECT_EQ(team.Count(), 3u);
}

TEST(MsnTeam, RefusesAPartyIdTwice) {
    CMsnTeam team;
    ASSERT_TRUE(team.Add(Party(4, 0xA)));
    EXPECT_FALSE(team.Add(Party(4, 0xB)));
    EXPECT_EQ(team.Count(), 1u);
    EXPECT_EQ(team.Find(4)->teamToken, 0xAu);
    team.Clear();
    EXPECT_EQ(team.Find(4), nullptr);
    EXPECT_TRUE(team.Add(Party(4, 0xB)));
}
