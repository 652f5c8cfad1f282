/*
 * Checks the image library mostly by round trip: an image is allocated, filled with a known byte
 * pattern, written to memory or to a temporary file, read back and compared. Further tests blit,
 * flip, stretch and build mips, often after marking levels with a fixed byte so that an unwanted
 * write shows. The last group completes partly received texture files, in one call or in slices
 * that a caller-held state word links together. Tests that blit, build mips or stretch need
 * ImgStartup first, which they call themselves or get through AtexFile.
 */
#include "Engine/Gr/GrImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileTex.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgRegistry.h"
#include "Engine/Gr/Gr.h"
#include "support/ByteWriter.h"
#include "support/TempDir.h"

namespace {

// An image of the library that frees itself.
struct Image {
    // Levels 0 asks for the full mip chain, so tests may fill and index lower levels without
    // naming a count. The palette stays null unless the allocation sets it, and that null is how
    // Fill and the mip test tell which formats have one.
    Image(uint32_t format, Coord2u dims, uint32_t levels = 0) : bits(GrImageAlloc(format, dims, levels, &palette)) {}
    // Only bits is freed: the palette came from the same allocation call and has no free of its
    // own, so neither pointer may be used once the Image is gone.
    ~Image() { GrImageFree(bits); }
    uint32_t* palette = nullptr;  // before bits: their allocation sets it
    uint8_t** bits;
};

// The name's extension picks the writer. The format and dims must be those the image was allocated
// with, as Image doesn't keep them. A failed write is reported without stopping, so the caller
// goes on with whatever bytes are there.
std::vector<uint8_t> Write(const char16_t* name, const Image& image, uint32_t format, Coord2u dims,
                           uint32_t levels = 1) {
    Array<uint8_t> out;
    EXPECT_TRUE(GrImageWriteMemory(&out, name, image.bits, image.palette, format, dims, levels));
    return {out.Ptr(), out.Ptr() + out.Count()};
}

// Byte i of level l becomes seed + 7i + l, cut to 8 bits: with seed 3, byte 2 of level 1 is 3 + 14
// + 1 = 18. As 7 is odd, the pattern repeats only after 256 bytes, so shifted rows or swapped
// levels don't compare equal by chance.
void Fill(const Image& image, uint32_t format, Coord2u dims, uint32_t levels, uint8_t seed) {
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t bytes = ImgCalcFormatLevelSize(format, dims, l);
        for (uint32_t i = 0; i < bytes; ++i) image.bits[l][i] = (uint8_t)(seed + i * 7 + l);
    }
    if (image.palette) {
        // Entries must be opaque, since alpha in a palette changes the format a read reports.
        // Entry 2 is 0xFF020406. Entry 255 gives 0x010100FD, which spills into the alpha byte, but
        // the OR still leaves 0xFF there.
        for (uint32_t i = 0; i < 256; ++i) image.palette[i] = 0xFF000000 | i * 0x010203;
    }
}

// --- Reading -------------------------------------------------------------------------------

struct KindCase {
    const char16_t* name;
    uint32_t format;
    Coord2u dims;
    // Both the count passed to the writer and the count the read must report.
    uint32_t levels;
};
// A chain halves each side, never below 1, until both are 1: 16 x 8 has 5 levels, 6 x 3 has 3 and
// 8 x 4 has 4, so the cases with more than one level write their full chain. The 5 x 3 RGB 888
// rows are 15 bytes long, not a multiple of four, so row padding left in by a reader would show.
const KindCase KIND_CASES[] = {
    {u"a.atex", GR_FORMAT_DXT5, {16, 8}, 5},   {u"a.dds", GR_FORMAT_RGB565, {6, 3}, 3},
    {u"a.bmp", GR_FORMAT_RGB888, {5, 3}, 1},   {u"a.dcx", GR_FORMAT_RGB888, {8, 4}, 4},
    {u"a.pcx", GR_FORMAT_L8, {5, 3}, 1},       {u"a.psd", GR_FORMAT_ARGB8888, {5, 3}, 1},
    {u"a.tga", GR_FORMAT_ARGB1555, {5, 3}, 1},
};

