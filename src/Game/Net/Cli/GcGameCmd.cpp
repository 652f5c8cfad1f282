/*
 * Keeps the state of a single game-server connection and moves it through connect, handshake,
 * messages and close. GcGameCmdConnect starts an attempt, GcGameCmdNotify turns the link's events
 * into a message connection, and GcGameCmdOnHandshake opens that connection to the rest of the
 * client. Parsed messages then reach the receive handlers, where the connect result completes the
 * waiting transaction. The statics are shared by all these steps without a lock, so everything
 * here belongs on the game thread. The connection and its transaction id last until the closed
 * event, which must come before the next connect.
 */
#include <cstring>
#include <initializer_list>

#include "Base/Os/Win32/Os.h"
#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Gr.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"

// The game-server connection: connected for the game-connect transaction, handed to every
// game module and the agent engine once its handshake is done, closed politely with a
// logout and a grace period. The machine's description goes out once per process.

namespace {

constexpr uint32_t W = MSG_FIELD(MSG_FIELD_WORD, 0, 0);
constexpr uint32_t S(uint32_t chars) { return MSG_FIELD(MSG_FIELD_STRING, 1, chars); }
constexpr uint32_t B(uint32_t bytes) { return MSG_FIELD(MSG_FIELD_BYTES, 0, bytes); }

// This module's messages of channel 0, one id list per direction for the tables and the
// senders; the game modules register the channel's other messages themselves.
enum GcGameSendMsg : uint32_t {
    GC_GAME_SEND_LOGOUT = 8,
    GC_GAME_SEND_FRAME_RATE = 9,
    GC_GAME_SEND_SYSTEM_INFO = 10,  // sent once per process
    GC_GAME_SEND_CLIENT_INFO = 11,  // with the system information
    GC_GAME_SEND_IDS
};
// Ids count separately per direction: 10 and 11 occur in both lists with different meanings.
enum GcGameRecvMsg : uint32_t {
    GC_GAME_RECV_CONNECT_RESULT = 10,
    GC_GAME_RECV_END = 11,
    GC_GAME_RECV_FRAME_RATE_QUERY = 12,
    GC_GAME_RECV_LATENCY = 13,
    GC_GAME_RECV_USER_MESSAGE = 14,
    GC_GAME_RECV_IDS
};

// Each format starts with the message id, followed by one entry per field. The senders' value
// lists and the handlers' reads must follow the same order and count, so change both together.
const uint32_t SEND_LOGOUT[] = {GC_GAME_SEND_LOGOUT};
const uint32_t SEND_FRAME_RATE[] = {GC_GAME_SEND_FRAME_RATE, W, W};
const uint32_t SEND_SYSTEM_INFO[] = {
    GC_GAME_SEND_SYSTEM_INFO, B(16), W, W, W, B(12), W, W, W, W, W, W, W, S(64), S(20)};
const uint32_t SEND_CLIENT_INFO[] = {GC_GAME_SEND_CLIENT_INFO, B(16), W, W, W, W, S(16), S(128)};
const uint32_t RECV_CONNECT_RESULT[] = {GC_GAME_RECV_CONNECT_RESULT, W, W};
const uint32_t RECV_END[] = {GC_GAME_RECV_END, W};
const uint32_t RECV_FRAME_RATE_QUERY[] = {GC_GAME_RECV_FRAME_RATE_QUERY};
const uint32_t RECV_LATENCY[] = {GC_GAME_RECV_LATENCY, W};
const uint32_t RECV_USER_MESSAGE[] = {GC_GAME_RECV_USER_MESSAGE, W, W, S(256), S(256)};

constexpr uint32_t GC_FRAME_RATE_NO_AVERAGE = 40;  // the answer before any frame was measured
constexpr uint32_t GC_LATENCY_MAX_MS = 5000;

uint32_t s_transId;  // the game-connect transaction, 0 when none
// The first error of an attempt wins: later causes are stored only while this is 0, and only
// GcGameCmdConnect clears it.
uint32_t s_error;
// Owned here: created at the connected event and destroyed at the closed event. A disconnect alone
// leaves it in place.
MsgConn* s_conn;
uint32_t s_connId;
bool s_connected;  // handshake done
// Set together with s_connected but cleared earlier, by the first disconnect call, so that a
// second call sends no second logout.
bool s_loggedIn;   // a logout is owed
bool s_closeTimer;
bool s_machineIdMade;
// Zero until the first successful handshake fills it, then kept across later connections.
uint8_t s_machineId[16];

void GcGameSend(std::initializer_list<uintptr_t> values) {
    // Without a connection the message is dropped silently. Byte and string fields travel as
    // pointers cast to integers.
    if (s_conn) MsgSendValues(s_conn, values.begin(), (uint32_t)values.size());
}

// An 8-bit text of the system report (not terminated when it fills its field) widened.
void GcGameWiden(const char* text, uint32_t textBytes, char16_t* dst, uint32_t dstChars) {
    // The bound is tested before the byte is read, so a field filled to its last byte is not read
    // past its end.
    uint32_t length = 0;
    while (length < textBytes && text[length]) ++length;
    StrUtf8ToUnicodeN(dst, dstChars, text, length);
}

// --- Senders: one per message ------------------------------------------------------------

void GcGameSendLogout() { GcGameSend({GC_GAME_SEND_LOGOUT}); }

void GcGameSendFrameRate(uint32_t fps, bool gamepadActive) {
    GcGameSend({GC_GAME_SEND_FRAME_RATE, fps, gamepadActive ? 1u : 0u});
}

void GcGameSendSystemInfo() {
    OsSysInfo info;
    OsGetSystemInfo(&info);
    char16_t description[64];
    char16_t driver[20];
    GcGameWiden(info.graphicsDescription, sizeof(info.graphicsDescription), description, arrsize(description));
    GcGameWiden(info.graphicsDriverVersion, sizeof(info.graphicsDriverVersion), driver, arrsize(driver));
    GcGameSend({GC_GAME_SEND_SYSTEM_INFO, (uintptr_t)s_machineId, info.osMajor, info.osMinor, info.osBuild,
                (uintptr_t)info.processorVendor, info.processorSignature, info.logicalProcessors, info.physicalMemoryMb,
                info.directXLevel, info.graphicsVendorId, info.graphicsDeviceId, info.videoMemoryMb,
                (uintptr_t)description, (uintptr_t)driver});
}

void GcGameSendClientInfo() {
    uint32_t pads = 0;
    // Asks four gamepad slots, so the count sent is 0 to 4.
    for (uint32_t i = 0; i < 4; ++i) {
        OsInputGamepad pad;
        if (OsInputGamepadRead(i, &pad)) ++pads;
    }
    GcClientDescription client;
    NetGameClientGetClientDescription(&client);
    GcGameSend({GC_GAME_SEND_CLIENT_INFO, (uintptr_t)s_machineId, GcPlatformIsSteamDeck() ? 1u : 0u, pads,
                client.physicalMemoryMb, client.logicalProcessors, (uintptr_t)client.platformName,
                (uintptr_t)client.clientText});
}

// Completes the game-connect transaction with that id.
void GcGameComplete(uint32_t transId, uint32_t error) {
    // A transaction that no longer waits under this id is not found, and a late result is then
    // ignored.
    if (GcTrans* trans = GcTransFindWaiting(transId, GC_TRANS_GAME_CONNECT)) trans->Complete(error);
}

// A nonzero result ends the transaction here. On success it stays waiting, because the server's
// connect result message completes it.
bool GcGameCmdOnHandshake(void*, uint32_t result) {
    if (result) {
        GcGameComplete(s_transId, result);
        return false;
    }
    MsgConnEnableNagle(s_conn, false);
    MsgConnSetQueue(s_conn, GcApiQueue());
    s_connected = true;
    s_loggedIn = true;
    AgentSetConnection(s_conn);
    // The flag is not reset when a connection closes, so a reconnect neither draws a new id nor
    // repeats the two reports.
    if (!s_machineIdMade) {
        s_machineIdMade = true;
        Guid guid;
        if (OsCreateGuid(&guid)) GcGuidToBytes(guid.data1, guid.data2, guid.data3, guid.data4, s_machineId);
        GcGameSendSystemInfo();
        GcGameSendClientInfo();
    }
    return true;
}

void GcGameOnCloseTimer(const EventRecord*, const void*) {
    s_closeTimer = false;
    GcConnDisconnectProtocol(GC_PROTOCOL_GAME);
}

bool GcGameRecvConnectResult(const void* record, void*) {
    GcRecordReader r(record);
    // Read in its own statement because the order in which call arguments are evaluated is not
    // fixed, while the reader must take the fields in sequence.
    uint32_t transId = r.U32();
    GcGameComplete(transId, r.U32());
    return true;
}

bool GcGameRecvEnd(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t reason = r.U32();
    // The server's reason is kept for the disconnect that follows, unless an earlier error is
    // already stored.
    if (!s_error) s_error = reason;
    return false;
}

bool GcGameRecvFrameRateQuery(const void*, void*) {
    float frameMs = GrPerfGetCounter(GR_COUNTER_FRAME_MS, GR_PERIOD_FRAME_MS);
    uint32_t fps = GC_FRAME_RATE_NO_AVERAGE;
    // 16 ms gives 62.5, sent as 62. A tiny frame time could exceed 32 bits, where the conversion
    // would be undefined, so the rate is capped first.
    if (frameMs > 0.0f) {
        double rate = 1000.0 / frameMs;
        fps = rate < 4294967295.0 ? (uint32_t)rate : 0xFFFFFFFF;
    }
    GcGameSendFrameRate(fps, FrameIsGamepadActive());
    return true;
}

bool GcGameRecvLatency(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t ms = r.U32();
    // 5000 ms still counts; 5001 is discarded and leaves the samples untouched.
    if (ms <= GC_LATENCY_MAX_MS) GcApiAddLatency(ms);
    return true;
}

bool GcGameRecvUserMessage(const void* record, void*) {
    GcRecordReader r(record);
    NetWhisperResult out{};
    out.code = r.U32();
    out.number = r.U32();
    // The reader steps over all 256 units whatever the size of the destination, so the text after
    // it is found even when the name is cut.
    r.String(256, out.name, arrsize(out.name));
    r.String(256, out.text, arrsize(out.text));
    GcApiPost(NET_RESULT_WHISPER_RESULT, &out, sizeof(out));
    return true;
}

}  // namespace

