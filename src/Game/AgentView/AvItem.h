// The view of an item lying in the world (type AV_TYPE_ITEM). So far it keeps its item id
// and reservation owner and builds no model.
#pragma once

#include <cstdint>

#include "Game/AgentView/AvView.h"

class CItemData : public IAgentView::CAgentData {
public:
    CItemData(uint32_t agentId, uint32_t itemId);

    int GetSelectStyle(int selected, IAgentView::SelectStyle* out) override;
    int Animate(int skip, float elapsed, Array<HModel>* out) override;

    uint32_t m_itemId;
    uint32_t m_owner = 0;
};
