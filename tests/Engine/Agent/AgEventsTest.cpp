#include <gtest/gtest.h>

#include <cmath>

#include "AgentTestSupport.h"
#include "Engine/Agent/AgAgent.h"

namespace {

constexpr uint32_t TOKEN = 77;

class AgentContact : public AgentTest {
protected:
    // A standing solid agent at (x, y) that moves at 100 units per second.
    static Agent* Mover(uint32_t agent, float x, float y, uint32_t def = TEST_DEF) {
        AgentCreateRecord record = TestStanding(agent, x, y);
        record.maxSpeed = 100.0f;
        record.moveSpeed = 1.0f;
        record.agentDef = def;
        Create(record);
        return Predicted(agent);
    }
    // Starts the predicted agent toward (x, y), heading for `targetAgent` when not 0.
    static void Go(Agent* body, float x, float y, uint32_t targetAgent = 0) {
        body->m_movementToken = TOKEN;
        body->MoveTo(AgentPoint{x, y, 0, 0}, targetAgent, 0xFFFFFFFF);
    }
};

TEST_F(AgentContact, SeparationDependsOnDefinitionTokenAndTarget) {
    struct Case {
        const char* name;
        uint32_t def2;
        uint32_t token1, token2;
        uint32_t target1;  // agent 1 heads for agent 2
        float separation;
    };
    const Case CASES[] = {
        {"team mates keep twice the smaller team radius", TEST_DEF, 5, 5, 0, 20.0f},
        {"different tokens keep both bodies and the definition's gap", TEST_DEF, 5, 6, 0, 116.0f},
        {"token 0 is no team", TEST_DEF, 0, 0, 0, 116.0f},
        {"a team mate one heads for is kept at full distance", TEST_DEF, 5, 5, 2, 116.0f},
        {"different definitions keep only the bodies", TEST_OTHER_DEF, 5, 5, 0, 60.0f},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Agent* a = Mover(1, 1000, 1000);
        Agent* b = Mover(2, 3000, 1000, c.def2);
        a->m_teamToken = c.token1;
        b->m_teamToken = c.token2;
        a->m_teamRadius = 10.0f;
        b->m_teamRadius = 20.0f;
        a->m_targetAgent = c.target1;
        EXPECT_FLOAT_EQ(a->GetCombinedRadiusSq(b), c.separation * c.separation);
        EXPECT_FLOAT_EQ(b->GetCombinedRadiusSq(a), c.separation * c.separation);
        AgentClearAll(1);
    }
}

TEST_F(AgentContact, ABlockerAheadIsPassedTenUnitsBeyondItsCircle) {
    Agent* mover = Mover(1, 1000, 1000);
    Mover(2, 1300, 1000);
    Go(mover, 2000, 1000);
    // Contact at 116 units, 1.84 s in; events wait for the end of their 64-ms block.
    EXPECT_GT(mover->m_timeRadiusEvent, 0u);
    Advance(2000);
    ASSERT_TRUE(mover->m_flags & INTERNAL_FLAG_INTERMEDIATE);
    EXPECT_EQ(mover->m_detourCount, 1u);
    EXPECT_EQ(mover->m_targetPoint.x, 2000.0f);
    // The blocker lay on the line, so the whole offset goes sideways: 116 + 10.
    AgentPoint start = mover->m_point;
    EXPECT_FLOAT_EQ(mover->m_segmentPoint.x, start.x);
    EXPECT_NEAR(mover->m_segmentPoint.y - start.y, 126.0f, 0.01f);
    EXPECT_LE(start.x, 1300.0f - 116.0f + 6.4f);
    EXPECT_TRUE(Kinds().empty());
}

TEST_F(AgentContact, DetoursEndWithTheSixth) {
    struct Case {
        uint32_t detoursBefore;
        bool detours;
    };
    for (const Case& c : {Case{0, true}, Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.detoursBefore);
        Agent* mover = Mover(1, 1000, 1000);
        Mover(2, 1300, 1000);
        Go(mover, 2000, 1000);
        mover->m_detourCount = c.detoursBefore;
        Delivered().clear();
        Advance(2000);
        if (c.detours) {
            EXPECT_TRUE(mover->IsMoving());
            EXPECT_EQ(mover->m_detourCount, c.detoursBefore + 1);
            EXPECT_TRUE(Kinds().empty());
        } else {
            // The seventh contact stops the agent where it touched.
            EXPECT_FALSE(mover->IsMoving());
            ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_STOPPED});
            EXPECT_EQ(Delivered()[0].value, TOKEN);
            EXPECT_NEAR(mover->m_point.x, 1184.0f, 6.4f);
        }
        AgentClearAll(1);
    }
}

TEST_F(AgentContact, MovingApartGivesNoContact) {
    Agent* mover = Mover(1, 1000, 1000);
    Agent* behind = Mover(2, 900, 1000);
    Go(mover, 2000, 1000);
    EXPECT_EQ(mover->m_timeRadiusEvent, 0u);
    // The one behind follows more slowly: it never catches up either.
    behind->m_maxSpeed = 50.0f;
    Go(behind, 1500, 1000);
    EXPECT_EQ(behind->m_timeRadiusEvent, 0u);
    Advance(10100);
    EXPECT_EQ(mover->m_detourCount, 0u);
    EXPECT_EQ(mover->m_point.x, 2000.0f);
}

