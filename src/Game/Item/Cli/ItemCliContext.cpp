// The context of slot 16: its creation, the reset at the end of every game-server connection
// and its destruction; the notification and refusal helpers every part uses.
#include <cstdarg>
#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Game/Item/Cli/ItemCliInt.h"

ItemCliContext* ItemCliGetContext() {
    ItemCliContext* context = (ItemCliContext*)PropGetSlot(PROP_SLOT_ITEM);
    ASSERT_TEXT(context, "context");
    return context;
}

bool ItemCliRefuse(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    LogMsgA(LOG_ERROR, "ItemCli: %s", text);
    return false;
}

void ItemCliPost(uint32_t code, uint32_t count, const uint32_t* words) {
    uint32_t payload[8] = {};
    ASSERT(count <= 8);
    for (uint32_t i = 0; i < count; ++i) payload[i] = words[i];
    FrameBroadcastMsg(code, count ? payload : nullptr, nullptr);
}

ItemCliContext* ItemCliContextCreate() {
    ItemCliContext* context = new ItemCliContext;
    context->names = ItemNameInit();
    AgentRegisterDef(TV_AGENTDEF_ITEM, ItemCliAgentFactory);
    return context;
}

namespace {

void ItemCliResetContext(ItemCliContext* context) {
    while (!context->inventories.empty()) ItemCliInventoryDestroy(context, context->inventories.begin()->second);
    for (ItemCliBag* bag : context->bagTable) {
        if (!bag) continue;
        for (ItemCliItem* item : bag->slots) {
            if (!item) continue;
            item->internalFlags &= ~ITEM_FLAG_INTERNAL_INVENTORY;
            item->holdingBag = nullptr;
            item->slot = 0;
        }
        ItemCliBagRelease(context, bag);
    }
    context->bagTable.clear();
    context->freeBagIndexes.clear();
    while (!context->items.empty()) ItemCliItemFree(context, context->items.begin()->second);
    ItemCliFileClear(context);
    ItemCliMarketClear(context);
}

}  // namespace

void ItemCliReset() { ItemCliResetContext(ItemCliGetContext()); }

void ItemCliContextDestroy(ItemCliContext* context) {
    if (!context) return;
    ItemCliResetContext(context);
    ItemNameFree(context->names);
    delete context;
}

void ItemCliSetFileNotify() { ItemCliGetContext()->fileNotify = true; }
