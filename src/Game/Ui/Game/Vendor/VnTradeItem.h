// The entries of the trader's quote pages: a vendor item entry with the price of one batch,
// which rows show as "unknown" until the trader has priced the item. The sell entry also says
// how many batches its stack makes, in the warning colour when it makes none.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void VnTradeBuyItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void VnTradeSellItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_TRADE_ITEM_CHILD_GOLD = 4,
    VN_TRADE_ITEM_CHILD_GOLD_LABEL = 5,
    VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN = 6,
    VN_TRADE_ITEM_CHILD_QUANTITY = 7,  // sell entries only
};
constexpr uint32_t VN_TRADE_ITEM_MSG_SET_PRICE = 92;  // p1 = price (0: unknown)
constexpr uint32_t VN_TRADE_ITEM_MSG_SET_BATCH = 93;  // p1 = batch size (sell entries)
constexpr uint32_t VN_TRADE_COLOR_SHORT = 0xFFFC423B, VN_TRADE_COLOR_BATCHES = 0xFFFFEAB8;
