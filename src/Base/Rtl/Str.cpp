/*
 * Implements most string operations as templates over the character type, with thin exported
 * functions choosing the 16-bit or 8-bit form. Appending builds on the bounded copy, substring
 * search on the bounded compare, and tokenising on the character search. The 32-bit number parsers
 * share one digit scanner and differ in the limit they give it and in how they clamp, while 64-bit
 * and float parsing go to the C library.
 */
#include "Base/Rtl/Str.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/StrInternal.h"

using namespace IStr;

namespace {

template <typename C>
uint32_t CopyCount(C* dst, const C* src, uint32_t dstChars) {
    if (!dstChars) return 0;
    uint32_t n = 0;
    // One place is held back for the terminator: with dstChars 4, "hello" is stored as "hel" and 3
    // is returned.
    while (n + 1 < dstChars && src[n]) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = 0;
    return n;
}

template <typename C>
void Cat(C* dst, const C* src, uint32_t dstChars) {
    if (!dstChars) return;
    uint32_t len = 0;
    while (len < dstChars && dst[len]) ++len;
    if (len == dstChars) {  // no terminator inside the buffer
        dst[dstChars - 1] = 0;
        return;
    }
    // The room passed on includes the old terminator's place: "ab" in a buffer of 5 leaves 3, so
    // two more characters fit.
    CopyCount(dst + len, src, dstChars - len);
}

template <typename C>
C* Dup(const C* s, int line) {
    // The count includes the terminator, so the copy is terminated too.
    uint32_t bytes = (Len(s) + 1) * (uint32_t)sizeof(C);
    return (C*)MemDup(s, bytes, 0, __FILE__, line);
}

template <typename C>
const C* Chr(const C* s, C ch, uint32_t maxChars) {
    for (uint32_t i = 0; i < maxChars; ++i) {
        // The match is tested before the end, so searching for 0 finds the terminator.
        if (s[i] == ch) return s + i;
        if (!s[i]) break;
    }
    return nullptr;
}

template <typename C>
const C* RChr(const C* s, C ch) {
    const C* found = nullptr;
    // The terminator itself is not examined, so searching for 0 gives null, unlike Chr.
    for (; *s; ++s)
        if (*s == ch) found = s;
    return found;
}

template <typename C, bool FOLD>
int Cmp(const C* a, const C* b, uint32_t maxChars) {
    for (uint32_t i = 0; i < maxChars; ++i) {
        C ca = a[i], cb = b[i];
        if constexpr (FOLD) {
            ca = FoldUpperToLower(ca);
            cb = FoldUpperToLower(cb);
        }
        int oa = Order(ca), ob = Order(cb);
        if (oa != ob) return oa < ob ? -1 : 1;
        // Both characters are equal here, so testing one is enough. A shorter string has already
        // differed at its terminator.
        if (!ca) break;
    }
    return 0;
}

template <typename C, bool FOLD>
const C* Str(const C* s, const C* sub) {
    uint32_t subLen = Len(sub);
    for (;; ++s) {
        // Limiting the compare to subLen makes it a prefix test. It runs before the end check, so
        // an empty sub matches at once, even in an empty s.
        if (!Cmp<C, FOLD>(s, sub, subLen)) return s;
        if (!*s) return nullptr;
    }
}

const uint32_t STR_HASH_TABLE[16] = {
    0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D, 0x726F48ED, 0xCE1C088C,
    0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27, 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F,
};

template <typename C, bool UPPER>
uint32_t Hash(const C* s, uint32_t maxChars) {
    uint32_t h = 0xE2C15C9D, acc = 0x2170A28A, result = 0x325D1EAE;
    for (uint32_t i = 0; i < maxChars && s[i]; ++i) {
        uint32_t c = (uint32_t)Order(s[i]);
        if (UPPER && c >= 'a' && c <= 'z') c -= 0x20;
        // Each step shifts older characters up by three bits, so order matters. The table index
        // below comes from the character's low four bits and the lowest bit of the previous h.
        h = c ^ (h << 3);
        acc += STR_HASH_TABLE[h & 15];
        result ^= acc + h;
    }
    return result;
}

template <typename C>
int Tokenize(const C** cursor, C* out, uint32_t outChars, const C* separators, Array<C>* array) {
    const C* p = *cursor;
    bool quoteIsSeparator = Chr(separators, (C)'"', STR_UNBOUNDED) != nullptr;
    bool quoted = false;
    while (*p && Chr(separators, *p, STR_UNBOUNDED)) {
        // Only the last separator skipped decides: a quote directly before the text opens a quoted
        // token, and any other separator after it cancels that.
        quoted = quoteIsSeparator && *p == '"';
        ++p;
    }
    uint32_t taken = 0;
    // Characters that do not fit are dropped but still counted, so the cursor passes the whole
    // token. With outChars 4, "hello" stores "hel" and taken ends at 5, which puts the terminator
    // at index 3.
    auto store = [&](C c) {
        if (array) array->Add(c);
        else if (taken + 1 < outChars) out[taken] = c;
        ++taken;
    };
    if (quoted) {
        while (*p && *p != '"') store(*p++);
        // The closing quote is consumed with the token; without one, the token runs to the end of
        // the string.
        if (*p == '"') ++p;
    } else {
        while (*p && !Chr(separators, *p, STR_UNBOUNDED)) store(*p++);
    }
    // The array gets its terminator even when no token was found.
    if (array) array->Add(0);
    else if (outChars) out[taken < outChars ? taken : outChars - 1] = 0;
    *cursor = p;
    // A result of 0 means that nothing but separators was left, so callers can loop until they see
    // it.
    return (taken || quoted) ? 1 : 0;
}

template <typename C>
bool IsSpace(C c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

template <typename C>
int DigitValue(C c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Larger than any accepted base, so it ends the digit loop.
    return 99;
}

// The digits of a strtol-style number: magnitude (saturated at `limit` + 1), sign and end.
template <typename C>
uint64_t ParseDigits(const C* s, const C** end, int base, uint64_t limit, bool* negative, bool* overflow) {
    const C* p = s;
    *negative = false;
    *overflow = false;
    while (IsSpace(*p)) ++p;
    if (*p == '-' || *p == '+') *negative = (*p++ == '-');
    // The prefix counts only when a hex digit follows: "0xg" parses as 0 and ends at the 'x'.
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // The leading 0 is not skipped, so a plain "0" still counts as having a digit.
        base = (p[0] == '0') ? 8 : 10;
    }
    if (base < 2 || base > 36) {
        if (end) *end = s;
        return 0;
    }
    const C* digits = p;
    uint64_t value = 0;
    for (int d; (d = DigitValue(*p)) < base; ++p) {
        // Further digits are still consumed, so the end lands after the whole number, but the
        // value stops growing and cannot overflow 64 bits.
        if (value > limit) continue;
        value = value * (uint64_t)base + (uint64_t)d;
        if (value > limit) *overflow = true;
    }
    // Without digits the end goes back to the very start, before any spaces or sign.
    if (end) *end = (p == digits) ? s : p;
    return value;
}

template <typename C>
int32_t ToInt(const C* s, const C** end, int base) {
    bool negative, overflow;
    // The limit is the magnitude of INT32_MIN, so "-2147483648" parses without overflow; the same
    // digits without the sign are clamped to INT32_MAX below.
    uint64_t v = ParseDigits(s, end, base, 0x80000000ull, &negative, &overflow);
    if (!negative && v > INT32_MAX) return INT32_MAX;
    if (negative && (overflow || v > 0x80000000ull)) return INT32_MIN;
    // Negating as unsigned avoids signed overflow for 0x80000000.
    return negative ? (int32_t)(0 - (uint32_t)v) : (int32_t)v;
}

template <typename C>
uint32_t ToUnsigned(const C* s, const C** end, int base) {
    bool negative, overflow;
    uint64_t v = ParseDigits(s, end, base, 0xFFFFFFFFull, &negative, &overflow);
    if (overflow) return 0xFFFFFFFF;
    // A minus sign wraps the value: "-1" gives 0xFFFFFFFF. Overflow gives that same value whatever
    // the sign.
    return negative ? (uint32_t)(0 - (uint32_t)v) : (uint32_t)v;
}

}  // namespace