TEST(GrImage, ReadsEveryKindItWrites) {
    for (const KindCase& c : KIND_CASES) {
        // Five characters are the whole of the shorter names; "a.atex" appears in the trace as
        // "a.ate".
        SCOPED_TRACE(std::string(c.name, c.name + 5));
        Image image(c.format, c.dims);
        // Levels past c.levels exist in the block but are neither filled nor compared.
        Fill(image, c.format, c.dims, c.levels, 3);
        std::vector<uint8_t> file = Write(c.name, image, c.format, c.dims, c.levels);
        uint8_t** bits;
        uint32_t format, levels;
        Coord2u dims;
        // A fatal check, because the lines below use bits. The null stands for the palette output:
        // the caller doesn't want one and takes the image in its final format.
        ASSERT_TRUE(GrImageReadMemory((uint32_t)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels));
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(dims.x, c.dims.x);
        EXPECT_EQ(dims.y, c.dims.y);
        EXPECT_EQ(levels, c.levels);
        // The block holds the full chain; the file's levels are filled.
        EXPECT_TRUE(ImgMemValidate(bits, format, dims, 0, false));
        for (uint32_t l = 0; l < levels; ++l)
            EXPECT_EQ(0, memcmp(bits[l], image.bits[l], ImgCalcFormatLevelSize(format, dims, l))) << l;
        // A successful read hands over a new block, which the caller must free.
        GrImageFree(bits);
    }
}

TEST(GrImage, FailedReadsClearEveryOutput) {
    // Unknown bytes, nothing, and a PSD whose coded row does not fill its width.
    std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,    2,
                                0,   8,   0,   1,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0x00, 10};
    const std::vector<uint8_t> cases[] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {}, psd};
    for (const std::vector<uint8_t>& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        // Each output starts with a value a failed read must not leave behind: bits holds its own
        // address, which is never null, and the numbers are 5. Finding null and zero afterwards
        // proves the call wrote them.
        uint8_t** bits = (uint8_t**)&bits;
        uint32_t format = 5, levels = 5;
        Coord2u dims = {5, 5};
        // data() of an empty vector may or may not be null, so the empty case passes null
        // explicitly with size 0.
        EXPECT_FALSE(GrImageReadMemory((uint32_t)bytes.size(), bytes.empty() ? nullptr : bytes.data(), &bits, nullptr,
                                       &format, &dims, &levels));
        EXPECT_EQ(bits, nullptr);
        // GR_FORMATS lies one past the last valid format and so serves as "no format".
        EXPECT_EQ(format, (uint32_t)GR_FORMATS);
        EXPECT_EQ(dims.x, 0u);
        EXPECT_EQ(levels, 0u);
    }
}

TEST(GrImage, FormatAloneIsProbedOrForPalettesDecoded) {
    // A DDS: format, dims and levels without bits.
    Image dds(GR_FORMAT_DXT1, {64, 64});
    // 64 x 64 halves down to 1 x 1 in 7 levels, so the file holds the full chain.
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
    // With seed 0 the 16 pixels are 0, 7, 14 up to 105, and none of them is 9. Changing entry 9
    // below therefore alters no visible pixel, which shows that the palette itself decides the
    // format and not the pixels that use it.
    Fill(p8, GR_FORMAT_P8, {4, 4}, 1, 0);
    // The order matters: the pass with alpha must come last, because the read after the loop
    // reuses its file and expects 0x40FFFFFF in entry 9.
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        p8.palette[9] = alpha ? 0x40FFFFFF : 0xFFFFFFFF;
        file = Write(u"x.tga", p8, GR_FORMAT_P8, {4, 4});
        // Dims and levels may be null as well when only the format is wanted.
        ASSERT_TRUE(GrImageReadMemory((uint32_t)file.size(), file.data(), nullptr, nullptr, &format, nullptr, nullptr));
        EXPECT_EQ(format, alpha ? (uint32_t)GR_FORMAT_ARGB8888 : (uint32_t)GR_FORMAT_RGB888);
    }

    // With a palette pointer: P 8 bits and the palette.
    uint8_t** bits;
    uint32_t* palette;
    // The same file gave ARGB 8888 just above; asking for the palette is what keeps it at one byte
    // per pixel.
    ASSERT_TRUE(GrImageReadMemory((uint32_t)file.size(), file.data(), &bits, &palette, &format, &dims, &levels));
    EXPECT_EQ(format, (uint32_t)GR_FORMAT_P8);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette[9], 0x40FFFFFFu);
    // 4 x 4 pixels of one byte each.
    EXPECT_EQ(0, memcmp(bits[0], p8.bits[0], 16));
    GrImageFree(bits);
}

