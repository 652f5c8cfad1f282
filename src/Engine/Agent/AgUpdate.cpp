// The update queue: agent messages kept to be applied to server-confirmed agents between
// timer steps. Nothing in the client queues any, so a step finds the queue empty; the
// dispatch is kept whole so that the clock's order of work stays as the engine defines it.
#include <bit>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"
#include "Engine/Agent/AgTestHooks.h"

namespace {

constexpr uint32_t HEADER_BYTES = 12;  // payload bytes, agent, value
constexpr uint32_t MAX_MESSAGE_WORDS = 8;

// Words each message needs, counting its id and agent.
uint32_t MessageWords(uint32_t id) {
    // These are minimums that match the highest index Apply reads: 0x2A uses m[6] and so needs 7
    // words. An unknown id is fatal here, before anything is applied.
    switch (id) {
        case 0x21:
        case 0x28:
        case 0x2D: return 2;
        case 0x26:
        case 0x27:
        case 0x2F: return 3;
        case 0x2B:
        case 0x2E: return 4;
        case 0x25:
        case 0x2C: return 5;
        case 0x29: return 6;
        case 0x2A: return 7;
        default: FATAL_SWITCH(id);
    }
}

// Reinterprets the bits and does not convert the number: 0x3F800000 becomes 1.0.
float Float(uint32_t bits) { return std::bit_cast<float>(bits); }

// Applies one message to the server-confirmed agent as its handler would.
void Apply(Agent* agent, uint32_t value, const uint32_t* m) {
    // m[0] is the id and m[1] the agent, so fields start at m[2]. Where value is used as a token,
    // it is stored before the call that acts on it.
    switch (m[0]) {
        case 0x21: agent->RemoveFromWorld(); break;
        case 0x25: agent->ApplyFacing(Float(m[2]), Float(m[3]), m[4]); break;
        case 0x26: agent->SetFlags(m[2]); break;
        case 0x27: agent->SetMaxSpeed(Float(m[2])); break;
        case 0x28:
            agent->m_movementToken = value;
            agent->Stop();
            break;
        case 0x29:
        case 0x2A:
            agent->m_movementToken = value;
            // 0x29 and 0x2A differ only in the last word: the shorter message has no m[6], so 0 is
            // passed instead.
            agent->MoveTo(AgentPoint{Float(m[2]), Float(m[3]), m[4], 0}, m[0] == 0x2A ? m[6] : 0, m[5]);
            break;
        case 0x2B: agent->SetSpeed(Float(m[2]), m[3]); break;
        case 0x2C: agent->Place(AgentPoint{Float(m[2]), Float(m[3]), m[4], 0}); break;
        case 0x2D:
            agent->m_rotationToken = value;
            agent->StopRotation();
            break;
        case 0x2E:
            agent->m_rotationToken = value;
            agent->Rotate(Float(m[2]), Float(m[3]));
            break;
        case 0x2F: agent->SetTeamToken(m[2]); break;
        default: FATAL_SWITCH(m[0]);
    }
}

}  // namespace

// Applies at most one record and returns true if it did. The timer advance then starts its loop
// again, so notifications caused by one update are delivered before the next update or timer.
bool AgentUpdateDispatch(AgentContext* context) {
    AgentUpdateQueue& queue = context->updateQueue;
    Array<uint8_t>& bytes = queue.m_updateArray;
    ASSERT_TEXT(queue.m_dispatchedOffset <= bytes.Count(), "m_dispatchedOffset <= m_updateArray.Count()");
    if (queue.m_dispatchedOffset == bytes.Count()) return false;
    uint32_t header[3];
    // Checked before the next subtraction, which would otherwise wrap around and let an oversized
    // payload through.
    ASSERT(bytes.Count() - queue.m_dispatchedOffset >= HEADER_BYTES);
    memcpy(header, bytes.Ptr() + queue.m_dispatchedOffset, HEADER_BYTES);
    uint32_t payloadBytes = header[0];
    ASSERT(payloadBytes <= bytes.Count() - queue.m_dispatchedOffset - HEADER_BYTES);
    uint32_t message[MAX_MESSAGE_WORDS] = {};
    // At least the id and agent, at most the local array; this has to hold before the copy below.
    ASSERT(payloadBytes >= 8 && payloadBytes <= sizeof(message));
    memcpy(message, bytes.Ptr() + queue.m_dispatchedOffset + HEADER_BYTES, payloadBytes);
    ASSERT(payloadBytes >= MessageWords(message[0]) * 4);

    Array<Agent*>& bodies = context->world[WORLD_SYNC].agentArray;
    ASSERT_TEXT(header[1] < bodies.Count(), "index < m_count");
    Agent* agentPtr = bodies[header[1]];
    ASSERT(agentPtr);
    // The header's agent selects the body in every case; for 0x21 the message's own agent word is
    // not compared.
    if (message[0] != 0x21) ASSERT_TEXT(header[1] == message[1], "header->agent == message.agent");
    Apply(agentPtr, header[2], message);

    queue.m_dispatchedOffset += HEADER_BYTES + payloadBytes;
    // Space is reclaimed only once every record is consumed. A 3-word message moves the offset by
    // 12 + 12 = 24; if the array holds 24 bytes, both go back to 0.
    if (queue.m_dispatchedOffset == bytes.Count()) {
        queue.m_dispatchedOffset = 0;
        queue.m_reserved = 0;
        bytes.SetCount(0);
    }
    return true;
}

// The length is not checked here: fewer than 2 or more than 8 words trips the asserts when the
// record is dispatched.
void AgentTestQueueUpdate(uint32_t agent, uint32_t value, const uint32_t* message, uint32_t words) {
    Array<uint8_t>& bytes = AgentContextGet()->updateQueue.m_updateArray;
    uint32_t header[3] = {words * 4, agent, value};
    bytes.Append(header, sizeof(header));
    bytes.Append(message, words * 4);
}