uint32_t StrLen(const char16_t* s) { return Len(s); }
uint32_t StrLenA(const char* s) { return Len(s); }
uint32_t StrBytes(const char16_t* s) { return (Len(s) + 1) * 2; }
uint32_t StrBytesA(const char* s) { return Len(s) + 1; }

void StrCopy(char16_t* dst, const char16_t* src, uint32_t dstChars) { CopyCount(dst, src, dstChars); }

uint32_t StrCopyA(char* dst, const char* src, uint32_t dstChars) {
    if (!dstChars) return 0;
    // For example, "abc" into 8 places returns 5: four unused places and the terminator's own.
    return dstChars - CopyCount(dst, src, dstChars);
}

uint32_t StrCopyCount(char16_t* dst, const char16_t* src, uint32_t dstChars) { return CopyCount(dst, src, dstChars); }

char16_t* StrCopyLower(char16_t* dst, const char16_t* src, uint32_t dstChars) {
    uint32_t n = CopyCount(dst, src, dstChars);
    for (uint32_t i = 0; i < n; ++i) dst[i] = FoldUpperToLower(dst[i]);
    // With dstChars 0 nothing is written and dst itself comes back, so the result may be
    // dereferenced only when there was room.
    return dst + n;
}

void StrCat(char16_t* dst, const char16_t* src, uint32_t dstChars) { Cat(dst, src, dstChars); }
void StrCatA(char* dst, const char* src, uint32_t dstChars) { Cat(dst, src, dstChars); }
char16_t* StrDup(const char16_t* s) { return Dup(s, __LINE__); }
char* StrDupA(const char* s) { return Dup(s, __LINE__); }

