/*
 * Checks colour adjustment by building a matrix, running it over pixel bits in place and comparing
 * the result with known values. The tests start from an identity matrix, hand it to builder calls
 * that modify it, then pass it to Adjust, which presents the bits as an image of one level. Packed
 * formats are compared as raw bits, while block-compressed ones are decoded to ARGB 8888 before
 * and after, since their stored words may change without changing the picture's meaning. The last
 * test also reads coefficients directly: one row per colour channel, in the order blue, green,
 * red, with the added offset in column 3.
 */
#include "Engine/Gr/Img/ImgColorAdjust.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "ImgTestImages.h"

namespace {

ImgAdjMatrix Identity() {
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    return m;
}

void Adjust(std::vector<uint8_t>& bits, uint32_t format, Coord2u dims, const ImgAdjMatrix& m) {
    uint8_t* levels[1] = {bits.data()};
    ImgAdjApply(levels, format, dims, 1, &m);
}

// The source pitch counts 16 bytes per block across. Callers decode one 4x4 block, a single row of
// blocks, so the same pitch also serves DXT1, whose blocks take 8 bytes.
std::vector<uint32_t> Decode(const std::vector<uint8_t>& bits, uint32_t format, Coord2u dims) {
    std::vector<uint32_t> out(dims.x * dims.y);
    ImgBltFindConverter(GR_FORMAT_ARGB8888, format, 0)
        ->Blt((uint8_t*)out.data(), nullptr, nullptr, dims.x * 4, bits.data(), nullptr, (dims.x + 3) / 4 * 16, dims);
    return out;
}

struct FormatCase {
    uint32_t format;
    uint32_t clearMask;  // bits of each 16-bit value the format writes as 0
};
const FormatCase PACKED_FORMATS[] = {
    {GR_FORMAT_ARGB8888, 0}, {GR_FORMAT_XRGB8888, 0}, {GR_FORMAT_ARGB4444, 0}, {GR_FORMAT_ARGB1555, 0},
    {GR_FORMAT_RGB888, 0},   {GR_FORMAT_RGB565, 0},   {GR_FORMAT_RGB555, 0x8000}, {GR_FORMAT_AL88, 0},
    {GR_FORMAT_AL44, 0},     {GR_FORMAT_AL8, 0},      {GR_FORMAT_L8, 0},
};

// Every stored value survives widening, the identity and narrowing.
TEST(ImgColorAdjust, IdentityLeavesEveryPackedFormat) {
    CImgTestRandom random(3);
    for (const FormatCase& c : PACKED_FORMATS) {
        SCOPED_TRACE(c.format);
        uint32_t bytes = ImgFmtGetBitCount(c.format) / 8;
        std::vector<uint8_t> bits(8 * 8 * bytes);
        for (uint8_t& b : bits) b = (uint8_t)random.Next();
        // The mask acts as a flag here: a nonzero value clears bit 15 of each 16-bit pixel, whose
        // high byte sits at the odd index. With random data left in that bit, the comparison below
        // could not hold for RGB 555.
        if (c.clearMask) {
            for (size_t i = 1; i < bits.size(); i += 2) bits[i] &= 0x7F;
        }
        std::vector<uint8_t> before = bits;
        Adjust(bits, c.format, {8, 8}, Identity());
        EXPECT_EQ(bits, before);
    }
}

TEST(ImgColorAdjust, AppliesTheMatrixPerChannelWithAlphaKept) {
    struct PixelCase {
        const char* name;
        uint32_t format, before, want;
        ImgAdjMatrix matrix;
    };
    ImgAdjMatrix contrast0 = Identity(), redTimes2 = Identity(), scale0 = Identity(), huge = Identity();
    ImgAdjMatrixBrightnessContrast(0, 0, &contrast0);
    // The factors come in the order blue, green, red, so the 2 lands on red.
    ImgAdjMatrixScale(1, 1, 2, &redTimes2);
    ImgAdjMatrixScale(0, 0, 0, &scale0);
    // On 0xFF808080 this gives blue 128 x 30000 = 3840000, clamped to 255, green 128, and red
    // -3840000, clamped to 0, hence 0xFF0080FF.
    ImgAdjMatrixScale(30000, 1, -30000, &huge);  // products beyond 32 bits clamp
    const PixelCase cases[] = {
        {"contrast 0 gives 128", GR_FORMAT_ARGB8888, 0x12FF0040, 0x12808080, contrast0},
        {"contrast 0 on L 8", GR_FORMAT_L8, 0x07, 0x80, contrast0},
        {"red doubled clamps", GR_FORMAT_ARGB8888, 0x80FF0000, 0x80FF0000, redTimes2},
        {"red doubled", GR_FORMAT_ARGB8888, 0x80400000, 0x80800000, redTimes2},
        {"555 clears bit 15", GR_FORMAT_RGB555, 0xFC00, 0x7C00, Identity()},
        {"1555 keeps bit 15", GR_FORMAT_ARGB1555, 0xFC00, 0x8000, scale0},
        {"4444 keeps its alpha", GR_FORMAT_ARGB4444, 0x5FFF, 0x5000, scale0},
        {"L 8 255 stays", GR_FORMAT_L8, 0xFF, 0xFF, Identity()},
        {"AL 88 keeps its alpha", GR_FORMAT_AL88, 0x3377, 0x3380, contrast0},
        {"32-bit overflow clamps", GR_FORMAT_ARGB8888, 0xFF808080, 0xFF0080FF, huge},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t bytes = ImgFmtGetBitCount(c.format) / 8;
        std::vector<uint8_t> bits(4);
        ByteStoreLe32(bits.data(), c.before);
        Adjust(bits, c.format, {1, 1}, c.matrix);
        // Keeps the bytes of one pixel, 0xFFFF for a two-byte format. Four bytes get their mask
        // separately because shifting a 32-bit value by 32 is undefined.
        uint32_t got = ByteLoadLe32(bits.data()) & (bytes == 4 ? 0xFFFFFFFF : (1u << (8 * bytes)) - 1);
        EXPECT_EQ(got, c.want);
    }
}

// DXT endpoints are transformed; when they change order, ends and indices swap together,
// so every texel keeps showing the same end or blend.
TEST(ImgColorAdjust, DxtEndpointsKeepEveryTexelsMeaning) {
    ImgAdjMatrix invert = Identity();
    ImgAdjMatrixBrightnessContrast(0, -1, &invert);  // c -> 255 - c: the ends change order
    struct BlockCase {
        const char* name;
        uint32_t format;
        std::vector<uint32_t> words;
    };
    // In 0x2104F81F end 0 is the low half, 0xF81F, and end 1 is 0x2104. End 0 is the larger, which
    // selects four-colour mode in DXT1. Inverted they become 0x07E0 and 0xDEFB, now in the
    // opposite order, which would select three-colour mode if they were stored unswapped. The
    // second case starts from the reverse order. Each index byte 0xE4 holds 0, 1, 2, 3 from left
    // to right, so every row uses all four indices.
    const BlockCase cases[] = {
        {"four-colour", GR_FORMAT_DXT1, {0x2104F81F, 0xE4E4E4E4}},
        {"three-colour with holes", GR_FORMAT_DXT1, {0xF81F2104, 0xE4E4E4E4}},
        {"under explicit alpha", GR_FORMAT_DXT3, {0x76543210, 0xFEDCBA98, 0x2104F81F, 0xE4E4E4E4}},
        {"under interpolated alpha", GR_FORMAT_DXT5, {0x05FA10C0, 0x12345678, 0x2104F81F, 0xE4E4E4E4}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bits(4 * c.words.size());
        for (size_t w = 0; w < c.words.size(); ++w) ByteStoreLe32(&bits[4 * w], c.words[w]);
        std::vector<uint32_t> before = Decode(bits, c.format, {4, 4});
        Adjust(bits, c.format, {4, 4}, invert);
        std::vector<uint32_t> after = Decode(bits, c.format, {4, 4});
        if (c.format != GR_FORMAT_DXT1) {
            EXPECT_EQ(ByteLoadLe32(&bits[0]), c.words[0]);  // the alpha half is untouched
            EXPECT_EQ(ByteLoadLe32(&bits[4]), c.words[1]);
        }
        for (int k = 0; k < 16; ++k) {
            // Alpha must match exactly: index 3 of the three-colour block is the transparent one,
            // so indices swapped wrongly would move the holes.
            EXPECT_EQ(after[k] >> 24, before[k] >> 24) << k;
            // The inverted ends are exact in RGB 565, their blends within rounding.
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR((double)(after[k] >> shift & 0xFF), 255.0 - (before[k] >> shift & 0xFF), 2.0) << k;
        }
    }

    // Ends that become equal show end 0 everywhere.
    ImgAdjMatrix scale0 = Identity();
    // Both ends become black. DXT1 reads equal ends as three-colour mode, where index 3 is
    // transparent, so indices left as they were would open holes in an opaque block.
    ImgAdjMatrixScale(0, 0, 0, &scale0);
    std::vector<uint8_t> block(8);
    ByteStoreLe32(&block[0], 0x2104F81F);
    ByteStoreLe32(&block[4], 0xE4E4E4E4);
    Adjust(block, GR_FORMAT_DXT1, {4, 4}, scale0);
    EXPECT_EQ(ByteLoadLe32(&block[4]), 0u);
}

TEST(ImgColorAdjust, DxtlIsDecodedAdjustedAndEncoded) {
    std::vector<uint32_t> pixels = ImgTestPhoto(4, 4, 5);
    for (uint32_t& p : pixels) p |= 0xFF000000;
    std::vector<uint8_t> bits(16);
    ImgBltFindConverter(GR_FORMAT_DXTL, GR_FORMAT_ARGB8888, 0)
        ->Blt(bits.data(), nullptr, nullptr, 16, (const uint8_t*)pixels.data(), nullptr, 16, {4, 4});
    // The reference is the decoded block and not the photo, which keeps the loss of the first
    // encoding out of the comparison.
    std::vector<uint32_t> before = Decode(bits, GR_FORMAT_DXTL, {4, 4});
    ImgAdjMatrix half = Identity();
    ImgAdjMatrixScale(0.5f, 0.5f, 0.5f, &half);
    Adjust(bits, GR_FORMAT_DXTL, {4, 4}, half);
    std::vector<uint32_t> after = Decode(bits, GR_FORMAT_DXTL, {4, 4});
    std::vector<uint32_t> halved(16);
    // The mask removes the bit each channel receives from its upper neighbour, and clears alpha:
    // 0xFF030201 >> 1 is 0x7F818100, masked to 0x00010100.
    for (int k = 0; k < 16; ++k) halved[k] = (before[k] >> 1) & 0x7F7F7F;
    // The block is encoded again, so within the codec's error.
    EXPECT_LT(ImgTestRmse(after.data(), halved.data(), 16, false), 8.0);
}

TEST(ImgColorAdjust, BuildersComposeInOrder) {
    // Saturation 0 leaves the grey axis: every channel becomes the mean.
    ImgAdjMatrix grey = Identity();
    ImgAdjMatrixHueSaturationValue(0.0f, 0.0f, 1.0f, &grey);
    std::vector<uint8_t> bits(4);
    ByteStoreLe32(bits.data(), 0xFFC86432);  // 200, 100, 50
    Adjust(bits, GR_FORMAT_ARGB8888, {1, 1}, grey);
    // Bytes 0 to 2 are blue, green and red. The mean is 116.67, and the tolerance of 1 leaves room
    // for rounding to a byte.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(bits[i], (200 + 100 + 50) / 3.0, 1.0);

    // A hue turn of a full circle and value 1 leave colours; each builder acts after the
    // matrix it is given.
    ImgAdjMatrix turn = Identity();
    ImgAdjMatrixHueSaturationValue(6.2831853f, 1.0f, 1.0f, &turn);
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(turn.m[k][j], k == j ? 1.0 : 0.0, 1e-4);
    }
    // The same two builders in both orders: scaling first gives 2c + 128, while brightness first
    // gives 2(c + 128) = 2c + 256.
    ImgAdjMatrix m = Identity();
    ImgAdjMatrixScale(2, 2, 2, &m);
    ImgAdjMatrixBrightnessContrast(0.5f, 1.0f, &m);  // then + 128
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[0][3], 128.0f);
    ImgAdjMatrix n = Identity();
    ImgAdjMatrixBrightnessContrast(0.5f, 1.0f, &n);
    ImgAdjMatrixScale(2, 2, 2, &n);  // then x 2
    EXPECT_FLOAT_EQ(n.m[0][3], 256.0f);
    ImgAdjMatrix c = Identity();
    // Brightness per channel: 0, 0.5 and 1 become offsets of 0, 128 and 256.
    ImgAdjMatrixChannelBrightnessContrast(0, 0.5f, 1, 1, &c);
    EXPECT_FLOAT_EQ(c.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(c.m[1][3], 128.0f);
    EXPECT_FLOAT_EQ(c.m[2][3], 256.0f);
}

}  // namespace
