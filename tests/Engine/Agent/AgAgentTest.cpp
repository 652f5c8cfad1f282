/*
 * Checks how agents are created, filed and removed in two parallel worlds, the server-confirmed
 * one and the predicted one. A record creates a body in each; a body with a valid position enters
 * its world's grid layers and timer queue. Changes queue notices, which Advance delivers, and
 * removed bodies are freed there too, so tests call Advance(0) to get both without moving time.
 * The fixture supplies the context, the registered definitions and the list of delivered notices.
 */
#include "Engine/Agent/AgAgent.h"

#include <gtest/gtest.h>

#include "AgentTestSupport.h"

namespace {

using AgentBody = AgentTest;

// Scans all cells because a body may cover several of them or none. Each cell is a set of bits
// indexed by agent number, so this answers whether the agent is filed anywhere in the layer, not
// where.
bool InLayer(uint32_t world, uint32_t layer, uint32_t agent) {
    const Array<BitArray>& cells = AgentContextGet()->world[world].map.m_layers[layer];
    for (uint32_t index = 0; index < cells.Count(); ++index)
        if (cells[index].Test(agent)) return true;
    return false;
}

// A record of an agent on its way from (1000, 1000) to `target`, at 2.5 units per second,
// leg ending at `segment` at the given stop time.
AgentCreateRecord TestMoving(uint32_t agent, AgentPoint segment, AgentPoint target, uint32_t stopTime) {
    AgentCreateRecord record = TestStanding(agent, 1000, 1000);
    // The stop time has to agree with the geometry: 100 units at 2.5 per second take 40 seconds,
    // hence the 40000 used with a leg ending at x = 1100.
    record.stopTime = stopTime;
    record.velocityX = 2.5f;
    record.segmentPoint = segment;
    record.targetPoint = target;
    return record;
}

// Being valid and being in the world are separate states. Such an agent is announced with its user
// value and passes AgentIsValid, yet it has no grid cell and no timer.
TEST_F(AgentBody, AnInvalidPositionGivesBodiesOutsideTheWorld) {
    AgentCreateRecord record = TestStanding(6, 0, 0);
    record.point = AGENT_INVALID_POSITION;
    AgentCreateBoth(record);
    Advance(0);
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_CREATED});
    EXPECT_EQ(Delivered()[0].userValue, TestUserValue(6));
    EXPECT_EQ(AgentIsValid(6), 1u);
    for (uint32_t world : {WORLD_SYNC, WORLD_PREDICTED}) {
        SCOPED_TRACE(world);
        Agent* body = Body(world, 6);
        ASSERT_TRUE(body);
        EXPECT_FALSE(body->IsInWorld());
        EXPECT_FALSE(body->IsLinked());
        EXPECT_FALSE(InLayer(world, 0, 6));
        EXPECT_FALSE(InLayer(world, 1, 6));
    }
}

TEST_F(AgentBody, AValidPositionFilesTheBodyAndTimesIt) {
    Create(TestStanding(6, 1000, 1000));
    for (uint32_t world : {WORLD_SYNC, WORLD_PREDICTED}) {
        SCOPED_TRACE(world);
        Agent* body = Body(world, 6);
        EXPECT_TRUE(body->IsInWorld());
        EXPECT_TRUE(body->IsLinked());  // evaluated at the first advance
        // Presence radius 30 + 56 / 2 = 58 around x = y = 1000: cell 0 alone.
        EXPECT_EQ(body->m_gridRect[0], (AgentCellRect{0, 0, 1, 1}));
        EXPECT_TRUE(InLayer(world, 0, 6));
        EXPECT_TRUE(InLayer(world, 1, 6));
    }
}

TEST_F(AgentBody, ATargetBeyondTheSegmentMarksADetourLeg) {
    struct Case {
        const char* name;
        AgentPoint target;
        bool intermediate;
    };
    const Case CASES[] = {
        {"same point", {1100, 1000, 0, 0}, false},
        {"other plane", {1100, 1000, 1, 0}, true},
        {"further on", {1200, 1000, 0, 0}, true},
    };
    // A new index for each case, because creating an agent in an occupied slot is fatal.
    uint32_t agent = 10;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Create(TestMoving(agent, AgentPoint{1100, 1000, 0, 0}, c.target, 40000));
        EXPECT_EQ((Predicted(agent)->m_flags & INTERNAL_FLAG_INTERMEDIATE) != 0, c.intermediate);
        ++agent;
    }
}

// The server's stop times are moved onto each world's clock; one that lands on 0 would read
// as "standing".
TEST_F(AgentBody, StopTimesFollowEachWorldsClock) {
    AgentTimerQueueSetTime(&Context()->world[WORLD_SYNC].timerQueue, 1000);
    AgentCreateRecord record = TestMoving(6, AgentPoint{1100, 1000, 0, 0}, AgentPoint{1100, 1000, 0, 0}, 1000);
    record.rotationStopTime = 1500;
    Create(record);
    EXPECT_EQ(Body(WORLD_SYNC, 6)->m_timeStopMovement, 1000u);
    EXPECT_EQ(Body(WORLD_SYNC, 6)->m_timeStopRotation, 1500u);
    // The predicted clock is at 0 and the record's times are on the confirmed clock at 1000, so
    // 1000 is subtracted. The movement time becomes 0, which is raised to 1 to keep the body
    // moving, and the rotation time becomes 1500 - 1000 = 500.
    EXPECT_EQ(Predicted(6)->m_timeStopMovement, 1u);
    EXPECT_EQ(Predicted(6)->m_timeStopRotation, 500u);
}

