// Test knobs of the agent engine.
#pragma once

#include <cstdint>

// Queues an update record for the agent (nothing in the client does): message is an agent
// message in its unpacked form (u32 id, u32 agent, then one u32 per field), value the token
// it brings where it brings one.
void AgentTestQueueUpdate(uint32_t agent, uint32_t value, const uint32_t* message, uint32_t words);
