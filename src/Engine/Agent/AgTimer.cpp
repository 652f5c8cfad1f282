#include "Engine/Agent/AgTimer.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgInt.h"

namespace {

void TimerSet(AgentTimerNode* node, uint32_t targetMs, uint32_t world) {
    if (CPriQ<PriQKeyTimeTie>* owner = node->m_link.m_owner) {
        owner->RemoveAt(node->m_link.m_index);
        node->m_link.m_priority.time = targetMs;
        owner->InsertNode(node);
        return;
    }
    node->m_link.m_priority.time = targetMs;
    AgentTimerQueueInsert(&AgentContextGet()->world[world].timerQueue, node);
}

}  // namespace

void AgentTimerSetSync(AgentTimerNode* node, uint32_t targetMs) { TimerSet(node, targetMs, WORLD_SYNC); }

void AgentTimerSetPredicted(AgentTimerNode* node, uint32_t targetMs) { TimerSet(node, targetMs, WORLD_PREDICTED); }

void AgentTimerQueueInit(AgentTimerQueue* queue) {
    ASSERT_TEXT(queue->m_queue.m_linkOffset == LINK_OFFSET_UNINIT, "m_linkOffset == LINK_OFFSET_UNINIT");
    queue->m_queue.SetLinkOffset(LINK_OFFSET(AgentTimerNode, m_link));
    queue->m_advancing = 0;
    queue->m_errorRepsAtTime = 0;
    queue->m_timeSet = 0;
    queue->m_time = 0;
}

int32_t AgentTimerQueueAdvance(AgentTimerQueue* queue, uint32_t elapsedMs) {
    ASSERT((int)elapsedMs >= 0);
    ASSERT_TEXT(!queue->m_advancing, "!m_advancing");
    queue->m_advancing = 1;
    AgentContext* context = AgentContextGet();
    uint32_t repsAtTime = 0;
    // Time a previous advance could not spend because firings at one instant waited.
    uint32_t remaining = elapsedMs + queue->m_owedMs;
    queue->m_owedMs = 0;
    AgentTimerNode* pending = nullptr;
    bool waiting = false;
    for (;;) {
        // Game code sees every event of one instant before anything else happens.
        AgentNotifyRun(&context->notifyQueue);
        AgentTimerNode* node = queue->m_queue.Root();
        if (!node) {
            if (AgentUpdateDispatch(context)) continue;
            break;
        }
        ASSERT_TEXT(node->IsLinked(), "IsLinked()");
        uint32_t delay = node->GetTargetMs() - queue->m_time;
        if (!delay) {
            // The server can make thousands of nodes fall due together (item assignments,
            // agents sharing an event block). One advance fires a bounded number of them; the
            // rest fire in the next advance, before time moves on, so a node still runs with
            // the clock at its target and a node that never moves on cannot hang the game.
            if (repsAtTime + 1 >= AGENT_TIMER_MAX_REPS) {
                waiting = true;
                break;
            }
            ++repsAtTime;
            queue->m_errorRepsAtTime = repsAtTime >= AGENT_TIMER_ERROR_REPS;
            node->OnTimer();
            continue;
        }
        ASSERT((int)delay >= 0);
        if (AgentUpdateDispatch(context)) continue;
        if (delay > remaining) {
            pending = node;
            break;
        }
        queue->m_time += delay;
        repsAtTime = 0;
        remaining -= delay;
        node->OnTimer();
    }
    if (waiting) {
        if (!queue->m_waiting) {
            LogMsgA(LOG_ERROR, "AgTimer: %u timers fell due at %u ms; the rest fire in the next advance", repsAtTime,
                    queue->m_time);
        }
        queue->m_waiting = 1;
        // Saturates: a clock so far behind has stopped meaning anything anyway.
        queue->m_owedMs = remaining <= AGENT_TIMER_MAX_OWED_MS ? remaining : AGENT_TIMER_MAX_OWED_MS;
        queue->m_advancing = 0;
        return 0;
    }
    queue->m_waiting = 0;
    if (remaining) {
        queue->m_time += remaining;
        queue->m_errorRepsAtTime = 0;
    }
    queue->m_advancing = 0;
    if (!pending) return -1;
    ASSERT_TEXT(pending->IsLinked(), "IsLinked()");
    uint32_t delay = pending->GetTargetMs() - queue->m_time;
    ASSERT(delay);
    return (int32_t)delay;
}

void AgentTimerQueueSetTime(AgentTimerQueue* queue, uint32_t time) {
    // Targets compare by signed difference, so moving all of them by one amount keeps the
    // heap in order.
    uint32_t shift = time - queue->m_time;
    for (uint32_t index = 0; index < queue->m_queue.Count(); ++index)
        queue->m_queue.LinkOf(queue->m_queue.NodeAt(index))->m_priority.time += shift;
    // Time 0 means "none" to the nodes: one that landed on it falls due a millisecond later.
    for (uint32_t index = 0; index < queue->m_queue.Count(); ++index) {
        void* node = queue->m_queue.NodeAt(index);
        PriQTimeTie priority = queue->m_queue.LinkOf(node)->m_priority;
        if (priority.time) continue;
        priority.time = 1;
        queue->m_queue.SetPriorityOf(node, priority);
        index = (uint32_t)-1;  // the heap moved: look again from the top
    }
    queue->m_time = time;
    queue->m_timeSet = 1;
    queue->m_owedMs = 0;  // the clock now follows the time given, not the time it fell behind
}

int32_t AgentTimerQueueInsert(AgentTimerQueue* queue, AgentTimerNode* timer) {
    queue->m_queue.Insert(timer);
    ASSERT_TEXT(timer->IsLinked(), "IsLinked()");
    uint32_t delay = timer->GetTargetMs() - queue->m_time;
    ASSERT_TEXT((int32_t)delay >= 0, "(int)(timer->GetTargetMs() - m_time) >= 0");
    // A node may join the current instant even after a burst of firings there: an agent or
    // item the server describes can be due now, and the advance bounds its firings itself.
    return (int32_t)delay;
}

void AgentTimerQueueFree(AgentTimerQueue* queue) { queue->m_queue.Clear(); }
