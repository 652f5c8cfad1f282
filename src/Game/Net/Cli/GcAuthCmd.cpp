/*
 * Follows an authentication connection from its socket notifications to its removal.
 * GcAuthCmdNotify creates the record and feeds received data to its message connection;
 * GcAuthCmdOnHandshake then introduces the client, and the first hello makes the record current,
 * starts the keep-alive and reports the CRC of the stored account data. s_current and s_connecting
 * are the shared state: sends, queries and logout go by the first, while the second lets a caller
 * tell a pending attempt from a failed one. GcAuthCmdRegister has to run before the first hello,
 * because it opens the account file whose CRC the hello handler computes.
 */
#include <cstring>

#include "Base/Compress/CmpApi.h"
#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Engine/Event/Event.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"

// The authentication connection: its protocol handler, its handshake, the server hello
// that makes it current, the keep-alive and the account data file it keeps in step with the
// server. One connection is current at a time; a transaction sends on the current one.

struct GcAuthConn {
    uint32_t m_connId = 0;
    CLink m_link;
    HSock m_socket = nullptr;
    MsgConn* m_conn = nullptr;
    // Overwritten by each hello on this connection; 0 until the first.
    uint32_t m_challenge = 0;
    // GC_AUTH_FLAG_* bits.
    uint32_t m_flags = 0;
    // Grows piece by piece up to GC_ACCOUNT_STREAM_MAX and is freed when the stream ends or is
    // refused.
    Array<uint8_t> m_stream{256};  // the account data stream being received
    ExeAddr m_address = {};
};

