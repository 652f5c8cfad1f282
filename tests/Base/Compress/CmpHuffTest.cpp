/*
 * Checks prefix codes from both ends: the description written for a set of frequencies, and the
 * table a reader builds from one. Bit patterns are handled as strings of '0' and '1', so expected
 * streams can be spelled out run by run and compared with what CmpHuffBuildCode wrote or fed to
 * CmpHuffReadTable. A description is a 16-bit count of the symbols sent, followed by runs of code
 * lengths from the highest symbol down to symbol 0. The last test joins both halves, reading the
 * table and then the coded symbols from one continuous stream.
 */
#include "Base/Compress/CmpHuff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"

using ICmp::CBitReader;
using ICmp::CBitWriter;

namespace {

// Codes of the code-length code, worked out by hand from its length table.
constexpr const char* RUN1_LEN0 = "1001";
// Each string is one run of neighbouring symbols that share a code length. RUN3_LEN0, for example,
// covers three symbols of length 0. Runs are consumed from the highest symbol downwards.
constexpr const char* RUN1_LEN1 = "0000011011";
constexpr const char* RUN1_LEN8 = "111";
constexpr const char* RUN1_LEN9 = "110";
constexpr const char* RUN1_LEN10 = "101";
constexpr const char* RUN3_LEN0 = "001001";
constexpr const char* RUN3_LEN1 = "0000000001111111";
constexpr const char* RUN4_LEN0 = "000010101";
constexpr const char* RUN6_LEN0 = "000001111";
constexpr const char* RUN8_LEN0 = "01000";
constexpr const char* RUN8_LEN31 = "0000000000000000";

// Most significant bit first, the order in which the stream carries the symbol count: 6 becomes
// 0000000000000110.
std::string Bits16(uint32_t value) {
    std::string s;
    for (int i = 15; i >= 0; --i) s += (value >> i & 1) ? '1' : '0';
    return s;
}

// The bits a stream holds, as '0' and '1', up to its last whole word.
std::string StreamBits(const std::vector<uint8_t>& bytes, uint32_t count) {
    std::string s;
    // Bits fill 32-bit words from the top, and the words are stored little-endian. The first bit
    // of the stream is therefore bit 31 of the first word, found in byte 3.
    for (uint32_t w = 0; w + 4 <= count; w += 4) {
        uint32_t word = ByteLoadLe32(bytes.data() + w);
        for (int i = 31; i >= 0; --i) s += (word >> i & 1) ? '1' : '0';
    }
    return s;
}

// Brings a hand-written description to the whole words StreamBits returns: 16 bits grow to 32 and
// 55 bits to 64, while a multiple of 32 stays as it is.
std::string PadToWords(std::string bits) {
    while (bits.size() % 32) bits += '0';
    return bits;
}

// A stream holding exactly the given bits.
std::vector<uint8_t> StreamOf(const std::string& bits) {
    // The 8 spare bytes leave room for the unfinished last word: 55 bits give 6 + 8 = 14 bytes,
    // and two words need 8.
    std::vector<uint8_t> bytes(bits.size() / 8 + 8);
    CBitWriter writer(bytes.data(), (uint32_t)bytes.size());
    for (char c : bits) writer.Write(c == '1', 1);
    bytes.resize(writer.Finish());
    return bytes;
}

// The description CmpHuffBuildCode writes, as bits.
std::string DescriptionOf(const std::vector<uint32_t>& frequencies, std::vector<CmpHuffCode>* codes, uint32_t* sent) {
    // The 99s are a marker. An entry that CmpHuffBuildCode failed to write would keep them, which
    // the test of the unused alphabet relies on to see that unused symbols are cleared.
    codes->assign(frequencies.size(), {99, 99});
    std::vector<uint8_t> bytes(4096);
    CBitWriter writer(bytes.data(), (uint32_t)bytes.size());
    *sent = CmpHuffBuildCode((uint32_t)frequencies.size(), frequencies.data(), codes->data(), &writer);
    return StreamBits(bytes, writer.Finish());
}

// The stream's bytes are gone once this returns, and the tests go on decoding with the table, so a
// table must not depend on the reader or its buffer.
bool ReadTable(const std::string& bits, uint32_t symbolCount, CmpHuffTable* table) {
    std::vector<uint8_t> bytes = StreamOf(bits);
    CBitReader reader(bytes.data(), (uint32_t)bytes.size());
    return CmpHuffReadTable(&reader, symbolCount, table);
}

struct Decoded {
    bool ok;
    uint32_t symbol;
    uint32_t bitCount;
};

// The window holds the next 32 bits of a stream with the first one on top. Bits below the matched
// code must not influence the result.
Decoded DecodeWindow(const CmpHuffTable& table, uint32_t window) {
    uint32_t entry = CmpHuffDecode(table, window);
    if (entry == CMP_HUFF_ENTRY_NONE) return {false, 0, 0};
    return {true, CmpHuffEntrySymbol(entry), CmpHuffEntryBits(entry)};
}

TEST(CmpHuff, UnusedAlphabetIsSixteenZeroBits) {
    std::vector<CmpHuffCode> codes;
    uint32_t sent;
    EXPECT_EQ(DescriptionOf(std::vector<uint32_t>(32, 0), &codes, &sent), PadToWords("0000000000000000"));
    EXPECT_EQ(sent, 0u);
    for (const CmpHuffCode& c : codes) EXPECT_TRUE(c.bitCount == 0 && c.value == 0);
    CmpHuffTable table;
    ASSERT_TRUE(ReadTable("0000000000000000", 32, &table));
    EXPECT_FALSE(DecodeWindow(table, 0).ok);  // nothing to decode from an empty code
}

TEST(CmpHuff, OneUsedSymbolIsSentWithLengthZeroAndTakesNoBits) {
    struct Case {
        uint32_t symbol;
        std::string description;
    };
    // The count is the used symbol plus one, so symbols above it are never described. Symbol 5
    // gives a count of 6 and one run for symbols 5 to 0.
    const Case cases[] = {
        {0, Bits16(1) + RUN1_LEN0}, {5, Bits16(6) + RUN6_LEN0},  // all six symbols in one run of length 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        std::vector<uint32_t> frequencies(32, 0);
        frequencies[c.symbol] = 7;
        std::vector<CmpHuffCode> codes;
        uint32_t sent;
        EXPECT_EQ(DescriptionOf(frequencies, &codes, &sent), PadToWords(c.description));
        EXPECT_EQ(sent, c.symbol + 1);
        EXPECT_EQ(codes[c.symbol].bitCount, 0u);
        CmpHuffTable table;
        ASSERT_TRUE(ReadTable(c.description, 32, &table));
        // A code of no bits matches whatever follows, so very different windows must all give the
        // same symbol and consume nothing.
        for (uint32_t window : {0u, 0xFFFFFFFFu, 0x12345678u}) {
            Decoded d = DecodeWindow(table, window);
            EXPECT_TRUE(d.ok && d.symbol == c.symbol && d.bitCount == 0);
        }
    }
}

TEST(CmpHuff, TwoUsedSymbolsGetOneAndZero) {
    std::vector<uint32_t> frequencies(8, 0);
    frequencies[3] = 10;
    frequencies[7] = 1;
    std::vector<CmpHuffCode> codes;
    uint32_t sent;
    // Count 8, then symbol 7 with length 1, symbols 6 to 4 unused, symbol 3 with length 1, and
    // symbols 2 to 0 unused.
    std::string description = Bits16(8) + RUN1_LEN1 + RUN3_LEN0 + RUN1_LEN1 + RUN3_LEN0;
    EXPECT_EQ(DescriptionOf(frequencies, &codes, &sent), PadToWords(description));
    EXPECT_EQ(codes[3].bitCount, 1u);
    EXPECT_EQ(codes[3].value, 1u);  // the lower symbol takes the code 1
    EXPECT_EQ(codes[7].bitCount, 1u);
    EXPECT_EQ(codes[7].value, 0u);
    CmpHuffTable table;
    ASSERT_TRUE(ReadTable(description, 8, &table));
    // The two windows differ in every bit, yet only the top one may decide, because both codes are
    // one bit long.
    Decoded one = DecodeWindow(table, 0x80000000), zero = DecodeWindow(table, 0x7FFFFFFF);
    EXPECT_TRUE(one.ok && one.symbol == 3 && one.bitCount == 1);
    EXPECT_TRUE(zero.ok && zero.symbol == 7 && zero.bitCount == 1);
}

// Equal frequencies put the next leaf ahead of a sum: {2, 1, 1, 2} gives four 2-bit codes,
// where combining first would give lengths 1, 2, 3 and 3.
TEST(CmpHuff, EqualSumAndLeafTakesTheLeafFirst) {
    std::vector<CmpHuffCode> codes;
    uint32_t sent;
    // Both tree shapes cost 12 bits for these frequencies, so a check of the total size would not
    // notice a changed tie rule; the lengths do. Encoder output depends on this order.
    DescriptionOf({2, 1, 1, 2}, &codes, &sent);
    const uint32_t want[] = {3, 2, 1, 0};
    for (uint32_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(codes[s].bitCount, 2u);
        EXPECT_EQ(codes[s].value, want[s]);
    }
}

TEST(CmpHuff, RunsCoverAtMostEightSymbols) {
    std::vector<uint32_t> frequencies(22, 0);
    frequencies[0] = frequencies[21] = 1;
    std::vector<CmpHuffCode> codes;
    uint32_t sent;
    // Symbol 21, then the twenty unused symbols 20 to 1 as runs of 8, 8 and 4, then symbol 0.
    EXPECT_EQ(DescriptionOf(frequencies, &codes, &sent),
              PadToWords(Bits16(22) + RUN1_LEN1 + RUN8_LEN0 + RUN8_LEN0 + RUN4_LEN0 + RUN1_LEN1));
}

// Codes of the code-length code and the canonical rule across lengths: the first code of
// the shortest length is all ones, the next length continues from (last code - 1) * 2 + 1.
TEST(CmpHuff, ReadsLengthsAndAssignsCanonicalCodes) {
    CmpHuffTable table;
    ASSERT_TRUE(ReadTable(Bits16(3) + RUN1_LEN8 + RUN1_LEN9 + RUN1_LEN10, 32, &table));
    struct Want {
        uint32_t window, symbol, bitCount;
    };
    // The codes are 255, then (255 - 1) * 2 + 1 = 509, then (509 - 1) * 2 + 1 = 1017. Each window
    // is the code shifted left by 32 minus its length, as in 509 << 23 = 0xFE800000.
    const Want wants[] = {
        {0xFF000000, 2, 8},   // 11111111
        {0xFE800000, 1, 9},   // 111111101
        {0xFE400000, 0, 10},  // 1111111001
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.symbol);
        Decoded d = DecodeWindow(table, w.window);
        EXPECT_TRUE(d.ok && d.symbol == w.symbol && d.bitCount == w.bitCount);
    }
    // An incomplete code is accepted when the table is read; only a window that matches none of
    // its codes fails, and it does so at decoding.
    EXPECT_FALSE(DecodeWindow(table, 0).ok);  // the code does not fill its space

