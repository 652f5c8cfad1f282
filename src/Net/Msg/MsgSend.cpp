#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Net/Msg/MsgInternal.h"

// The send side: a message from a record or from values, walked by its format straight
// into the send buffer. A message that does not match its format is the caller's fault
// and fatal, before any byte of it could be read out of bounds.

namespace {

[[noreturn]] void MsgDefError(uint32_t id) {
    char text[32];
    StrPrintfA(text, sizeof(text), "MsgDefErr: %u", id & 0x7FFF);
    ErrAssertFailed(text, __FILE__, __LINE__);
}

// Copies into the send buffer; a full buffer goes out at once, so a message may span
// several writes.
void MsgAppend(MsgConn* conn, const void* data, uint32_t bytes) {
    const uint8_t* p = (const uint8_t*)data;
    while (bytes) {
        uint32_t room = MSG_SEND_BUFFER_BYTES - conn->m_sendFill;
        uint32_t n = bytes < room ? bytes : room;
        memcpy(conn->m_sendBuffer + conn->m_sendFill, p, n);
        conn->m_sendFill += n;
        p += n;
        bytes -= n;
        if (conn->m_sendFill == MSG_SEND_BUFFER_BYTES) MsgConnFlush(conn);
    }
}

void MsgAppendLe(MsgConn* conn, uint32_t value, uint32_t bytes) {
    uint8_t le[4];
    for (uint32_t n = 0; n < bytes; ++n) le[n] = (uint8_t)(value >> (8 * n));
    MsgAppend(conn, le, bytes);
}

// Length of a terminated string in at most maxChars units; maxChars when none ends there.
uint32_t MsgStrLen(const char16_t* text, uint32_t maxChars) {
    uint32_t n = 0;
    while (n < maxChars && text[n]) ++n;
    return n;
}

// A message given as values: the id, then per field its values.
class MsgValueSource {
public:
    MsgValueSource(const uintptr_t* values, uint32_t count)
        : m_next(values + 1), m_end(values + count), m_id(*values) {}

    uint32_t Word() { return (uint32_t)Next(); }
    const void* Bytes(uint32_t) { return (const void*)Next(); }
    const void* VarBytes(uint32_t, uint32_t) { return (const void*)Next(); }
    uint32_t VarCount(const uint32_t* cmd) {
        const uintptr_t* msg = Take();
        ASSERT(*msg <= MSG_FIELD_COUNT_GET(*cmd));
        return (uint32_t)*msg;
    }
    const char16_t* String(const uint32_t* cmd, uint32_t* chars) {
        const char16_t* text = (const char16_t*)Next();
        uint32_t strLen = text ? MsgStrLen(text, MSG_FIELD_COUNT_GET(*cmd)) : 0;
        ASSERT(strLen < MSG_FIELD_COUNT_GET(*cmd));
        *chars = strLen;
        return text;
    }
    uint32_t StructCount(const uint32_t* cmd) {
        uintptr_t structCount = Next();
        ASSERT(structCount <= MSG_FIELD_COUNT_GET(*cmd));
        return (uint32_t)structCount;
    }
    void StructStart() {}
    void StructEnd(uint32_t, uint32_t) {}
    void Finish() {
        if (m_next != m_end) MsgDefError(m_id);
    }

private:
    const uintptr_t* Take() {
        if (m_next == m_end) MsgDefError(m_id);
        return m_next++;
    }
    uintptr_t Next() { return *Take(); }

    const uintptr_t* m_next;
    const uintptr_t* m_end;
    uint32_t m_id;
};

// A message given as its record {u32 id, fields in format order, packed}.
class MsgRecordSource {
public:
    MsgRecordSource(const void* record, uint32_t bytes)
        : m_next((const uint8_t*)record), m_end((const uint8_t*)record + bytes), m_id(Word()) {}

