#include <cstring>

#include "Base/Crypt/BigNum.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Prop.h"
#include "Net/GameLib/GmRandom.h"
#include "Net/Msg/MsgInternal.h"
#include "Net/Msg/MsgKeyData.h"
#include "Net/Msg/MsgPerf.h"
#include "Net/Msg/MsgProp.h"
#include "Net/Msg/MsgTestHooks.h"

// Connections: the key exchange, the handshake packets, deciphering what arrives and
// enciphering what leaves.

namespace {

// Handshake packets {u8 type, u8 length of the whole packet, payload}; never enciphered.
enum MsgHandshakeType : uint32_t {
    MSG_HANDSHAKE_CLIENT_PUBLIC = 0,  // client to server: the client's public value
    MSG_HANDSHAKE_KEY_ANSWER = 1,     // server to client: the connection key XOR the shared secret
    MSG_HANDSHAKE_RESULT = 2,         // server to client: u32 result code; the connection ends
    MSG_HANDSHAKE_TYPES
};
constexpr uint32_t MSG_HANDSHAKE_HEADER_BYTES = 2;
constexpr uint32_t MSG_HANDSHAKE_KEY_ANSWER_BYTES = MSG_HANDSHAKE_HEADER_BYTES + MSG_CONN_SECRET_BYTES;
constexpr uint32_t MSG_HANDSHAKE_RESULT_MIN_BYTES = MSG_HANDSHAKE_HEADER_BYTES + sizeof(uint32_t);

// The key record: {u32 version, u32 generator, modulus, server public value}.
constexpr uint32_t MSG_KEY_VERSION = 1;
constexpr uint32_t MSG_KEY_NUMBER_BYTES = 64;  // 512-bit numbers
constexpr uint32_t MSG_KEY_GENERATOR_OFFSET = 4;
constexpr uint32_t MSG_KEY_MODULUS_OFFSET = 8;
constexpr uint32_t MSG_KEY_PUBLIC_OFFSET = MSG_KEY_MODULUS_OFFSET + MSG_KEY_NUMBER_BYTES;
static_assert(MSG_KEY_PUBLIC_OFFSET + MSG_KEY_NUMBER_BYTES == MSG_CONN_KEY_RECORD_BYTES, "the key record's layout");

bool MsgIsAllZero(const uint8_t* bytes, uint32_t count) {
    uint8_t any = 0;
    for (uint32_t i = 0; i < count; ++i) any |= bytes[i];
    return !any;
}

// The client's half of the exchange: public = g^x mod n goes to the server, and the first
// 20 bytes of y^x mod n become the shared secret. The exponent is 512 fresh random bits
// with the connection's secret stirred in, not an expansion of the 20-byte secret, so it
// carries its full strength. With a record of another size or version both values stay
// empty: the public value is empty and the shared secret all zero.
void MsgConnExchange(MsgConn* conn, uint32_t keyRecordBytes, const uint8_t* record, uint8_t* publicBytes,
                     uint32_t* publicSize) {
    BigNum shared, pub;
    if (keyRecordBytes == MSG_CONN_KEY_RECORD_BYTES && record && ByteLoadLe32(record) == MSG_KEY_VERSION) {
        BigNum n, y, g, x;
        BigNumInitBytes(&n, MSG_KEY_NUMBER_BYTES, record + MSG_KEY_MODULUS_OFFSET);
        BigNumInitBytes(&y, MSG_KEY_NUMBER_BYTES, record + MSG_KEY_PUBLIC_OFFSET);
        BigNumInitU32(&g, ByteLoadLe32(record + MSG_KEY_GENERATOR_OFFSET));
        uint8_t exponent[MSG_KEY_NUMBER_BYTES] = {};
        memcpy(exponent, conn->m_secret, MSG_CONN_SECRET_BYTES);
        GmRandomBytes(sizeof(exponent), exponent);
        BigNumInitBytes(&x, sizeof(exponent), exponent);
        MemClearBytes(exponent, sizeof(exponent));
        BigNumPowMod(&shared, &y, &x, &n);
        BigNumPowMod(&pub, &g, &x, &n);
    }
    MemClearBytes(conn->m_secret, MSG_CONN_SECRET_BYTES);
    uint32_t sharedBytes = 0;
    const uint32_t* sharedWords = BigNumGetData(&shared, &sharedBytes);
    if (sharedBytes > MSG_CONN_SECRET_BYTES) sharedBytes = MSG_CONN_SECRET_BYTES;
    if (sharedBytes) memcpy(conn->m_secret, sharedWords, sharedBytes);
    const uint32_t* pubWords = BigNumGetData(&pub, publicSize);
    ASSERT(*publicSize <= MSG_KEY_NUMBER_BYTES);
    if (*publicSize) memcpy(publicBytes, pubWords, *publicSize);
}

// Consumes handshake packets until the connection is encrypted. A packet must arrive whole
// in one receive. False fails the connection.
bool MsgConnHandshake(MsgConn* conn, const uint8_t** cursor, const uint8_t* end, void* userParam) {
    const uint8_t* p = *cursor;
    while (conn->m_mode != MSGCONN_MODE_ENCRYPTED) {
        size_t left = (size_t)(end - p);
        if (left < MSG_HANDSHAKE_HEADER_BYTES) return false;
        uint32_t type = p[0];
        uint32_t length = p[1];
        if (length > left || type >= MSG_HANDSHAKE_TYPES) return false;
        switch (type) {
            case MSG_HANDSHAKE_CLIENT_PUBLIC: return false;
            case MSG_HANDSHAKE_KEY_ANSWER: {
                if (conn->m_mode != MSGCONN_MODE_HANDSHAKE || length != MSG_HANDSHAKE_KEY_ANSWER_BYTES) return false;
                // Without a shared secret the key would travel in the clear.
                if (MsgIsAllZero(conn->m_secret, MSG_CONN_SECRET_BYTES)) {
                    LogMsgA(LOG_ERROR, "MsgConn: the key exchange gave no shared secret");
                    return false;
                }
                uint8_t key[MSG_CONN_SECRET_BYTES];
                for (uint32_t k = 0; k < MSG_CONN_SECRET_BYTES; ++k)
                    key[k] = p[MSG_HANDSHAKE_HEADER_BYTES + k] ^ conn->m_secret[k];
                MemClearBytes(conn->m_secret, MSG_CONN_SECRET_BYTES);
                if (MsgIsAllZero(key, sizeof(key))) {
                    LogMsgA(LOG_ERROR, "MsgConn: the server answered an all-zero key");
                    return false;
                }
                conn->m_mode = MSGCONN_MODE_ENCRYPTED;
                MsgCipherInit(&conn->m_recvCipher, sizeof(key), key);
                conn->m_sendCipher = conn->m_recvCipher;
                MemClearBytes(key, sizeof(key));
                p += length;
                *cursor = p;
                if (conn->m_connectCallback && !conn->m_connectCallback(userParam, 0)) return false;
                break;
            }
            case MSG_HANDSHAKE_RESULT:
                if (conn->m_mode == MSGCONN_MODE_HANDSHAKE && length >= MSG_HANDSHAKE_RESULT_MIN_BYTES &&
                    conn->m_connectCallback)
                    conn->m_connectCallback(userParam, ByteLoadLe32(p + MSG_HANDSHAKE_HEADER_BYTES));
                return false;
            default: FATAL_SWITCH(type);
        }
    }
    *cursor = p;
    return true;
}

}  // namespace

