// The trader's sell page of the vendor frame (service kind 13): the player's items the trader
// deals in, each with the price the trader last named for a batch of it, and a sale made at a
// quote asked for the selected item and held until it is used or cancelled. The prices are asked
// for as items are listed, in requests of at most 16 ids. Nothing shows as sold before the
// server's answer. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service offer (CharCliNoteCombat of kind 13: words[0]
// the trader kind, words[1] the batch size).
void VnTradeSellProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_TRADE_SELL_CHILD_BACKGROUND = 0,
    VN_TRADE_SELL_CHILD_EXIT = 1,
    VN_TRADE_SELL_CHILD_REQUEST = 2,
    VN_TRADE_SELL_CHILD_SELL = 3,
    VN_TRADE_SELL_CHILD_ERROR = 4,
    VN_TRADE_SELL_CHILD_DETAIL = 5,
    VN_TRADE_SELL_CHILD_INVENTORY = 6,
    VN_TRADE_SELL_CHILD_HELP = 7,
    VN_TRADE_SELL_CHILD_HELP_QUOTE = 8,
};

// The inventory list's filter by trader kind (the user value): nonzero hides the item. A kind
// the page does not know shows nothing.
uint32_t VnTradeSellFilter(uint32_t itemId, uintptr_t traderKind);