    uint32_t Word() { return ByteLoadLe32(Take(4)); }
    const void* Bytes(uint32_t bytes) { return Take(bytes); }
    // The sent bytes; the record holds room for the field's maximum.
    const void* VarBytes(uint32_t bytes, uint32_t maxBytes) {
        const uint8_t* p = Take(maxBytes);
        (void)bytes;
        return p;
    }
    uint32_t VarCount(const uint32_t* cmd) {
        uint64_t value = Word();
        uint64_t varBytes = value << MSG_FIELD_INDEX_GET(*cmd);
        uint64_t maxVarBytes = (uint64_t)MSG_FIELD_COUNT_GET(*cmd) << MSG_FIELD_INDEX_GET(*cmd);
        ASSERT(varBytes <= maxVarBytes);
        return (uint32_t)value;
    }
    const char16_t* String(const uint32_t* cmd, uint32_t* chars) {
        uint32_t count = MSG_FIELD_COUNT_GET(*cmd);
        const char16_t* text = (const char16_t*)Take(count * (uint32_t)sizeof(char16_t));
        // Measured by units read as bytes: the record is packed, so the field may be unaligned.
        uint32_t strLen = 0;
        const uint8_t* units = (const uint8_t*)text;
        while (strLen < count && (units[2 * strLen] | units[2 * strLen + 1])) ++strLen;
        ASSERT(strLen < MSG_FIELD_COUNT_GET(*cmd));
        *chars = strLen;
        return text;
    }
    uint32_t StructCount(const uint32_t* cmd) {
        uint32_t structCount = Word();
        ASSERT(structCount <= MSG_FIELD_COUNT_GET(*cmd));
        return structCount;
    }
    void StructStart() { m_structStart = m_next; }
    // Past the unused element space: the record holds room for maxCount elements.
    void StructEnd(uint32_t maxCount, uint32_t elementBytes) {
        size_t room = (size_t)maxCount * elementBytes;
        if ((size_t)(m_end - m_structStart) < room) MsgDefError(m_id);
        m_next = m_structStart + room;
    }
    void Finish() {
        if (m_next != m_end) MsgDefError(m_id);
    }

private:
    const uint8_t* Take(uint32_t bytes) {
        if ((size_t)(m_end - m_next) < bytes) MsgDefError(m_id);
        const uint8_t* p = m_next;
        m_next += bytes;
        return p;
    }