const void* MsgConnGetKeyRecord(uint32_t* bytes) {
    if (bytes) *bytes = sizeof(MSG_KEY_RECORD);
    return MSG_KEY_RECORD;
}

MsgConn* MsgConnCreate(HSock socket, uint32_t key, MsgConnectCallback connectCallback, uint32_t keyRecordBytes,
                       const void* keyRecord, uint32_t seedBytes, const void* seed) {
    uint32_t maxRecvBytes = 0;
    MsgChannel* channel = MsgChannelAcquire(key, nullptr, &maxRecvBytes);
    if (!channel) return nullptr;
    MsgConn* conn = new MsgConn;
    conn->m_socket = socket;
    conn->m_key = key;
    conn->m_channel = channel;
    conn->m_connectCallback = connectCallback;
    conn->m_recordBytes = maxRecvBytes > sizeof(uint32_t) ? maxRecvBytes : (uint32_t)sizeof(uint32_t);
    conn->m_record = (uint8_t*)MemAlloc(conn->m_recordBytes, MEM_FLAG_ZERO, __FILE__, __LINE__);

    // The caller's seed is stirred into fresh random bytes: a seed alone may be guessable.
    uint32_t used = seedBytes < MSG_CONN_SECRET_BYTES ? seedBytes : MSG_CONN_SECRET_BYTES;
    ASSERT(seed || !used);
    if (used) memcpy(conn->m_secret, seed, used);
    GmRandomBytes(MSG_CONN_SECRET_BYTES, conn->m_secret);

    uint8_t packet[MSG_HANDSHAKE_HEADER_BYTES + MSG_KEY_NUMBER_BYTES];
    uint32_t publicSize = 0;
    MsgConnExchange(conn, keyRecordBytes, (const uint8_t*)keyRecord, packet + MSG_HANDSHAKE_HEADER_BYTES, &publicSize);
    if (socket) {
        packet[0] = MSG_HANDSHAKE_CLIENT_PUBLIC;
        packet[1] = (uint8_t)(publicSize + MSG_HANDSHAKE_HEADER_BYTES);
        IoSockSend(socket, packet, publicSize + MSG_HANDSHAKE_HEADER_BYTES);
    }
    return conn;
}

