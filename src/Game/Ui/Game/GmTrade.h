// The trade window (the game view's floating dialog "DlgTrade"), made with {incoming, partner
// player}: the partner's offer above the player's own, and a small state machine over the
// trade client. Every request is one transaction: the window runs one at a time, keeps its
// controls disabled while it runs and settles it on the trade client's answer. Items taken
// back from a submitted or accepted offer wait in a queue until the offer is open again.
// Nothing is shown as traded before the server answered. Interactive thread only.
//
// The trade client names some requests otherwise; by message number:
//   accept (7)          TradeCliSubmit       cancel accept (4)  TradeCliAccept
//   submit offer (3)    TradeCliSetAmount    revoke item (5)    TradeCliRemoveItem
//   change offer (6)    TradeCliWithdraw     request cancel (1) TradeCliCanTrade
//   the player's offer  TradeCliGetOwnOffer
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

void GmTradeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Places the window's children in a client area of width x height, or only measures them;
// the size they need.
MathVec2 GmTradePlace(uint32_t frame, float width, float height, bool measure);

// The create parameter.
struct GmTradeParams {
    uint32_t incoming;  // non-zero when the partner asked
    uint32_t partnerPlayer;
};

enum : uint32_t {
    TRADE_STATE_NONE = 0,  // the prompt of an incoming request
    TRADE_STATE_EDITING = 1,
    TRADE_STATE_SUBMITTED = 2,
    TRADE_STATE_ACCEPTED = 3,
    TRADE_STATE_FINALIZING = 4,
    TRADE_STATE_CLOSING = 5,
};

enum : uint32_t {
    TRADE_TRANSACT_NONE = 0,
    TRADE_TRANSACT_CANCEL = 1,
    TRADE_TRANSACT_ACCEPT = 2,
    TRADE_TRANSACT_UNACCEPT = 3,
    TRADE_TRANSACT_ADD_ITEM = 4,
    TRADE_TRANSACT_REVOKE_ITEM = 5,
    TRADE_TRANSACT_SUBMIT = 6,
    TRADE_TRANSACT_CHANGE = 7,
};

enum : uint32_t {
    GM_TRADE_CHILD_BTN_MODIFY = 0,
    GM_TRADE_CHILD_BTN_CANCEL = 1,
    GM_TRADE_CHILD_BTN_ACCEPT = 2,
    GM_TRADE_CHILD_TXT_PARTNER_OFFER = 3,
    GM_TRADE_CHILD_TXT_PARTNER_MODIFYING = 4,
    GM_TRADE_CHILD_TXT_WARN_MODIFIED = 5,
    GM_TRADE_CHILD_TXT_PLAYER_OFFER = 6,
    GM_TRADE_CHILD_CART_PARTNER = 7,
    GM_TRADE_CHILD_CART_PLAYER = 8,
    GM_TRADE_CHILD_GOLD_PARTNER = 9,
    GM_TRADE_CHILD_GOLD_EDIT_PLAYER = 10,
    GM_TRADE_CHILD_WARNING = 11,
    GM_TRADE_CHILD_TXT_PROMPT = 12,
    GM_TRADE_CHILD_BTN_DECLINE = 13,
    GM_TRADE_CHILD_BTN_VIEW = 14,
};

enum : uint32_t {
    GM_TRADE_MSG_VIEW = 85,         // presses the prompt's View button, if any
    GM_TRADE_MSG_IS_TRADING = 86,   // p2 -> u32: 1 past the prompt
    GM_TRADE_MSG_GET_PARTNER = 87,  // p2 -> u32: the partner player
    GM_TRADE_MSG_GET_STATE = 88,    // p2 -> u32[2]: the state and the pending transaction
};

enum : uint32_t {
    GM_TRADE_NOTIFY_CLOSED = 7,    // the window closes after a trade had begun
    GM_TRADE_NOTIFY_ACCEPTED = 8,  // the player took up an incoming request
};

constexpr uint32_t GM_TRADE_WARN_FLAG = 0x40000000;  // item-data flag: asks before accepting
