// Character classes of 16-bit text: the script range a character belongs to, the letters
// allowed in names, the East Asian character sets a CJK ideograph lies in, and ASCII case.
// The name and chat-text rules, edit boxes and buttons use them. Tables only: any thread.
#pragma once

#include <cstdint>

// The script range of a character: its row in the range table (CHAR_RANGE_*), or -1 for a
// character outside every range.
int32_t CharGetRange(char16_t ch);

// The class byte of a CJK unified ideograph U+4E00 to U+9FA5 (CHAR_CJK_* bits); 0 for
// every other character. In each set's 2-bit field the lower bit marks the base set
// (ideographs allowed in names), the upper bit an extended set (allowed in chat as well).
uint8_t CharCjkClass(char16_t ch);

// Letters allowed in names: ASCII letters, Latin-1 and Latin extended-A letters, Greek and
// Cyrillic, Hangul, Bopomofo, kana, the CJK ideographs and the full-width Latin letters.
// Digits are not letters.
bool CharIsNameLetter(char16_t ch);

// ASCII case only: every other character comes back unchanged.
char16_t CharToLowerAscii(char16_t ch);
char16_t CharToUpperAscii(char16_t ch);

// The ranges, in the order of the table (ordered by bound).
enum CharRange : int32_t {
    CHAR_RANGE_CONTROL,            // 0x0000-0x001F
    CHAR_RANGE_ASCII,              // 0x0020-0x007E
    CHAR_RANGE_LATIN,              // 0x00A1-0x017F: Latin-1 supplement, Latin extended-A
    CHAR_RANGE_GREEK_CYRILLIC,     // 0x0391-0x045F
    CHAR_RANGE_PUNCTUATION,        // 0x2010-0x20B5: general punctuation, currency signs
    CHAR_RANGE_SYMBOLS,            // 0x2100-0x266A: letter-like symbols to musical signs
    CHAR_RANGE_CJK_PUNCTUATION,    // 0x3000-0x301F
    CHAR_RANGE_HIRAGANA,           // 0x3041-0x3094
    CHAR_RANGE_KATAKANA,           // 0x30A1-0x30FE
    CHAR_RANGE_BOPOMOFO,           // 0x3105-0x3129
    CHAR_RANGE_HANGUL_JAMO,        // 0x3131-0x318E
    CHAR_RANGE_CJK_IDEOGRAPHS,     // 0x4E00-0x9FA5: see CharCjkClass
    CHAR_RANGE_HANGUL,             // 0xAC00-0xD7A3
    CHAR_RANGE_CJK_COMPATIBILITY,  // 0xF900-0xFA6A
    CHAR_RANGE_FULL_WIDTH,         // 0xFF01-0xFF64: full-width forms, half-width punctuation
    CHAR_RANGE_HALF_KATAKANA,      // 0xFF65-0xFF9F
    CHAR_RANGE_FULL_WIDTH_SIGNS,   // 0xFFE0-0xFFE6
    CHAR_RANGES
};

// CJK class bits.
constexpr uint8_t CHAR_CJK_KOREAN = 0x01;
constexpr uint8_t CHAR_CJK_KOREAN_EXTENDED = 0x02;
constexpr uint8_t CHAR_CJK_JAPANESE = 0x04;           // first level
constexpr uint8_t CHAR_CJK_JAPANESE_EXTENDED = 0x08;  // second level
constexpr uint8_t CHAR_CJK_TRADITIONAL = 0x10;        // 0x20 is never set
constexpr uint8_t CHAR_CJK_SIMPLIFIED = 0x40;
constexpr uint8_t CHAR_CJK_SIMPLIFIED_EXTENDED = 0x80;
