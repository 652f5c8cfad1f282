// The library's own 8-bit string routines: ASCII only, no locale.
#include <cstring>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"

namespace IMixer {

uint32_t MixStrLen(const char* s) { return (uint32_t)strlen(s); }

char* MixStrCopy(char* dst, const char* src) { return strcpy(dst, src); }

// Copies at most n characters. A source of n or more characters leaves dst without a terminator,
// and a shorter one is not padded with zeros.
char* MixStrCopyN(char* dst, const char* src, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        dst[i] = src[i];
        if (!src[i]) break;
    }
    return dst;
}

char* MixStrCat(char* dst, const char* src) { return strcat(dst, src); }

// Here n limits the characters appended, not the size of dst, which needs room for its present
// text, n more and the terminator.
char* MixStrCatN(char* dst, const char* src, uint32_t n) {
    char* end = dst + strlen(dst);
    uint32_t i = 0;
    for (; i < n && src[i]; ++i) end[i] = src[i];
    end[i] = 0;
    return dst;
}

static char MixLower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

char* MixStrLower(char* s) {
    for (char* p = s; *p; ++p) *p = MixLower(*p);
    return s;
}

// The largest 32-bit count stands for no limit; the terminator ends the comparison.
int MixStrCmp(const char* a, const char* b) { return MixStrCmpN(a, b, 0xFFFFFFFF); }

int MixStrCmpN(const char* a, const char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        int d = (unsigned char)a[i] - (unsigned char)b[i];
        // Equal characters that are both zero end both strings, so nothing behind the terminator
        // is read.
        if (d || !a[i]) return d;
    }
    return 0;
}

int MixStrCmpI(const char* a, const char* b) { return MixStrCmpNI(a, b, 0xFFFFFFFF); }

int MixStrCmpNI(const char* a, const char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so characters above 127 sort after the ASCII ones.
        int d = (unsigned char)MixLower(a[i]) - (unsigned char)MixLower(b[i]);
        if (d || !a[i]) return d;
    }
    return 0;
}

const char* MixStrStr(const char* haystack, const char* needle) { return strstr(haystack, needle); }

int MixMemCmp(const void* a, const void* b, uint32_t n) { return memcmp(a, b, n); }

void* MixMemMove(void* dst, const void* src, uint32_t n) { return memmove(dst, src, n); }

// The copy belongs to the caller; null means the allocation failed.
char* MixStrDup(const char* s) {
    uint32_t n = MixStrLen(s) + 1;
    char* copy = (char*)MIX_ALLOC(n);
    if (copy) memcpy(copy, s, n);
    return copy;
}

const char* MixStrSkipBlanks(const char* s) {
    while (*s == '\t' || *s == '\n' || *s == ' ') ++s;
    return s;
}

}  // namespace IMixer