TEST_F(AgentBody, RemovingTwiceDoesNothingTheSecondTime) {
    Create(TestStanding(6, 1000, 1000));
    AgentRemoveBoth(6);
    // The bodies may still be read here: removal only marks them and takes them off the grid, and
    // they are freed at the next Advance. The flags are saved so the repeated removal can be shown
    // to change nothing.
    uint32_t flags[2] = {Body(WORLD_SYNC, 6)->m_flags, Predicted(6)->m_flags};
    Body(WORLD_SYNC, 6)->RemoveFromWorld();
    Predicted(6)->RemoveFromWorld();
    EXPECT_EQ(Body(WORLD_SYNC, 6)->m_flags, flags[0]);
    EXPECT_EQ(Predicted(6)->m_flags, flags[1]);
    EXPECT_FALSE(InLayer(WORLD_SYNC, 0, 6));
    EXPECT_FALSE(InLayer(WORLD_PREDICTED, 1, 6));
    Advance(0);
    // One notice for four removals: two bodies, each removed twice.
    EXPECT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_REMOVED});
    EXPECT_FALSE(Body(WORLD_SYNC, 6));
}

TEST_F(AgentBody, SetFlagsKeepsTheEnginesBits) {
    Create(TestStanding(6, 1000, 1000));
    Agent* body = Predicted(6);
    // The stored result combines the caller's bits with those the engine owns, so a caller can
    // neither start a destruction nor take a body out of the world through this method.
    body->SetFlags(0x10000 | AGENT_FLAG_SOLID);  // bit 16 (destroying) is never taken from outside
    EXPECT_EQ(body->m_flags, INTERNAL_FLAG_IN_WORLD | AGENT_FLAG_SOLID);
    body->SetFlags(AGENT_FLAG_SOLID);  // nor is bit 17 (in the world) dropped
    EXPECT_TRUE(body->IsInWorld());
}

// Layer 0 leaves out invisible bodies and layer 1 keeps them. Clearing the flag files the body in
// layer 0 again at once, without an Advance, so the grid has to be updated inside SetFlags.
TEST_F(AgentBody, TurningInvisibleLeavesOnlyTheInterestLayer) {
    Create(TestStanding(6, 1000, 1000));
    Agent* body = Predicted(6);
    body->SetFlags(AGENT_FLAG_INVISIBLE);
    EXPECT_FALSE(InLayer(WORLD_PREDICTED, 0, 6));
    EXPECT_TRUE(InLayer(WORLD_PREDICTED, 1, 6));
    body->SetFlags(0);
    EXPECT_TRUE(InLayer(WORLD_PREDICTED, 0, 6));
}

TEST_F(AgentBody, ATeamTokenOfThePredictedBodyIsAnnounced) {
    Create(TestStanding(6, 1000, 1000));
    // The confirmed body gets a different token first, so the single notice with 4 proves that
    // this change is silent. The public getter reads the predicted body.
    Body(WORLD_SYNC, 6)->SetTeamToken(3);
    Predicted(6)->SetTeamToken(4);
    Advance(0);
    ASSERT_EQ(Kinds(), std::vector<uint32_t>{AGENT_NOTIFY_TEAM_TOKEN});
    EXPECT_EQ(Delivered()[0].value, 4u);
    EXPECT_EQ(AgentGetTeamToken(6), 4u);
}

TEST_F(AgentBody, TheChecksumCoversPointAndVelocity) {
    Create(TestMoving(6, AgentPoint{1100, 1000, 0, 0}, AgentPoint{1100, 1000, 0, 0}, 40000));
    const Agent* body = Body(WORLD_SYNC, 6);
    // 1000.0f, 1000.0f, plane 0, 2.5f, 0.0f as bit patterns
    EXPECT_EQ(body->GetSyncChecksum(), 0x447A0000u ^ 0x447A0000u ^ 0u ^ 0x40200000u ^ 0u);
}

TEST_F(AgentBody, BadCreationsAreFatal) {
    Create(TestStanding(6, 1000, 1000));
    AgentCreateRecord taken = TestStanding(6, 2000, 1000);
    AgentCreateRecord unregistered = TestStanding(7, 2000, 1000);
    unregistered.agentDef = 3;  // 1 and 2 are registered
    AgentCreateRecord pastTheTable = TestStanding(7, 2000, 1000);
    // Two ways for a definition to be wrong: 3 fits the table but has no factory registered, while
    // 9 is beyond the table and must be caught before it is used as an index.
    pastTheTable.agentDef = 9;
    AgentCreateRecord wideTeam = TestStanding(7, 2000, 1000);
    wideTeam.teamRadius = 31;
    EXPECT_DEATH(AgentCreateBoth(taken), "!array\\[agent\\]");
    EXPECT_DEATH(AgentCreateBoth(unregistered), "context->def\\[agentDef\\].classFactoryFunc");
    EXPECT_DEATH(AgentCreateBoth(pastTheTable), "agentDef < arrsize\\(context->def\\)");
    EXPECT_DEATH(AgentCreateBoth(wideTeam), "m_teamRadius <= m_boundingRadius");
}

}  // namespace
