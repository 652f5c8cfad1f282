// The input shape of the game-protocol fuzz targets: messages one after another, each
// {u8 selector, field values}; the values follow the id's format as the fake game server's
// encoder takes them: 4 bytes per number (two or three for a position), a u8 length and that
// many u16 units for a text, exactly the field's bytes for fixed bytes, a u8 count and that
// many elements for a counted field or an array (lengths and counts may pass the field's
// maximum, which the message layer refuses).
// Missing bytes read as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzBytes.h"
#include "Net/Msg/MsgTypes.h"
#include "support/FakeGameMsg.h"

// Values for the codes [at, end) of a format, once.
inline void FuzzFields(CFuzzBytes* in, const std::vector<uint32_t>& format, size_t at, size_t end,
                       FakeGameFields* out) {
    for (; at < end; ++at) {
        uint32_t code = format[at];
        uint32_t type = MSG_FIELD_TYPE_GET(code);
        uint32_t max = MSG_FIELD_COUNT_GET(code);
        switch (type) {
            case MSG_FIELD_WORD2:
                out->push_back(in->U32());
                out->push_back(in->U32());
                break;
            case MSG_FIELD_WORD3:
                for (int i = 0; i < 3; ++i) out->push_back(in->U32());
                break;
            case MSG_FIELD_STRING: {
                std::u16string text;
                for (uint32_t n = in->U8() % (max + 2); n; --n) text += (char16_t)(in->U8() | in->U8() << 8);
                out->push_back(FakeGameValue(text));
                break;
            }
            case MSG_FIELD_VAR_COUNT: {
                uint32_t n = in->U8() % (max + 2);
                uint32_t bytes = 1u << MSG_FIELD_INDEX_GET(code);
                std::string elements;
                for (uint32_t i = 0; i < n * bytes; ++i) elements += (char)in->U8();
                out->push_back(FakeGameBytes(elements));
                ++at;  // the byte field the count describes
                break;
            }
            case MSG_FIELD_BYTES:
            case MSG_FIELD_BYTES_ALT: {
                std::string bytes;
                for (uint32_t i = 0; i < max; ++i) bytes += (char)in->U8();
                out->push_back(FakeGameBytes(bytes));
                break;
            }
            case MSG_FIELD_STRUCT: {
                std::vector<FakeGameFields> items(in->U8() % (max + 2));
                for (FakeGameFields& item : items) FuzzFields(in, format, at + 1, end, &item);
                out->push_back(FakeGameItems(items));
                return;  // the array's codes are its elements'
            }
            default: out->push_back(in->U32()); break;
        }
    }
}

// Feeds the input's messages, ids picked from `ids`, to a fresh keyed connection through the
// real parser and handlers, up to the first message that fails the connection.
inline void FuzzGameMessages(const uint8_t* data, size_t size, const std::vector<uint32_t>& ids) {
    CFuzzBytes in(data, size);
    FakeGameConn conn;
    while (!in.Empty()) {
        uint32_t id = ids[in.U8() % ids.size()];
        const std::vector<uint32_t>& format = *conn.Formats().Recv(id);
        FakeGameFields fields;
        FuzzFields(&in, format, 1, format.size(), &fields);
        std::string wire, error;
        if (!conn.Formats().Encode(id, fields, &wire, &error)) break;
        if (!conn.ReceiveRaw(id, wire.substr(2))) break;
    }
}
