// Terminated strings of two widths: 16-bit (UTF-16 code units, char16_t) by default and
// 8-bit (char, names ending in A). Every writing operation is bounded by the destination's
// size in characters, terminator included (`dstChars`; 0 means nothing may be written).
// Also the program's own formatter, string hashes, tokenising, number parsing, UTF-8
// conversion and GUID text. No function keeps state: any thread may call them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

template <typename T>
class Array;

constexpr uint32_t STR_UNBOUNDED = 0xFFFFFFFF;  // maxChars: look at the whole string
constexpr char16_t UNICODE_BOM = 0xFEFF;

// Length, copy and append.
uint32_t StrLen(const char16_t* s);
uint32_t StrLenA(const char* s);
uint32_t StrBytes(const char16_t* s);  // including the terminator
uint32_t StrBytesA(const char* s);
void StrCopy(char16_t* dst, const char16_t* src, uint32_t dstChars);
// Returns the room left at the end, counting the terminator's place: 1 when the text was
// cut or just fitted, 0 when dstChars was 0.
uint32_t StrCopyA(char* dst, const char* src, uint32_t dstChars);
uint32_t StrCopyCount(char16_t* dst, const char16_t* src, uint32_t dstChars);   // characters copied
char16_t* StrCopyLower(char16_t* dst, const char16_t* src, uint32_t dstChars);  // returns the terminator
void StrCat(char16_t* dst, const char16_t* src, uint32_t dstChars);
void StrCatA(char* dst, const char* src, uint32_t dstChars);
char16_t* StrDup(const char16_t* s);  // a new MemAlloc block; the caller frees it
char* StrDupA(const char* s);

// Search and compare. maxChars bounds the characters looked at.
const char16_t* StrChr(const char16_t* s, char16_t ch, uint32_t maxChars = STR_UNBOUNDED);
const char* StrChrA(const char* s, char ch, uint32_t maxChars = STR_UNBOUNDED);
const char16_t* StrRChr(const char16_t* s, char16_t ch);
const char* StrRChrA(const char* s, char ch);
const char16_t* StrStr(const char16_t* s, const char16_t* sub);
const char* StrStrA(const char* s, const char* sub);
const char16_t* StrStrI(const char16_t* s, const char16_t* sub);
const char* StrStrIA(const char* s, const char* sub);
// -1, 0 or 1. 16-bit units compare unsigned, 8-bit bytes signed. The I forms fold only
// 'A'-'Z' to lower case.
int StrCmp(const char16_t* a, const char16_t* b, uint32_t maxChars = STR_UNBOUNDED);
int StrCmpA(const char* a, const char* b, uint32_t maxChars = STR_UNBOUNDED);
int StrCmpI(const char16_t* a, const char16_t* b, uint32_t maxChars = STR_UNBOUNDED);
int StrCmpIA(const char* a, const char* b, uint32_t maxChars = STR_UNBOUNDED);
void StrToLower(char16_t* s, uint32_t maxChars = STR_UNBOUNDED);
char16_t CharToLower(char16_t ch);  // 'A'-'Z', 0xC0-0xD6 and 0xD9-0xDD
char16_t StrHexDigit(uint32_t value);

// Hashes for the in-memory hash tables; the empty string hashes to 0x325D1EAE. StrHashI
// folds 'a'-'z' to upper case, for case-insensitive keys.
uint32_t StrHash(const char16_t* s, uint32_t maxChars = STR_UNBOUNDED);
uint32_t StrHashA(const char* s, uint32_t maxChars = STR_UNBOUNDED);
uint32_t StrHashI(const char16_t* s, uint32_t maxChars = STR_UNBOUNDED);

// Formatting, after the C conventions with these width rules: in an 8-bit format "%s"
// takes an 8-bit string and "%S" a 16-bit one; in a 16-bit format "%s" takes a 16-bit
// string and "%S" an 8-bit one ("%hs" is always 8-bit, "%ls" and "%ws" always 16-bit).
// Integer sizes are those of the 32-bit program: no modifier and "l" are 32 bits, "ll" and
// "I64" 64 bits, "I" and "z" the size of a pointer. Text crossing widths is UTF-8.
// The result is always terminated and at most dstChars - 1 characters long; the return is
// the characters written (dstChars - 1 also when the text was cut).
uint32_t StrPrintf(char16_t* dst, uint32_t dstChars, const char16_t* format, ...);
uint32_t StrPrintfA(char* dst, uint32_t dstChars, const char* format, ...);
uint32_t StrPrintfV(char16_t* dst, uint32_t dstChars, const char16_t* format, va_list args);
uint32_t StrPrintfVA(char* dst, uint32_t dstChars, const char* format, va_list args);
// Appends to growable text whose last element is the terminator.
void StrAppendf(Array<char16_t>* text, const char16_t* format, ...);
void StrAppendfA(Array<char>* text, const char* format, ...);
void StrAppendfVA(Array<char>* text, const char* format, va_list args);
uint32_t StrFromU64A(char* dst, uint32_t dstChars, uint64_t value);

// Tokens: skips separators, then takes characters up to the next separator; when the
// separators hold '"' a token opened by a quote runs to the closing quote. Returns 1 when
// a token was read (an empty quoted one counts); the cursor is left after the token.
int StrTokenize(const char16_t** cursor, char16_t* out, uint32_t outChars, const char16_t* separators);
int StrTokenizeA(const char** cursor, char* out, uint32_t outChars, const char* separators);
int StrTokenizeToArray(const char16_t** cursor, Array<char16_t>* out, const char16_t* separators);

// Numbers, by the C library's strtol, strtoul and wcstod rules (32-bit results).
int32_t StrToInt(const char16_t* s, const char16_t** end, int base);
int32_t StrToIntA(const char* s, const char** end, int base);
uint32_t StrToUnsigned(const char16_t* s, const char16_t** end, int base);
uint32_t StrToUnsignedA(const char* s, const char** end, int base);
int64_t StrToInt64A(const char* s, const char** end, int base);
float StrToFloat(const char16_t* s, const char16_t** end);

// UTF-8. Each code unit is encoded on its own (surrogates take three bytes each, unpaired);
// decoding skips stray bytes and four-byte sequences. One place is always kept for the
// terminator. Returns the units written, terminator excluded.
uint32_t StrUnicodeToUtf8(char* dst, const char16_t* src, uint32_t dstBytes);
uint32_t StrUtf8Size(const char16_t* src, uint32_t maxChars = STR_UNBOUNDED);  // with the terminator
uint32_t StrUtf8ToUnicode(char16_t* dst, const char* src, uint32_t dstChars);
uint32_t StrUtf8ToUnicodeN(char16_t* dst, uint32_t dstChars, const char* src, uint32_t srcBytes);
// The system code page of this program is UTF-8.
uint32_t OsStrToAnsi(char* dst, const char16_t* src, uint32_t dstChars);
uint32_t OsStrToUnicode(char16_t* dst, const char* src, uint32_t dstChars);

// GUIDs: 16 bytes {u32, u16, u16, 8 bytes}.
struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
int GuidFromString(Guid* guid, const char* text);  // 1, or 0 with the GUID zeroed
uint32_t GuidToString(const Guid& guid, char16_t* dst, uint32_t dstChars);
int StrParseHexBytes(const char** cursor, uint32_t byteCount, uint8_t* out, const char* separators);
