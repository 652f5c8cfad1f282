// Delayed item events on one agent-engine timer: an owner schedules events by id with a delay
// and a parameter and hears Fire when each falls due, or Removed when a pending one is taken
// back. The engine timer is always armed for the earliest pending event, so any number of
// events cost one entry of the engine's queue (the server-confirmed world's clock). Game
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Agent/AgTimer.h"

class ItemTimer : public AgentTimerNode {
public:
    ItemTimer() = default;
    // Destruction reports every pending event through Removed. A base destructor cannot reach
    // an override, so each class that derives from this one calls ItemTimerRemoveAll in its
    // own destructor; this one frees what an owner left and takes the engine timer back.
    ~ItemTimer() override;

    // The event fell due. The owner may destroy the timer inside.
    virtual void Fire(uint32_t eventId, uint32_t parameter) = 0;
    // A pending event was removed.
    virtual void Removed(uint32_t, uint32_t) {}

    // The wake-up: one event fires per call (fatal, "node", when none is pending).
    void OnTimer() override;

    struct Node {
        uint32_t due;
        uint32_t eventId;
        uint32_t parameter;
        Node* next;
    };
    Node* m_first = nullptr;
};

// A delay of 0 fires at once, during the call, and keeps nothing. Otherwise the event falls
// due at the agent time now + delayMs, after every pending event due earlier and before
// those due at the same time or later (equal times fire newest first).
void ItemTimerAdd(ItemTimer* timer, uint32_t eventId, uint32_t delayMs, uint32_t parameter);
// Takes back the first pending event with the id and reports it through Removed; nothing
// when none is pending. The last one taken leaves the engine's queue.
void ItemTimerRemove(ItemTimer* timer, uint32_t eventId);
// Reports every pending event through Removed, first first, and frees them.
void ItemTimerRemoveAll(ItemTimer* timer);
