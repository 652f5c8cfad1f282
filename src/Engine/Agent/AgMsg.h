// The agent protocol: the agent engine's message table on the game-server channel (send 0x0c
// and 0x0d, receive 0x1e-0x2f) and its receive handlers, which drive the server-confirmed
// and predicted agent worlds. Every handler checks the message against the worlds before it
// changes anything: a message that names a missing agent, a value out of range or a point
// outside the world is logged and fails, which closes the connection, and leaves both worlds
// as they were. Game thread, except the registration.
#pragma once

#include <cstdint>

struct MsgSendDef;
struct MsgRecvDef;

// The client's two messages, both without fields.
constexpr uint32_t AGENT_MSG_STALLED = 0x0c;
constexpr uint32_t AGENT_MSG_RESUMED = 0x0d;

// Agent indices the server may use are below this; the engine's per-index arrays grow up to it.
constexpr uint32_t AGENT_MAX_INDEX = 0x2000;

// Registers the table on the game-server channel (no owner). Once per process, at start-up,
// before a connection holds the channel.
void AgMsgRegister();

// The table as registered: 2 send and 18 receive definitions, constant data.
void AgMsgGetTable(const MsgSendDef** send, uint32_t* sendCount, const MsgRecvDef** recv, uint32_t* recvCount);
