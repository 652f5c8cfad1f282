// A trade cart: one side's offered items in a trade, seven item slots over a summary that
// names them. The trade window makes two: the partner's, read-only and veiled, which it fills
// by message, and the player's, into which the player drops items from the bags and from
// which the player takes them back by double click or by dragging them out. The cart keeps
// only the picture: it tells its parent what the player added or took out, and the parent
// asks the trade client and confirms (message 86) or drops the addition again (88).
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmTradeCartProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A cart slot, pushed over the item image control.
void GmTradeCartSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t TRADE_CART_SLOTS = 7;
constexpr uint32_t TRADE_CART_STYLE_DISABLED = 0x1000;
constexpr uint32_t DRAG_TYPE_TRADE_ITEM = 7;  // an item dragged out of a cart; payload the item id

// p1 of GM_TRADE_CART_MSG_ADD and of both notifications.
struct GmTradeCartItem {
    uint32_t itemId;
    uint32_t quantity;
};

enum : uint32_t {
    GM_TRADE_CART_MSG_ADD = 85,         // p1 -> GmTradeCartItem: a partner's or confirmed item, no notification
    GM_TRADE_CART_MSG_CONFIRM = 86,     // the player's last addition stays
    GM_TRADE_CART_MSG_CLEAR = 87,       // every item out, last slot first, each notified 8
    GM_TRADE_CART_MSG_DROP_LAST = 88,   // the last filled slot out, no notification (a refused addition)
    GM_TRADE_CART_MSG_DISABLE = 89,     // p1 disabled
    GM_TRADE_CART_MSG_LOCK = 90,        // p1 locked: nothing can be removed
    GM_TRADE_CART_MSG_GET_COUNT = 91,   // p2 -> u32: filled slots
    GM_TRADE_CART_MSG_GET_ITEM = 92,    // p1 slot, p2 -> GmTradeCartItem (0, 0 when empty)
    GM_TRADE_CART_MSG_IS_DISABLED = 93, // p2 -> u32
};

enum : uint32_t {
    GM_TRADE_CART_NOTIFY_ADDED = 7,    // p1 -> GmTradeCartItem: the player added it
    GM_TRADE_CART_NOTIFY_REMOVED = 8,  // p1 -> GmTradeCartItem: it was taken out
};

enum : uint32_t {
    GM_TRADE_CART_CHILD_SUMMARY = 0,
    GM_TRADE_CART_CHILD_LIST = 1,
    GM_TRADE_CART_CHILD_SPLIT = 2,
};

// A slot's questions to its cart (through the list; the answer goes to p2 -> u32).
enum : uint32_t {
    GM_TRADE_SLOT_NOTIFY_DISABLED = 7,  // answer: the cart is disabled
    GM_TRADE_SLOT_NOTIFY_ACCEPTS = 8,   // p1 = item: answer 1 when the cart does not hold it yet
    GM_TRADE_SLOT_NOTIFY_TAKE = 9,      // p1 = dropped item (added), or 0: take this slot's item out
};
