// What the network client's files share: the account state of GcApi, the authentication
// commands of GcAuthCmd, the game commands of GcGameCmd and the reader of received message
// records. Game thread only, except where a line says otherwise.
#pragma once

#include <cstdint>
#include <cstring>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

struct MsgConn;
struct MsgQueue;

// The preambles the socket layer sends before the handshake: u32 words.
constexpr uint32_t GC_AUTH_PREAMBLE_BYTES = 16;
constexpr uint32_t GC_AUTH_PREAMBLE_TAG = 0x000C0400;
constexpr uint32_t GC_AUTH_PREAMBLE_WORD3 = 4;
constexpr uint32_t GC_GAME_PREAMBLE_BYTES = 64;
constexpr uint32_t GC_GAME_PREAMBLE_TAG = 0x000C0500;

// A transaction ending with this error also posts the login state.
constexpr uint32_t GC_ERROR_LOGIN_STATE_ASKED = 14;
constexpr uint32_t GC_AUTH_DATA_MAX = 2048;
constexpr uint32_t GC_LATENCY_SAMPLES = 10;
constexpr uint32_t GC_LANGUAGE_NONE = 0xFFFFFFFF;
constexpr int32_t GC_AUTH_DATA_PENDING = -1;  // NET_PENDING: the login's account data has not come

// --- Account state (GcApi) -----------------------------------------------------------------

struct GcAccount {
    uint32_t loginKind;
    char16_t loginKindText[NET_LOGIN_KIND_CHARS];
    char16_t webAccountName[NET_LOGIN_NAME_CHARS];
    char16_t loginName[NET_LOGIN_NAME_CHARS];
    char16_t characterName[NET_CHARACTER_NAME_CHARS];  // empty: none current
    uint8_t characterId[16];
    uint8_t accountId[16];
    uint32_t accountTerritory;
    uint32_t territory;
    uint64_t rights[2];
    uint64_t rightsEffective[2];
    uint32_t values[2];  // message 27 of the login
    uint32_t counter;
    uint32_t serverStats[2];
    uint32_t loginValue;                   // message 20: 2 or 3 keeps the login name at a name change
    uint32_t latency[GC_LATENCY_SAMPLES];  // newest first
    uint32_t language = GC_LANGUAGE_NONE;  // none chosen: the server is not told
    char16_t platformDisplayName[NET_PLATFORM_DISPLAY_NAME_CHARS + 1];  // the last platform login's
};

GcAccount* GcApiAccount();
// The character list, the notices and the sorted feature list {u16 id, u16 count}.
Array<NetCharacterEntry>* GcApiCharacters();
Array<NetNotice>* GcApiNotices();
Array<uint32_t>* GcApiFeatures();
// The account data last received or sent, and its status (GC_AUTH_DATA_PENDING or 0).
Array<uint8_t>* GcApiAuthData();
int32_t* GcApiAuthDataError();
// Posts a result to the context of the start. Any thread.
void GcApiPost(uint32_t code, const void* data, uint32_t bytes);
// The send queue every connection joins (GcQueue.cpp); null outside start and end.
MsgQueue* GcApiQueue();
void GcQueueCreate();
void GcQueueDestroy();
// The servers' key record (a test may replace it).
const void* GcApiKeyRecord(uint32_t* bytes);
// Clears what the login established.
void GcApiResetAccount();
void GcApiAddLatency(uint32_t ms);
// Takes the feature list {u16 id, u16 count} of a login or rights message, sorted by id.
void GcApiSetFeatures(const uint8_t* entries, uint32_t bytes);
NetCharacterEntry* GcApiFindCharacter(const char16_t* name);
// A character name into a record's NET_CHARACTER_NAME_CHARS, terminated; null is empty.
void GcCopyName(char16_t* dst, const char16_t* src);
// Queues the login transaction of the web login's last step.
void GcApiSubmitLogin(const uint8_t platformId[16], const uint8_t key[16], const char16_t* loginKind,
                      const char16_t* characterName, bool autoPlay);

// --- Authentication commands (GcAuthCmd) ---------------------------------------------------

