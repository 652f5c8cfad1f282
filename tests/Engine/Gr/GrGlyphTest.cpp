#include "Engine/Gr/GrGlyph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Packs nibbles low first, as records store them.
Bytes Nibbles(std::initializer_list<uint32_t> nibbles) {
    Bytes out;
    bool high = false;
    for (uint32_t n : nibbles) {
        if (!high)
            out.push_back((uint8_t)n);
        else
            out.back() |= (uint8_t)(n << 4);
        high = !high;
    }
    return out;
}

std::vector<uint32_t> Pixels(const Bytes& record) {
    FntRleReader r;
    std::vector<uint32_t> out;
    if (!FntRleBegin(&r, record.data(), record.data() + record.size())) return out;
    uint32_t c;
    while (FntRleReadPixel(&r, &c)) out.push_back(c);
    return out;
}

struct NumberCase {
    Bytes record;  // a record whose top field is the number
    uint32_t top;
};

}  // namespace

TEST(GrGlyph, ReadsTheSixteenLevelRecordOfTheFormat) {
    const Bytes record = {0x12, 0x1E, 0xF1, 0xC9, 0xBD};
    FntRleReader r;
    // The record holds 30 pixels; these bytes are only its start.
    ASSERT_TRUE(FntRleBegin(&r, record.data(), record.data() + record.size()));
    EXPECT_EQ(r.m_top, 2u);
    EXPECT_EQ(r.m_width, 2u);
    EXPECT_EQ(r.m_height, 15u);
    EXPECT_EQ(r.m_rleType, FNT_RLE_SIXTEEN_LEVEL);
    uint32_t coverage, length;
    ASSERT_TRUE(FntRleReadSpan(&r, &coverage, &length));
    EXPECT_EQ(coverage, 255u);
    EXPECT_EQ(length, 10u);
    ASSERT_TRUE(FntRleReadPixel(&r, &coverage));
    EXPECT_EQ(coverage, 231u);
    ASSERT_TRUE(FntRleReadPixel(&r, &coverage));
    EXPECT_EQ(coverage, 239u);
    // What follows runs past the bytes: the reader stops instead of reading on.
    EXPECT_FALSE(FntRleSkip(&r, 0xFFFFFFFF));
    bool known;
    EXPECT_EQ(FntRleMeasure(record.data(), record.data() + record.size(), &known), 0u);
}

TEST(GrGlyph, DecodesNumbersAndRunLengths) {
    // Width 1, height 1 after the top: nibbles 0, 0; run type 0 and one run of 1.
    const NumberCase NUMBERS[] = {
        {Nibbles({7, 0, 0, 0, 0}), 7},
        {Nibbles({14, 1, 0, 0, 0, 0}), 14},
        {Nibbles({8, 15, 1, 1, 0, 0, 0, 0}), 136},
        {Nibbles({15, 15, 15, 15, 0, 0, 0, 0}), 2047},
    };
    for (const NumberCase& c : NUMBERS) {
        SCOPED_TRACE(c.top);
        FntRleReader r;
        ASSERT_TRUE(FntRleBegin(&r, c.record.data(), c.record.data() + c.record.size()));
        EXPECT_EQ(r.m_top, c.top);
    }
    // 1 x 31, two-level: one run of 31 transparent pixels coded 15, 15, 0.
    Bytes run = Nibbles({0, 0, 14, 3, 0, 15, 15, 0});
    std::vector<uint32_t> pixels = Pixels(run);
    EXPECT_EQ(pixels, std::vector<uint32_t>(31, 0));
}

TEST(GrGlyph, TwoLevelRecordsAlternateFromTheirStart) {
    // 3 x 2: runs 2, 3, 1.
    EXPECT_EQ(Pixels(Nibbles({0, 2, 1, 0, 1, 2, 0})), (std::vector<uint32_t>{0, 0, 255, 255, 255, 0}));
    EXPECT_EQ(Pixels(Nibbles({0, 2, 1, 15, 1, 2, 0})), (std::vector<uint32_t>{255, 255, 0, 0, 0, 255}));
    // Sixteen-level: single pixels of levels 1 and 14, a run of 4 opaque.
    EXPECT_EQ(Pixels(Nibbles({0, 2, 1, 1, 1, 14, 15, 3})), (std::vector<uint32_t>{102, 247, 255, 255, 255, 255}));
}

TEST(GrGlyph, ARecordEndsWithTheByteOfItsLastNibble) {
    bool known;
    // 7 nibbles: the last is the low nibble of byte 3, so the record takes 4 bytes.
    Bytes odd = Nibbles({0, 2, 1, 0, 1, 2, 0, 0, 0});
    EXPECT_EQ(FntRleMeasure(odd.data(), odd.data() + odd.size(), &known), 4u);
    Bytes record = Nibbles({0, 0, 0, 1, 15, 0});  // 1 x 1: three bytes, six nibbles
    record.push_back(0xAB);                     // the next record's byte
    EXPECT_EQ(FntRleMeasure(record.data(), record.data() + record.size(), &known), 3u);
    EXPECT_TRUE(known);
}

