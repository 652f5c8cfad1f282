#include "Game/AgentView/AvItem.h"

#include "Engine/Agent/AgApi.h"
#include "Game/AgentView/AvGadget.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvSelect.h"

CItemData::CItemData(uint32_t agentId, uint32_t itemId) : CAgentData(agentId, AV_TYPE_ITEM), m_itemId(itemId) {
    m_flags |= AV_FLAG_NO_COMPACT_LABEL;
}

int CItemData::GetSelectStyle(int selected, IAgentView::SelectStyle* out) {
    return AvWorldObjectSelectStyle(selected, out);
}

int CItemData::Animate(int skip, float, Array<HModel>*) {
    if (!skip) FadeByDistance();
    return 0;
}

int CItemData::MatchFilter(uint32_t filterMask, float* outWeight) {
    if (outWeight) *outWeight = 0;
    if (!(filterMask & m_type)) return 0;
    if ((filterMask & AV_FILTER_NOT_RESERVED) && IsReservedForOther()) return 0;
    return 1;
}

bool CItemData::IsReservedForOther() const {
    return m_owner && m_owner != AvGetFocusAgent() && AgentIsValid(m_owner);
}

void CItemData::SetOwner(uint32_t owner) {
    if (owner == m_owner) return;
    m_owner = owner;
    AvSelectRefresh(m_agentId);  // its ring's colour follows the owner
    RefreshOwnerState();
}

void CItemData::RefreshOwnerState() { AvManagerRefreshFilters(this); }
