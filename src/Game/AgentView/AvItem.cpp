#include "Game/AgentView/AvItem.h"

#include "Game/AgentView/AvGadget.h"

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