TEST(GrGlyph, EveryTruncationOrOverlongSpanIsABrokenRecord) {
    const Bytes record = Nibbles({2, 3, 2, 1, 0, 4, 5, 9, 15, 1, 13, 14, 12});  // 4 x 3
    bool known;
    ASSERT_EQ(FntRleMeasure(record.data(), record.data() + record.size(), &known), record.size());
    for (size_t n = 0; n < record.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(FntRleMeasure(record.data(), record.data() + n, &known), 0u);
    }
    // A run of 3 where 2 pixels are left.
    Bytes overlong = Nibbles({0, 0, 1, 0, 0, 2});
    EXPECT_EQ(FntRleMeasure(overlong.data(), overlong.data() + overlong.size(), &known), 0u);
    // An unknown run type is read as sixteen-level and reported.
    Bytes odd = Nibbles({0, 0, 0, 7, 15, 0});
    EXPECT_EQ(FntRleMeasure(odd.data(), odd.data() + odd.size(), &known), 3u);
    EXPECT_FALSE(known);
}

TEST(GrGlyph, ChainedCharactersStayFindable) {
    FntHash hash;
    FntGlyph a{}, b{};
    a.offset = 1;
    b.offset = 2;
    FntHashAdd(&hash, 0x41, a);
    FntHashAdd(&hash, 0x841, b);  // the same home slot with mask 2047
    ASSERT_NE(FntHashFind(&hash, 0x41), nullptr);
    EXPECT_EQ(FntHashFind(&hash, 0x41)->offset, 1u);
    EXPECT_EQ(FntHashFind(&hash, 0x841)->offset, 2u);
    EXPECT_EQ(hash.nodes[0x41].ch, 0x841);  // the later one sits in the home slot
    EXPECT_EQ(FntHashFind(&hash, 0x1041), nullptr);
    EXPECT_EQ(FntHashFind(&hash, 0x10041), nullptr);  // only 16-bit characters
    uint32_t ch, seen = 0;
    for (FntGlyph* g = FntHashNext(&hash, nullptr, &ch); g; g = FntHashNext(&hash, g, &ch)) seen += ch;
    EXPECT_EQ(seen, 0x41u + 0x841u);
    FntHash small;
    FntHashSetMask(&small, 95);
    EXPECT_EQ(small.mask, 127u);
}

TEST(GrGlyph, HistogramsPickPeaksAndPercentiles) {
    FntHist hist{};
    EXPECT_EQ(FntHistPercentile(&hist, 7, 200, 50), 7u);  // nothing counted
    hist.count[10] = 5;
    hist.count[20] = 5;
    hist.count[30] = 10;
    EXPECT_EQ(FntHistPeak(&hist, 0, 25), 10u);  // ties: the lowest
    EXPECT_EQ(FntHistPeak(&hist, 0, 255), 30u);
    EXPECT_EQ(FntHistPercentile(&hist, 1, 254, 50), 30u);  // 10 reached after 10 and 20
    EXPECT_EQ(FntHistPercentile(&hist, 1, 254, 40), 20u);
    EXPECT_EQ(FntHistPercentile(&hist, 1, 15, 100), 15u);  // past the last: the last
    // Built from records: 6 pixels, 2 transparent and 4 opaque, then a broken record.
    Bytes data = Nibbles({0, 2, 1, 0, 1, 3, 0});
    Bytes broken = Nibbles({0, 9, 9, 1});
    data.insert(data.end(), broken.begin(), broken.end());
    FntHistBuild(&hist, data.data(), data.data() + data.size());
    EXPECT_EQ(hist.count[0], 2u);
    EXPECT_EQ(hist.count[255], 4u);
}

