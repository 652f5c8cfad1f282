// The agent protocol: the agent engine's message table on the game-server channel (send 0x0c
// and 0x0d, receive 0x1e-0x2f) and its receive handlers, which drive the server-confirmed
// and predicted agent worlds. Game thread, except the registration.
#pragma once

#include <cstdint>

struct MsgSendDef;
struct MsgRecvDef;

// Registers the table on the game-server channel (no owner). Once per process, at start-up,
// before a connection holds the channel.
void AgMsgRegister();

// The table as registered: 2 send and 18 receive definitions, constant data.
void AgMsgGetTable(const MsgSendDef** send, uint32_t* sendCount, const MsgRecvDef** recv, uint32_t* recvCount);
