#include "Game/Account/Cli/AcctCli.h"

#include "Game/Msg/GameMsg.h"

// The account protocol: receive 0x0f-0x1d, nothing sent.
// Every received message goes to the least handler, which logs it, until the module's own
// handler takes its row.

namespace {

using namespace GameMsgCode;

bool AcctCliRecvLeast(const void* record, void*);

// clang-format off
const uint32_t R_0F[] = {0x0f, U16, U16, U16};
const uint32_t R_10[] = {0x10, U8};
const uint32_t R_11[] = {0x11, U16};
const uint32_t R_12[] = {0x12, U16};
// No layout is known for 0x13-0x15: they are taken as the bare id until one is learnt.
const uint32_t R_13[] = {0x13};
const uint32_t R_14[] = {0x14};
const uint32_t R_15[] = {0x15};
const uint32_t R_16[] = {0x16, STR(122)};
const uint32_t R_17[] = {0x17, U8, U8, U32, U32, U8};
const uint32_t R_18[] = {0x18, WORDS(8), VAR};
const uint32_t R_19[] = {0x19, U16, U8, ARRAY(64), U32};
const uint32_t R_1A[] = {0x1a, U16, ARRAY(64), U32};
const uint32_t R_1B[] = {0x1b};
const uint32_t R_1C[] = {0x1c, U16, U8};
const uint32_t R_1D[] = {0x1d, WORDS(128), VAR};

const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_0F, AcctCliRecvLeast),
    GAME_MSG_RECV(R_10, AcctCliRecvLeast),
    GAME_MSG_RECV(R_11, AcctCliRecvLeast),
    GAME_MSG_RECV(R_12, AcctCliRecvLeast),
    GAME_MSG_RECV(R_13, AcctCliRecvLeast),
    GAME_MSG_RECV(R_14, AcctCliRecvLeast),
    GAME_MSG_RECV(R_15, AcctCliRecvLeast),
    GAME_MSG_RECV(R_16, AcctCliRecvLeast),
    GAME_MSG_RECV(R_17, AcctCliRecvLeast),
    GAME_MSG_RECV(R_18, AcctCliRecvLeast),
    GAME_MSG_RECV(R_19, AcctCliRecvLeast),
    GAME_MSG_RECV(R_1A, AcctCliRecvLeast),
    GAME_MSG_RECV(R_1B, AcctCliRecvLeast),
    GAME_MSG_RECV(R_1C, AcctCliRecvLeast),
    GAME_MSG_RECV(R_1D, AcctCliRecvLeast),
};
// clang-format on

const GameMsgTable TABLE = {u"AcctCli", nullptr, 0, RECV, arrsize(RECV)};

bool AcctCliRecvLeast(const void* record, void*) { return GameMsgDrop(&TABLE, record); }

}  // namespace

const GameMsgTable* AcctCliGetMsgTable() { return &TABLE; }
