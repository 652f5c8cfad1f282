/*
 * Checks two Base64 forms. The first part wraps the byte codec in helpers that allocate exactly
 * the size the library asks for, then runs fixed vectors, random round trips and malformed text
 * through them. The second part covers the bit stream form, which packs six bits lowest first, and
 * ties it to the first by reversing the bits of each group.
 */
#include "Base/Rtl/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"

namespace {

std::string Encode(const std::string& bytes, uint32_t* written = nullptr) {
    // The '#' fill means the returned string ends correctly only if the encoder writes the
    // terminator itself.
    std::vector<char> out(Base64EncodeSize((uint32_t)bytes.size()), '#');
    uint32_t n = Base64Encode((uint32_t)bytes.size(), bytes.data(), (uint32_t)out.size(), out.data());
    if (written) *written = n;
    return out.data();
}

std::string Decode(const std::string& text) {
    std::vector<char> out(Base64DecodeSize((uint32_t)text.size()));
    uint32_t n = Base64Decode((uint32_t)text.size(), text.data(), (uint32_t)out.size(), out.data());
    // The length is passed on because decoded bytes may contain zeros.
    return std::string(out.data(), n);
}

struct Base64Case {
    const char* bytes;
    const char* text;
};
// RFC 4648, section 10.
constexpr Base64Case RFC_CASES[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, StandardVectorsBothWays) {
    for (const Base64Case& c : RFC_CASES) {
        SCOPED_TRACE(c.bytes);
        uint32_t written = 0;
        EXPECT_EQ(Encode(c.bytes, &written), c.text);
        EXPECT_EQ(written, strlen(c.text) + 1);  // the terminator counts
        EXPECT_EQ(Decode(c.text), c.bytes);
    }
}

TEST(Base64, EveryLengthRoundTripsWithinTheDemandedSizes) {
    std::mt19937 rng(144);
    for (uint32_t length = 0; length < 70; ++length) {
        SCOPED_TRACE(length);
        std::string bytes(length, 0);
        for (char& b : bytes) b = (char)rng();
        std::string text = Encode(bytes);
        // Rounds up to whole groups of three: 4 bytes give 6 / 3 * 4 = 8 characters.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(Decode(text), bytes);
    }
}

struct DecodeCase {
    const char* text;
    std::vector<uint8_t> bytes;
};
// In the fourth row '-' counts as 63 and 'w' is 48, so 63 << 2 | 48 >> 4 = 0xFF. Bytes complete
// before a stop are kept: in "YW_j" the first two characters already make 'a'.
const DecodeCase DECODE_CASES[] = {
    {"YWI=", {'a', 'b'}},         // one pad
    {"YQ==", {'a'}},              // two pads
    {"YWJjZA", {'a', 'b', 'c'}},  // a rest below four characters is ignored
    {"-w==", {0xFF}},             // '-' is read as '/'
    {"/w==", {0xFF}},             // the same byte
    {"_A==", {0xFC}},             // '_' is outside: 127 in the first place, shifted
    {"YW_j", {'a'}},              // outside in the third place ends the decoding
    {"YWJ_YWJj", {'a', 'b'}},     // in the fourth place, even before more groups
    {"YQ==YWJj", {'a'}},          // padding ends it too
};

TEST(Base64, DecoderAlphabetAndStops) {
    for (const DecodeCase& c : DECODE_CASES) {
        SCOPED_TRACE(c.text);
        std::string out = Decode(c.text);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), c.bytes);
    }
}

// The size asked for may exceed the need: 3 bytes take 4 characters and a terminator, yet 8 are
// demanded. For 202 bytes it is exact: 68 groups, 272 characters and the terminator.
TEST(Base64, SizesAreTheDemandedFormulas) {
    EXPECT_EQ(Base64EncodeSize(0), 4u);
    EXPECT_EQ(Base64EncodeSize(3), 8u);
    EXPECT_EQ(Base64EncodeSize(202), 273u);
    EXPECT_EQ(Base64DecodeSize(0), 3u);
    EXPECT_EQ(Base64DecodeSize(8), 9u);
}