namespace {

// Set and cleared together with a step of s_connecting, so that count equals the number of records
// carrying this bit.
constexpr uint32_t GC_AUTH_FLAG_CONNECTING = 1;
constexpr uint32_t GC_AUTH_FLAG_LOGGED_IN = 4;  // a loss is reported

constexpr float GC_KEEP_ALIVE_SECONDS = 120.0f;
constexpr uint32_t GC_AUTH_NAME_CHARS = 32;

// The account data file and the stream that replaces it: {u32 expanded size, u32 CRC-32
// of the expanded data, compressed data}. The data never compresses to more than it
// expands to, which bounds the whole stream.
constexpr uint32_t GC_ACCOUNT_FILE_ID = 10;
constexpr uint32_t GC_ACCOUNT_HEADER_BYTES = 8;
constexpr uint32_t GC_ACCOUNT_EXPANDED_MAX = 0x8000;
// 8 + 32768 = 32776 bytes.
constexpr uint32_t GC_ACCOUNT_STREAM_MAX = GC_ACCOUNT_HEADER_BYTES + GC_ACCOUNT_EXPANDED_MAX;

List<GcAuthConn> s_conns{LINK_OFFSET(GcAuthConn, m_link)};
// Does not own the record. GcAuthConnLost clears it before the record is deleted, so it cannot
// dangle.
GcAuthConn* s_current;
uint32_t s_connecting;
HFile s_accountFile;  // open from the start until the first server hello
// Computed from the file once, then kept up to date by GcAuthAccountFileUpdate, so a later
// connection can report it without reading the file again.
uint32_t s_accountFileCrc;
uint32_t s_helloValue;
bool s_accountFileCurrent;

void GcAuthAccountPath(char16_t path[3]) { MakeArchiveFilePath(GC_ACCOUNT_FILE_ID, path); }

void GcAuthKeepAlive(const EventRecord*, const void*) {
    if (!s_current) return;
    Gc::GcAuthCmdSendKeepAlive();
    // Adds itself again after each send; the chain ends when GcAuthForgetCurrent removes the timer
    // or no connection is current.
    EventTimerAdd(GC_KEEP_ALIVE_SECONDS, GcAuthKeepAlive, 0);
}

void GcAuthForgetCurrent() {
    if (!s_current) return;
    s_current = nullptr;
    EventTimerRemove(GcAuthKeepAlive, 0);
}

// The connection is gone or going: it stops being counted, current or logged in.
void GcAuthConnLost(GcAuthConn* conn) {
    // May run several times for one connection, for example on a disconnect and then on the close:
    // each step checks its own flag or pointer first, so the count drops once and a lost login is
    // posted once.
    if (!conn) return;
    if (conn->m_flags & GC_AUTH_FLAG_CONNECTING) {
        conn->m_flags &= ~GC_AUTH_FLAG_CONNECTING;
        --s_connecting;
    }
    if (s_current == conn) GcAuthForgetCurrent();
    if (conn->m_flags & GC_AUTH_FLAG_LOGGED_IN) {
        conn->m_flags &= ~GC_AUTH_FLAG_LOGGED_IN;
        LogMsgA(LOG_DEBUG, "Login server connection lost");
        uint32_t playing = 0;
        GcApiPost(NET_RESULT_LOGIN_STATE, &playing, sizeof(playing));
    }
}

bool GcAuthCmdOnHandshake(void* userParam, uint32_t result) {
    if (result) return false;
    GcAuthConn* conn = (GcAuthConn*)userParam;
    char16_t user[GC_AUTH_NAME_CHARS];
    char16_t computer[GC_AUTH_NAME_CHARS];
    OsGetUserName(arrsize(user), user);
    OsGetComputerName(arrsize(computer), computer);
    // These senders take the connection itself, since it is not current before its hello and
    // GcAuthSend would drop the messages.
    Gc::GcAuthCmdSendClientNames(conn, user, computer);
    uint8_t deviceId[16];
    GcClientGetDeviceId(deviceId);
    Gc::GcAuthCmdSendClientBuild(conn, deviceId);
    uint32_t language = GcApiAccount()->language;
    if (language != GC_LANGUAGE_NONE) Gc::GcAuthCmdSendLanguage(conn, language);
    // Pushes out the introduction before the socket's settings change; with Nagle off, later small
    // messages are not held back to be merged.
    MsgConnFlush(conn->m_conn);
    MsgConnEnableNagle(conn->m_conn, false);
    MsgConnSetQueue(conn->m_conn, GcApiQueue());
    // Only a server that completed the handshake is worth trying first next time.
    GcConnSaveLastAuthAddress(&conn->m_address);
    return true;
}

// Replaces archive file 10 with a finished account data stream. False when the stream's
// sizes cannot be those of account data; a stream whose data does not expand or does not
// match its CRC leaves the file as it is.
bool GcAuthAccountFileUpdate(const uint8_t* stream, uint32_t bytes) {
    // A stream that ended without any piece is valid and changes nothing.
    if (!bytes) return true;
    if (bytes < GC_ACCOUNT_HEADER_BYTES) return false;
    uint32_t expanded = ByteLoadLe32(stream);
    uint32_t crc = ByteLoadLe32(stream + 4);
    uint32_t compressed = bytes - GC_ACCOUNT_HEADER_BYTES;
    // A stream of 108 bytes holds 100 compressed ones, so its expanded size must lie between 100
    // and 32768. An expanded size of 0 passes only when the stream is the bare 8-byte header.
    if (expanded > GC_ACCOUNT_EXPANDED_MAX || compressed > expanded) return false;
    char16_t path[3];
    GcAuthAccountPath(path);
    uint32_t error = 0;
    if (!expanded) {
        // Empty account data is stored as no file at all, but only if the header's CRC is that of
        // zero bytes.
        if (crc != Crc32(0, nullptr, 0)) return true;
        if (FileExists(path, &error)) FileDelete(nullptr, GC_ACCOUNT_FILE_ID);
        s_accountFileCrc = crc;
        s_accountFileCurrent = true;
        return true;
    }
    // Expanded and checked in memory first, so a damaged stream leaves the stored file untouched.
    Array<uint8_t> data;
    data.SetCount(expanded);
    if (!CmpDecompress(data.Ptr(), expanded, stream + GC_ACCOUNT_HEADER_BYTES, compressed, nullptr, 0)) return true;
    if (Crc32(0, data.Ptr(), expanded) != crc) {
        LogMsgA(LOG_ERROR, "Account data CRC mismatch");
        return true;
    }
    // If the file cannot be opened, the old CRC stays and the next hello that makes a connection
    // current reports it again.
    if (HFile file = FileOpen(path, FILE_OPEN_WRITE, &error)) {
        FileWrite(file, data.Ptr(), expanded);
        HandleClose(HandleOf(file));
        s_accountFileCrc = crc;
        s_accountFileCurrent = true;
    }
    return true;
}

}  // namespace

// --- Handlers' side ------------------------------------------------------------------------

