// Inside the trade client: the context of slot 22. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Game/Trade/Cli/TradeCli.h"

constexpr uint32_t TRADE_FLAG_OPEN = 0x1;
constexpr uint32_t TRADE_FLAG_AMOUNT = 0x2;     // set by the amount request, needed to withdraw
constexpr uint32_t TRADE_FLAG_SUBMITTED = 0x4;  // set by the submit request, needed to accept

struct TradeCliOffer {
    uint32_t amount = 0;
    Array<TradeCliPair> pairs{32};

    void Empty() {
        amount = 0;
        pairs.Free();
    }
};

struct TradeCliContext {
    uint32_t flags = 0;
    uint32_t pendingRequest = TRADE_REQUEST_NONE;
    uint32_t argument1 = 0;
    uint32_t argument2 = 0;
    TradeCliOffer own;
    TradeCliOffer partner;
    char16_t* partnerName = nullptr;  // owned
};

TradeCliContext* TradeCliGetContext();
// Closes the trade: flags, the pending request and its arguments, both offers.
void TradeCliClose(TradeCliContext* context);
// 0x10000105 {item id} for every item of the own offer.
void TradeCliPostOwnItemsRemoved(const TradeCliContext* context);
