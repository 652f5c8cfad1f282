// Agent timer queues: each agent world has a clock (u32 ms, compared by signed difference,
// so it may wrap) and a queue of timer nodes ordered by due time, then by tie value.
// Every agent is such a node, and game modules derive their own timers from it (the
// server-confirmed world's queue serves theirs). Advancing a clock fires the due nodes in
// order and delivers the queued notifications before every step, so game code sees all
// events of one instant before time moves on. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/PriQ.h"

class AgentTimerNode;
struct AgentTimerQueue;

// --- Game timers -------------------------------------------------------------------------
// targetMs is a time of the named world's clock (AgentGetTime for the server-confirmed
// one), not before it. A queued node moves to its new place in the queue it is in; a free
// node joins the named world's queue.

void AgentTimerSetSync(AgentTimerNode* node, uint32_t targetMs);
void AgentTimerSetPredicted(AgentTimerNode* node, uint32_t targetMs);

// --- Queues (the engine's own) -------------------------------------------------------------

void AgentTimerQueueInit(AgentTimerQueue* queue);
// Moves the clock on by elapsedMs (fatal when negative as a signed value, or when called
// from inside an advance). Returns ms from the new time to the earliest node left, or -1
// when none is left. One advance fires at most AGENT_TIMER_MAX_REPS nodes at one instant:
// then it returns 0, and the next advance fires the rest before it spends the time this one
// could not (logged once per such wait).
int32_t AgentTimerQueueAdvance(AgentTimerQueue* queue, uint32_t elapsedMs);
// Sets the clock; every queued target moves by the same amount, so nothing falls due.
void AgentTimerQueueSetTime(AgentTimerQueue* queue, uint32_t time);
// Queues a free node at its target, which must not lie behind the clock. Returns the delay
// from now.
int32_t AgentTimerQueueInsert(AgentTimerQueue* queue, AgentTimerNode* node);
// Takes every node out (they are not freed) and frees the heap.
void AgentTimerQueueFree(AgentTimerQueue* queue);

// --- Records -----------------------------------------------------------------------------

// The base of every timer. OnTimer runs when the node falls due, with the clock at its
// target and the node still queued: it must move its target forward or unlink. Destroying a
// queued node takes it out of its queue.
class AgentTimerNode {
public:
    explicit AgentTimerNode(uint32_t tie = 0) : m_link(PriQTimeTie{0, tie}) {}
    virtual ~AgentTimerNode() = default;
    AgentTimerNode(const AgentTimerNode&) = delete;
    AgentTimerNode& operator=(const AgentTimerNode&) = delete;
    virtual void OnTimer() = 0;

    bool IsLinked() const { return m_link.IsLinked(); }
    uint32_t GetTargetMs() const { return m_link.m_priority.time; }
    // Takes the node out of its queue; a free node stays free.
    void Unlink() {
        if (m_link.m_owner) m_link.m_owner->RemoveAt(m_link.m_index);
    }

    // {target ms, tie value}: nodes due at one instant fire by ascending tie value.
    CPriLink<PriQKeyTimeTie> m_link;
};

constexpr uint32_t AGENT_TIMER_ERROR_REPS = 0xC00;        // firings at one instant that mark a burst
constexpr uint32_t AGENT_TIMER_MAX_REPS = 0x1000;         // the most firings at one instant in one advance
constexpr uint32_t AGENT_TIMER_MAX_OWED_MS = 0x7FFFFFFF;  // the most time a waiting queue keeps owed

struct AgentTimerQueue {
    uint32_t GetTime() const { return m_time; }

    uint32_t m_advancing = 0;
    uint32_t m_errorRepsAtTime = 0;  // 1 once AGENT_TIMER_ERROR_REPS nodes fired at this instant
    uint32_t m_timeSet = 0;          // 1 once the time was set from outside
    PriQ<AgentTimerNode, PriQKeyTimeTie> m_queue;
    uint32_t m_time = 0;
    uint32_t m_waiting = 0;  // 1 while nodes due now wait for the next advance
    uint32_t m_owedMs = 0;   // elapsed time the waiting advance could not spend yet
};
