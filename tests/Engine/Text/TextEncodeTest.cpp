/*
 * Pins down the exact words the text encoder writes and which coded strings the parser accepts.
 * Tests open a Scope for a fresh text context, then compare Words() of a result, terminator
 * included, with words spelled out by hand. A small id or number is 0x0100 plus its value and a
 * parameter marker is 0x0100 plus its number; 0x0002 joins two segments and 0x0001 closes a
 * literal or a nested string. A malformed coded string turns into the empty text or is dropped,
 * with a log line, while wrong arguments from code stop the process.
 */
#include "Engine/Text/Text.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/TextParser.h"
#include "Engine/Text/TextTestHooks.h"
#include "TextTestSupport.h"

using TextTest::Scope;
using TextTest::Words;

namespace {

// The words carry no terminator, so the same digits can stand alone as an id or follow a parameter
// marker.
struct ValueCase {
    uint32_t value;
    std::u16string words;  // the value's words
};
// A digit is stored as 0x0100 plus 0 to 0x7EFF, with 0x8000 set when another digit follows. 100298
// is 3 * 32512 + 2762, so it becomes 0x8103 and then 0x0ACA + 0x0100 = 0x0BCA. 0x7EFF is the
// largest value that fits one word and 0x7F00 the first that needs two.
const ValueCase VALUE_CASES[] = {
    {0, {0x0100}},
    {0x7EFF, {0x7FFF}},
    {0x7F00, {0x8101, 0x0100}},
    {100298, {0x8103, 0x0BCA}},
    {1000000000, {0xF925, 0x7000}},
    {2000000000, {0x8101, 0xF24B, 0x6000}},
    {0xFFFFFFFF, {0x8104, 0x8908, 0x08FF}},
};

TEST(TextEncode, ValuesAreBase7F00DigitsMostSignificantFirst) {
    Scope scope;
    for (const ValueCase& c : VALUE_CASES) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Words(TextCode(c.value)), c.words + u'\0');
        // Id 0 is 0x0100 and the marker of TEXT_PARAM_NUM1 is 0x0101. Markers and values share one
        // range of words, so position alone tells them apart.
        std::u16string param = u"\x0100\x0101" + c.words + u'\0';
        EXPECT_EQ(Words(TextCodeFormat(0, TEXT_PARAM_NUM1, c.value, TEXT_PARAM_END)), param);
    }
}

TEST(TextEncode, LiteralParametersEscapeBracketsAndBackslashes) {
    Scope scope;
    // The expected text is split in two because a hex escape takes in every hex digit after it:
    // written in one piece, the 'a' would become part of \x0107. Both brackets and the backslash
    // gain a backslash, so that decoding shows them as text and not as a tag.
    EXPECT_EQ(Words(TextCodeFormat(1, TEXT_PARAM_STR1, u"a[b]\\c", TEXT_PARAM_END)),
              std::u16string(u"\x0101\x0107"
                             u"a\\[b\\]\\\\c\x0001") +
                  u'\0');
    // A control character that would break the literal (names come from outside) is left
    // out; a line feed stays.
    EXPECT_EQ(Words(TextCodeFormat(1, TEXT_PARAM_STR2, u"x\x0001y\tz\n", TEXT_PARAM_END)),
              std::u16string(u"\x0101\x0108xyz\n\x0001") + u'\0');
}

TEST(TextEncode, NestedCodedStringsAndSeveralParameters) {
    Scope scope;
    const char16_t* inner = TextCodeFormat(7, TEXT_PARAM_NUM2, 3u, TEXT_PARAM_END);
    // The nested string goes in without its own terminator and is closed by 0x0001 instead: id 7
    // with number 3 gives 0107 0102 0103, then 0001. The filter parameter behind it is written
    // like a plain number, 010D 0109.
    EXPECT_EQ(Words(TextCodeFormat(5, TEXT_PARAM_CODED1, inner, TEXT_PARAM_FILTER1, 9u, TEXT_PARAM_END)),
              std::u16string(u"\x0105\x010A\x0107\x0102\x0103\x0001\x010D\x0109") + u'\0');
}

