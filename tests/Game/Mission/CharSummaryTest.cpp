/*
 * Checks the byte form of CharSummary in both directions: hand-built byte vectors go through
 * CharSummaryDecode, filled slot arrays through CharSummaryEncode. Stored() builds versions 4 to 8
 * on their common header and StoredV3() the older layout, because the encoder writes version 8 and
 * cannot supply the older forms. Decode() and Encode() adapt std::vector to the two calls. The
 * tests compare with literal bytes, bend and cut inputs, raise old versions, and finally send
 * seeded random summaries through both calls.
 */
#include "Game/Mission/CharSummary.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Base/Rtl/Array.h"

namespace {

typedef std::vector<uint8_t> Bytes;

void Put16(Bytes* b, uint32_t v) { b->insert(b->end(), {(uint8_t)v, (uint8_t)(v >> 8)}); }
void Put32(Bytes* b, uint32_t v) { b->insert(b->end(), {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}); }

// A stored summary of `version` (4 to 8, the shared header), items of 4 bytes before
// version 6 and 5 from it.
Bytes Stored(uint32_t version, uint32_t bits, uint32_t count, uint32_t countByte = 0xFFFFFFFF) {
    // The header adds up to 37 bytes: 2 + 2 + 4 + 4 + 16 + 4 + 1 + 4. Two items thus make 45 bytes
    // at version 5 and 47 at version 6.
    Bytes b;
    Put16(&b, version);
    Put16(&b, 0x1234);      // mission
    Put32(&b, 0xA1B2C3D4);  // its value
    Put32(&b, 0x00500000);  // appearance: profession 5
    for (uint32_t i = 0; i < 4; ++i) Put32(&b, 0x11111111 * (i + 1));
    Put32(&b, bits);
    // All ones stands for "not given" and writes the real count; another value lets the count byte
    // disagree with the items that follow.
    b.push_back((uint8_t)(countByte == 0xFFFFFFFF ? count : countByte));
    Put32(&b, 0);
    for (uint32_t i = 0; i < count; ++i) {
        Put16(&b, 100 + i);
        Put16(&b, 200 + i);
        if (version >= 6) b.push_back((uint8_t)(30 + i));
    }
    return b;
}

// A version-3 summary: a word at 12 that later versions dropped, the guild words after
// it, no bit word, no reserved word, 4-byte items from byte 33.
Bytes StoredV3(uint32_t primary, uint32_t count) {
    Bytes b;
    Put16(&b, 3);
    Put16(&b, 0x1234);
    Put32(&b, 0xA1B2C3D4);
    // The profession sits from bit 20 up, so 8 gives 0x00800003; the low 0x3 shows that the rest
    // of the word survives the upgrade.
    Put32(&b, primary << 20 | 0x3);
    Put32(&b, 0xDEADBEEF);  // dropped
    for (uint32_t i = 0; i < 4; ++i) Put32(&b, 0x11111111 * (i + 1));
    b.push_back((uint8_t)count);
    // The header ends at byte 33, so count 0 leaves 33 bytes and gets four of padding, while count
    // 1 reaches 37 by itself.
    for (uint32_t i = 0; i < count; ++i) {
        Put16(&b, 100 + i);
        Put16(&b, 200 + i);
    }
    while (b.size() < 37) b.push_back(0);  // the converter reads at least a full header's length
    return b;
}

// No test expects 7, so a decode that left `upgraded` unwritten would show up, on failure as well
// as on success.
bool Decode(const Bytes& b, CharSummary* summary, uint32_t* upgraded) {
    *upgraded = 7;
    return CharSummaryDecode((uint32_t)b.size(), b.data(), summary, upgraded);
}

Bytes Encode(const CharSummary& summary) {
    Array<uint8_t> bytes;
    CharSummaryEncode(summary, &bytes);
    return Bytes(bytes.Ptr(), bytes.Ptr() + bytes.Count());
}

}  // namespace

