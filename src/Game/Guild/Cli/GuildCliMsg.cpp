#include "Game/Guild/Cli/GuildCli.h"

#include "Game/Msg/GameMsg.h"

// The guild protocol: send 0xb3-0xbf, receive 0x116-0x134.
// Every received message goes to the least handler, which logs it, until the module's own
// handler takes its row.

namespace {

using namespace GameMsgCode;

bool GuildCliRecvLeast(const void* record, void*);

// clang-format off
const uint32_t S_B3[] = {0xb3, U32, STR(20)};
const uint32_t S_B4[] = {0xb4, U32, STR(20)};
const uint32_t S_B5[] = {0xb5, U32, STR(32), U8};
const uint32_t S_B6[] = {0xb6, U32, BYTES(16), U8};
const uint32_t S_B7[] = {0xb7, U32, BYTES(16), U8};
const uint32_t S_B8[] = {0xb8, U32, STR(20)};
const uint32_t S_B9[] = {0xb9, U32, U16};
const uint32_t S_BA[] = {0xba, U32, STR(20)};
const uint32_t S_BB[] = {0xbb, U32};
const uint32_t S_BC[] = {0xbc, U32};
const uint32_t S_BD[] = {0xbd, U32, STR(20)};
const uint32_t S_BE[] = {0xbe, U32, STR(256)};
const uint32_t S_BF[] = {0xbf, U32, U8, STR(32)};

const uint32_t R_116[] = {0x116, U16, BYTES(16), U8, U32};
const uint32_t R_117[] = {0x117, BYTES(16)};
const uint32_t R_118[] = {0x118, U16, BYTES(16), U8};
const uint32_t R_119[] = {0x119};
const uint32_t R_11A[] = {0x11a, U16, U8, U8, U32, STR(32), STR(6), U8, U8, U8, U8, U8, U16, U8};
const uint32_t R_11B[] = {0x11b, U32, U8};
const uint32_t R_11C[] = {0x11c};
const uint32_t R_11D[] = {0x11d, U8};
const uint32_t R_11E[] = {0x11e, U16, U32};
const uint32_t R_11F[] = {0x11f, U32, STR(64)};
const uint32_t R_120[] = {0x120, U16, BYTES(16), STR(32), STR(6), U8, U8, U8, U8, U8, U8, U16, U8, U8, U32, U8};
const uint32_t R_121[] = {0x121, U16, BYTES(16), STR(32), STR(6), U8, U8, U8, U8, U8, U8, U8, U16, U8, U8, U32, U32, U32, U32, U8};
const uint32_t R_122[] = {0x122, U16, U8, U32};
const uint32_t R_123[] = {0x123, BYTES(16), STR(32), STR(6), STR(20), U32, U32, U8};
const uint32_t R_124[] = {0x124, BYTES(16), U8};
const uint32_t R_125[] = {0x125, U16, U32};
const uint32_t R_126[] = {0x126, U16, U8};
const uint32_t R_127[] = {0x127, STR(20), STR(20), STR(20), STR(64), U32, U32, U32, U32, U8};
const uint32_t R_128[] = {0x128, STR(20)};
const uint32_t R_129[] = {0x129, STR(20)};
const uint32_t R_12A[] = {0x12a, STR(20)};
const uint32_t R_12B[] = {0x12b, U32, STR(64)};
const uint32_t R_12C[] = {0x12c, U32, U32};
const uint32_t R_12D[] = {0x12d, U8};
const uint32_t R_12E[] = {0x12e, U16};
const uint32_t R_12F[] = {0x12f, STR(256), STR(20)};
const uint32_t R_130[] = {0x130, U16, U32};
const uint32_t R_131[] = {0x131};
const uint32_t R_132[] = {0x132, U32, U8};
const uint32_t R_133[] = {0x133, U32};
const uint32_t R_134[] = {0x134};

const MsgSendDef SEND[] = {
    GAME_MSG_SEND(S_B3),
    GAME_MSG_SEND(S_B4),
    GAME_MSG_SEND(S_B5),
    GAME_MSG_SEND(S_B6),
    GAME_MSG_SEND(S_B7),
    GAME_MSG_SEND(S_B8),
    GAME_MSG_SEND(S_B9),
    GAME_MSG_SEND(S_BA),
    GAME_MSG_SEND(S_BB),
    GAME_MSG_SEND(S_BC),
    GAME_MSG_SEND(S_BD),
    GAME_MSG_SEND(S_BE),
    GAME_MSG_SEND(S_BF),
};
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_116, GuildCliRecvLeast),
    GAME_MSG_RECV(R_117, GuildCliRecvLeast),
    GAME_MSG_RECV(R_118, GuildCliRecvLeast),
    GAME_MSG_RECV(R_119, GuildCliRecvLeast),
    GAME_MSG_RECV(R_11A, GuildCliRecvLeast),
    GAME_MSG_RECV(R_11B, GuildCliRecvLeast),
    GAME_MSG_RECV(R_11C, GuildCliRecvLeast),
    GAME_MSG_RECV(R_11D, GuildCliRecvLeast),
    GAME_MSG_RECV(R_11E, GuildCliRecvLeast),
    GAME_MSG_RECV(R_11F, GuildCliRecvLeast),
    GAME_MSG_RECV(R_120, GuildCliRecvLeast),
    GAME_MSG_RECV(R_121, GuildCliRecvLeast),
    GAME_MSG_RECV(R_122, GuildCliRecvLeast),
    GAME_MSG_RECV(R_123, GuildCliRecvLeast),
    GAME_MSG_RECV(R_124, GuildCliRecvLeast),
    GAME_MSG_RECV(R_125, GuildCliRecvLeast),
    GAME_MSG_RECV(R_126, GuildCliRecvLeast),
    GAME_MSG_RECV(R_127, GuildCliRecvLeast),
    GAME_MSG_RECV(R_128, GuildCliRecvLeast),
    GAME_MSG_RECV(R_129, GuildCliRecvLeast),
    GAME_MSG_RECV(R_12A, GuildCliRecvLeast),
    GAME_MSG_RECV(R_12B, GuildCliRecvLeast),
    GAME_MSG_RECV(R_12C, GuildCliRecvLeast),
    GAME_MSG_RECV(R_12D, GuildCliRecvLeast),
    GAME_MSG_RECV(R_12E, GuildCliRecvLeast),
    GAME_MSG_RECV(R_12F, GuildCliRecvLeast),
    GAME_MSG_RECV(R_130, GuildCliRecvLeast),
    GAME_MSG_RECV(R_131, GuildCliRecvLeast),
    GAME_MSG_RECV(R_132, GuildCliRecvLeast),
    GAME_MSG_RECV(R_133, GuildCliRecvLeast),
    GAME_MSG_RECV(R_134, GuildCliRecvLeast),
};
// clang-format on

const GameMsgTable TABLE = {u"GuildCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

bool GuildCliRecvLeast(const void* record, void*) { return GameMsgDrop(&TABLE, record); }

}  // namespace

const GameMsgTable* GuildCliGetMsgTable() { return &TABLE; }
