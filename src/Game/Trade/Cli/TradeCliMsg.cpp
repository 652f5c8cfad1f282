/*
 * Handles the trade messages from the game server and lays out the protocol's fields in both
 * directions. A request of the local player waits in the context's pendingRequest with its
 * arguments; message 0x1 settles it, applying those arguments to the own offer or undoing a flag
 * raised on sending. The remaining messages open the trade, report the partner's offer or end the
 * session. Where a trade ends, the broadcasts come before TradeCliClose, because closing empties
 * offers that listeners may still read.
 */
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Msg/GameMsgReader.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Trade/Cli/TradeCliInt.h"
#include "Net/Msg/Msg.h"

// The trade protocol: send 0x00-0x07, receive 0x00-0x09, and the server's answers to the
// pending request (0x1).

namespace {

using namespace GameMsgCode;

// The partner's offer grows by one pair a message: far past any trade window, a server
// cannot grow it without end.
constexpr uint32_t TRADE_PARTNER_PAIRS_MAX = 1024;
constexpr uint32_t TRADE_STATUS_OFFER_COUNT = 0;

enum TradeCliStatus : uint32_t {
    TRADE_STATUS_ACCEPTED = 0,
    TRADE_STATUS_REFUSED = 1,
    TRADE_STATUS_OVER = 2,
    TRADE_STATUS_NOTICE = 3,
};

// The address passed is that of a parameter, good only while the broadcast runs; a listener that
// needs the value later must copy it.
void TradeCliPost(uint32_t code, uint32_t value) { FrameBroadcastMsg(code, &value, nullptr); }

void TradeCliPostPair(uint32_t code, uint32_t first, uint32_t second) {
    uint32_t payload[2] = {first, second};
    FrameBroadcastMsg(code, payload, nullptr);
}

// Serves messages 0x00 and 0x05, told apart by the code in the record's first four bytes. With
// value 7, 0x00 sends back {0x0, 7} and posts {1, 7}, while 0x05 sends nothing and posts {0, 7}.
bool TradeCliRecvOpen(const void* record, void*) {
    CGameMsgReader in(record);
    uint32_t value = in.U32();
    uint32_t id = ByteLoadLe32(record);
    TradeCliGetContext()->flags |= TRADE_FLAG_OPEN;
    if (id == 0x0) {
        // The server's open request is answered at once with its own value.
        MsgConn* conn = GcSrvGetConn();
        const uintptr_t echo[] = {0x0, value};
        if (conn) MsgSendValues(conn, echo, 2);
    }
    TradeCliPostPair(0x10000165, id == 0x0 ? 1 : 0, value);
    return true;
}

// Settles the pending request as granted. Items and amounts enter the own offer only here, from
// the arguments saved on sending. Cancel and submit need no case: the submit flag is already set,
// and the trade stays open until it is closed separately.
void TradeCliAnswerAccepted(TradeCliContext* context) {
    switch (context->pendingRequest) {
        case TRADE_REQUEST_OFFER: {
            context->own.pairs.Add({context->argument1, context->argument2});
            TradeCliPost(0x10000104, context->argument1);
            break;
        }
        // Another accept now needs a new submit, and an amount may be set again.
        case TRADE_REQUEST_ACCEPT: context->flags &= ~(TRADE_FLAG_AMOUNT | TRADE_FLAG_SUBMITTED); break;
        case TRADE_REQUEST_REMOVE: {
            Array<TradeCliPair>& pairs = context->own.pairs;
            for (uint32_t i = 0; i < pairs.Count(); ++i) {
                // Both fields must match, because one item id can stand in several pairs. With
                // pairs {5,1}, {7,3}, {8,2} and arguments 7 and 3, index 1 matches, {8,2} moves
                // down to it and the count falls from 3 to 2.
                if (pairs[i].itemId != context->argument1 || pairs[i].quantity != context->argument2) continue;
                // Later pairs move down: the window shows them in offer order.
                for (uint32_t j = i + 1; j < pairs.Count(); ++j) pairs[j - 1] = pairs[j];
                pairs.SetCount(pairs.Count() - 1);
                TradeCliPost(0x10000105, context->argument1);
                break;
            }
            break;
        }
        case TRADE_REQUEST_WITHDRAW: context->flags &= ~TRADE_FLAG_AMOUNT; break;
        case TRADE_REQUEST_AMOUNT: context->own.amount = context->argument1; break;
        default: break;
    }
    context->argument1 = 0;
    context->argument2 = 0;
    // Cleared before the broadcast, so a listener can send its next request from the notification;
    // during the item posts above a request still returns 0.
    context->pendingRequest = TRADE_REQUEST_NONE;
    FrameBroadcastMsg(0x1000016b, nullptr, nullptr);
}

// Undoes what was set ahead of the answer: submit and amount raise their flags on sending, while
// the own offer is still untouched. A refused accept or withdraw keeps the flag it needs, so it
// can be asked again.
void TradeCliAnswerRefused(TradeCliContext* context) {
    switch (context->pendingRequest) {
        case TRADE_REQUEST_SUBMIT: context->flags &= ~TRADE_FLAG_SUBMITTED; break;
        case TRADE_REQUEST_OFFER:
        case TRADE_REQUEST_REMOVE:
            context->argument1 = 0;
            context->argument2 = 0;
            break;
        case TRADE_REQUEST_AMOUNT:
            context->argument1 = 0;
            context->flags &= ~TRADE_FLAG_AMOUNT;
            break;
        default: break;
    }
    context->pendingRequest = TRADE_REQUEST_NONE;
    FrameBroadcastMsg(0x1000016a, nullptr, nullptr);
}

bool TradeCliRecvStatus(const void* record, void*) {
    TradeCliContext* context = TradeCliGetContext();
    if (!(context->flags & TRADE_FLAG_OPEN)) return true;
    switch (CGameMsgReader(record).U32()) {
        case TRADE_STATUS_ACCEPTED: TradeCliAnswerAccepted(context); break;
        case TRADE_STATUS_REFUSED: TradeCliAnswerRefused(context); break;
        case TRADE_STATUS_OVER:
            TradeCliPostOwnItemsRemoved(context);
            FrameBroadcastMsg(0x10000162, nullptr, nullptr);
            TradeCliClose(context);
            break;
        case TRADE_STATUS_NOTICE: FrameBroadcastMsg(0x10000168, nullptr, nullptr); break;
        default: break;
    }
    return true;
}

bool TradeCliRecvCount(const void* record, void*) {
    CGameMsgReader in(record);
    uint32_t status = in.U32();
    uint32_t value = in.U32();
    if (status != TRADE_STATUS_OFFER_COUNT) {
        LogMsg(LOG_ERROR, u"TradeCliRecv02: status %u is not the offer count (value %u)", status, value);
        return false;
    }
    TradeCliPost(0x10000169, value);
    return true;
}

bool TradeCliRecvAmount(const void* record, void*) {
    TradeCliGetContext()->partner.amount = CGameMsgReader(record).U32();
    FrameBroadcastMsg(0x10000163, nullptr, nullptr);
    return true;
}

// Appends without looking for the same item, so repeated messages for one id make separate pairs.
// Once 1024 pairs are held, the next is logged and dropped.
bool TradeCliRecvItem(const void* record, void*) {
    CGameMsgReader in(record);
    uint32_t item = in.U32();
    uint32_t quantity = in.U32();
    Array<TradeCliPair>& pairs = TradeCliGetContext()->partner.pairs;
    if (pairs.Count() >= TRADE_PARTNER_PAIRS_MAX) {
        LogMsg(LOG_ERROR, u"TradeCliRecv04: item %u past the partner's %u offered items", item, pairs.Count());
        return false;
    }
    pairs.Add({item, quantity});
    return true;
}

bool TradeCliRecvSubmitted(const void*, void*) {
    FrameBroadcastMsg(0x10000166, nullptr, nullptr);
    return true;
}

bool TradeCliRecvPartnerReset(const void* record, void*) {
    TradeCliContext* context = TradeCliGetContext();
    context->partner.Empty();
    // Message 0x7 also takes back the own submission, so TradeCliAccept returns 0 until the next
    // submit; 0x8 leaves it standing.
    if (ByteLoadLe32(record) == 0x7) context->flags &= ~TRADE_FLAG_SUBMITTED;
    FrameBroadcastMsg(0x10000167, nullptr, nullptr);
    return true;
}

bool TradeCliRecvCancel(const void*, void*) {
    TradeCliContext* context = TradeCliGetContext();
    TradeCliPostOwnItemsRemoved(context);
    FrameBroadcastMsg(0x10000164, nullptr, nullptr);
    TradeCliClose(context);
    return true;
}

// clang-format off
const uint32_t S_00[] = {0x00, U32};
const uint32_t S_01[] = {0x01};
const uint32_t S_02[] = {0x02, U32, U8};
const uint32_t S_03[] = {0x03, U32};
const uint32_t S_04[] = {0x04};
const uint32_t S_05[] = {0x05, U32, U8};
const uint32_t S_06[] = {0x06};
const uint32_t S_07[] = {0x07};

const uint32_t R_00[] = {0x00, U32};
const uint32_t R_05[] = {0x05, U32};
const uint32_t R_01[] = {0x01, U8};
const uint32_t R_02[] = {0x02, U8, U32};
const uint32_t R_03[] = {0x03, U32};
const uint32_t R_04[] = {0x04, U32, U8};
const uint32_t R_06[] = {0x06};
const uint32_t R_07[] = {0x07};
const uint32_t R_08[] = {0x08};
const uint32_t R_09[] = {0x09};

// A request's value list must follow its row here, code first and then the fields in order: {0x5,
// itemId, quantity} fills S_05, where the quantity is a U8.
const MsgSendDef SEND[] = {
    GAME_MSG_SEND(S_00),
    GAME_MSG_SEND(S_01),
    GAME_MSG_SEND(S_02),
    GAME_MSG_SEND(S_03),
    GAME_MSG_SEND(S_04),
    GAME_MSG_SEND(S_05),
    GAME_MSG_SEND(S_06),
    GAME_MSG_SEND(S_07),
};
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_00, TradeCliRecvOpen),
    GAME_MSG_RECV(R_05, TradeCliRecvOpen),
    GAME_MSG_RECV(R_01, TradeCliRecvStatus),
    GAME_MSG_RECV(R_02, TradeCliRecvCount),
    GAME_MSG_RECV(R_03, TradeCliRecvAmount),
    GAME_MSG_RECV(R_04, TradeCliRecvItem),
    GAME_MSG_RECV(R_06, TradeCliRecvSubmitted),
    GAME_MSG_RECV(R_07, TradeCliRecvPartnerReset),
    GAME_MSG_RECV(R_08, TradeCliRecvPartnerReset),
    GAME_MSG_RECV(R_09, TradeCliRecvCancel),
};
// clang-format on

const GameMsgTable TABLE = {u"TradeCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

}  // namespace

const GameMsgTable* TradeCliGetMsgTable() { return &TABLE; }