TEST(CharSummary, EncodesTheVersion8Form) {
    CharSummary summary = {};
    uint32_t* s = summary.slot;
    s[CHAR_SUMMARY_APPEARANCE] = 0x01020304;
    s[CHAR_SUMMARY_CHAPTER] = 2;
    for (uint32_t i = 0; i < 4; ++i) s[CHAR_SUMMARY_GUILD + i] = 0x0A0B0C00 + i;
    s[CHAR_SUMMARY_ITEM_COUNT] = 2;
    s[CHAR_SUMMARY_ITEM_ID] = 0x1122;
    s[CHAR_SUMMARY_ITEM_ID + 1] = 0x3344;
    s[CHAR_SUMMARY_ITEM_VALUE] = 0x5566;
    s[CHAR_SUMMARY_ITEM_VALUE + 1] = 0x7788;
    s[CHAR_SUMMARY_ITEM_BYTE] = 0x99;
    s[CHAR_SUMMARY_ITEM_BYTE + 1] = 0xAA;
    s[CHAR_SUMMARY_LEVEL] = 20;
    s[CHAR_SUMMARY_MISSION] = 0x0370;
    s[CHAR_SUMMARY_MISSION_VALUE] = 0xCAFEF00D;
    s[CHAR_SUMMARY_PVP] = 1;
    s[CHAR_SUMMARY_SECONDARY] = 9;
    s[CHAR_SUMMARY_STAT3_SHOWN] = 1;
    s[CHAR_SUMMARY_BADGE2] = 1;
    s[CHAR_SUMMARY_BADGE0] = 0;
    s[CHAR_SUMMARY_BADGE1] = 1;
    // Bit word: 2 | 20 << 4 | 1 << 9 | 9 << 10 | 1 << 14 | 0 << 15 | 1 << 16 | 1 << 17 = 0x36742
    const Bytes want = {
        0x08, 0x00, 0x70, 0x03, 0x0D, 0xF0, 0xFE, 0xCA, 0x04, 0x03, 0x02, 0x01,  // version, mission, value, appearance
        0x00, 0x0C, 0x0B, 0x0A, 0x01, 0x0C, 0x0B, 0x0A, 0x02, 0x0C, 0x0B, 0x0A, 0x03, 0x0C, 0x0B, 0x0A,  // guild
        0x42, 0x67, 0x03, 0x00,  // bit word
        0x02, 0x00, 0x00, 0x00, 0x00,  // count, reserved
        0x22, 0x11, 0x66, 0x55, 0x99, 0x44, 0x33, 0x88, 0x77, 0xAA,
    };
    EXPECT_EQ(Encode(summary), want);
    CharSummary back;
    uint32_t upgraded;
    ASSERT_TRUE(Decode(want, &back, &upgraded));
    EXPECT_EQ(upgraded, 0u);
    // The loop also covers the item slots past the count, which must come back as zero.
    for (uint32_t i = 0; i < CHAR_SUMMARY_SLOTS; ++i) EXPECT_EQ(back.slot[i], s[i]) << "slot " << i;
}

// More than five items would pass the 64-byte maximum: the encoder stops at five.
TEST(CharSummary, EncoderWritesAtMostFiveItems) {
    CharSummary summary = {};
    summary.slot[CHAR_SUMMARY_ITEM_COUNT] = 9;
    Bytes bytes = Encode(summary);
    // 37 + 5 * 5 = 62; a sixth item would make 67, past the maximum. Byte 32 is the count, behind
    // 2 + 2 + 4 + 4 + 16 + 4 bytes, and must hold the clamped 5, since the decoder refuses a count
    // above that.
    EXPECT_EQ(bytes.size(), 62u);
    EXPECT_LE(bytes.size(), CHAR_SUMMARY_BYTES_MAX);
    EXPECT_EQ(bytes[32], 5);
    CharSummary back;
    uint32_t upgraded;
    EXPECT_TRUE(Decode(bytes, &back, &upgraded));
    EXPECT_EQ(back.slot[CHAR_SUMMARY_ITEM_COUNT], 5u);
}

