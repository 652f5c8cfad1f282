/*
 * Classifies 16-bit characters by table: two sorted range lists searched by halving, and one class
 * byte per CJK ideograph found by offset. CharFindRow yields only a candidate row, so its callers
 * also check that the row exists and starts at or below the character.
 */
#include "Base/Rtl/Char.h"

#include "Base/Rtl/CharInternal.h"

namespace {

// Both ends belong to the range.
struct Range {
    char16_t first;
    char16_t last;
};

// Indexed by CharRange; ordered by bound for the search.
constexpr Range RANGES[] = {
    {0x0000, 0x001F}, {0x0020, 0x007E}, {0x00A1, 0x017F}, {0x0391, 0x045F}, {0x2010, 0x20B5}, {0x2100, 0x266A},
    {0x3000, 0x301F}, {0x3041, 0x3094}, {0x30A1, 0x30FE}, {0x3105, 0x3129}, {0x3131, 0x318E}, {0x4E00, 0x9FA5},
    {0xAC00, 0xD7A3}, {0xF900, 0xFA6A}, {0xFF01, 0xFF64}, {0xFF65, 0xFF9F}, {0xFFE0, 0xFFE6},
};
// Ties the table's length to the enum, since CharGetRange returns the row number as the CharRange
// value.
static_assert(sizeof(RANGES) / sizeof(RANGES[0]) == CHAR_RANGES);
static_assert(RANGES[CHAR_RANGE_CJK_IDEOGRAPHS].first == IChar::CJK_FIRST);
static_assert(RANGES[CHAR_RANGE_CJK_IDEOGRAPHS].last == IChar::CJK_LAST);

// Name letters, also ordered by bound.
constexpr Range NAME_LETTERS[] = {
    {'A', 'Z'},       {'a', 'z'},       {0x00C0, 0x017F}, {0x0391, 0x045F}, {0x3041, 0x3094},
    {0x30A1, 0x30FE}, {0x3105, 0x3129}, {0x3131, 0x318E}, {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3},
    {0xF900, 0xFA6A}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
};

// The first row whose last code is at least ch, or count when there is none.
template <uint32_t N>
uint32_t CharFindRow(const Range (&rows)[N], char16_t ch) {
    // Rows before lo end below ch and rows from hi on end at or above it, so the two meet at the
    // answer.
    uint32_t lo = 0, hi = N;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (rows[mid].last < ch) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

}  // namespace

int32_t CharGetRange(char16_t ch) {
    uint32_t row = CharFindRow(RANGES, ch);
    // The row test comes first, as 0xFFFF yields row 17, past the table. 0x0080 finds the row
    // starting at 0x00A1 and gives -1.
    if (row == CHAR_RANGES || RANGES[row].first > ch) return -1;
    return (int32_t)row;
}

uint8_t CharCjkClass(char16_t ch) {
    if (ch < IChar::CJK_FIRST || ch > IChar::CJK_LAST) return 0;
    return IChar::CJK_CLASSES[ch - IChar::CJK_FIRST];
}

bool CharIsNameLetter(char16_t ch) {
    uint32_t row = CharFindRow(NAME_LETTERS, ch);
    return row < sizeof(NAME_LETTERS) / sizeof(NAME_LETTERS[0]) && NAME_LETTERS[row].first <= ch;
}

char16_t CharToLowerAscii(char16_t ch) { return ch >= 'A' && ch <= 'Z' ? (char16_t)(ch + ('a' - 'A')) : ch; }

char16_t CharToUpperAscii(char16_t ch) { return ch >= 'a' && ch <= 'z' ? (char16_t)(ch - ('a' - 'A')) : ch; }
