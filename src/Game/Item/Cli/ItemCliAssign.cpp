// Loot assignment: an item that lies on the ground for one player for a while, with a timer
// per item that ends it; and the items on the ground as agents of their own definition.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Item/Cli/ItemCliInt.h"

namespace {

// What the engine keeps per ground-item agent.
struct ItemCliGroundItem {
    uint32_t agent;
    uint32_t item;
};

void ItemCliDestroyTimer(ItemCliContext* context, uint32_t item) {
    auto found = context->assignments.find(item);
    if (found == context->assignments.end()) return;
    ItemCliAssignTimer* timer = found->second;
    context->assignments.erase(found);
    delete timer;
}

void ItemCliAgentNotify(const AgentNotifyRecord* record) {
    ItemCliGroundItem* ground = (ItemCliGroundItem*)record->userValue;
    ItemCliContext* context = ItemCliGetContext();
    ItemCliItem* item = ItemCliFind(context, ground->item);
    if (record->kind == AGENT_NOTIFY_CREATED) {
        ground->agent = record->agent;
        if (!item) {
            // The server made an agent for an item it never described: nothing to show.
            LogMsgA(LOG_ERROR, "ItemCli: ground agent %u names item %u, which does not exist", record->agent,
                    ground->item);
            return;
        }
        item->agent = record->agent;
        AvItemCreate(record->agent, item->id);
        if (item->IsAssigned()) {
            auto found = context->assignments.find(item->id);
            ASSERT_TEXT(found != context->assignments.end(), "ptr");
            AvItemAssign(record->agent, found->second->m_agent);
        }
    } else if (record->kind == AGENT_NOTIFY_REMOVED) {
        if (item && item->agent == record->agent) item->agent = 0;
        AvItemRemove(record->agent);
        delete ground;
    }
}

}  // namespace

void ItemCliAssignTimer::Fire(uint32_t eventId, uint32_t) {
    ItemCliContext* context = ItemCliGetContext();
    ItemCliItem* item = ItemCliFind(context, m_item);
    ASSERT_TEXT(item, "item");
    ASSERT_TEXT(item->IsAssigned(), "item->IsAssigned()");
    if (item->agent) AvItemAssign(item->agent, 0);
    item->internalFlags &= ~ITEM_FLAG_INTERNAL_ASSIGNED;
    ItemTimerRemove(this, eventId);
    ItemCliDestroyTimer(context, m_item);  // this timer
}

void ItemCliAssign(ItemCliContext* context, ItemCliItem* item, uint32_t agent, uint32_t ms) {
    if (item->IsAssigned()) ItemCliUnassign(context, item);
    item->internalFlags |= ITEM_FLAG_INTERNAL_ASSIGNED;
    ItemCliAssignTimer*& timer = context->assignments[item->id];
    if (!timer) timer = new ItemCliAssignTimer(item->id);
    timer->m_agent = agent;
    ItemTimerAdd(timer, 0, ms, 0);  // a zero delay ends the assignment at once
}

void ItemCliUnassign(ItemCliContext* context, ItemCliItem* item) {
    if (!item->IsAssigned()) return;
    ItemCliDestroyTimer(context, item->id);
    if (item->agent) AvItemAssign(item->agent, 0);
    item->internalFlags &= ~ITEM_FLAG_INTERNAL_ASSIGNED;
}

void ItemCliAgentFactory(uint32_t agent, uint32_t itemId, uint32_t serverData, AgentNotifyFunc* notify,
                         void** userValue, float*, uint32_t*) {
    if (serverData) LogMsgA(LOG_ERROR, "ItemCli: ground agent %u came with server data %u", agent, serverData);
    *notify = ItemCliAgentNotify;
    *userValue = new ItemCliGroundItem{0, itemId};
}

uint32_t ItemCliGetAgentItemId(uint32_t agent) {
    uint32_t def = 0;
    void* user = nullptr;
    uint32_t result = AgentGetOwner(agent, &def, &user);
    ASSERT_TEXT(result, "result");
    ASSERT_TEXT(def == TV_AGENTDEF_ITEM, "def == TV_AGENTDEF_ITEM");
    ASSERT_TEXT(user, "ptr");
    return ((const ItemCliGroundItem*)user)->item;
}
