// Agent notifications: events are queued when they happen and delivered later in a batch,
// at the end of every agent message handler and before every step of a timer-queue
// advance, to the callback registered for the agent's index. Posts go to the current one of
// two buffers; a run delivers at most two generations, and what callbacks post during the
// second waits for the next run, which delivers it first. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Agent/AgApi.h"

class Agent;
struct AgentNotifyQueue;

void AgentNotifyInit(AgentNotifyQueue* queue);
void AgentNotifyFree(AgentNotifyQueue* queue);
// agent is not 0 and func not null; registering again replaces.
void AgentNotifyRegister(uint32_t agent, AgentNotifyFunc func, void* userValue);
void AgentNotifyUnregister(uint32_t agent);
// Queues kind for agent (and other, or null) with the callbacks and user values registered
// for their indices. Dropped when either is being removed. Fatal when agent's index has no
// callback.
void AgentNotifyPost(uint32_t kind, const Agent* agent, const Agent* other, uint32_t value);
// Delivers; a removal, once its callback returned, frees both objects of the agent.
void AgentNotifyRun(AgentNotifyQueue* queue);
bool AgentNotifyIsEmpty(const AgentNotifyQueue* queue);

struct AgentNotifyEntry {
    AgentNotifyFunc func;  // null: the index has no registration
    void* userValue;
};

struct AgentNotification {
    AgentNotifyFunc func;  // registered for the agent when posted
    AgentNotifyRecord record;
};

struct AgentNotifyQueue {
    uint32_t m_current = 0;  // the buffer posts go to
    Array<AgentNotifyEntry> m_registrations{21};
    Array<AgentNotification> m_buffers[2];
};
