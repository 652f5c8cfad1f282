/*
 * Drives agents of the predicted world through moves, turns, stops and a cell crossing, and pins
 * the millisecond at which each one ends. A test issues a command, reads the event time stored on
 * the body, then advances the simulated clock to just before and onto that time. Notifications are
 * collected as the clock is advanced, so a test looks at them after an Advance, even one of 0 ms.
 * Expected times follow from distance over speed, or angle over turn rate, in milliseconds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AgentTestSupport.h"
#include "Engine/Agent/AgAgent.h"

namespace {

class AgentMove : public AgentTest {
protected:
    // A standing predicted agent at (1000, 1000), its creation delivered.
    Agent* Standing(uint32_t agent = 5) {
        Create(TestStanding(agent, 1000, 1000));
        return Predicted(agent);
    }
    static uint32_t Now() { return Context()->world[WORLD_PREDICTED].timerQueue.GetTime(); }
    // Reads the facing as an angle from atan2f, which lies between -pi and pi, so expectations for
    // a turn past pi have 2 pi taken off.
    static float Angle(uint32_t agent) {
        float x, y;
        AgentGetFacingVector(&x, &y, agent);
        return atan2f(y, x);
    }
};

// The direction passed in is (1, 0) and the facing before it (0, 1), so an applied code gives a
// turned copy of the x axis. Code 2, for example, gives (2, -1) scaled to length 1.
TEST_F(AgentMove, FacingCodesTurnTheDirection) {
    struct Case {
        uint32_t code;
        float x, y;
    };
    const float r5 = 1.0f / std::sqrt(5.0f), r2 = 1.0f / std::sqrt(2.0f);
    const Case CASES[] = {
        {0, 0, 1},  // unchanged
        {1, 1, 0},    {2, 2 * r5, -r5}, {3, 2 * r5, r5}, {4, -1, 0}, {5, -r2, -r2},
        {6, -r2, r2}, {7, 0, -1},       {8, 0, 1},       {9, 0, 1},  // 9 to 15 leave the facing as it is
        {15, 0, 1},
    };
    Agent* body = Standing();
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.code);
        // One body serves all cases, so the facing is set back each time. Code 8 yields (0, 1) as
        // well, which is why the angle is checked too: it tells an applied code from an ignored
        // one.
        body->m_facingX = 0;
        body->m_facingY = 1;
        body->m_facingAngle = 0.25f;
        body->ApplyFacing(1, 0, c.code);
        // Codes that normalise use the table-driven reciprocal square root.
        EXPECT_NEAR(body->m_facingX, c.x, 0.005f);
        EXPECT_NEAR(body->m_facingY, c.y, 0.005f);
        bool turned = c.code >= 1 && c.code <= 8;
        EXPECT_EQ(body->m_facingAngle, turned ? AGENT_INFINITY : 0.25f);
    }
}

TEST_F(AgentMove, TenUnitsAtHalfOfFiveTakeFourSeconds) {
    Agent* body = Standing();
    // The offset (6, 8) is 10 units long; at 0.5 * 5 = 2.5 units per second that takes 4000 ms.
    AgentMoveTo(5, AgentPoint{1006, 1008, 0, 0}, 0.5f, AGENT_FACING_FORWARD, 31);
    EXPECT_EQ(body->m_timeStopMovement, 4000u);
    float vx, vy;
    AgentGetMoveVector(&vx, &vy, 5);
    EXPECT_FLOAT_EQ(std::sqrt(vx * vx + vy * vy), 2.5f);
    EXPECT_NEAR(body->m_facingX, 0.6f, 1e-6f);  // faces the way it goes
    Advance(3999);
    EXPECT_TRUE(Delivered().empty());
    Advance(1);
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_DONE});
    EXPECT_EQ(Delivered()[0].value, 31u);
    AgentPoint at;
    AgentGetPosition(&at, 5);
    // Compared exactly: the finished move leaves the agent on its target, with no rounding left
    // over from the walk.
    EXPECT_EQ(at.x, 1006.0f);
    EXPECT_EQ(at.y, 1008.0f);
    AgentGetMoveVector(&vx, &vy, 5);
    EXPECT_EQ(vx, 0.0f);
    EXPECT_EQ(body->m_movementToken, 0u);
}

TEST_F(AgentMove, AHalfUnitMoveSnapsAndEndsAMillisecondLater) {
    Agent* body = Standing();
    // Starting at 50 ms makes the stop time of 51 show that it counts from the current time.
    Advance(50);
    // The facing is set across the direction of the move, so that a turn toward it would show.
    body->m_facingX = 0;
    body->m_facingY = 1;
    AgentMoveTo(5, AgentPoint{1000.5f, 1000, 0, 0}, 0.5f, AGENT_FACING_FORWARD, 8);
    EXPECT_EQ(body->m_point.x, 1000.5f);
    EXPECT_EQ(body->m_timeStopMovement, 51u);
    EXPECT_EQ(body->m_facingY, 1.0f);  // no turn for a snap
    Advance(1);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_DONE});
    EXPECT_FALSE(body->IsMoving());
}

TEST_F(AgentMove, ATurnGoesTheShortWayThroughPi) {
    Agent* body = Standing();
    AgentSetFacing(5, cosf(3.0f), sinf(3.0f), AGENT_FACING_FORWARD);
    AgentRotate(5, -3.0f, 1.0f, 12);
    // -3 - 3 = -6 wraps to 0.2831855: positive, through pi.
    EXPECT_EQ(body->m_timeStopRotation, 283u);
    Advance(100);
    EXPECT_NEAR(Angle(5), 3.1f, 1e-4f);
    Advance(100);
    // 200 ms on, the angle is 3.0 + 0.2 = 3.2, past pi, and reads as about -3.083.
    EXPECT_NEAR(Angle(5), 3.2f - 2 * AGENT_PI, 1e-4f);
    Advance(83);
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_ROTATE_DONE});
    EXPECT_EQ(Delivered()[0].value, 12u);
    // 283 whole milliseconds of turning fall just short of 0.2831855, yet the stored angle is
    // exactly the one asked for.
    EXPECT_EQ(body->m_facingAngle, -3.0f);
    EXPECT_FALSE(body->IsRotating());
}

TEST_F(AgentMove, AnEndlessTurnEndsOnlyWhenStopped) {
    Agent* body = Standing();
    AgentSetFacing(5, 1, 0, AGENT_FACING_FORWARD);
    AgentRotate(5, AGENT_INFINITY, 1.0f, 3);
    // An endless turn still carries a stop time, one far beyond the 7000 ms advanced here.
    EXPECT_EQ(body->m_timeStopRotation, 0x1FFFFFFFu);
    Advance(7000);  // more than a full turn
    EXPECT_TRUE(Delivered().empty());
    EXPECT_NEAR(Angle(5), 7.0f - 2 * AGENT_PI, 1e-3f);
    AgentStopRotation(5, 4);
    // Moves no time, but lets the pending notification be delivered. Its value is the 4 given to
    // the stop, not the 3 of the turn.
    Advance(0);
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_ROTATE_STOPPED});
    EXPECT_EQ(Delivered()[0].value, 4u);
    EXPECT_FALSE(body->IsRotating());
}

TEST_F(AgentMove, ANewSegmentEndsAnEndlessTurnUnlessItMayTurnWhileMoving) {
    for (uint32_t flags : {0u, AGENT_FLAG_ROTATE_MOVING}) {
        SCOPED_TRACE(flags);
        // Each pass takes its own agent, since the one from the first pass is still there and
        // moving.
        uint32_t agent = flags ? 6 : 5;
        Agent* body = Standing(agent);
        body->SetFlags(flags);
        AgentRotate(agent, -AGENT_INFINITY, 1.0f, 3);
        AgentMoveTo(agent, AgentPoint{1100, 1000, 0, 0}, 1.0f, AGENT_FACING_KEEP, 0);
        EXPECT_EQ(body->IsRotating(), flags != 0);
        // And a turn asked for while moving is ignored unless the flag allows it.
        AgentRotate(agent, 1.0f, 1.0f, 4);
        // An accepted second turn stores its angle of 1; an ignored one leaves the 0 that remains
        // after the endless turn has ended.
        EXPECT_EQ(body->m_targetAngle, flags ? 1.0f : 0.0f);
    }
    Advance(0);
    EXPECT_TRUE(Delivered().empty());  // no notification: the turn just ends
}

// A second turn starts from where the first one has got to.
TEST_F(AgentMove, ATurnChangedMidwayStartsFromTheCurrentAngle) {
    Agent* body = Standing();
    AgentSetFacing(5, 1, 0, AGENT_FACING_FORWARD);
    AgentRotate(5, 2.0f, 1.0f, 0);
    Advance(500);
    AgentRotate(5, -2.0f, 1.0f, 0);
    // 500 ms at 1 radian per second reach 0.5. From there to -2 is 2.5 radians, hence the further
    // 2500 ms, and 500 ms into them the angle is back at 0.
    EXPECT_NEAR(body->m_facingAngle, 0.5f, 1e-5f);
    EXPECT_EQ(body->m_timeStopRotation, 500u + 2500u);
    Advance(500);
    EXPECT_NEAR(Angle(5), 0.0f, 1e-5f);
}

TEST_F(AgentMove, AnObstacleEventWaitsForTheEndOfItsBlock) {
    struct Case {
        uint32_t event;
        uint32_t fires;
    };
    // The end of a block is the time with its low six bits set: 1000 gives 1023, while 1024 opens
    // the next block and waits until 1087. The cases must stay in rising order, as the clock runs
    // on from one to the next.
    constexpr Case CASES[] = {{1000, 1023}, {1024, 1087}};
    Agent* body = Standing();
    Advance(900);
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.event);
        body->m_timeObstacleEvent = c.event;
        // The event time was written straight into the field, so the body has to be queued again
        // before the timer knows of it.
        body->Reschedule(Now());
        EXPECT_EQ(body->GetTargetMs(), c.fires);
        Advance(c.fires - 1 - Now());
        EXPECT_EQ(body->m_timeObstacleEvent, c.event);  // not evaluated yet
        Advance(1);
        EXPECT_EQ(body->m_timeObstacleEvent, 0u);
        // With no other event left, the body drops out of the timer queue.
        EXPECT_FALSE(body->IsLinked());
    }
}

// Bodies due at one instant fire by agent index, whatever the order they were set in.
TEST_F(AgentMove, BodiesDueTogetherFireByIndex) {
    // Created and started as 8, 3, 5, each with 10 units to go at 2.5 units per second, so all are
    // due at 4000 ms.
    for (uint32_t agent : {8u, 3u, 5u}) {
        Create(TestStanding(agent, 1000, 1000 + agent * 100.0f));
        AgentMoveTo(agent, AgentPoint{1010, 1000 + agent * 100.0f, 0, 0}, 0.5f, AGENT_FACING_FORWARD, agent);
    }
    Advance(4000);
    std::vector<uint32_t> order;
    for (const AgentNotifyRecord& r : Delivered()) order.push_back(r.agent);
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 5, 8}));
}

// A max speed of 0 is accepted; a move at that speed would never arrive, so it ends at once.
TEST_F(AgentMove, AMoveAtSpeedZeroEndsAtOnce) {
    Agent* body = Standing();
    AgentMoveTo(5, AgentPoint{1100, 1000, 0, 0}, 0.5f, AGENT_FACING_FORWARD, 21);
    Advance(2000);
    body->SetMaxSpeed(0);  // re-issues the move at the new speed
    Advance(0);
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_STOPPED});
    EXPECT_EQ(Delivered()[0].value, 21u);
    EXPECT_FALSE(body->IsMoving());
    EXPECT_FLOAT_EQ(body->m_point.x, 1005.0f);
    Delivered().clear();
    AgentMoveTo(5, AgentPoint{1200, 1000, 0, 0}, 0.5f, AGENT_FACING_FORWARD, 22);
    // The long wait shows that a single notification comes and that nothing stays queued for
    // later.
    Advance(100000);
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_STOPPED});
    EXPECT_EQ(Delivered()[0].value, 22u);
    EXPECT_FALSE(body->IsLinked());
}

TEST_F(AgentMove, StopEndsTheMoveWhereTheAgentIs) {
    Agent* body = Standing();
    AgentMoveTo(5, AgentPoint{1100, 1000, 0, 0}, 0.5f, AGENT_FACING_FORWARD, 21);
    Advance(1000);
    AgentStop(5, 23);
    // Runs on well after the stop: the position stays at 1000 + 2.5 and no second notification
    // follows.
    Advance(5000);
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_STOPPED});
    EXPECT_EQ(Delivered()[0].value, 23u);
    AgentPoint at;
    AgentGetPosition(&at, 5);
    EXPECT_FLOAT_EQ(at.x, 1002.5f);
    EXPECT_FALSE(AgentPointIsValid(body->m_targetPoint));
}

// A server-confirmed creation on a detour leg goes on to its target when the leg ends.
TEST_F(AgentMove, ADetourLegContinuesToTheTarget) {
    AgentCreateRecord record = TestStanding(5, 1000, 1000);
    // The record describes a leg already under way: 10 units up at 2.5 per second, done at 4000
    // ms, with the target another 10 units to the right.
    record.stopTime = 4000;
    record.velocityY = 2.5f;
    record.segmentPoint = {1000, 1010, 0, 0};
    record.targetPoint = {1010, 1010, 0, 0};
    Create(record);
    Agent* body = Predicted(5);
    Advance(4000);
    // The end of a detour leg is not reported; the body turns to the target by itself and needs
    // another 4000 ms, so the move is done at 8000.
    EXPECT_TRUE(Delivered().empty());
    EXPECT_FALSE(body->m_flags & INTERNAL_FLAG_INTERMEDIATE);
    EXPECT_EQ(body->m_timeStopMovement, 8000u);
    EXPECT_FLOAT_EQ(body->m_velocityX, 2.5f);
    Advance(4000);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_DONE});
    EXPECT_EQ(body->m_point.x, 1010.0f);
}

// Crossing into a new cell refiles the agent at the end of the crossing's 64-ms block.
TEST_F(AgentMove, CrossingACellRefilesTheAgent) {
    Agent* body = Standing();
    body->m_maxSpeed = 500;
    AgentMoveTo(5, AgentPoint{5000, 1000, 0, 0}, 1.0f, AGENT_FACING_FORWARD, 0);
    // Presence radius 58 reaches x = 2048 after (2048 - 1058) / 500 s = 1980 ms.
    EXPECT_EQ(body->m_timeGridEvent, 1980u);
    EXPECT_EQ(body->GetTargetMs(), 1983u);  // 1980 | 63
    Advance(1982);
    // One millisecond before the block ends the agent is still filed under its old cell, although
    // its circle reached the edge at 1980 ms.
    EXPECT_EQ(body->m_gridRect[0], (AgentCellRect{0, 0, 1, 1}));
    Advance(1);
    EXPECT_EQ(body->m_gridRect[0], (AgentCellRect{0, 0, 2, 1}));
    EXPECT_TRUE(Context()->world[WORLD_PREDICTED].map.CellAt(0, 1, 0)->Test(5));
}

}  // namespace
