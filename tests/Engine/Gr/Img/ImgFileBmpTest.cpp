#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "ImgFileTestSupport.h"
#include "ImgTestImages.h"
#include "support/ByteWriter.h"

namespace {

// A BMP file with a 40-byte information header, `palette` entries after it, then `pixels`.
std::vector<uint8_t> BmpFile(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                             const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels) {
    uint32_t offset = 54 + 4 * (uint32_t)palette.size();
    uint32_t size = offset + (uint32_t)pixels.size();
    CByteWriter b;
    b.Text("BM").U32(size).U32(0).U32(offset);
    b.U32(40).U32((uint32_t)width).U32((uint32_t)height).U16(1).U16(bits).U32(compression);
    b.U32((uint32_t)pixels.size()).U32(0).U32(0).U32((uint32_t)palette.size()).U32(0);
    for (uint32_t p : palette) b.U32(p);
    b.Bytes(pixels.data(), pixels.size());
    return b.Vec();
}

struct RleCase {
    const char* name;
    Coord2u dims;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> level;  // top row first
};

const RleCase RLE_CASES[] = {
    // A run fills the bottom row; the 9 that follows lands on the next row's first texel;
    // the end-of-line after a full row opens the next row without an empty one; a second
    // end-of-line at the start of the open row fills it with 255; the end of the bitmap
    // fills what is left.
    {"rows and ends of lines",
     {4, 3},
     {4, 1, 1, 9, 0, 0, 0, 0, 2, 7, 0, 1},
     {7, 7, 255, 255, 255, 255, 255, 255, 1, 1, 1, 1}},
    {"absolute run of three with its padding byte", {4, 1}, {0, 3, 5, 6, 7, 0, 1, 8, 0, 1}, {5, 6, 7, 8}},
    {"delta writes index 0", {4, 1}, {1, 3, 0, 2, 2, 0, 1, 4, 0, 1}, {3, 0, 0, 4}},
    // The data ends: what follows reads as zeros, that is ends of lines.
    {"data ending early", {4, 2}, {2, 6}, {255, 255, 255, 255, 6, 6, 255, 255}},
    {"run longer than the image", {4, 2}, {255, 1}, {255, 255, 255, 255, 1, 1, 1, 1}},
    {"delta past the image", {2, 2}, {0, 2, 255, 255}, {255, 255, 0, 0}},
};

TEST(ImgBmp, DecodesRunLengthRowsAsTheCodesSay) {
    for (const RleCase& c : RLE_CASES) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = BmpFile((int32_t)c.dims.x, (int32_t)c.dims.y, 8, 1, {0x102030, 0x405060}, c.stream);
        ImgTestRead r;
        auto image = ImgTestReadFile(file, ImgBmpProbe, ImgBmpRead, &r);
        ASSERT_TRUE(image);
        EXPECT_EQ(r.format, GR_FORMAT_P8);
        EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + c.level.size()), c.level);
        // Two entries given, the rest opaque black.
        EXPECT_EQ(image->Palette()[0], 0xFF102030u);
        EXPECT_EQ(image->Palette()[1], 0xFF405060u);
        EXPECT_EQ(image->Palette()[2], 0xFF000000u);
    }
}

TEST(ImgBmp, ReadsRowsBottomUpOrTopDown) {
    // 24 bits, 1 x 2: each row 3 bytes padded to 4.
    const std::vector<uint8_t> rows = {1, 2, 3, 0, 4, 5, 6, 0};
    for (int32_t height : {2, -2}) {
        SCOPED_TRACE(height);
        ImgTestRead r;
        auto image = ImgTestReadFile(BmpFile(1, height, 24, 0, {}, rows), ImgBmpProbe, ImgBmpRead, &r);
        ASSERT_TRUE(image);
        EXPECT_EQ(r.dims.y, 2u);
        std::vector<uint8_t> want = height > 0 ? std::vector<uint8_t>{4, 5, 6, 1, 2, 3}
                                               : std::vector<uint8_t>{1, 2, 3, 4, 5, 6};
        EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 6), want);
    }
}

TEST(ImgBmp, ReadsPlainThirtyTwoBitsAsRgb888) {
    ImgTestRead r;
    auto image = ImgTestReadFile(BmpFile(2, 1, 32, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8}), ImgBmpProbe, ImgBmpRead, &r);
    ASSERT_TRUE(image);
    EXPECT_EQ(r.format, GR_FORMAT_RGB888);
    EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 6), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
}

