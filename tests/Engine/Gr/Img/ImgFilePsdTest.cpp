/*
 * Puts PSD files together byte by byte and checks how the reader unpacks their channel planes,
 * run-length rows and palette, then reads back what the writer makes. PsdFile writes a one-row
 * file from the given channel count, mode and data, so a test can state the image data literally.
 * Damage inside the image data has to get past the probe and fail in the read, which is why the
 * tests look at both results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/Img/ImgFile.h"
#include "ImgFileTestSupport.h"
#include "ImgTestImages.h"

namespace {

// A PSD file of w x 1 (big-endian fields), no colour mode data unless given, the empty
// sections, then compression and image data.
std::vector<uint8_t> PsdFile(uint16_t channels, uint32_t w, uint16_t mode, uint16_t compression,
                             const std::vector<uint8_t>& data, const std::vector<uint8_t>& colorMode = {}) {
    std::vector<uint8_t> f;
    // Appends the low `bytes` bytes of v, highest first: be(768, 4) gives 0, 0, 3, 0.
    auto be = [&](uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) f.push_back((uint8_t)(v >> (8 * i)));
    };
    f.insert(f.end(), {'8', 'B', 'P', 'S'});
    be(1, 2);
    be(0, 6);
    be(channels, 2);
    // Height stands before width, the other way round from the parameters of most calls here.
    be(1, 4);  // height
    be(w, 4);
    be(8, 2);
    be(mode, 2);
    // The length is written even when there is no colour mode data, since the reader finds the
    // next section by it.
    be((uint32_t)colorMode.size(), 4);
    f.insert(f.end(), colorMode.begin(), colorMode.end());
    // Two zero lengths stand for the image resources and the layer section.
    be(0, 4);
    be(0, 4);
    be(compression, 2);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

TEST(ImgPsd, ReadsTheFirstFourOfFiveCodedChannels) {
    // Row byte counts of all five channels, then their rows: a literal pair, a repeat, a
    // skipped header 128 before a literal pair, a repeat, and the fifth channel unused.
    std::vector<uint8_t> data = {0, 3, 0, 2, 0, 4, 0, 2, 0, 2};
    // A header n below 128 copies the next n + 1 bytes, and one above 128 repeats the next byte
    // 257 - n times. So 0x01 copies two bytes and 0xFF repeats one twice, each filling the width
    // of 2. The skipped 0x80 still counts towards its row, which is why the third count is 4.
    data.insert(data.end(), {0x01, 10, 11, 0xFF, 20, 0x80, 0x01, 30, 31, 0xFF, 40, 0xFF, 99});
    ImgTestRead r;
    auto image = ImgTestReadFile(PsdFile(5, 2, 3, 1, data), ImgPsdProbe, ImgPsdRead, &r);
    ASSERT_TRUE(image);
    EXPECT_EQ(r.format, GR_FORMAT_ARGB8888);
    // Red, green, blue into the blue-first pixel, the fourth channel as alpha.
    EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 8),
              (std::vector<uint8_t>{30, 20, 10, 40, 31, 20, 11, 40}));
}

// Each row has to yield exactly its width of 2 and use up exactly its byte count. 0xFE repeats 257
// - 254 = 3 times, one too many, and 0x05 asks for six literals where two remain.
TEST(ImgPsd, RowsThatDoNotMakeTheirWidthFailTheRead) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"row count too short", {0, 2, 0x01, 10, 11}},
        {"bytes left after the row", {0, 4, 0x01, 10, 11, 0x00}},
        {"a repeat past the row", {0, 2, 0xFE, 10}},
        {"a literal past the data", {0, 3, 0x05, 10, 11}},
        {"row table past the data", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImgTestRead r;
        EXPECT_FALSE(ImgTestReadFile(PsdFile(1, 2, 1, 1, c.data), ImgPsdProbe, ImgPsdRead, &r));
        // The headers are sound, so the probe accepts the file and the refusal must come from the
        // reader.
        EXPECT_TRUE(r.probed);
    }
}

// The planes follow one another, so 5, 6 is the grey channel and 7, 8 the second one, which is
// left out.
TEST(ImgPsd, GreyscaleReadsItsFirstChannel) {
    ImgTestRead r;
    auto image = ImgTestReadFile(PsdFile(2, 2, 1, 0, {5, 6, 7, 8}), ImgPsdProbe, ImgPsdRead, &r);
    ASSERT_TRUE(image);
    EXPECT_EQ(r.format, GR_FORMAT_L8);
    EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 2), (std::vector<uint8_t>{5, 6}));
}

TEST(ImgPsd, IndexedNeedsItsPalette) {
    // The map holds 256 reds, then 256 greens, then 256 blues, so entry 7 is spread over offsets
    // 7, 263 and 519. The file has no alpha for it, and the reader supplies 0xFF.
    std::vector<uint8_t> map(768);
    map[7] = 0x11;
    map[256 + 7] = 0x22;
    map[512 + 7] = 0x33;
    ImgTestRead r;
    auto image = ImgTestReadFile(PsdFile(1, 1, 2, 0, {7}, map), ImgPsdProbe, ImgPsdRead, &r);
    ASSERT_TRUE(image);
    EXPECT_EQ(r.format, GR_FORMAT_P8);
    EXPECT_EQ(image->Palette()[7], 0xFF112233u);
    // A map of 700 bytes cannot hold three runs of 256, so no image may come back.
    EXPECT_FALSE(ImgTestReadFile(PsdFile(1, 1, 2, 0, {7}, std::vector<uint8_t>(700)), ImgPsdProbe, ImgPsdRead, &r));
}

TEST(ImgPsd, WrittenFilesReadBack) {
    const Coord2u dims = {7, 3};
    for (uint32_t format : {GR_FORMAT_ARGB8888, GR_FORMAT_RGB888, GR_FORMAT_L8, GR_FORMAT_P8}) {
        SCOPED_TRACE(format);
        CTestImage image(format, dims);
        CImgTestRandom random(format);
        for (uint32_t i = 0; i < image.LevelBytes(); ++i) image.Level()[i] = (uint8_t)random.Next();
        if (image.Palette()) {
            // Palette alpha is forced to 255 because the file stores only three bytes per entry.
            // Any other alpha would be lost and the comparison below would fail.
            for (uint32_t i = 0; i < 256; ++i) image.Palette()[i] = random.Next() | 0xFF000000;
        }
        Array<uint8_t> out;
        ASSERT_TRUE(ImgPsdWrite(image.Bits(), image.Palette(), format, dims, 1, &out));
        ImgTestRead r;
        auto back = ImgTestReadFile(ImgTestBytes(out), ImgPsdProbe, ImgPsdRead, &r);
        ASSERT_TRUE(back);
        EXPECT_EQ(r.format, format);
        EXPECT_EQ(0, memcmp(back->Level(), image.Level(), image.LevelBytes()));  // alpha per texel too
        if (image.Palette()) {
            EXPECT_EQ(0, memcmp(back->Palette(), image.Palette(), 1024));
        }
    }
}

}  // namespace
