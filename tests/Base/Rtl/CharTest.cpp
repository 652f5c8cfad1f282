/*
 * Checks the lookups that classify one 16-bit character: its range row, whether it counts as a
 * name letter, its CJK set bits and its ASCII case. Hand-picked tables probe the edges, where an
 * off-by-one would show. Full sweeps then compare the range search with a plain scan and count the
 * members of each CJK set. The calls are used without any setup, so the tests do not depend on
 * their order.
 */
#include "Base/Rtl/Char.h"

#include <gtest/gtest.h>

#include "Base/Rtl/CharInternal.h"

namespace {

struct RangeCase {
    char16_t ch;
    int32_t range;
};
// Picks first and last members, the gaps between rows, and neighbours that belong to different
// rows, such as 0xFF64 and 0xFF65.
constexpr RangeCase RANGE_CASES[] = {
    {0x0000, CHAR_RANGE_CONTROL},
    {0x001F, CHAR_RANGE_CONTROL},
    {0x0020, CHAR_RANGE_ASCII},
    {0x007E, CHAR_RANGE_ASCII},
    {0x007F, -1},  // between ranges
    {0x00A0, -1},
    {0x00A1, CHAR_RANGE_LATIN},
    {0x0390, -1},
    {0x0391, CHAR_RANGE_GREEK_CYRILLIC},
    {0x20AC, CHAR_RANGE_PUNCTUATION},
    {0x3000, CHAR_RANGE_CJK_PUNCTUATION},
    {0x3094, CHAR_RANGE_HIRAGANA},
    {0x30FE, CHAR_RANGE_KATAKANA},
    {0x3130, -1},
    {0x4E00, CHAR_RANGE_CJK_IDEOGRAPHS},
    {0x9FA5, CHAR_RANGE_CJK_IDEOGRAPHS},
    {0x9FA6, -1},
    {0xD7A3, CHAR_RANGE_HANGUL},
    {0xD800, -1},  // surrogates have no range
    {0xFA6A, CHAR_RANGE_CJK_COMPATIBILITY},
    {0xFF64, CHAR_RANGE_FULL_WIDTH},
    {0xFF65, CHAR_RANGE_HALF_KATAKANA},
    {0xFFE6, CHAR_RANGE_FULL_WIDTH_SIGNS},
    {0xFFFF, -1},  // above the last row
};

struct LetterCase {
    char16_t ch;
    bool letter;
};
constexpr LetterCase LETTER_CASES[] = {
    {'Z', true},     {'a', true},     {0x00C0, true},  {0x017F, true},  {0x0391, true},  {0x045F, true},
    {0x3131, true},  {0x318E, true},  {0xAC00, true},  {0x3105, true},  {0x3041, true},  {0x30FE, true},
    {0x4E00, true},  {0xF900, true},  {0xFF21, true},  {0xFF5A, true},  {'0', false},    {'_', false},
    {'[', false},    {'`', false},    {0x00BF, false}, {0x0180, false}, {0x3095, false}, {0xFF20, false},
    {0xFF3B, false}, {0xFF5B, false}, {0xFA6B, false}, {0, false},
};

struct CjkCase {
    char16_t ch;
    // One bit per set, so 0x55 means bits 0, 2, 4 and 6.
    uint8_t classes;
};
constexpr CjkCase CJK_CASES[] = {
    {0x4E00, 0x55},               // 一: the base set of all four
    {0x6F22, 0x95},               // 漢: Korean, Japanese first level, traditional, simplified extended
    {0x4E02, 0x80},               // only the extended simplified set
    {0x9FA5, 0x80}, {0x4DFF, 0},  // below the ideographs
    {0x9FA6, 0},                  // above them
    {'A', 0},
};

}  // namespace

TEST(Char, RangeIsTheRowHoldingTheCharacter) {
    for (const RangeCase& c : RANGE_CASES) {
        // The cast makes the stream print a number in hex instead of handling a char16_t.
        SCOPED_TRACE(testing::Message() << std::hex << (uint32_t)c.ch);
        EXPECT_EQ(CharGetRange(c.ch), c.range);
    }
}

