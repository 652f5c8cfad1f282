// The observer's team ranking around the followed agent or map marker, and its timer.
#include <string>
#include <vector>

#include "CharCliFixture.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAgentView.h"

namespace {

using Tokens = std::vector<uint32_t>;

constexpr uint32_t TEAM_A = 0xA, TEAM_B = 0xB, TEAM_C = 0xC, TEAM_D = 0xD;

class CharCliObserverTest : public CharCliFixture {
protected:
    void SetUp() override {
        CharCliFixture::SetUp();
        g_fakeAgentView = {};
        g_fakeCharNeighbours.onBroadcast = [this](uint32_t code, const void* payload) {
            if (code != 0x1000010e) return;
            struct Note {
                uint32_t count;
                const uint32_t* tokens;
            };
            const Note* note = (const Note*)payload;
            m_posts.emplace_back(note->tokens, note->tokens + note->count);
        };
    }

    // A player's character of a team at x on the line y = 0.
    void AddPlayer(uint32_t player, uint32_t team, float x) {
        uint32_t agent = 10 + player;
        ASSERT_TRUE(m_conn.Receive(0x59, {player, agent, 0u, 0u, 0u, 0u, u"P"}));
        FakeAgentAdd(agent, TV_AGENTDEF_CHAR, CHAR_CLASS_PLAYER_BASE + player, {x, 0, 0, 0}, team);
    }

    // A: the followed agent 11 and one far member; B: five far members; C: one near, D: one
    // at middle distance from the agent.
    void AddTeams() {
        AddPlayer(1, TEAM_A, 0);
        AddPlayer(2, TEAM_A, 5000);
        for (uint32_t player = 3; player <= 7; ++player) AddPlayer(player, TEAM_B, -5000);
        AddPlayer(8, TEAM_C, 100);
        AddPlayer(9, TEAM_D, 1500);
        CallLogTake();
    }

    std::vector<Tokens> m_posts;
};

TEST_F(CharCliObserverTest, WithoutAFocusNothingIsRankedAndTheTimerStops) {
    AddTeams();
    uint32_t timers = FakeAgentTimersQueued();
    EXPECT_EQ(CharCliObserverGet(), 0u);
    EXPECT_TRUE(m_posts.empty());
    EXPECT_EQ(FakeAgentTimersQueued(), timers);

    // Following and then losing the focus stops the ranking timer again.
    ASSERT_TRUE(m_conn.Receive(0xac, {11u, 0u}));
    EXPECT_EQ(FakeAgentTimersQueued(), timers + 1);
    ASSERT_TRUE(m_conn.Receive(0xad, {0u, 0u}));
    EXPECT_EQ(FakeAgentTimersQueued(), timers);
    EXPECT_EQ(m_posts.size(), 1u);
    FakeAgentAdvance(10000);
    EXPECT_EQ(m_posts.size(), 1u);
}

TEST_F(CharCliObserverTest, TeamsRankByTheirMembersDistanceAndTheFollowedAgentCounts100) {
    AddTeams();
    ASSERT_TRUE(m_conn.Receive(0xac, {11u, 0u}));
    // A: 100 + 0.25; B: 5 x 0.25; C: 1; D: 0.5.
    ASSERT_EQ(m_posts.size(), 1u);
    EXPECT_EQ(m_posts[0], (Tokens{TEAM_A, TEAM_B, TEAM_C, TEAM_D}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"AvSetFocus(11)", "AvSelectGetManual()", "FrameBroadcastMsg(0x1000010e)"}));

    // Every 5 s the ranking runs again with the agents where they are now.
    FakeAgentGet(18)->position.x = 3000;
    FakeAgentGet(19)->position.x = 0;
    FakeAgentAdvance(4999);
    EXPECT_EQ(m_posts.size(), 1u);
    FakeAgentAdvance(1);
    ASSERT_EQ(m_posts.size(), 2u);
    EXPECT_EQ(m_posts[1], (Tokens{TEAM_A, TEAM_B, TEAM_D, TEAM_C}));
}

TEST_F(CharCliObserverTest, AMarkerFocusCountsTheSelectedAgentAndClearsTheSelection) {
    AddTeams();
    ASSERT_TRUE(m_conn.Receive(0x8d, {4u, -5000.0f, 300.0f, 0u, 0u, 0u, 0u, u"M"}));
    g_fakeAgentView.manualTarget = 19;
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0xad, {4u, 0u}));
    // B is near the marker: 5; D: the selected 100; A and C far: 0.5 and 0.25.
    ASSERT_EQ(m_posts.size(), 1u);
    EXPECT_EQ(m_posts[0], (Tokens{TEAM_D, TEAM_B, TEAM_A, TEAM_C}));
    EXPECT_EQ(g_fakeAgentView.manualTarget, 0u);

    // The server takes the marker away: the next round finds no focus and stops.
    ASSERT_TRUE(m_conn.Receive(0x8e, {4u}));
    FakeAgentAdvance(5000);
    EXPECT_EQ(m_posts.size(), 1u);
    EXPECT_EQ(CharCliObserverGet(), 0u);
}

TEST_F(CharCliObserverTest, FollowingWithSelectSelectsTheAgent) {
    AddTeams();
    ASSERT_TRUE(m_conn.Receive(0xac, {18u, 1u}));
    EXPECT_EQ(g_fakeAgentView.manualTarget, 18u);
    // C: the followed agent 100; D at 1400 from it: 0.5; A: 1 + 0.25; B: 1.25 (ties keep no order).
    ASSERT_EQ(m_posts.size(), 1u);
    EXPECT_EQ(m_posts[0][0], TEAM_C);
    EXPECT_EQ(m_posts[0][3], TEAM_D);
}

TEST_F(CharCliObserverTest, AnUnknownMarkerIsRefused) {
    CLogCapture log;
    EXPECT_FALSE(m_conn.Receive(0xad, {4u, 0u}));
    EXPECT_TRUE(m_posts.empty());
}

TEST_F(CharCliObserverTest, TheResetForgetsTheFocus) {
    AddTeams();
    ASSERT_TRUE(m_conn.Receive(0xac, {11u, 0u}));
    uint32_t timers = FakeAgentTimersQueued();
    CharCliReset();
    EXPECT_EQ(FakeAgentTimersQueued(), timers - 1);
    EXPECT_EQ(CharCliObserverGet(), 0u);
}

}  // namespace