const char16_t* StrChr(const char16_t* s, char16_t ch, uint32_t maxChars) { return Chr(s, ch, maxChars); }
const char* StrChrA(const char* s, char ch, uint32_t maxChars) { return Chr(s, ch, maxChars); }
const char16_t* StrRChr(const char16_t* s, char16_t ch) { return RChr(s, ch); }
const char* StrRChrA(const char* s, char ch) { return RChr(s, ch); }
const char16_t* StrStr(const char16_t* s, const char16_t* sub) { return Str<char16_t, false>(s, sub); }
const char* StrStrA(const char* s, const char* sub) { return Str<char, false>(s, sub); }
const char16_t* StrStrI(const char16_t* s, const char16_t* sub) { return Str<char16_t, true>(s, sub); }
const char* StrStrIA(const char* s, const char* sub) { return Str<char, true>(s, sub); }

int StrCmp(const char16_t* a, const char16_t* b, uint32_t maxChars) { return Cmp<char16_t, false>(a, b, maxChars); }
int StrCmpA(const char* a, const char* b, uint32_t maxChars) { return Cmp<char, false>(a, b, maxChars); }
int StrCmpI(const char16_t* a, const char16_t* b, uint32_t maxChars) { return Cmp<char16_t, true>(a, b, maxChars); }
int StrCmpIA(const char* a, const char* b, uint32_t maxChars) { return Cmp<char, true>(a, b, maxChars); }

void StrToLower(char16_t* s, uint32_t maxChars) {
    for (uint32_t i = 0; i < maxChars && s[i]; ++i) s[i] = FoldUpperToLower(s[i]);
}

char16_t CharToLower(char16_t ch) {
    // In these ranges the lower-case form lies 0x20 higher: 0xC4 becomes 0xE4. StrToLower does not
    // use this wider folding.
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xD6) || (ch >= 0xD9 && ch <= 0xDD)) return ch + 0x20;
    return ch;
}

// Only the low four bits count, so 0x1A gives 'A'.
char16_t StrHexDigit(uint32_t value) { return u"0123456789ABCDEF"[value & 15]; }

uint32_t StrHash(const char16_t* s, uint32_t maxChars) { return Hash<char16_t, false>(s, maxChars); }
uint32_t StrHashA(const char* s, uint32_t maxChars) { return Hash<char, false>(s, maxChars); }
uint32_t StrHashI(const char16_t* s, uint32_t maxChars) { return Hash<char16_t, true>(s, maxChars); }

int StrTokenize(const char16_t** cursor, char16_t* out, uint32_t outChars, const char16_t* separators) {
    return Tokenize<char16_t>(cursor, out, outChars, separators, nullptr);
}

int StrTokenizeA(const char** cursor, char* out, uint32_t outChars, const char* separators) {
    return Tokenize<char>(cursor, out, outChars, separators, nullptr);
}

int StrTokenizeToArray(const char16_t** cursor, Array<char16_t>* out, const char16_t* separators) {
    // Tokenize appends, so leftover elements would end up in front of the token.
    ASSERT_TEXT(!out->Count(), "!destArray->Count()");
    return Tokenize<char16_t>(cursor, nullptr, 0, separators, out);
}

int32_t StrToInt(const char16_t* s, const char16_t** end, int base) { return ToInt(s, end, base); }
int32_t StrToIntA(const char* s, const char** end, int base) { return ToInt(s, end, base); }
uint32_t StrToUnsigned(const char16_t* s, const char16_t** end, int base) { return ToUnsigned(s, end, base); }
uint32_t StrToUnsignedA(const char* s, const char** end, int base) { return ToUnsigned(s, end, base); }

int64_t StrToInt64A(const char* s, const char** end, int base) {
    char* e = nullptr;
    long long v = strtoll(s, &e, base);
    if (end) *end = e;
    return v;
}

float StrToFloat(const char16_t* s, const char16_t** end) {
    // Numbers are ASCII: every other unit becomes a byte no number contains, so
    // positions map one to one.
    char narrow[128];
    uint32_t n = 0;
    // At most 127 units are copied, so a longer number is cut there and the end lies no further
    // than s + 127.
    while (n + 1 < sizeof(narrow) && s[n]) {
        narrow[n] = s[n] < 0x80 ? (char)s[n] : '\x01';
        ++n;
    }
    narrow[n] = 0;
    char* e = nullptr;
    double v = strtod(narrow, &e);
    if (end) *end = s + (e - narrow);
    return (float)v;
}
