/*
 * Connects the client to a scripted server, has it send agent messages, and checks what they do to
 * the server-confirmed world, the predicted world, their clocks and the notifications given to the
 * game. Send passes a message to the client and Sync lets it be handled, so state is read after
 * Sync; removals and predicted movement also need AgentAdvanceTime. SESSION_BEGIN connects,
 * empties s_delivered, registers the definition and sets the map; the factory it registers routes
 * notifications into s_delivered. The engine's context is reached globally, so test bodies run
 * through EXPECT_IN_CHILD.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"
#include "Engine/Agent/AgMsg.h"
#include "Net/Msg/MsgTypes.h"
#include "support/FakeGameServer.h"
#include "support/InChild.h"
#include "support/LogCapture.h"

// The agent protocol against the scripted game server on loopback: the real network client
// and message layer deliver the server's messages to the agent engine's handlers; the test
// drives the client's frame ticks between the server's scripts.

namespace {

constexpr uint32_t SESSION_DEF = 8;  // a definition no game module registers
// The map must contain the positions the tests create at, between 1000 and 3000, and exclude the x
// of 20000 that one refused creation uses.
constexpr MathRect SESSION_MAP = {0.0f, 0.0f, 10000.0f, 10000.0f};

// Holds copies, so a test can still read a record after the callback that received it has
// returned. Tests clear it again midway to drop creation records they do not count.
std::vector<AgentNotifyRecord> s_delivered;

void SessionNotify(const AgentNotifyRecord* record) { s_delivered.push_back(*record); }

// Sets just the callback and leaves the other outputs as the caller prepared them.
void SessionFactory(uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void**, float*, uint32_t*) {
    *notify = SessionNotify;
}

// The fields of message 0x20 for a standing agent at (x, y).
FakeGameFields Create(uint32_t agent, float x, float y, uint32_t def = SESSION_DEF) {
    // Positions in this list matter to callers: x is at 4 and y at 5, which is the entry the NaN
    // case overwrites. The max speed is 5 at position 10, and the zeros at 15 and 16 mean no move
    // and no turn is under way.
    return {agent, 7u,   def,  (uint32_t)AGENT_FLAG_SOLID, x,    y,    0u,   1.0f, 0.0f, 1u,
            5.0f,  0.5f, 30.0f, 0u, 10.0f, 0u, 0u, 0u, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0u, 0u, 0.0f, 0.0f, 0u};
}

uint32_t SyncTime() { return AgentContextGet()->world[WORLD_SYNC].timerQueue.GetTime(); }
uint32_t PredictedTime() { return AgentContextGet()->world[WORLD_PREDICTED].timerQueue.GetTime(); }
// Gives null both for an index past the array's end and for an empty slot, so a test can check
// that an agent is absent without knowing how far the array has grown.
Agent* Body(uint32_t world, uint32_t agent) {
    const Array<Agent*>& bodies = AgentContextGet()->world[world].agentArray;
    return agent < bodies.Count() ? bodies[agent] : nullptr;
}

// Clears the worlds before the server's context goes, as the client's quit does.
struct SessionAgents {
    // Must be declared after the server, as SESSION_BEGIN does: locals are destroyed in reverse
    // order, so this runs while the server object still exists.
    ~SessionAgents() { AgentClearAll(1); }
};

// A connected session with agent definition SESSION_DEF and a map's world.
#define SESSION_BEGIN                              \
    FakeGameServer server;                         \
    SessionAgents sessionAgents;                   \
    ASSERT_TRUE(server.Connect());                 \
    s_delivered.clear();                           \
    AgentRegisterDef(SESSION_DEF, SessionFactory); \
    AgentSetWorldRect(&SESSION_MAP)

TEST(AgentSession, EachMessagesWireSizeMatchesTheTable) {
    EXPECT_IN_CHILD({
        FakeGameServer server;
        const std::pair<uint32_t, size_t> SIZES[] = {
            {0x1e, 6},  {0x1f, 6},  {0x20, 99}, {0x21, 6},  {0x22, 10}, {0x23, 10},
            {0x24, 10}, {0x25, 15}, {0x26, 7},  {0x27, 10}, {0x28, 6},  {0x29, 18},
            {0x2a, 22}, {0x2b, 11}, {0x2c, 16}, {0x2d, 6},  {0x2e, 14}, {0x2f, 10},
        };
        for (const auto& [id, bytes] : SIZES) {
            SCOPED_TRACE(id);
            const std::vector<uint32_t>* format = server.Formats().Recv(id);
            ASSERT_TRUE(format);
            FakeGameFields zeros;
            // Starts at 1 because the format's first entry is the id. A MSG_FIELD_WORD2 entry
            // takes two values, so it needs a second zero or the list would be too short to
            // encode.
            for (size_t i = 1; i < format->size(); ++i) {
                zeros.push_back(0u);
                if (MSG_FIELD_TYPE_GET((*format)[i]) == MSG_FIELD_WORD2) zeros.push_back(0u);
            }
            std::string wire, error;
            ASSERT_TRUE(server.Formats().Encode(id, zeros, &wire, &error)) << error;
            EXPECT_EQ(wire.size(), bytes);
        }
        for (uint32_t id : {AGENT_MSG_STALLED, AGENT_MSG_RESUMED}) {
            ASSERT_TRUE(server.Formats().Send(id));
            EXPECT_EQ(server.Formats().Send(id)->size(), 1u);  // the id alone
        }
    });
}

// The server's clock goes from 100000 to 100500. A predicted clock 1500 behind stands at 98500 and
// jumps 2000 to meet it, leaving no lag. One 300 behind stays at 99700, and the lag becomes 300 +
// 500 = 800.
TEST(AgentSession, AClockTickCatchesThePredictedWorldUpWhenFarBehind) {
    struct Case {
        uint32_t behind;
        uint32_t advanced;  // of the predicted clock by the tick of 500 ms
    };
    for (const Case& c : {Case{1500, 2000}, Case{300, 0}}) {
        SCOPED_TRACE(c.behind);
        // Every case gets its own session, so the clocks and lag of one cannot carry over into the
        // next.
        EXPECT_IN_CHILD({
            SESSION_BEGIN;
            ASSERT_TRUE(server.Send(0x1f, {100000u}));
            ASSERT_TRUE(server.Sync());
            AgentTimerQueueSetTime(&AgentContextGet()->world[WORLD_PREDICTED].timerQueue, 100000 - c.behind);
            ASSERT_TRUE(server.Send(0x1e, {500u}));
            ASSERT_TRUE(server.Sync());
            EXPECT_EQ(SyncTime(), 100500u);
            EXPECT_EQ(PredictedTime(), 100000 - c.behind + c.advanced);
            EXPECT_EQ(AgentContextGet()->lagMs, c.advanced ? 0 : 800);
            EXPECT_EQ(AgentContextGet()->leadMs, 0u);
        });
    }
}

// The move covers 10 units at half of max speed 5, hence four seconds. Both ticks carry 0 ms, so
// the clock changes come from handling the gap and not from elapsed time: the first pushes the
// predicted clock 0x7FFFFFFF further, which makes the move's end fall due, and the second brings
// it back to the server's clock.
TEST(AgentSession, APredictionFarAheadFlushesItsTimersAndTheClocksMeetAgain) {
    EXPECT_IN_CHILD({
        SESSION_BEGIN;
        ASSERT_TRUE(server.Send(0x1f, {100000u}));
        ASSERT_TRUE(server.Send(0x20, Create(1, 1000, 1000)));
        ASSERT_TRUE(server.Sync());
        AgentTimerQueueSetTime(&AgentContextGet()->world[WORLD_PREDICTED].timerQueue, 100000 + 10001);
        // The player's move would take four seconds.
        AgentMoveTo(1, AgentPoint{1006, 1008, 0, 0}, 0.5f, AGENT_FACING_FORWARD, 3);
        s_delivered.clear();
        ASSERT_TRUE(server.Send(0x1e, {0u}));
        ASSERT_TRUE(server.Sync());
        EXPECT_EQ(PredictedTime(), 100000u + 10001u + 0x7FFFFFFFu);
        ASSERT_EQ(s_delivered.size(), 1u);  // the move ended
        EXPECT_EQ(s_delivered[0].kind, (uint32_t)AGENT_NOTIFY_MOVE_DONE);
        ASSERT_TRUE(server.Send(0x1e, {0u}));
        ASSERT_TRUE(server.Sync());
        EXPECT_EQ(PredictedTime(), SyncTime());
        EXPECT_EQ(AgentContextGet()->lagMs, 0);
    });
}

// The 0x100 bit is planted straight into both bodies, as no message here sends it. The message
// must then replace the old flags without taking the body out of the world.
TEST(AgentSession, FlagsKeepTheEnginesBitsAndDropTheServersHighByte) {
    EXPECT_IN_CHILD({
        SESSION_BEGIN;
        ASSERT_TRUE(server.Send(0x20, Create(1, 1000, 1000)));
        ASSERT_TRUE(server.Sync());
        for (uint32_t world = 0; world < AGENT_WORLDS; ++world) Body(world, 1)->m_flags |= 0x100;
        ASSERT_TRUE(server.Send(0x26, {1u, 0x03u}));
        ASSERT_TRUE(server.Sync());
        for (uint32_t world = 0; world < AGENT_WORLDS; ++world) {
            SCOPED_TRACE(world);
            // An exact comparison outside the internal mask, so a bit left over from before the
            // message fails the test just as a missing one does.
            EXPECT_EQ(Body(world, 1)->m_flags & ~INTERNAL_FLAG_MASK, 0x03u);
            EXPECT_TRUE(Body(world, 1)->IsInWorld());
        }
    });
}

// The matching checksum is read from the client's own body, and flipping its lowest bit guarantees
// a mismatch. The first capture ends with its block, so its warning cannot satisfy or spoil the
// later check. The same wrong value is sent again after suppression, and the connection must stay
// open throughout.
TEST(AgentSession, ChecksumMismatchesAreLoggedUntilSuppressed) {
    EXPECT_IN_CHILD({
        SESSION_BEGIN;
        ASSERT_TRUE(server.Send(0x20, Create(1, 1000, 1000)));
        ASSERT_TRUE(server.Sync());
        uint32_t checksum = Body(WORLD_SYNC, 1)->GetSyncChecksum();
        const std::string WARNING = "Agent 1 position out of sync with server";
        {
            CLogCapture log;
            ASSERT_TRUE(server.Send(0x23, {1u, checksum}));
            ASSERT_TRUE(server.Sync());
            EXPECT_FALSE(log.Contains(WARNING));
            ASSERT_TRUE(server.Send(0x23, {1u, checksum ^ 1}));
            ASSERT_TRUE(server.Sync());
            EXPECT_TRUE(log.Contains(WARNING));
        }
        CLogCapture log;
        AgentSuppressSyncWarnings();
        ASSERT_TRUE(server.Send(0x23, {1u, checksum ^ 1}));
        ASSERT_TRUE(server.Sync());
        EXPECT_FALSE(log.Contains(WARNING));
        EXPECT_FALSE(server.Closed());
    });
}

// Each agent has a body in both worlds but is announced once, so two creations give two records.
// Clearing marks the bodies as being destroyed and leaves them in their slots; advancing by 0 ms
// then delivers one removal per agent and frees the slots without moving time.
TEST(AgentSession, AValueForAgentZeroClearsTheWorldsAndTheRemovalsWait) {
    EXPECT_IN_CHILD({
        SESSION_BEGIN;
        ASSERT_TRUE(server.Send(0x20, Create(1, 1000, 1000)));
        ASSERT_TRUE(server.Send(0x20, Create(2, 2000, 1000)));
        ASSERT_TRUE(server.Send(0x22, {2u, 41u}));
        ASSERT_TRUE(server.Sync());
        ASSERT_EQ(s_delivered.size(), 3u);  // two creations, then the value
        EXPECT_EQ(s_delivered[2].kind, (uint32_t)AGENT_NOTIFY_SERVER_VALUE);
        EXPECT_EQ(s_delivered[2].other, 2u);
        EXPECT_EQ(s_delivered[2].value, 41u);
        s_delivered.clear();
        ASSERT_TRUE(server.Send(0x22, {0u, 0u}));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(s_delivered.empty());
        EXPECT_TRUE(Body(WORLD_SYNC, 1)->IsDestroying());
        EXPECT_TRUE(Body(WORLD_PREDICTED, 2)->IsDestroying());
        AgentAdvanceTime(0);
        ASSERT_EQ(s_delivered.size(), 2u);
        EXPECT_EQ(s_delivered[0].kind, (uint32_t)AGENT_NOTIFY_REMOVED);
        EXPECT_FALSE(Body(WORLD_SYNC, 1));
        EXPECT_FALSE(Body(WORLD_PREDICTED, 2));
    });
}

// The speed is sent before the target so that the move starts with it. The server-confirmed body
// moves as soon as the messages are handled, while the predicted one stands until the next frame's
// tracking copies target and speed across.
TEST(AgentSession, ServerMovesReachThePredictedWorldThroughTheTracking) {
    EXPECT_IN_CHILD({
        SESSION_BEGIN;
        ASSERT_TRUE(server.Send(0x20, Create(1, 1000, 1000)));
        ASSERT_TRUE(server.Send(0x2b, {1u, 1.0f, 1u}));
        ASSERT_TRUE(server.Send(0x29, {1u, 1500.0f, 1000.0f, 0u, 0u}));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(Body(WORLD_SYNC, 1)->IsMoving());
        EXPECT_FALSE(Body(WORLD_PREDICTED, 1)->IsMoving());
        AgentAdvanceTime(16);
        EXPECT_TRUE(Body(WORLD_PREDICTED, 1)->IsMoving());
        EXPECT_EQ(Body(WORLD_PREDICTED, 1)->m_targetPoint.x, 1500.0f);
        EXPECT_EQ(Body(WORLD_PREDICTED, 1)->m_moveSpeed, 1.0f);
    });
}

// Four frames of 500 ms without a server tick count as a stall, and the tick that follows ends it.
// Two more frames run afterwards to give a repeated message the chance to appear; comparing the
// whole filtered list checks both the count and the order.
TEST(AgentSession, StalledAndResumedAreEachSentOnce) {
    EXPECT_IN_CHILD({
        SESSION_BEGIN;
        for (int frame = 0; frame < 4; ++frame) AgentAdvanceTime(500);  // 2000 ms without a tick
        server.Frame();
        ASSERT_TRUE(server.Send(0x1e, {100u}));
        ASSERT_TRUE(server.Sync());
        AgentAdvanceTime(16);
        AgentAdvanceTime(16);
        server.Frame();
        ASSERT_TRUE(server.Sync());
        std::vector<uint32_t> sent;
        for (const FakeGameMessage& message : server.Log())
            if (message.id == AGENT_MSG_STALLED || message.id == AGENT_MSG_RESUMED) sent.push_back(message.id);
        EXPECT_EQ(sent, (std::vector<uint32_t>{AGENT_MSG_STALLED, AGENT_MSG_RESUMED}));
    });
}

// A message the handlers refuse: the connection closes with a log line and neither world
// changes.
struct BadCase {
    // Goes into the trace, so a failure says which case it belongs to.
    const char* name;
    uint32_t id;
    FakeGameFields fields;
};

TEST(AgentSession, BadServerMessagesCloseTheConnectionAndChangeNothing) {
    const float NAN_QUIET = std::numeric_limits<float>::quiet_NaN();
    FakeGameFields nanPosition = Create(2, 1000, 1000);
    nanPosition[5] = NAN_QUIET;
    // Apart from its one fault each message should be acceptable: those about an existing agent
    // name 1, which the test creates, and the creations use the free index 2 unless the used index
    // is the point. Otherwise an earlier check could refuse the message and hide the one under
    // test. 0x80000000 is negative when read as a signed 32-bit time.
    const BadCase CASES[] = {
        {"an index without an agent", 0x21, {9u}},
        {"an index past the cap", 0x28, {AGENT_MAX_INDEX}},
        {"creating on a used index", 0x20, Create(1, 3000, 3000)},
        {"an unregistered definition", 0x20, Create(2, 3000, 3000, 7)},
        {"definition 9", 0x20, Create(2, 3000, 3000, 9)},
        {"a NaN position", 0x20, nanPosition},
        {"a position outside the world", 0x20, Create(2, 20000, 3000)},
        {"rotation rate 0", 0x2e, {1u, 0.5f, 0.0f}},
        {"facing code 16", 0x25, {1u, 1.0f, 0.0f, 16u}},
        {"a negative elapsed time", 0x1e, {0x80000000u}},
        {"an infinite target", 0x29, {1u, std::numeric_limits<float>::infinity(), 1000.0f, 0u, 0u}},
        {"a negative max speed", 0x27, {1u, -1.0f}},
        {"a move speed out of range", 0x2b, {1u, 2.0f, 1u}},
    };
    for (const BadCase& c : CASES) {
        SCOPED_TRACE(c.name);
        // A refusal ends the connection, so no case can reuse the session of another. The state is
        // copied out before the bad message because the body itself could be altered by it, and
        // Sync is expected to fail since the connection goes down while it waits.
        EXPECT_IN_CHILD({
            SESSION_BEGIN;
            ASSERT_TRUE(server.Send(0x1f, {5000u}));
            ASSERT_TRUE(server.Send(0x20, Create(1, 1000, 1000)));
            ASSERT_TRUE(server.Sync());
            const Agent* body = Body(WORLD_PREDICTED, 1);
            AgentPoint point = body->m_point;
            uint32_t flags = body->m_flags, facing = body->m_facingCode;
            float maxSpeed = body->m_maxSpeed;
            CLogCapture log;
            ASSERT_TRUE(server.Send(c.id, c.fields));
            EXPECT_FALSE(server.Sync());
            EXPECT_TRUE(server.WaitClosed());
            EXPECT_TRUE(log.Contains("refused"));
            EXPECT_EQ(SyncTime(), 5000u);
            EXPECT_EQ(PredictedTime(), 5000u);
            for (uint32_t world = 0; world < AGENT_WORLDS; ++world) {
                // A refused creation must leave nothing behind in either world, not even a body in
                // just one of them.
                EXPECT_FALSE(Body(world, 2));
                // Looked up afresh in each world. The copies came from the predicted body but
                // serve for both, as one creation message gave the two bodies the same values.
                const Agent* same = Body(world, 1);
                ASSERT_TRUE(same);
                EXPECT_EQ(same->m_point.x, point.x);
                EXPECT_EQ(same->m_flags, flags);
                EXPECT_EQ(same->m_facingCode, facing);
                EXPECT_EQ(same->m_maxSpeed, maxSpeed);
                // The refused target and rotation messages name this agent, so this shows that
                // neither began to act before its values were checked.
                EXPECT_FALSE(same->IsMoving());
                EXPECT_FALSE(same->IsRotating());
            }
        });
    }
}

}  // namespace
