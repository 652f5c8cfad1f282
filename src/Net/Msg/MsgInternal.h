// The channel and connection records shared by the message layer's files.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgCipher.h"

// One protocol's tables. Registered before any connection holds it, so the arrays never
// change while a connection points into them.
class MsgChannel {
public:
    uint32_t GetRefCount() const { return m_refCount; }

    uint32_t m_refCount = 1;  // changed under the registry lock
    CLink m_link;
    uint32_t m_key = 0;
    const void* m_owner = nullptr;
    uint32_t m_maxRecvBytes = 0;       // the largest receive record of its formats
    Array<MsgSendDef> m_sendMsgs{32};  // by message id; count 0 where unused
    Array<MsgRecvDef> m_recvMsgs{21};
};

struct MsgConn {
    HSock m_socket = nullptr;
    uint32_t m_key = 0;
    MsgChannel* m_channel = nullptr;  // a counted reference

    CLink m_queueLink;            // in m_queue while output waits
    MsgQueue* m_queue = nullptr;  // the queue it joins, or null

    // The parse of the message being received (resumes across receives).
    const MsgRecvDef* m_recvDef = nullptr;  // null between messages
    uint32_t m_recvCmd = 0;                 // index of the current field code
    uint32_t m_recvStructStart = 0;         // index of the first code of a struct element
    uint32_t m_recvStructCount = 0;         // elements still to parse after the current one
    uint32_t m_recvFieldBytes = 0;          // bytes of the current variable field
    uint32_t m_recvFieldMaxBytes = 0;       // its room in the record; nonzero once a string's length is read
    uint32_t m_recvFieldOffset = 0;         // bytes or words of the current field done
    uint32_t m_recvError = MSGCONN_ERROR_NONE;
    uint32_t m_recvId = 0;

    uint32_t m_mode = MSGCONN_MODE_HANDSHAKE;
    bool m_recvOk = true;
    bool m_sendOk = true;
    bool m_idFlag = true;

    MsgConnectCallback m_connectCallback = nullptr;
    uint8_t m_secret[MSG_CONN_SECRET_BYTES] = {};  // the exchange secret, then the shared one
    MsgCipher m_recvCipher = {};
    MsgCipher m_sendCipher = {};

    // The bit reader over the deciphered input of the current receive.
    const uint8_t* m_readCursor = nullptr;
    const uint8_t* m_readEnd = nullptr;
    uint64_t m_readAccum = 0;
    uint32_t m_readBits = 0;

    uint32_t m_recvWrite = 0;  // offset of the next field in m_record
    uint8_t* m_record = nullptr;
    uint32_t m_recordBytes = 0;

    uint32_t m_sendFill = 0;
    uint8_t m_sendBuffer[MSG_SEND_BUFFER_BYTES];
};

struct MsgQueue {
    List<MsgConn> m_conns{LINK_OFFSET(MsgConn, m_queueLink)};
    uint32_t m_lastFlushMs = 0;
    uint32_t m_intervalMs = 0;
};

namespace IMsg {

// Per-packet header bytes (IP, TCP and its options) counted with every batch.
constexpr uint32_t PERF_PACKET_OVERHEAD = 52;

// The record size bound of a format under the field byte limit; a format that breaks its
// rules is fatal.
uint32_t FormatSize(const uint32_t* cmds, uint32_t count, uint32_t maxFieldBytes);

// Parses the deciphered bytes between the reader's cursor and end. False with
// conn->m_recvError set when the message cannot be valid.
bool DispatchStream(MsgConn* conn, void* userParam);

}  // namespace IMsg
