/*
 * Checks the public agent functions, which take an agent number and act on its bodies in the
 * confirmed and predicted worlds. Queries tolerate missing agents, while movement requests outside
 * their limits are fatal and rotation rates are clamped. Clearing and resyncing queue notices,
 * which reach the test through Advance unless a flush delivers them at once. The world rectangle
 * set here decides the grid both worlds share in shape.
 */
#include "Engine/Agent/AgApi.h"

#include <gtest/gtest.h>

#include "AgentTestSupport.h"

namespace {

using AgentApi = AgentTest;

TEST_F(AgentApi, IsValidNeverAsserts) {
    Create(TestStanding(3, 1000, 1000));
    EXPECT_EQ(AgentIsValid(0), 0u);
    EXPECT_EQ(AgentIsValid(2), 0u);     // a free slot below the agent
    EXPECT_EQ(AgentIsValid(5000), 0u);  // past the array
    EXPECT_EQ(AgentIsValid(3), 1u);
    // Validity ends when removal is requested, not when the bodies are freed at the next Advance.
    AgentRemoveBoth(3);
    EXPECT_EQ(AgentIsValid(3), 0u);  // being removed, though its bodies are still there
}

TEST_F(AgentApi, OwnerComesFromTheFactoryOrIsZero) {
    Create(TestStanding(3, 1000, 1000));
    for (uint32_t missing : {2u, 5000u}) {
        SCOPED_TRACE(missing);
        // Both outputs start nonzero, so the checks prove that a failed lookup clears them. A
        // caller that ignores the result then reads 0 and null instead of leftovers.
        uint32_t def = 99;
        void* user = &def;
        EXPECT_EQ(AgentGetOwner(missing, &def, &user), 0u);
        EXPECT_EQ(def, 0u);
        EXPECT_EQ(user, nullptr);
    }
    uint32_t def = 0;
    void* user = nullptr;
    EXPECT_EQ(AgentGetOwner(3, &def, &user), 1u);
    EXPECT_EQ(def, TEST_DEF);
    EXPECT_EQ(user, TestUserValue(3));
}

TEST_F(AgentApi, RotationRatesAreClamped) {
    struct Case {
        float target;
        float rate;
        float kept;
    };
    // Values beyond either bound are moved to that bound and kept, and 2.0 lies between them and
    // passes unchanged. The infinite targets show that an endless turn obeys the same upper bound.
    const Case CASES[] = {
        {1.0f, 100.0f, 62.831856f},
        {1.0f, 0.001f, 0.03141593f},
        {AGENT_INFINITY, 1000.0f, 62.831856f},  // an endless turn takes any rate above 0
        {-AGENT_INFINITY, 2.0f, 2.0f},
    };
    Create(TestStanding(3, 1000, 1000));
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.rate);
        AgentRotate(3, c.target, c.rate, 1);
        EXPECT_EQ(Predicted(3)->m_rotationRate, c.kept);
    }
}

TEST_F(AgentApi, MoveSpeedsOutsideTheRangeAreFatal) {
    Create(TestStanding(3, 1000, 1000));
    // Both limits are themselves allowed; the death checks below use values just outside them.
    // Speeds are not clamped as rotation rates are, so callers must keep to the range.
    for (float speed : {0.01f, 1.0f}) {
        AgentMoveTo(3, AgentPoint{1500, 1000, 0, 0}, speed, AGENT_FACING_FORWARD, 0);
        EXPECT_EQ(Predicted(3)->m_moveSpeed, speed);
    }
    EXPECT_DEATH(AgentMoveTo(3, AgentPoint{1500, 1000, 0, 0}, 0.0099f, 1, 0), "moveSpeed >= AGENT_MIN_MOVE_SPEED");
    EXPECT_DEATH(AgentMoveTo(3, AgentPoint{1500, 1000, 0, 0}, 1.01f, 1, 0), "moveSpeed <= AGENT_MAX_MOVE_SPEED");
    EXPECT_DEATH(AgentMoveTo(3, AGENT_INVALID_POSITION, 0.5f, 1, 0), "targetPoint.position != AGENT_INVALID_POSITION");
    EXPECT_DEATH(AgentMoveTo(3, AgentPoint{20000, 1000, 0, 0}, 0.5f, 1, 0), "pos.x <= worldDims.x1");
}