TEST(CharSummary, MalformedSummariesFail) {
    Bytes empty = Stored(8, 0, 0);
    ASSERT_EQ(empty.size(), 37u);
    Bytes two = Stored(8, 0, 2);
    Bytes v2 = empty;
    v2[0] = 2;
    Bytes v9 = empty;
    v9[0] = 9;
    Bytes v0 = empty;
    v0[0] = 0;
    // Six whole items make 67 bytes, and zeros fill up to 77: the input is long enough, so the
    // refusal has to come from the count.
    Bytes six = Stored(8, 0, 6, 6);
    six.resize(37 + 5 * 6 + 10);
    struct MalformedCase {
        const char* what;
        Bytes bytes;
        bool ok;
    };
    const MalformedCase cases[] = {
        {"count 0 in 37 bytes", empty, true},
        {"36 bytes", Bytes(empty.begin(), empty.end() - 1), false},
        {"count 6 even with the bytes", six, false},
        {"version 2", v2, false},
        {"version 9", v9, false},
        {"version 0", v0, false},
        {"one byte", Bytes{8}, false},
        {"nothing", Bytes{}, false},
        {"an item short", Bytes(two.begin(), two.end() - 1), false},
        {"trailing bytes", [&] { Bytes b = two; b.push_back(0xEE); return b; }(), true},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        CharSummary summary;
        uint32_t upgraded;
        EXPECT_EQ(Decode(c.bytes, &summary, &upgraded), c.ok);
        // A refused input must still write `upgraded` as 0.
        EXPECT_EQ(upgraded, 0u);
    }
}

TEST(CharSummary, EveryTruncationOfEveryVersionFails) {
    for (uint32_t version = 3; version <= 8; ++version) {
        // Five items, the most allowed, make 53 bytes at version 3, 57 at 4 and 5, and 62 from 6
        // on. Each prefix must fail, because either the header is cut or the count byte still
        // claims five items.
        Bytes whole = version == 3 ? StoredV3(1, 5) : Stored(version, 0x3FFFF, 5);
        CharSummary summary;
        uint32_t upgraded;
        ASSERT_TRUE(Decode(whole, &summary, &upgraded)) << version;
        for (size_t n = 0; n < whole.size(); ++n)
            EXPECT_FALSE(Decode(Bytes(whole.begin(), whole.begin() + n), &summary, &upgraded))
                << "version " << version << ", " << n << " bytes";
    }
}

TEST(CharSummary, Version3IsRaisedThroughEveryStep) {
    struct V3Case {
        uint32_t primary;
        uint32_t chapter;
    };
    // Professions 7 and 8 give chapter 2, while 1 and 10 give 1; the 10 shows that the rule is not
    // simply "7 and above".
    constexpr V3Case CASES[] = {{8, 2}, {7, 2}, {1, 1}, {10, 1}};
    for (const V3Case& c : CASES) {
        SCOPED_TRACE(c.primary);
        CharSummary summary;
        uint32_t upgraded;
        ASSERT_TRUE(Decode(StoredV3(c.primary, 2), &summary, &upgraded));
        const uint32_t* s = summary.slot;
        // Version 3 reports an upgrade; versions 4 to 8 report 0, even where the decoder sets or
        // clears bits for them.
        EXPECT_EQ(upgraded, 1u);
        EXPECT_EQ(s[CHAR_SUMMARY_CHAPTER], c.chapter);
        EXPECT_EQ(s[CHAR_SUMMARY_STAT3_SHOWN], 1u);  // set by the step to version 5
        EXPECT_EQ(s[CHAR_SUMMARY_BADGE0] | s[CHAR_SUMMARY_BADGE1] | s[CHAR_SUMMARY_BADGE2], 0u);
        EXPECT_EQ(s[CHAR_SUMMARY_LEVEL] | s[CHAR_SUMMARY_PVP] | s[CHAR_SUMMARY_SECONDARY], 0u);
        EXPECT_EQ(s[CHAR_SUMMARY_APPEARANCE], c.primary << 20 | 0x3);
        EXPECT_EQ(s[CHAR_SUMMARY_MISSION], 0x1234u);
        EXPECT_EQ(s[CHAR_SUMMARY_MISSION_VALUE], 0xA1B2C3D4u);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s[CHAR_SUMMARY_GUILD + i], 0x11111111u * (i + 1));
        EXPECT_EQ(s[CHAR_SUMMARY_ITEM_COUNT], 2u);
        for (uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(s[CHAR_SUMMARY_ITEM_ID + i], 100 + i);
            EXPECT_EQ(s[CHAR_SUMMARY_ITEM_VALUE + i], 200 + i);
            EXPECT_EQ(s[CHAR_SUMMARY_ITEM_BYTE + i], 0u);
        }
    }
}

