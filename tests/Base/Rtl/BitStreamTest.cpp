/*
 * Checks the bit writer and reader against each other and against fixed bytes. The writer appends
 * fields of 0 to 32 bits to a byte array, and BitWriterFlush must follow the last write, or the
 * bits of an unfinished byte would be missing. The reader then takes the same widths in the same
 * order. Running out of input sets m_overrun and yields zeros, while a bad width, an oversized
 * value or a missing target is fatal.
 */
#include "Base/Rtl/BitStream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Base/Rtl/Array.h"

namespace {

std::vector<uint8_t> Bytes(const Array<uint8_t>& a) { return std::vector<uint8_t>(a.Ptr(), a.Ptr() + a.Count()); }

TEST(BitStream, FieldsPackLeastSignificantBitFirst) {
    Array<uint8_t> bytes;
    BitWriter writer;
    BitWriterInit(&writer, &bytes);
    // 5 fills bits 0-2 and 0x41 starts at bit 3: 5 | 0x41 << 3 = 0x20D, stored low byte first.
    BitWriterWrite(&writer, 3, 5);
    BitWriterWrite(&writer, 7, 0x41);
    BitWriterWrite(&writer, 6, 0);
    BitWriterFlush(&writer);
    EXPECT_EQ(Bytes(bytes), (std::vector<uint8_t>{0x0D, 0x02}));

    BitReader reader;
    BitReaderInitArray(&reader, bytes);
    EXPECT_EQ(BitReaderRead(&reader, 3), 5u);
    EXPECT_EQ(BitReaderRead(&reader, 7), 0x41u);
    // Counts bytes fetched, not used up: ten bits needed the second byte.
    EXPECT_EQ(BitReaderBytesRead(&reader), 2u);
    EXPECT_FALSE(BitReaderAtEnd(&reader));  // six bits still in the rack
    EXPECT_EQ(BitReaderRead(&reader, 6), 0u);
    EXPECT_TRUE(BitReaderAtEnd(&reader));
    EXPECT_EQ(reader.m_overrun, 0u);
}

TEST(BitStream, FlushZeroFillsTheLastByteAndOnlyWhenBitsWait) {
    Array<uint8_t> bytes;
    BitWriter writer;
    BitWriterInit(&writer, &bytes);
    BitWriterFlush(&writer);
    EXPECT_EQ(bytes.Count(), 0u);
    BitWriterWrite(&writer, 8, 0xA5);
    BitWriterWrite(&writer, 1, 1);
    BitWriterFlush(&writer);
    EXPECT_EQ(Bytes(bytes), (std::vector<uint8_t>{0xA5, 0x01}));
}

TEST(BitStream, RandomFieldsOfEveryWidthRoundTrip) {
    std::mt19937 rng(1144);
    std::vector<std::pair<uint32_t, uint32_t>> fields;
    Array<uint8_t> bytes;
    BitWriter writer;
    BitWriterInit(&writer, &bytes);
    uint32_t bits = 0;
    for (int i = 0; i < 500; ++i) {
        uint32_t width = rng() % 33;
        // The value must fit its width or the writer asserts. Width 32 goes separately, as
        // shifting a 32-bit 1 by 32 is undefined.
        uint32_t value = width == 32 ? (uint32_t)rng() : (uint32_t)rng() & ((1u << width) - 1);
        fields.push_back({width, value});
        BitWriterWrite(&writer, width, value);
        bits += width;
    }
    BitWriterFlush(&writer);
    EXPECT_EQ(bytes.Count(), (bits + 7) / 8);

    BitReader reader;
    BitReaderInitBytes(&reader, bytes.Ptr(), bytes.Count());
    for (const auto& [width, value] : fields) ASSERT_EQ(BitReaderRead(&reader, width), value);
    EXPECT_EQ(reader.m_overrun, 0u);
}

TEST(BitStream, ReadingPastTheEndGivesZeroBitsAndSetsTheOverrun) {
    const uint8_t one = 0xC3;
    BitReader reader;
    BitReaderInitBytes(&reader, &one, 1);
    // The eight real bits land at the bottom and the four missing ones read as 0.
    EXPECT_EQ(BitReaderRead(&reader, 12), 0xC3u);
    EXPECT_EQ(reader.m_overrun, 1u);
    EXPECT_TRUE(BitReaderAtEnd(&reader));

    // A new init clears the overrun left by the read above.
    BitReaderInitBytes(&reader, &one, 1);
    EXPECT_EQ(BitReaderRead(&reader, 8), 0xC3u);
    EXPECT_EQ(BitReaderRead(&reader, 0), 0u);  // a read of nothing at the end is no overrun
    EXPECT_EQ(reader.m_overrun, 0u);
    EXPECT_EQ(BitReaderRead(&reader, 1), 0u);
    EXPECT_EQ(reader.m_overrun, 1u);

    BitReaderClear(&reader);  // no source at all
    EXPECT_TRUE(BitReaderAtEnd(&reader));
    EXPECT_EQ(BitReaderRead(&reader, 5), 0u);
    EXPECT_EQ(reader.m_overrun, 1u);
}

TEST(BitStreamDeathTest, WidthsAndValuesOutOfRangeAreFatal) {
    Array<uint8_t> bytes;
    BitWriter writer;
    BitWriterInit(&writer, &bytes);
    EXPECT_DEATH(BitWriterWrite(&writer, 3, 8), "Assertion: !\\(value & ~MathBitMaskCreate\\(bitCount\\)\\)\n");
    BitWriterClear(&writer);
    EXPECT_DEATH(BitWriterWrite(&writer, 1, 1), "Assertion: m_targetArray\n");
    // Without a target even a flush with nothing waiting is fatal.
    EXPECT_DEATH(BitWriterFlush(&writer), "Assertion: m_targetArray\n");
    BitReader reader;
    BitReaderClear(&reader);
    EXPECT_DEATH(BitReaderRead(&reader, 33), "Assertion: bitCount <= 32\n");
}

}  // namespace