TEST_F(AgentApi, WorldRectIsGrownAndCutIntoCells) {
    struct Case {
        MathRect map;
        MathRect world;
        AgentCellRect cells;
    };
    // The map grows by 1024 on each side and is cut into cells of 2048, rounding the low edge down
    // and the high edge up. For the first case -1024 falls in cell -1 and 11024 / 2048 = 5.4
    // rounds up to 6; the high edge is exclusive, giving 7 by 7 cells. The wide case stops at -128
    // * 2048 = -262144 and 127 * 2048 = 260096. The inverted one has its high x cell raised to the
    // low one, so the width is 0.
    const Case CASES[] = {
        {{0, 0, 10000, 10000}, {-1024, -1024, 11024, 11024}, {-1, -1, 6, 6}},
        {{3000, -5000, 4000, -3000}, {1976, -6024, 5024, -1976}, {0, -3, 3, 0}},
        // Cells are signed bytes: the world stays within what they number.
        {{-300000, 0, 300000, 10}, {-262144, -1024, 260096, 1034}, {-128, -1, 127, 1}},
        // An inverted rectangle (a damaged map) gives an empty grid.
        {{5000, 0, -5000, 10}, {3976, -1024, -3976, 1034}, {1, -1, 1, 1}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.map.x0);
        AgentSetWorldRect(&c.map);
        const MathRect& world = Context()->worldDims;
        EXPECT_EQ(world.x0, c.world.x0);
        EXPECT_EQ(world.y0, c.world.y0);
        EXPECT_EQ(world.x1, c.world.x1);
        EXPECT_EQ(world.y1, c.world.y1);
        // The two worlds must have identical grids, and each layer needs exactly one entry per
        // cell, since a cell's index is computed from these dimensions.
        for (const AgentWorld& w : Context()->world) {
            EXPECT_EQ(w.map.m_dims, c.cells);
            EXPECT_EQ(w.map.m_layers[0].Count(), (uint32_t)((c.cells.x1 - c.cells.x0) * (c.cells.y1 - c.cells.y0)));
        }
    }
}

TEST_F(AgentApi, ClearAllWithFlushFreesEveryBodyAndOnlyOnce) {
    Create(TestStanding(3, 1000, 1000));
    Create(TestStanding(9, 2000, 1000));
    // Agent 9 is cleared in the middle of a move, so timers and other notices may be pending as
    // well. That is why the check below picks out the removal notices instead of comparing the
    // whole list.
    AgentMoveTo(9, AgentPoint{2500, 1000, 0, 0}, 0.5f, 1, 0);
    AgentClearAll(1);
    std::vector<uint32_t> removed;
    for (const AgentNotifyRecord& r : Delivered())
        if (r.kind == AGENT_NOTIFY_REMOVED) removed.push_back(r.agent);
    EXPECT_EQ(removed, (std::vector<uint32_t>{9, 3}));  // highest index first
    // A flush must leave no trace in either world: no body pointers, no bits in the grid cells and
    // no queued timers. A leftover timer or bit would refer to a body already freed.
    for (const AgentWorld& world : Context()->world) {
        for (uint32_t index = 0; index < world.agentArray.Count(); ++index) EXPECT_FALSE(world.agentArray[index]);
        for (uint32_t cell = 0; cell < world.map.m_layers[0].Count(); ++cell)
            EXPECT_EQ(world.map.m_layers[0][cell].Count(), 0u);
        EXPECT_EQ(world.timerQueue.m_queue.Count(), 0u);
    }
    Delivered().clear();
    AgentClearAll(1);  // the second clear, on the way out, finds nothing to do
    EXPECT_TRUE(Delivered().empty());
}

// Without the flush the agent is invalid at once, but its bodies stay allocated and its notice
// waits until the next Advance, so code still holding a body pointer can finish its work first.
TEST_F(AgentApi, ClearAllWithoutFlushLeavesRemovalsQueued) {
    Create(TestStanding(3, 1000, 1000));
    AgentClearAll(0);
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(AgentIsValid(3), 0u);
    ASSERT_TRUE(Body(WORLD_SYNC, 3));
    Advance(0);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_REMOVED});
    EXPECT_FALSE(Body(WORLD_SYNC, 3));
    EXPECT_FALSE(Body(WORLD_PREDICTED, 3));
}

// The player's agent walks off; a resync puts it back on its server-confirmed twin's move.
TEST_F(AgentApi, ResyncFollowsTheServerConfirmedTwin) {
    Create(TestStanding(3, 1000, 1000));
    Agent* twin = Body(WORLD_SYNC, 3);
    // Moves the confirmed body alone, which makes the two worlds disagree on where agent 3 is
    // going; the public call after it steers the predicted one elsewhere.
    twin->MoveTo(AgentPoint{2000, 1000, 0, 0}, 0, 0xFFFFFFFF);
    AgentMoveTo(3, AgentPoint{1000, 3000, 0, 0}, 1.0f, AGENT_FACING_FORWARD, 42);
    // The predicted clock runs on; the server-confirmed one stands, so the twin's position is
    // taken at the predicted time: 1 unit along.
    Advance(400);
    AgentResyncAll();
    Advance(0);
    // The resync ends the local move and reports it with the 42 that was passed to AgentMoveTo, so
    // the caller learns which request was cut off. The agent is no longer under client control
    // afterwards.
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_STOPPED});
    EXPECT_EQ(Delivered()[0].value, 42u);
    EXPECT_EQ(Context()->track.m_states[3].clientControlled, 0u);
    Agent* predicted = Predicted(3);
    // The twin walks along x at 2.5 units per second, so 400 milliseconds put it at 1000 + 1 =
    // 1001. The predicted body takes over that position as well as the twin's target and velocity,
    // and nothing of its own walk along y remains.
    EXPECT_FLOAT_EQ(predicted->m_point.x, 1001.0f);
    EXPECT_FLOAT_EQ(predicted->m_point.y, 1000.0f);
    EXPECT_EQ(predicted->m_targetPoint.x, 2000.0f);
    EXPECT_EQ(predicted->m_velocityX, twin->m_velocityX);
    EXPECT_EQ(predicted->m_velocityY, 0.0f);
}

}  // namespace
