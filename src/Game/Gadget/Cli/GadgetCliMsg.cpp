#include "Game/Gadget/Cli/GadgetCli.h"

#include "Game/Msg/GameMsg.h"

// The gadget protocol: receive 0x107-0x115, nothing sent.
// Every received message goes to the least handler, which logs it, until the module's own
// handler takes its row.

namespace {

using namespace GameMsgCode;

bool GadgetCliRecvLeast(const void* record, void*);

// clang-format off
const uint32_t R_107[] = {0x107, ID, U32, U32, U8, STR(32)};
const uint32_t R_108[] = {0x108, ID};
const uint32_t R_109[] = {0x109, U32, STR(122)};
const uint32_t R_10A[] = {0x10a, U8, STR(122), U32, U16};
const uint32_t R_10B[] = {0x10b, STR(122)};
const uint32_t R_10C[] = {0x10c, U32};
const uint32_t R_10D[] = {0x10d, U32};
const uint32_t R_10E[] = {0x10e, U16, U8, U32};
const uint32_t R_10F[] = {0x10f, U16, U8};
const uint32_t R_110[] = {0x110, U16, U32};
const uint32_t R_111[] = {0x111, U16, U32, U32};
const uint32_t R_112[] = {0x112, U32, U8};
const uint32_t R_113[] = {0x113, U32, STR(32)};
const uint32_t R_114[] = {0x114, U32, U32};
const uint32_t R_115[] = {0x115, U32, U32};

const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_107, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_108, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_109, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_10A, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_10B, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_10C, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_10D, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_10E, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_10F, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_110, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_111, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_112, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_113, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_114, GadgetCliRecvLeast),
    GAME_MSG_RECV(R_115, GadgetCliRecvLeast),
};
// clang-format on

const GameMsgTable TABLE = {u"GadgetCli", nullptr, 0, RECV, arrsize(RECV)};

bool GadgetCliRecvLeast(const void* record, void*) { return GameMsgDrop(&TABLE, record); }

}  // namespace

const GameMsgTable* GadgetCliGetMsgTable() { return &TABLE; }
