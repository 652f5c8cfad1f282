/*
 * Checks the channel precision table and the pixel format functions built around it against
 * independently stated values. The table is compared entry by entry with integer formulas, then at
 * chosen points where its rule differs from ordinary rounding. The format tests cover block sizes,
 * flags, masks derived from field widths, the search from masks back to a format, and single pixel
 * conversion, whose expected values depend on the same narrowing rule. Death tests pin the checks
 * that stop bad format ids.
 */
#include "Engine/Gr/Img/ImgFormat.h"

#include <gtest/gtest.h>

#include "Engine/Gr/Img/ImgPrec.h"

namespace {

// The table's segments against the plain formulas of each rule (integer division).
struct PrecSegmentCase {
    // Position of the segment in the shared table and its length, which is two to the power of the
    // source width.
    uint32_t first, entries;
    const char* rule;
    uint32_t (*formula)(uint32_t a);
};
// In each rule name the first number is the width produced and the second the width read. EQ_DN(4,
// 8) at 200 gives (200 - 12 + 8) / 16 = 12, and EQ_UP(5, 4) at 15 gives 30 + 1 = 31, so full stays
// full.
const PrecSegmentCase PREC_SEGMENT_CASES[] = {
    {0, 16, "EQ_UP(5, 4)", [](uint32_t a) { return 2 * a + a / 8; }},
    {16, 16, "EQ_UP(6, 4)", [](uint32_t a) { return 4 * a + a / 4; }},
    {32, 16, "EQ_UP(8, 4)", [](uint32_t a) { return 17 * a; }},
    {48, 32, "EQ_DN(4, 5)", [](uint32_t a) { return (a - a / 16 + 1) / 2; }},
    {80, 32, "EQ_UP(6, 5)", [](uint32_t a) { return 2 * a + a / 16; }},
    {112, 32, "EQ_UP(8, 5)", [](uint32_t a) { return 8 * a + a / 4; }},
    {144, 64, "EQ_DN(4, 6)", [](uint32_t a) { return (a - a / 16 + 2) / 4; }},
    {208, 64, "EQ_DN(5, 6)", [](uint32_t a) { return (a - a / 32 + 1) / 2; }},
    {272, 64, "EQ_UP(8, 6)", [](uint32_t a) { return 4 * a + a / 16; }},
    {336, 256, "EQ_DN(4, 8)", [](uint32_t a) { return (a - a / 16 + 8) / 16; }},
    {592, 256, "EQ_DN(5, 8)", [](uint32_t a) { return (a - a / 32 + 4) / 8; }},
    {848, 256, "EQ_DN(6, 8)", [](uint32_t a) { return (a - a / 64 + 2) / 4; }},
};

TEST(ImgPrec, EverySegmentFollowsItsRule) {
    uint32_t next = 0;
    for (const PrecSegmentCase& c : PREC_SEGMENT_CASES) {
        SCOPED_TRACE(c.rule);
        // The cases must stay in table order, since each segment has to begin exactly where the
        // one before ended.
        EXPECT_EQ(c.first, next);
        for (uint32_t a = 0; a < c.entries; ++a) ASSERT_EQ(g_imgPrecTable[c.first + a], c.formula(a)) << a;
        next = c.first + c.entries;
    }
    // Together with the check on each start, this proves that the cases cover the whole table,
    // with no gap and no tail.
    EXPECT_EQ(next, g_imgPrecTable.size());
}

TEST(ImgPrec, NarrowingIsNotPlainRounding) {
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_4_5 + 1], 1u);  // rounding 1 x 15 / 31 would give 0
    // The step from 0 to 1 lies between 3 and 4: (3 + 4) / 8 is 0 and (4 + 4) / 8 is 1, while 4 x
    // 31 / 255 would round to 0.
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_5_8 + 4], 1u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_5_8 + 3], 0u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_DN_6_8 + 2], 1u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_8_5 + 31], 255u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_8_6 + 63], 255u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_6_4 + 4], 17u);
    // Narrowing and widening again loses precision: 100 becomes (100 - 3 + 4) / 8 = 12, and 12
    // widens to 96 + 3 = 99.
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_8_5 + g_imgPrecTable[IMG_PREC_DN_5_8 + 100]], 99u);
}

