/*
 * Checks the conversion between UTF-8, code points and UTF-16. Two decoding rules are compared:
 * the units rule yields 16-bit units and drops what it cannot read, while the strict rule yields
 * whole code points and puts a replacement in place of bad bytes. Each decoding step tells how
 * many bytes it used and which character it found, if any, and the caller moves on by that count.
 * The whole-text functions are tested last, mainly for what they do when the output is too small.
 */
#include "Platform/Utf8/Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t R = UTF8_REPLACEMENT;

// Every character `rule` reads from `bytes` (which may hold a 0 byte only at its end).
std::vector<uint32_t> DecodeAll(const char* bytes, size_t count, Utf8Rule rule) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < count && bytes[i];) {
        Utf8Step step = Utf8Decode(bytes + i, count - i, rule);
        // Each step has to use at least one byte, or this loop would never move on.
        EXPECT_GE(step.bytes, 1u);
        i += step.bytes;
        // A step can use bytes and give no character, as for a dropped byte or a sequence cut
        // short.
        if (step.cp != UTF8_NONE) out.push_back(step.cp);
    }
    return out;
}

struct DecodeCase {
    const char* name;
    Utf8Rule rule;
    const char* bytes;
    size_t count;  // 0: up to the terminator
    std::vector<uint32_t> want;
};

// The bytes E2 41 82 show the difference. Under the units rule E2 gives 2, 41 adds neither bits
// nor a shift, and 82 makes 2 * 64 + 2 = 0x82. The strict rule gives a replacement for E2, reads
// 41 as 'A', and replaces the stray 82. In the cases with a count, the rest of the sequence does
// lie in memory, but must not be used.
const DecodeCase DECODE_CASES[] = {
    {"units: one to three bytes", UTF8_RULE_UNITS, "a\xC3\xA9\xE2\x82\xAC", 0, {'a', 0xE9, 0x20AC}},
    {"units: four-byte sequence skipped byte by byte", UTF8_RULE_UNITS, "\xF0\x9F\x98\x80!", 0, {'!'}},
    {"units: stray continuation byte", UTF8_RULE_UNITS, "\x80x", 0, {'x'}},
    {"units: bad follower consumed, its bits ignored", UTF8_RULE_UNITS, "\xE2\x41\x82", 0, {0x82}},
    {"units: surrogate units read back", UTF8_RULE_UNITS, "\xED\xA0\xBD\xED\xB8\x80", 0, {0xD83D, 0xDE00}},
    {"units: cut by the terminator", UTF8_RULE_UNITS, "a\xE2\x82", 0, {'a'}},
    {"units: cut by the count", UTF8_RULE_UNITS, "a\xE2\x82\xAC", 3, {'a'}},
    {"strict: one to four bytes", UTF8_RULE_STRICT, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 0,
     {'a', 0xE9, 0x20AC, 0x1F600}},
    {"strict: highest code point", UTF8_RULE_STRICT, "\xF4\x8F\xBF\xBF", 0, {0x10FFFF}},
    {"strict: stray continuation byte", UTF8_RULE_STRICT, "a\x80z", 0, {'a', R, 'z'}},
    {"strict: resumes at the byte that broke it", UTF8_RULE_STRICT, "\xE2\x41\x82", 0, {R, 'A', R}},
    {"strict: overlong lead", UTF8_RULE_STRICT, "\xC0\xAF", 0, {R, R}},
    {"strict: overlong three bytes", UTF8_RULE_STRICT, "\xE0\x80\xAFz", 0, {R, 'z'}},
    {"strict: encoded surrogate", UTF8_RULE_STRICT, "\xED\xA0\x80z", 0, {R, 'z'}},
    {"strict: past U+10FFFF", UTF8_RULE_STRICT, "\xF4\x90\x80\x80z", 0, {R, 'z'}},
    {"strict: no lead byte past F4", UTF8_RULE_STRICT, "\xF8z\xFF", 0, {R, 'z', R}},
    {"strict: cut by the terminator", UTF8_RULE_STRICT, "a\xF0\x9F\x98", 0, {'a'}},
    {"strict: cut by the count", UTF8_RULE_STRICT, "a\xE6\xBC\xA2", 2, {'a'}},
};

}  // namespace

