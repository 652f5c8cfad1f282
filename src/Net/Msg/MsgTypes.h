// What a protocol table is made of: field codes, message formats and the definitions a
// module registers on a channel. A format is a static array of u32 words, the message id
// first and then one field code per field in wire order. The wire is little-endian and a
// message has no length prefix, so the format alone tells where a message ends.
#pragma once

#include <cstdint>

// Field types (bits 0-3 of a field code). Wire form / record form:
enum MsgFieldType : uint32_t {
    MSG_FIELD_WORD = 0,            // u32 / u32
    MSG_FIELD_WORD_ALT = 1,        // as type 0
    MSG_FIELD_WORD2 = 2,           // 2 x u32 / 2 x u32
    MSG_FIELD_WORD3 = 3,           // 3 x u32 / 3 x u32
    MSG_FIELD_INT = 4,             // count bytes (1 to 4), low first / u32
    MSG_FIELD_BYTES = 5,           // exactly count bytes / count bytes
    MSG_FIELD_VAR_BYTES = 6,       // n bytes as the type-11 field before it says / room for its maximum
    MSG_FIELD_STRING = 7,          // u16 length L < count, L UTF-16 units / count units, terminated
    MSG_FIELD_INT_ALT = 8,         // as type 4
    MSG_FIELD_BYTES_ALT = 9,       // as type 5
    MSG_FIELD_VAR_BYTES_ALT = 10,  // as type 6
    MSG_FIELD_VAR_COUNT = 11,      // u16 element count of the type-6/10 field after it / u32
    MSG_FIELD_STRUCT = 12,         // u8 element count; every code after it repeats per element / u32 + elements
    MSG_FIELD_TYPES
};

// A field code: type, size shift (elements of 1 << shift bytes) and count or maximum.
constexpr uint32_t MSG_FIELD(uint32_t type, uint32_t shift, uint32_t count) { return type | shift << 4 | count << 8; }
constexpr uint32_t MSG_FIELD_TYPE_GET(uint32_t code) { return code & 0xF; }
constexpr uint32_t MSG_FIELD_INDEX_GET(uint32_t code) { return (code >> 4) & 0xF; }
constexpr uint32_t MSG_FIELD_COUNT_GET(uint32_t code) { return code >> 8; }

// The largest message record of any format, and the most elements of a struct array.
constexpr uint32_t MSG_MAX_BUFFER_SIZE = 8192;
constexpr uint32_t MSG_FIELD_MAX_STRUCT_COUNT = 128;

// Bit 31 of MsgSend's size or MsgSendValues's count: send this one message with bit 15 of
// its id clear.
constexpr uint32_t MSG_SEND_ID_FLAG_CLEAR = 0x80000000;
// Bit 15 of the u16 id on the wire.
constexpr uint32_t MSG_WIRE_ID_FLAG = 0x8000;

// Receives a parsed message record {u32 id, fields in format order, packed} and the user
// parameter given to MsgConnReceive; false fails the connection. Game thread.
typedef bool (*MsgRecvHandler)(const void* record, void* userParam);

// Definitions given to the registry; `count` is the format's word count, id included.
// The formats must outlive every channel they are registered on.
struct MsgSendDef {
    const uint32_t* format;
    uint32_t count;
};

struct MsgRecvDef {
    const uint32_t* format;
    uint32_t count;
    MsgRecvHandler handler;
};
