/*
 * Rebuilds messages from the bytes between the read cursor and its end, each as a record of fixed
 * layout that goes to its handler. DispatchStream picks the definition by id and steps through its
 * codes, MsgParseField handles one code, and MsgRead supplies the bits. All progress is kept in
 * the connection, so running out of input simply returns and the next call goes on from the same
 * place. A failure sets m_recvError and returns false, after which MsgConnReceive accepts no more
 * input.
 */
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Net/Msg/MsgInternal.h"

// The receive side: deciphered bytes into message records, resumable at any byte. Every
// write into the record is bounded by the format's record size, which registration
// checked against the buffer; every count and length from the peer is checked against its
// maximum before it moves the write position.

namespace {

const char MSG_DISPATCH[] = "DispatchStream";

// Gathers input bytes, least significant first, until `bits` are held; false when the
// input ends first (what was gathered stays for the next call). Then stores dstBytes bytes
// of the value under `mask`, low byte first, and keeps any bits beyond the request.
bool MsgRead(MsgConn* mc, uint32_t bits, uint32_t mask, uint8_t* dst, uint32_t dstBytes) {
    while (mc->m_readBits < bits) {
        if (mc->m_readCursor == mc->m_readEnd) return false;
        // Requests are at most 32 bits, so fewer than 40 are ever held and the 64-bit accumulator
        // cannot overflow. The bytes 34 12 read as 16 bits give 0x1234.
        mc->m_readAccum |= (uint64_t)*mc->m_readCursor++ << mc->m_readBits;
        mc->m_readBits += 8;
    }
    uint32_t value = (uint32_t)mc->m_readAccum & mask;
    for (uint32_t n = 0; n < dstBytes; ++n) dst[n] = (uint8_t)(value >> (8 * n));
    mc->m_readAccum >>= bits;
    mc->m_readBits -= bits;
    return true;
}

bool MsgReadU32(MsgConn* mc, uint32_t bits, uint32_t mask, uint32_t* value) {
    uint8_t bytes[4];
    if (!MsgRead(mc, bits, mask, bytes, sizeof(bytes))) return false;
    *value = ByteLoadLe32(bytes);
    return true;
}

// The record space of `bytes` at the write position plus `offset`.
uint8_t* MsgRecordAt(MsgConn* mc, uint32_t offset, uint32_t bytes) {
    // Some callers drop the returned pointer and want only this check before they advance the
    // write position.
    ASSERT(mc->m_recvWrite + offset + bytes <= mc->m_recordBytes);
    return mc->m_record + mc->m_recvWrite + offset;
}

void MsgStoreU32(MsgConn* mc, uint32_t value) {
    ByteStoreLe32(MsgRecordAt(mc, 0, sizeof(uint32_t)), value);
    mc->m_recvWrite += sizeof(uint32_t);
}

bool MsgFail(MsgConn* mc, uint32_t error) {
    mc->m_recvError = error;
    // DispatchStream has already logged a handler's refusal.
    if (error != MSGCONN_ERROR_HANDLER)
        LogMsg(LOG_ERROR, u"%S - msgId = {%u}, error %u", MSG_DISPATCH, mc->m_recvId, error);
    return false;
}

// WAIT leaves the field's state in place, so the same code is parsed again when more input comes.
enum MsgFieldResult { MSG_FIELD_DONE, MSG_FIELD_WAIT, MSG_FIELD_FAILED };

// A length or count above its maximum.
MsgFieldResult MsgFailField(MsgConn* mc) {
    MsgFail(mc, MSGCONN_ERROR_RANGE);
    return MSG_FIELD_FAILED;
}

// Parses as much of the current field as the input holds.
MsgFieldResult MsgParseField(MsgConn* mc, uint32_t code) {
    // Bytes, characters or elements, depending on the type; shift is the log2 of the element size.
    uint32_t count = MSG_FIELD_COUNT_GET(code);
    uint32_t shift = MSG_FIELD_INDEX_GET(code);
    switch (MSG_FIELD_TYPE_GET(code)) {
        case MSG_FIELD_WORD:
        case MSG_FIELD_WORD_ALT:
        case MSG_FIELD_WORD2:
        case MSG_FIELD_WORD3: {
            // Words done so far, so a read cut between words resumes at the right one.
            uint32_t words = MSG_FIELD_TYPE_GET(code) <= MSG_FIELD_WORD_ALT ? 1 : MSG_FIELD_TYPE_GET(code);
            while (mc->m_recvFieldOffset < words) {
                if (!MsgRead(mc, 32, 0xFFFFFFFF, MsgRecordAt(mc, 0, 4), 4)) return MSG_FIELD_WAIT;
                mc->m_recvWrite += 4;
                ++mc->m_recvFieldOffset;
            }
            mc->m_recvFieldOffset = 0;
            return MSG_FIELD_DONE;
        }
        case MSG_FIELD_INT:
        case MSG_FIELD_INT_ALT: {
            // FormatSize admits only 1 to 4 bytes, which keeps the shift below 32. Two bytes give
            // the mask 0xFFFF, and the upper half of the stored word is zero.
            uint32_t mask = 0xFFFFFFFFu >> (32 - count * 8);
            if (!MsgRead(mc, count * 8, mask, MsgRecordAt(mc, 0, 4), 4)) return MSG_FIELD_WAIT;
            mc->m_recvWrite += 4;
            return MSG_FIELD_DONE;
        }
        case MSG_FIELD_BYTES:
        case MSG_FIELD_BYTES_ALT:
            while (mc->m_recvFieldOffset < count) {
                if (!MsgRead(mc, 8, 0xFF, MsgRecordAt(mc, 0, 1), 1)) return MSG_FIELD_WAIT;
                ++mc->m_recvWrite;
                ++mc->m_recvFieldOffset;
            }
            // The offset must be back at zero for the next field, and DispatchStream asserts it
            // between messages.
            mc->m_recvFieldOffset = 0;
            return MSG_FIELD_DONE;
        case MSG_FIELD_VAR_COUNT: {
            uint32_t elements;
            if (!MsgReadU32(mc, 16, 0xFFFF, &elements)) return MSG_FIELD_WAIT;
            // Checked before the shift and before anything is stored.
            if (elements > count) return MsgFailField(mc);
            MsgStoreU32(mc, elements);
            // With a maximum of 10 and shift 2, a received 3 sets 12 bytes to read and 40 to
            // reserve.
            mc->m_recvFieldBytes = elements << shift;
            mc->m_recvFieldMaxBytes = count << shift;
            return MSG_FIELD_DONE;
        }
        case MSG_FIELD_VAR_BYTES:
        case MSG_FIELD_VAR_BYTES_ALT:
            // The write position stays put here and the offset is added to it, because the field
            // ends by advancing over its full maximum.
            while (mc->m_recvFieldOffset < mc->m_recvFieldBytes) {
                if (!MsgRead(mc, 8, 0xFF, MsgRecordAt(mc, mc->m_recvFieldOffset, 1), 1)) return MSG_FIELD_WAIT;
                ++mc->m_recvFieldOffset;
            }
            MsgRecordAt(mc, 0, mc->m_recvFieldMaxBytes);
            // Bytes past those received are not written, so a handler has to go by the stored
            // count.
            mc->m_recvWrite += mc->m_recvFieldMaxBytes;
            mc->m_recvFieldOffset = mc->m_recvFieldBytes = mc->m_recvFieldMaxBytes = 0;
            return MSG_FIELD_DONE;
        case MSG_FIELD_STRING: {
            // Tests the maximum rather than the byte count, since an empty string has a byte count
            // of zero even after its length was read.
            if (!mc->m_recvFieldMaxBytes) {
                uint32_t chars;
                if (!MsgReadU32(mc, 16, 0xFFFF, &chars)) return MSG_FIELD_WAIT;
                // Equality is refused because the terminator needs a place: a maximum of 8 takes 7
                // characters, 14 bytes, with the terminator at offset 14.
                if (chars >= count) return MsgFailField(mc);
                mc->m_recvFieldBytes = chars * (uint32_t)sizeof(char16_t);
                mc->m_recvFieldMaxBytes = count * (uint32_t)sizeof(char16_t);
            }
            while (mc->m_recvFieldOffset < mc->m_recvFieldBytes) {
                if (!MsgRead(mc, 8, 0xFF, MsgRecordAt(mc, mc->m_recvFieldOffset, 1), 1)) return MSG_FIELD_WAIT;
                ++mc->m_recvFieldOffset;
            }
            ASSERT_TEXT(mc->m_recvFieldOffset + sizeof(char16_t) <= mc->m_recvFieldMaxBytes,
                        "mc->recvFieldOffset + sizeof(wchar) <= mc->recvFieldMaxBytes");
            uint8_t* terminator = MsgRecordAt(mc, mc->m_recvFieldOffset, sizeof(char16_t));
            terminator[0] = terminator[1] = 0;
            MsgRecordAt(mc, 0, mc->m_recvFieldMaxBytes);
            mc->m_recvWrite += mc->m_recvFieldMaxBytes;
            mc->m_recvFieldOffset = mc->m_recvFieldBytes = mc->m_recvFieldMaxBytes = 0;
            return MSG_FIELD_DONE;
        }
        case MSG_FIELD_STRUCT: {
            uint32_t elements;
            if (!MsgReadU32(mc, 8, 0xFF, &elements)) return MSG_FIELD_WAIT;
            if (elements > count) return MsgFailField(mc);
            MsgStoreU32(mc, elements);
            mc->m_recvStructStart = mc->m_recvCmd + 1;
            if (!elements) {
                // The caller's increment then reaches the end of the format: with 6 codes this
                // sets 5, which becomes 6.
                mc->m_recvCmd = mc->m_recvDef->count - 1;  // complete: the element codes are skipped
                mc->m_recvStructCount = 0;
            } else {
                // The first element is parsed by simply going on to the next code, so only the
                // others need a jump back.
                mc->m_recvStructCount = elements - 1;
            }
            return MSG_FIELD_DONE;
        }
        default: ErrAssertFailed("No valid case for switch variable 'MsgField'", __FILE__, __LINE__);
    }
}

}  // namespace

