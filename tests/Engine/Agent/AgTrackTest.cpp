#include <gtest/gtest.h>

#include "AgentTestSupport.h"
#include "Engine/Agent/AgAgent.h"

namespace {

class AgentTrackTest : public AgentTest {
protected:
    // One frame of `elapsed` ms with the lead at `lead` once the frame is counted.
    static uint32_t Rate(uint32_t lead, int32_t lag, uint32_t elapsed) {
        Context()->leadMs = lead - elapsed;
        Context()->lagMs = lag;
        AgentTrackRate(&elapsed);
        return elapsed;
    }
    static AgentHistoryState& State(uint32_t agent) { return Context()->track.m_states[agent]; }
};

TEST_F(AgentTrackTest, TheLeadSlowsThePredictedClockDown) {
    struct Case {
        uint32_t lead;
        uint32_t scaled;  // of 64 ms
    };
    const Case CASES[] = {{100, 64}, {1250, 64}, {2250, 32}, {3249, 2}, {3250, 0}, {100000, 0}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.lead);
        Context()->track.m_rateRemainder = 0;
        EXPECT_EQ(Rate(c.lead, 0, 64), c.scaled);
    }
}

TEST_F(AgentTrackTest, TheLagSpeedsUpOrSlowsByOneThirtySecond) {
    struct Case {
        int32_t lag;
        uint32_t scaled;  // of 64 ms
    };
    for (const Case& c : {Case{300, 66}, Case{251, 66}, Case{250, 64}, Case{-50, 64}, Case{-60, 62}}) {
        SCOPED_TRACE(c.lag);
        Context()->track.m_rateRemainder = 0;
        EXPECT_EQ(Rate(100, c.lag, 64), c.scaled);
    }
    // 10 ms at 33/32 is 10.3125 ms: the fractions carry until they make a whole one.
    Context()->track.m_rateRemainder = 0;
    std::vector<uint32_t> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(Rate(100, 300, 10));
    EXPECT_EQ(frames, (std::vector<uint32_t>{10, 10, 10, 11}));
    EXPECT_EQ(Context()->track.m_rateRemainder, 8u);
}

// The server-confirmed body starts toward (2000, 1000); the predicted one stands `offset`
// units beside the start.
class AgentCorrect : public AgentTrackTest {
protected:
    void Start(float offset) {
        Create(TestStanding(1, 1000, 1000));
        Body(WORLD_SYNC, 1)->MoveTo(AgentPoint{2000, 1000, 0, 0}, 0, 0xFFFFFFFF);
        Predicted(1)->Place(AgentPoint{1000, 1000 + offset, 0, 0});
        ASSERT_TRUE(State(1).history);
        ASSERT_FALSE(Predicted(1)->IsMoving());
    }
};

TEST_F(AgentCorrect, WithinTwentyFiveUnitsThePredictedBodyIsOnlyReissued) {
    Start(25);
    AgentAdvanceTime(0);
    EXPECT_EQ(Predicted(1)->m_point.y, 1025.0f);
    EXPECT_TRUE(Predicted(1)->IsMoving());
    EXPECT_EQ(Predicted(1)->m_targetPoint.x, 2000.0f);
    EXPECT_EQ(Predicted(1)->m_targetPoint.y, 1000.0f);
}

TEST_F(AgentCorrect, BeyondTwentyFiveUnitsItIsPlacedOnTheHistoryAndReissued) {
    Start(26);
    AgentAdvanceTime(0);
    EXPECT_EQ(Predicted(1)->m_point.x, 1000.0f);
    EXPECT_EQ(Predicted(1)->m_point.y, 1000.0f);
    EXPECT_TRUE(Predicted(1)->IsMoving());
    EXPECT_EQ(Predicted(1)->m_targetPoint.x, 2000.0f);
    EXPECT_EQ(Predicted(1)->m_moveSpeed, Body(WORLD_SYNC, 1)->m_moveSpeed);
}