    const uint8_t* m_next;
    const uint8_t* m_end;
    const uint8_t* m_structStart = nullptr;
    uint32_t m_id;
};

// The record bytes of the codes from cmd to end (one struct element).
uint32_t MsgElementBytes(const uint32_t* cmd, const uint32_t* end) {
    uint32_t bytes = 0, lastMaxVarBytes = 0;
    for (; cmd < end; ++cmd) {
        uint32_t count = MSG_FIELD_COUNT_GET(*cmd);
        switch (MSG_FIELD_TYPE_GET(*cmd)) {
            case MSG_FIELD_WORD2: bytes += 8; break;
            case MSG_FIELD_WORD3: bytes += 12; break;
            case MSG_FIELD_BYTES:
            case MSG_FIELD_BYTES_ALT: bytes += count; break;
            case MSG_FIELD_VAR_BYTES:
            case MSG_FIELD_VAR_BYTES_ALT: bytes += lastMaxVarBytes; break;
            case MSG_FIELD_STRING: bytes += count * (uint32_t)sizeof(char16_t); break;
            case MSG_FIELD_VAR_COUNT:
                lastMaxVarBytes = count << MSG_FIELD_INDEX_GET(*cmd);
                bytes += 4;
                break;
            default: bytes += 4; break;
        }
    }
    return bytes;
}

template <typename Source>
void MsgSendCodes(MsgConn* conn, const uint32_t* cmd, const uint32_t* end, Source* src) {
    uint32_t varBytes = 0, maxVarBytes = 0;
    for (; cmd < end; ++cmd) {
        uint32_t count = MSG_FIELD_COUNT_GET(*cmd);
        switch (MSG_FIELD_TYPE_GET(*cmd)) {
            case MSG_FIELD_WORD:
            case MSG_FIELD_WORD_ALT: MsgAppendLe(conn, src->Word(), 4); break;
            case MSG_FIELD_WORD2:
                for (int n = 0; n < 2; ++n) MsgAppendLe(conn, src->Word(), 4);
                break;
            case MSG_FIELD_WORD3:
                for (int n = 0; n < 3; ++n) MsgAppendLe(conn, src->Word(), 4);
                break;
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT: MsgAppendLe(conn, src->Word(), count); break;
            case MSG_FIELD_BYTES:
            case MSG_FIELD_BYTES_ALT: MsgAppend(conn, src->Bytes(count), count); break;
            case MSG_FIELD_VAR_COUNT: {
                uint32_t elements = src->VarCount(cmd);
                varBytes = elements << MSG_FIELD_INDEX_GET(*cmd);
                maxVarBytes = count << MSG_FIELD_INDEX_GET(*cmd);
                MsgAppendLe(conn, elements, 2);
                break;
            }
            case MSG_FIELD_VAR_BYTES:
            case MSG_FIELD_VAR_BYTES_ALT: MsgAppend(conn, src->VarBytes(varBytes, maxVarBytes), varBytes); break;
            case MSG_FIELD_STRING: {
                uint32_t chars = 0;
                const uint8_t* units = (const uint8_t*)src->String(cmd, &chars);
                MsgAppendLe(conn, chars, 2);
                MsgAppend(conn, units, chars * (uint32_t)sizeof(char16_t));
                break;
            }
            case MSG_FIELD_STRUCT: {
                // Always the last field: every code after it belongs to the element.
                uint32_t structCount = src->StructCount(cmd);
                MsgAppendLe(conn, structCount, 1);
                src->StructStart();
                for (uint32_t n = 0; n < structCount; ++n) MsgSendCodes(conn, cmd + 1, end, src);
                src->StructEnd(count, MsgElementBytes(cmd + 1, end));
                return;
            }
            default: FATAL_SWITCH(*cmd);
        }
    }
}

// The send definition of a message and the id as it goes on the wire; null when the
// connection drops what it sends.
const MsgSendDef* MsgSendBegin(MsgConn* conn, uint32_t messageId, bool clearIdFlag) {
    if (conn->m_mode != MSGCONN_MODE_ENCRYPTED || !conn->m_sendOk) return nullptr;
    MsgChannel* channel = conn->m_channel;
    ASSERT(messageId < channel->m_sendMsgs.Count());
    const MsgSendDef* sendMsg = &channel->m_sendMsgs[messageId];
    ASSERT(sendMsg->count);
    if (clearIdFlag) conn->m_idFlag = false;
    MsgAppendLe(conn, messageId | (conn->m_idFlag ? MSG_WIRE_ID_FLAG : 0), 2);
    conn->m_idFlag = true;
    return sendMsg;
}

void MsgSendEnd(MsgConn* conn) {
    if (conn->m_queue) conn->m_queue->m_conns.Link(conn, LIST_LINK_BEFORE, nullptr);
}

}  // namespace

void MsgSend(MsgConn* conn, uint32_t bytes, const void* record) {
    bool clearIdFlag = bytes & MSG_SEND_ID_FLAG_CLEAR;
    bytes &= ~MSG_SEND_ID_FLAG_CLEAR;
    ASSERT_TEXT(bytes >= sizeof(uint32_t), "bytes >= sizeof(dword)");
    MsgRecordSource src(record, bytes);
    uint32_t messageId;
    memcpy(&messageId, record, sizeof(messageId));
    const MsgSendDef* def = MsgSendBegin(conn, messageId, clearIdFlag);
    if (!def) return;
    MsgSendCodes(conn, def->format + 1, def->format + def->count, &src);
    src.Finish();
    MsgSendEnd(conn);
}

void MsgSendValues(MsgConn* conn, const uintptr_t* values, uint32_t count) {
    bool clearIdFlag = count & MSG_SEND_ID_FLAG_CLEAR;
    count &= ~MSG_SEND_ID_FLAG_CLEAR;
    ASSERT(count);
    MsgValueSource src(values, count);
    const MsgSendDef* def = MsgSendBegin(conn, (uint32_t)values[0], clearIdFlag);
    if (!def) return;
    MsgSendCodes(conn, def->format + 1, def->format + def->count, &src);
    src.Finish();
    MsgSendEnd(conn);
}