TEST(GrGlyph, PensKernByQuartersButNeverOverlapInk) {
    FntPen pen;
    FntPenClear(&pen);
    // A glyph with ink only in the top half, 10 wide: its right edge is 10 there.
    FntProfile top{{0, 0, ~0u, ~0u}, {10, 10, 0, 0}, 1};
    EXPECT_EQ(FntPenPlace(&pen, top, 0, false), 0u);
    EXPECT_EQ(FntPenAdvance(&pen, top, 1), 11u);
    EXPECT_EQ(pen.r[0], 11u);
    EXPECT_EQ(pen.r[3], 1u);
    // A glyph with ink only in the bottom half moves under it, by at most a third of its
    // extent: 12 wide, so the pen keeps it at 11 - 4 = 7 at least.
    FntProfile bottom{{~0u, ~0u, 0, 0}, {0, 0, 12, 12}, 1};
    EXPECT_EQ(FntPenPlace(&pen, bottom, 0, false), 7u);
    // Without a profile a glyph starts at the right edge of the first quarter.
    FntPenInit(&pen, 5);
    pen.r[0] = 9;
    FntProfile flat{{0, 0, 0, 0}, {3, 3, 3, 3}, 0};
    EXPECT_EQ(FntPenPlace(&pen, flat, 2, false), 11u);
    EXPECT_EQ(FntPenAdvance(&pen, flat, 0), 14u);
    // A space: everything moves to the right edge plus its width.
    EXPECT_EQ(FntPenAdvanceMissing(&pen, 6), 14u);
    EXPECT_EQ(pen.x, 20u);
    EXPECT_EQ(pen.r[2], 20u);
}

TEST(GrGlyph, BlitClipsAndKeepsTheLargerCoverage) {
    // 3 x 2 glyph, one row below the cell top: 102 247 255 / 255 255 255.
    Bytes data = Nibbles({1, 2, 1, 1, 1, 14, 15, 3});
    FntGlyph glyph;
    bool usable;
    ASSERT_EQ(FntGlyphInit(&glyph, data.data(), (uint32_t)data.size(), 0, 0, &usable), data.size());
    ASSERT_TRUE(usable);
    // A 4 x 3 buffer of cell rows 0 to 2, the glyph at column 1 (clip columns from -1).
    uint8_t dest[12] = {};
    dest[5] = 200;  // under the glyph's 102
    FntGlyphBlit(&glyph, dest, data.data(), (uint32_t)data.size(), 4, -1, 0, 3, 3);
    const uint8_t want[12] = {0, 0, 0, 0, 0, 200, 247, 255, 0, 255, 255, 255};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dest[i], want[i]) << i;
    // Clipped to the glyph's middle column and its last row only.
    uint8_t one[1] = {};
    FntGlyphBlit(&glyph, one, data.data(), (uint32_t)data.size(), 1, 1, 2, 2, 3);
    EXPECT_EQ(one[0], 255);
}

TEST(GrGlyph, TheProfileFindsInkPerQuarterOfTheCell) {
    // 2 x 4 from the cell top, cell 4 rows: quarter q is row q. Rows: ink left, none, ink
    // right, both (two-level from opaque: runs 1, 4, 3).
    Bytes data = Nibbles({0, 1, 3, 15, 0, 3, 2});
    FntGlyph glyph;
    bool usable;
    ASSERT_NE(FntGlyphInit(&glyph, data.data(), (uint32_t)data.size(), 0, 0, &usable), 0u);
    FntGlyphComputeProfile(&glyph, data.data(), (uint32_t)data.size(), {8, 4}, 128, true);
    EXPECT_EQ(glyph.profile.valid, 1u);
    const uint32_t start[4] = {0, ~0u, 1, 0}, width[4] = {1, 0, 1, 2};
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(glyph.profile.start[q], start[q]) << q;
        EXPECT_EQ(glyph.profile.width[q], width[q]) << q;
    }
    FntGlyphComputeProfile(&glyph, data.data(), (uint32_t)data.size(), {8, 4}, 128, false);
    EXPECT_EQ(glyph.profile.valid, 0u);
    EXPECT_EQ(glyph.profile.width[1], 2u);
}

TEST(GrGlyph, TheBuiltInFontHoldsCharacters33To126InItsCell) {
    uint32_t first, bytes;
    const uint8_t* data;
    Coord2u metrics;
    FntGetDefaultFontData(&first, &data, &bytes, &metrics);
    EXPECT_EQ(first, 33u);
    EXPECT_EQ(metrics.x, 18u);
    EXPECT_EQ(metrics.y, 21u);
    uint32_t count = 0, widest = 0, types[16] = {};
    for (uint32_t offset = 0; offset < bytes; ++count) {
        FntGlyph glyph;
        bool usable;
        uint32_t size = FntGlyphInit(&glyph, data, bytes, offset, 0, &usable);
        ASSERT_NE(size, 0u) << "record " << count;
        ASSERT_TRUE(usable);
        EXPECT_LE(glyph.top + glyph.height, 21u);
        if (glyph.width > widest) widest = glyph.width;
        FntRleReader r;
        FntRleBegin(&r, data + offset, data + bytes);
        ++types[r.m_rleType];
        offset += size;
    }
    EXPECT_EQ(count, 94u);
    EXPECT_EQ(widest, 18u);
    EXPECT_GT(types[FNT_RLE_TWO_LEVEL], 0u);
    EXPECT_GT(types[FNT_RLE_SIXTEEN_LEVEL], 0u);
}