bool IMsg::DispatchStream(MsgConn* mc, void* userParam) {
    while (mc->m_readCursor != mc->m_readEnd || mc->m_readBits) {
        if (!mc->m_recvDef) {
            uint32_t id;
            // An id cut in half is no error: its first byte stays in the accumulator, which is why
            // the loop also tests m_readBits.
            if (!MsgReadU32(mc, 16, 0xFFFF, &id)) return true;
            mc->m_recvId = id;
            const Array<MsgRecvDef>& defs = mc->m_channel->m_recvMsgs;
            // Unused ids below the array's end have a count of zero and are refused like those
            // beyond it.
            if (id >= defs.Count() || !defs[id].count) return MsgFail(mc, MSGCONN_ERROR_UNKNOWN_ID);
            ASSERT_TEXT(!mc->m_recvFieldOffset, "!mc->recvFieldOffset");
            ASSERT_TEXT(!mc->m_recvFieldBytes, "!mc->recvFieldBytes");
            ASSERT_TEXT(!mc->m_recvFieldMaxBytes, "!mc->recvFieldMaxBytes");
            ASSERT_TEXT(!mc->m_recvStructCount, "!mc->recvStructCount");
            mc->m_recvDef = &defs[id];
            mc->m_recvWrite = 0;
            // The record starts with the id widened to 32 bits, so the fields begin at offset 4.
            MsgStoreU32(mc, id);
            mc->m_recvCmd = 1;
        }
        const MsgRecvDef* def = mc->m_recvDef;
        while (mc->m_recvCmd < def->count) {
            MsgFieldResult result = MsgParseField(mc, def->format[mc->m_recvCmd]);
            if (result == MSG_FIELD_WAIT) return true;
            if (result == MSG_FIELD_FAILED) return false;
            ++mc->m_recvCmd;
            // At the end of the format, go back for the next struct element. Three elements start
            // with a count of 2, so the codes run three times.
            if (mc->m_recvCmd == def->count && mc->m_recvStructCount) {
                --mc->m_recvStructCount;
                mc->m_recvCmd = mc->m_recvStructStart;
            }
        }
        // The next message overwrites the same record, so a handler must copy whatever it wants to
        // keep.
        if (!def->handler(mc->m_record, userParam)) {
            LogMsg(LOG_ERROR, u"%S - msgId = {%u}", MSG_DISPATCH, mc->m_recvId);
            return MsgFail(mc, MSGCONN_ERROR_HANDLER);
        }
        mc->m_recvDef = nullptr;
    }
    return true;
}
