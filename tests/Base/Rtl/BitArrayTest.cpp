#include "Base/Rtl/BitArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> Words(const BitArray& bits) {
    return std::vector<uint32_t>(bits.Ptr(), bits.Ptr() + bits.Count());
}

}  // namespace

TEST(BitArray, SetAndClearGrowAndTrim) {
    BitArray bits;
    EXPECT_FALSE(bits.Test(1000));  // words past the count read as 0
    bits.SetBit(70);
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{0, 0, 0x40}));
    bits.SetBit(3);
    EXPECT_TRUE(bits.Test(3));
    EXPECT_TRUE(bits.Test(70));
    bits.Clear(500);  // no such word: nothing
    bits.Clear(70);   // the last word becomes 0: trailing zero words go
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{8}));
    bits.SetBit(40);
    bits.Clear(3);  // not the last word: stays
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{0, 0x100}));
}

TEST(BitArray, FieldsMayStraddleTwoWords) {
    struct Case {
        uint32_t bitIndex, count, value;
        std::vector<uint32_t> want;
    };
    const Case CASES[] = {
        {30, 4, 0xF, {0xC0000000, 0x3}},  // 2 bits into word 0, 2 into word 1
        {0, 32, 0xDEADBEEF, {0xDEADBEEF}},
        {36, 4, 0x5, {0, 0x50}},
        {32, 4, 0, {}},  // a zero field at the end leaves nothing
        {5, 0, 0, {}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.bitIndex << " " << c.count);
        BitArray bits;
        bits.SetField(c.bitIndex, c.count, c.value);
        EXPECT_EQ(Words(bits), c.want);
    }
    BitArray bits;
    bits.SetField(0, 32, 0xFFFFFFFF);
    bits.SetField(40, 8, 0xFF);
    bits.SetField(40, 8, 0);  // the field ends in the last word: trimmed
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{0xFFFFFFFF}));
    bits.SetField(4, 8, 0x00);  // inside: the bits around it stay
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{0xFFFFF00F}));
}

TEST(BitArray, FindStopsAtTheWordsPresent) {
    BitArray bits;
    EXPECT_EQ(bits.FindSet(0, 0xFFFFFFFF), -1);
    EXPECT_EQ(bits.FindClear(0, 0xFFFFFFFF), -1);
    bits.SetField(0, 32, 0xFFFFFFFF);
    bits.SetField(32, 32, 0xFFFFFFFF);
    EXPECT_EQ(bits.FindClear(0, 0xFFFFFFFF), -1);  // bits beyond the count are not reported
    bits.Clear(45);
    bits.Clear(50);
    EXPECT_EQ(bits.FindClear(0, 0xFFFFFFFF), 45);
    EXPECT_EQ(bits.FindClear(1, ~0u << 14), 50);  // the mask hides bit 45 of word 1
    EXPECT_EQ(bits.FindSet(1, ~0u << 30), 62);
    EXPECT_EQ(bits.FindSet(5, 0xFFFFFFFF), -1);
}

TEST(BitArray, SetBytesReplacesTheContentsAndOrMerges) {
    BitArray bits;
    bits.SetField(0, 32, 0xFFFFFFFF);
    bits.SetField(32, 32, 0xFFFFFFFF);
    bits.SetField(64, 32, 0xFFFFFFFF);
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    bits.SetBytes(five, 5);  // two words; nothing of the old bits remains
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{0x04030201, 0x05}));
    const uint8_t zeros[6] = {7, 0, 0, 0, 0, 0};
    bits.SetBytes(zeros, 6);
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{7}));

    BitArray other;
    other.SetBit(33);
    bits.Or(other);
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{7, 2}));
    BitArray empty;
    bits.Or(empty);
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{7, 2}));
    bits.Trim(1);
    EXPECT_EQ(Words(bits), (std::vector<uint32_t>{7}));
}

TEST(BitArrayDeathTest, FieldWiderThanItsCountIsFatal) {
    BitArray bits;
    EXPECT_DEATH(bits.SetField(0, 4, 0x10),
                 "Assertion: \\(count == 8 \\* sizeof\\(value\\)\\) \\|\\| !\\(value >> count\\)\n");
    EXPECT_DEATH(bits.SetField(0, 33, 0), "Assertion: count <= 8 \\* sizeof\\(unsigned\\)\n");
}
