/*
 * Builds small mip chains and checks what ImgMipGenerate writes below the last level provided. The
 * tests hand it an array of level pointers, then compare the result with means worked out on the
 * spot. Packed formats run through a table of one-pixel results, while DXT blocks are decoded,
 * reduced and encoded again to get the expected bits. The death test covers arguments that must
 * stop the program.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgProcess.h"
#include "ImgTestImages.h"

namespace {

// Two (ShrinkX) or four (ShrinkXY) source pixels and the one they give.
struct PixelCase {
    const char* name;
    uint32_t format, bytes;
    // Also picks the filter: 2 makes a 2 x 1 level, 4 a 2 x 2 one with source in row order.
    uint32_t n;
    uint32_t source[4];
    uint32_t want;
};
// Where alphas differ, colour is weighted by alpha and cut: in 4444 the alphas 15 and 5 give 10,
// red is 15 * 5 / 20 = 3 and blue 15 * 15 / 20 = 11, so 0xA33B. Equal alphas give a rounded mean,
// so 0x20 and 0x21 make 0x21. In 1555 clear pixels lend no colour beside an opaque one, and the
// result is opaque once half the pixels are.
const PixelCase PIXEL_CASES[] = {
    {"equal alphas round", GR_FORMAT_ARGB8888, 4, 2, {0xFF102030, 0xFF112131}, 0xFF112131},
    {"alpha weights colour", GR_FORMAT_ARGB8888, 4, 2, {0xFF0000FF, 0x00FF0000}, 0x7F0000FF},
    {"xrgb's top byte weighs", GR_FORMAT_XRGB8888, 4, 2, {0xFF0000FF, 0x00FF0000}, 0x7F0000FF},
    {"abgr like argb", GR_FORMAT_ABGR8888, 4, 4, {0x80FF0000, 0x80FF0000, 0x80000000, 0x80000001}, 0x80800000},
    {"4444 weighted", GR_FORMAT_ARGB4444, 2, 2, {0xF00F, 0x5FF0}, 0xA33B},
    {"1555 one opaque of four", GR_FORMAT_ARGB1555, 2, 4, {0x801F, 0x7C00, 0x03E0, 0x0000}, 0x001F},
    {"1555 two opaque of four", GR_FORMAT_ARGB1555, 2, 4, {0x801F, 0x8003, 0x7FFF, 0x7FFF}, 0x8011},
    {"1555 opaque of two", GR_FORMAT_ARGB1555, 2, 2, {0x7FFF, 0x8421}, 0x8421},
    {"1555 all clear", GR_FORMAT_ARGB1555, 2, 2, {0x0001, 0x0002}, 0x0002},
    {"555 bit 15 clear", GR_FORMAT_RGB555, 2, 2, {0xFFFF, 0xFFFF}, 0x7FFF},
    {"565 plain", GR_FORMAT_RGB565, 2, 4, {0xF800, 0x0000, 0x07E0, 0x001F}, 0x4208},
    {"888 plain", GR_FORMAT_RGB888, 3, 2, {0x000102, 0xFF0203}, 0x800203},
    {"al88 weighted", GR_FORMAT_AL88, 2, 2, {0xFF10, 0x0190}, 0x8010},
    {"al44 equal", GR_FORMAT_AL44, 1, 2, {0x31, 0x32}, 0x32},
    {"a8 plain", GR_FORMAT_A8, 1, 4, {1, 2, 2, 2}, 2},
};

TEST(ImgMip, FiltersPackedPixelsByTheirFamily) {
    for (const PixelCase& c : PIXEL_CASES) {
        SCOPED_TRACE(c.name);
        // A level of 2 x 1 (ShrinkX) or 2 x 2 (ShrinkXY) with one destination pixel.
        uint8_t source[16] = {}, dest[8] = {};
        // Bytes go in lowest first, whatever the host's order: 0xF00F is stored as 0x0F, 0xF0.
        for (uint32_t i = 0; i < c.n; ++i) {
            for (uint32_t b = 0; b < c.bytes; ++b) source[i * c.bytes + b] = (uint8_t)(c.source[i] >> (8 * b));
        }
        uint8_t* levels[2] = {source, dest};
        Coord2u dims = {2, c.n == 4 ? 2u : 1u};
        ImgMipGenerate(levels, c.format, dims, nullptr, 1, 2);
        uint32_t got = 0;
        for (uint32_t b = 0; b < c.bytes; ++b) got |= (uint32_t)dest[b] << (8 * b);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(dest[c.bytes], 0);  // nothing past the one pixel
    }
}

// Each level averages the already rounded one above it, so errors carry down as they do here: l1
// is 15, 55, 95, 135, then l2 is 35, 115 and l3 is 75. The wide chain runs 5, 25, 45, 65, then 15,
// 55, then 35.
TEST(ImgMip, ShrinksOneSideOnceTheOtherIsOne) {
    // 1 x 8 to 1 x 4 (rows), then 2 x 1 to 1 x 1 (columns), over a chain of 2 x 8 L 8.
    uint8_t l0[16], l1[4], l2[2], l3[1];
    for (int i = 0; i < 16; ++i) l0[i] = (uint8_t)(i * 10);
    uint8_t* levels[4] = {l0, l1, l2, l3};
    ImgMipGenerate(levels, GR_FORMAT_L8, {2, 8}, nullptr, 1, 4);
    // 2 x 8 -> 1 x 4 (both), 1 x 4 -> 1 x 2 (rows), 1 x 2 -> 1 x 1 (rows).
    EXPECT_EQ(l1[0], (0 + 10 + 20 + 30 + 2) / 4);
    EXPECT_EQ(l2[0], (l1[0] + l1[1] + 1) / 2);
    EXPECT_EQ(l3[0], (l2[0] + l2[1] + 1) / 2);

    uint8_t wide[8] = {0, 10, 20, 30, 40, 50, 60, 70}, w1[4], w2[2], w3[1];
    uint8_t* row[4] = {wide, w1, w2, w3};
    ImgMipGenerate(row, GR_FORMAT_A8, {8, 1}, nullptr, 1, 4);
    EXPECT_EQ(w1[3], 65);
    EXPECT_EQ(w3[0], 35);
}

TEST(ImgMip, StartsFromTheLastProvidedLevelAndFollowsPitches) {
    uint8_t** block = ImgMemAlloc(GR_FORMAT_ARGB8888, {8, 8}, 0, nullptr);
    // Each level gets its own fill, 0x11 to 0x44, so the value found in the 1 x 1 level tells
    // which level it was read from.
    for (uint32_t l = 0; l < 4; ++l) MemSet(block[l], 0x11 * (l + 1), ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, {8, 8}, l));
    ImgMipGenerate(block, GR_FORMAT_ARGB8888, {8, 8}, nullptr, 3, 4);
    EXPECT_EQ(ByteLoadLe32(block[3]), 0x33333333u);  // from the 2 x 2 level, not level 0
    EXPECT_EQ(block[0][0], 0x11);
    MemFree(block);

    // Rows wider than the pixels: the bytes between them stay as they are.
    uint8_t source[2 * 12], dest[1 * 12];
    // A filter that ignored the pitch would take these 0xEE bytes for the second row, and they
    // would raise dest[0].
    MemSet(source, 0xEE, sizeof source);
    MemSet(dest, 0xEE, sizeof dest);
    for (int i = 0; i < 8; ++i) source[(i / 4) * 12 + i % 4] = (uint8_t)(i * 4);
    uint8_t* levels[2] = {source, dest};
    const uint32_t pitches[2] = {12, 12};
    ImgMipGenerate(levels, GR_FORMAT_L8, {4, 2}, pitches, 1, 2);
    EXPECT_EQ(dest[0], (0 + 4 + 16 + 20 + 2) / 4);
    EXPECT_EQ(dest[1], (8 + 12 + 24 + 28 + 2) / 4);
    EXPECT_EQ(dest[2], 0xEE);
}

// A 4 x 4 level of DXT blocks made from pixels, shrunk to 2 x 2 and 1 x 1.
struct DxtMipCase {
    // words is the size of one block in 32-bit units: 2 for 8 bytes, 4 for 16.
    uint32_t format, alphaEnc, mode, words;
};
constexpr DxtMipCase DXT_MIP_CASES[] = {
    {GR_FORMAT_DXT1, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT, 2},
    {GR_FORMAT_DXT3, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT, 4},
    {GR_FORMAT_DXT5, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT, 4},
    {GR_FORMAT_DXTA, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, 2},
};

TEST(ImgMip, FiltersBlocksAndRepeatsTheEdgeOfSmallLevels) {
    // Four flat quadrants: the 2 x 2 level below holds the four decoded quadrant values,
    // and the other twelve texels of its block repeat the nearest of them, so the block is
    // exactly the encoding of those values (never of whatever memory held).
    const uint32_t quadrant[4] = {0xFF2040E0, 0x80E04020, 0x4040E020, 0xC0808080};
    uint32_t pixels[16];
    // k / 8 picks the upper or lower half and (k % 4) / 2 the left or right one: texel 6, in row 1
    // and column 2, takes quadrant 1.
    for (int k = 0; k < 16; ++k) pixels[k] = quadrant[(k / 8) * 2 + (k % 4) / 2];
    for (const DxtMipCase& c : DXT_MIP_CASES) {
        SCOPED_TRACE(c.format);
        uint32_t level0[4], level1[4] = {}, count, scratch[16];
        memcpy(scratch, pixels, sizeof scratch);
        ImgDxtEncodeBlock(level0, &count, scratch, c.alphaEnc, c.mode);
        uint32_t decoded[16];
        // The expectation starts from the decoded block, not from pixels, because encoding loses
        // precision and the generator is given just the block.
        ImgDxtDecodeBlock(decoded, level0, c.alphaEnc, c.mode == IMG_DXT_COLOR_NONE ? c.mode : 0);
        uint32_t replicated[16];
        for (int k = 0; k < 16; ++k) {
            // Clamps to the 2 x 2 level, where one step spans two texels of level 0: k = 7 gives
            // (1, 1) and reads decoded[10]. A single texel can stand for its 2 x 2 box because the
            // quadrant is flat.
            uint32_t x = k % 4 < 2 ? k % 4 : 1, y = k / 4 < 2 ? k / 4 : 1;
            replicated[k] = decoded[8 * y + 2 * x];
        }
        uint32_t want[4] = {};
        ImgDxtEncodeBlock(want, &count, replicated, c.alphaEnc, c.mode);

        uint8_t* levels[2] = {(uint8_t*)level0, (uint8_t*)level1};
        ImgMipGenerate(levels, c.format, {4, 4}, nullptr, 1, 2);
        for (uint32_t w = 0; w < c.words; ++w) EXPECT_EQ(level1[w], want[w]) << w;
    }
}

TEST(ImgMip, TransparentDxt1TexelsStayTransparent) {
    // Three-colour block, every texel index 3: the 2 x 2 level below is transparent too.
    uint32_t level0[2] = {0x001F | 0xF800u << 16, 0xFFFFFFFF}, level1[2] = {}, pixels[16];
    uint8_t* levels[2] = {(uint8_t*)level0, (uint8_t*)level1};
    ImgMipGenerate(levels, GR_FORMAT_DXT1, {4, 4}, nullptr, 1, 2);
    ImgDxtDecodeBlock(pixels, level1, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    for (uint32_t p : pixels) EXPECT_EQ(p >> 24, 0u);
}

TEST(ImgMip, BuildsAWholeDxtChainFromLevelZero) {
    const uint32_t side = 32;
    std::vector<uint32_t> image = ImgTestPhoto(side, side, 4);
    // The photo has an alpha ramp, which DXT1's single alpha bit would turn into transparent
    // texels and so upset the mean.
    for (uint32_t& p : image) p |= 0xFF000000;
    uint8_t** block = ImgMemAlloc(GR_FORMAT_DXT1, {side, side}, 0, nullptr);
    const ImgBltConverter* encode = ImgBltFindConverter(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0);
    // A DXT pitch spans a row of 4 x 4 blocks: 32 / 4 blocks of 8 bytes make 64.
    encode->Blt(block[0], nullptr, nullptr, side / 4 * 8, (const uint8_t*)image.data(), nullptr, side * 4, {side, side});
    ImgMipGenerate(block, GR_FORMAT_DXT1, {side, side}, nullptr, 1, 6);
    // The 1 x 1 level is the image's mean colour within what DXT keeps.
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, (const uint32_t*)block[5], IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    double mean[3] = {};
    for (uint32_t p : image) {
        for (int ch = 0; ch < 3; ++ch) mean[ch] += (p >> (8 * ch)) & 0xFF;
    }
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR((double)((pixels[0] >> (8 * ch)) & 0xFF), mean[ch] / (side * side), 12);
    MemFree(block);
}

// Each pattern names the check that must fire: a side may be odd only when it is 1, at least one
// level must be provided and no more than requested, and nothing lies below a 1 x 1 level.
TEST(ImgMipDeathTest, RejectsOddSidesPalettesAndLevelCounts) {
    uint8_t bytes[64] = {};
    uint8_t* levels[3] = {bytes, bytes + 32, bytes + 48};
    EXPECT_DEATH(ImgMipGenerate(levels, GR_FORMAT_L8, {6, 3}, nullptr, 1, 2), "!\\(prevDims.y & 1\\)");
    EXPECT_DEATH(ImgMipGenerate(levels, GR_FORMAT_P8, {4, 4}, nullptr, 1, 2), "IMG_FMT_PALETTED");
    EXPECT_DEATH(ImgMipGenerate(levels, GR_FORMAT_L8, {4, 4}, nullptr, 0, 2), "levelsProvided");
    EXPECT_DEATH(ImgMipGenerate(levels, GR_FORMAT_L8, {4, 4}, nullptr, 3, 2), "levelsProvided <= levelsRequested");
    EXPECT_DEATH(ImgMipGenerate(levels, GR_FORMAT_R32F, {4, 4}, nullptr, 1, 2), "shrink");
    EXPECT_DEATH(ImgMipGenerate(levels, GR_FORMAT_L8, {1, 1}, nullptr, 1, 2), "prevDims.y > nextDims.y");
}

}  // namespace