TEST(GrImage, ReadsCubeMapsOnly) {
    Image face(GR_FORMAT_ARGB8888, {4, 4});
    // A valid file with three levels (4, 2, 1) but no cube faces, which the cube reader must turn
    // down. Its header is reused below.
    std::vector<uint8_t> flat = Write(u"f.dds", face, GR_FORMAT_ARGB8888, {4, 4}, 3);
    uint8_t*** cube;
    uint32_t format, levels;
    Coord2u dims;
    EXPECT_FALSE(GrImageReadCubeMemory((uint32_t)flat.size(), flat.data(), &cube, &format, &dims, &levels));
    EXPECT_EQ(cube, nullptr);

    // The same levels six times with the cube caps: faces in file order.
    std::vector<uint8_t> file(flat.begin(), flat.begin() + 128);
    // A DDS file starts with 4 bytes of magic and a 124 byte header, 128 in all. The word at 112
    // holds the second set of caps: 0x200 for a cube map and 0xFC00 for its six faces make 0xFE00.
    ByteStoreLe32(file.data() + 112, 0xFE00);
    // One face takes 4 x 4, 2 x 2 and 1 x 1 texels of 4 bytes, 64 + 16 + 4 = 84 bytes. Each face
    // is filled with its own number so that its place after reading can be checked.
    for (uint8_t faceIndex = 0; faceIndex < 6; ++faceIndex) file.insert(file.end(), 64 + 16 + 4, faceIndex);
    ASSERT_TRUE(GrImageReadCubeMemory((uint32_t)file.size(), file.data(), &cube, &format, &dims, &levels));
    EXPECT_EQ(levels, 3u);
    EXPECT_TRUE(ImgMemValidateCube(cube, format, dims, 0));
    // Looks at the last level, so a wrong face size or level offset would show as the number of
    // another face.
    for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(cube[f][2][0], f) << f;
    GrImageFree(cube);
}

TEST(GrImage, ReadsAndWritesFiles) {
    CTempDir dir;
    Image image(GR_FORMAT_RGB888, {5, 3});
    Fill(image, GR_FORMAT_RGB888, {5, 3}, 1, 9);
    // The upper case extension checks that the writer and the reader are both found regardless of
    // case.
    std::u16string path = dir.Path16("shot.TGA");
    ASSERT_TRUE(GrImageWriteFile(path.c_str(), image.bits, nullptr, GR_FORMAT_RGB888, {5, 3}, 1));
    uint8_t** bits;
    uint32_t format;
    Coord2u dims;
    ASSERT_TRUE(GrImageReadFile(path.c_str(), &bits, nullptr, &format, &dims, nullptr));
    EXPECT_EQ(format, (uint32_t)GR_FORMAT_RGB888);
    // 5 x 3 pixels of 3 bytes are 45 bytes.
    EXPECT_EQ(0, memcmp(bits[0], image.bits[0], 45));
    GrImageFree(bits);

    // No writer, no file; a missing or empty file reads as nothing.
    std::u16string png = dir.Path16("shot.png");
    EXPECT_FALSE(GrImageWriteFile(png.c_str(), image.bits, nullptr, GR_FORMAT_RGB888, {5, 3}, 1));
    // A refused write must not leave an empty file behind, and the missing file is also what the
    // next read needs.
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
    // One repeated index is the best case for run-length coding.
    memset(image.bits[0], 3, 64 * 64);
    for (uint32_t i = 0; i < 256; ++i) image.palette[i] = 0xFF000000 | i;
    struct Case {
        const char16_t* name;
        int compression;  // of the BMP written; -1 when another writer or none
        bool written;
    };
    // The extension is what follows the last dot of the last path part, in either case:
    // "dir.tga/a.bmp" is a BMP and "dir.bmp/noext" has none. A bare "rle" without a dot is taken
    // as an extension too. The RLE names still produce a BMP, but with compression 1.
    const Case cases[] = {
        {u"shot.RLE", 1, true},        {u"rle", 1, true},       {u".Rle", 1, true},
        {u"dir.tga/a.bmp", 0, true},   {u"a.b.c.bmp", 0, true}, {u"shot.png", -1, false},
        {u"dir.bmp/noext", -1, false}, {u"", -1, false},        {u"a.pcx", -1, true},
    };
    for (const Case& c : cases) {
        // The names differ in length and one is empty, so the length is measured and not fixed.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        Array<uint8_t> out;
        EXPECT_EQ(GrImageWriteMemory(&out, c.name, image.bits, image.palette, GR_FORMAT_P8, dims, 1), c.written);
        if (c.compression >= 0) {
            // Guards the load below, which reads bytes 30 to 33.
            ASSERT_GT(out.Count(), 34u);
            EXPECT_EQ(out[0], 'B');
            // Offset 30 of a BMP is the compression field of its info header: 0 for plain rows, 1
            // for 8 bit run-length coding.
            EXPECT_EQ(ByteLoadLe32(out.Ptr() + 30), (uint32_t)c.compression);
        }
    }
}