TEST(CharSummary, LaterVersionsGainTheirBits) {
    struct StepCase {
        uint32_t version;
        uint32_t bits;
        uint32_t stat3;
        uint32_t badge0;
        uint32_t badge2;
        uint32_t itemByte;  // of the first item
    };
    constexpr StepCase CASES[] = {
        {4, 0, 1, 0, 0, 0},                // bit 14 is new in 5: set
        {4, 0xFFFFFFFF, 1, 0, 0, 0},       // bits past 13 of a version 4 go
        {5, 0, 0, 0, 0, 0},                // from 5 on bit 14 is kept
        {5, 0xFFFFFFFF, 1, 0, 0, 0},       // items gain their byte at 6
        {6, 0xFFFFFFFF, 1, 0, 0, 30},      // bits 15 and 16 are new in 7: cleared
        {7, 0xFFFFFFFF, 1, 1, 1, 30},      // bit 17 and above are new in 8: cleared
        {8, 0x3FFFF, 1, 1, 1, 30},
    };
    for (const StepCase& c : CASES) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", bits " << c.bits);
        CharSummary summary;
        uint32_t upgraded;
        ASSERT_TRUE(Decode(Stored(c.version, c.bits, 1), &summary, &upgraded));
        EXPECT_EQ(upgraded, 0u);
        EXPECT_EQ(summary.slot[CHAR_SUMMARY_STAT3_SHOWN], c.stat3);
        EXPECT_EQ(summary.slot[CHAR_SUMMARY_BADGE0], c.badge0);
        EXPECT_EQ(summary.slot[CHAR_SUMMARY_BADGE2], c.badge2);
        // BADGE2 is bit 16 and BADGE1 bit 17, so a version 7 summary with all bits set keeps
        // BADGE2 and loses BADGE1.
        EXPECT_EQ(summary.slot[CHAR_SUMMARY_BADGE1], c.version == 8 ? 1u : 0u);
        EXPECT_EQ(summary.slot[CHAR_SUMMARY_ITEM_ID], 100u);
        EXPECT_EQ(summary.slot[CHAR_SUMMARY_ITEM_VALUE], 200u);
        EXPECT_EQ(summary.slot[CHAR_SUMMARY_ITEM_BYTE], c.itemByte);
        // Bits 10 to 13 hold this value in each of versions 4 to 8, so all ones give 15 whatever
        // the version.
        EXPECT_EQ(summary.slot[CHAR_SUMMARY_SECONDARY], c.bits ? 15u : 0u);
    }
}

TEST(CharSummary, RandomSummariesRoundTrip) {
    // {slot, width}: every slot the wire form carries.
    constexpr uint32_t WIDTHS[CHAR_SUMMARY_SLOTS] = {32, 4, 32, 32, 32, 32, 0, 16, 16, 16, 16, 16, 16, 16, 16, 16,
                                                     16, 8, 8, 8, 8, 8, 5, 16, 32, 1, 4, 1, 1, 1, 1};
    // The fixed seed gives the same 500 summaries on each run, so a failing round can be repeated.
    std::mt19937 rng(118);
    for (uint32_t round = 0; round < 500; ++round) {
        CharSummary summary = {};
        // Each slot is cut to the width its field has in the bytes, or it could not come back
        // equal: width 4 gives the mask 15, and width 0 gives 0 for the item count, which is set
        // below. Width 32 has its own branch because shifting a 32-bit 1 by 32 is undefined.
        for (uint32_t i = 0; i < CHAR_SUMMARY_SLOTS; ++i)
            summary.slot[i] = WIDTHS[i] == 32 ? (uint32_t)rng() : (uint32_t)rng() & ((1u << WIDTHS[i]) - 1);
        uint32_t count = rng() % 6;
        summary.slot[CHAR_SUMMARY_ITEM_COUNT] = count;
        // The encoder writes just `count` items, so random values left in the later slots would be
        // lost and fail the comparison.
        for (uint32_t i = count; i < CHAR_SUMMARY_ITEMS_MAX; ++i)
            summary.slot[CHAR_SUMMARY_ITEM_ID + i] = summary.slot[CHAR_SUMMARY_ITEM_VALUE + i] =
                summary.slot[CHAR_SUMMARY_ITEM_BYTE + i] = 0;
        Bytes bytes = Encode(summary);
        ASSERT_EQ(bytes.size(), 37 + 5 * count);
        CharSummary back;
        uint32_t upgraded;
        ASSERT_TRUE(Decode(bytes, &back, &upgraded));
        for (uint32_t i = 0; i < CHAR_SUMMARY_SLOTS; ++i) ASSERT_EQ(back.slot[i], summary.slot[i]) << round << ": " << i;
    }
}
