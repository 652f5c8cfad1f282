// The converters that encode into DXT formats and those that copy and transcode blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "ImgTestImages.h"

namespace {

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

void Convert(uint32_t dest, uint32_t source, uint32_t mode, void* destBits, uint32_t destPitch, const void* sourceBits,
             uint32_t sourcePitch, Coord2u dims) {
    const ImgBltConverter* c = ImgBltFindConverter(dest, source, mode);
    ASSERT_NE(c, nullptr);
    c->Blt((uint8_t*)destBits, nullptr, nullptr, destPitch, (const uint8_t*)sourceBits, nullptr, sourcePitch, dims);
}

std::vector<uint32_t> Encode(const uint32_t pixels[16], uint32_t alphaEnc, uint32_t colorMode) {
    uint32_t scratch[16], words[4], count;
    memcpy(scratch, pixels, sizeof scratch);
    ImgDxtEncodeBlock(words, &count, scratch, alphaEnc, colorMode);
    return std::vector<uint32_t>(words, words + count);
}

std::vector<uint32_t> Words(const uint32_t* block, uint32_t count) { return std::vector<uint32_t>(block, block + count); }

// --- Encoding converters ----------------------------------------------------------------------

struct GatherCase {
    Coord2u dims;
    uint32_t blockX;     // which block of the first row to check
    int8_t source[16];   // the image pixel each texel takes (its index in the image)
};
const GatherCase GATHER_CASES[] = {
    {{1, 1}, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Columns right of the image repeat their left neighbour; rows below it the last pixel.
    {{2, 1}, 0, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {{5, 4}, 1, {4, 4, 4, 4, 9, 9, 9, 9, 14, 14, 14, 14, 19, 19, 19, 19}},
    {{3, 2}, 0, {0, 1, 2, 2, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
};

TEST(ImgDxtConv, GathersEdgeBlocksFromTheLastPixelRead) {
    for (const GatherCase& c : GATHER_CASES) {
        SCOPED_TRACE(c.dims.x * 10 + c.dims.y);
        std::vector<uint32_t> image = ImgTestPhoto(c.dims.x, c.dims.y, 3);
        uint32_t expected[16];
        for (int k = 0; k < 16; ++k) expected[k] = image[c.source[k]];
        uint32_t blocks = (c.dims.x + 3) / 4;
        std::vector<uint32_t> dest(blocks * 4);
        Convert(GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, 0, dest.data(), blocks * 16, image.data(), c.dims.x * 4, c.dims);
        EXPECT_EQ(Words(&dest[c.blockX * 4], 4), Encode(expected, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT));
    }
}

struct EncodeCase {
    uint32_t format, alphaEnc, colorMode, words;
};
constexpr EncodeCase ENCODE_CASES[] = {
    {GR_FORMAT_DXT1, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT, 2},
    {GR_FORMAT_DXT2, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED, 4},
    {GR_FORMAT_DXT3, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT, 4},
    {GR_FORMAT_DXT4, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED, 4},
    {GR_FORMAT_DXT5, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT, 4},
    {GR_FORMAT_DXTA, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, 2},
    {GR_FORMAT_DXTL, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE, 4},
};

TEST(ImgDxtConv, EncodesEveryFormatWithItsParameters) {
    std::vector<uint32_t> image = ImgTestPhoto(8, 4, 5);
    for (const EncodeCase& c : ENCODE_CASES) {
        SCOPED_TRACE(c.format);
        uint32_t dest[8];
        Convert(c.format, GR_FORMAT_ARGB8888, 0, dest, 2 * c.words * 4, image.data(), 32, {8, 4});
        for (uint32_t b = 0; b < 2; ++b) {
            uint32_t block[16];
            for (int k = 0; k < 16; ++k) block[k] = image[(k / 4) * 8 + 4 * b + k % 4];
            EXPECT_EQ(Words(dest + b * c.words, c.words), Encode(block, c.alphaEnc, c.colorMode));
        }
    }
}

TEST(ImgDxtConv, RepeatedBlocksEncodeAsTheirPixelsDo) {
    // Ten flat colours in a row of blocks, then the same colours again in another order,
    // through every encoding converter (some rewrite the pixels they encode): each block is
    // what its own pixels give.
    const uint32_t colors[10] = {0xFFFF0000, 0x80FF0000, 0xFF00FF00, 0x10203040, 0xFF0000FF,
                                 0xC0808080, 0xFF123456, 0x00000000, 0xFFFFFFFF, 0x7F7F7F7F};
    const uint32_t order[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 0, 0, 5, 3, 3, 8, 1, 7, 2};
    std::vector<uint32_t> image(80 * 4);
    for (uint32_t i = 0; i < image.size(); ++i) image[i] = colors[order[(i % 80) / 4]];
    for (const EncodeCase& c : ENCODE_CASES) {
        SCOPED_TRACE(c.format);
        std::vector<uint32_t> dest(20 * c.words);
        Convert(c.format, GR_FORMAT_ARGB8888, 0, dest.data(), 20 * c.words * 4, image.data(), 80 * 4, {80, 4});
        for (uint32_t b = 0; b < 20; ++b) {
            uint32_t block[16];
            for (uint32_t& p : block) p = colors[order[b]];
            EXPECT_EQ(Words(&dest[b * c.words], c.words), Encode(block, c.alphaEnc, c.colorMode)) << b;
        }
    }
}

TEST(ImgDxtConv, NormalMapsMoveRedIntoTheAlphaBlock) {
    uint32_t pixel = 0x12345678, dest[4];
    Convert(GR_FORMAT_DXTN, GR_FORMAT_ARGB8888, 0, dest, 16, &pixel, 4, {1, 1});
    uint32_t prepared[16];
    for (uint32_t& p : prepared) p = 0x34805678;
    EXPECT_EQ(Words(dest, 4), Encode(prepared, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT));
}

TEST(ImgDxtConv, KeepingTheColourWritesOnlyTheAlphaHalf) {
    std::vector<uint32_t> image = ImgTestPhoto(4, 4, 9);
    for (uint32_t format : {GR_FORMAT_DXT3, GR_FORMAT_DXT5}) {
        SCOPED_TRACE(format);
        uint32_t dest[4] = {1, 2, 0xCAFEF00D, 0x12345678};
        Convert(format, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_RGB, dest, 16, image.data(), 16, {4, 4});
        EXPECT_EQ(dest[2], 0xCAFEF00Du);
        EXPECT_EQ(dest[3], 0x12345678u);
        uint32_t alphaEnc = format == GR_FORMAT_DXT3 ? IMG_DXT_ALPHA_EXPLICIT : IMG_DXT_ALPHA_INTERP;
        EXPECT_EQ(Words(dest, 2), Words(Encode(image.data(), alphaEnc, IMG_DXT_COLOR_STRAIGHT).data(), 2));
    }
}

TEST(ImgDxtConv, Dxt1KeepsTheDestinationsAlphaOrColour) {
    // A transparent destination: a three-colour block whose texels all take index 3.
    const uint32_t transparent[2] = {0x001F | 0xF800u << 16, 0xFFFFFFFF};
    uint32_t source[16];
    for (uint32_t& p : source) p = Argb(255, 20, 220, 20);
    uint32_t pixels[16];

    uint32_t dest[2] = {transparent[0], transparent[1]};
    Convert(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_ALPHA, dest, 8, source, 16, {4, 4});
    ImgDxtDecodeBlock(pixels, dest, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    for (uint32_t p : pixels) EXPECT_EQ(p >> 24, 0u);

    dest[0] = transparent[0];
    dest[1] = transparent[1];
    Convert(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_RGB, dest, 8, source, 16, {4, 4});
    ImgDxtDecodeBlock(pixels, dest, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    for (uint32_t p : pixels) {
        EXPECT_EQ(p >> 24, 255u);
        EXPECT_NEAR((double)((p >> 16) & 0xFF), 128, 4);  // the midpoint of red and blue
        EXPECT_NEAR((double)((p >> 8) & 0xFF), 0, 4);
        EXPECT_NEAR((double)(p & 0xFF), 128, 4);
    }
}

// --- Block copies and transcoders ---------------------------------------------------------------

TEST(ImgDxtCopy, CopiesWholeBlocksOfSmallImages) {
    for (uint32_t format : {GR_FORMAT_DXT1, GR_FORMAT_DXTA, GR_FORMAT_DXT5, GR_FORMAT_DXTN}) {
        SCOPED_TRACE(format);
        uint32_t words = format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 2 : 4;
        uint32_t source[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, dest[12] = {};
        Convert(format, format, 0, dest, words * 4, source, words * 4, {2, 2});
        EXPECT_EQ(Words(dest, words), Words(source, words));
        EXPECT_EQ(dest[words], 0u);
        // Row by row when the pitches differ from the row: nothing between rows is touched.
        uint32_t wide[12] = {};
        Convert(format, format, 0, wide, words * 8, source, words * 4, {4, 8});
        EXPECT_EQ(Words(wide, words), Words(source, words));
        EXPECT_EQ(Words(wide + 2 * words, words), Words(source + words, words));
        EXPECT_EQ(wide[words], 0u);
    }
}

// What a DXT1 block decodes to must not change when it moves into DXT3 or DXT5.
TEST(ImgDxtCopy, TranscodesDxt1WithoutChangingAnyTexel) {
    CImgTestRandom random(77);
    for (int n = 0; n < 500; ++n) {
        uint32_t block[2] = {random.Next(), random.Next()};
        if (n % 2) block[0] = (block[0] >> 16) | (block[0] << 16);  // both colour modes
        if (n % 5 == 0) block[0] = (block[0] & 0xFFFF) * 0x10001u;
        uint32_t want[16];
        ImgDxtDecodeBlock(want, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
        struct Target {
            uint32_t format, alphaEnc;
        };
        for (Target t : {Target{GR_FORMAT_DXT3, IMG_DXT_ALPHA_EXPLICIT}, Target{GR_FORMAT_DXT5, IMG_DXT_ALPHA_INTERP}}) {
            uint32_t dest[4], got[16];
            Convert(t.format, GR_FORMAT_DXT1, 0, dest, 16, block, 8, {4, 4});
            ImgDxtDecodeBlock(got, dest, t.alphaEnc, IMG_DXT_COLOR_STRAIGHT);
            for (int k = 0; k < 16; ++k) ASSERT_EQ(got[k], want[k]) << "block " << n << " format " << t.format;
        }
    }
}

TEST(ImgDxtCopy, Dxt1TranscodesSetAlphaFromTheColourMode) {
    // Opaque order with index 3 in use: every nibble 15.
    uint32_t opaque[2] = {0xF800 | 0x001Fu << 16, 0xFFFFFFFF}, dest[4];
    Convert(GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, dest, 16, opaque, 8, {4, 4});
    EXPECT_EQ(dest[0], 0xFFFFFFFFu);
    EXPECT_EQ(dest[1], 0xFFFFFFFFu);
    // Equal ends, all index 3: every nibble 0.
    uint32_t clear[2] = {0x12341234, 0xFFFFFFFF};
    Convert(GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, dest, 16, clear, 8, {4, 4});
    EXPECT_EQ(dest[0], 0u);
    EXPECT_EQ(dest[1], 0u);
    EXPECT_EQ(dest[2], 0x12341234u);
}

TEST(ImgDxtCopy, Dxt5AlphaBecomesNibbles) {
    // Six-value ends 8 and 9: codes 0, 1 and 7 give alphas 8, 9 and 255.
    uint64_t codes = 0 | 1ull << 3 | 7ull << 6;
    uint32_t source[4] = {8 | 9 << 8 | (uint32_t)(codes & 0xFFFF) << 16, (uint32_t)(codes >> 16), 0xAAAA5555, 0x1234};
    uint32_t dest[4];
    Convert(GR_FORMAT_DXT3, GR_FORMAT_DXT5, 0, dest, 16, source, 16, {4, 4});
    EXPECT_EQ(dest[0] & 0xFFF, 0xF10u);  // nibbles 0, 1 and 15
    EXPECT_EQ(dest[2], 0xAAAA5555u);
    EXPECT_EQ(dest[3], 0x1234u);
}

TEST(ImgDxtCopy, Dxt3ToDxt1KeepsOpaqueTexelsOpaque) {
    // Fully transparent: both ends the source's first end, every index 3.
    uint32_t clear[4] = {0, 0, 0x00FF | 0x0F00u << 16, 0x1B1B1B1B}, dest[2], pixels[16];
    Convert(GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, dest, 8, clear, 16, {4, 4});
    EXPECT_EQ(dest[0], 0x00FF00FFu);
    EXPECT_EQ(dest[1], 0xFFFFFFFFu);
    ImgDxtDecodeBlock(pixels, dest, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    for (uint32_t p : pixels) EXPECT_EQ(p >> 24, 0u);

    // Opaque in four-colour order: the colour block moves unchanged.
    uint32_t opaque[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xF800 | 0x001Fu << 16, 0xE4E4E4E4};
    Convert(GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, dest, 8, opaque, 16, {4, 4});
    EXPECT_EQ(dest[0], opaque[2]);
    EXPECT_EQ(dest[1], opaque[3]);

    // Opaque but in three-colour order with index 3 in use: copied as it is, those texels
    // would turn transparent, so the block is encoded again.
    uint32_t threeColour[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0x001F | 0xF800u << 16, 0xE4E4E4E4};
    Convert(GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, dest, 8, threeColour, 16, {4, 4});
    ImgDxtDecodeBlock(pixels, dest, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    for (uint32_t p : pixels) EXPECT_EQ(p >> 24, 255u);
}

TEST(ImgDxtCopy, DxtlToDxt1ScalesColourByTheLuminance) {
    uint32_t dest[2], pixels[16];
    // Luminance 255 everywhere (eight-value ends 255 and x, every index 0): the colour block moves.
    uint32_t full[4] = {255 | 3 << 8, 0, 0xF800 | 0x001Fu << 16, 0x1B1B1B1B};
    Convert(GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, dest, 8, full, 16, {4, 4});
    EXPECT_EQ(dest[0], full[2]);
    EXPECT_EQ(dest[1], full[3]);
    // Luminance 0 everywhere: opaque black.
    uint32_t dark[4] = {0, 0, 0xF800 | 0x001Fu << 16, 0x1B1B1B1B};
    Convert(GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, dest, 8, dark, 16, {4, 4});
    EXPECT_EQ(dest[0], 1u);
    EXPECT_EQ(dest[1], 0x55555555u);
    // A luminance of about half: the decoded colour scaled by it, opaque.
    uint32_t half[4], count, grey[16];
    for (uint32_t& p : grey) p = Argb(128, 255, 255, 255);  // white stored at luminance 128
    ImgDxtEncodeBlock(half, &count, grey, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
    Convert(GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, dest, 8, half, 16, {4, 4});
    ImgDxtDecodeBlock(pixels, dest, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    for (uint32_t p : pixels) {
        EXPECT_EQ(p >> 24, 255u);
        EXPECT_NEAR((double)(p & 0xFF), 128, 5);
    }
}

TEST(ImgDxtCopy, KeepingTheDxt1ColourTakesOnlyTransparency) {
    const uint32_t opaqueSource[2] = {0xF800 | 0x001Fu << 16, 0x0};
    // An opaque destination stays as it is.
    uint32_t dest[2] = {0x7777 | 0x1111u << 16, 0xE4E4E4E4};
    Convert(GR_FORMAT_DXT1, GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_RGB, dest, 8, opaqueSource, 8, {4, 4});
    EXPECT_EQ(dest[0], 0x7777u | 0x1111u << 16);
    EXPECT_EQ(dest[1], 0xE4E4E4E4u);
    // A three-colour destination becomes its smaller end, every texel index 0.
    dest[0] = 0x1111 | 0x7777u << 16;
    dest[1] = 0xE4E4E4E4;
    Convert(GR_FORMAT_DXT1, GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_RGB, dest, 8, opaqueSource, 8, {4, 4});
    EXPECT_EQ(dest[0], 0x1111u | 0x7777u << 16);
    EXPECT_EQ(dest[1], 0u);
    // A three-colour source marks its index-3 texels transparent.
    const uint32_t clearSource[2] = {0x001F | 0xF800u << 16, 0x000000C3};  // pixels 0 and 3
    dest[0] = 0x7777 | 0x1111u << 16;
    Convert(GR_FORMAT_DXT1, GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_RGB, dest, 8, clearSource, 8, {4, 4});
    EXPECT_EQ(dest[0], 0x1111u | 0x7777u << 16);
    EXPECT_EQ(dest[1], 0xC0u | 0x3u);
}

}  // namespace
