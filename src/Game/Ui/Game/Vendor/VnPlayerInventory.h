// The player's own items for the vendor pages that take one (selling, trader sell quotes,
// customisation): the equipped items and each bag's items in groups under headers, the carried
// gold and the bag buttons that show or hide a bag's group. The owning page chooses which items
// appear (a filter), the entry class that draws them, and hears the selection. The list follows
// the item client's bag notifications. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Nonzero hides the item.
typedef uint32_t (*VnInventoryFilter)(uint32_t itemId, uintptr_t user);

struct VnPlayerInventoryParams {
    uint32_t bagSelectStyle;
    VnInventoryFilter filter;  // null: every item shows
    uintptr_t user;
    FrameProc entryProc;  // a vendor item entry class
};

void VnPlayerInventoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_INVENTORY_CHILD_BAGS = 0,
    VN_INVENTORY_CHILD_GOLD = 1,
    VN_INVENTORY_CHILD_LIST = 2,
    VN_INVENTORY_CHILD_GOLD_LABEL = 3,
};
enum : uint32_t {
    VN_INVENTORY_MSG_GET_FRAME = 85,  // p1 = item id, p2 -> u32 its entry frame (0: none)
    VN_INVENTORY_MSG_IS_SHOWN = 86,   // p1 = item id, p2 -> u32
};
// To the owner: 7 p1 = item id double-clicked; 8 p1 = item id added; 9 p1 -> the newly selected
// item id, or null when nothing is selected.
constexpr uint32_t VN_INVENTORY_NOTIFY_ACTIVATE = 7, VN_INVENTORY_NOTIFY_ADDED = 8, VN_INVENTORY_NOTIFY_SELECTED = 9;

// The item client's bag notifications ({owner, item id, bag slot} and {owner, item id}).
constexpr uint32_t UI_MSG_VENDOR_BAG_ITEM_ADDED = 0x100000ee, UI_MSG_VENDOR_ITEM_EQUIPPED = 0x100000ef;
constexpr uint32_t UI_MSG_VENDOR_BAG_ITEM_REMOVED = 0x100000f1, UI_MSG_VENDOR_ITEM_UNEQUIPPED = 0x100000f2;

uint32_t VnPlayerInventoryGetFrame(uint32_t frameId, uint32_t itemId);