TEST(GrImage, WritesTheFullChainForLevelsZero) {
    const Coord2u dims = {16, 4};
    Image image(GR_FORMAT_DXT1, dims);
    Fill(image, GR_FORMAT_DXT1, dims, 5, 1);
    // 16 x 4 has 5 levels (16, 8, 4, 2, 1). Zero asks for all of them and 9 is more than exist, so
    // both must write 5.
    for (uint32_t levels : {0u, 9u}) {
        std::vector<uint8_t> file = Write(u"t.dds", image, GR_FORMAT_DXT1, dims, levels);
        // Offset 28 of a DDS file, magic included, holds the mip count.
        EXPECT_EQ(ByteLoadLe32(file.data() + 28), 5u);
    }
}

// --- Blits ---------------------------------------------------------------------------------

TEST(GrImage, WholeBlitConvertsTheLevelsAsked) {
    ImgStartup();
    const Coord2u dims = {64, 64};
    Image source(GR_FORMAT_ARGB8888, dims), dest(GR_FORMAT_DXT1, dims);
    Fill(source, GR_FORMAT_ARGB8888, dims, 7, 0);
    // Marks the whole destination chain, so a level that is never written can be told from a
    // converted one.
    for (uint32_t l = 0; l < 7; ++l) memset(dest.bits[l], 0xEE, ImgCalcFormatLevelSize(GR_FORMAT_DXT1, dims, l));
    // Three levels are asked for, so levels 0 to 2 change and 3 to 6 keep the mark.
    GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT1, source.bits, nullptr, GR_FORMAT_ARGB8888, dims, 3, 0);
    for (uint32_t l = 0; l < 7; ++l) {
        // Three bytes are looked at together because a single converted byte could happen to be
        // 0xEE.
        bool untouched = dest.bits[l][0] == 0xEE && dest.bits[l][1] == 0xEE && dest.bits[l][2] == 0xEE;
        EXPECT_EQ(untouched, l >= 3) << l;
    }
}

TEST(GrImage, RectangleBlitChecksBlockAlignment) {
    ImgStartup();
    Image source(GR_FORMAT_ARGB8888, {4, 4}), dest(GR_FORMAT_DXT5, {16, 16});
    // DXT formats store blocks of 4 x 4 texels, so a rectangle can't start inside one: destination
    // x 2 fails here, source y 2 in the next call. Each pattern must match the failed condition in
    // the message, so the death has to come from the intended check.
    EXPECT_DEATH(GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT5, {2, 0}, {16, 16}, source.bits, nullptr,
                            GR_FORMAT_ARGB8888, {0, 0, 4, 4}, {4, 4}, 0, 0),
                 "destPos.x");
    EXPECT_DEATH(GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT5, {0, 0}, {16, 16}, source.bits, nullptr,
                            GR_FORMAT_ARGB8888, {0, 2, 4, 4}, {4, 4}, 0, 0),
                 "sourceRect.y0");
    // 12 is a multiple of 4 but not a power of two, so this call passes the block alignment checks
    // and fails on the source size.
    Image wide(GR_FORMAT_ARGB8888, {12, 4});
    EXPECT_DEATH(GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT5, {0, 0}, {16, 16}, wide.bits, nullptr,
                            GR_FORMAT_ARGB8888, {0, 0, 4, 4}, {12, 4}, 0, 0),
                 "MathIsPow2\\(sourceDims.x\\)");
    // P 8 bits are only indices, so a paletted source without a palette has to be refused.
    uint32_t* palette = nullptr;
    EXPECT_DEATH(GrImageBlt(dest.bits, nullptr, GR_FORMAT_DXT5, source.bits, palette, GR_FORMAT_P8, {4, 4}, 1, 0),
                 "sourcePalette");
}

