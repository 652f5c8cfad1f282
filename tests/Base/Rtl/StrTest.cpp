/*
 * Pins down the string library in its 8-bit and 16-bit forms: formatting, bounded copies,
 * comparison, search, hashing, tokens, numbers, UTF-8 conversion and GUID text. Expected values
 * are mostly literal tables, and 16-bit results pass through CallLogUtf8 so that they can be
 * compared as plain strings. Buffer sizes count units including the terminator, so a size of n
 * leaves room for n - 1 units of text. Many cases sit right at such a limit, where the 8-bit and
 * 16-bit rules or the return values are easiest to break.
 */
#include "Base/Rtl/Str.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "support/CallLog.h"

namespace {

std::string F8(uint32_t chars, const char* format, ...) {
    // The extra element keeps data() valid when chars is 0. In that case no terminator may be
    // written, so the text is not read and only the returned count is reported.
    std::vector<char> out(chars + 1, '#');
    va_list args;
    va_start(args, format);
    uint32_t n = StrPrintfVA(out.data(), chars, format, args);
    va_end(args);
    return std::to_string(n) + ":" + (chars ? std::string(out.data()) : std::string());
}

std::string F16(uint32_t chars, const char16_t* format, ...) {
    std::vector<char16_t> out(chars + 1, u'#');
    va_list args;
    va_start(args, format);
    uint32_t n = StrPrintfV(out.data(), chars, format, args);
    va_end(args);
    return std::to_string(n) + ":" + (chars ? CallLogUtf8(out.data()) : std::string());
}

// The got text is the returned count, a colon and the output, so one comparison covers both
// results.
struct Case {
    std::string got;
    const char* want;
};

TEST(Str, FormatterTruncatesAndSwapsWidths) {
    // Plain %s takes text of the format's own width and %S the other width, while %hs and %ls fix
    // it at 8 or 16 bits. Counts are in output units: the accented letter adds two in F8 and one
    // in F16, hence 9 against 8 for similar rows.
    const Case cases[] = {
        {F8(4, "abcdef"), "3:abc"},
        {F8(4, "abc"), "3:abc"},  // a text that just fits looks like a cut one
        {F8(4, "ab"), "2:ab"},
        {F8(0, "abc"), "0:"},
        {F8(1, "abc"), "0:"},
        {F16(4, u"abcdef"), "3:abc"},
        {F16(4, u"ab"), "2:ab"},
        {F8(64, "%s|%S|%hs|%ls", "n", u"w\u00e9", "h", u"l"), "9:n|w\xc3\xa9|h|l"},
        {F16(64, u"%s|%S|%hs|%ls", u"w", "n\xc3\xa9", "h", u"l"), "8:w|n\xc3\xa9|h|l"},
        {F8(64, "%c%C", 'a', u'\u00e9'), "3:a\xc3\xa9"},
        {F16(64, u"%c%C", u'\u00e9', 'a'),
         "2:\xc3\xa9"
         "a"},
        {F8(64, "%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 7, 7), "23:   42|42   |-0042|+7| 7"},
        {F8(64, "%x|%X|%#x|%o|%u", 255u, 255u, 255u, 8u, 4294967295u), "24:ff|FF|0xff|10|4294967295"},
        {F8(64, "%lu|%I64u|%llx", 4294967295u, 18446744073709551615ull, 0x1234567890ull),
         "42:4294967295|18446744073709551615|1234567890"},
        {F8(64, "%I64d|%d", (int64_t)-5000000000ll, -2147483647 - 1), "23:-5000000000|-2147483648"},
        {F8(64, "%.*s|%-4s|%4s", 2, "abcdef", "ab", "ab"), "12:ab|ab  |  ab"},
        {F8(64, "%.2f|%e|%g", 3.14159, 1.5, 0.25), "22:3.14|1.500000e+00|0.25"},
        {F8(64, "%+ 3d|%02x%02x", 5, 0xA, 0xB), "8: +5|0a0b"},
        {F8(64, "%p", (void*)0x1234), "16:0000000000001234"},
        {F8(64, "100%%"), "4:100%"},
        {F8(64, "%s", (const char*)nullptr), "6:(null)"},
        {F8(8, "%s", "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"), "7:\xe2\x82\xac\xe2\x82\xac\xe2"},  // cut by units
        {F8(64, "%08.2f|%-7.1f|%+06.1f|%05f", -1.5, 2.0, 3.0, HUGE_VAL), "29:-0001.50|2.0    |+003.0|  inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(c.got, c.want);
    }
}

// Widths and precisions are bounded: a digit string past any int, or a "*" of INT_MIN,
// asks for more room than any buffer has, and the text is cut as an overflow is.
TEST(Str, FormatterBoundsWidthAndPrecision) {
    // A size of 16 leaves 15 units of text. A left-justified digit is followed by these 14 spaces;
    // a right-justified one lies beyond the cut, so 15 spaces remain. The INT_MIN width asks for
    // left justification, and its magnitude does not fit an int.
    const std::string pad(14, ' ');
    const std::pair<std::string, std::string> cases[] = {
        {F8(16, "%99999999999999999999d", 5), "15: " + pad},
        {F8(16, "%-99999999999999999999d", 5), "15:5" + pad},
        {F8(16, "%.99999999999999999999s|", "ab"), "3:ab|"},
        {F8(16, "%.99999999999999999999d", 5), "15:000000000000000"},
        {F8(16, "%*d", -2147483647 - 1, 7), "15:7" + pad},
        {F8(16, "%99999999999999999999f", 1.0), "15: " + pad},
    };
    for (const auto& [got, want] : cases) {
        SCOPED_TRACE(want);
        EXPECT_EQ(got, want);
    }
    // A float's width is not limited by the text the C formatter writes it into.
    std::vector<char> wide(2048);
    // The field is 1500 wide, 1497 spaces and the three characters of 2.5, and the bar makes 1501.
    EXPECT_EQ(StrPrintfA(wide.data(), 2048, "%1500.1f|", 2.5), 1501u);
    EXPECT_EQ(std::string(wide.data()), std::string(1497, ' ') + "2.5|");
}

TEST(Str, AppendfGrowsTextWithOneTerminator) {
    Array<char> text;
    StrAppendfA(&text, "%s", "abc");
    EXPECT_EQ(text.Count(), 4u);
    std::string big(1000, 'z');
    StrAppendfA(&text, "-%s-%d", big.c_str(), 5);
    // Count includes the terminator, and each append overwrites the old one: 3 characters stay,
    // 1003 are added (two dashes, 1000 letters, one digit) and one terminator ends the text.
    EXPECT_EQ(text.Count(), 3u + 1003u + 1u);
    EXPECT_EQ(std::string(text.Ptr()), "abc-" + big + "-5");
    Array<char16_t> wide;
    StrAppendf(&wide, u"%s=%u", u"x", 7u);
    StrAppendf(&wide, u";");
    EXPECT_EQ(CallLogUtf8(wide.Ptr()), "x=7;");
}

TEST(Str, CopiesAndAppendsWithinTheirBounds) {
    char16_t dst[8];
    StrCopy(dst, u"abcdefghij", 8);
    EXPECT_EQ(CallLogUtf8(dst), "abcdefg");
    dst[0] = u'x';
    // With room for one unit only the terminator fits, while a size of 0 below must leave the
    // buffer untouched.
    StrCopy(dst, u"abc", 1);
    EXPECT_EQ(dst[0], 0);
    dst[0] = u'x';
    StrCopy(dst, u"abc", 0);
    EXPECT_EQ(dst[0], u'x');
    char a[6];
    // The result is the room left, terminator included: 6 - 2 = 4. A cut text and one that fits
    // exactly both give 1, so a caller cannot tell them apart.
    EXPECT_EQ(StrCopyA(a, "ab", 6), 4u);
    EXPECT_EQ(StrCopyA(a, "abcdefgh", 6), 1u);
    EXPECT_EQ(StrCopyA(a, "abcde", 6), 1u);
    EXPECT_EQ(StrCopyA(a, "abc", 0), 0u);
    char16_t cat[6] = u"ab";
    StrCat(cat, u"cdefg", 6);
    EXPECT_EQ(CallLogUtf8(cat), "abcde");
    char16_t full[3] = {u'x', u'y', u'z'};  // no terminator inside the buffer
    // The search for the end stops at the bound, and the last unit is given up so that the buffer
    // ends terminated.
    StrCat(full, u"q", 3);
    EXPECT_EQ(full[2], 0);
    char16_t lower[8];
    // The returned pointer is at the terminator, so subtracting the start gives the length.
    EXPECT_EQ(StrCopyLower(lower, u"AbC\u00c4", 8) - lower, 4);
    EXPECT_EQ(CallLogUtf8(lower), "abc\xc3\x84");  // only ASCII letters fold
}

TEST(Str, ComparesBySignedBytesAndUnsignedUnits) {
    // As a signed byte 0xE9 is -23 and sorts below 'A', while as a 16-bit unit it is 233 and sorts
    // above it. Code that orders text in both widths can't expect the same order.
    EXPECT_EQ(StrCmpA("\xe9", "A"), -1);
    EXPECT_EQ(StrCmp(u"\u00e9", u"A"), 1);
    // StrCmpI folds ASCII only, so these two differ, although CharToLower below does map 0xC4 to
    // 0xE4. The two are not interchangeable for accented letters.
    EXPECT_EQ(StrCmpI(u"\u00c4", u"\u00e4"), -1);
    EXPECT_EQ(StrCmpI(u"HeLLo", u"hello"), 0);
    EXPECT_EQ(StrCmpIA("abcX", "ABCY", 3), 0);
    EXPECT_EQ(StrCmp(u"ab", u"abc"), -1);
    EXPECT_EQ(CharToLower(0xC4), 0xE4);
    // 0xD7 is the multiplication sign, which lies among the capitals but has no lower case.
    EXPECT_EQ(CharToLower(0xD7), 0xD7);
    EXPECT_EQ(CharToLower(0xDE), 0xDE);
    EXPECT_EQ(CharToLower(u'Q'), u'q');
}

TEST(Str, SearchesFindTheRightPlace) {
    const char16_t* s = u"one/two/three";
    EXPECT_EQ(StrChr(s, u'/') - s, 3);
    EXPECT_EQ(StrChr(s, 0) - s, 13);  // the terminator itself can be found
    // The limit of 3 covers indices 0 to 2, and the first slash is at 3.
    EXPECT_EQ(StrChr(s, u'/', 3), nullptr);
    EXPECT_EQ(StrRChr(s, u'/') - s, 7);
    EXPECT_EQ(StrRChr(u"", u'/'), nullptr);
    EXPECT_EQ(StrStr(s, u"two") - s, 4);
    EXPECT_EQ(StrStr(s, u"") - s, 0);
    EXPECT_EQ(StrStrI(s, u"THREE") - s, 8);
    EXPECT_EQ(StrStrA("abc", "cd"), nullptr);
}

TEST(Str, HashesFoldAndStartFromTheSeed) {
    // With no characters to mix in, the hash is the starting seed itself, the same for both
    // widths.
    EXPECT_EQ(StrHash(u""), 0x325D1EAEu);
    EXPECT_EQ(StrHashA(""), 0x325D1EAEu);
    EXPECT_EQ(StrHashI(u"Section"), StrHashI(u"SECTION"));
    // Folding goes to upper case: the insensitive hash of a name equals the plain hash of its
    // capitals, not of its small letters.
    EXPECT_EQ(StrHashI(u"section"), StrHash(u"SECTION"));
    EXPECT_NE(StrHash(u"section"), StrHash(u"SECTION"));
    EXPECT_EQ(StrHash(u"abcdef", 3), StrHash(u"abc"));
    EXPECT_EQ(StrHashA("ab"), StrHash(u"ab"));        // ASCII hashes alike in both widths
    EXPECT_NE(StrHashA("\xe9"), StrHash(u"\u00e9"));  // 8-bit bytes count as signed
}

TEST(Str, TokenizerHonoursQuotes) {
    const char16_t* cursor = u"  \"a b\" c";
    char16_t out[16];
    // The cursor moves past each token, and 1 or 0 tells whether one was found. The quote must be
    // in the delimiter set for quoting to apply; the space inside the quotes then belongs to the
    // token.
    EXPECT_EQ(StrTokenize(&cursor, out, 16, u" \""), 1);
    EXPECT_EQ(CallLogUtf8(out), "a b");
    EXPECT_EQ(StrTokenize(&cursor, out, 16, u" \""), 1);
    EXPECT_EQ(CallLogUtf8(out), "c");
    EXPECT_EQ(StrTokenize(&cursor, out, 16, u" \""), 0);
    cursor = u"x \"\"";
    EXPECT_EQ(StrTokenize(&cursor, out, 16, u" \""), 1);
    // Only the return value separates this token from the end of the input, since its text is
    // empty.
    EXPECT_EQ(StrTokenize(&cursor, out, 16, u" \""), 1);  // an empty quoted token counts
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(StrTokenize(&cursor, out, 16, u" \""), 0);
    cursor = u"abcdefgh rest";
    EXPECT_EQ(StrTokenize(&cursor, out, 4, u" "), 1);
    EXPECT_EQ(CallLogUtf8(out), "abc");  // cut, but the whole token is consumed
    EXPECT_EQ(CallLogUtf8(cursor), " rest");
}

struct NumberCase {
    const char* text;
    int base;
    int32_t wantInt;
    uint32_t wantUnsigned;
    int consumed;
};

TEST(Str, NumbersFollowTheCLibraryRules) {
    // Base 0 reads the prefix: 0x means hexadecimal and a leading 0 octal. Out-of-range values
    // saturate, while a small negative read as unsigned wraps, so -17 gives 0xFFFFFFEF. In base
    // 36, zz is 35 * 36 + 35 = 1295.
    const NumberCase cases[] = {
        {"42", 0, 42, 42, 2},
        {"  -17x", 10, -17, (uint32_t)-17, 5},
        {"0x1F", 0, 31, 31, 4},
        {"010", 0, 8, 8, 3},
        {"0x", 0, 0, 0, 1},  // "0" is the number; the x is left over
        {"zz", 36, 1295, 1295, 2},
        {"99999999999", 10, INT32_MAX, 0xFFFFFFFF, 11},
        {"-99999999999", 10, INT32_MIN, 0xFFFFFFFF, 12},
        {"junk", 10, 0, 0, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(StrToIntA(c.text, &end, c.base), c.wantInt);
        // The end pointer stops after the last character used, with leading spaces counted. With
        // no digits it stays at the start, which tells junk from a real 0.
        EXPECT_EQ(end - c.text, c.consumed);
        EXPECT_EQ(StrToUnsignedA(c.text, &end, c.base), c.wantUnsigned);
        std::u16string wide(c.text, c.text + strlen(c.text));
        const char16_t* wend = nullptr;
        EXPECT_EQ(StrToInt(wide.c_str(), &wend, c.base), c.wantInt);
        EXPECT_EQ(wend - wide.c_str(), c.consumed);
    }
    const char16_t* end = nullptr;
    const char16_t* text = u"1.5e2\u00e9";
    EXPECT_EQ(StrToFloat(text, &end), 150.0f);
    EXPECT_EQ(end - text, 5);
    const char* e64 = nullptr;
    EXPECT_EQ(StrToInt64A("-5000000000", &e64, 10), -5000000000ll);
}

TEST(Str, Utf8EncodesEachUnitOnItsOwn) {
    char out[8];
    // The euro sign needs three bytes plus the terminator. With room for three nothing of it is
    // written, so no partial sequence appears.
    EXPECT_EQ(StrUnicodeToUtf8(out, u"\u20ac", 3), 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(StrUnicodeToUtf8(out, u"\u20ac", 4), 3u);
    EXPECT_EQ(std::string(out), "\xe2\x82\xac");
    const char16_t pair[] = {0xD83D, 0xDE00, 0};  // a surrogate pair stays two 3-byte units
    char wide[16];
    EXPECT_EQ(StrUnicodeToUtf8(wide, pair, 16), 6u);
    EXPECT_EQ(std::string(wide), "\xed\xa0\xbd\xed\xb8\x80");
    // One, two and three bytes plus the terminator make 7, so the result can serve directly as a
    // buffer size.
    EXPECT_EQ(StrUtf8Size(u"a\u00e9\u20ac"), 7u);
    EXPECT_EQ(StrUtf8Size(u"abc", 0), 1u);
}

TEST(Str, Utf8DecodingSkipsWhatItCannotTake) {
    struct DecodeCase {
        const char* bytes;
        std::u16string want;
    };
    // In the bad-follower row the lead byte leaves 2, the 0x41 neither shifts nor adds anything,
    // and 0x82 then gives (2 << 6) | 2 = 0x82.
    const DecodeCase cases[] = {
        {"a\xc3\xa9\xe2\x82\xac", u"a\u00e9\u20ac"},
        {"\xf0\x9f\x98\x80!", u"!"},                          // four-byte sequences are skipped whole
        {"\x80x", u"x"},                                      // a stray continuation byte
        {"\xe2\x41\x82", std::u16string(1, (char16_t)0x82)},  // a bad follower is consumed, its bits ignored
        {"a\xe2\x82", u"a"},                                  // a sequence the terminator cuts gives nothing
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        char16_t out[16];
        StrUtf8ToUnicode(out, c.bytes, 16);
        EXPECT_EQ(std::u16string(out), c.want);
    }
    char16_t small[3];
    EXPECT_EQ(StrUtf8ToUnicode(small, "abcd", 3), 2u);
    EXPECT_EQ(StrUtf8ToUnicodeN(small, 3, "abcd", 1), 1u);
    // The byte count cuts a sequence as the terminator does; nothing past it is read.
    char16_t out[8];
    // There is no terminator in this array, so the byte count is the only thing that stops the
    // decoder.
    const char cut[] = {'a', '\xe2', '\x82', '\xac'};
    EXPECT_EQ(StrUtf8ToUnicodeN(out, 8, cut, 3), 1u);
    EXPECT_EQ(std::u16string(out), u"a");
    EXPECT_EQ(StrUtf8ToUnicodeN(out, 8, cut, 4), 2u);
    EXPECT_EQ(std::u16string(out), u"a\u20ac");
    // A 16-bit format takes 8-bit text by the same rule.
    char16_t formatted[8];
    // The unfinished sequence is dropped, and the bar from the format still follows: two units in
    // all.
    EXPECT_EQ(StrPrintf(formatted, 8, u"%S|", "a\xe2\x82"), 2u);
    EXPECT_EQ(std::u16string(formatted), u"a|");
}

TEST(Str, GuidTextRoundTrips) {
    Guid guid;
    ASSERT_EQ(GuidFromString(&guid, "6D3F4A10-2B7C-4E51-9A3E-710C5B28D496"), 1);
    EXPECT_EQ(guid.data1, 0x6D3F4A10u);
    EXPECT_EQ(guid.data2, 0x2B7C);
    EXPECT_EQ(guid.data4[7], 0x96);
    char16_t text[40];
    EXPECT_EQ(GuidToString(guid, text, 40), 36u);
    EXPECT_EQ(CallLogUtf8(text), "6D3F4A10-2B7C-4E51-9A3E-710C5B28D496");
    // Only the last digit is invalid, yet data1 reads 0 afterwards: a failed parse doesn't keep
    // the old value or the digits already read.
    EXPECT_EQ(GuidFromString(&guid, "6D3F4A10-2B7C-4E51-9A3E-710C5B28D49g"), 0);
    EXPECT_EQ(guid.data1, 0u);
    EXPECT_EQ(GuidFromString(&guid, "0x6d3f4a102b7c4e519a3e710c5b28d4"), 0);  // too short
}

TEST(Str, U64DigitsKeepTheLeadingOnes) {
    char out[32];
    // Five units hold four digits, and these are the leading ones of twenty, so a short buffer
    // yields a different number rather than an error.
    EXPECT_EQ(StrFromU64A(out, 5, 18446744073709551615ull), 4u);
    EXPECT_EQ(std::string(out), "1844");
    EXPECT_EQ(StrFromU64A(out, 32, 0), 1u);
    EXPECT_EQ(std::string(out), "0");
    EXPECT_EQ(StrFromU64A(out, 0, 5), 0u);
}

}  // namespace