TEST(ImgFmt, DescribesTheFormatsByTheirTables) {
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        SCOPED_TRACE(f);
        Coord2u block;
        ImgFmtGetBlockDims(&block, f);
        // Relies on the block formats having consecutive ids from DXT1 to DXTN; a block format
        // numbered outside that range would fail here.
        bool compressed = f >= GR_FORMAT_DXT1 && f <= GR_FORMAT_DXTN;
        EXPECT_EQ(block.x, compressed ? 4u : 1u);
        EXPECT_EQ(block.y, compressed ? 4u : 1u);
        EXPECT_EQ((ImgFmtClassify(f) & IMG_FMT_COMPRESSED) != 0, compressed);
        // Alpha always comes with exactly one of its two kinds.
        uint32_t flags = ImgFmtClassify(f);
        // Summing the two kinds catches a format with both flags as well as one with neither.
        uint32_t kinds = (flags & IMG_FMT_ONE_BIT_ALPHA ? 1 : 0) + (flags & IMG_FMT_GRADED_ALPHA ? 1 : 0);
        EXPECT_EQ(kinds, flags & IMG_FMT_ALPHA ? 1u : 0u);
    }
    EXPECT_EQ(ImgFmtGetBitCount(GR_FORMAT_DXT1), 4u);  // an 8-byte block of 16 pixels
    EXPECT_EQ(ImgFmtGetBitCount(GR_FORMAT_DXT5), 8u);
    // The X byte counts as 8 alpha bits here, although the mask search below finds this format by
    // an empty alpha mask.
    EXPECT_EQ(ImgFmtGetAlphaBits(GR_FORMAT_XRGB8888), 8u);
    EXPECT_EQ(ImgFmtGetAlphaBits(GR_FORMAT_P8), 1u);
    // Wrapped in a string so that the characters are compared and not the pointers.
    EXPECT_EQ(std::u16string(ImgFmtGetName(GR_FORMAT_ABGR8888)), u"ABGR 8888");
    EXPECT_EQ(std::u16string(ImgFmtGetName(GR_FORMAT_DXTN)), u"DXTN");
}

struct MaskCase {
    uint32_t format;
    ImgFmtMasks masks;
};
// Masks are listed as blue, green, red, alpha, with luminance in the red place. As only widths
// count, ABGR 8888 gets masks that don't show its swapped red and blue; the conversion cases below
// do show the swap.
constexpr MaskCase MASK_CASES[] = {
    {GR_FORMAT_ARGB1555, {0x1F, 0x3E0, 0x7C00, 0x8000}},
    {GR_FORMAT_RGB565, {0x1F, 0x7E0, 0xF800, 0}},
    {GR_FORMAT_R32F, {0, 0, 0, 0}},  // a field of 32 bits has no mask
    {GR_FORMAT_AL8, {0, 0, 0xFF, 0xFF}},
    {GR_FORMAT_VU88, {0, 0xFF00, 0xFF, 0}},
    {GR_FORMAT_INTZ, {0xFFFFFF, 0xFF000000, 0, 0}},
    {GR_FORMAT_ABGR8888, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},  // equal widths: the twin's masks
    {GR_FORMAT_UV88, {0xFF, 0xFF00, 0, 0}},
};

TEST(ImgFmt, DerivesMasksFromTheFieldWidths) {
    for (const MaskCase& c : MASK_CASES) {
        SCOPED_TRACE(c.format);
        ImgFmtMasks m;
        ImgFmtGetMasks(&m, c.format);
        EXPECT_EQ(m.blue, c.masks.blue);
        EXPECT_EQ(m.green, c.masks.green);
        EXPECT_EQ(m.red, c.masks.red);
        EXPECT_EQ(m.alpha, c.masks.alpha);
    }
}

