#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "ImgFileTestSupport.h"
#include "ImgTestImages.h"
#include "support/ByteWriter.h"

namespace {

// A PCX header of w x h, then coded bytes.
std::vector<uint8_t> PcxFile(uint16_t w, uint16_t h, uint8_t planes, uint16_t paletteInfo,
                             const std::vector<uint8_t>& coded) {
    CByteWriter b;
    b.U8(10).U8(5).U8(1).U8(8).U16(0).U16(0).U16(w - 1).U16(h - 1).U16(72).U16(72).Fill(0, 48);
    b.U8(0).U8(planes).U16(w).U16(paletteInfo).Fill(0, 58);
    b.Bytes(coded.data(), coded.size());
    return b.Vec();
}

TEST(ImgPcx, RunsEndWithTheirScanLine) {
    // A run of 3 in a line of 2 drops its third byte; the next line starts afresh.
    ImgTestRead r;
    auto image = ImgTestReadFile(PcxFile(2, 2, 1, 2, {0xC3, 9, 1, 2}), ImgPcxProbe, ImgPcxRead, &r);
    ASSERT_TRUE(image);
    EXPECT_EQ(r.format, GR_FORMAT_L8);
    EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 4), (std::vector<uint8_t>{9, 9, 1, 2}));
}

TEST(ImgPcx, PlanesFillRedGreenBlue) {
    // Each line holds the red plane, then green, then blue.
    ImgTestRead r;
    auto image = ImgTestReadFile(PcxFile(1, 2, 3, 1, {30, 20, 10, 1, 2, 3}), ImgPcxProbe, ImgPcxRead, &r);
    ASSERT_TRUE(image);
    EXPECT_EQ(r.format, GR_FORMAT_RGB888);
    EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 6), (std::vector<uint8_t>{10, 20, 30, 3, 2, 1}));
}

TEST(ImgPcx, BytesPastTheDataReadAsZero) {
    // The second line's run has no byte to repeat, and nothing follows it.
    ImgTestRead r;
    auto image = ImgTestReadFile(PcxFile(2, 2, 1, 2, {0xC2, 5, 0xC1}), ImgPcxProbe, ImgPcxRead, &r);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 4), (std::vector<uint8_t>{5, 5, 0, 0}));
}

TEST(ImgDcx, PagesAreTheMipLevels) {
    const Coord2u dims = {64, 16};
    CTestImage image(GR_FORMAT_RGB888, dims);
    ASSERT_EQ(ImgCalcLevelCount(dims), 7u);
    CImgTestRandom random(4);
    for (uint32_t l = 0; l < 7; ++l) {
        for (uint32_t i = 0; i < image.LevelBytes(l); ++i) image.Level(l)[i] = (uint8_t)(random.Below(3) * 100);
    }
    Array<uint8_t> out;
    ASSERT_TRUE(ImgDcxWrite(image.Bits(), nullptr, GR_FORMAT_RGB888, dims, 7, &out));
    std::vector<uint8_t> file = ImgTestBytes(out);
    EXPECT_EQ(ByteLoadLe32(file.data()), 0x3ADE68B1u);
    EXPECT_EQ(ByteLoadLe32(file.data() + 4), 4u + 7 * 4 + 4);
    EXPECT_EQ(ByteLoadLe32(file.data() + 4 + 7 * 4), 0u);
    const Coord2u pages[7] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (uint32_t k = 0; k < 7; ++k) {
        const uint8_t* page = file.data() + ByteLoadLe32(file.data() + 4 + 4 * k);
        EXPECT_EQ(ByteLoadLe16(page + 8) + 1u, pages[k].x) << k;
        EXPECT_EQ(ByteLoadLe16(page + 10) + 1u, pages[k].y) << k;
    }
    ImgTestRead r;
    auto back = ImgTestReadFile(file, ImgDcxProbe, ImgDcxRead, &r);
    ASSERT_TRUE(back);
    EXPECT_EQ(r.levels, 7u);
    for (uint32_t l = 0; l < 7; ++l) EXPECT_EQ(0, memcmp(back->Level(l), image.Level(l), image.LevelBytes(l))) << l;
}

TEST(ImgDcx, AFullTableHasNoEndEntry) {
    // 1024 pages of 1 x 1: the table fills 1024 entries and the first page follows it; the
    // probe reads no 1025th offset and reports the one level the dims allow.
    CTestImage image(GR_FORMAT_L8, {1, 1});
    image.Level()[0] = 77;
    std::vector<uint8_t*> levels(IMG_DCX_MAX_PAGES, image.Level());
    Array<uint8_t> out;
    ASSERT_TRUE(ImgDcxWrite(levels.data(), nullptr, GR_FORMAT_L8, {1, 1}, IMG_DCX_MAX_PAGES, &out));
    std::vector<uint8_t> file = ImgTestBytes(out);
    EXPECT_EQ(ByteLoadLe32(file.data() + 4), 4u + 4 * 1024);
    EXPECT_EQ(file[4 + 4 * 1024], 10);  // the first page's header
    ImgTestRead r;
    auto back = ImgTestReadFile(file, ImgDcxProbe, ImgDcxRead, &r);
    ASSERT_TRUE(back);
    EXPECT_EQ(r.levels, 1u);
    EXPECT_EQ(back->Level()[0], 77);
    EXPECT_FALSE(ImgDcxWrite(levels.data(), nullptr, GR_FORMAT_L8, {1, 1}, IMG_DCX_MAX_PAGES + 1, &out));
}

}  // namespace
