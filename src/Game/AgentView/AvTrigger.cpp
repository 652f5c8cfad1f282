/*
 * Keeps a priority queue of pooled triggers ordered by absolute due time and fires them from the
 * root while they are due. Creation stamps clock plus delay as the key and queues the record;
 * AvTriggerUpdate advances the clock and hands each due root to AvTriggerFire, which delivers and
 * then destroys it. Clock, pool and queue live in one static shared by all functions here.
 */
#include "Game/AgentView/AvTrigger.h"

#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Pool.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvView.h"

using IAgentView::CTrigger;

namespace {

struct TriggerState {
    TriggerState() : queue(LINK_OFFSET(CTrigger, m_queueLink)) {}

    // Held as a double so that many small frame steps add up without float rounding; it is
    // narrowed only when compared or stamped.
    double clock = 0;
    Pool pool;
    PriQ<CTrigger, PriQKeyMinFloat> queue;
};

TriggerState s_triggers;

CTrigger* Create(uint32_t type, float delay, uintptr_t value, void* owner) {
    void* memory = PoolAlloc(&s_triggers.pool, sizeof(CTrigger), "CTrigger");
    CTrigger* trigger = new (memory) CTrigger;
    trigger->m_type = type;
    trigger->m_value = value;
    trigger->m_owner = owner;
    trigger->m_queueLink.m_priority = (float)s_triggers.clock + delay;
    s_triggers.queue.Insert(trigger);
    return trigger;
}

// The destructor takes it off the queue and its owner's list and empties its dependents.
void Destroy(CTrigger* trigger) {
    trigger->~CTrigger();
    PoolFree(&s_triggers.pool, trigger, sizeof(CTrigger));
}

}  // namespace

IAgentView::CTrigger::~CTrigger() { m_dependents.UnlinkAll(); }

void AvTriggerInit() { s_triggers.clock = 0; }

CTrigger* AvTriggerCreateForAgent(uint32_t type, float delay, uintptr_t value, void* owner, uint32_t agentId) {
    CTrigger* trigger = Create(type, delay, value, owner);
    trigger->m_agentId = agentId;
    return trigger;
}

CTrigger* AvTriggerCreateWithCallback(uint32_t type, float delay, uintptr_t value, void* owner,
                                      IAgentView::TriggerProc callback) {
    CTrigger* trigger = Create(type, delay, value, owner);
    trigger->m_callback = callback;
    return trigger;
}

void AvTriggerFire(CTrigger* trigger) {
    // Set before the handler runs, so that an AvTriggerCancel from inside it only unlinks the
    // record and the Destroy below stays the single one.
    trigger->m_firing = 1;
    if (trigger->m_agentId) {
        if (IAgentView::CAgentData* view = ManagerFindAgent(trigger->m_agentId)) view->OnTrigger(trigger);
    } else if (trigger->m_callback) {
        trigger->m_callback(trigger);
    }
    Destroy(trigger);
}

void AvTriggerCancel(CTrigger* trigger) {
    if (trigger->m_queueLink.IsLinked()) s_triggers.queue.RemoveNode(trigger);
    trigger->m_ownerLink.Unlink();
    if (!trigger->m_firing) Destroy(trigger);
}

void AvTriggerUpdate(float elapsed) {
    s_triggers.clock += elapsed;
    // The root is read afresh on each pass, so a trigger that a handler creates with zero delay
    // fires within this same update.
    while (CTrigger* trigger = s_triggers.queue.Root()) {
        if (trigger->DueTime() > (float)s_triggers.clock) break;
        AvTriggerFire(trigger);
    }
}

void AvTriggerDestroyAll() {
    while (CTrigger* trigger = s_triggers.queue.Root()) Destroy(trigger);
    // The destructors have to run before the pool goes, because they unlink the records from
    // owners' lists.
    s_triggers.queue.Clear();
    PoolDestroy(&s_triggers.pool, "CTrigger");
}

double AvTriggerGetClock() { return s_triggers.clock; }
uint32_t AvTriggerPendingCount() { return s_triggers.queue.Count(); }