TEST(TextEncode, JoiningAppendsAndConcatenates) {
    Scope scope;
    Array<char16_t> buffer;
    EXPECT_EQ(Words(TextAppend(&buffer, 1)), std::u16string(u"\x0101") + u'\0');  // no join on empty
    EXPECT_EQ(Words(TextAppend(&buffer, 2)), std::u16string(u"\x0101\x0002\x0102") + u'\0');
    EXPECT_EQ(Words(TextAppendCoded(&buffer, TextCode(3))), std::u16string(u"\x0101\x0002\x0102\x0002\x0103") + u'\0');
    // Unlike the appending calls before it, this one replaces what the buffer held, so no join is
    // written and ids 1 to 3 are gone.
    EXPECT_EQ(Words(TextCodeToBuffer(&buffer, 4)), std::u16string(u"\x0104") + u'\0');

    EXPECT_EQ(Words(TextConcat(TextCode(1), 2)), std::u16string(u"\x0101\x0002\x0102") + u'\0');
    EXPECT_EQ(Words(TextConcatCoded(TextCode(1), TextCode(2))), std::u16string(u"\x0101\x0002\x0102") + u'\0');
    // An empty existing string adds no join: the result decodes as it is.
    const char16_t* fromEmpty = TextConcatFormat(u"", 2, TEXT_PARAM_NUM1, 5u, TEXT_PARAM_END);
    EXPECT_EQ(Words(fromEmpty), std::u16string(u"\x0102\x0101\x0105") + u'\0');
    EXPECT_TRUE(TextValidateCoded(fromEmpty));
}

TEST(TextEncode, FormatCodedTakesIdAndKeyButNotParameters) {
    Scope scope;
    std::u16string withKey = TextTest::CodedWithKey(100298, 0x123456789ABull);
    // The terminator has to come off before a parameter can be put behind the key. The expected
    // result keeps the id and key words, but the old first parameter is gone and the new second
    // one stands in its place.
    std::u16string source = withKey.substr(0, withKey.size() - 1) + u"\x0101\x0105" + u'\0';  // id, key, %num1%
    std::u16string keyWords = withKey.substr(0, withKey.size() - 1);
    EXPECT_EQ(Words(TextCodeFormatCoded(source.c_str(), TEXT_PARAM_NUM2, 7u, TEXT_PARAM_END)),
              keyWords + u"\x0102\x0107" + u'\0');
}

TEST(TextEncode, EncipheredIdsFromCodeCodeAsTheEmptyText) {
    Scope scope;
    // Bit n % 32 of word n / 32 marks id n, so id 127 is bit 31 of word 3. The count of 100 leaves
    // that id outside although its bit is set.
    static const uint32_t bits[4] = {1u << 5, 0, 0, 1u << 31};  // ids 5 and 127
    TextSetStringCount(100, bits);
    TextTest::LogCapture log;
    // Id 5 is marked, so id 0 is written in its place and an error is logged; id 6 is not marked
    // and is coded as usual.
    EXPECT_EQ(Words(TextCode(5)), std::u16string(u"\x0100") + u'\0');
    EXPECT_EQ(Words(TextCodeFormat(6, TEXT_PARAM_END)), std::u16string(u"\x0106") + u'\0');
    EXPECT_TRUE(log.Has("Text: Encoding encrypted string (5). Check this string's security field."));
    // Beyond the count no bit is read; a coded string from a server keeps its id.
    EXPECT_EQ(Words(TextCode(127)), std::u16string(u"\x017F") + u'\0');
    // The marks matter for ids that code passes as numbers. Here id 5 is already inside a coded
    // string, together with its key, and goes through unchanged.
    std::u16string fromServer = TextTest::CodedWithKey(5, 99);
    EXPECT_EQ(Words(TextConcatCoded(u"", fromServer.c_str())), fromServer);
    TextSetStringCount(100, bits);  // the same count again is fine
    EXPECT_DEATH(TextSetStringCount(101, bits),
                 "Assertion: !context->strCount \\|\\| \\(context->strCount == count\\)");
}

struct FilterCase {
    const char* name;
    uint32_t value;
    std::u16string want;
};

// Serves as the callback of TextFilterParams and picks the outcome by number: 1 gives no name, 2
// gives a lone join word, and other numbers give a coded string that holds the literal N.
const char16_t* FilterName(uint32_t value) {
    if (value == 1) return nullptr;
    if (value == 2) return u"\x0002";  // not a coded string
    return TextCodeFormat(value, TEXT_PARAM_STR1, u"N", TEXT_PARAM_END);
}

