#include "Game/Comm/CommCli.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"

// The communication protocol: send 0x64, receive 0x106. A forward request (0x106) goes to the
// least handler, which logs it, until forwarding to the authentication server is built.

namespace {

using namespace GameMsgCode;

enum CommCliMsg : uint32_t {
    COMM_CLI_SEND_TEXT = 0x64,
    COMM_CLI_RECV_FORWARD = 0x106,
};

bool CommCliRecvLeast(const void* record, void*);

const uint32_t S_64[] = {COMM_CLI_SEND_TEXT, U32, STR(COMM_CLI_TEXT_CHARS)};
const uint32_t R_106[] = {COMM_CLI_RECV_FORWARD, U32};

const MsgSendDef SEND[] = {GAME_MSG_SEND(S_64)};
const MsgRecvDef RECV[] = {GAME_MSG_RECV(R_106, CommCliRecvLeast)};
const GameMsgTable TABLE = {u"CommCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

bool CommCliRecvLeast(const void* record, void*) { return GameMsgDrop(&TABLE, record); }

// The sent-text ring: owned copies, null where empty; freed at process exit.
struct CommCliRing {
    char16_t* texts[COMM_CLI_SENT_TEXTS] = {};
    uint32_t next = 0;

    ~CommCliRing() { Free(); }
    void Free() {
        for (char16_t*& text : texts) {
            MemFree(text);
            text = nullptr;
        }
    }
} s_ring;

}  // namespace

void CommCliSendText(const char16_t* text, uint32_t targetAgent) {
    MemFree(s_ring.texts[s_ring.next]);
    s_ring.texts[s_ring.next] = StrDup(text);
    s_ring.next = (s_ring.next + 1) % COMM_CLI_SENT_TEXTS;
    MsgConn* conn = GcSrvGetConn();
    if (!conn) return;
    char16_t line[COMM_CLI_TEXT_CHARS];
    StrCopy(line, text, arrsize(line));
    const uintptr_t values[] = {COMM_CLI_SEND_TEXT, targetAgent, (uintptr_t)line};
    MsgSendValues(conn, values, arrsize(values));
}

void CommCliReset() {
    s_ring.Free();
    s_ring.next = 0;
}

void CommCliFreeTexts() { s_ring.Free(); }

const GameMsgTable* CommCliGetMsgTable() { return &TABLE; }