// --- Processing ----------------------------------------------------------------------------

// Level l of an image as ARGB 8888 texels.
std::vector<uint32_t> Texels(uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                             uint32_t level) {
    // A side that shifts to nothing stays 1: level 3 of a 16 x 4 image is 2 x 1.
    Coord2u d = {dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1};
    Image argb(GR_FORMAT_ARGB8888, d, 1);
    // Passing bits + level makes the wanted level look like level 0 of a smaller image, which is
    // why d and not dims goes with it and one level is enough.
    GrImageBlt(argb.bits, nullptr, GR_FORMAT_ARGB8888, bits + level, palette, format, d, 1, 0);
    const uint32_t* t = reinterpret_cast<const uint32_t*>(argb.bits[0]);
    // Copies the texels out before argb is destroyed and frees them.
    return {t, t + (size_t)d.x * d.y};
}

TEST(GrImage, FlipTurnsTheLevelsAsked) {
    const Coord2u dims = {4, 4};
    Image image(GR_FORMAT_L8, dims);
    Fill(image, GR_FORMAT_L8, dims, 3, 0);
    std::vector<uint8_t> before[3];
    for (uint32_t l = 0; l < 3; ++l)
        before[l].assign(image.bits[l], image.bits[l] + ImgCalcFormatLevelSize(GR_FORMAT_L8, dims, l));
    GrImageFlip(image.bits, GR_FORMAT_L8, dims, 2, GR_IMAGE_FLIP_Y);
    // Level 0 upside down, level 1 (2 x 2) too, level 2 untouched.
    for (uint32_t y = 0; y < 4; ++y)
        EXPECT_EQ(0, memcmp(image.bits[0] + 4 * y, before[0].data() + 4 * (3 - y), 4)) << y;
    // In a 2 x 2 level, texels 0 and 1 are the top row and 2 and 3 the bottom one. Turned upside
    // down, place 0 gets old texel 2 and place 3 gets old texel 1.
    EXPECT_EQ(image.bits[1][0], before[1][2]);
    EXPECT_EQ(image.bits[1][3], before[1][1]);
    EXPECT_EQ(image.bits[2][0], before[2][0]);
    GrImageFlip(image.bits, GR_FORMAT_L8, dims, 1, GR_IMAGE_FLIP_X);
    // Level 0 is already upside down, so its first row is the old last row, texels 12 to 15.
    // Mirroring it as well brings texel 15 to the front.
    EXPECT_EQ(image.bits[0][0], before[0][12 + 3]);
    EXPECT_DEATH(GrImageFlip(image.bits, GR_FORMATS, dims, 1, GR_IMAGE_FLIP_X), "format < GR_FORMATS");
}