#define GC_SEND(fmt) \
    { fmt, (uint32_t)arrsize(fmt) }
#define GC_RECV(fmt, handler) \
    { fmt, (uint32_t)arrsize(fmt), handler }

namespace {

const MsgSendDef SEND[] = {GC_SEND(SEND_LOGOUT), GC_SEND(SEND_FRAME_RATE), GC_SEND(SEND_SYSTEM_INFO),
                           GC_SEND(SEND_CLIENT_INFO)};
const MsgRecvDef RECV[] = {GC_RECV(RECV_CONNECT_RESULT, GcGameRecvConnectResult), GC_RECV(RECV_END, GcGameRecvEnd),
                           GC_RECV(RECV_FRAME_RATE_QUERY, GcGameRecvFrameRateQuery),
                           GC_RECV(RECV_LATENCY, GcGameRecvLatency), GC_RECV(RECV_USER_MESSAGE, GcGameRecvUserMessage)};

}  // namespace

void GcGameCmdRegister() { MsgChannelRegister(GC_PROTOCOL_GAME, nullptr, SEND, arrsize(SEND), RECV, arrsize(RECV)); }

// Hands out the static table itself, not a copy; the caller must not free it.
void GcGameGetRecvTable(const MsgRecvDef** defs, uint32_t* count) {
    *defs = RECV;
    *count = arrsize(RECV);
}

