// The agent engine's frame step and end. Game thread.
#pragma once

#include <cstdint>

struct MsgConn;

// Steps the engine's random state and timers; a negative elapsed time is fatal.
void AgentEngineFrame(uint32_t elapsedMs);
void AgentEngineShutdown(uint32_t flags);
// The game-server connection the agent engine sends and receives on; null when it closes.
void AgSetConnection(MsgConn* conn);
