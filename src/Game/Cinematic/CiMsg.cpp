/*
 * Defines the wire layout of the cinematic messages and ties each incoming one to a stub that
 * unpacks it. A message passes through RECV to its stub, which hands the fields to a CiCliOn
 * handler and returns the handler's bool unchanged. The outgoing message goes from CiMsgSend63
 * straight to the connection. Nothing here holds state between messages.
 */
#include "Game/Cinematic/CiMsg.h"

#include "Base/Rtl/Byte.h"
#include "Game/Cinematic/CiMsgCli.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"

// The cinematic protocol: send 0x63, receive 0xfe-0x105. Each stub reads its fields from the
// parsed record {u32 id, fields} and returns what the cinematic client answers.

namespace {

using namespace GameMsgCode;

enum CiMsgId : uint32_t {
    CI_MSG_SEND_SKIP = 0x63,
    CI_MSG_RECV_CAMERA_STOP = 0xfe,
    CI_MSG_RECV_SKIP_COUNT = 0xff,
    CI_MSG_RECV_PLAY_TRACK = 0x100,
    CI_MSG_RECV_START_BLANK = 0x101,
    CI_MSG_RECV_BIND_CHARACTER = 0x102,
    CI_MSG_RECV_START_SCRIPT = 0x103,
    CI_MSG_RECV_SCRIPT_DATA = 0x104,
    CI_MSG_RECV_END = 0x105,
};

constexpr uint32_t CI_MSG_NAME_CHARS = 80;
constexpr uint32_t CI_MSG_SCRIPT_PIECE_BYTES = 1024;

const uint32_t S_63[] = {CI_MSG_SEND_SKIP};
const uint32_t R_FE[] = {CI_MSG_RECV_CAMERA_STOP};
const uint32_t R_FF[] = {CI_MSG_RECV_SKIP_COUNT, U8, U8};
const uint32_t R_100[] = {CI_MSG_RECV_PLAY_TRACK, U8};
const uint32_t R_101[] = {CI_MSG_RECV_START_BLANK, U8};
// Parsed, the U16 fills a whole 32-bit slot like the U32 before it, so the name starts at byte 12:
// id at 0, token at 4, agent at 8. CiMsgRecv102 relies on these offsets and must change with the
// fields.
const uint32_t R_102[] = {CI_MSG_RECV_BIND_CHARACTER, U32, U16, STR(CI_MSG_NAME_CHARS)};
const uint32_t R_103[] = {CI_MSG_RECV_START_SCRIPT};
const uint32_t R_104[] = {CI_MSG_RECV_SCRIPT_DATA, OCTETS(CI_MSG_SCRIPT_PIECE_BYTES), VAR};
const uint32_t R_105[] = {CI_MSG_RECV_END};

// The u32 field at `index` (1 the first after the id) of a record of 32-bit slots.
uint32_t CiMsgField(const void* record, uint32_t index) { return ByteLoadLe32((const uint8_t*)record + 4 * index); }

bool CiMsgRecvFE(const void*, void*) { return CiCliOnCameraStop(); }

bool CiMsgRecvFF(const void* record, void*) { return CiCliOnSkipCount(CiMsgField(record, 1), CiMsgField(record, 2)); }

bool CiMsgRecv100(const void* record, void*) { return CiCliOnPlayTrack(CiMsgField(record, 1)); }

bool CiMsgRecv101(const void* record, void*) { return CiCliOnStartBlank(CiMsgField(record, 1)); }

bool CiMsgRecv102(const void* record, void*) {
    // The record's string may sit at any alignment: copied out unit by unit.
    const uint8_t* units = (const uint8_t*)record + 12;
    char16_t name[CI_MSG_NAME_CHARS];
    for (uint32_t i = 0; i < CI_MSG_NAME_CHARS; ++i) name[i] = (char16_t)ByteLoadLe16(units + 2 * i);
    // A name that fills all 80 units would have no end; the last unit is given up, so the handler
    // gets at most 79 characters.
    name[CI_MSG_NAME_CHARS - 1] = 0;
    return CiCliOnBindCharacter(CiMsgField(record, 1), CiMsgField(record, 2), name);
}

bool CiMsgRecv103(const void*, void*) { return CiCliOnStartScript(); }

bool CiMsgRecv104(const void* record, void*) {
    // The count sits in slot 1 and the bytes follow at offset 8, still inside the record; the
    // handler copies them before it returns. On a count of 0 it builds the script from the pieces
    // so far.
    return CiCliOnScriptData(CiMsgField(record, 1), (const uint8_t*)record + 8);
}

bool CiMsgRecv105(const void*, void*) { return CiCliOnEnd(); }

const MsgSendDef SEND[] = {GAME_MSG_SEND(S_63)};
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_FE, CiMsgRecvFE),   GAME_MSG_RECV(R_FF, CiMsgRecvFF),   GAME_MSG_RECV(R_100, CiMsgRecv100),
    GAME_MSG_RECV(R_101, CiMsgRecv101), GAME_MSG_RECV(R_102, CiMsgRecv102), GAME_MSG_RECV(R_103, CiMsgRecv103),
    GAME_MSG_RECV(R_104, CiMsgRecv104), GAME_MSG_RECV(R_105, CiMsgRecv105),
};
const GameMsgTable TABLE = {u"CiMsg", SEND, arrsize(SEND), RECV, arrsize(RECV)};

}  // namespace

void CiMsgSend63() {
    MsgConn* conn = GcSrvGetConn();
    if (!conn) return;
    const uintptr_t values[] = {CI_MSG_SEND_SKIP};
    MsgSendValues(conn, values, arrsize(values));
}

const GameMsgTable* CiMsgGetMsgTable() { return &TABLE; }