void GcAuthCmdRegister();
void GcAuthCmdUnregister();
uint32_t GcAuthCmdNotify(uint32_t kind, HSock socket, uint32_t bytes, const void* data, void** protocolData);
// GcConnConnectAuth with the last good address; when the target changed the current
// connection is forgotten.
bool GcAuthConnect(uint32_t lookupIndex);
bool GcAuthIsLoggedIn();
// Closes the current authentication connection's socket, if any.
void GcAuthDisconnectCurrent();
// Message 13: the logout; the connection stops counting as logged in.
void GcAuthLogout();
uint32_t GcAuthGetChallenge();
// The server hello's value, when a current connection exists.
bool GcAuthGetHelloValue(uint32_t* value);
// True once an account data stream has brought archive file 10 up to date since the start.
bool GcAuthAccountFileIsCurrent();
// Language changes go to a connected server as message 22.
void GcAuthSendLanguage(uint32_t language);

// As Gc::GcAuthCmdQueryServerError, without the log.
int32_t GcAuthQueryError(uint32_t* connId);

namespace Gc {
// 0 with the current connection's id, -1 while a connection is being found, else the
// connection layer's error (logged).
int32_t GcAuthCmdQueryServerError(uint32_t* connId);
}  // namespace Gc

// --- Game commands (GcGameCmd) -------------------------------------------------------------

void GcGameCmdRegister();
void GcGameCmdUnregister();
void GcGameGetRecvTable(const struct MsgRecvDef** defs, uint32_t* count);
void GcGameCmdConnect(uint32_t transId, const ExeAddr* address, uint32_t preambleBytes, const void* preamble);
bool GcGameCmdIsConnecting();
uint32_t GcGameCmdGetError();
// Closes the game connection: a reason of 0 or below logs out politely first and closes
// after GC_GAME_CLOSE_DELAY_SECONDS; above 0 closes at once.
void GcGameCmdDisconnect(int32_t reason);
uint32_t GcGameCmdNotify(uint32_t kind, HSock socket, uint32_t bytes, const void* data, void** protocolData);

constexpr float GC_GAME_CLOSE_DELAY_SECONDS = 4.0f;
constexpr uint32_t GC_ERROR_GAME_CLOSED = 1;

// --- Connections ---------------------------------------------------------------------------

void GcConnSetAuthOverride(const ExeAddr* address);  // null clears it; also before the start

// A GUID as its 16 bytes: {u32, u16, u16, 8 bytes}, little-endian.
inline void GcGuidToBytes(uint32_t data1, uint16_t data2, uint16_t data3, const uint8_t data4[8], uint8_t out[16]) {
    ByteStoreLe32(out, data1);
    ByteStoreLe16(out + 4, data2);
    ByteStoreLe16(out + 6, data3);
    memcpy(out + 8, data4, 8);
}

// --- Received records ----------------------------------------------------------------------

// Reads a parsed message record {u32 id, fields packed in format order} field by field.
// The parser has checked every count and terminated every string, so the reader only
// walks the layout its format gives.
class GcRecordReader {
public:
    explicit GcRecordReader(const void* record) : m_cursor((const uint8_t*)record + sizeof(uint32_t)) {}

    uint32_t U32() {
        uint32_t value = ByteLoadLe32(m_cursor);
        m_cursor += 4;
        return value;
    }
    uint64_t U64() {  // bytes[8]
        uint64_t value = ByteLoadLe64(m_cursor);
        m_cursor += 8;
        return value;
    }
    const uint8_t* Bytes(uint32_t count) {
        const uint8_t* at = m_cursor;
        m_cursor += count;
        return at;
    }
    // A string field of fieldChars units into dst (dstChars units, terminated).
    void String(uint32_t fieldChars, char16_t* dst, uint32_t dstChars) {
        uint32_t n = 0;
        for (; n + 1 < dstChars && n < fieldChars; ++n) {
            char16_t unit = ByteLoadLe16(m_cursor + 2 * n);
            if (!unit) break;
            dst[n] = unit;
        }
        if (dstChars) dst[n] = 0;
        m_cursor += 2 * fieldChars;
    }
    // A count field and the bytes field after it, whose room is maxBytes.
    const uint8_t* Var(uint32_t maxBytes, uint32_t* bytes, uint32_t shift = 0) {
        *bytes = U32() << shift;
        if (*bytes > maxBytes) *bytes = maxBytes;  // the parser's limit, kept where bytes are copied
        return Bytes(maxBytes);
    }

private:
    const uint8_t* m_cursor;
};
