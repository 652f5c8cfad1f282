// The message layer: protocol tables registered per channel, and message connections that
// run the key exchange and the stream cipher over a socket, marshal outgoing messages into
// a send buffer and parse incoming bytes, resumably, into records for the channel's
// handlers. Channels are process-wide and locked; a connection is not locked and is used on
// the game thread only (its received bytes reach that thread as application events).
// Bytes from the peer never end the process: a bad message fails its connection. A send
// that does not match its format is a programming error and is fatal ("MsgDefErr: %u").
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Net/Msg/MsgTypes.h"

class MsgChannel;
struct MsgConn;
struct MsgQueue;

// --- Channels (any thread, under the registry lock) ----------------------------------------

// Registers one table pair on the channel of key and owner (created on first use). Only
// before any connection holds the channel ("channel->GetRefCount() == 1"). A format that
// breaks its rules, or an id registered twice in one direction ("!dst->count"), is fatal.
// Send ids and receive ids are separate.
void MsgChannelRegister(uint32_t key, const void* owner, const MsgSendDef* sendDefs, uint32_t sendCount,
                        const MsgRecvDef* recvDefs, uint32_t recvCount);
// Unlinks the channel and drops the registry's reference; nothing when there is none.
void MsgChannelUnregister(uint32_t key, const void* owner);
// A counted reference to the channel and its largest receive record in *maxRecvBytes; null
// and 0 when the channel does not exist. MsgChannelRelease drops it; the last one frees it.
MsgChannel* MsgChannelAcquire(uint32_t key, const void* owner, uint32_t* maxRecvBytes);
void MsgChannelRelease(MsgChannel* channel);
// At process exit: frees every remaining channel.
void MsgChannelsDestroy();

// --- Connections (game thread) -------------------------------------------------------------

// The connect callback: result 0 when the key exchange completed, else the server's
// result code (the connection then fails). False fails the receive that delivered it.
typedef bool (*MsgConnectCallback)(void* userParam, uint32_t result);

// Creates the connection on the channel of `key` (owner null) in handshake mode and, when a
// socket is given, writes the client's public value to it. keyRecord is the 136-byte key
// record (MsgConnGetKeyRecord); another size or version exchanges nothing, and such a
// connection can never complete its handshake. Up to 20 seed bytes are stirred into the
// secrets, which are always drawn from the random-bytes generator. Null when the channel
// does not exist. The caller destroys the connection.
MsgConn* MsgConnCreate(HSock socket, uint32_t key, MsgConnectCallback connectCallback, uint32_t keyRecordBytes,
                       const void* keyRecord, uint32_t seedBytes, const void* seed);
// Releases the channel, closes the socket when asked, clears the connection's entry of
// playerId (nonzero) in the per-player table, leaves its flush queue and frees it.
void MsgConnDestroy(MsgConn* conn, bool closeSocket, uint32_t playerId);
// Consumes received bytes: handshake packets first, then enciphered messages, which go to
// the receive handlers with userParam. 1 accepted (a message cut short waits for the next
// call), 0 failed: a malformed handshake packet, a server result, an unknown id, a length or
// count above its maximum, or a handler that failed. A failed connection fails every later
// call; its owner closes it.
uint32_t MsgConnReceive(MsgConn* conn, const void* data, uint32_t bytes, void* userParam);

// The key record of the servers and its size, 136.
const void* MsgConnGetKeyRecord(uint32_t* bytes);

// --- Sending (game thread) -----------------------------------------------------------------

// Both drop the message while the connection is not encrypted or may not send. Otherwise
// the message is appended to the send buffer, which is written whenever it fills, and the
// connection joins the tail of its flush queue. Bit 31 of bytes or count
// (MSG_SEND_ID_FLAG_CLEAR) sends this message with bit 15 of its id clear.
// MsgSend takes a record {u32 id, fields} of `bytes` bytes (at least 4).
void MsgSend(MsgConn* conn, uint32_t bytes, const void* record);
// MsgSendValues takes the message as `count` values: the id, then per field its values
// (pointers for byte fields and strings; a string is terminated).
void MsgSendValues(MsgConn* conn, const uintptr_t* values, uint32_t count);

// Enciphers and writes the pending bytes; only on an encrypted connection
// ("mc->mode == MSGCONN_MODE_ENCRYPTED").
void MsgConnFlush(MsgConn* conn);
void MsgConnFlushIfPending(MsgConn* conn);
void MsgConnEnableNagle(MsgConn* conn, bool enable);
// The flush queue the connection joins whenever it has pending output (null: none).
// A queue must outlive the connections that name it.
void MsgConnSetQueue(MsgConn* conn, MsgQueue* queue);

// --- Flush queues (game thread) ------------------------------------------------------------

// A queue flushes its connections at most every intervalMs: partly filled buffers wait for
// the per-frame check (MsgQueueGetTimeToFlush, then MsgQueueFlush). The first check is due
// at once.
MsgQueue* MsgQueueCreate(uint32_t intervalMs);
void MsgQueueDestroy(MsgQueue* queue);
void MsgQueueFlush(MsgQueue* queue);
void MsgQueueSetInterval(MsgQueue* queue, uint32_t ms);
// Seconds until the next flush is due (at most 0: due now); infinity when nothing waits.
float MsgQueueGetTimeToFlush(MsgQueue* queue);

// --- Constants -----------------------------------------------------------------------------

enum MsgConnMode : uint32_t {
    MSGCONN_MODE_HANDSHAKE = 1,
    MSGCONN_MODE_ENCRYPTED = 2,
};

enum MsgConnError : uint32_t {
    MSGCONN_ERROR_NONE = 0,
    MSGCONN_ERROR_HANDLER = 1,     // a receive handler failed
    MSGCONN_ERROR_RANGE = 2,       // a length or count above its maximum
    MSGCONN_ERROR_UNKNOWN_ID = 3,  // no receive definition for the id
    MSGCONN_ERRORS
};

// The send buffer: one TCP segment of an Ethernet path.
constexpr uint32_t MSG_SEND_BUFFER_BYTES = 1460;
constexpr uint32_t MSG_CONN_KEY_RECORD_BYTES = 136;
constexpr uint32_t MSG_CONN_SECRET_BYTES = 20;