struct FindCase {
    ImgFmtMasks masks;
    // 1 searches the luminance formats, 0 the colour formats.
    uint32_t luminance;
    // GR_FORMATS, one past the last id, means that nothing matched.
    uint32_t want;
};
constexpr FindCase FIND_CASES[] = {
    {{0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 0, GR_FORMAT_ARGB8888},  // never its twin ABGR 8888
    {{0xFF, 0xFF00, 0xFF0000, 0}, 0, GR_FORMAT_XRGB8888},           // before RGB 888
    {{0, 0, 0xFF, 0xFF00}, 1, GR_FORMAT_AL88},
    {{0, 0, 0xFF, 0}, 1, GR_FORMAT_L8},                             // AL 8 has an alpha mask
    {{0, 0, 0, 0xFF}, 0, GR_FORMAT_A8},
    {{0, 0xFF00, 0xFF, 0}, 0, GR_FORMATS},                          // VU 88 is in neither class
    {{0, 0xFF00, 0xFF, 0}, 1, GR_FORMATS},
    {{0, 0, 0xFF, 0xFF00}, 0, GR_FORMATS},                          // luminance masks, colour class
};

TEST(ImgFmt, FindsTheFirstPackedFormatWithTheMasks) {
    for (const FindCase& c : FIND_CASES) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(ImgFmtFindByMasks(c.masks, c.luminance), c.want);
    }
}

struct ConvertCase {
    uint32_t dest, value, want;
};
// For 0x808080 to RGB 565, 128 narrows to 16 in five bits and 32 in six, giving 0x8000 + 0x400 +
// 0x10 = 0x8410. L 8 takes the mean of the colours, 255 / 3 = 0x55. One-bit alpha turns on between
// 0x7F and 0x80.
constexpr ConvertCase CONVERT_CASES[] = {
    {GR_FORMAT_RGB565, 0xFFFFFFFF, 0xFFFF},   {GR_FORMAT_RGB565, 0x00808080, 0x8410},
    {GR_FORMAT_ARGB1555, 0x7FFFFFFF, 0x7FFF}, {GR_FORMAT_ARGB1555, 0x80000000, 0x8000},
    {GR_FORMAT_L8, 0xFF0000FF, 0x55},         {GR_FORMAT_AL88, 0x40000000, 0x4000},
    {GR_FORMAT_XRGB8888, 0x12345678, 0x345678}, {GR_FORMAT_ABGR8888, 0x11223344, 0x11443322},
    {GR_FORMAT_ARGB4444, 0x80FF7F00, 0x8F80},  // 0x7F narrows to 8 (the table's rule, not rounding)
};

TEST(ImgFmt, ConvertsPixelsFromArgb8888) {
    for (const ConvertCase& c : CONVERT_CASES) {
        SCOPED_TRACE(c.dest);
        EXPECT_EQ(ImgFmtConvertPixel(c.dest, GR_FORMAT_ARGB8888, c.value), c.want);
    }
    // A missing channel widens to full, luminance spreads to all three colours.
    EXPECT_EQ(ImgFmtConvertPixel(GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, 0xF800), 0xFFFF0000u);
    EXPECT_EQ(ImgFmtConvertPixel(GR_FORMAT_ARGB8888, GR_FORMAT_L8, 0x40), 0xFF404040u);
    // AL 8's one byte is both the luminance and the alpha.
    EXPECT_EQ(ImgFmtConvertPixel(GR_FORMAT_ARGB8888, GR_FORMAT_AL8, 0x40), 0x40404040u);
}

TEST(ImgFmtDeathTest, RejectsUnknownAndUnpackedFormats) {
    EXPECT_DEATH(ImgFmtClassify(GR_FORMATS), "format < GR_FORMATS");
    // DXT1 is a known format, so it passes the range check and stops at the demand for packed
    // colour.
    EXPECT_DEATH(ImgFmtConvertPixel(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0), "IMG_FMT_PACKED_COLOR");
    // The destination is valid here, so the check on the source is the one that has to fire.
    EXPECT_DEATH(ImgFmtConvertPixel(GR_FORMAT_ARGB8888, GR_FORMATS, 0), "sourceFormat < GR_FORMATS");
}

}  // namespace
