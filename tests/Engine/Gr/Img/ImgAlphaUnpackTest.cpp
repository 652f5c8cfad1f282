// Alpha unpacking of ARGB 8888 and DXT5 images, and the DXT5 alpha sampler.
#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgProcess.h"
#include "ImgTestImages.h"

namespace {

TEST(ImgAlphaUnpack, StretchesOneHalfOfTheAlphaRange) {
    struct AlphaCase {
        uint32_t before, lower, upper;  // alpha, then after key 1 and after key 0
    };
    const AlphaCase cases[] = {{0x7F, 0xFE, 0}, {0x80, 0xFF, 0}, {0xFF, 0xFF, 0xFE}, {0, 0, 0}, {0xC0, 0xFF, 0x80}};
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.before);
        for (uint32_t key : {1u, 0u}) {
            uint8_t pixel[4];
            ByteStoreLe32(pixel, c.before << 24 | 0x123456);
            uint8_t* levels[1] = {pixel};
            ImgUnpackApply(levels, GR_FORMAT_ARGB8888, {1, 1}, 1, key);
            EXPECT_EQ(ByteLoadLe32(pixel), (key ? c.lower : c.upper) << 24 | 0x123456);
        }
    }
}

TEST(ImgAlphaUnpack, Dxt5BlocksAreDecodedMappedAndEncodedAgain) {
    uint8_t blocks[32];
    // Block 0: first four bytes zero, yet later indices pick 255 (six-value index 7):
    // left as it is. Block 1: alphas 40 .. 250.
    uint32_t words[8] = {0, 0xFFFFFFFF, 0x12345678, 0x9ABCDEF0, 0, 0, 0x12345678, 0x9ABCDEF0};
    uint32_t alphas[16];
    for (int k = 0; k < 16; ++k) alphas[k] = (40 + 14 * k) << 24;
    ImgDxtEncodeAlphaBlock(&words[4], alphas);
    for (int w = 0; w < 8; ++w) ByteStoreLe32(blocks + 4 * w, words[w]);
    uint8_t* levels[1] = {blocks};
    ImgUnpackApply(levels, GR_FORMAT_DXT5, {8, 4}, 1, 1);
    for (int w = 0; w < 4; ++w) EXPECT_EQ(ByteLoadLe32(blocks + 4 * w), words[w]);
    EXPECT_EQ(ByteLoadLe32(blocks + 24), words[6]);  // colour half untouched
    EXPECT_EQ(ByteLoadLe32(blocks + 28), words[7]);
    uint32_t before[16] = {}, after[16] = {};
    ImgDxtDecodeAlphaBlock(before, &words[4]);
    uint32_t now[2] = {ByteLoadLe32(blocks + 16), ByteLoadLe32(blocks + 20)};
    ImgDxtDecodeAlphaBlock(after, now);
    for (int k = 0; k < 16; ++k) {
        uint32_t a = before[k] >> 24, want = a < 128 ? 2 * a : 255;
        EXPECT_NEAR((double)(after[k] >> 24), want, 20.0) << k;  // one more pass of the alpha coder
    }
}

// A DXT5 level of random blocks in eight-value order, where the sampler's arithmetic and
// the decoder's agree.
std::vector<uint8_t> EightValueBlocks(Coord2u dims, uint32_t seed) {
    CImgTestRandom random(seed);
    size_t blocks = (size_t)((dims.x + 3) / 4) * ((dims.y + 3) / 4);
    std::vector<uint8_t> bits(16 * blocks);
    for (uint8_t& b : bits) b = (uint8_t)random.Next();
    for (size_t i = 0; i < blocks; ++i) {
        uint8_t& a0 = bits[16 * i];
        uint8_t& a1 = bits[16 * i + 1];
        if (a0 <= a1) std::swap(a0, a1);
        if (a0 == a1) a0 = (uint8_t)(a1 + 1);
    }
    return bits;
}

// Every texel of levels whose width is no multiple of 4: the block is found with whole
// rows of blocks, ceil(width / 4) of them.
TEST(ImgSample, ReadsTheAlphaTheDecoderGives) {
    for (Coord2u dims : {Coord2u{6, 8}, Coord2u{5, 5}, Coord2u{8, 4}, Coord2u{1, 1}}) {
        SCOPED_TRACE(testing::Message() << dims.x << " x " << dims.y);
        std::vector<uint8_t> bits = EightValueBlocks(dims, dims.x * 31 + dims.y);
        std::vector<uint32_t> decoded(dims.x * dims.y);
        ImgBltFindConverter(GR_FORMAT_ARGB8888, GR_FORMAT_DXT5, 0)
            ->Blt((uint8_t*)decoded.data(), nullptr, nullptr, dims.x * 4, bits.data(), nullptr, (dims.x + 3) / 4 * 16, dims);
        for (uint32_t y = 0; y < dims.y; ++y) {
            for (uint32_t x = 0; x < dims.x; ++x) {
                float u = dims.x > 1 ? (x + 0.25f) / (dims.x - 1) : 0, v = dims.y > 1 ? (y + 0.25f) / (dims.y - 1) : 0;
                if (u > 1) u = 1;
                if (v > 1) v = 1;
                EXPECT_EQ(ImgSampleAlpha(bits.data(), GR_FORMAT_DXT5, dims, u, v), decoded[y * dims.x + x] >> 24)
                    << x << ", " << y;
            }
        }
    }
}

TEST(ImgSample, RoundsSixValueAlphaUpward) {
    // Ends 0 and 2, texel 0 index 2: (4 x 0 + 1 x 2 + 3) / 5 = 1 (the decoder gives 0).
    uint8_t block[16] = {0, 2, 2};
    EXPECT_EQ(ImgSampleAlpha(block, GR_FORMAT_DXT5, {4, 4}, 0, 0), 1u);
    // uv (1, 1) of a 256 x 256 level is texel (255, 255), the last of the last block.
    std::vector<uint8_t> level(64 * 64 * 16);
    level[level.size() - 16] = 77;  // a0, texel 15 index 0
    EXPECT_EQ(ImgSampleAlpha(level.data(), GR_FORMAT_DXT5, {256, 256}, 1, 1), 77u);
    EXPECT_EQ(ImgSampleAlpha(level.data(), GR_FORMAT_DXT5, {256, 256}, 0, 0), 0u);
}

TEST(ImgSampleDeathTest, ChecksItsArguments) {
    uint8_t block[16] = {};
    EXPECT_DEATH(ImgSampleAlpha(block, GR_FORMAT_DXT3, {4, 4}, 0, 0), "format == GR_FORMAT_DXT5");
    EXPECT_DEATH(ImgSampleAlpha(block, GR_FORMAT_DXT5, {4, 4}, 1.5f, 0), "u >= 0");
    EXPECT_DEATH(ImgSampleAlpha(nullptr, GR_FORMAT_DXT5, {4, 4}, 0, 0), "Assertion: bits\n");
}

}  // namespace
