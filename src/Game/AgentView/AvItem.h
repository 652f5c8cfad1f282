// The view of an item lying in the world (type AV_TYPE_ITEM). So far it keeps its item id
// and reservation owner, and its label rule, and builds no model.
//
// An item may be reserved for one character (its owner): filters with
// AV_FILTER_NOT_RESERVED do not match it for anybody else, so what depends on the owner is
// evaluated again when the owner or the focus agent changes.
#pragma once

#include <cstdint>

#include "Game/AgentView/AvView.h"

constexpr uint32_t AV_FILTER_NOT_RESERVED = 0x1000000;

class CItemData : public IAgentView::CAgentData {
public:
    CItemData(uint32_t agentId, uint32_t itemId);

    int GetSelectStyle(int selected, IAgentView::SelectStyle* out) override;
    int Animate(int skip, float elapsed, Array<HModel>* out) override;
    int MatchFilter(uint32_t filterMask, float* outWeight) override;

    void SetOwner(uint32_t owner);
    // Reserved for a character in the world other than the focus agent.
    bool IsReservedForOther() const;
    // The label filters again, after the owner or the focus agent changed.
    void RefreshOwnerState();
    // Sets AV_FLAG_NO_COMPACT_LABEL from the item's data and its owner.
    void RefreshLabelFlag();
    // Starts its fall from the agent that dropped it (arc 1: along an arc).
    void Launch(uint32_t arc);

    uint32_t m_itemId;
    uint32_t m_owner = 0;
    uint32_t m_launchArc = 0;  // set once launched
};
