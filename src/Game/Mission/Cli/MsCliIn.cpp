// Reading message records, and refusing what the client cannot take.
#include <cstdarg>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Mission/Cli/MissionCliInt.h"

// Reads a message record through one cursor, m_at: each reader takes its field there and steps
// past it, so calls must follow the record's layout. Refuse logs the reason and returns false, so
// a handler can return its result directly.
bool IMissionCli::Refuse(const char* operation, const char* format, ...) {
    char values[256];
    va_list args;
    va_start(args, format);
    StrPrintfVA(values, arrsize(values), format, args);
    va_end(args);
    LogMsgA(LOG_ERROR, "%s: %s", operation, values);
    return false;
}

uint32_t CMsCliIn::U32() {
    uint32_t value = ByteLoadLe32(m_at);
    m_at += 4;
    return value;
}

void CMsCliIn::Str(char16_t* dst, uint32_t dstChars, uint32_t units) {
    uint32_t n = 0;
    // Keeps one slot for the terminator: with dstChars 4, at most three units are copied. dstChars
    // must be at least 1.
    for (; n + 1 < dstChars && n < units; ++n) {
        char16_t unit = (char16_t)ByteLoadLe16(m_at + 2 * n);
        if (!unit) break;
        dst[n] = unit;
    }
    dst[n] = 0;
    // Skips the full field even when the text ended early.
    m_at += 2 * units;
}

std::u16string CMsCliIn::Str(uint32_t units) {
    std::u16string text;
    for (uint32_t n = 0; n < units; ++n) {
        char16_t unit = (char16_t)ByteLoadLe16(m_at + 2 * n);
        if (!unit) break;
        text.push_back(unit);
    }
    m_at += 2 * units;
    return text;
}

const uint8_t* CMsCliIn::Bytes(uint32_t n) {
    const uint8_t* at = m_at;
    m_at += n;
    return at;
}

const uint8_t* CMsCliIn::Counted(uint32_t max, uint32_t* count) {
    *count = U32();
    // The array takes max bytes in the record, whatever the count.
    return Bytes(max);
}

