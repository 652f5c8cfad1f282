// The gadget view (type AV_TYPE_GADGET): chests, levers, traps and siege devices. It shows the
// gadget's model, plays its idle, open and launch sequences, launches projectiles at the launch
// sequence's execute point and releases the items that come out of it when it opens. Its
// queued actions (codes 11 and 12) wait on its own triggers. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvTrigger.h"
#include "Game/AgentView/AvView.h"

constexpr uint32_t GADGET_SEQ_IDLE = 0x36F05E31;
constexpr uint32_t GADGET_SEQ_OPEN = 0x35E6AE29;
constexpr uint32_t GADGET_SEQ_LAUNCH = 0x6EBF21C4;
constexpr uint32_t GADGET_POINT_LAUNCH = 0x884E;
constexpr uint32_t GADGET_LAYER = 3;
constexpr uint32_t GADGET_FLAG_OPEN = 0x8000;
constexpr uint32_t GADGET_FLAG_UNTARGETABLE = 0x20000;
constexpr uint32_t GADGET_TRIGGER_OPENED = 0;
constexpr uint32_t GADGET_TRIGGER_LANDED = 14;
constexpr uint32_t GADGET_TRIGGER_EXECUTE = 15;

class CGadgetData : public IAgentView::CAgentData {
public:
    CGadgetData(uint32_t agentId, uint32_t gadgetId);
    ~CGadgetData() override;

    int GetSelectStyle(int selected, IAgentView::SelectStyle* out) override;
    void GetNameText(IAgentView::NameText* name, IAgentView::NameText* secondary) override;
    void FlushQueue() override;
    int Animate(int skip, float elapsed, Array<HModel>* out) override;
    int MatchFilter(uint32_t filterMask, float* outWeight) override;
    void OnTrigger(IAgentView::CTrigger* trigger) override;

    void Open(uint32_t modeBits);
    void Close(uint32_t modeBits);
    void Launch();
    void QueueProjectile(const AvPosition* target, float flightSeconds, uint32_t effect, uint32_t key);
    void QueueCallback(uint32_t callback, uint32_t value);
    void SetTeamColour(uint32_t colourId);
    void SetPartyColours(uint32_t partyKey);
    void SetUntargetable(bool on);

    uint32_t m_gadgetId;
    uint32_t m_gadgetFlags = 0;
    List<ActionChar> m_actionQueue;
    List<IAgentView::CTrigger> m_triggerList;

private:
    IAgentView::CTrigger* AddTrigger(uint32_t type, float delay, uintptr_t value, bool entered);
    IAgentView::CTrigger* FirstTriggerOrNew(uint32_t type);
    ActionChar* NewAction(uint32_t code, IAgentView::CTrigger* trigger);
    void FreeAction(ActionChar* action);
    void ReleaseDrops();
    void LaunchParked(IAgentView::CTrigger* trigger);
    void LandParked(IAgentView::CTrigger* trigger);
};

// Gadget and item views share the pulsing green ring.
int AvWorldObjectSelectStyle(int selected, IAgentView::SelectStyle* out);

// The gadget drop table: an item agent that will come out of a gadget agent when it opens.
void AvGadgetAddDrop(uint32_t itemAgent, uint32_t gadgetAgent);
uint32_t AvGadgetDropCount();
// Frees the table (the views stop).
void AvGadgetDropsFree();
