#include "Engine/Gr/GrImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileTex.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgRegistry.h"
#include "support/ByteWriter.h"
#include "support/TempDir.h"

namespace {

// An image of the library that frees itself.
struct Image {
    Image(uint32_t format, Coord2u dims, uint32_t levels = 0) : bits(GrImageAlloc(format, dims, levels, &palette)) {}
    ~Image() { GrImageFree(bits); }
    uint32_t* palette = nullptr;  // before bits: their allocation sets it
    uint8_t** bits;
};

std::vector<uint8_t> Write(const char16_t* name, const Image& image, uint32_t format, Coord2u dims,
                           uint32_t levels = 1) {
    Array<uint8_t> out;
    EXPECT_TRUE(GrImageWriteMemory(&out, name, image.bits, image.palette, format, dims, levels));
    return {out.Ptr(), out.Ptr() + out.Count()};
}

void Fill(const Image& image, uint32_t format, Coord2u dims, uint32_t levels, uint8_t seed) {
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t bytes = ImgCalcFormatLevelSize(format, dims, l);
        for (uint32_t i = 0; i < bytes; ++i) image.bits[l][i] = (uint8_t)(seed + i * 7 + l);
    }
    if (image.palette) {
        for (uint32_t i = 0; i < 256; ++i) image.palette[i] = 0xFF000000 | i * 0x010203;
    }
}

// --- Reading -------------------------------------------------------------------------------

struct KindCase {
    const char16_t* name;
    uint32_t format;
    Coord2u dims;
    uint32_t levels;
};
const KindCase KIND_CASES[] = {
    {u"a.atex", GR_FORMAT_DXT5, {16, 8}, 5}, {u"a.dds", GR_FORMAT_RGB565, {6, 3}, 3},
    {u"a.bmp", GR_FORMAT_RGB888, {5, 3}, 1}, {u"a.dcx", GR_FORMAT_RGB888, {8, 4}, 4},
    {u"a.pcx", GR_FORMAT_L8, {5, 3}, 1},     {u"a.psd", GR_FORMAT_ARGB8888, {5, 3}, 1},
    {u"a.tga", GR_FORMAT_ARGB1555, {5, 3}, 1},
};

TEST(GrImage, ReadsEveryKindItWrites) {
    for (const KindCase& c : KIND_CASES) {
        SCOPED_TRACE(std::string(c.name, c.name + 5));
        Image image(c.format, c.dims);
        Fill(image, c.format, c.dims, c.levels, 3);
        std::vector<uint8_t> file = Write(c.name, image, c.format, c.dims, c.levels);
        uint8_t** bits;
        uint32_t format, levels;
        Coord2u dims;
        ASSERT_TRUE(GrImageReadMemory((uint32_t)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels));
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(dims.x, c.dims.x);
        EXPECT_EQ(dims.y, c.dims.y);
        EXPECT_EQ(levels, c.levels);
        // The block holds the full chain; the file's levels are filled.
        EXPECT_TRUE(ImgMemValidate(bits, format, dims, 0, false));
        for (uint32_t l = 0; l < levels; ++l)
            EXPECT_EQ(0, memcmp(bits[l], image.bits[l], ImgCalcFormatLevelSize(format, dims, l))) << l;
        GrImageFree(bits);
    }
}

TEST(GrImage, FailedReadsClearEveryOutput) {
    // Unknown bytes, nothing, and a PSD whose coded row does not fill its width.
    std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2,
                                0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0x00, 10};
    const std::vector<uint8_t> cases[] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {}, psd};
    for (const std::vector<uint8_t>& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        uint8_t** bits = (uint8_t**)&bits;
        uint32_t format = 5, levels = 5;
        Coord2u dims = {5, 5};
        EXPECT_FALSE(GrImageReadMemory((uint32_t)bytes.size(), bytes.empty() ? nullptr : bytes.data(), &bits, nullptr,
                                       &format, &dims, &levels));
        EXPECT_EQ(bits, nullptr);
        EXPECT_EQ(format, (uint32_t)GR_FORMATS);
        EXPECT_EQ(dims.x, 0u);
        EXPECT_EQ(levels, 0u);
    }
}

