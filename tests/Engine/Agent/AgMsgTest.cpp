#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <limits>
#include <vector>

#include "AgentTestSupport.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgMsg.h"
#include "Net/Msg/Msg.h"

// The agent protocol's handlers given unpacked records directly: orders of messages that a
// server may send and that the worlds must survive.

namespace {

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

class AgentMsg : public AgentTest {
protected:
    // Runs the handler of `id` on the record {id, slots...}.
    static bool Handle(uint32_t id, std::initializer_list<uint32_t> slots) {
        const MsgSendDef* send;
        const MsgRecvDef* recv;
        uint32_t sendCount, recvCount;
        AgMsgGetTable(&send, &sendCount, &recv, &recvCount);
        std::vector<uint32_t> record{id};
        record.insert(record.end(), slots);
        for (uint32_t i = 0; i < recvCount; ++i)
            if (recv[i].format[0] == id) return recv[i].handler(record.data(), nullptr);
        ADD_FAILURE() << "no handler for " << id;
        return false;
    }
    // Message 0x20's slots for an agent at (x, y), moving toward (tx, ty) until stopTime
    // when that is not 0, turning until rotationStop when that is not 0.
    static std::vector<uint32_t> CreateSlots(uint32_t agent, float x, float y, uint32_t stopTime = 0, float tx = 0,
                                             float vx = 0, uint32_t rotationStop = 0) {
        return {agent, 7, TEST_DEF, AGENT_FLAG_SOLID, Bits(x), Bits(y), 0, Bits(1), 0, 1, Bits(5.0f), Bits(1.0f),
                Bits(30.0f), 0, Bits(10.0f), stopTime, rotationStop, 0, 0, Bits(vx), 0, Bits(tx), Bits(y), 0, 0,
                Bits(tx), Bits(y), 0};
    }
    static bool Create(const std::vector<uint32_t>& slots) {
        std::vector<uint32_t> record{0x20};
        record.insert(record.end(), slots.begin(), slots.end());
        const MsgSendDef* send;
        const MsgRecvDef* recv;
        uint32_t sendCount, recvCount;
        AgMsgGetTable(&send, &sendCount, &recv, &recvCount);
        return recv[0x20 - 0x1e].handler(record.data(), nullptr);
    }
};

TEST_F(AgentMsg, SettingTheClockMidMoveMovesTheBodysTimesWithIt) {
    // Moving from 1000 to 1010 at 5 units per second: two seconds.
    ASSERT_TRUE(Create(CreateSlots(1, 1000, 1000, 2000, 1010, 5)));
    ASSERT_TRUE(Handle(0x1e, {500}));
    ASSERT_TRUE(Handle(0x1f, {90000}));
    EXPECT_EQ(Body(WORLD_SYNC, 1)->m_timeStopMovement, 91500u);
    ASSERT_TRUE(Handle(0x28, {1}));  // stops where it is now, half a second in
    EXPECT_FLOAT_EQ(Body(WORLD_SYNC, 1)->m_point.x, 1002.5f);
    EXPECT_FALSE(Body(WORLD_SYNC, 1)->IsMoving());
}

TEST_F(AgentMsg, ANewSpeedWithoutAMoveKeepsTheBodyGoing) {
    ASSERT_TRUE(Create(CreateSlots(1, 1000, 1000)));
    ASSERT_TRUE(Handle(0x29, {1, Bits(1010.0f), Bits(1000.0f), 0, 0}));
    ASSERT_TRUE(Handle(0x2b, {1, Bits(0.5f), 1}));
    ASSERT_TRUE(Handle(0x1e, {1000}));
    // On at the new speed from where it was: 5 units in the first second... of 2.5 per second.
    EXPECT_FLOAT_EQ(Body(WORLD_SYNC, 1)->GetPositionAt(1000).x, 1002.5f);
    ASSERT_TRUE(Handle(0x1e, {3000}));
    EXPECT_FALSE(Body(WORLD_SYNC, 1)->IsMoving());
    EXPECT_FLOAT_EQ(Body(WORLD_SYNC, 1)->m_point.x, 1010.0f);
    // A standing body keeps the speed for its next move.
    ASSERT_TRUE(Handle(0x2b, {1, Bits(1.0f), 1}));
    ASSERT_TRUE(Handle(0x1e, {1000}));
    EXPECT_EQ(Body(WORLD_SYNC, 1)->m_moveSpeed, 1.0f);
}

TEST_F(AgentMsg, CreationsWhoseMovementOrTurnEndedOrWhosePositionIsFromTheFutureAreRefused) {
    ASSERT_TRUE(Handle(0x1f, {5000}));
    EXPECT_FALSE(Create(CreateSlots(1, 1000, 1000, 4999, 1010, 5)));
    EXPECT_FALSE(Create(CreateSlots(1, 1000, 1000, 0, 0, 0, 4999)));
    std::vector<uint32_t> future = CreateSlots(1, 1000, 1000, 9000, 1010, 5);
    future[17] = 5001;  // position time
    EXPECT_FALSE(Create(future));
    EXPECT_FALSE(Body(WORLD_SYNC, 1));
    EXPECT_TRUE(Create(CreateSlots(1, 1000, 1000, 5000, 1010, 5)));
}

TEST_F(AgentMsg, VisibilityChangesOnlyWhileStanding) {
    ASSERT_TRUE(Create(CreateSlots(1, 1000, 1000)));
    ASSERT_TRUE(Handle(0x29, {1, Bits(1010.0f), Bits(1000.0f), 0, 0}));
    EXPECT_FALSE(Handle(0x26, {1, AGENT_FLAG_SOLID | AGENT_FLAG_INVISIBLE}));
    EXPECT_TRUE(Handle(0x26, {1, AGENT_FLAG_SOLID | AGENT_FLAG_ROTATE_MOVING}));
    ASSERT_TRUE(Handle(0x28, {1}));
    EXPECT_TRUE(Handle(0x26, {1, AGENT_FLAG_INVISIBLE}));
    EXPECT_TRUE(Body(WORLD_PREDICTED, 1)->m_flags & AGENT_FLAG_INVISIBLE);
}

}  // namespace

