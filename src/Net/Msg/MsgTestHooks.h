// Test knobs of the message layer: a connection keyed without a server, a look at its
// state and at the bytes waiting in its send buffer, and entries of the per-player table.
#pragma once

#include <cstdint>

#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgCipher.h"

struct MsgConnTestState {
    uint32_t mode;
    uint32_t error;  // MSGCONN_ERROR_*
    bool recvOk;
    MsgCipher recvCipher;
    MsgCipher sendCipher;
    uint8_t secret[MSG_CONN_SECRET_BYTES];  // the shared secret until the key answer
};

// Encrypts a connection still in handshake mode with `key`, as a key answer would.
void MsgConnTestSetKey(MsgConn* conn, uint32_t keyBytes, const void* key);
void MsgConnTestGetState(const MsgConn* conn, MsgConnTestState* state);
// The plain bytes waiting in the send buffer.
const uint8_t* MsgConnTestGetPending(const MsgConn* conn, uint32_t* bytes);
// Sets and reads the per-player table's entry of playerId in the current context; an id
// past the table's end reads as null.
void MsgPropTestSet(uint32_t playerId, MsgConn* conn);
MsgConn* MsgPropTestGet(uint32_t playerId);