TEST(GrImage, FormatAloneIsProbedOrForPalettesDecoded) {
    // A DDS: format, dims and levels without bits.
    Image dds(GR_FORMAT_DXT1, {64, 64});
    Fill(dds, GR_FORMAT_DXT1, {64, 64}, 7, 1);
    std::vector<uint8_t> file = Write(u"x.dds", dds, GR_FORMAT_DXT1, {64, 64}, 7);
    uint32_t format, levels;
    Coord2u dims;
    ASSERT_TRUE(GrImageReadMemory((uint32_t)file.size(), file.data(), nullptr, nullptr, &format, &dims, &levels));
    EXPECT_EQ(format, (uint32_t)GR_FORMAT_DXT1);
    EXPECT_EQ(dims.x, 64u);
    EXPECT_EQ(levels, 7u);

    // A paletted file's final format follows its palette: with alpha, ARGB 8888.
    Image p8(GR_FORMAT_P8, {4, 4});
    Fill(p8, GR_FORMAT_P8, {4, 4}, 1, 0);
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        p8.palette[9] = alpha ? 0x40FFFFFF : 0xFFFFFFFF;
        file = Write(u"x.tga", p8, GR_FORMAT_P8, {4, 4});
        ASSERT_TRUE(GrImageReadMemory((uint32_t)file.size(), file.data(), nullptr, nullptr, &format, nullptr, nullptr));
        EXPECT_EQ(format, alpha ? (uint32_t)GR_FORMAT_ARGB8888 : (uint32_t)GR_FORMAT_RGB888);
    }

    // With a palette pointer: P 8 bits and the palette.
    uint8_t** bits;
    uint32_t* palette;
    ASSERT_TRUE(GrImageReadMemory((uint32_t)file.size(), file.data(), &bits, &palette, &format, &dims, &levels));
    EXPECT_EQ(format, (uint32_t)GR_FORMAT_P8);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette[9], 0x40FFFFFFu);
    EXPECT_EQ(0, memcmp(bits[0], p8.bits[0], 16));
    GrImageFree(bits);
}

TEST(GrImage, ReadsCubeMapsOnly) {
    Image face(GR_FORMAT_ARGB8888, {4, 4});
    std::vector<uint8_t> flat = Write(u"f.dds", face, GR_FORMAT_ARGB8888, {4, 4}, 3);
    uint8_t*** cube;
    uint32_t format, levels;
    Coord2u dims;
    EXPECT_FALSE(GrImageReadCubeMemory((uint32_t)flat.size(), flat.data(), &cube, &format, &dims, &levels));
    EXPECT_EQ(cube, nullptr);

    // The same levels six times with the cube caps: faces in file order.
    std::vector<uint8_t> file(flat.begin(), flat.begin() + 128);
    ByteStoreLe32(file.data() + 112, 0xFE00);
    for (uint8_t faceIndex = 0; faceIndex < 6; ++faceIndex) file.insert(file.end(), 64 + 16 + 4, faceIndex);
    ASSERT_TRUE(GrImageReadCubeMemory((uint32_t)file.size(), file.data(), &cube, &format, &dims, &levels));
    EXPECT_EQ(levels, 3u);
    EXPECT_TRUE(ImgMemValidateCube(cube, format, dims, 0));
    for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(cube[f][2][0], f) << f;
    GrImageFree(cube);
}

TEST(GrImage, ReadsAndWritesFiles) {
    CTempDir dir;
    Image image(GR_FORMAT_RGB888, {5, 3});
    Fill(image, GR_FORMAT_RGB888, {5, 3}, 1, 9);
    std::u16string path = dir.Path16("shot.TGA");
    ASSERT_TRUE(GrImageWriteFile(path.c_str(), image.bits, nullptr, GR_FORMAT_RGB888, {5, 3}, 1));
    uint8_t** bits;
    uint32_t format;
    Coord2u dims;
    ASSERT_TRUE(GrImageReadFile(path.c_str(), &bits, nullptr, &format, &dims, nullptr));
    EXPECT_EQ(format, (uint32_t)GR_FORMAT_RGB888);
    EXPECT_EQ(0, memcmp(bits[0], image.bits[0], 45));
    GrImageFree(bits);

    // No writer, no file; a missing or empty file reads as nothing.
    std::u16string png = dir.Path16("shot.png");
    EXPECT_FALSE(GrImageWriteFile(png.c_str(), image.bits, nullptr, GR_FORMAT_RGB888, {5, 3}, 1));
    EXPECT_FALSE(std::ifstream(dir.Path("shot.png")).good());
    EXPECT_FALSE(GrImageReadFile(png.c_str(), &bits, nullptr, &format, &dims, nullptr));
    EXPECT_EQ(format, (uint32_t)GR_FORMATS);
    std::ofstream(dir.Path("empty.tga")).close();
    std::u16string empty = dir.Path16("empty.tga");
    EXPECT_FALSE(GrImageReadFile(empty.c_str(), &bits, nullptr, &format, &dims, nullptr));
    EXPECT_EQ(bits, nullptr);
}