void GcGameCmdUnregister() { MsgChannelUnregister(GC_PROTOCOL_GAME, nullptr); }

MsgConn* GcSrvGetConn() { return s_conn; }

void GcGameCmdConnect(uint32_t transId, const ExeAddr* address, uint32_t preambleBytes, const void* preamble) {
    ASSERT_TEXT(!s_transId, "!s_transId");
    s_transId = transId;
    s_error = 0;
    GcConnConnectGame(GC_PROTOCOL_GAME, address, preamble, preambleBytes);
}

// Stays true after the connection is established too, since the id is cleared only by a failed or
// refused connect or by the closed event.
bool GcGameCmdIsConnecting() { return s_transId != 0; }

uint32_t GcTestGetGameConnectId() { return s_transId; }

void NetGameClientGetGuid(uint8_t out[16]) { memcpy(out, s_machineId, sizeof(s_machineId)); }

uint32_t GcGameCmdGetError() { return s_error; }

void GcGameCmdDisconnect(int32_t reason) {
    // Reason 0 stores GC_ERROR_GAME_CLOSED, any other GC_ERROR_CONNECTION_LOST. A reason of -1
    // therefore counts as lost but still takes the logout path below.
    if (!s_error) s_error = reason ? GC_ERROR_CONNECTION_LOST : GC_ERROR_GAME_CLOSED;
    if (s_loggedIn) {
        s_loggedIn = false;
        if (reason <= 0) {
            GcGameSendLogout();
            // Pushes the logout out now instead of leaving it in the send buffer during the wait.
            MsgConnFlush(s_conn);
        }
    }
    // Without a message connection there can only be a pending connect, which is cancelled at
    // once. The error stored above makes a connected event already on its way be refused.
    if (!s_conn || reason > 0) {
        GcConnDisconnectProtocol(GC_PROTOCOL_GAME);
        return;
    }
    // The server gets a moment to take the logout and close the connection itself.
    if (!s_closeTimer) {
        // One timer at most: a repeated polite call does not extend the wait, and a reason above 0
        // during it still closes at once.
        s_closeTimer = true;
        EventTimerAdd(GC_GAME_CLOSE_DELAY_SECONDS, GcGameOnCloseTimer, 0);
    }
}