void MsgConnDestroy(MsgConn* conn, bool closeSocket, uint32_t playerId) {
    MsgChannelRelease(conn->m_channel);
    conn->m_channel = nullptr;
    if (closeSocket && conn->m_socket) IoSockDisconnect(conn->m_socket);
    if (playerId) MsgPropRemove(conn, playerId);
    conn->m_queueLink.Unlink();
    MemClearBytes(conn->m_secret, sizeof(conn->m_secret));
    MemClearBytes(&conn->m_recvCipher, sizeof(conn->m_recvCipher));
    MemClearBytes(&conn->m_sendCipher, sizeof(conn->m_sendCipher));
    MemClearBytes(conn->m_sendBuffer, sizeof(conn->m_sendBuffer));
    MemClearBytes(conn->m_record, conn->m_recordBytes);
    MemFree(conn->m_record);
    delete conn;
}

uint32_t MsgConnReceive(MsgConn* conn, const void* data, uint32_t bytes, void* userParam) {
    if (PropIsInteractive()) MsgPerfAddBytes(MSG_PERF_RECEIVED, bytes + IMsg::PERF_PACKET_OVERHEAD);
    if (!conn->m_recvOk) return 0;
    ASSERT(data || !bytes);
    const uint8_t* p = (const uint8_t*)data;
    const uint8_t* end = p + bytes;
    if (conn->m_mode != MSGCONN_MODE_ENCRYPTED && !MsgConnHandshake(conn, &p, end, userParam)) {
        conn->m_recvOk = false;
        return 0;
    }
    // Deciphered a socket read at a time; the parse resumes across the pieces.
    uint8_t plain[SOCK_READ_BUFFER_BYTES];
    uint32_t used = 0;  // bytes of plain to wipe
    bool ok = true;
    while (ok && p < end) {
        uint32_t piece = (uint32_t)(end - p) < sizeof(plain) ? (uint32_t)(end - p) : (uint32_t)sizeof(plain);
        if (piece > used) used = piece;
        MsgCipherProcess(&conn->m_recvCipher, piece, p, plain);
        p += piece;
        conn->m_readCursor = plain;
        conn->m_readEnd = plain + piece;
        ok = IMsg::DispatchStream(conn, userParam);
        conn->m_readCursor = conn->m_readEnd = nullptr;
    }
    MemClearBytes(plain, used);
    if (!ok) conn->m_recvOk = false;
    return ok;
}

void MsgConnFlush(MsgConn* mc) {
    ASSERT_TEXT(mc->m_mode == MSGCONN_MODE_ENCRYPTED, "mc->mode == MSGCONN_MODE_ENCRYPTED");
    uint32_t pending = mc->m_sendFill;
    if (!pending) return;
    uint8_t out[MSG_SEND_BUFFER_BYTES];
    MsgCipherProcess(&mc->m_sendCipher, pending, mc->m_sendBuffer, out);
    if (mc->m_socket) IoSockSend(mc->m_socket, out, pending);
    mc->m_sendFill = 0;
    if (PropIsInteractive()) MsgPerfAddBytes(MSG_PERF_SENT, pending + IMsg::PERF_PACKET_OVERHEAD);
}

void MsgConnFlushIfPending(MsgConn* conn) {
    if (conn->m_sendFill) MsgConnFlush(conn);
}

void MsgConnEnableNagle(MsgConn* conn, bool enable) {
    if (conn->m_socket) IoSockEnableNagle(conn->m_socket, enable);
}

void MsgConnSetQueue(MsgConn* conn, MsgQueue* queue) {
    if (conn->m_queue != queue) conn->m_queueLink.Unlink();
    conn->m_queue = queue;
}

// --- Test knobs ------------------------------------------------------------------------------

void MsgConnTestSetKey(MsgConn* conn, uint32_t keyBytes, const void* key) {
    ASSERT(conn->m_mode == MSGCONN_MODE_HANDSHAKE);
    conn->m_mode = MSGCONN_MODE_ENCRYPTED;
    MsgCipherInit(&conn->m_recvCipher, keyBytes, key);
    conn->m_sendCipher = conn->m_recvCipher;
}

void MsgConnTestGetState(const MsgConn* conn, MsgConnTestState* state) {
    state->mode = conn->m_mode;
    state->error = conn->m_recvError;
    state->recvOk = conn->m_recvOk;
    state->recvCipher = conn->m_recvCipher;
    state->sendCipher = conn->m_sendCipher;
    memcpy(state->secret, conn->m_secret, sizeof(state->secret));
}

const uint8_t* MsgConnTestGetPending(const MsgConn* conn, uint32_t* bytes) {
    *bytes = conn->m_sendFill;
    return conn->m_sendBuffer;
}
