// The merchant's sell page of the vendor frame (service kind 11): the player picks one of their
// own items, sees its sale value and how many of a stack to sell, and sells it in one
// transaction. An equipped, customised or otherwise precious item is confirmed first. Nothing
// shows as sold before the server's answer, and Sell stays disabled while one is awaited.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service record (VnServiceRecord, kind 11).
void VnSellProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A sell entry (a vendor item entry with its sale value; a quantity in the detail variant).
void VnSellItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_SELL_CHILD_EXIT = 0,
    VN_SELL_CHILD_SELL = 1,
    VN_SELL_CHILD_DETAIL = 2,
    VN_SELL_CHILD_INVENTORY = 3,
    VN_SELL_CHILD_HELP = 4,
    VN_SELL_CHILD_ERROR = 5,
    VN_SELL_CHILD_CONFIRM = 6,
};
enum : uint32_t {
    VN_SELL_ITEM_CHILD_GOLD = 4,
    VN_SELL_ITEM_CHILD_COUNT = 5,
    VN_SELL_ITEM_CHILD_QUANTITY = 6,
};
// Items whose data flags have one of these bits are confirmed before they are sold.
constexpr uint32_t VN_SELL_CONFIRM_FLAGS = 0x20010;
