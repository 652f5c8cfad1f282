#include "Engine/Agent/AgentEngine.h"

#include "Base/Rtl/Err.h"

void AgentEngineFrame(uint32_t elapsedMs) { ASSERT((int)elapsedMs >= 0); }

void AgentEngineShutdown(uint32_t) {}

// The agent engine sends nothing of its own yet.
void AgSetConnection(MsgConn*) {}