void GcAuthOnHello(GcAuthConn* conn, uint32_t challenge, uint32_t value) {
    conn->m_challenge = challenge;
    // Further hellos only renew the challenge and the hello value and post the result again.
    if (!s_current) {
        // Has to come before the sends below, which go to the current connection.
        s_current = conn;
        Gc::GcAuthCmdSendKeepAlive();
        EventTimerAdd(GC_KEEP_ALIVE_SECONDS, GcAuthKeepAlive, 0);
        // Only the first time: the handle is closed here, and later connections send the
        // remembered CRC.
        if (s_accountFile) {
            uint32_t bytes = 0;
            const void* data = FileLockData(s_accountFile, &bytes);
            // An empty file is hashed as a null pointer with 0 bytes, whatever the lock returned.
            s_accountFileCrc = Crc32(0, bytes ? data : nullptr, bytes);
            FileUnlockData(s_accountFile, data);
            HandleClose(HandleOf(s_accountFile));
            s_accountFile = nullptr;
        }
        Gc::GcAuthCmdSendAccountFileCrc(s_accountFileCrc);
        // From here GcAuthQueryError answers through s_current, so the attempt no longer counts as
        // pending.
        if (conn->m_flags & GC_AUTH_FLAG_CONNECTING) {
            conn->m_flags &= ~GC_AUTH_FLAG_CONNECTING;
            --s_connecting;
        }
    }
    s_helloValue = value;
    GcApiPost(NET_RESULT_SERVER_HELLO, &value, sizeof(value));
}

void GcAuthSetLoggedIn(GcAuthConn* conn) { conn->m_flags |= GC_AUTH_FLAG_LOGGED_IN; }

bool GcAuthOnAccountStream(GcAuthConn* conn, const uint8_t* data, uint32_t bytes) {
    if (bytes) {
        // With 32768 bytes buffered, a piece of 8 still fits and one of 9 is refused. The buffered
        // part is dropped then, so the next piece would start a new stream.
        if (conn->m_stream.Count() + bytes > GC_ACCOUNT_STREAM_MAX) {
            LogMsgA(LOG_ERROR, "Account data stream too long");
            conn->m_stream.Free();
            return false;
        }
        conn->m_stream.Append(data, bytes);
        return true;
    }
    bool ok = GcAuthAccountFileUpdate(conn->m_stream.Ptr(), conn->m_stream.Count());
    if (!ok) LogMsgA(LOG_ERROR, "Account data stream of a bad size (%u bytes)", conn->m_stream.Count());
    conn->m_stream.Free();
    // Also posted when the data failed to expand or to match its CRC, since those count as a good
    // size; the post alone does not mean that the file changed.
    if (ok) GcApiPost(NET_RESULT_ACCOUNT_FILE, nullptr, 0);
    return ok;
}

// --- Commands ------------------------------------------------------------------------------

uint32_t GcAuthCmdNotify(uint32_t kind, HSock socket, uint32_t bytes, const void* data, void** protocolData) {
    // Null until GC_NOTIFY_CONNECTED has stored a record. The result is 1 when the connection is
    // taken or its data accepted, otherwise 0.
    GcAuthConn* conn = protocolData ? (GcAuthConn*)*protocolData : nullptr;
    switch (kind) {
        case GC_NOTIFY_CONNECT_FAILED: {
            // Overwrites the remembered server address with an empty one after a failed connect.
            ExeAddr none = {};
            GcConnSaveLastAuthAddress(&none);
            return 0;
        }
        case GC_NOTIFY_CONNECTED: {
            // No second connection is taken while one is current; several may still be connecting
            // at once.
            if (s_current || bytes != sizeof(GcConnConnected)) return 0;
            const GcConnConnected* connected = (const GcConnConnected*)data;
            conn = new GcAuthConn;
            uint32_t keyBytes = 0;
            const void* key = GcApiKeyRecord(&keyBytes);
            conn->m_conn = MsgConnCreate(socket, GC_PROTOCOL_AUTH, GcAuthCmdOnHandshake, keyBytes, key,
                                         sizeof(connected->seed), connected->seed);
            // Nothing is counted or linked yet, so deleting the record is the whole cleanup.
            if (!conn->m_conn) {
                delete conn;
                return 0;
            }
            conn->m_connId = connected->connId;
            conn->m_socket = socket;
            conn->m_address = connected->address;
            conn->m_flags |= GC_AUTH_FLAG_CONNECTING;
            ++s_connecting;
            s_conns.Link(conn, LIST_LINK_BEFORE, nullptr);
            *protocolData = conn;
            return 1;
        }
        case GC_NOTIFY_DATA:
            if (conn && MsgConnReceive(conn->m_conn, data, bytes, conn)) return 1;
            // The record outlives the failure; GC_NOTIFY_CLOSED frees it.
            GcAuthConnLost(conn);
            return 0;
        case GC_NOTIFY_DISCONNECTED: GcAuthConnLost(conn); return 0;
        case GC_NOTIFY_CLOSED:
            // Must precede the delete, as it reads the record's flags and clears s_current.
            GcAuthConnLost(conn);
            if (conn) {
                MsgConnDestroy(conn->m_conn, false, 0);
                s_conns.Unlink(conn);
                delete conn;
                *protocolData = nullptr;
            }
            return 0;
        default: FATAL_SWITCH(kind);
    }
}