TEST_F(AgentContact, TouchingTheTargetAgentCompletesTheMove) {
    Agent* mover = Mover(1, 1000, 1000);
    Mover(2, 1300, 1000);
    Go(mover, 1300, 1000, 2);
    Advance(2000);
    EXPECT_FALSE(mover->IsMoving());
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_DONE});
    EXPECT_EQ(Delivered()[0].other, 2u);
    EXPECT_EQ(Delivered()[0].otherUserValue, TestUserValue(2));
    EXPECT_EQ(Delivered()[0].value, TOKEN);
    EXPECT_EQ(mover->m_movementToken, 0u);
    EXPECT_NEAR(mover->m_point.x, 1184.0f, 6.4f);
}

TEST_F(AgentContact, AnotherMoverIsToldWhenItWillTouch) {
    Mover(1, 1300, 1000);
    Agent* mover = Mover(2, 1000, 1000);
    Go(mover, 2000, 1000);
    // The mover's own evaluation finds the contact; a new body in its way tells it too.
    uint32_t first = mover->m_timeRadiusEvent;
    EXPECT_NEAR((float)first, 1840.0f, 2.0f);
    Mover(3, 1250, 1000);
    EXPECT_LT(mover->m_timeRadiusEvent, first);
    EXPECT_NEAR((float)mover->m_timeRadiusEvent, 1340.0f, 2.0f);
}

TEST_F(AgentContact, MapObstacles) {
    struct Case {
        const char* name;
        float targetX;
        uint32_t flags;
        uint32_t detoursBefore;
        bool movingAfter;
        uint32_t detoursAfter;
        std::vector<uint32_t> kinds;
    };
    const Case CASES[] = {
        {"a target inside the obstacle cannot be reached", 1500, AGENT_FLAG_SOLID, 0, false, 0,
         {AGENT_NOTIFY_MOVE_STOPPED}},
        {"an obstacle in the way is passed beside", 2000, AGENT_FLAG_SOLID, 0, true, 1, {}},
        {"after six detours the obstacle is ignored", 2000, AGENT_FLAG_SOLID, 6, true, 7, {}},
        {"forced on toward a target inside, there is no way round: it goes on", 1500,
         AGENT_FLAG_SOLID | AGENT_FLAG_FORCE_DETOUR, 0, true, 1, {}},
        {"a body that is not solid meets nothing", 1500, 0, 0, true, 0, {}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        FakeMapPathReset();
        FakeMapPathAddObstacle(1500, 1000, 50);
        Agent* mover = Mover(1, 1000, 1000);
        mover->m_flags = (mover->m_flags & INTERNAL_FLAG_MASK) | c.flags;
        Go(mover, c.targetX, 1000);
        mover->m_detourCount = c.detoursBefore;
        Delivered().clear();
        // Contact at 80 units from the centre, 4.2 s in.
        Advance(4300);
        EXPECT_EQ(mover->IsMoving(), c.movingAfter);
        EXPECT_EQ(mover->m_detourCount, c.detoursAfter);
        EXPECT_EQ(Kinds(), c.kinds);
        if (!c.movingAfter) {
            EXPECT_NEAR(mover->m_point.x, 1420.0f, 6.4f);
        }
        // Only the obstacle in the way of a reachable target gives a detour leg.
        bool sidesteps = c.targetX == 2000 && c.detoursBefore == 0;
        EXPECT_EQ((mover->m_flags & INTERNAL_FLAG_INTERMEDIATE) != 0, sidesteps);
        if (sidesteps) {
            // 80 + 10 beside the line toward the target.
            EXPECT_NEAR(mover->m_segmentPoint.y - mover->m_point.y, 90.0f, 0.01f);
        }
        AgentClearAll(1);
    }
}

TEST_F(AgentContact, NoDetourWhereTheWalkLeavesThePlane) {
    FakeMapPathAddObstacle(1500, 1000, 50);
    FakeMapPathSetWalkPlane(1);
    Agent* mover = Mover(1, 1000, 1000);
    Go(mover, 2000, 1000);
    Advance(4300);
    // No way round: the obstacle event is dropped and the agent walks on.
    EXPECT_TRUE(mover->IsMoving());
    EXPECT_FALSE(mover->m_flags & INTERNAL_FLAG_INTERMEDIATE);
    EXPECT_EQ(mover->m_detourCount, 1u);
    EXPECT_EQ(mover->m_timeObstacleEvent, 0u);
}

TEST_F(AgentContact, TimeToRadius) {
    // Closing at 10 units per second from 100 to 20 apart: 8 seconds.
    EXPECT_FLOAT_EQ(AgentTimeToRadius(100 * 100, 100, -10 * 100, 20 * 20), 8.0f);
    EXPECT_EQ(AgentTimeToRadius(100 * 100, 0, 0, 20 * 20), AGENT_INFINITY);      // no relative motion
    EXPECT_EQ(AgentTimeToRadius(100 * 100, 100, 10 * 100, 20 * 20), AGENT_INFINITY);  // apart
    EXPECT_EQ(AgentTimeToRadius(100 * 100, 100, 0, 20 * 20), AGENT_INFINITY);     // passing sideways
}

}  // namespace

namespace {

TEST_F(AgentContact, ADetourEndingBesideTheTargetArrivesThere) {
    Agent* mover = Mover(1, 1000, 1000);
    Go(mover, 1100, 1000);
    // A detour leg that ends half a unit from the target: the last leg is too short to walk.
    mover->StartSegment(AgentPoint{1100.5f, 1000, 0, 0}, true, false);
    Advance(2000);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(mover->m_point.x, 1100.0f);
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_MOVE_DONE});
}

}  // namespace