TEST(GrImage, BuildMipsFillsTheMissingLevelsInAnyFormat) {
    ImgStartup();
    // A solid colour every format holds exactly: each built level is that colour, levels
    // below the provided ones and past the requested ones are untouched.
    const uint32_t GREEN = 0xFF00FF00;
    const Coord2u dims = {256, 64};
    struct Case {
        uint32_t format;
        uint32_t requested;  // 0: the full chain
        uint32_t built;      // the last level built
    };
    // 256 x 64 has 9 levels, numbered 0 to 8. The requested count includes level 0, so 4 builds up
    // to level 3 and 3 up to level 2; 20 is cut to the full chain.
    const Case cases[] = {{GR_FORMAT_ARGB8888, 0, 8},
                          {GR_FORMAT_RGB565, 0, 8},
                          {GR_FORMAT_DXT1, 20, 8},
                          {GR_FORMAT_P8, 4, 3},
                          {GR_FORMAT_DXT5, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Image image(c.format, dims);
        ASSERT_EQ(GrImageCalcLevels(dims), 9u);
        if (image.palette) {
            // All other entries are black to blue, so entry 7 is the only exact match for the
            // green, and any other index would show up as a wrong colour.
            for (uint32_t i = 0; i < 256; ++i) image.palette[i] = 0xFF000000 | i;
            image.palette[7] = GREEN;
        }
        Image solid(GR_FORMAT_ARGB8888, dims, 1);
        for (uint32_t i = 0; i < dims.x * dims.y; ++i) reinterpret_cast<uint32_t*>(solid.bits[0])[i] = GREEN;
        // Level 0 is made by converting a solid ARGB image, so one way of filling serves every
        // format tested, block compressed ones included.
        GrImageBlt(image.bits, image.palette, c.format, solid.bits, nullptr, GR_FORMAT_ARGB8888, dims, 1, 0);
        // Levels 1 to 8 are marked; whatever still holds only 0x5A afterwards was not built.
        for (uint32_t l = 1; l < 9; ++l) memset(image.bits[l], 0x5A, ImgCalcFormatLevelSize(c.format, dims, l));
        GrImageBuildMips(image.bits, image.palette, c.format, dims, 1, c.requested, 1.0f);
        for (uint32_t l = 1; l < 9; ++l) {
            uint32_t bytes = ImgCalcFormatLevelSize(c.format, dims, l);
            // The whole level has to hold the mark, so even a partial write beyond the last
            // requested level fails the test.
            bool untouched = std::all_of(image.bits[l], image.bits[l] + bytes, [](uint8_t b) { return b == 0x5A; });
            EXPECT_EQ(untouched, l > c.built) << l;
            if (l > c.built) continue;
            for (uint32_t t : Texels(image.bits, image.palette, c.format, dims, l)) ASSERT_EQ(t, GREEN) << l;
        }
    }
    Image image(GR_FORMAT_ARGB8888, {4, 4});
    // Mips are scaled from an existing level, so zero provided levels leave nothing to start from.
    EXPECT_DEATH(GrImageBuildMips(image.bits, nullptr, GR_FORMAT_ARGB8888, {4, 4}, 0, 0, 1.0f), "levelsProvided");
}

TEST(GrImage, StretchResamplesLevelZeroBetweenFormats) {
    ImgStartup();
    // A left half red and right half blue 8 x 2 RGB 565 image stretched to 4 x 4 RGB 888:
    // the left column stays red, the right blue, and the level below is not touched.
    Image source(GR_FORMAT_RGB565, {8, 2}), dest(GR_FORMAT_RGB888, {4, 4});
    uint16_t* s = reinterpret_cast<uint16_t*>(source.bits[0]);
    // In 565, 0xF800 sets just the five red bits and 0x001F just the five blue ones.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 8; ++x) s[y * 8 + x] = x < 4 ? 0xF800 : 0x001F;
    // Level 1 is 2 x 2 texels of 3 bytes, 12 in all.
    memset(dest.bits[1], 0x5A, 12);
    GrImageStretch(dest.bits, nullptr, GR_FORMAT_RGB888, {4, 4}, source.bits, nullptr, GR_FORMAT_RGB565, {8, 2}, 0.0f);
    std::vector<uint32_t> t = Texels(dest.bits, nullptr, GR_FORMAT_RGB888, {4, 4}, 0);
    for (uint32_t y = 0; y < 4; ++y) {
        // Columns 0 and 2 stand for the two halves. The limits leave room for the filter to mix in
        // some of the other colour at the seam, where an exact comparison would be too strict.
        EXPECT_GT(t[y * 4] >> 16 & 0xFF, 0xC0u) << y;
        EXPECT_LT(t[y * 4] & 0xFF, 0x40u) << y;
        EXPECT_GT(t[y * 4 + 2] & 0xFF, 0xC0u) << y;
        EXPECT_LT(t[y * 4 + 2] >> 16 & 0xFF, 0x40u) << y;
    }
    EXPECT_EQ(dest.bits[1][0], 0x5A);
    EXPECT_DEATH(GrImageStretch(dest.bits, nullptr, GR_FORMAT_RGB888, {4, 0}, source.bits, nullptr, GR_FORMAT_RGB565,
                                {8, 2}, 0.0f),
                 "destDims.y");
}

// --- Downloads -----------------------------------------------------------------------------

// A texture file of `levels` levels of a DXT5 image with some structure in it.
std::vector<uint8_t> AtexFile(Coord2u dims, uint32_t levels, uint32_t magic = IMG_ATEX_MAGIC) {
    ImgStartup();
    Image argb(GR_FORMAT_ARGB8888, dims), dxt(GR_FORMAT_DXT5, dims);
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t* t = reinterpret_cast<uint32_t*>(argb.bits[l]);
        uint32_t w = dims.x >> l ? dims.x >> l : 1, h = dims.y >> l ? dims.y >> l : 1;
        // Alpha rises with x and green with y, and the low bits vary with x ^ y. In a 16 x 16
        // level, texel (8, 4) gets alpha 127, green 63 and 12 * 16 = 192, so 0x7F003FC0. From x ^
        // y = 16 on, the last term runs into the green bits; the tests need varied blocks, not
        // exact colours.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) t[y * w + x] = (x * 255 / w) << 24 | (y * 255 / h) << 8 | (x ^ y) * 16;
    }
    GrImageBlt(dxt.bits, nullptr, GR_FORMAT_DXT5, argb.bits, nullptr, GR_FORMAT_ARGB8888, dims, levels, 0);
    Array<uint8_t> out;
    EXPECT_TRUE(ImgAtexWrite(dxt.bits, GR_FORMAT_DXT5, dims, levels, magic, &out));
    return {out.Ptr(), out.Ptr() + out.Count()};
}

