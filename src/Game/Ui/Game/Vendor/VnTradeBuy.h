// The trader's buy page of the vendor frame (service kind 12): a trader's prices move, so the
// list shows the last known price of each good, and a purchase is made at a quote asked for one
// good and held until it is used or cancelled. A trader of kind 257 also filters its goods by
// profession. Nothing shows as bought before the server's answer. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service offer (CharCliNoteCombat of kind 12: words[0]
// the trader kind, words[1] the batch size).
void VnTradeBuyProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_TRADE_BUY_CHILD_BACKGROUND = 0,
    VN_TRADE_BUY_CHILD_BUY = 1,
    VN_TRADE_BUY_CHILD_EXIT = 2,
    VN_TRADE_BUY_CHILD_PROFESSION_FIRST = 3,
    VN_TRADE_BUY_CHILD_PROFESSION_LAST = 13,
    VN_TRADE_BUY_CHILD_REQUEST = 14,
    VN_TRADE_BUY_CHILD_ERROR = 15,
    VN_TRADE_BUY_CHILD_GOLD = 16,
    VN_TRADE_BUY_CHILD_DETAIL = 17,
    VN_TRADE_BUY_CHILD_LIST = 18,
    VN_TRADE_BUY_CHILD_GOLD_LABEL = 19,
    VN_TRADE_BUY_CHILD_HELP = 20,
    VN_TRADE_BUY_CHILD_HELP_QUOTE = 21,
};

// The trader kinds the pages know of.
constexpr uint32_t VN_TRADER_KIND_PROFESSIONS = 257, VN_TRADER_KIND_HELP = 14;