// The short sizes are one below the demanded 8 and 9. The messages are regular expressions, hence
// the escaped parentheses. The null checks hold even for a length of 0.
TEST(Base64DeathTest, ShortDestinationsAndNullPointersAreFatal) {
    char text[16];
    uint8_t bytes[16];
    EXPECT_DEATH(Base64Encode(3, "abc", 7, text), "Assertion: dstChars >= Base64EncodeSize\\(srcChars\\)\n");
    EXPECT_DEATH(Base64Decode(8, "YWJjYWJj", 8, bytes), "Assertion: dstChars >= Base64DecodeSize\\(srcChars\\)\n");
    EXPECT_DEATH(Base64Encode(0, nullptr, 8, text), "Assertion: srcData\n");
    EXPECT_DEATH(Base64Decode(0, "", 8, nullptr), "Assertion: dstData\n");
}

}  // namespace

// --- Bit streams -------------------------------------------------------------------------

namespace {

std::vector<uint8_t> DecodeBits(const char* text) {
    Array<uint8_t> bytes;
    Base64DecodeToBits(&bytes, text);
    return std::vector<uint8_t>(bytes.Ptr(), bytes.Ptr() + bytes.Count());
}

std::string EncodeBits(const std::vector<uint8_t>& data) {
    Array<uint8_t> bytes;
    bytes.AddN(data.data(), (uint32_t)data.size());
    Array<char> text;
    Base64EncodeBits(&text, bytes);
    return std::string(text.Ptr(), text.Count());
}

// Moves bit i to bits - 1 - i and drops higher bits, so 000001 becomes 100000 for six bits.
uint8_t Reverse(uint8_t v, uint32_t bits) {
    uint8_t out = 0;
    for (uint32_t i = 0; i < bits; ++i) out |= (uint8_t)(((v >> i) & 1) << (bits - 1 - i));
    return out;
}

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// 0xFF gives its low six bits first, 63 or '/', then the two left over with four zeros from the
// next byte, 3 or 'D'. Decoding rounds up to whole bytes, so the one byte encoded as "OA" comes
// back as two.
TEST(Base64Bits, EachCharacterCarriesSixBitsLowestFirst) {
    EXPECT_EQ(EncodeBits({0x0E}), "OA");                        // 001110, then 00 padded
    EXPECT_EQ(EncodeBits({0xFF, 0x00, 0x00}), "/DAA");           // 24 bits: 4 characters
    EXPECT_EQ(EncodeBits({0x01, 0x02, 0x03, 0x04}).size(), 6u);  // 32 bits: 6, 4 padding bits
    EXPECT_EQ(DecodeBits("OA"), std::vector<uint8_t>({0x0E, 0x00}));  // 12 bits: a partial last byte
    EXPECT_EQ(DecodeBits("/DAA"), std::vector<uint8_t>({0xFF, 0x00, 0x00}));
    EXPECT_EQ(DecodeBits(""), std::vector<uint8_t>());
}

TEST(Base64Bits, DecodingStopsAtTheFirstStranger) {
    // Unlike the web login's decoder, '-' is no alphabet character here.
    for (const char* text : {"/DAA-AAA", "/DAA=AAA", "/DAA AAA", "/DAA\xC3\xA9"})
        EXPECT_EQ(DecodeBits(text), DecodeBits("/DAA")) << text;
}

// The bit order checked against the standard decoder: reversing each character's six bits
// turns the code into standard Base64 text whose bytes are ours with their bits reversed.
TEST(Base64Bits, MatchesStandardBase64WithEachGroupReversed) {
    std::mt19937 rng(65);
    // Four characters are exactly three bytes, so no padding disturbs the comparison in either
    // direction.
    for (uint32_t groups = 1; groups < 12; ++groups) {
        std::string text;
        for (uint32_t i = 0; i < 4 * groups; ++i) text += ALPHABET[rng() % 64];
        std::string standard;
        // The offset in ALPHABET is the character's value: 'O' is 14, 001110, which reversed is
        // 011100 or 28, 'c'. strchr cannot return null, as text was drawn from ALPHABET.
        for (char c : text) standard += ALPHABET[Reverse((uint8_t)(strchr(ALPHABET, c) - ALPHABET), 6)];
        std::string bytes = Decode(standard);
        std::vector<uint8_t> want;
        for (char b : bytes) want.push_back(Reverse((uint8_t)b, 8));
        EXPECT_EQ(DecodeBits(text.c_str()), want) << text;
        EXPECT_EQ(EncodeBits(want), text);
    }
}
