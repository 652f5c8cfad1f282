// UTF-8: the program's one decoder and encoder. Text crosses files, the network, SDL and
// other programs as UTF-8 and lives inside as 16-bit units. It is header-only so that both
// the string module and the window layer (which includes nothing above it) use this one copy.
// Pure functions; any thread.
// Not here: normalisation, and any check of what a code point means.
#pragma once

#include <cstddef>
#include <cstdint>

// How bytes that form no character are read. Under both rules a sequence cut short (by
// the end of the bytes or by a 0 byte where a continuation byte belongs) gives nothing.
enum Utf8Rule : uint32_t {
    // The string module's conversions of 16-bit text: sequences of one to three bytes,
    // each one 16-bit unit. A byte that starts no such sequence (a stray continuation
    // byte, the lead byte of a longer one) is skipped; inside a sequence each following
    // byte is consumed, and only continuation bytes add their bits. Surrogates and overlong
    // forms decode to their bits, so 16-bit text written unit by unit reads back as it was.
    UTF8_RULE_UNITS,
    // Text typed, pasted or drawn: code points up to U+10FFFF. A broken sequence (a byte
    // that starts none, a missing continuation byte, an overlong form, a surrogate, a value
    // past U+10FFFF) gives one U+FFFD, and decoding resumes at the byte that broke it.
    UTF8_RULE_STRICT,
    UTF8_RULES
};

constexpr uint32_t UTF8_NONE = 0xFFFFFFFF;  // the bytes consumed give no character
constexpr uint32_t UTF8_REPLACEMENT = 0xFFFD;

struct Utf8Step {
    uint32_t bytes;  // consumed; at least 1
    uint32_t cp;     // the character, or UTF8_NONE
};

// --- Decoding ------------------------------------------------------------------------------

// The character at s[0], reading at most `avail` bytes. The caller stops before a 0 byte
// or the end (so avail >= 1 and s[0] != 0); a sequence cut short consumes the bytes before
// the cut, which leaves the caller at that end.
inline Utf8Step Utf8Decode(const unsigned char* s, size_t avail, Utf8Rule rule) {
    uint32_t lead = s[0];
    if (lead < 0x80) return {1, lead};
    uint32_t follow, cp, least;
    if (rule == UTF8_RULE_UNITS) {
        if ((lead & 0xE0) == 0xC0) follow = 1, cp = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0) follow = 2, cp = lead & 0x0F;
        else return {1, UTF8_NONE};
        uint32_t used = 1;
        for (; used <= follow; ++used) {
            if (used >= avail || !s[used]) return {used, UTF8_NONE};
            if ((s[used] & 0xC0) == 0x80) cp = cp << 6 | (s[used] & 0x3F);
        }
        return {used, cp};
    }
    if (lead >= 0xC2 && lead <= 0xDF) follow = 1, cp = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) follow = 2, cp = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) follow = 3, cp = lead & 0x07, least = 0x10000;
    else return {1, UTF8_REPLACEMENT};
    uint32_t used = 1;
    for (; used <= follow; ++used) {
        if (used >= avail || !s[used]) return {used, UTF8_NONE};
        if ((s[used] & 0xC0) != 0x80) return {used, UTF8_REPLACEMENT};
        cp = cp << 6 | (s[used] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {used, UTF8_REPLACEMENT};
    return {used, cp};
}

inline Utf8Step Utf8Decode(const char* s, size_t avail, Utf8Rule rule) {
    return Utf8Decode((const unsigned char*)s, avail, rule);
}

// --- Encoding ------------------------------------------------------------------------------

// Bytes of one character: 1 below U+0080, 2 below U+0800, 3 below U+10000, else 4. A
// surrogate unit on its own takes three bytes, which is how 16-bit text is written unit by unit.
inline uint32_t Utf8Bytes(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Writes cp (at most U+10FFFF) as Utf8Bytes(cp) bytes at out; returns that count.
inline uint32_t Utf8Encode(uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = (char)cp;
        return 1;
    }
    if (cp < 0x800) {
        out[0] = (char)(0xC0 | cp >> 6);
        out[1] = (char)(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = (char)(0xE0 | cp >> 12);
        out[1] = (char)(0x80 | (cp >> 6 & 0x3F));
        out[2] = (char)(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | cp >> 18);
    out[1] = (char)(0x80 | (cp >> 12 & 0x3F));
    out[2] = (char)(0x80 | (cp >> 6 & 0x3F));
    out[3] = (char)(0x80 | (cp & 0x3F));
    return 4;
}

// --- Whole texts between UTF-8 and UTF-16 (text typed, pasted or shown) -----------------

// UTF-8 text by the strict rule as 16-bit units, a character past U+FFFF as its surrogate
// pair. Stops before a character that does not fit whole in dstChars - 1 units; the result
// is terminated when dstChars > 0. Returns the units written.
inline uint32_t Utf8ToUtf16(char16_t* dst, uint32_t dstChars, const char* src) {
    if (!dstChars) return 0;
    uint32_t n = 0;
    while (*src && n + 1 < dstChars) {
        Utf8Step step = Utf8Decode(src, SIZE_MAX, UTF8_RULE_STRICT);
        src += step.bytes;
        uint32_t cp = step.cp;
        if (cp == UTF8_NONE) continue;
        if (cp < 0x10000) {
            dst[n++] = (char16_t)cp;
            continue;
        }
        if (n + 2 >= dstChars) break;
        cp -= 0x10000;
        dst[n++] = (char16_t)(0xD800 | cp >> 10);
        dst[n++] = (char16_t)(0xDC00 | (cp & 0x3FF));
    }
    dst[n] = 0;
    return n;
}

// 16-bit text as UTF-8, a surrogate pair as one character and a lone surrogate as U+FFFD.
// Writes at most dstBytes - 1 bytes, never part of a character, and the terminator when
// dstBytes > 0; returns the bytes the whole text needs, terminator included.
inline uint32_t Utf16ToUtf8(char* dst, uint32_t dstBytes, const char16_t* src) {
    uint32_t need = 0, written = 0;
    bool full = false;
    for (; *src; ++src) {
        uint32_t cp = *src;
        if (cp >= 0xD800 && cp <= 0xDBFF && src[1] >= 0xDC00 && src[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (src[1] - 0xDC00);
            ++src;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = UTF8_REPLACEMENT;
        }
        uint32_t bytes = Utf8Bytes(cp);
        need += bytes;
        if (full || written + bytes + 1 > dstBytes) {
            full = true;
            continue;
        }
        written += Utf8Encode(cp, dst + written);
    }
    if (dstBytes) dst[written] = 0;
    return need + 1;
}