TEST(TextEncode, FilterParamsRewritesTheFilteredNumbers) {
    Scope scope;
    const FilterCase cases[] = {
        {"null result: an empty literal", 1, std::u16string(u"\x0109\x0102\x0102\x0107\x0001\x010E\x0101") + u'\0'},
        {"a name: a nested string", 9,
         std::u16string(u"\x0109\x0102\x0102\x010A\x0109\x0107N\x0001\x0001\x010E\x0101") + u'\0'},
        {"an invalid result: the empty text", 2, std::u16string(u"\x0100") + u'\0'},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Parameter 13 is filtered, 2 and 14 are outside the range.
        const char16_t* source =
            TextCodeFormat(9, TEXT_PARAM_NUM2, 2u, TEXT_PARAM_FILTER1, c.value, TEXT_PARAM_FILTER2, 1u, TEXT_PARAM_END);
        // Both ends of the range are inclusive, so parameter 13 alone reaches FilterName. For 9,
        // the pair 010D 0109 is replaced by marker 010A, the nested words 0109 0107 N 0001 and a
        // closing 0001. An invalid result costs the whole string, including the parameters outside
        // the range.
        EXPECT_EQ(Words(TextFilterParams({source, TEXT_PARAM_FILTER1, TEXT_PARAM_FILTER1, FilterName})), c.want);
    }
    // Nested strings are filtered too.
    const char16_t* nested = TextCodeFormat(3, TEXT_PARAM_FILTER1, 1u, TEXT_PARAM_END);
    // The outer parameter is number 11, outside 13 to 15, yet the filter still descends into it.
    // Of the two closing 0001 words, the first ends the empty literal and the second the nested
    // string.
    EXPECT_EQ(
        Words(TextFilterParams({TextCodeFormat(4, TEXT_PARAM_CODED2, nested, TEXT_PARAM_END), 13, 15, FilterName})),
        std::u16string(u"\x0104\x010B\x0103\x0107\x0001\x0001") + u'\0');
}

// The two verdicts differ where the parser accepts the words but TextValidateCoded does not: a
// string that starts with a join or a literal segment, or one nested 17 levels deep.
struct ValidateCase {
    const char* name;
    std::u16string words;  // the range [data, term)
    bool valid;            // CParser::Validate returns term
    bool decodable;        // TextValidateCoded
};

// Nested(1) is 0101 010A 0101 0001 0000: an id and a marker per level, the innermost id, a closing
// word per level and the terminator. The outermost string is not counted in depth.
std::u16string Nested(uint32_t depth) {
    std::u16string words;
    for (uint32_t i = 0; i < depth; ++i) words += u"\x0101\x010A";
    words += u"\x0101";
    for (uint32_t i = 0; i < depth; ++i) words += u'\x0001';
    return words + u'\0';
}

TEST(TextParser, ValidateAcceptsExactlyOneWellFormedString) {
    const ValidateCase cases[] = {
        {"one id", {0x0101, 0}, true, true},
        {"term one word further", {0x0101, 0, 0}, false, false},
        {"begins with CONCAT_CODED", {2, 0x0101, 0}, true, false},
        {"literal segment", {3, 'a', 1, 0}, true, false},
        {"id and key", {0x0101, 0x8100, 0x0105, 0x0102, 0x0103, 0}, true, true},
        {"key value too short", {0x0101, 0x8100}, false, false},
        {"a tab in a literal", {0x0101, 0x0107, 'a', 9, 1, 0}, false, false},
        {"line feed in a literal", {0x0101, 0x0107, 'a', 10, 1, 0}, true, true},
        {"literal not closed", {0x0101, 0x0107, 'a', 0}, false, false},
        {"not a marker", {0x0101, 0x0110, 0}, false, false},
        {"a numeric parameter", {0x0101, 0x0102, 0x0102, 0}, true, true},
        {"id segment without join", {0x0101, 0x0200, 0}, false, false},
        {"word below the values", {0x00FF, 0}, false, false},
        {"TERM_INTERMEDIATE at the top", {0x0101, 1, 0}, false, false},
        {"empty nested string", {0x0101, 0x010A, 1, 0}, true, true},
        {"nested string never closed", {0x0101, 0x010A, 0x0102, 0}, false, false},
        {"CONCAT_CODED then a terminator", {0x0101, 2, 0}, false, false},
        {"sixteen levels from outside", Nested(16), true, true},
        {"seventeen levels", Nested(17), true, false},
        {"thirty-three levels", Nested(33), false, false},
    };
    Scope scope;
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const char16_t* data = c.words.data();
        const char16_t* term = data + c.words.size();
        // Success means that exactly term comes back, so a string that ends before term fails too.
        // With false as the last argument a failure returns instead of asserting.
        EXPECT_EQ(CParser::Validate(data, term, false) == term, c.valid);
        // TextValidateCoded is given no length, so it is called just for rows whose single zero is
        // the last word. The row with two zeros and the row with none exercise Validate alone.
        if (c.words.back() == 0 && c.words.find(u'\0') == c.words.size() - 1) {
            EXPECT_EQ(TextValidateCoded(data), c.decodable);
        }
    }
}

// EXPECT_DEATH matches its pattern against stderr, so the dump has to be sent there. Three bytes
// per UTF-16 unit is the most UTF-8 needs, since a surrogate pair takes four bytes for two units.
void LogToStderr(uint32_t, const char16_t* text) {
    char line[LOG_MESSAGE_CHARS * 3];
    StrUnicodeToUtf8(line, text, sizeof(line));
    fprintf(stderr, "%s\n", line);
}

