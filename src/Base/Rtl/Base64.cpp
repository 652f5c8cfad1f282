/*
 * Converts between bytes and 64-character text in two ways that share one alphabet but differ in
 * bit order. The first codes 3 bytes as 4 characters, high bits first, between buffers the caller
 * has sized with the matching size function. The second treats the data as a bit stream, low bits
 * first, and appends to growable arrays without padding, so text from one cannot be read by the
 * other.
 */
#include "Base/Rtl/Base64.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"

namespace {

constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char BASE64_PAD = '=';
constexpr uint8_t BASE64_STOP = 127;  // every byte outside the alphabet, '=' included

struct Base64DecodeTable {
    uint8_t value[256];
    constexpr explicit Base64DecodeTable(bool urlSafe) : value() {
        for (uint8_t& v : value) v = BASE64_STOP;
        for (uint32_t i = 0; i < 64; ++i) value[(uint8_t)BASE64_ALPHABET[i]] = (uint8_t)i;
        if (urlSafe) value[(uint8_t)'-'] = 63;  // the URL-safe alphabet's character for '/'
    }
};
constexpr Base64DecodeTable BASE64_DECODE(true);
// Template codes know only the standard alphabet: '-' ends a code like any other stranger.
constexpr Base64DecodeTable BASE64_DECODE_STRICT(false);

// The sizes are computed wide so a large count cannot wrap into a small demand.
uint32_t Base64Size(uint64_t size) {
    ASSERT(size <= UINT32_MAX);
    return (uint32_t)size;
}

}  // namespace

// Counts the terminating zero: 4 bytes give 16 / 3 + 4 = 9, exactly two groups and the zero.
uint32_t Base64EncodeSize(uint32_t srcBytes) { return Base64Size(4ull * srcBytes / 3 + 4); }

uint32_t Base64DecodeSize(uint32_t srcChars) { return Base64Size(3ull * srcChars / 4 + 3); }

// Returns the characters written, terminating zero included, so 3 bytes return 5.
uint32_t Base64Encode(uint32_t srcBytes, const void* srcData, uint32_t dstChars, char* dstData) {
    ASSERT(srcData);
    ASSERT(dstData);
    ASSERT_TEXT(dstChars >= Base64EncodeSize(srcBytes), "dstChars >= Base64EncodeSize(srcChars)");
    const uint8_t* src = (const uint8_t*)srcData;
    char* dst = dstData;
    for (; srcBytes >= 3; srcBytes -= 3, src += 3) {
        uint32_t group = (uint32_t)src[0] << 16 | (uint32_t)src[1] << 8 | src[2];
        *dst++ = BASE64_ALPHABET[group >> 18];
        *dst++ = BASE64_ALPHABET[group >> 12 & 63];
        *dst++ = BASE64_ALPHABET[group >> 6 & 63];
        *dst++ = BASE64_ALPHABET[group & 63];
    }
    if (srcBytes) {
        // The second byte is read only when two remain, as the source may end after the first.
        uint32_t group = (uint32_t)src[0] << 16 | (srcBytes == 2 ? (uint32_t)src[1] << 8 : 0);
        *dst++ = BASE64_ALPHABET[group >> 18];
        *dst++ = BASE64_ALPHABET[group >> 12 & 63];
        *dst++ = srcBytes == 2 ? BASE64_ALPHABET[group >> 6 & 63] : BASE64_PAD;
        *dst++ = BASE64_PAD;
    }
    *dst++ = 0;
    return (uint32_t)(dst - dstData);
}

// Works in whole groups of 4 characters; a shorter tail is not decoded. No zero is appended.
uint32_t Base64Decode(uint32_t srcChars, const char* srcData, uint32_t dstBytes, void* dstData) {
    ASSERT(srcData);
    ASSERT(dstData);
    ASSERT_TEXT(dstBytes >= Base64DecodeSize(srcChars), "dstChars >= Base64DecodeSize(srcChars)");
    const uint8_t* src = (const uint8_t*)srcData;
    uint8_t* dst = (uint8_t*)dstData;
    uint8_t* const start = dst;
    for (; srcChars >= 4; srcChars -= 4, src += 4) {
        uint32_t a = BASE64_DECODE.value[src[0]];
        uint32_t b = BASE64_DECODE.value[src[1]];
        uint32_t c = BASE64_DECODE.value[src[2]];
        uint32_t d = BASE64_DECODE.value[src[3]];
        *dst++ = (uint8_t)(a << 2 | (b >> 4 & 3));
        // The stop check follows the first byte because a padded group still carries it: "TQ=="
        // gives 19 << 2 | 1 = 77, then ends here.
        if (c == BASE64_STOP) break;
        *dst++ = (uint8_t)(b << 4 | (c >> 2 & 15));
        if (d == BASE64_STOP) break;
        *dst++ = (uint8_t)(c << 6 | d);
    }
    return (uint32_t)(dst - start);
}

// Appends to what the array holds. The text's terminating zero is outside the alphabet, so it ends
// the loop.
void Base64DecodeToBits(Array<uint8_t>* bytes, const char* text) {
    uint32_t rack = 0;  // below 8 bits wait between characters
    uint32_t rackBits = 0;
    for (const uint8_t* p = (const uint8_t*)text; BASE64_DECODE_STRICT.value[*p] != BASE64_STOP; ++p) {
        rack |= (uint32_t)BASE64_DECODE_STRICT.value[*p] << rackBits;
        rackBits += 6;
        if (rackBits >= 8) {
            bytes->Add((uint8_t)rack);
            rack >>= 8;
            rackBits -= 8;
        }
    }
    // Leftover bits become a byte of their own, so "BA" yields 1 and then 0.
    if (rackBits) bytes->Add((uint8_t)rack);
}

void Base64EncodeBits(Array<char>* text, const Array<uint8_t>& bytes) {
    uint32_t rack = 0;
    uint32_t rackBits = 0;
    for (uint32_t i = 0; i < bytes.Count(); ++i) {
        rack |= (uint32_t)bytes[i] << rackBits;
        rackBits += 8;
        // Up to 4 bits can wait from the last byte, so one byte may complete two characters.
        while (rackBits >= 6) {
            text->Add(BASE64_ALPHABET[rack & 63]);
            rack >>= 6;
            rackBits -= 6;
        }
    }
    // The last character is filled up with zero bits: a single byte 1 becomes "BA". No terminating
    // zero is added.
    if (rackBits) text->Add(BASE64_ALPHABET[rack & 63]);
}