TEST(Char, RangeOfEveryCharacterAgreesWithItsBounds) {
    // Every character's answer against the plain definition, so the search has no gap.
    constexpr struct {
        char16_t first, last;
    } ROWS[] = {
        {0x0000, 0x001F}, {0x0020, 0x007E}, {0x00A1, 0x017F}, {0x0391, 0x045F}, {0x2010, 0x20B5}, {0x2100, 0x266A},
        {0x3000, 0x301F}, {0x3041, 0x3094}, {0x30A1, 0x30FE}, {0x3105, 0x3129}, {0x3131, 0x318E}, {0x4E00, 0x9FA5},
        {0xAC00, 0xD7A3}, {0xF900, 0xFA6A}, {0xFF01, 0xFF64}, {0xFF65, 0xFF9F}, {0xFFE0, 0xFFE6},
    };
    // ch is 32 bits wide so that the loop can end; a char16_t would wrap from 0xFFFF to 0.
    for (uint32_t ch = 0; ch <= 0xFFFF; ++ch) {
        int32_t want = -1;
        // The row index doubles as the range number, so ROWS has to keep the order of the
        // CHAR_RANGE constants and hold CHAR_RANGES rows. A character in no row keeps -1.
        for (int32_t r = 0; r < CHAR_RANGES; ++r)
            if (ch >= ROWS[r].first && ch <= ROWS[r].last) want = r;
        ASSERT_EQ(CharGetRange((char16_t)ch), want) << std::hex << ch;
    }
}

TEST(Char, NameLettersAreTheListedScripts) {
    for (const LetterCase& c : LETTER_CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << (uint32_t)c.ch);
        EXPECT_EQ(CharIsNameLetter(c.ch), c.letter);
    }
}

TEST(Char, CjkClassOfKnownIdeographs) {
    for (const CjkCase& c : CJK_CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << (uint32_t)c.ch);
        EXPECT_EQ(CharCjkClass(c.ch), c.classes);
    }
}

TEST(Char, CjkClassTableHoldsEverySetAtItsSize) {
    // Every set at its fixed size: KS X 1001's hanja and the Korean extended set, both
    // JIS X 0208 levels, the traditional set (which never uses bit 5), GB2312 and GBK's
    // remainder of the block.
    uint32_t counts[8] = {};
    for (uint32_t ch = IChar::CJK_FIRST; ch <= IChar::CJK_LAST; ++ch) {
        uint8_t c = CharCjkClass((char16_t)ch);
        for (uint32_t bit = 0; bit < 8; ++bit) counts[bit] += (c >> bit) & 1;
        // Shifting moves the extended bit onto the simplified one, so inequality demands that
        // exactly one of the two is set for each ideograph.
        EXPECT_NE(c & CHAR_CJK_SIMPLIFIED, (c & CHAR_CJK_SIMPLIFIED_EXTENDED) >> 1) << std::hex << ch;
        EXPECT_FALSE((c & CHAR_CJK_KOREAN) && (c & CHAR_CJK_KOREAN_EXTENDED)) << std::hex << ch;
        EXPECT_FALSE((c & CHAR_CJK_JAPANESE) && (c & CHAR_CJK_JAPANESE_EXTENDED)) << std::hex << ch;
    }
    EXPECT_EQ(counts[0], 4620u);
    EXPECT_EQ(counts[1], 1794u);
    EXPECT_EQ(counts[2], 2966u);
    EXPECT_EQ(counts[3], 3390u);
    EXPECT_EQ(counts[4], 6035u);
    EXPECT_EQ(counts[5], 0u);
    // The two simplified sets split the block between them: 6763 + 14139 = 20902, the number of
    // characters from 0x4E00 to 0x9FA5.
    EXPECT_EQ(counts[6], 6763u);
    EXPECT_EQ(counts[7], 14139u);
}

TEST(Char, AsciiCaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(CharToLowerAscii('A'), u'a');
    EXPECT_EQ(CharToLowerAscii('Z'), u'z');
    EXPECT_EQ(CharToUpperAscii('a'), u'A');
    EXPECT_EQ(CharToUpperAscii('z'), u'Z');
    // The characters just outside A-Z and a-z, a digit, and cased letters beyond ASCII, which must
    // come back unchanged.
    for (char16_t ch : {u'@', u'[', u'`', u'{', u'0', u'\u00C0', u'\u00E0', u'\uFF21', u'\uFF41'}) {
        SCOPED_TRACE(testing::Message() << std::hex << (uint32_t)ch);
        EXPECT_EQ(CharToLowerAscii(ch), ch);
        EXPECT_EQ(CharToUpperAscii(ch), ch);
    }
}
