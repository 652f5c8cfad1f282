#include "Engine/Gr/Img/ImgFileTex.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "ImgFileTestSupport.h"
#include "ImgTestImages.h"
#include "support/ByteWriter.h"

namespace {

constexpr uint32_t DXT1_TRANSPARENT_ENDS = 0xFFFFFFFE;  // endpoint 1 above endpoint 0: three colours

uint32_t BlockWords(uint32_t format) { return format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 2 : 4; }

void SetWords(uint8_t* level, uint32_t block, uint32_t format, std::initializer_list<uint32_t> words) {
    uint32_t i = 0;
    for (uint32_t w : words) ByteStoreLe32(level + (block * BlockWords(format) + i++) * 4, w);
}

std::vector<uint8_t> Write(const CTestImage& image, uint32_t format, Coord2u dims, uint32_t levels,
                           uint32_t magic = IMG_ATEX_MAGIC) {
    Array<uint8_t> out;
    EXPECT_TRUE(ImgAtexWrite(image.Bits(), format, dims, levels, magic, &out));
    return ImgTestBytes(out);
}

// The header of a texture file followed by level records given word by word.
std::vector<uint8_t> TexFile(const char* code, uint16_t w, uint16_t h,
                             std::initializer_list<std::vector<uint32_t>> records, const char* magic = "ATEX") {
    CByteWriter b;
    b.Text(magic).Text(code).U16(w).U16(h);
    for (const std::vector<uint32_t>& r : records) {
        for (uint32_t word : r) b.U32(word);
    }
    return b.Vec();
}

// Every level of a seeded image made of blocks of each kind the codings know, in the form
// the reader rebuilds them: noise, fully transparent (DXT1), uniform alpha of 0 or of one
// common value, and flat colours that encode to themselves (pure red, more often pure
// green). Levels of such blocks come back from a file bit for bit.
void FillBlocks(const CTestImage& image, uint32_t format, Coord2u dims, uint32_t levels, uint32_t seed) {
    CImgTestRandom random(seed);
    bool explicitAlpha = format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3;
    bool interpAlpha = format != GR_FORMAT_DXT1 && !explicitAlpha && format != GR_FORMAT_DXTN;
    uint32_t red[2], green[2];
    ImgDxtEncodeSolidColor(red, 0xFFFF0000, format == GR_FORMAT_DXT1);
    ImgDxtEncodeSolidColor(green, 0xFF00FF00, format == GR_FORMAT_DXT1);
    Coord2u d = dims;
    for (uint32_t level = 0; level < levels; ++level) {
        uint32_t count = ((d.x + 3) / 4) * ((d.y + 3) / 4);
        for (uint32_t b = 0; b < count; ++b) {
            uint32_t words[4] = {random.Next(), random.Next(), random.Next(), random.Next()};
            uint32_t* color = format == GR_FORMAT_DXT1 ? words : words + 2;
            switch (random.Below(5)) {
            case 0: break;  // noise
            case 1:
                color[0] = red[0];
                color[1] = red[1];
                break;
            case 2:
            case 3:
                color[0] = green[0];
                color[1] = green[1];
                break;
            default:
                if (format == GR_FORMAT_DXT1) {
                    words[0] = DXT1_TRANSPARENT_ENDS;
                    words[1] = 0xFFFFFFFF;
                } else if (explicitAlpha) {
                    words[0] = words[1] = random.Below(2) ? 0 : 0x99999999;
                } else if (interpAlpha) {
                    words[0] = random.Below(2) ? 0 : 200 | 200 << 8;
                    words[1] = 0;
                }
                break;
            }
            for (uint32_t w = 0; w < BlockWords(format); ++w)
                ByteStoreLe32(image.Level(level) + (b * BlockWords(format) + w) * 4, words[w]);
        }
        d = {d.x > 1 ? d.x >> 1 : 1, d.y > 1 ? d.y >> 1 : 1};
    }
}

// --- The writer's exact bytes -------------------------------------------------------------

TEST(ImgAtex, TransparentDxt1LevelIsOneStreamWord) {
    // 8 x 8: four fully transparent blocks, one run of 4 (001101) of class 1, zero padding.
    CTestImage image(GR_FORMAT_DXT1, {8, 8});
    for (uint32_t b = 0; b < 4; ++b) SetWords(image.Level(), b, GR_FORMAT_DXT1, {0xFFFF1234, 0xFFFFFFFF});
    std::vector<uint8_t> file = Write(image, GR_FORMAT_DXT1, {8, 8}, 1);
    EXPECT_EQ(file, TexFile("DXT1", 8, 8, {{12, ATEX_LEVEL_TRANSPARENT, 0x36000000}}));

    // Read back, every block is the canonical transparent block.
    ImgTestRead r;
    auto back = ImgTestReadFile(file, ImgAtexProbe, ImgAtexRead, &r);
    ASSERT_TRUE(back);
    for (uint32_t b = 0; b < 4; ++b) {
        EXPECT_EQ(ByteLoadLe32(back->Level() + 8 * b), DXT1_TRANSPARENT_ENDS);
        EXPECT_EQ(ByteLoadLe32(back->Level() + 8 * b + 4), 0xFFFFFFFFu);
    }
}

TEST(ImgAtex, LongRunsSplitAtEighteenBlocks) {
    // 40 transparent blocks in a row: runs of 18 ("01"), 18 and 4 ("001101"), each class 1.
    CTestImage image(GR_FORMAT_DXT1, {160, 4});
    for (uint32_t b = 0; b < 40; ++b) SetWords(image.Level(), b, GR_FORMAT_DXT1, {0xFFFF0000, 0xFFFFFFFF});
    std::vector<uint8_t> file = Write(image, GR_FORMAT_DXT1, {160, 4}, 1);
    EXPECT_EQ(file, TexFile("DXT1", 160, 4, {{12, ATEX_LEVEL_TRANSPARENT, 0x6CD80000}}));  // 011 011 0011011
}

TEST(ImgAtex, LevelWithoutUniformBlocksIsStoredRawInThreeLists) {
    // Two DXT5 blocks of mixed alpha and colour: flags 0, then both first parts, both
    // endpoint words, both index words.
    CTestImage image(GR_FORMAT_DXT5, {8, 4});
    SetWords(image.Level(), 0, GR_FORMAT_DXT5, {0x12345678, 0x9ABCDEF0, 0x11112222, 0x01234567});
    SetWords(image.Level(), 1, GR_FORMAT_DXT5, {0x87654321, 0x0FEDCBA9, 0x33334444, 0x76543210});
    std::vector<uint8_t> file = Write(image, GR_FORMAT_DXT5, {8, 4}, 1);
    EXPECT_EQ(file, TexFile("DXT5", 8, 4,
                            {{8 + 32, 0, 0x12345678, 0x9ABCDEF0, 0x87654321, 0x0FEDCBA9, 0x11112222, 0x33334444,
                              0x01234567, 0x76543210}}));
}

TEST(ImgAtex, ExplicitAlphaCodesUniformBlocksAndStoresTheRest) {
    // Alpha bytes all 0xF0 alternate 0 and 15: not uniform, stored. Two blocks of alpha 0
    // are one run of class 1: "0" (best: 0000), run 1 "1", class 0 "0", run 2 "001111",
    // class 1 "10".
    CTestImage image(GR_FORMAT_DXT3, {12, 4});
    SetWords(image.Level(), 0, GR_FORMAT_DXT3, {0xF0F0F0F0, 0xF0F0F0F0, 0x0000FFFF, 0x12345678});
    SetWords(image.Level(), 1, GR_FORMAT_DXT3, {0, 0, 0x0000FFFF, 0x9ABCDEF0});
    SetWords(image.Level(), 2, GR_FORMAT_DXT3, {0, 0, 0x0000FFFF, 0x0F0F0F0F});
    std::vector<uint8_t> file = Write(image, GR_FORMAT_DXT3, {12, 4}, 1);
    // 0000 1 0 001111 10 -> 0000 1000 1111 10.. = 0x08F80000
    EXPECT_EQ(file, TexFile("DXT3", 12, 4,
                            {{8 + 4 + 8 + 24, ATEX_LEVEL_EXPLICIT_ALPHA, 0x08F80000, 0xF0F0F0F0, 0xF0F0F0F0,
                              0x0000FFFF, 0x0000FFFF, 0x0000FFFF, 0x12345678, 0x9ABCDEF0, 0x0F0F0F0F}}));
}

TEST(ImgAtex, UniformColourStoresTheColourThatSurvivesEncoding) {
    // Three opaque blocks of one colour out of four; the fourth is noise. The stream holds
    // the colour 24-bit, then runs: 3 x class 1 ("001110" "1"), 1 x class 0 ("1" "0").
    uint32_t solid[2];
    ImgDxtEncodeSolidColor(solid, 0xFF336699, true);
    uint32_t palette[4];
    ImgDxtColorPalette(palette, solid[0], true);
    uint32_t color = palette[solid[1] & 3] & 0xFFFFFF;
    CTestImage image(GR_FORMAT_DXT1, {16, 4});
    for (uint32_t b = 0; b < 3; ++b) SetWords(image.Level(), b, GR_FORMAT_DXT1, {solid[0], solid[1]});
    SetWords(image.Level(), 3, GR_FORMAT_DXT1, {0x1234ABCD, 0x6C6C6C6C});
    std::vector<uint8_t> file = Write(image, GR_FORMAT_DXT1, {16, 4}, 1);
    // colour (24) 001110 1 1 0: 33 bits in two words.
    uint64_t bits = (uint64_t)color << 40 | 0x0Eull << 34 | 1ull << 33 | 1ull << 32;
    EXPECT_EQ(file, TexFile("DXT1", 16, 4,
                            {{8 + 8 + 8, ATEX_LEVEL_COLOR, (uint32_t)(bits >> 32), (uint32_t)bits, 0x1234ABCD,
                              0x6C6C6C6C}}));
    ImgTestRead r;
    auto back = ImgTestReadFile(file, ImgAtexProbe, ImgAtexRead, &r);
    ASSERT_TRUE(back);
    EXPECT_EQ(ImgTestLevelToArgb(back->Level(), nullptr, GR_FORMAT_DXT1, {16, 4}),
              ImgTestLevelToArgb(image.Level(), nullptr, GR_FORMAT_DXT1, {16, 4}));
}

// --- Terrain files ------------------------------------------------------------------------

TEST(ImgAtex, TerrainTopLevelLeavesOutItsBordersAndMirrorsThemBack) {
    const Coord2u dims = {256, 256};
    CTestImage image(GR_FORMAT_DXT3, dims, 2);
    // Noise blocks: no coding pays, every stored block shows in the record size.
    CImgTestRandom random(7);
    for (uint32_t level = 0; level < 2; ++level) {
        for (uint32_t i = 0; i < image.LevelBytes(level); ++i) image.Level(level)[i] = (uint8_t)random.Next();
    }
    Array<uint8_t> out;
    ASSERT_TRUE(ImgAtexWriteAttx(image.Bits(), nullptr, GR_FORMAT_DXT3, dims, 2, &out));
    std::vector<uint8_t> file = ImgTestBytes(out);
    ASSERT_EQ(ByteLoadLe32(file.data()), IMG_ATTX_MAGIC);
    EXPECT_EQ(ByteLoadLe32(file.data() + 12), 8u + 3136 * 16);  // 56 x 56 interior blocks
    EXPECT_EQ(ByteLoadLe32(file.data() + 16), ATEX_LEVEL_TERRAIN_BORDERS);
    uint32_t second = 12 + 8 + 3136 * 16;
    EXPECT_EQ(ByteLoadLe32(file.data() + second), 8u + 1024 * 16);  // the next level stores everything
    EXPECT_EQ(ByteLoadLe32(file.data() + second + 4), 0u);

    ImgTestRead r;
    auto back = ImgTestReadFile(file, ImgAtexProbe, ImgAtexRead, &r);
    ASSERT_TRUE(back);
    EXPECT_EQ(r.levels, 2u);
    std::vector<uint32_t> texels = ImgTestLevelToArgb(back->Level(), nullptr, GR_FORMAT_DXT3, dims);
    std::vector<uint32_t> original = ImgTestLevelToArgb(image.Level(), nullptr, GR_FORMAT_DXT3, dims);
    auto border = [](uint32_t b) { return b % 32 < 2 || b % 32 >= 30; };
    for (uint32_t by = 0; by < 64; ++by) {
        for (uint32_t bx = 0; bx < 64; ++bx) {
            // Interior blocks as written; a border block is its neighbour across the block
            // edge (x ^ 3), mirrored across that edge.
            uint32_t sx = border(bx) ? bx ^ 3 : bx, sy = border(by) ? by ^ 3 : by;
            for (uint32_t k = 0; k < 16; ++k) {
                uint32_t x = k % 4, y = k / 4;
                uint32_t mx = border(bx) ? 3 - x : x, my = border(by) ? 3 - y : y;
                ASSERT_EQ(texels[(4 * by + y) * 256 + 4 * bx + x], original[(4 * sy + my) * 256 + 4 * sx + mx])
                    << bx << "," << by << " texel " << k;
            }
        }
    }
    EXPECT_EQ(0, memcmp(back->Level(1), image.Level(1), image.LevelBytes(1)));
}

// --- Round trips --------------------------------------------------------------------------

TEST(ImgAtex, EveryFormatRoundTripsBitExactly) {
    // Several codings in one level, several levels: every block comes back as it was, and
    // writing the result again gives the same file.
    const Coord2u dims = {64, 40};
    for (uint32_t format = GR_FORMAT_DXT1; format <= GR_FORMAT_DXTN; ++format) {
        SCOPED_TRACE(format);
        uint32_t levels = ImgCalcLevelCount(dims);
        CTestImage image(format, dims);
        FillBlocks(image, format, dims, levels, 100 + format);
        std::vector<uint8_t> file = Write(image, format, dims, levels);
        // Every coding the format has took part.
        uint32_t codings = format == GR_FORMAT_DXT1   ? ATEX_LEVEL_TRANSPARENT | ATEX_LEVEL_COLOR
                           : format == GR_FORMAT_DXTA ? ATEX_LEVEL_INTERP_ALPHA
                           : format == GR_FORMAT_DXTN ? ATEX_LEVEL_COLOR
                           : format <= GR_FORMAT_DXT3 ? ATEX_LEVEL_EXPLICIT_ALPHA | ATEX_LEVEL_COLOR
                                                      : ATEX_LEVEL_INTERP_ALPHA | ATEX_LEVEL_COLOR;
        EXPECT_EQ(ByteLoadLe32(file.data() + 16), codings);
        ImgTestRead r;
        auto back = ImgTestReadFile(file, ImgAtexProbe, ImgAtexRead, &r);
        ASSERT_TRUE(back);
        EXPECT_EQ(r.format, format);
        EXPECT_EQ(r.levels, 7u);  // 64 x 40 walks 64, 32, ..., 1
        for (uint32_t level = 0; level < r.levels; ++level)
            EXPECT_EQ(0, memcmp(back->Level(level), image.Level(level), image.LevelBytes(level))) << level;
        EXPECT_EQ(Write(*back, format, dims, levels), file);
        size_t raw = 12;
        for (uint32_t level = 0; level < levels; ++level) raw += 8 + image.LevelBytes(level);
        EXPECT_LT(file.size(), raw);  // the codings paid
    }
}

TEST(ImgAtex, RefusesWhatItCannotWrite) {
    CTestImage image(GR_FORMAT_ARGB8888, {4, 4});
    Array<uint8_t> out;
    EXPECT_FALSE(ImgAtexWrite(image.Bits(), GR_FORMAT_ARGB8888, {4, 4}, 1, IMG_ATEX_MAGIC, &out));
    CTestImage dxt(GR_FORMAT_DXT1, {4, 4});
    EXPECT_FALSE(ImgAtexWrite(dxt.Bits(), GR_FORMAT_DXT1, {4, 4}, 0, IMG_ATEX_MAGIC, &out));
}

// --- The probe ----------------------------------------------------------------------------

TEST(ImgAtex, ProbeCountsTheRecordsPresent) {
    const Coord2u dims = {64, 64};
    CTestImage image(GR_FORMAT_DXT1, dims);
    FillBlocks(image, GR_FORMAT_DXT1, dims, 7, 3);
    std::vector<uint8_t> file = Write(image, GR_FORMAT_DXT1, dims, 7);
    uint32_t format, levels;
    Coord2u d;
    ASSERT_TRUE(ImgAtexProbe(file.data(), (uint32_t)file.size(), &format, &d, &levels));
    EXPECT_EQ(levels, 7u);
    // Cut after the second record: two levels.
    uint32_t end = 12 + ByteLoadLe32(file.data() + 12);
    end += ByteLoadLe32(file.data() + end);
    ASSERT_TRUE(ImgAtexProbe(file.data(), end, &format, &d, &levels));
    EXPECT_EQ(levels, 2u);
    EXPECT_EQ(format, GR_FORMAT_DXT1);
    EXPECT_EQ(d.x, 64u);
}

struct ProbeCase {
    const char* name;
    std::vector<uint8_t> file;
};

TEST(ImgAtex, ProbeRefusesMalformedFiles) {
    const std::vector<uint32_t> level = {12, 0, 0};
    std::vector<uint8_t> good = TexFile("DXT1", 4, 4, {level});
    std::vector<uint8_t> nineteen(good.begin(), good.begin() + 19);
    const ProbeCase cases[] = {
        {"19 bytes", nineteen},
        {"other magic", TexFile("DXT1", 4, 4, {level}, "ATEZ")},
        {"other format", TexFile("DXT6", 4, 4, {level})},
        {"record of 8 bytes", TexFile("DXT1", 4, 4, {{8, 0, 0}})},
        {"record past the end", TexFile("DXT1", 4, 4, {{16, 0, 0}})},
        {"flags of 32", TexFile("DXT1", 4, 4, {{12, 32, 0}})},
        {"second header past the end", TexFile("DXT1", 8, 8, {level, {9}})},
        {"zero width", TexFile("DXT1", 0, 4, {level})},
        {"side above 4096", TexFile("DXT1", 8192, 4, {level})},
    };
    uint32_t format, levels;
    Coord2u dims;
    ASSERT_TRUE(ImgAtexProbe(good.data(), (uint32_t)good.size(), &format, &dims, &levels));
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ImgAtexProbe(c.file.data(), (uint32_t)c.file.size(), &format, &dims, &levels));
    }
}

// --- Hostile levels -------------------------------------------------------------------------

TEST(ImgAtex, ReaderStaysInsideLevelsThatClaimTooMuch) {
    // An 8 x 8 DXT1 level (4 blocks) whose stream starts a run of 18 transparent blocks: the
    // run ends with the level. Another whose stored lists run past the record: zeros.
    struct Case {
        const char* name;
        std::vector<uint32_t> record;
        uint32_t ends, indices;  // of every block
    };
    const Case cases[] = {
        {"overlong run", {12, ATEX_LEVEL_TRANSPARENT, 0x60000000}, DXT1_TRANSPARENT_ENDS, 0xFFFFFFFF},
        {"short stored lists", {16, 0, 0x11111111, 0x22222222}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImgTestRead r;
        auto back = ImgTestReadFile(TexFile("DXT1", 8, 8, {c.record}), ImgAtexProbe, ImgAtexRead, &r);
        ASSERT_TRUE(back);
        EXPECT_EQ(ByteLoadLe32(back->Level() + 24), c.ends);
        EXPECT_EQ(ByteLoadLe32(back->Level() + 28), c.indices);
    }
}

}  // namespace