namespace {

TEST_F(AgentMsg, AClockSetJustBeforeTheWrapKeepsTimersOffZero) {
    // The new body's first look is due at 1; setting the clock back by one puts it on 0,
    // which reads as "no time": it falls due a millisecond later instead.
    ASSERT_TRUE(Create(CreateSlots(1, 1000, 1000)));
    ASSERT_TRUE(Handle(0x1f, {0xFFFFFFFF}));
    EXPECT_EQ(Body(WORLD_SYNC, 1)->GetTargetMs(), 1u);
    ASSERT_TRUE(Handle(0x1e, {5}));
    EXPECT_EQ(AgentGetTime(), 4u);
    // A move whose end lies past the longest delay waits that long, never until time 0.
    ASSERT_TRUE(Handle(0x1f, {0xE0000001}));
    ASSERT_TRUE(Handle(0x27, {1, Bits(0.0001f)}));
    ASSERT_TRUE(Handle(0x29, {1, Bits(9000.0f), Bits(1000.0f), 0, 0}));
    EXPECT_NE(Body(WORLD_SYNC, 1)->GetTargetMs(), 0u);
    ASSERT_TRUE(Handle(0x1e, {0x1FFFFFFF}));
    EXPECT_TRUE(Body(WORLD_SYNC, 1)->IsMoving());
}

}  // namespace

namespace {

TEST_F(AgentMsg, ACreatedVelocityBeyondItsSpeedsIsRefused) {
    // Max speed 5 at move speed 1.
    EXPECT_FALSE(Create(CreateSlots(1, 1000, 1000, 2000, 1010, 7)));
    EXPECT_FALSE(Create(CreateSlots(1, 1000, 1000, 2000, 1010, std::bit_cast<float>(0x7FC00000u))));
    // A max speed so large that its bound overflows still refuses an infinite velocity.
    std::vector<uint32_t> huge = CreateSlots(1, 1000, 1000, 2000, 1010, -std::numeric_limits<float>::infinity());
    huge[10] = Bits(3e38f);
    EXPECT_FALSE(Create(huge));
    EXPECT_TRUE(Create(CreateSlots(1, 1000, 1000, 2000, 1010, 5.04f)));
}

TEST_F(AgentMsg, ABodyHeldAtTheWorldsEdgeWaitsForItsStopWithoutCellEvents) {
    // Heading east off its segment, it reaches the edge (11024) in about 2 s and stays there
    // until its stop a day later.
    ASSERT_TRUE(Create(CreateSlots(1, 10000, 1000, 86400000, 10010, 5)));
    Body(WORLD_SYNC, 1)->m_velocityX = 500.0f;
    Body(WORLD_SYNC, 1)->UpdateGridCells(0, Body(WORLD_SYNC, 1)->m_point);
    ASSERT_TRUE(Handle(0x1e, {10000}));
    const Agent* body = Body(WORLD_SYNC, 1);
    EXPECT_EQ(body->GetPositionAt(10000).x, 11024.0f);
    EXPECT_EQ(body->m_timeGridEvent, 0u);
}

TEST_F(AgentMsg, TwoBodiesWithoutHeadingOnOneSpotDoNotWakeEachOther) {
    // Both move (a stop a day away) at velocity 0, overlapping.
    ASSERT_TRUE(Create(CreateSlots(1, 1000, 1000, 86400000, 1010, 0)));
    ASSERT_TRUE(Create(CreateSlots(2, 1000.5f, 1000, 86400000, 1010, 0)));
    ASSERT_TRUE(Handle(0x1e, {1000}));
    for (uint32_t agent : {1u, 2u})
        EXPECT_GT((int32_t)(Body(WORLD_SYNC, agent)->GetTargetMs() - AgentGetTime()), 1000) << agent;
}

TEST_F(AgentMsg, ABodyWiderThanTheGridWaitsForNoCellEvents) {
    // Its cells are the whole grid and stay so: no cell event falls due every millisecond.
    std::vector<uint32_t> slots = CreateSlots(1, 1000, 1000, 86400000, 1010, 5);
    slots[12] = Bits(1e30f);  // bounding radius
    ASSERT_TRUE(Create(slots));
    ASSERT_TRUE(Handle(0x1e, {1000}));
    const Agent* body = Body(WORLD_SYNC, 1);
    EXPECT_TRUE(body->IsMoving());
    // Its next look is not a cell event a millisecond away.
    EXPECT_GT((int32_t)(body->GetTargetMs() - AgentGetTime()), 1000) << body->GetTargetMs();
}

}  // namespace
