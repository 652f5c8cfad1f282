#include "Base/Rtl/Crc.h"
#include "Base/Rtl/CrcTestHooks.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

TEST(Crc, CheckValueAndEmptyInput) {
    EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
    EXPECT_EQ(Crc32(0x12345678, nullptr, 0), 0x12345678u);
}

TEST(Crc, ChainsThroughTheSeed) {
    const char* text = "The quick brown fox jumps over the lazy dog";
    uint32_t whole = Crc32(0, text, 43);
    for (size_t split = 0; split <= 43; ++split) {
        SCOPED_TRACE(split);
        EXPECT_EQ(Crc32(Crc32(0, text, split), text + split, 43 - split), whole);
    }
}

// Every form the processor may pick: the 512-bit fold, the 128-bit fold and the tables.
// Where this machine lacks a fold, its row runs the narrower form again.
TEST(Crc, EveryFormAgreesWithZlibOnRandomBuffers) {
    std::mt19937 rng(1234);
    std::vector<uint8_t> data(70000);
    for (uint8_t& b : data) b = (uint8_t)rng();
    for (uint32_t fold : {512u, 128u, 0u}) {
        SCOPED_TRACE(fold);
        CrcTestLimitFold(fold);
        for (size_t len = 0; len <= 600; ++len) {  // every tail past the 256-, 64- and 16-byte steps
            SCOPED_TRACE(len);
            EXPECT_EQ(Crc32(0, data.data() + 3, len), (uint32_t)crc32(0, data.data() + 3, (uInt)len));
        }
        for (int i = 0; i < 200; ++i) {
            size_t offset = rng() % 16;  // unaligned starts too
            size_t len = rng() % (data.size() - offset);
            uint32_t seed = (i % 3) ? 0 : rng();
            SCOPED_TRACE(len);
            EXPECT_EQ(Crc32(seed, data.data() + offset, len), (uint32_t)crc32(seed, data.data() + offset, (uInt)len));
        }
    }
    CrcTestLimitFold(512);
}

TEST(CrcDeathTest, NullDataWithLengthIsFatal) { EXPECT_DEATH(Crc32(0, nullptr, 1), "data \\|\\| !bytes"); }
