/*
 * Feeds the height decoder bit streams whose result can be worked out by hand. A ChunkTable
 * describes a record's header, Canonical derives the codes from it, and UniformChunk writes the
 * header and 64 equal blocks through BitOut, so one 4 x 4 pattern describes the whole decoded
 * chunk. Decode then runs the decoder and turns its bytes back into floats. Other tests expect bad
 * tables and shortened streams to be refused, and the last one decodes what the tool's encoder
 * writes.
 */
#include "Engine/Map/Terrain/TrnHeightCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "CntHeightCodec.h"

namespace {

// Bits most significant first, the way the height stream is written.
class BitOut {
public:
    // Writes the low n bits of value, highest first, so Put(5, 5) gives 00101. With n = 0 nothing
    // is written.
    void Put(uint32_t n, uint32_t value) {
        for (uint32_t i = n; i-- > 0;) PutBit((value >> i) & 1);
    }
    // Pads with zero bits up to the next byte, and adds nothing when already on a boundary.
    void Align() {
        while (m_bits % 8) PutBit(0);
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    void PutBit(uint32_t bit) {
        // A zero byte is appended before its first bit goes in, so only the one bits need setting
        // afterwards.
        if (m_bits % 8 == 0) m_bytes.push_back(0);
        if (bit) m_bytes.back() |= (uint8_t)(0x80 >> (m_bits % 8));
        ++m_bits;
    }
    std::vector<uint8_t> m_bytes;
    uint64_t m_bits = 0;
};

struct Code {
    uint32_t symbol, length, code;
};

// One chunk record: the bases and widths, the code lengths (count width 8 bits), the
// symbols, then 64 blocks of (DC, 15 coefficients given as symbols or escapes).
struct ChunkTable {
    // DC is stored as its distance from dcBase, so it must lie within dcWidth bits above it: 0 to
    // 255 with these defaults. Escapes work the same way from escBase, here -2000 to -1969.
    int32_t dcBase = 0;
    uint32_t dcWidth = 8;
    int32_t escBase = -2000;
    uint32_t escWidth = 5;
    std::vector<uint32_t> counts;  // counts[L - 1] for L = 1..18
    std::vector<uint32_t> symbols;
    uint32_t countWidth = 8;
};

// Canonical codes for a table, in symbol-list order.
std::vector<Code> Canonical(const ChunkTable& table) {
    std::vector<Code> codes;
    uint32_t code = 0, at = 0;
    for (uint32_t length = 1; length <= 18; ++length) {
        uint32_t count = length <= table.counts.size() ? table.counts[length - 1] : 0;
        // Codes of one length are consecutive, and the next length continues from the doubled
        // value. Counts {1, 1, 2} give 0, 10, 110 and 111. The symbol list must hold as many
        // entries as the counts add up to.
        for (uint32_t i = 0; i < count; ++i) codes.push_back({table.symbols[at++], length, code++});
        code *= 2;
    }
    return codes;
}

void PutTable(const ChunkTable& table, BitOut* out) {
    // Negative bases are kept as 16-bit two's complement, so -300 becomes 0xFED4. Widths are
    // stored less one, which lets 1 to 16 fit in four bits.
    out->Put(16, (uint32_t)table.dcBase & 0xFFFF);
    out->Put(4, table.dcWidth - 1);
    out->Put(16, (uint32_t)table.escBase & 0xFFFF);
    out->Put(4, table.escWidth - 1);
    out->Align();
    out->Put(8, table.countWidth - 1);
    // All eighteen counts are written, with zeros past the end of the table's own list.
    for (uint32_t length = 1; length <= 18; ++length)
        out->Put(table.countWidth, length <= table.counts.size() ? table.counts[length - 1] : 0);
    for (uint32_t s : table.symbols) out->Put(10, s);
}

// Every block gets the same coefficients: c[0] as DC, c[1..15] through the code (values
// -512..510) or the escape (anything else).
std::vector<uint8_t> UniformChunk(const ChunkTable& table, const int32_t c[16]) {
    std::vector<Code> codes = Canonical(table);
    auto codeOf = [&](uint32_t symbol) {
        for (const Code& k : codes)
            if (k.symbol == symbol) return k;
        // A symbol missing from the table fails the test here. The empty Code then has length 0
        // and adds no bits.
        ADD_FAILURE() << "no code for " << symbol;
        return Code{};
    };
    BitOut out;
    PutTable(table, &out);
    for (int block = 0; block < 64; ++block) {
        out.Put(table.dcWidth, (uint32_t)(c[0] - table.dcBase));
        for (int i = 1; i < 16; ++i) {
            // A value v has symbol v + 512, so 3 is 515. The range stops at 510 because 511 would
            // give 1023, the escape symbol.
            if (c[i] >= -512 && c[i] <= 510) {
                Code k = codeOf((uint32_t)(c[i] + 512));
                out.Put(k.length, k.code);
            } else {
                Code k = codeOf(1023);
                out.Put(k.length, k.code);
                out.Put(table.escWidth, (uint32_t)(c[i] - table.escBase));
            }
        }
    }
    out.Align();
    return out.Bytes();
}

std::vector<float> Decode(const std::vector<uint8_t>& stream, uint32_t w = 32, uint32_t h = 32, bool* ok = nullptr) {
    const uint32_t dims[2] = {w, h};
    const uint8_t* cursor = stream.data();
    Array<uint8_t> out;
    bool result = TrnHeightDecode(dims, cursor, stream.data() + stream.size(), &out);
    if (ok) *ok = result;
    std::vector<float> heights;
    if (!result) return heights;
    // A successful decode must use up the stream exactly, padding included.
    EXPECT_EQ(cursor, stream.data() + stream.size());
    for (uint32_t i = 0; i < out.Count() / 4; ++i) {
        // The output is little-endian bytes. Going through an integer and memcpy gives the right
        // float whatever the host's byte order.
        uint32_t bits = ByteLoadLe32(out.Ptr() + 4 * i);
        float f;
        std::memcpy(&f, &bits, 4);
        heights.push_back(f);
    }
    out.Free();
    return heights;
}

// A 4 x 4 block's rows, the same in every block of the chunk.
void ExpectEveryBlock(const std::vector<float>& heights, const float rows[4][4]) {
    ASSERT_EQ(heights.size(), 1024u);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) ASSERT_EQ(heights[y * 32 + x], rows[y % 4][x % 4]) << x << "," << y;
}

ChunkTable TwoSymbols(uint32_t a, uint32_t b) {
    ChunkTable table;
    table.counts = {2};
    table.symbols = {a, b};
    return table;
}

TEST(TrnHeightCodec, DcOnlyBlocksAreFlat) {
    ChunkTable table;
    table.dcBase = -300;
    // 123 lies 423 above the base of -300, too much for eight bits. Symbol 512 stands for a
    // coefficient of 0, the only one these blocks need.
    table.dcWidth = 10;
    table.counts = {1};
    table.symbols = {512};
    const int32_t c[16] = {123};
    const float flat[4][4] = {{123, 123, 123, 123}, {123, 123, 123, 123}, {123, 123, 123, 123}, {123, 123, 123, 123}};
    ExpectEveryBlock(Decode(UniformChunk(table, c)), flat);
}

TEST(TrnHeightCodec, InverseTransformVectors) {
    struct Case {
        const char* name;
        int32_t c[16];
        float rows[4][4];
    };
    // In these vectors c[4] separates the upper rows from the lower, 10 - 2 and 10 + 2, and c[1]
    // the left columns from the right, 10 - 3 and 10 + 3.
    const Case cases[] = {
        {"c0 10, c4 2", {10, 0, 0, 0, 2}, {{8, 8, 8, 8}, {8, 8, 8, 8}, {12, 12, 12, 12}, {12, 12, 12, 12}}},
        {"c0 10, c1 3", {10, 3}, {{7, 7, 13, 13}, {7, 7, 13, 13}, {7, 7, 13, 13}, {7, 7, 13, 13}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case has a single nonzero coefficient besides DC, so a table of two symbols covers
        // it.
        uint32_t other = k.c[4] ? 512 + k.c[4] : 512 + k.c[1];
        ExpectEveryBlock(Decode(UniformChunk(TwoSymbols(512, other), k.c)), k.rows);
    }
}

TEST(TrnHeightCodec, EscapeTakesBaseAndWidth) {
    // Symbol 1023, then 00101 with width 5 and base -2000: c[1] = -1995.
    ChunkTable table = TwoSymbols(512, 1023);
    const int32_t c[16] = {0, -1995};
    std::vector<uint8_t> stream = UniformChunk(table, c);
    const float rows[4][4] = {
        {1995, 1995, -1995, -1995}, {1995, 1995, -1995, -1995}, {1995, 1995, -1995, -1995}, {1995, 1995, -1995, -1995}};
    ExpectEveryBlock(Decode(stream), rows);
    // The first block's bits after the table (5 bytes, then 8 + 18 x 8 + 2 x 10 bits) and its
    // 8-bit DC: code 1 of length 1, then 00101.
    auto bitAt = [&stream](size_t i) { return (uint32_t)(stream[i / 8] >> (7 - i % 8)) & 1; };
    uint32_t bits = 0;
    // The table ends at bit 212, in the middle of a byte, and the blocks follow without padding.
    // DC takes bits 212 to 219, so c[1] starts at 220.
    for (size_t i = 40 + 172 + 8; i < 40 + 172 + 14; ++i) bits = bits * 2 + bitAt(i);
    EXPECT_EQ(bits, 0x25u);  // 1 00101
}

TEST(TrnHeightCodec, LongCodesDecodeLikeShortOnes) {
    // Lengths 1..8 one code each and two of length 9: 512 and 515 take the longest codes.
    ChunkTable slow;
    // The lengths fill the code space exactly: 512 gets 111111110 and 515 gets 111111111. Symbols
    // 600 to 607 only push these two past eight bits and never occur in the blocks.
    slow.counts = {1, 1, 1, 1, 1, 1, 1, 1, 2};
    slow.symbols = {600, 601, 602, 603, 604, 605, 606, 607, 512, 515};
    ChunkTable fast = TwoSymbols(512, 515);
    const int32_t c[16] = {40, 3, 0, 3, 0, 3};
    std::vector<float> viaSlow = Decode(UniformChunk(slow, c)), viaFast = Decode(UniformChunk(fast, c));
    ASSERT_EQ(viaSlow.size(), 1024u);
    EXPECT_EQ(viaSlow, viaFast);
}

TEST(TrnHeightCodec, InvalidCodeTablesFailTheChunk) {
    struct Case {
        const char* name;
        ChunkTable table;
    };
    std::vector<Case> cases;
    ChunkTable wide = TwoSymbols(512, 513);
    // The counts are really written 32 bits wide, so the rest of the stream agrees with the stored
    // width.
    wide.countWidth = 32;  // stored as 31
    cases.push_back({"count width 32", wide});
    ChunkTable twice = TwoSymbols(512, 512);
    cases.push_back({"symbol named twice", twice});
    ChunkTable over;
    // One bit has room for two codes only.
    over.counts = {3};
    over.symbols = {512, 513, 514};
    cases.push_back({"three codes of length 1", over});
    ChunkTable overFast;
    overFast.counts = {0, 0, 0, 0, 0, 0, 0, 257};
    for (uint32_t s = 0; s < 257; ++s) overFast.symbols.push_back(s + 100);
    cases.push_back({"257 codes of length 8", overFast});
    ChunkTable many;
    // A count of 1025 needs eleven bits. Symbols have ten, so the list wraps and names symbol 0
    // again at its end.
    many.countWidth = 11;
    many.counts = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1025};
    for (uint32_t s = 0; s < 1025; ++s) many.symbols.push_back(s % 1024);
    cases.push_back({"1025 symbols", many});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BitOut out;
        PutTable(k.table, &out);
        // For the tables with one-bit codes, 64 blocks of zeros need just 184 bytes, so the
        // refusal there can't come from running out of input.
        for (int i = 0; i < 600; ++i) out.Put(8, 0);  // blocks of zeros behind
        bool ok = true;
        Decode(out.Bytes(), 32, 32, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(TrnHeightCodec, StreamsCutShortFail) {
    ChunkTable table = TwoSymbols(512, 515);
    const int32_t c[16] = {40, 3, 0, 3};
    std::vector<uint8_t> stream = UniformChunk(table, c);
    // The stream is 211 bytes long, and the lengths tried are 0, 7, 14 and so on to 203, the first
    // being an empty stream.
    for (size_t n = 0; n + 1 < stream.size(); n += 7) {
        SCOPED_TRACE(n);
        bool ok = true;
        Decode(std::vector<uint8_t>(stream.begin(), stream.begin() + (ptrdiff_t)n), 32, 32, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(TrnHeightCodec, RandomHeightsRoundTripThroughTheToolsEncoder) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(66);
    // One map is two tiles wide and the other three tiles high, so tiles must come in the right
    // order along both axes.
    for (const auto& dims : {std::pair<uint32_t, uint32_t>{64, 32}, {32, 96}}) {
        std::vector<int32_t> heights(dims.first * dims.second);
        // Multiples of 16 are what the tool's transform reaches exactly; a mix of smooth and
        // wild values exercises both short codes and escapes.
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = 16 * (int32_t)(i % 7 == 0 ? random() % 4000 - 2000 : random() % 9 - 4 + (int32_t)(i / 97));
        CntBytes stream;
        CntHeightEncode(dims.first, dims.second, heights, &stream);
        std::vector<float> decoded = Decode(stream.Data(), dims.first, dims.second);
        ASSERT_EQ(decoded.size(), heights.size());
        // Decoded in tile order; the source is row-major.
        const uint32_t tilesX = dims.first / 32;
        for (uint32_t y = 0; y < dims.second; ++y)
            for (uint32_t x = 0; x < dims.first; ++x) {
                // Whole tiles of 1024 come first, then rows of 32 within the tile. In the 64-wide
                // map, (33, 0) is at 1024 + 1 = 1025.
                size_t tile = ((size_t)(y / 32) * tilesX + x / 32) * 1024 + (y % 32) * 32 + x % 32;
                ASSERT_EQ(decoded[tile], (float)heights[(size_t)y * dims.first + x]) << x << "," << y;
            }
    }
}

}  // namespace