TEST(TextParser, AssertingValidationDumpsTheStringThenStops) {
    Scope scope;
    const char16_t words[] = {0x0101, 0, 0};
    // The first zero is at index 1 while term is words + 3, so data + 1 falls one short of term.
    // The sink is added inside the statement because that runs in the child process, which leaves
    // the sinks of the test process as they were.
    EXPECT_DEATH(
        {
            LogAddSink(LogToStderr);
            CParser::Validate(words, words + 3, true);
        },
        "Text parser data string:(.|\n)*0101 0000 0000(.|\n)*Assertion: data \\+ 1 == term");
    const char16_t tab[] = {0x0101, 0x0107, 9, 1, 0};
    EXPECT_DEATH(CParser::Validate(tab, tab + 5, true),
                 "Assertion: \\(\\*data == TERM_INTERMEDIATE\\) \\|\\| \\(\\*data >= STRING_CHAR_FIRST\\)");
}

TEST(TextEncode, CodedStringsFromOutsideAreCheckedQuietly) {
    Scope scope;
    TextTest::LogCapture log;
    // The first string has a tab inside its literal. The second is well formed for the parser but
    // begins with a literal segment, so it cannot stand as a string of its own.
    const char16_t bad[] = {0x0101, 0x0107, 'a', 9, 1, 0};
    const char16_t literalFirst[] = {3, 'a', 1, 0};
    EXPECT_FALSE(TextValidateCoded(bad));
    // Each stands for the empty text: nothing fatal.
    EXPECT_EQ(Words(TextConcatCoded(TextCode(1), bad)), std::u16string(u"\x0101\x0002\x0100") + u'\0');
    EXPECT_EQ(Words(TextConcatCoded(bad, TextCode(2))), std::u16string(u"\x0100\x0002\x0102") + u'\0');
    EXPECT_EQ(Words(TextCodeFormatCoded(literalFirst, TEXT_PARAM_END)), std::u16string(u"\x0100") + u'\0');
    EXPECT_EQ(Words(TextCodeFormat(4, TEXT_PARAM_CODED1, bad, TEXT_PARAM_END)),
              std::u16string(u"\x0104\x010A\x0100\x0001") + u'\0');
    Array<char16_t> buffer;
    buffer.Copy(bad, 6);
    // An invalid buffer is emptied rather than turned into the empty text, so id 3 comes first and
    // has no join before it. The six words in the log lines count the terminator.
    EXPECT_EQ(Words(TextAppend(&buffer, 3)), std::u16string(u"\x0103") + u'\0');
    EXPECT_TRUE(log.Has("Text: Invalid coded string of 6 words shows as empty text:"));
    EXPECT_TRUE(log.Has("Text: Invalid coded string of 6 words dropped before appending"));
}

TEST(TextEncode, MisuseByCodeIsFatal) {
    Scope scope;
    EXPECT_DEATH(TextConcatCoded(u"", nullptr), "Assertion: codedString");
    EXPECT_DEATH(TextCodeFormat(1, TEXT_PARAM_STR1, nullptr, TEXT_PARAM_END), "Assertion: string");
    // 16 is not a parameter number, in line with 0x0110 being refused as a marker in the parser's
    // table.
    EXPECT_DEATH(TextCodeFormat(1, 16u, 1u, TEXT_PARAM_END), "Assertion: IsParam\\(data\\)");
    EXPECT_DEATH(TextDecode(TextCode(1), nullptr, nullptr), "Assertion: resultFunc");
}

TEST(TextEncode, ReleaseKeepsSixteenIdleScratchBuffers) {
    Scope scope;
    // Each call takes a scratch buffer of its own. The release empties the used list but keeps 16
    // of the 20 for reuse, and the next TextCode takes one of those, leaving 15.
    for (int i = 0; i < 20; ++i) TextCode(i);
    EXPECT_EQ(TextTestGetScratchCounts().used, 20u);
    TextReleaseScratch();
    EXPECT_EQ(TextTestGetScratchCounts().used, 0u);
    EXPECT_EQ(TextTestGetScratchCounts().free, 16u);
    const char16_t* kept = TextCode(1);
    EXPECT_EQ(TextTestGetScratchCounts().free, 15u);
    // The string has to be read before the next release, which takes its buffer back.
    EXPECT_EQ(Words(kept), std::u16string(u"\x0101") + u'\0');
    TextReleaseScratch();
    EXPECT_EQ(TextTestGetScratchCounts().free, 16u);
}

}  // namespace
