// View triggers: the agent views' timed events on the view clock (seconds since map start,
// advanced once per frame by AvTriggerUpdate). A trigger either tells its agent's view
// (CAgentData::OnTrigger) or calls its callback, once, at or after its due time; its record
// comes from a pool and goes back to it when it fires, is cancelled or the map ends.
// Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"
#include "Base/Rtl/PriQ.h"

// Trigger types of the ghosts; the character view's are its own.
constexpr uint32_t TRIGGER_TYPE_GHOST_DESTROY_FINAL = 11;
constexpr uint32_t TRIGGER_TYPE_GHOST_DESTROY_START = 12;
constexpr uint32_t TRIGGER_TYPE_SEQUENCE_CHANGE = 17;

namespace IAgentView {

class CTrigger;
typedef void (*TriggerProc)(CTrigger* trigger);

class CTrigger {
public:
    CTrigger() = default;
    ~CTrigger();
    CTrigger(const CTrigger&) = delete;
    CTrigger& operator=(const CTrigger&) = delete;

    CPriLink<PriQKeyMinFloat> m_queueLink;  // its key is the due time
    CLink m_ownerLink;                      // in a list kept by the trigger's owner
    uint32_t m_agentId = 0;
    uint32_t m_firing = 0;
    uint32_t m_type = 0;
    TriggerProc m_callback = nullptr;
    uintptr_t m_value = 0;
    void* m_owner = nullptr;
    // Queued character actions waiting on this trigger; emptied, never freed, with it.
    CListBase m_dependents;

    float DueTime() const { return m_queueLink.m_priority; }
};

}  // namespace IAgentView

void AvTriggerInit();
IAgentView::CTrigger* AvTriggerCreateForAgent(uint32_t type, float delay, uintptr_t value, void* owner,
                                              uint32_t agentId);
IAgentView::CTrigger* AvTriggerCreateWithCallback(uint32_t type, float delay, uintptr_t value, void* owner,
                                                  IAgentView::TriggerProc callback);
void AvTriggerFire(IAgentView::CTrigger* trigger);
// A trigger being fired stays until its firing ends.
void AvTriggerCancel(IAgentView::CTrigger* trigger);
void AvTriggerUpdate(float elapsed);
// Map end: every pending trigger is dropped without firing and the pool freed.
void AvTriggerDestroyAll();
double AvTriggerGetClock();
uint32_t AvTriggerPendingCount();
