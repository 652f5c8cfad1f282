#include "Game/Trade/Cli/TradeCli.h"

#include "Game/Msg/GameMsg.h"

// The trade protocol: send 0x00-0x07, receive 0x00-0x09.
// Every received message goes to the least handler, which logs it, until the module's own
// handler takes its row.

namespace {

using namespace GameMsgCode;

bool TradeCliRecvLeast(const void* record, void*);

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
    GAME_MSG_RECV(R_00, TradeCliRecvLeast),
    GAME_MSG_RECV(R_05, TradeCliRecvLeast),
    GAME_MSG_RECV(R_01, TradeCliRecvLeast),
    GAME_MSG_RECV(R_02, TradeCliRecvLeast),
    GAME_MSG_RECV(R_03, TradeCliRecvLeast),
    GAME_MSG_RECV(R_04, TradeCliRecvLeast),
    GAME_MSG_RECV(R_06, TradeCliRecvLeast),
    GAME_MSG_RECV(R_07, TradeCliRecvLeast),
    GAME_MSG_RECV(R_08, TradeCliRecvLeast),
    GAME_MSG_RECV(R_09, TradeCliRecvLeast),
};
// clang-format on

const GameMsgTable TABLE = {u"TradeCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

bool TradeCliRecvLeast(const void* record, void*) { return GameMsgDrop(&TABLE, record); }

}  // namespace

const GameMsgTable* TradeCliGetMsgTable() { return &TABLE; }