TEST_F(AgentCorrect, ABodyThePlayerDrivesIsLeftAlone) {
    Start(26);
    AgentSetFacing(1, 1, 0, AGENT_FACING_KEEP);  // takes control
    AgentAdvanceTime(0);
    EXPECT_EQ(Predicted(1)->m_point.y, 1026.0f);
    EXPECT_FALSE(Predicted(1)->IsMoving());
}

// The player moves agent 1 from (1000, 1000) toward (1500, 1000); agent 2 stands apart with
// its predicted body off its server position. Then the server moves agent 1 from `serverX`.
class AgentConfirm : public AgentTrackTest {
protected:
    void Play(float serverX) {
        Create(TestStanding(1, 1000, 1000));
        Create(TestStanding(2, 5000, 5000));
        Body(WORLD_SYNC, 1)->Place(AgentPoint{serverX, 1000, 0, 0});
        Predicted(2)->Place(AgentPoint{5100, 5000, 0, 0});
        AgentMoveTo(1, AgentPoint{1500, 1000, 0, 0}, 0.5f, AGENT_FACING_FORWARD, 9);
        ASSERT_TRUE(State(1).clientControlled);
        Body(WORLD_SYNC, 1)->MoveTo(AgentPoint{1500, 1000, 0, 0}, 0, 0xFFFFFFFF);
    }
};

TEST_F(AgentConfirm, AServerMoveAlongThePlayersPathKeepsThePrediction) {
    Play(1099);
    EXPECT_TRUE(State(1).clientControlled);
    EXPECT_EQ(Predicted(1)->m_point.x, 1000.0f);
    EXPECT_EQ(Predicted(1)->m_movementToken, 9u);
    EXPECT_EQ(Predicted(2)->m_point.x, 5100.0f);
}

TEST_F(AgentConfirm, AServerMoveElsewhereResynchronisesEveryAgent) {
    Play(1500 + 101);
    EXPECT_FALSE(State(1).clientControlled);
    EXPECT_EQ(Predicted(1)->m_point.x, 1601.0f);
    EXPECT_EQ(Predicted(1)->m_targetPoint.x, 1500.0f);
    // The player's move was cut short.
    AgentNotifyRun(&Context()->notifyQueue);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_STOPPED});
    EXPECT_EQ(Delivered()[0].value, 9u);
    EXPECT_EQ(Predicted(2)->m_point.x, 5000.0f);
}

TEST_F(AgentTrackTest, HistoryBlocksAreReusedOnceOld) {
    Create(TestStanding(1, 1000, 1000));
    Agent* sync = Body(WORLD_SYNC, 1);
    // Each placement at a new point is a new node; a full block takes a second one.
    for (uint32_t i = 0; i <= AGENT_HISTORY_BLOCK_NODES; ++i) sync->Place(AgentPoint{1000.0f + i, 1000, 0, 0});
    AgentTrack& track = Context()->track;
    ASSERT_NE(track.m_head, track.m_tail);
    EXPECT_EQ(track.m_head->count, 1u);
    AgentHistoryBlock* old = track.m_tail;
    // More than five seconds later the old block is taken again, and nothing points into it.
    AgentTimerQueueSetTime(&Context()->world[WORLD_SYNC].timerQueue, 5001);
    for (uint32_t i = 0; i < AGENT_HISTORY_BLOCK_NODES; ++i) sync->Place(AgentPoint{2000.0f + i, 1000, 0, 0});
    EXPECT_EQ(track.m_head, old);
    EXPECT_EQ(old->count, 1u);
    // The chain runs from the new node through the second block and ends where it used to
    // lead into the reused one.
    uint32_t length = 0;
    for (const AgentHistoryNode* node = State(1).history; node && length < 1000; node = node->next) ++length;
    EXPECT_EQ(length, AGENT_HISTORY_BLOCK_NODES + 1);
}

}  // namespace