// --- Writing -------------------------------------------------------------------------------

TEST(GrImage, ExtensionChoosesTheWriter) {
    // A flat P 8 image: the run-length writer makes a much shorter file than the plain one.
    const Coord2u dims = {64, 64};
    Image image(GR_FORMAT_P8, dims);
    memset(image.bits[0], 3, 64 * 64);
    for (uint32_t i = 0; i < 256; ++i) image.palette[i] = 0xFF000000 | i;
    struct Case {
        const char16_t* name;
        int compression;  // of the BMP written; -1 when another writer or none
        bool written;
    };
    const Case cases[] = {
        {u"shot.RLE", 1, true},     {u"rle", 1, true},         {u".Rle", 1, true},
        {u"dir.tga/a.bmp", 0, true}, {u"a.b.c.bmp", 0, true},   {u"shot.png", -1, false},
        {u"dir.bmp/noext", -1, false}, {u"", -1, false},       {u"a.pcx", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        Array<uint8_t> out;
        EXPECT_EQ(GrImageWriteMemory(&out, c.name, image.bits, image.palette, GR_FORMAT_P8, dims, 1), c.written);
        if (c.compression >= 0) {
            ASSERT_GT(out.Count(), 34u);
            EXPECT_EQ(out[0], 'B');
            EXPECT_EQ(ByteLoadLe32(out.Ptr() + 30), (uint32_t)c.compression);
        }
    }
}

TEST(GrImage, WritesTheFullChainForLevelsZero) {
    const Coord2u dims = {16, 4};
    Image image(GR_FORMAT_DXT1, dims);
    Fill(image, GR_FORMAT_DXT1, dims, 5, 1);
    for (uint32_t levels : {0u, 9u}) {
        std::vector<uint8_t> file = Write(u"t.dds", image, GR_FORMAT_DXT1, dims, levels);
        EXPECT_EQ(ByteLoadLe32(file.data() + 28), 5u);
    }
}

// --- Blits ---------------------------------------------------------------------------------

TEST(GrImage, WholeBlitConvertsTheLevelsAsked) {
    ImgStartup();
    const Coord2u dims = {64, 64};
    Image source(GR_FORMAT_ARGB8888, dims), dest(GR_FORMAT_DXT1, dims);
    Fill(source, GR_FORMAT_ARGB8888, dims, 7, 0);
    for (uint32_t l = 0; l < 7; ++l) memset(dest.bits[l], 0xEE, ImgCalcFormatLevelSize(GR_FORMAT_DXT1, dims, l));
    GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT1, source.bits, nullptr, GR_FORMAT_ARGB8888, dims, 3, 0);
    for (uint32_t l = 0; l < 7; ++l) {
        bool untouched = dest.bits[l][0] == 0xEE && dest.bits[l][1] == 0xEE && dest.bits[l][2] == 0xEE;
        EXPECT_EQ(untouched, l >= 3) << l;
    }
}

TEST(GrImage, RectangleBlitChecksBlockAlignment) {
    ImgStartup();
    Image source(GR_FORMAT_ARGB8888, {4, 4}), dest(GR_FORMAT_DXT5, {16, 16});
    EXPECT_DEATH(GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT5, {2, 0}, {16, 16}, source.bits, nullptr,
                            GR_FORMAT_ARGB8888, {0, 0, 4, 4}, {4, 4}, 0, 0),
                 "destPos.x");
    EXPECT_DEATH(GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT5, {0, 0}, {16, 16}, source.bits, nullptr,
                            GR_FORMAT_ARGB8888, {0, 2, 4, 4}, {4, 4}, 0, 0),
                 "sourceRect.y0");
    Image wide(GR_FORMAT_ARGB8888, {12, 4});
    EXPECT_DEATH(GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT5, {0, 0}, {16, 16}, wide.bits, nullptr,
                            GR_FORMAT_ARGB8888, {0, 0, 4, 4}, {12, 4}, 0, 0),
                 "MathIsPow2\\(sourceDims.x\\)");
    uint32_t* palette = nullptr;
    EXPECT_DEATH(GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT5, source.bits, palette, GR_FORMAT_P8, {4, 4}, 1, 0),
                 "sourcePalette");
}

}  // namespace
