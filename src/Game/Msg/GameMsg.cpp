#include "Game/Msg/GameMsg.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Net/Msg/Msg.h"

// The least handler's log line: every field of the record written out by its format,
// numbers in decimal, raw bytes in hex, strings as text, arrays element by element. The
// parser has checked every count against its maximum; the walk clamps them again, so a
// record never reads past the room its format gives it.

namespace {

// The longest string a receive format may hold: the channel's 4096-byte field limit.
constexpr uint32_t GAME_MSG_MAX_STR_UNITS = 2048;

class GameMsgRecordText {
public:
    explicit GameMsgRecordText(const uint8_t* record) : m_next(record) { *m_text.New() = 0; }

    const char16_t* Text() const { return m_text.Ptr(); }

    // Writes the fields of codes [cmd, end); an array's element codes repeat per element.
    void Codes(const uint32_t* cmd, const uint32_t* end) {
        uint32_t varBytes = 0;
        uint32_t varMaxBytes = 0;
        for (; cmd < end; ++cmd) {
            uint32_t count = MSG_FIELD_COUNT_GET(*cmd);
            uint32_t shift = MSG_FIELD_INDEX_GET(*cmd);
            switch (MSG_FIELD_TYPE_GET(*cmd)) {
                case MSG_FIELD_WORD:
                case MSG_FIELD_WORD_ALT:
                case MSG_FIELD_INT:
                case MSG_FIELD_INT_ALT: Number(Word()); break;
                case MSG_FIELD_WORD2:
                    for (int n = 0; n < 2; ++n) Number(Word());
                    break;
                case MSG_FIELD_WORD3:
                    for (int n = 0; n < 3; ++n) Number(Word());
                    break;
                case MSG_FIELD_BYTES:
                case MSG_FIELD_BYTES_ALT: Hex(count, count); break;
                case MSG_FIELD_VAR_COUNT: {
                    varMaxBytes = count << shift;
                    uint32_t elements = Word();
                    varBytes = (elements < count ? elements : count) << shift;
                    Number(elements);
                    break;
                }
                case MSG_FIELD_VAR_BYTES:
                case MSG_FIELD_VAR_BYTES_ALT: Hex(varBytes, varMaxBytes); break;
                case MSG_FIELD_STRING: String(count); break;
                case MSG_FIELD_STRUCT: {
                    uint32_t elements = Word();
                    Number(elements);
                    if (elements > count) elements = count;
                    for (uint32_t n = 0; n < elements; ++n) {
                        StrAppendf(&m_text, u" {");
                        Codes(cmd + 1, end);
                        StrAppendf(&m_text, u" }");
                    }
                    return;
                }
                default: FATAL_SWITCH(*cmd);
            }
        }
    }

private:
    uint32_t Word() {
        uint32_t value = ByteLoadLe32(m_next);
        m_next += sizeof(uint32_t);
        return value;
    }

    void Number(uint32_t value) { StrAppendf(&m_text, u" %u", value); }

    // `bytes` of a field that takes `room` bytes of the record.
    void Hex(uint32_t bytes, uint32_t room) {
        StrAppendf(&m_text, u" [");
        for (uint32_t n = 0; n < bytes; ++n) StrAppendf(&m_text, u"%02x", m_next[n]);
        StrAppendf(&m_text, u"]");
        m_next += room;
    }

    // A terminated string in room for `units` units, at any alignment.
    void String(uint32_t units) {
        char16_t text[GAME_MSG_MAX_STR_UNITS + 1];
        uint32_t length = 0;
        while (length < units && length < GAME_MSG_MAX_STR_UNITS) {
            char16_t unit = (char16_t)ByteLoadLe16(m_next + 2 * length);
            if (!unit) break;
            text[length++] = unit < 0x20 ? u'?' : unit;
        }
        text[length] = 0;
        StrAppendf(&m_text, u" \"%s\"", text);
        m_next += units * sizeof(char16_t);
    }

    const uint8_t* m_next;
    Array<char16_t> m_text{256};
};

}  // namespace

void GameMsgRegister(const GameMsgTable* table) {
    MsgChannelRegister(GAME_MSG_CHANNEL, nullptr, table->send, table->sendCount, table->recv, table->recvCount);
}

bool GameMsgDrop(const GameMsgTable* table, const void* record) {
    uint32_t id = ByteLoadLe32(record);
    for (uint32_t i = 0; i < table->recvCount; ++i) {
        const MsgRecvDef& def = table->recv[i];
        if (def.format[0] != id) continue;
        GameMsgRecordText text((const uint8_t*)record + sizeof(uint32_t));
        text.Codes(def.format + 1, def.format + def.count);
        LogMsg(LOG_DEBUG, u"%s message 0x%x dropped:%s", table->name, id, text.Text());
        return true;
    }
    // Only a handler of this table is given this table's records.
    ErrAssertFailed("def", __FILE__, __LINE__);
}