TEST(Utf8, DecodesEachRule) {
    for (const DecodeCase& c : DECODE_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeAll(c.bytes, c.count ? c.count : strlen(c.bytes), c.rule), c.want);
    }
}

// A sequence cut short consumes exactly the bytes before the cut, so the caller stops there
// and never reads past the end it gave.
TEST(Utf8, CutSequenceStopsAtTheCut) {
    // The zero byte cuts a three-byte sequence after two bytes, although more bytes follow within
    // the given count. With a count of 1 the cut comes after the first byte instead.
    const char bytes[] = "\xE2\x82\x00\x41";
    for (Utf8Rule rule : {UTF8_RULE_UNITS, UTF8_RULE_STRICT}) {
        Utf8Step step = Utf8Decode(bytes, sizeof(bytes), rule);
        EXPECT_EQ(step.bytes, 2u);
        EXPECT_EQ(step.cp, UTF8_NONE);
        step = Utf8Decode(bytes, 1, rule);
        EXPECT_EQ(step.bytes, 1u);
        EXPECT_EQ(step.cp, UTF8_NONE);
    }
}

TEST(Utf8, EncodingRoundTripsAtEveryLengthBoundary) {
    // The values on both sides of each change in length, and on both sides of the surrogate range,
    // D7FF and E000. Zero is included: as a whole character it decodes to itself, while inside a
    // sequence it means a cut.
    const uint32_t points[] = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF};
    const uint32_t lengths[] = {1, 1, 2, 2, 3, 3, 3, 3, 4, 4};
    for (size_t i = 0; i < sizeof(points) / sizeof(points[0]); ++i) {
        SCOPED_TRACE(points[i]);
        // Holds no terminator, so decoding depends on being given the exact length.
        char bytes[4];
        uint32_t n = Utf8Encode(points[i], bytes);
        EXPECT_EQ(n, lengths[i]);
        EXPECT_EQ(Utf8Bytes(points[i]), n);
        Utf8Step step = Utf8Decode(bytes, n, UTF8_RULE_STRICT);
        EXPECT_EQ(step.bytes, n);
        EXPECT_EQ(step.cp, points[i]);
    }
    // A surrogate unit is written on its own; only the units rule reads it back.
    char bytes[4];
    ASSERT_EQ(Utf8Encode(0xDC00, bytes), 3u);
    EXPECT_EQ(Utf8Decode(bytes, 3, UTF8_RULE_UNITS).cp, 0xDC00u);
    EXPECT_EQ(Utf8Decode(bytes, 3, UTF8_RULE_STRICT).cp, UTF8_REPLACEMENT);
}

TEST(Utf8, WholeTextsKeepPairsTogether) {
    char16_t units[8];
    // Five units without the terminator: 'a', two for the pair, the replacement for the stray
    // byte, and 'z'.
    EXPECT_EQ(Utf8ToUtf16(units, 8, "a\xF0\x9F\x98\x80\x80z"), 5u);  // a pair, a stray byte
    EXPECT_EQ(std::u16string(units), u"a\xD83D\xDE00\xFFFDz");
    // Room for 3 would take 'a' and the pair but leave no place for the terminator, so the whole
    // pair is dropped rather than split. The result counts the units written.
    EXPECT_EQ(Utf8ToUtf16(units, 3, "a\xF0\x9F\x98\x80"), 1u);  // a pair that does not fit whole
    EXPECT_EQ(std::u16string(units), u"a");
    const char16_t text[] = {'a', 0xD83D, 0xDE00, 0xDC00, 0};  // a pair, then a lone surrogate
    char bytes[16];
    // This direction counts the terminator: 1 + 4 + 3 bytes and 1 more make 9.
    EXPECT_EQ(Utf16ToUtf8(bytes, sizeof(bytes), text), 9u);
    EXPECT_STREQ(bytes, "a\xF0\x9F\x98\x80\xEF\xBF\xBD");
    // Six bytes hold 'a', the pair and the terminator. The result is still the full 9, unlike the
    // other direction, so a caller can notice the cut.
    EXPECT_EQ(Utf16ToUtf8(bytes, 6, text), 9u);  // the replacement does not fit: cut before it
    EXPECT_STREQ(bytes, "a\xF0\x9F\x98\x80");
    // With no buffer the call just measures, which gives the size to allocate.
    EXPECT_EQ(Utf16ToUtf8(nullptr, 0, text), 9u);
}
