// Character-protocol messages from a game server, through the real protocol table, its stubs
// and the character client's handlers, on a keyed connection without a socket: whatever
// values the fields hold, a message is taken or fails its connection, never a crash, an
// assertion or a read outside a record.
//
// Input: messages one after another, each {u8 selector, field values}: the selector picks
// one of the protocol's receive ids (modulo their number); the values follow the id's format
// as the fake game server's encoder takes them: 4 bytes per number (two or three for a
// position), a u8 length and that many u16 units for a text, a u8 count and that many
// elements for a counted field or an array (lengths and counts may pass the field's maximum,
// which the message layer refuses). Missing bytes read as 0. The input ends at the first
// message that fails the connection.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Msg/GameMsg.h"
#include "Net/Msg/MsgTypes.h"
#include "support/FakeGameMsg.h"

namespace {

class CFuzzBytes {
public:
    CFuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t U32() {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= (uint32_t)U8() << shift;
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

std::vector<uint32_t> s_ids;

// Values for the codes [at, end) of a format, once.
void FuzzFields(CFuzzBytes* in, const std::vector<uint32_t>& format, size_t at, size_t end, FakeGameFields* out) {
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
        case MSG_FIELD_STRUCT: {
            std::vector<FakeGameFields> items(in->U8() % (max + 2));
            for (FakeGameFields& item : items) FuzzFields(in, format, at + 1, end, &item);
            out->push_back(FakeGameItems(items));
            return;  // the array's codes are its elements'
        }
        default:
            out->push_back(in->U32());
            break;
        }
    }
}

void FuzzSetUp() {
    GameMsgRegister(CharMsgGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
    PropSetSlot(PROP_SLOT_CHARACTER, CharCliCreate());
    s_ids = FakeGameFormats().RecvIds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    CFuzzBytes in(data, size);
    {
        FakeGameConn conn;
        while (!in.Empty()) {
            uint32_t id = s_ids[in.U8() % s_ids.size()];
            const std::vector<uint32_t>& format = *conn.Formats().Recv(id);
            FakeGameFields fields;
            FuzzFields(&in, format, 1, format.size(), &fields);
            std::string wire, error;
            if (!conn.Formats().Encode(id, fields, &wire, &error)) break;
            if (!conn.ReceiveRaw(id, wire.substr(2))) break;
        }
    }
    CharCliReset();
    return 0;
}