TEST(ImgBmp, ReadsBitFieldsAsTheFormatOfTheirMasks) {
    // A 56-byte header with an alpha mask: ARGB 8888.
    CByteWriter b;
    b.Text("BM").U32(14 + 56 + 4).U32(0).U32(14 + 56);
    b.U32(56).U32(1).U32(1).U16(1).U16(32).U32(3).U32(4).U32(0).U32(0).U32(0).U32(0);
    b.U32(0xFF0000).U32(0xFF00).U32(0xFF).U32(0xFF000000);
    b.U8(1).U8(2).U8(3).U8(4);
    ImgTestRead r;
    auto image = ImgTestReadFile(b.Vec(), ImgBmpProbe, ImgBmpRead, &r);
    ASSERT_TRUE(image);
    EXPECT_EQ(r.format, GR_FORMAT_ARGB8888);
    EXPECT_EQ(ByteLoadLe32(image->Level()), 0x04030201u);
}

TEST(ImgBmp, RunLengthWriterUsesRunsWhereTheyAreShorter) {
    const Coord2u dims = {256, 256};
    CTestImage flat(GR_FORMAT_P8, dims);
    memset(flat.Level(), 42, 256 * 256);
    for (uint32_t i = 0; i < 256; ++i) flat.Palette()[i] = 0xFF000000 | i * 0x010101;
    Array<uint8_t> out;
    ASSERT_TRUE(ImgBmpWriteRle(flat.Bits(), flat.Palette(), GR_FORMAT_P8, dims, 1, &out));
    std::vector<uint8_t> file = ImgTestBytes(out);
    // Each row: a run of 255, a run of 1 for the last texel, the end of the line; the last
    // row ends the bitmap instead.
    ASSERT_EQ(file.size(), 1078u + 256 * 6);
    EXPECT_EQ(ByteLoadLe32(file.data() + 10), 1078u);
    EXPECT_EQ(ByteLoadLe32(file.data() + 30), 1u);
    EXPECT_EQ(ByteLoadLe32(file.data() + 34), 256u * 6);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 1078, file.begin() + 1084),
              (std::vector<uint8_t>{255, 42, 1, 42, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 6, file.end()), (std::vector<uint8_t>{255, 42, 1, 42, 0, 1}));
    ImgTestRead r;
    auto back = ImgTestReadFile(file, ImgBmpProbe, ImgBmpRead, &r);
    ASSERT_TRUE(back);
    EXPECT_EQ(0, memcmp(back->Level(), flat.Level(), 256 * 256));
    EXPECT_EQ(back->Palette()[200], 0xFFC8C8C8u);

    // Noise is longer coded than plain: the file stays plain.
    CTestImage noise(GR_FORMAT_P8, {64, 16});
    CImgTestRandom random(3);
    for (uint32_t i = 0; i < 64 * 16; ++i) noise.Level()[i] = (uint8_t)random.Next();
    ASSERT_TRUE(ImgBmpWriteRle(noise.Bits(), flat.Palette(), GR_FORMAT_P8, {64, 16}, 1, &out));
    file = ImgTestBytes(out);
    EXPECT_EQ(file.size(), 1080u + 64 * 16);
    EXPECT_EQ(ByteLoadLe32(file.data() + 30), 0u);
    EXPECT_EQ(ByteLoadLe16(file.data() + 1078), 0u);  // the gap before the rows stays zero
}

TEST(ImgBmp, RunLengthWriterRoundTripsMixedRows) {
    // Literal stretches of every length around the limits of the coder: fewer than three
    // texels become runs of one, longer ones absolute blocks (padded when odd), and runs
    // of four or more end them.
    const Coord2u dims = {300, 8};
    CTestImage image(GR_FORMAT_P8, dims);
    CImgTestRandom random(11);
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x;) {
            uint32_t length = 1 + random.Below(y < 4 ? 6 : 300);
            uint8_t v = (uint8_t)random.Next();
            bool run = random.Below(2);
            for (uint32_t k = 0; k < length && x < dims.x; ++k, ++x)
                image.Level()[y * dims.x + x] = run ? v : (uint8_t)random.Next();
        }
    }
    for (uint32_t i = 0; i < 256; ++i) image.Palette()[i] = 0xFF000000 | i;
    Array<uint8_t> out;
    ASSERT_TRUE(ImgBmpWriteRle(image.Bits(), image.Palette(), GR_FORMAT_P8, dims, 1, &out));
    std::vector<uint8_t> file = ImgTestBytes(out);
    EXPECT_EQ(ByteLoadLe32(file.data() + 30), 1u);
    ImgTestRead r;
    auto back = ImgTestReadFile(file, ImgBmpProbe, ImgBmpRead, &r);
    ASSERT_TRUE(back);
    EXPECT_EQ(0, memcmp(back->Level(), image.Level(), dims.x * dims.y));
}

}  // namespace
