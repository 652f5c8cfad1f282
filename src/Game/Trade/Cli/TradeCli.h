// The trade client: a player-to-player trade, kept in slot 22 of the game's event context and
// fed by the trade protocol. At most one request of the local player awaits the server's
// answer; every change is announced as a UI notification. Game thread only.
#pragma once

#include <cstdint>

struct TradeCliContext;
struct GameMsgTable;

// The context of slot 22: created when the game's event context is created (with it current)
// and freed when it is destroyed (null: nothing). Never null while the context lives.
TradeCliContext* TradeCliCreate();
void TradeCliDestroy(TradeCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* TradeCliGetMsgTable();

// Ends a trade when play ends (the mission client): flags, the pending request and both offers
// are cleared; the partner's name stays. Posts nothing.
void TradeCliReset();

// The notifications the client posts, by name.
constexpr uint32_t UI_MSG_TRADE_ITEM_ADDED = 0x10000104;    // {item}: it went into the own offer
constexpr uint32_t UI_MSG_TRADE_ITEM_REMOVED = 0x10000105;  // {item}: it left the own offer
constexpr uint32_t UI_MSG_TRADE_ENDED = 0x10000162;              // the session ended without exchange
constexpr uint32_t UI_MSG_TRADE_PARTNER_SUBMITTED = 0x10000163;  // the partner's offer is submitted
constexpr uint32_t UI_MSG_TRADE_COMPLETED = 0x10000164;          // offers readable while it is delivered
constexpr uint32_t UI_MSG_TRADE_OPENED = 0x10000165;             // {incoming, partner player}
constexpr uint32_t UI_MSG_TRADE_PARTNER_NOTICE = 0x10000166;
constexpr uint32_t UI_MSG_TRADE_PARTNER_CHANGED = 0x10000167;    // the partner's offer was withdrawn
constexpr uint32_t UI_MSG_TRADE_FINALIZING = 0x10000168;
constexpr uint32_t UI_MSG_TRADE_PARTNER_COUNT = 0x10000169;      // {items in the partner's offer}
constexpr uint32_t UI_MSG_TRADE_REQUEST_FAILED = 0x1000016A;     // the pending request was refused
constexpr uint32_t UI_MSG_TRADE_REQUEST_DONE = 0x1000016B;       // the pending request succeeded

// --- Requests --------------------------------------------------------------------------------
// Each returns 1 when it sent its message and 0 when a request is pending or its precondition
// fails (nothing is sent then). The answer comes as server message 0x1.

// Asks to leave an open trade (0x1); 1 at once, sending nothing, when no trade is open.
uint32_t TradeCliCanTrade();
uint32_t TradeCliSubmit();                                      // 0x7
uint32_t TradeCliOfferItem(uint32_t itemId, uint32_t quantity);  // 0x2
uint32_t TradeCliAccept();                                      // 0x4: needs a submitted offer
uint32_t TradeCliRemoveItem(uint32_t itemId);                   // 0x5: the item must be offered
uint32_t TradeCliWithdraw();                                    // 0x6: needs an amount set
uint32_t TradeCliSetAmount(uint32_t amount);                    // 0x3: not twice

// --- State -----------------------------------------------------------------------------------

struct TradeCliPair {
    uint32_t itemId;
    uint32_t quantity;
};

// 1 while a request awaits its answer.
uint32_t TradeCliIsBusy();
// 1 while a trade is open.
uint32_t TradeCliIsOpen();
// An offer: its amount, its pair count and its pairs (valid until the offer changes).
void TradeCliGetOwnOffer(uint32_t* amount, uint32_t* count, const TradeCliPair** pairs);
void TradeCliGetPartnerOffer(uint32_t* amount, uint32_t* count, const TradeCliPair** pairs);
// Copies the partner's name, or forgets it (null).
void TradeCliSetPartnerName(const char16_t* name);
// 1 when a partner name is set and equals name exactly.
uint32_t TradeCliIsPartner(const char16_t* name);

// Pending request codes (TradeCliContext::pendingRequest).
enum TradeCliRequestCode : uint32_t {
    TRADE_REQUEST_NONE = 0,
    TRADE_REQUEST_CANCEL = 1,
    TRADE_REQUEST_SUBMIT = 2,
    TRADE_REQUEST_OFFER = 3,
    TRADE_REQUEST_ACCEPT = 4,
    TRADE_REQUEST_REMOVE = 5,
    TRADE_REQUEST_WITHDRAW = 6,
    TRADE_REQUEST_AMOUNT = 7,
    TRADE_REQUESTS
};
