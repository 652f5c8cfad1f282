#include "Game/AgentView/AvItem.h"

#include "Engine/Agent/AgApi.h"
#include "Game/AgentView/AvGadget.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Item/ItemData.h"

CItemData::CItemData(uint32_t agentId, uint32_t itemId) : CAgentData(agentId, AV_TYPE_ITEM), m_itemId(itemId) {
    RefreshLabelFlag();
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
    RefreshOwnerState();
}

void CItemData::RefreshOwnerState() {
    AvManagerRefreshFilters(this);
    RefreshLabelFlag();
}

// An item whose data asks for no compact label, or one reserved for somebody else, always
// shows its full label.
void CItemData::RefreshLabelFlag() {
    bool dataWantsFull = ItemCliValidate(m_itemId) && (ItemCliGetData(m_itemId)->flags & ITEM_FLAG_NO_COMPACT_LABEL);
    bool ownedByOther = m_owner && m_owner != AvGetFocusAgent();
    SetFlag(AV_FLAG_NO_COMPACT_LABEL, dataWantsFull || ownedByOther);
}
