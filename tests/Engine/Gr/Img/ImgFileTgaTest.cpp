/*
 * Builds small TGA files byte by byte in memory, has them probed and read, and compares the
 * decoded level, format and palette with literal values. The header tests vary one thing at a
 * time: row and column order, run-length packets, and colour maps. The last test goes the other
 * way and needs no literal file: it writes an image, reads the bytes back and expects the same
 * format, texels and palette.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/Img/ImgFile.h"
#include "ImgFileTestSupport.h"
#include "support/ByteWriter.h"

namespace {

// An 8-bit greyscale TGA header (type 3, or 11 coded) of w x h with a descriptor.
CByteWriter TgaGrey(uint16_t w, uint16_t h, bool coded, uint8_t descriptor) {
    CByteWriter b;
    // The single U32 covers both 16-bit origin fields, which brings the header to 18 bytes. No id
    // and no colour map are declared, so pixel data follows at once.
    b.U8(0).U8(0).U8(coded ? 11 : 3).U16(0).U16(0).U8(0).U32(0).U16(w).U16(h).U8(8).U8(descriptor);
    return b;
}

std::vector<uint8_t> Footer() {
    CByteWriter b;
    // Two zero offsets, the 17-character signature and a closing zero: 8 + 17 + 1 = 26 bytes, the
    // length the packet test appends.
    b.U32(0).U32(0).Text("TRUEVISION-XFILE.").U8(0);
    return b.Vec();
}

TEST(ImgTga, DescriptorSetsRowAndColumnOrder) {
    struct Case {
        uint8_t descriptor;
        std::vector<uint8_t> level;  // of the stored texels 1, 2, 3, 4
    };
    // Bit 0x20 puts the first stored row at the top, and bit 0x10 stores each row from right to
    // left. With 0x10 alone, 1, 2 is the bottom row reading 2, 1 and 3, 4 the top row reading 4,
    // 3, hence 4, 3, 2, 1.
    const Case cases[] = {
        {0x00, {3, 4, 1, 2}},  // first stored row at the bottom
        {0x20, {1, 2, 3, 4}},
        {0x10, {4, 3, 2, 1}},
        {0x30, {2, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        CByteWriter b = TgaGrey(2, 2, false, c.descriptor);
        b.U8(1).U8(2).U8(3).U8(4);
        ImgTestRead r;
        auto image = ImgTestReadFile(b.Vec(), ImgTgaProbe, ImgTgaRead, &r);
        // ASSERT and not EXPECT, because the lines below dereference the image.
        ASSERT_TRUE(image);
        EXPECT_EQ(r.format, GR_FORMAT_L8);
        EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 4), c.level);
    }
}

TEST(ImgTga, PacketsStopAtTheImageAndTheData) {
    // 3 x 2, rows from the top (descriptor 0x20) so the level reads in file order.
    struct Case {
        const char* name;
        std::vector<uint8_t> packets;
        bool footer;
        std::vector<uint8_t> level;
    };
    // A packet's top bit marks a run, and its low seven bits hold the count less one: 0x85 repeats
    // one pixel 6 times, 0x01 copies 2 raw pixels, and 0xFF asks for 128 where only 6 fit. Texels
    // that the data never reaches are expected to be zero, and short data still gives an image.
    const Case cases[] = {
        {"a run across the row end", {0x85, 7}, false, {7, 7, 7, 7, 7, 7}},
        {"a run longer than the image", {0xFF, 7}, false, {7, 7, 7, 7, 7, 7}},
        {"raw then run", {0x01, 5, 6, 0x83, 9}, false, {5, 6, 9, 9, 9, 9}},
        {"data ending early", {0x01, 5, 6}, false, {5, 6, 0, 0, 0, 0}},
        {"raw packet longer than the data", {0x09, 1, 2, 3}, false, {1, 2, 3, 0, 0, 0}},
        {"run without its pixel", {0x01, 5, 6, 0x80}, false, {5, 6, 0, 0, 0, 0}},
        {"pixels end at the footer", {0x09, 1, 2}, true, {1, 2, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CByteWriter b = TgaGrey(3, 2, true, 0x20);
        b.Bytes(c.packets.data(), c.packets.size());
        // The temporary vector lives until the end of the statement, so its pointer holds for the
        // call.
        if (c.footer) b.Bytes(Footer().data(), 26);
        ImgTestRead r;
        auto image = ImgTestReadFile(b.Vec(), ImgTgaProbe, ImgTgaRead, &r);
        ASSERT_TRUE(image);
        EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 6), c.level);
    }
}

TEST(ImgTga, TrueColourPixelsFollowAColourMap) {
    // Type 2 with a map of two 24-bit entries before the pixel.
    CByteWriter b;
    // The map is declared although true-colour pixels don't index it. Its 2 x 3 bytes still have
    // to be skipped; a reader that ignored them would return 0xAA for the pixel.
    b.U8(0).U8(1).U8(2).U16(0).U16(2).U8(24).U32(0).U16(1).U16(1).U8(24).U8(0);
    b.U8(0xAA).U8(0xAA).U8(0xAA).U8(0xBB).U8(0xBB).U8(0xBB);
    b.U8(1).U8(2).U8(3);
    ImgTestRead r;
    auto image = ImgTestReadFile(b.Vec(), ImgTgaProbe, ImgTgaRead, &r);
    ASSERT_TRUE(image);
    EXPECT_EQ(r.format, GR_FORMAT_RGB888);
    EXPECT_EQ(std::vector<uint8_t>(image->Level(), image->Level() + 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ImgTga, MapEntriesWidenToArgb) {
    struct Case {
        uint8_t bits;
        std::vector<uint8_t> entries;  // two entries, placed at 2 and 3
        uint32_t want[2];
    };
    // Entries are little-endian: 0x00, 0x7C is 0x7C00, full red with bit 15 clear, and 0xE0, 0x83
    // is 0x83E0, full green with it set. At 15 bits both come out opaque, at 16 bits only the
    // second does. The 24-bit entry 1, 2, 3 is blue, green, red, giving 0xFF030201.
    const Case cases[] = {
        {15, {0x00, 0x7C, 0xE0, 0x83}, {0xFFFF0000, 0xFF00FF00}},
        {16, {0x00, 0x7C, 0xE0, 0x83}, {0x00FF0000, 0xFF00FF00}},  // bit 15 is alpha
        {24, {1, 2, 3, 4, 5, 6}, {0xFF030201, 0xFF060504}},
        {32, {1, 2, 3, 4, 5, 6, 7, 8}, {0x04030201, 0x08070605}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        CByteWriter b;
        // The map starts at index 2 and holds two entries, so palette slots 0, 1 and 4 onwards get
        // no colour from the file.
        b.U8(0).U8(1).U8(1).U16(2).U16(2).U8(c.bits).U32(0).U16(1).U16(1).U8(8).U8(0);
        b.Bytes(c.entries.data(), c.entries.size()).U8(3);
        ImgTestRead r;
        auto image = ImgTestReadFile(b.Vec(), ImgTgaProbe, ImgTgaRead, &r);
        ASSERT_TRUE(image);
        EXPECT_EQ(r.format, GR_FORMAT_P8);
        EXPECT_EQ(image->Level()[0], 3);
        EXPECT_EQ(image->Palette()[0], 0xFF000000u);  // before the map
        EXPECT_EQ(image->Palette()[2], c.want[0]);
        EXPECT_EQ(image->Palette()[3], c.want[1]);
        EXPECT_EQ(image->Palette()[4], 0xFF000000u);  // after it
    }
}

TEST(ImgTga, WrittenFilesReadBack) {
    // Plain and coded, with and without a map.
    const Coord2u dims = {9, 4};
    for (uint32_t format : {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB1555, GR_FORMAT_RGB888, GR_FORMAT_RGB555,
                            GR_FORMAT_L8, GR_FORMAT_A8, GR_FORMAT_P8}) {
        for (bool flat : {false, true}) {
            SCOPED_TRACE(format * 10 + flat);
            CTestImage image(format, dims);
            // Despite its name, bpp counts bytes per pixel, which suits the grouping below: at 4
            // bytes, i / 4 / 4 keeps bytes 0 to 15 equal.
            uint32_t bytes = image.LevelBytes(), bpp = ImgFmtGetBitCount(format) / 8;
            // Flat: groups of four equal texels, which code shorter; else no two alike.
            for (uint32_t i = 0; i < bytes; ++i) image.Level()[i] = (uint8_t)(flat ? i / bpp / 4 : i * 37);
            if (image.Palette()) {
                // For the highest indices the product passes 24 bits, but the OR keeps alpha at
                // 0xFF.
                for (uint32_t i = 0; i < 256; ++i) image.Palette()[i] = 0xFF000000 | i * 0x10203;
            }
            Array<uint8_t> out;
            ASSERT_TRUE(ImgTgaWrite(image.Bits(), image.Palette(), format, dims, 1, &out));
            std::vector<uint8_t> file = ImgTestBytes(out);
            // Byte 2 is the image type, and bit 8 separates coded from plain, as in 11 against 3.
            // Only the flat images are expected to come out coded.
            EXPECT_EQ((file[2] & 8) != 0, flat);
            ImgTestRead r;
            auto back = ImgTestReadFile(file, ImgTgaProbe, ImgTgaRead, &r);
            ASSERT_TRUE(back);
            EXPECT_EQ(r.format, format);
            EXPECT_EQ(0, memcmp(back->Level(), image.Level(), bytes));
            if (image.Palette()) {
                EXPECT_EQ(0, memcmp(back->Palette(), image.Palette(), 1024));
            }
        }
    }
}

}  // namespace