uint32_t GcGameCmdNotify(uint32_t kind, HSock socket, uint32_t bytes, const void* data, void** protocolData) {
    // The link that owns the message connection carries it as its protocol data.
    bool owner = s_conn && protocolData && *protocolData == s_conn;
    switch (kind) {
        case GC_NOTIFY_CONNECT_FAILED:
            if (!s_error) s_error = NET_ERROR_GAME_CONNECT_FAILED;
            s_transId = 0;
            return 0;
        case GC_NOTIFY_CONNECTED: {
            // A second socket is turned away without touching the running connection's state. Its
            // link never becomes the owner, so its later events are ignored as well.
            if (s_conn) return 0;
            const GcConnConnected* connected = (const GcConnConnected*)data;
            // The size is checked before any field of the payload is used, and a stored error
            // means the attempt was already given up.
            if (!s_error && bytes == sizeof(GcConnConnected)) {
                uint32_t keyBytes = 0;
                const void* key = GcApiKeyRecord(&keyBytes);
                s_conn = MsgConnCreate(socket, GC_PROTOCOL_GAME, GcGameCmdOnHandshake, keyBytes, key,
                                       sizeof(connected->seed), connected->seed);
            }
            if (!s_conn) {
                // Refused, most often a connect cancelled after the socket layer had already
                // connected it: the attempt is over all the same, its link closes, and the
                // next connect must not wait for it.
                if (!s_error) s_error = NET_ERROR_GAME_CONNECT_FAILED;
                s_transId = 0;
                return 0;
            }
            s_connId = connected->connId;
            *protocolData = s_conn;
            return 1;
        }
        case GC_NOTIFY_DISCONNECTED:
            if (!owner) return 0;
            if (!s_error) s_error = GC_ERROR_CONNECTION_LOST;
            // Posted only after a completed handshake; earlier losses show in s_error alone. After
            // a polite close the posted error is GC_ERROR_GAME_CLOSED, as that was stored first.
            if (s_connected) GcApiPost(NET_RESULT_GAME_LOST, &s_error, sizeof(s_error));
            return 0;
        case GC_NOTIFY_CLOSED:
            if (!owner) return 0;
            MsgConnDestroy(s_conn, false, 0);
            s_conn = nullptr;
            s_connId = 0;
            s_transId = 0;
            s_connected = false;
            s_loggedIn = false;
            // The timer closes by protocol, not by socket, so one left running would cut off the
            // next game connection.
            if (s_closeTimer) {
                s_closeTimer = false;
                EventTimerRemove(GcGameOnCloseTimer, 0);
            }
            AgentSetConnection(nullptr);
            *protocolData = nullptr;
            return 0;
        case GC_NOTIFY_DATA: {
            if (!owner) return 0;
            uint32_t pair[2] = {0, 0};
            // The result goes straight back to the link, which closes the socket on 0.
            return MsgConnReceive(s_conn, data, bytes, pair);
        }
        default: FATAL_SWITCH(kind);
    }
}