    // Eight symbols of 31 bits, one run: codes 31 ones, then counting down.
    ASSERT_TRUE(ReadTable(Bits16(8) + RUN8_LEN31, 32, &table));
    // Symbol s has the 31-bit code 0x7FFFFFFF - s. The shift by one moves it to the top of the
    // 32-bit window, so symbol 7 is looked up with 0xFFFFFFF0.
    for (uint32_t s = 0; s < 8; ++s) {
        SCOPED_TRACE(s);
        Decoded d = DecodeWindow(table, (0x7FFFFFFFu - s) << 1);
        EXPECT_TRUE(d.ok && d.symbol == s && d.bitCount == 31);
    }
    EXPECT_FALSE(DecodeWindow(table, 0x80000000).ok);
}

TEST(CmpHuff, CorruptDescriptionsFail) {
    struct Case {
        const char* what;
        std::string bits;
    };
    // The count 33 exceeds the 32 symbols allowed. A run of three starting at symbol 1 would go
    // below symbol 0. Three one-bit codes cannot exist, as there are only two such codes.
    const Case cases[] = {
        {"alphabet larger than the method's", Bits16(33)},
        {"run past the first symbol", Bits16(2) + RUN3_LEN0},
        {"three codes of one bit", Bits16(3) + RUN3_LEN1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CmpHuffTable table;
        EXPECT_FALSE(ReadTable(c.bits, 32, &table));
    }
}

// Codes built from frequencies read back and decode every symbol, including alphabets with
// Fibonacci frequencies whose tree is deeper than 31 levels and must be limited.
TEST(CmpHuff, BuiltCodesDecodeEverySymbol) {
    // The fixed seed gives the same frequencies in each run, so a failing table index can be
    // reproduced.
    std::mt19937 rng(42);
    std::vector<std::vector<uint32_t>> tables;
    for (uint32_t symbols : {32u, 124u, 314u}) {
        std::vector<uint32_t> f(symbols);
        for (uint32_t& x : f) x = rng() % 3 ? rng() % 1000 : 0;
        tables.push_back(f);
        for (uint32_t& x : f) x = x ? 1 + (rng() % 4 ? 0 : rng() % 65536) : 0;  // skewed: long codes
        tables.push_back(f);
    }
    // The largest entry, 1836311903, still fits 32 bits. Without a limit, 46 Fibonacci weights
    // form a chain 45 levels deep.
    std::vector<uint32_t> fib(46);
    fib[0] = fib[1] = 1;
    for (size_t i = 2; i < fib.size(); ++i) fib[i] = fib[i - 1] + fib[i - 2];
    tables.push_back(fib);

    for (size_t t = 0; t < tables.size(); ++t) {
        SCOPED_TRACE(t);
        const std::vector<uint32_t>& f = tables[t];
        std::vector<CmpHuffCode> codes(f.size());
        std::vector<uint8_t> bytes(1 << 16);
        CBitWriter writer(bytes.data(), (uint32_t)bytes.size());
        uint32_t sent = CmpHuffBuildCode((uint32_t)f.size(), f.data(), codes.data(), &writer);
        double kraft = 0;
        for (uint32_t s = 0; s < f.size(); ++s) {
            // Unused symbols have no code. Counting one with length 0 would add a whole 1 to the
            // sum below.
            if (!f[s]) continue;
            EXPECT_LE(codes[s].bitCount, 31u);
            EXPECT_GE(codes[s].bitCount, 1u);
            kraft += 1.0 / (double)(1ull << codes[s].bitCount);
            CmpHuffWriteSymbol(&writer, codes[s]);
        }
        // A complete prefix code has lengths whose sum of 2^-length is exactly 1. The terms are
        // powers of two no smaller than 2^-31, so a double holds the sum without rounding.
        EXPECT_DOUBLE_EQ(kraft, 1.0);
        bytes.resize(writer.Finish());

        CBitReader reader(bytes.data(), (uint32_t)bytes.size());
        CmpHuffTable table;
        ASSERT_TRUE(CmpHuffReadTable(&reader, (uint32_t)f.size(), &table));
        for (uint32_t s = 0; s < sent; ++s) {
            if (!f[s]) continue;
            // The window must be refilled before each lookup, since one code can take up to 31
            // bits. Consuming exactly the decoded length keeps the reader on the next symbol's
            // first bit; one wrong length would spoil all later symbols, hence the ASSERT.
            reader.Refill();
            Decoded d = DecodeWindow(table, reader.Window());
            ASSERT_TRUE(d.ok && d.symbol == s && d.bitCount == codes[s].bitCount) << "symbol " << s;
            reader.Consume(d.bitCount);
        }
    }
}

}  // namespace
