// The merchant's buy page of the vendor frame (service kind 1): the merchant's goods in a list,
// the selected one in a detail box with a quantity and its price, the carried gold, and Buy and
// Exit. A buy is one transaction with the server; nothing shows as bought before its answer,
// and Buy stays disabled while one is awaited. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

// The page; its create parameter is the service offer (CharCliNoteCombat of kind 1: words[0]
// the price factor's float bits, words[1] the number of goods, list their item ids).
void VnBuyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A buy entry (a vendor item entry with its price and, in the detail variant, a quantity).
void VnBuyItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_BUY_CHILD_BUY = 0,
    VN_BUY_CHILD_EXIT = 1,
    VN_BUY_CHILD_LIST = 2,
    VN_BUY_CHILD_GOLD = 3,
    VN_BUY_CHILD_DETAIL = 4,
    VN_BUY_CHILD_HELP = 5,
    VN_BUY_CHILD_GOLD_LABEL = 6,
    VN_BUY_CHILD_ERROR = 7,
};
enum : uint32_t {
    VN_BUY_ITEM_CHILD_GOLD = 4,
    VN_BUY_ITEM_CHILD_QUANTITY = 5,
};
// An entry's notifications: 10 p1 = affordable (detail variant), 11 p2 -> float: the price
// factor (1.0 when nobody answers).
constexpr uint32_t VN_BUY_ITEM_NOTIFY_AFFORDABLE = 10, VN_BUY_ITEM_NOTIFY_PRICE_FACTOR = 11;
