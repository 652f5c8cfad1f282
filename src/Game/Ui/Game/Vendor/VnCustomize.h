// The item customisation page of the vendor frame (service kind 4): for a fixed price the NPC
// binds one of the player's items to the character. The page lists the customisable items and
// those already customised (greyed), shows the price and sends the customisation as one
// transaction; nothing shows as customised before the server's answer. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service record (VnServiceRecord of kind 4, whose value
// is the price in gold).
void VnCustomizeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A customisation entry: greyed and marked when customised; the detail variant shows the price.
void VnCustomizeItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_CUSTOMIZE_CHILD_EXIT = 0,
    VN_CUSTOMIZE_CHILD_CUSTOMIZE = 1,
    VN_CUSTOMIZE_CHILD_DETAIL = 2,
    VN_CUSTOMIZE_CHILD_INVENTORY = 3,
    VN_CUSTOMIZE_CHILD_HELP = 4,
    VN_CUSTOMIZE_CHILD_ERROR = 5,
};
enum : uint32_t {
    VN_CUSTOMIZE_ITEM_CHILD_GOLD = 4,
    VN_CUSTOMIZE_ITEM_CHILD_CUSTOMIZED = 5,
};
constexpr uint32_t VN_CUSTOMIZE_ITEM_MSG_SET_PRICE = 92;        // p1 = price
constexpr uint32_t VN_CUSTOMIZE_ITEM_NOTIFY_CUSTOMIZABLE = 10;  // p1 = 0 or 1
// Items of this data flag can be customised at all.
constexpr uint32_t VN_CUSTOMIZE_TYPE_FLAG = 0x2000000;
constexpr uint32_t VN_CUSTOMIZE_COLOR_DONE = 0xFFA0A0A0, VN_CUSTOMIZE_COLOR_OPEN = 0xFFF0F0F0;

// The inventory list's filter: nonzero hides what is neither customised nor customisable.
uint32_t VnCustomizeFilter(uint32_t itemId, uintptr_t user);
