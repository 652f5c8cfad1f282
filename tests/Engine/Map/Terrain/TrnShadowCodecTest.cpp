/*
 * Checks that shadow bit maps survive packing into run lengths and back, and that damaged codes
 * and too small outputs are refused. The tests pack through one helper, then compare the bytes,
 * unpack them or hand them over cut short. Each row is packed on its own, so a run stops at the
 * row's end even when the next row goes on with the same bit.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CntCodes.h"
#include "Engine/Map/Terrain/TrnMap.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The buffer is cut to the reported length after a failure too, so a caller can see how much was
// written before the output ran full.
Bytes Encode(const Bytes& map, uint32_t rows = 1, uint32_t capacity = TRN_SHADOW_CODE_MAX, bool* ok = nullptr) {
    Bytes code(capacity);
    uint32_t length = 0;
    bool result = TrnShadowEncode(map.data(), TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, rows, capacity, code.data(), &length);
    if (ok) *ok = result;
    code.resize(length);
    return code;
}

// Bit x counts from the high end of its byte, so x = 7 sets 0x01. Bits are only set, so the map
// must start zeroed.
void SetBit(Bytes* map, uint32_t row, uint32_t x) {
    (*map)[row * TRN_SHADOW_ROW_BYTES + x / 8] |= (uint8_t)(0x80 >> (x % 8));
}

TEST(TrnShadowCodec, RowsCodeAsRuns) {
    struct Case {
        const char* name;
        Bytes row;
        Bytes code;
    };
    Bytes zero(TRN_SHADOW_ROW_BYTES, 0), ones(TRN_SHADOW_ROW_BYTES, 0xFF), lead = ones;
    lead[0] = 0x7F;
    // A row starts with its run of 0-bits, so a row of ones opens with a run of 0. A byte of 255
    // counts 254 bits and continues in the next byte: 254 + 18 = 272 for a whole row, 1 + 254 + 17
    // = 272 for the third.
    const Case cases[] = {
        {"all zero", zero, {255, 18}},
        {"all one", ones, {0, 255, 18}},
        {"a 0-bit, then 271 1-bits", lead, {1, 255, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(c.row), c.code);
        Bytes back(TRN_SHADOW_ROW_BYTES, 0xAA);
        ASSERT_TRUE(TrnShadowDecode((uint32_t)c.code.size(), c.code.data(), back.data(), TRN_SHADOW_BITS,
                                    TRN_SHADOW_ROW_BYTES, 1));
        EXPECT_EQ(back, c.row);
    }
}

TEST(TrnShadowCodec, AnEmptyMapIs544Bytes) {
    Bytes map(TRN_SHADOW_IMAGE_BYTES, 0);
    Bytes code = Encode(map, TRN_SHADOW_ROWS);
    ASSERT_EQ(code.size(), 544u);
    for (size_t i = 0; i < code.size(); i += 2) ASSERT_EQ(code[i], 255) << i;
}

TEST(TrnShadowCodec, CodesThatMissTheRowLengthFail) {
    struct Case {
        const char* name;
        Bytes code;
    };
    const Case cases[] = {
        {"overshoots by one", {255, 19}},
        {"ends inside the row", {255, 17}},
        {"nothing", {}},
        {"long runs past the row", {255, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes back(TRN_SHADOW_ROW_BYTES);
        EXPECT_FALSE(TrnShadowDecode((uint32_t)c.code.size(), c.code.data(), back.data(), TRN_SHADOW_BITS,
                                     TRN_SHADOW_ROW_BYTES, 1));
    }
    // A whole map cut short in the middle of a row.
    Bytes map(TRN_SHADOW_IMAGE_BYTES, 0);
    SetBit(&map, 100, 7);
    Bytes code = Encode(map, TRN_SHADOW_ROWS);
    Bytes back(TRN_SHADOW_IMAGE_BYTES);
    // Without its last byte the code ends on the 255 of the final, empty row, 18 bits short.
    EXPECT_FALSE(TrnShadowDecode((uint32_t)code.size() - 1, code.data(), back.data(), TRN_SHADOW_BITS,
                                 TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS));
}

TEST(TrnShadowCodec, AFullOutputIsAFailure) {
    Bytes map(TRN_SHADOW_IMAGE_BYTES, 0);
    bool ok = true;
    // One byte less than the empty map needs; the exact fit of 544 below must pass.
    Bytes code = Encode(map, TRN_SHADOW_ROWS, 543, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(code.size(), 543u);
    Encode(map, TRN_SHADOW_ROWS, 544, &ok);
    EXPECT_TRUE(ok);
}

TEST(TrnShadowCodec, RandomMapsRoundTripAndMatchTheToolsCode) {
    std::mt19937 random(224);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        Bytes map(TRN_SHADOW_IMAGE_BYTES, 0);
        // Sparse, dense and long-run maps: runs of 1 to 600 bits.
        uint32_t maxRun = round < 2 ? 3 : (round < 4 ? 40 : 600);
        uint32_t value = random() & 1;
        // Runs cross row ends here, which makes the encoder split them.
        for (uint32_t i = 0; i < TRN_SHADOW_BITS * TRN_SHADOW_ROWS;) {
            uint32_t run = 1 + random() % maxRun;
            for (uint32_t k = 0; k < run && i < TRN_SHADOW_BITS * TRN_SHADOW_ROWS; ++k, ++i)
                if (value) SetBit(&map, i / TRN_SHADOW_BITS, i % TRN_SHADOW_BITS);
            value ^= 1;
        }
        Bytes code = Encode(map, TRN_SHADOW_ROWS);
        CntBytes tool;
        CntShadowEncode(map.data(), TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS, &tool);
        // A second encoder catches a mistake that this encoder and decoder share, which a round
        // trip would hide.
        EXPECT_EQ(code, tool.Data());
        Bytes back(TRN_SHADOW_IMAGE_BYTES, 0x55);
        ASSERT_TRUE(TrnShadowDecode((uint32_t)code.size(), code.data(), back.data(), TRN_SHADOW_BITS,
                                    TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS));
        EXPECT_EQ(back, map);
    }
}

}  // namespace
