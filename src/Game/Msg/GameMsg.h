// What the game modules' protocol tables on the game-server channel (channel 0) share: the
// field codes their message formats are written in, the record of one module's table,
// its registration, and the least receive handler that logs a message no module handles
// yet. Tables are constant data, registered once at start-up before any connection holds
// the channel; handlers run on the game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Net/Msg/MsgTypes.h"

// One module's message table. Both lists are constant data that live for the process.
struct GameMsgTable {
    const char16_t* name;  // names the module in logs ("ItemCli")
    const MsgSendDef* send;
    uint32_t sendCount;
    const MsgRecvDef* recv;
    uint32_t recvCount;
};

// Registers the table on the game-server channel (no owner). Once per table and process,
// before a connection is made: an id registered twice in one direction is fatal.
void GameMsgRegister(const GameMsgTable* table);

// The least handler of a message whose module does not handle it yet: logs the message's
// id and fields, read by the table's format of that id, at severity Debug, and accepts it.
// `record` is the parsed message of a receive definition of `table`.
bool GameMsgDrop(const GameMsgTable* table, const void* record);

// The game-server channel's key.
constexpr uint32_t GAME_MSG_CHANNEL = 0;

#define GAME_MSG_SEND(format) \
    { format, (uint32_t)arrsize(format) }
#define GAME_MSG_RECV(format, handler) \
    { format, (uint32_t)arrsize(format), handler }

// The field codes, named as the tables use them (short names: a table is hundreds of rows).
// An integer narrower than 32 bits takes a 32-bit slot of the record; a counted field
// (WORDS, HALVES, OCTETS) is followed by VAR and takes a u32 count and room for its
// maximum; ARRAY repeats every code after it per element and is always the last field.
namespace GameMsgCode {

constexpr uint32_t ID = MSG_FIELD(MSG_FIELD_WORD, 1, 0);     // u32: an agent, kind or object id
constexpr uint32_t WORD = MSG_FIELD(MSG_FIELD_WORD, 5, 0);   // u32: the mission protocol's position words
constexpr uint32_t VEC2 = MSG_FIELD(MSG_FIELD_WORD2, 1, 0);  // two f32: x, y
constexpr uint32_t VEC3 = MSG_FIELD(MSG_FIELD_WORD3, 0, 0);  // three u32
constexpr uint32_t U8 = MSG_FIELD(MSG_FIELD_INT, 0, 1);
constexpr uint32_t U16 = MSG_FIELD(MSG_FIELD_INT, 0, 2);
constexpr uint32_t U32 = MSG_FIELD(MSG_FIELD_INT, 0, 4);  // also an f32 carried by its bits
constexpr uint32_t VAR = MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0);
constexpr uint32_t BYTES(uint32_t n) { return MSG_FIELD(MSG_FIELD_BYTES, 0, n); }
constexpr uint32_t STR(uint32_t n) { return MSG_FIELD(MSG_FIELD_STRING, 1, n); }        // fewer than n units
constexpr uint32_t WORDS(uint32_t n) { return MSG_FIELD(MSG_FIELD_VAR_COUNT, 2, n); }   // up to n u32
constexpr uint32_t HALVES(uint32_t n) { return MSG_FIELD(MSG_FIELD_VAR_COUNT, 1, n); }  // up to n u16
constexpr uint32_t OCTETS(uint32_t n) { return MSG_FIELD(MSG_FIELD_VAR_COUNT, 0, n); }  // up to n bytes
constexpr uint32_t ARRAY(uint32_t n) { return MSG_FIELD(MSG_FIELD_STRUCT, 0, n); }      // up to n elements

}  // namespace GameMsgCode
