// UTF-8, code-page conversion and GUID text.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/StrInternal.h"
#include "Platform/Utf8/Utf8.h"

namespace {

// The string module's one decoding loop: 16-bit units by the units rule, stopping at a 0
// byte, after srcBytes bytes, or when only the terminator's place is left.
uint32_t Utf8DecodeUnits(char16_t* dst, uint32_t dstChars, const char* src, uint32_t srcBytes) {
    if (!dstChars) return 0;
    uint32_t i = 0, out = 0;
    // The order of the tests matters: src[i] is read only below srcBytes, and out + 1 keeps one
    // unit free for the terminator, so a dstChars of 1 gives an empty string.
    while (i < srcBytes && src[i] && out + 1 < dstChars) {
        Utf8Step step = Utf8Decode(src + i, srcBytes - i, UTF8_RULE_UNITS);
        i += step.bytes;
        // A step that yields no character still consumes its bytes, so the loop moves on without
        // writing.
        if (step.cp != UTF8_NONE) dst[out++] = (char16_t)step.cp;
    }
    dst[out] = 0;
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Each unit is encoded on its own, and only if it fits whole beside the terminator: with dstBytes
// 4 and two 2-byte characters, the second needs 2 + 2 + 1 = 5, so the loop stops and returns 2.
uint32_t StrUnicodeToUtf8(char* dst, const char16_t* src, uint32_t dstBytes) {
    if (!dstBytes) return 0;
    uint32_t out = 0;
    for (; *src; ++src) {
        if (out + Utf8Bytes(*src) + 1 > dstBytes) break;
        out += Utf8Encode(*src, dst + out);
    }
    dst[out] = 0;
    return out;
}

uint32_t StrUtf8Size(const char16_t* src, uint32_t maxChars) {
    // Starts at 1 for the terminator, which StrUnicodeToUtf8 also needs room for.
    uint32_t bytes = 1;
    for (uint32_t i = 0; i < maxChars && src[i]; ++i) bytes += Utf8Bytes(src[i]);
    return bytes;
}

uint32_t StrUtf8ToUnicode(char16_t* dst, const char* src, uint32_t dstChars) {
    return Utf8DecodeUnits(dst, dstChars, src, 0xFFFFFFFF);
}

uint32_t StrUtf8ToUnicodeN(char16_t* dst, uint32_t dstChars, const char* src, uint32_t srcBytes) {
    return Utf8DecodeUnits(dst, dstChars, src, srcBytes);
}

uint32_t OsStrToAnsi(char* dst, const char16_t* src, uint32_t dstChars) {
    ASSERT_TEXT(dstChars != 0xFFFFFFFF, "destChars != (unsigned)-1");
    ASSERT_TEXT(dst != nullptr, "dest != NULL");
    return StrUnicodeToUtf8(dst, src, dstChars);
}

uint32_t OsStrToUnicode(char16_t* dst, const char* src, uint32_t dstChars) {
    ASSERT_TEXT(dstChars != 0xFFFFFFFF, "destChars != (unsigned)-1");
    ASSERT_TEXT(dst != nullptr, "dest != NULL");
    return StrUtf8ToUnicode(dst, src, dstChars);
}

// Separators may stand before any digit, even between the two of one byte. The cursor moves only
// on success, but out may already hold leading bytes on failure.
int StrParseHexBytes(const char** cursor, uint32_t byteCount, uint8_t* out, const char* separators) {
    const char* p = *cursor;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    for (uint32_t i = 0; i < byteCount; ++i) {
        int nibbles[2];
        for (int k = 0; k < 2; ++k) {
            for (;;) {
                if (!*p) return 0;
                nibbles[k] = HexValue(*p);
                if (nibbles[k] >= 0) break;
                if (!StrChrA(separators, *p)) return 0;
                ++p;
            }
            ++p;
        }
        out[i] = (uint8_t)(nibbles[0] << 4 | nibbles[1]);
    }
    *cursor = p;
    return 1;
}

int GuidFromString(Guid* guid, const char* text) {
    uint8_t b[16];
    const char* cursor = text;
    if (!StrParseHexBytes(&cursor, 16, b, "-")) {
        *guid = Guid{};
        return 0;
    }
    // The first digits are the most significant, whatever the host's byte order: "01020304" gives
    // 0x01020304, which GuidToString prints back unchanged.
    guid->data1 = (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
    guid->data2 = (uint16_t)(b[4] << 8 | b[5]);
    guid->data3 = (uint16_t)(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i) guid->data4[i] = b[8 + i];
    return 1;
}

// The full text is 36 units, so dstChars must be at least 37; a smaller nonzero size gives a
// truncated, terminated text.
uint32_t GuidToString(const Guid& guid, char16_t* dst, uint32_t dstChars) {
    const uint8_t* d = guid.data4;
    return StrPrintf(dst, dstChars, u"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.data1,
                     (unsigned)guid.data2, (unsigned)guid.data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}