std::vector<uint8_t> Bytes(const Array<uint8_t>& a) { return {a.Ptr(), a.Ptr() + a.Count()}; }

TEST(GrImage, BloatCompletesTheChainAsBuildMipsWould) {
    const Coord2u dims = {64, 32};
    std::vector<uint8_t> file = AtexFile(dims, 1);
    Array<uint8_t> whole;
    ASSERT_EQ(GrImageBloatAtex((uint32_t)file.size(), file.data(), &whole, nullptr), 1u);

    // The same as reading the file, building its mips at sharpness 1 and writing "atex".
    uint8_t** bits;
    uint32_t format;
    ASSERT_TRUE(GrImageReadMemory((uint32_t)file.size(), file.data(), &bits, nullptr, &format, nullptr, nullptr));
    GrImageBuildMips(bits, nullptr, format, dims, 1, 0, 1.0f);
    Array<uint8_t> expected;
    ASSERT_TRUE(GrImageWriteMemory(&expected, u"x.atex", bits, nullptr, format, dims, 0));
    GrImageFree(bits);
    EXPECT_EQ(Bytes(whole), Bytes(expected));
    // The received file is the start of the completed one.
    ASSERT_GT(whole.Count(), file.size());
    EXPECT_EQ(0, memcmp(whole.Ptr(), file.data(), file.size()));

    // In slices: read, copy, six levels scaled, six encoded, write; the same file.
    uintptr_t state = 0;
    uint32_t calls = 0, result;
    Array<uint8_t> sliced;
    do {
        // Emptied before each slice, so a leftover can't pass for the result of the last call.
        sliced.SetCount(0);
        result = GrImageBloatAtex((uint32_t)file.size(), file.data(), &sliced, &state);
        ++calls;
    } while (state && calls < 100);
    EXPECT_EQ(result, 1u);
    // 64 x 32 has 7 levels and one was received, so six are missing: 1 + 1 + 6 + 6 + 1 = 15 calls.
    // A change in how the work is sliced changes this number.
    EXPECT_EQ(calls, 15u);
    EXPECT_EQ(Bytes(sliced), Bytes(whole));
}

TEST(GrImage, BloatStartsBelowTheLastLevelReceived) {
    // Two of seven levels: they stay as they came, the other five are built.
    const Coord2u dims = {64, 64};
    std::vector<uint8_t> file = AtexFile(dims, 2);
    Array<uint8_t> out;
    ASSERT_EQ(GrImageBloatAtex((uint32_t)file.size(), file.data(), &out, nullptr), 1u);
    // The received bytes must come through unchanged at the front, not decoded and encoded again,
    // which would lose quality.
    EXPECT_EQ(0, memcmp(out.Ptr(), file.data(), file.size()));
    uint32_t format, levels;
    Coord2u d;
    ASSERT_TRUE(ImgAtexProbe(out.Ptr(), out.Count(), &format, &d, &levels));
    EXPECT_EQ(levels, 7u);

    // A complete file comes back as it is.
    std::vector<uint8_t> full = Bytes(out);
    // The input is a copy because out is also the output here. It still holds the earlier result,
    // and equality afterwards shows that the call replaces its contents and doesn't append.
    ASSERT_EQ(GrImageBloatAtex((uint32_t)full.size(), full.data(), &out, nullptr), 1u);
    EXPECT_EQ(Bytes(out), full);
}

