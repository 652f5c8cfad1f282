/*
 * Sends typed chat to the game server, keeps copies of it, and turns coded texts into chat lines.
 * CommCliSendText stores a text in s_ring before it sends, and CommCliRecvForward reads the same
 * ring when the server names a slot. The two show functions treat an invalid text differently,
 * then share CommCliPostLine. TABLE ties the message layouts to the receive handler.
 */
#include "Game/Comm/CommCli.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Cinematic/CiMsg.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Msg/GameMsgReader.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"

// The communication protocol: send 0x64, receive 0x106 (forward a sent text).

namespace {

using namespace GameMsgCode;

enum CommCliMsg : uint32_t {
    COMM_CLI_SEND_TEXT = 0x64,
    COMM_CLI_RECV_FORWARD = 0x106,
};

// The sent-text ring: owned copies, null where empty; freed at process exit.
struct CommCliRing {
    char16_t* texts[COMM_CLI_SENT_TEXTS] = {};
    uint32_t next = 0;

    ~CommCliRing() { Free(); }
    // Nulls each slot after freeing it, so Reset, CommCliFreeTexts and the destructor can follow
    // one another without freeing a text twice. Leaves next alone.
    void Free() {
        for (char16_t*& text : texts) {
            MemFree(text);
            text = nullptr;
        }
    }
} s_ring;

// A server asks for one of the texts it was sent, to hand it to the authentication server.
bool CommCliRecvForward(const void* record, void*) {
    uint32_t index = CGameMsgReader(record).U32();
    // The index comes from the server, so its range is tested before the slot is read; 16 or more,
    // or an empty slot, forwards nothing.
    if (index < COMM_CLI_SENT_TEXTS && s_ring.texts[index]) NetGameClientForwardChat(s_ring.texts[index]);
    return true;
}

const uint32_t S_64[] = {COMM_CLI_SEND_TEXT, U32, STR(COMM_CLI_TEXT_CHARS)};
const uint32_t R_106[] = {COMM_CLI_RECV_FORWARD, U32};

const MsgSendDef SEND[] = {GAME_MSG_SEND(S_64)};
const MsgRecvDef RECV[] = {GAME_MSG_RECV(R_106, CommCliRecvForward)};
const GameMsgTable TABLE = {u"CommCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

// Player-name parameters carry player ids; the chat shows the names.
const char16_t* CommCliPlayerName(uint32_t playerId) { return CharCliPlayerGetName(playerId); }

void CommCliPostLine(uint32_t commType, const char16_t* codedText) {
    TextFilterInfo info = {codedText, TEXT_PARAM_FILTER1, TEXT_PARAM_FILTER3, CommCliPlayerName};
    CommCliChatLine line = {commType, TextFilterParams(info)};
    FrameBroadcastMsg(0x1000007F, &line, nullptr);
}

struct CommCliResult {
    uint32_t code;
    uint32_t textId;
};

// Searched from the front: code 36 gives text 499, 2 and 118 share 1646, and an unlisted code such
// as 3 gives 1272.
const CommCliResult RESULT_TEXTS[] = {
    {2, 1646},  {118, 1646}, {21, 501},  {23, 501},  {28, 715},   {31, 1275},  {36, 499},  {37, 500},  {44, 1268},
    {52, 1922}, {53, 1920},  {54, 1921}, {55, 1918}, {65, 1924},  {91, 502},   {117, 1919}, {123, 1294},
};
constexpr uint32_t COMM_CLI_RESULT_TEXT_OTHER = 1272;

}  // namespace

void CommCliSendText(const char16_t* text, uint32_t targetAgent) {
    MemFree(s_ring.texts[s_ring.next]);
    s_ring.texts[s_ring.next] = StrDup(text);
    // After slot 15 the next text goes to slot 0, whose old copy is freed first.
    s_ring.next = (s_ring.next + 1) % COMM_CLI_SENT_TEXTS;
    MsgConn* conn = GcSrvGetConn();
    if (!conn) return;
    char16_t line[COMM_CLI_TEXT_CHARS];
    StrCopy(line, text, arrsize(line));
    // Must follow the field order of S_64: message id, target agent, text. The ring keeps the
    // uncut text.
    const uintptr_t values[] = {COMM_CLI_SEND_TEXT, targetAgent, (uintptr_t)line};
    MsgSendValues(conn, values, arrsize(values));
}

void CommCliReset() {
    s_ring.Free();
    s_ring.next = 0;
}

// A later text goes on from the current slot, not from slot 0.
void CommCliFreeTexts() { s_ring.Free(); }

void CommCliShowCodedMessage(uint32_t commType, const char16_t* codedText) {
    ASSERT_TEXT(TextValidateCoded(codedText), "TextValidateCoded(codedText)");
    CommCliPostLine(commType, codedText);
}

bool CommCliShowServerMessage(uint32_t commType, const char16_t* codedText) {
    if (!codedText || !TextValidateCoded(codedText)) {
        LogMsg(LOG_ERROR, u"CommCliShowServerMessage: comm type %u: the text is no valid coded text", commType);
        return false;
    }
    CommCliPostLine(commType, codedText);
    return true;
}

uint32_t CommCliGetResultText(uint32_t resultCode) {
    for (const CommCliResult& result : RESULT_TEXTS)
        if (result.code == resultCode) return result.textId;
    return COMM_CLI_RESULT_TEXT_OTHER;
}

void CommCliSkipCinematic() {
    if (CiCliIsActive()) CiMsgSend63();
}

const GameMsgTable* CommCliGetMsgTable() { return &TABLE; }
