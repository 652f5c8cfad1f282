/*
 * Runs the chat text validator over a table of cases, over UTF-16 units 1 to 0xFFFF one at a time,
 * in place, and with bad arguments. A refused character turns into '#' at its own position, the
 * reasons are OR-ed into the failure flags, and one error code is returned when a flag is set. The
 * cases keep text that a region forbids apart from characters that are refused in all regions.
 */
#include "Net/GameLib/GmChatText.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Char.h"

namespace {

struct ChatCase {
    const char* name;
    uint32_t region;
    // Lifts the region check only: U+001B is still marked as an invalid character.
    bool unrestricted;
    const char16_t* src;
    // Counts the terminator: with 4, "abc" just fits and "abcdef" is cut to "abc". Must not exceed
    // the test's 64-unit buffer.
    uint32_t dstChars;
    const char16_t* want;
    uint32_t failures;
};
const ChatCase CHAT_CASES[] = {
    {"ASCII", 0, false, u"Hello, world!", 64, u"Hello, world!", 0},
    {"Latin-1 letter", 0, false, u"h\u00E9llo", 64, u"h\u00E9llo", 0},
    {"Hangul outside Korea", 0, false, u"a\uC548\uB155", 64, u"a##", CHAT_FAILURE_REGION},
    {"Hangul in Korea", 1, false, u"a\uC548\uB155", 64, u"a\uC548\uB155", 0},
    {"control character", 0, false, u"a\tb", 64, u"a#b", CHAT_FAILURE_INVALID_CHAR},
    {"no range", 1, false, u"a\u007Fb\uFFFF", 64, u"a#b#", CHAT_FAILURE_INVALID_CHAR},
    {"both failures", 0, false, u"\uC548\n", 64, u"##", CHAT_FAILURE_INVALID_CHAR | CHAT_FAILURE_REGION},
    {"simplified ideographs", 5, false, u"\u4F60\u597D", 64, u"\u4F60\u597D", 0},
    {"ideograph only simplified", 3, false, u"\u6C49\u5B57", 64, u"#\u5B57", CHAT_FAILURE_REGION},
    {"ideograph without a CJK mask", 0, false, u"\u4E00", 64, u"#", CHAT_FAILURE_REGION},
    {"extended simplified set", 6, false, u"\u4E02", 64, u"\u4E02", 0},
    {"kana in Japan", 4, false, u"\u3084\u30DE\u5C71", 64, u"\u3084\u30DE\u5C71", 0},
    {"kana in Korea", 1, false, u"\u3084", 64, u"#", CHAT_FAILURE_REGION},
    {"everything in region 7", 7, false, u"\u4E02\u3000\uC548\u00E9", 64, u"\u4E02\u3000\uC548\u00E9", 0},
    {"control character in region 7", 7, false, u"a\x01", 64, u"a#", CHAT_FAILURE_INVALID_CHAR},
    {"region outside the table", 8, false, u"ab", 64, u"##", CHAT_FAILURE_REGION},
    {"unrestricted", 0, true, u"\uC548\u4F60\u3084", 64, u"\uC548\u4F60\u3084", 0},
    {"unrestricted control character", 0, true, u"\x1B", 64, u"#", CHAT_FAILURE_INVALID_CHAR},
    {"cut", 0, false, u"abcdef", 4, u"abc", CHAT_FAILURE_TOO_LONG},
    {"just fits", 0, false, u"abc", 4, u"abc", 0},
    {"no room for a character", 0, false, u"a", 1, u"", CHAT_FAILURE_TOO_LONG},
    {"repeated characters", 0, false, u"aa\uC548\uC548a", 64, u"aa##a", CHAT_FAILURE_REGION},
};

}  // namespace

TEST(GmChatText, RegionsAllowTheirRanges) {
    for (const ChatCase& c : CHAT_CASES) {
        SCOPED_TRACE(c.name);
        char16_t dst[64];
        // Starts with bits that no case expects, so the test fails if the validator leaves the
        // flags unwritten or merely ORs into them.
        uint32_t failures = 0xFFFF;
        uint32_t result = GmChatTextValidate(dst, c.src, c.dstChars, c.region, c.unrestricted, &failures);
        EXPECT_EQ(std::u16string(dst), c.want);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(result, c.failures ? GM_RESULT_CHAT_TEXT_INVALID : 0u);
    }
}

TEST(GmChatText, RegionSevenAcceptsEveryCharacterThatHasARange) {
    // Starts at 1 because 0 would end the string. The counter is wider than char16_t, which would
    // wrap at 0xFFFF and never end the loop.
    for (uint32_t ch = 1; ch <= 0xFFFF; ++ch) {
        char16_t src[2] = {(char16_t)ch, 0};
        char16_t dst[2];
        uint32_t failures;
        GmChatTextValidate(dst, src, 2, 7, false, &failures);
        ASSERT_EQ(failures == 0, CharGetRange((char16_t)ch) > CHAR_RANGE_CONTROL) << std::hex << ch;
    }
}

TEST(GmChatText, ValidatorMayWriteOverItsInput) {
    // Three characters and the terminator make the 4 passed below. Marking replaces one unit by
    // one, so writing never overtakes reading.
    char16_t text[] = u"a\tb";
    uint32_t failures;
    EXPECT_EQ(GmChatTextValidate(text, text, 4, 0, false, &failures), GM_RESULT_CHAT_TEXT_INVALID);
    EXPECT_EQ(std::u16string(text), u"a#b");
}

TEST(GmChatTextDeath, ArgumentsAreChecked) {
    char16_t dst[4];
    uint32_t failures;
    EXPECT_DEATH(GmChatTextValidate(nullptr, u"a", 4, 0, false, &failures), "Assertion: dst\n");
    EXPECT_DEATH(GmChatTextValidate(dst, u"a", 0, 0, false, &failures), "Assertion: maxDstChars\n");
    EXPECT_DEATH(GmChatTextValidate(dst, nullptr, 4, 0, false, &failures), "Assertion: src\n");
    EXPECT_DEATH(GmChatTextValidate(dst, u"a", 4, 0, false, nullptr), "Assertion: failureFlags\n");
}
