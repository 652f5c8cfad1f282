// The trade client's context, requests and getters.
#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Trade/Cli/TradeCliInt.h"
#include "Net/Msg/Msg.h"

namespace {

// Sends {id, values...}; nothing without a game-server connection.
void TradeCliSend(std::initializer_list<uintptr_t> values) {
    MsgConn* conn = GcSrvGetConn();
    if (conn) MsgSendValues(conn, values.begin(), (uint32_t)values.size());
}

// Marks `code` pending and sends its message; 0 when a request is pending already.
uint32_t TradeCliSendRequest(uint32_t code, std::initializer_list<uintptr_t> message) {
    TradeCliContext* context = TradeCliGetContext();
    // One slot serves all request kinds. It is freed by an accepted or refused answer, by
    // TradeCliClose or by TradeCliReset.
    if (context->pendingRequest != TRADE_REQUEST_NONE) return 0;
    context->pendingRequest = code;
    TradeCliSend(message);
    return 1;
}

}  // namespace

TradeCliContext* TradeCliGetContext() {
    TradeCliContext* context = (TradeCliContext*)PropGetSlot(PROP_SLOT_TRADE);
    ASSERT_TEXT(context, "context");
    return context;
}

// Posts nothing, so callers announce the end first. Pair pointers handed out by the offer getters
// are invalid afterwards; the partner's name is kept.
void TradeCliClose(TradeCliContext* context) {
    context->flags = 0;
    context->pendingRequest = TRADE_REQUEST_NONE;
    context->argument1 = 0;
    context->argument2 = 0;
    context->own.Empty();
    context->partner.Empty();
}

// Must run before TradeCliClose empties the pairs. It posts once per pair, so an item offered in
// two pairs is announced twice.
void TradeCliPostOwnItemsRemoved(const TradeCliContext* context) {
    for (uint32_t i = 0; i < context->own.pairs.Count(); ++i) {
        uint32_t item = context->own.pairs[i].itemId;
        FrameBroadcastMsg(0x10000105, &item, nullptr);
    }
}

TradeCliContext* TradeCliCreate() { return new TradeCliContext; }

void TradeCliDestroy(TradeCliContext* context) {
    if (!context) return;
    // The name is a plain owned pointer that the context's destruction would not release, so it is
    // freed first.
    MemFree(context->partnerName);
    delete context;
}

void TradeCliReset() {
    TradeCliContext* context = TradeCliGetContext();
    context->flags = 0;
    context->pendingRequest = TRADE_REQUEST_NONE;
    context->argument1 = 0;
    context->own.Empty();
    context->partner.Empty();
}

// A result of 1 with a trade open means only that the request went out; TradeCliIsOpen stays 1
// until the trade is closed or reset.
uint32_t TradeCliCanTrade() {
    if (!(TradeCliGetContext()->flags & TRADE_FLAG_OPEN)) return 1;
    return TradeCliSendRequest(TRADE_REQUEST_CANCEL, {0x1});
}

uint32_t TradeCliSubmit() {
    if (!TradeCliSendRequest(TRADE_REQUEST_SUBMIT, {0x7})) return 0;
    // Raised without waiting for the answer and dropped again on refusal. Until the answer comes,
    // the pending submit keeps TradeCliAccept from sending.
    TradeCliGetContext()->flags |= TRADE_FLAG_SUBMITTED;
    return 1;
}

uint32_t TradeCliOfferItem(uint32_t itemId, uint32_t quantity) {
    if (!TradeCliSendRequest(TRADE_REQUEST_OFFER, {0x2, itemId, quantity})) return 0;
    TradeCliContext* context = TradeCliGetContext();
    // Stored only after the request was taken, so a call turned away cannot overwrite the
    // arguments of the one still pending. The accepted answer builds the pair from them.
    context->argument1 = itemId;
    context->argument2 = quantity;
    return 1;
}

uint32_t TradeCliAccept() {
    if (!(TradeCliGetContext()->flags & TRADE_FLAG_SUBMITTED)) return 0;
    return TradeCliSendRequest(TRADE_REQUEST_ACCEPT, {0x4});
}

uint32_t TradeCliRemoveItem(uint32_t itemId) {
    TradeCliContext* context = TradeCliGetContext();
    // The first pair with the id is chosen and its whole quantity sent. With {7,3} and {7,2}
    // offered, removing 7 sends {0x5, 7, 3}; once granted, {7,2} remains and needs a second
    // request.
    const TradeCliPair* found = nullptr;
    for (uint32_t i = 0; i < context->own.pairs.Count() && !found; ++i) {
        if (context->own.pairs[i].itemId == itemId) found = &context->own.pairs[i];
    }
    if (!found) return 0;
    uint32_t quantity = found->quantity;
    if (!TradeCliSendRequest(TRADE_REQUEST_REMOVE, {0x5, itemId, quantity})) return 0;
    context->argument1 = itemId;
    context->argument2 = quantity;
    return 1;
}

uint32_t TradeCliWithdraw() {
    if (!(TradeCliGetContext()->flags & TRADE_FLAG_AMOUNT)) return 0;
    return TradeCliSendRequest(TRADE_REQUEST_WITHDRAW, {0x6});
}

// The flag, not the number, marks an amount as set, so 0 counts too. After TradeCliSetAmount(100)
// the own offer still shows its old amount until the server accepts; a refusal clears the flag and
// permits another try.
uint32_t TradeCliSetAmount(uint32_t amount) {
    if (TradeCliGetContext()->flags & TRADE_FLAG_AMOUNT) return 0;
    if (!TradeCliSendRequest(TRADE_REQUEST_AMOUNT, {0x3, amount})) return 0;
    TradeCliContext* context = TradeCliGetContext();
    context->flags |= TRADE_FLAG_AMOUNT;
    context->argument1 = amount;
    return 1;
}

uint32_t TradeCliIsBusy() { return TradeCliGetContext()->pendingRequest != TRADE_REQUEST_NONE ? 1 : 0; }

// Returns the masked bit itself, which is 1 only because TRADE_FLAG_OPEN is 0x1.
uint32_t TradeCliIsOpen() { return TradeCliGetContext()->flags & TRADE_FLAG_OPEN; }

static void TradeCliGetOffer(const TradeCliOffer& offer, uint32_t* amount, uint32_t* count, const TradeCliPair** pairs) {
    *amount = offer.amount;
    *count = offer.pairs.Count();
    *pairs = offer.pairs.Ptr();
}

void TradeCliGetOwnOffer(uint32_t* amount, uint32_t* count, const TradeCliPair** pairs) {
    TradeCliGetOffer(TradeCliGetContext()->own, amount, count, pairs);
}

void TradeCliGetPartnerOffer(uint32_t* amount, uint32_t* count, const TradeCliPair** pairs) {
    TradeCliGetOffer(TradeCliGetContext()->partner, amount, count, pairs);
}

void TradeCliSetPartnerName(const char16_t* name) {
    TradeCliContext* context = TradeCliGetContext();
    // The old copy is freed before the new one is made, so name must not point into it.
    MemFree(context->partnerName);
    context->partnerName = name ? StrDup(name) : nullptr;
}

uint32_t TradeCliIsPartner(const char16_t* name) {
    const char16_t* partner = TradeCliGetContext()->partnerName;
    // A null on either side gives 0, so a null name does not match an unset partner.
    return partner && name && StrCmp(partner, name) == 0 ? 1 : 0;
}
