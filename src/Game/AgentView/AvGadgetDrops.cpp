// The gadget drop table: items that come out of a gadget when it opens, as {item agent,
// gadget agent} pairs. The item client adds them before the gadget opens.
#include "Game/AgentView/AvGadget.h"

#include "Base/Rtl/Array.h"
#include "Game/AgentView/AvItem.h"
#include "Game/AgentView/AvManager.h"

namespace {

struct Drop {
    uint32_t item;
    uint32_t gadget;
};
Array<Drop> s_drops;

}  // namespace

void AvGadgetAddDrop(uint32_t itemAgent, uint32_t gadgetAgent) { s_drops.Add({itemAgent, gadgetAgent}); }

uint32_t AvGadgetDropCount() { return s_drops.Count(); }

void AvGadgetDropsFree() { s_drops.Free(); }

// Every pair of this gadget starts its item's arc; the last pair moves into a freed slot.
void CGadgetData::ReleaseDrops() {
    uint32_t i = 0;
    while (i < s_drops.Count()) {
        if (s_drops[i].gadget != m_agentId) {
            ++i;
            continue;
        }
        if (CItemData* item = (CItemData*)AvFindItem(s_drops[i].item)) item->Launch(1);
        s_drops[i] = s_drops[s_drops.Count() - 1];
        s_drops.SetCount(s_drops.Count() - 1);
    }
}
