/*
 * Copies agent events into one of two buffers as they happen and hands them to callbacks later. A
 * post stores the callback and user value registered at that moment, so registering or
 * unregistering afterwards leaves queued events as they were. A run empties the buffer that posts
 * do not go to, swaps the two and does so once more if anything is waiting. Delivering a removal
 * ends with deleting the agent's body in each world.
 */
#include "Engine/Agent/AgNotify.h"

#include "Base/Rtl/Err.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"

namespace {

AgentNotifyQueue* QueueGet() { return &AgentContextGet()->notifyQueue; }

// The server-confirmed body of an index, or null.
const Agent* SyncAgent(uint32_t agent) {
    const Array<Agent*>& bodies = AgentContextGet()->world[WORLD_SYNC].agentArray;
    return agent < bodies.Count() ? bodies[agent] : nullptr;
}

AgentNotifyEntry RegistrationOf(const AgentNotifyQueue* queue, uint32_t agent) {
    if (agent >= queue->m_registrations.Count()) return {};
    return queue->m_registrations[agent];
}

// Both bodies of a removed agent go once its removal has been delivered.
void DestroyBoth(uint32_t agent) {
    AgentContext* context = AgentContextGet();
    for (AgentWorld& world : context->world) {
        Agent* agentPtr = world.agentArray[agent];
        ASSERT(agentPtr);
        delete agentPtr;
    }
}

}  // namespace

void AgentNotifyInit(AgentNotifyQueue* queue) {
    queue->m_current = 0;
    queue->m_registrations.Free();
    queue->m_registrations.SetChunk(21);
    for (Array<AgentNotification>& buffer : queue->m_buffers) {
        buffer.Free();
        buffer.SetChunk(7);
    }
}

void AgentNotifyFree(AgentNotifyQueue* queue) {
    // Events still queued are discarded without a callback, so a removal among them does not
    // delete its agent's bodies here.
    queue->m_registrations.Free();
    for (Array<AgentNotification>& buffer : queue->m_buffers) buffer.Free();
}

void AgentNotifyRegister(uint32_t agent, AgentNotifyFunc func, void* userValue) {
    ASSERT(agent);
    ASSERT(func);
    AgentNotifyQueue* queue = QueueGet();
    queue->m_registrations.GrowCount(agent, true);
    queue->m_registrations[agent] = {func, userValue};
}

void AgentNotifyUnregister(uint32_t agent) {
    ASSERT(agent);
    QueueGet()->m_registrations[agent] = {};
}

void AgentNotifyPost(uint32_t kind, const Agent* target, const Agent* other, uint32_t value) {
    ASSERT(target);
    // A removal is the last word on an agent: anything after it is dropped.
    const Agent* sync = SyncAgent(target->m_agent);
    // The removal event itself therefore has to be posted before the server-confirmed body starts
    // to report that it is being destroyed.
    if (sync && sync->IsDestroying()) return;
    if (other) {
        const Agent* otherSync = SyncAgent(other->m_agent);
        if (otherSync && otherSync->IsDestroying()) return;
    }
    AgentNotifyQueue* queue = QueueGet();
    AgentNotifyEntry entry = RegistrationOf(queue, target->m_agent);
    ASSERT(entry.func);
    AgentNotification* notification = queue->m_buffers[queue->m_current].New();
    notification->func = entry.func;
    notification->record = {kind, target->m_agent, target->m_agentDef, entry.userValue, 0, 0, nullptr, value};
    if (other) {
        notification->record.other = other->m_agent;
        notification->record.otherDef = other->m_agentDef;
        notification->record.otherUserValue = RegistrationOf(queue, other->m_agent).userValue;
    }
}

void AgentNotifyRun(AgentNotifyQueue* queue) {
    // With m_current 0, three posts in buffer 0 and none in buffer 1, pass 0 delivers nothing and
    // swaps; pass 1 delivers the three while new posts go to buffer 1. If there are any, the swap
    // after pass 1 makes buffer 1 the first one the next run delivers.
    for (uint32_t pass = 0; pass < 2; ++pass) {
        // Posts made meanwhile go to the current buffer, never to the one being delivered.
        Array<AgentNotification>& buffer = queue->m_buffers[queue->m_current ^ 1];
        for (uint32_t index = 0; index < buffer.Count(); ++index) {
            AgentNotification notification = buffer[index];
            notification.func(&notification.record);
            if (notification.record.kind == AGENT_NOTIFY_REMOVED) DestroyBoth(notification.record.agent);
        }
        buffer.SetCount(0);
        if (!queue->m_buffers[queue->m_current].Count()) return;
        queue->m_current ^= 1;
    }
}

bool AgentNotifyIsEmpty(const AgentNotifyQueue* queue) {
    // Both buffers count: what callbacks posted during a run's second pass sits in the non-current
    // one.
    return !queue->m_buffers[0].Count() && !queue->m_buffers[1].Count();
}