// 0 with the id when a connection is current, -1 while one is still connecting, otherwise the
// connect error, which must not be 0 because that would read as connected.
int32_t GcAuthQueryError(uint32_t* connId) {
    if (s_current) {
        *connId = s_current->m_connId;
        return 0;
    }
    if (s_connecting) return -1;
    int32_t error = GcConnQueryError();
    ASSERT(error);
    return error;
}

int32_t Gc::GcAuthCmdQueryServerError(uint32_t* connId) {
    int32_t error = GcAuthQueryError(connId);
    // A pending -1 is not logged, so this can be polled.
    if (error > 0) LogMsg(LOG_ERROR, u"%S returned %u", "Gc::GcAuthCmdQueryServerError", (uint32_t)error);
    return error;
}

bool GcAuthConnect(uint32_t lookupIndex) {
    ExeAddr cached;
    GcConnLoadLastAuthAddress(&cached);
    bool changed = GcConnConnectAuth(lookupIndex, &cached);
    // GC_NOTIFY_CONNECTED refuses a new connection while one is current, so the old one has to
    // step down. It keeps its logged-in flag, and its loss is still reported.
    if (changed) GcAuthForgetCurrent();
    return changed;
}

bool GcAuthAccountFileIsCurrent() { return s_accountFileCurrent; }

bool GcAuthIsLoggedIn() { return s_current && (s_current->m_flags & GC_AUTH_FLAG_LOGGED_IN); }

bool NetGameClientIsAuthConnected() { return GcAuthIsLoggedIn(); }

void GcAuthDisconnectCurrent() {
    // Leaves s_current as it is; the notifications that follow the disconnect clear it.
    if (s_current && s_current->m_socket) IoSockDisconnect(s_current->m_socket);
}

void GcAuthSendOn(GcAuthConn* conn, const uintptr_t* values, uint32_t count) {
    // Unlike GcAuthSend, needs a connection that is not null.
    MsgSendValues(conn->m_conn, values, count);
}

void GcAuthSend(const uintptr_t* values, uint32_t count) {
    if (s_current) MsgSendValues(s_current->m_conn, values, count);
}

void GcAuthLogout() {
    if (!s_current) return;
    Gc::GcAuthCmdSendLogout();
    // Clearing the flag makes GcAuthIsLoggedIn false at once and keeps the coming loss from being
    // reported as a lost login. The connection stays current.
    s_current->m_flags &= ~GC_AUTH_FLAG_LOGGED_IN;
}

uint32_t GcAuthGetChallenge() { return s_current ? s_current->m_challenge : 0; }

bool GcAuthGetHelloValue(uint32_t* value) {
    // Leaves the caller's value untouched when it returns false.
    if (!s_current) return false;
    *value = s_helloValue;
    return true;
}

void GcAuthSendLanguage(uint32_t language) {
    if (s_current) Gc::GcAuthCmdSendLanguage(s_current, language);
}

void GcAuthCmdRegister() {
    GcAuthRegisterTables();
    s_accountFileCurrent = false;
    char16_t path[3];
    GcAuthAccountPath(path);
    uint32_t error = 0;
    // A null handle is fine here: the hello handler then skips the file.
    s_accountFile = FileOpen(path, FILE_OPEN_READ, &error);
}

void GcAuthCmdUnregister() {
    MsgChannelUnregister(GC_PROTOCOL_AUTH, nullptr);
    // Still open only if no hello made a connection current.
    if (s_accountFile) {
        HandleClose(HandleOf(s_accountFile));
        s_accountFile = nullptr;
    }
}
