// The gadget view (type AV_TYPE_GADGET). So far it keeps its gadget id and builds no model.
#pragma once

#include <cstdint>

#include "Game/AgentView/AvView.h"

class CGadgetData : public IAgentView::CAgentData {
public:
    CGadgetData(uint32_t agentId, uint32_t gadgetId) : CAgentData(agentId, AV_TYPE_GADGET), m_gadgetId(gadgetId) {}

    int GetSelectStyle(int selected, IAgentView::SelectStyle* out) override;
    int Animate(int skip, float elapsed, Array<HModel>* out) override;

    uint32_t m_gadgetId;
};

// Gadget and item views share the pulsing green ring.
int AvWorldObjectSelectStyle(int selected, IAgentView::SelectStyle* out);