TEST(GrImage, BloatRefusesWhatItCannotComplete) {
    std::vector<uint8_t> good = AtexFile({16, 16}, 1);
    std::vector<uint8_t> attx = AtexFile({16, 16}, 1, IMG_ATTX_MAGIC);
    std::vector<uint8_t> recordPastEnd = good;
    // The word at offset 12 follows the magic, format and dims and gives the size of the level's
    // record. A record as long as the whole file can't fit behind those 12 bytes.
    ByteStoreLe32(recordPastEnd.data() + 12, (uint32_t)good.size());
    const std::vector<uint8_t> cases[] = {
        {'A', 'T', 'E'},
        attx,
        recordPastEnd,
        std::vector<uint8_t>(good.begin(), good.begin() + 19),
        {'A', 'T', 'E', 'X', 'D', 'X', 'T', '9', 16, 0, 16, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const std::vector<uint8_t>& c : cases) {
        SCOPED_TRACE(c.size());
        uintptr_t state = 0;
        Array<uint8_t> out;
        // A refusal has to come on the very first slice and leave the state at zero, so a caller
        // has no job to cancel. The second call checks that the unsliced path refuses too.
        EXPECT_EQ(GrImageBloatAtex((uint32_t)c.size(), c.data(), &out, &state), 0u);
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(GrImageBloatAtex((uint32_t)c.size(), c.data(), &out, nullptr), 0u);
    }
    // A job dropped half way is freed (the leak checker watches).
    uintptr_t state = 0;
    Array<uint8_t> out;
    EXPECT_EQ(GrImageBloatAtex((uint32_t)good.size(), good.data(), &out, &state), 1u);
    EXPECT_EQ(GrImageBloatAtex((uint32_t)good.size(), good.data(), &out, &state), 1u);
    ASSERT_NE(state, 0u);
    // Dropping the state word alone would leak the job; cancelling frees it and sets the word to
    // zero, ready for a new start.
    GrImageBloatCancel(&state);
    EXPECT_EQ(state, 0u);
}

TEST(GrImage, DownloadJobsRunSideBySideUnderTheirOwnStateWords) {
    // 32 x 32 has six levels and 16 x 64 has seven, so the two jobs have different amounts of
    // work.
    std::vector<uint8_t> a = AtexFile({32, 32}, 1), b = AtexFile({16, 64}, 1);
    Array<uint8_t> expectA, expectB;
    ASSERT_TRUE(GrImageBloat((uint32_t)a.size(), a.data(), &expectA, nullptr));
    ASSERT_TRUE(GrImageBloat((uint32_t)b.size(), b.data(), &expectB, nullptr));
    uint32_t stateA = 0, stateB = 0, calls = 0;
    Array<uint8_t> outA, outB;
    bool okA = true, okB = true;
    do {
        // Both words are zero before the first round, hence the test of calls. Later a zero means
        // finished, and calling again with it would start the job anew.
        if (stateA || !calls) {
            outA.SetCount(0);
            okA = GrImageBloat((uint32_t)a.size(), a.data(), &outA, &stateA);
        }
        if (stateB || !calls) {
            outB.SetCount(0);
            okB = GrImageBloat((uint32_t)b.size(), b.data(), &outB, &stateB);
        }
        // After one round both jobs must be under way with different words; equal words would let
        // one job's slices go to the other.
        if (!calls) {
            EXPECT_NE(stateA, 0u);
            EXPECT_NE(stateA, stateB);
        }
        ++calls;
    } while ((stateA || stateB) && calls < 100);
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    EXPECT_EQ(Bytes(outA), Bytes(expectA));
    EXPECT_EQ(Bytes(outB), Bytes(expectB));
}

}  // namespace
