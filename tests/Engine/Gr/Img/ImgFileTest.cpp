// What every file coder shares: the exact files the writers make for small images, the
// probes' refusals, and reading every truncation of a valid file.
#include "Engine/Gr/Img/ImgFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgFileTex.h"
#include "Engine/Gr/Img/ImgTestHooks.h"
#include "ImgFileTestSupport.h"
#include "ImgTestImages.h"
#include "support/ByteWriter.h"

namespace {

// Does no bounds check: at + 4 must lie within the file. The write test asserts the file's size
// before it runs a check that uses this.
uint32_t Le32(const std::vector<uint8_t>& f, size_t at) { return ByteLoadLe32(f.data() + at); }

// --- The writers' files -------------------------------------------------------------------

struct WriteCase {
    const char* name;
    ImgFileWriteProc writer;
    uint32_t format;
    Coord2u dims;
    // Sets the texels, and the palette where there is one. It takes a const image because the
    // image's accessors hand out writable pointers even then.
    std::function<void(const CTestImage&)> fill;
    // The exact length of the file, headers, padding and footers included.
    size_t bytes;
    // Looks at single fields by fixed offsets. It runs only once the length has matched, so it may
    // index anywhere below `bytes`.
    std::function<void(const std::vector<uint8_t>&)> check;
};

// Repeats the pattern over the first `bytes` bytes of the level. The pattern must not be empty,
// since its size is the divisor, and `bytes` must not exceed the level's size.
void FillBytes(const CTestImage& image, uint32_t bytes, std::initializer_list<uint8_t> pattern) {
    for (uint32_t i = 0; i < bytes; ++i) image.Level()[i] = pattern.begin()[i % pattern.size()];
}

// One row for each layout decision a writer takes. Where a file's size is written as a sum, its
// terms are the parts of the file in order.
const WriteCase WRITE_CASES[] = {
    {"BMP 3 x 1 RGB 888: one row of 9 bytes padded to 12 at offset 56", ImgBmpWriteBmp, GR_FORMAT_RGB888, {3, 1},
     [](const CTestImage& i) { FillBytes(i, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}); }, 68,
     [](const std::vector<uint8_t>& f) {
         // The headers end at 54 and two zero bytes bring the data to 56. The row of 9 bytes takes
         // three more to reach a multiple of 4, so the file ends at 56 + 12 = 68. The last
         // comparison begins at 54 to cover both paddings.
         EXPECT_EQ(f[0], 'B');
         EXPECT_EQ(Le32(f, 2), 68u);   // file size
         EXPECT_EQ(Le32(f, 10), 56u);  // data offset: 54 rounded up to 4
         EXPECT_EQ(Le32(f, 14), 40u);
         EXPECT_EQ(ByteLoadLe16(f.data() + 28), 24u);
         EXPECT_EQ(Le32(f, 30), 0u);  // plain
         EXPECT_EQ(Le32(f, 34), 12u);
         EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.end()),
                   (std::vector<uint8_t>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}));
     }},
    {"BMP RGB 565: bit-field masks after the header", ImgBmpWriteBmp, GR_FORMAT_RGB565, {2, 1},
     [](const CTestImage& i) { FillBytes(i, 4, {0x1F, 0xF8}); }, 72,
     [](const std::vector<uint8_t>& f) {
         // Compression 3 announces masks, which lie at 54, 58 and 62 in the order red, green,
         // blue. They end at 66, so the data moves up to 68, and one row of 4 bytes makes 72.
         EXPECT_EQ(Le32(f, 30), 3u);
         EXPECT_EQ(Le32(f, 54), 0xF800u);
         EXPECT_EQ(Le32(f, 58), 0x07E0u);
         EXPECT_EQ(Le32(f, 62), 0x001Fu);
         EXPECT_EQ(Le32(f, 10), 68u);
     }},
    {"TGA 2 x 2 of one colour: one run packet, type 10", ImgTgaWrite, GR_FORMAT_RGB888, {2, 2},
     [](const CTestImage& i) { FillBytes(i, 12, {10, 20, 30}); }, 48,
     [](const std::vector<uint8_t>& f) {
         // The packet header is 0x80 plus the count less one, so 0x83 covers all four pixels. The
         // run therefore goes on across the end of the first row. The file is 18 + 4 + 26 = 48
         // bytes long.
         EXPECT_EQ(f[2], 10);
         EXPECT_EQ(f[16], 24);
         EXPECT_EQ(std::vector<uint8_t>(f.begin() + 18, f.begin() + 22), (std::vector<uint8_t>{0x83, 10, 20, 30}));
         // The explicit length of 18 takes in the zero byte that ends the signature.
         EXPECT_EQ(std::string(f.end() - 18, f.end()), std::string("TRUEVISION-XFILE.", 18));
         // The footer starts at 48 - 26 = 22 with the extension and developer offsets.
         EXPECT_EQ(Le32(f, 22), 0u);  // both footer offsets 0
         EXPECT_EQ(Le32(f, 26), 0u);
     }},
    {"TGA 2 x 2 of four colours: a raw packet would be longer, type 2", ImgTgaWrite, GR_FORMAT_RGB888, {2, 2},
     [](const CTestImage& i) { FillBytes(i, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); }, 18 + 12 + 26,
     [](const std::vector<uint8_t>& f) {
         // A raw packet would need a header byte before the 12 pixel bytes, 13 in place of 12, so
         // the writer stores the pixels uncoded.
         EXPECT_EQ(f[2], 2);
         // Bottom row first.
         EXPECT_EQ(std::vector<uint8_t>(f.begin() + 18, f.begin() + 30),
                   (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
     }},
    {"TGA P 8 with an opaque palette: 24-bit map entries", ImgTgaWrite, GR_FORMAT_P8, {1, 1},
     [](const CTestImage& i) {
         // Each entry's number goes into its blue byte, so a map entry read at the wrong place
         // shows a wrong value.
         for (uint32_t k = 0; k < 256; ++k) i.Palette()[k] = 0xFF000000 | k;
         i.Level()[0] = 5;
     },
     18 + 768 + 1 + 26,
     [](const std::vector<uint8_t>& f) {
         // A map is present (1), the image is colour-mapped and uncoded (1), and the map has 256
         // entries of 24 bits. The map follows the 18-byte header directly, before the single
         // pixel.
         EXPECT_EQ(f[1], 1);
         EXPECT_EQ(f[2], 1);
         EXPECT_EQ(ByteLoadLe16(f.data() + 5), 256u);
         EXPECT_EQ(f[7], 24);
         EXPECT_EQ(f[17], 8);
         EXPECT_EQ(f[18 + 3 * 7], 7);  // entry 7: blue 7, green 0, red 0
     }},
    {"TGA P 8 with one translucent entry: 32-bit map entries", ImgTgaWrite, GR_FORMAT_P8, {1, 1},
     [](const CTestImage& i) {
         for (uint32_t k = 0; k < 256; ++k) i.Palette()[k] = 0xFF000000 | k;
         // One alpha below 255 is enough to widen the whole map.
         i.Palette()[9] = 0x7F123456;
     },
     18 + 1024 + 1 + 26,
     [](const std::vector<uint8_t>& f) {
         // All 256 entries now take four bytes, 1024 instead of 768, and entry 9 keeps its alpha
         // of 0x7F in the top byte.
         EXPECT_EQ(f[7], 32);
         EXPECT_EQ(Le32(f, 18 + 4 * 9), 0x7F123456u);
     }},
    {"PSD 1 x 1 RGB 888: 40 + 3", ImgPsdWrite, GR_FORMAT_RGB888, {1, 1},
     [](const CTestImage& i) { FillBytes(i, 3, {0x30, 0x20, 0x10}); }, 43,
     [](const std::vector<uint8_t>& f) {
         // The 26-byte header, three empty section lengths of 4 bytes and the 2-byte compression
         // make 40, then one byte per channel.
         EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "8BPS");
         EXPECT_EQ(ByteLoadBe16(f.data() + 12), 3u);  // channels
         EXPECT_EQ(ByteLoadBe16(f.data() + 24), 3u);  // RGB
         // Planes red, green, blue after compression 0.
         EXPECT_EQ(std::vector<uint8_t>(f.begin() + 38, f.end()), (std::vector<uint8_t>{0, 0, 0x10, 0x20, 0x30}));
     }},
    {"DDS 256 x 256 DXT5, one level", ImgDdsWrite, GR_FORMAT_DXT5, {256, 256}, [](const CTestImage&) {},
     128 + 65536,
     [](const std::vector<uint8_t>& f) {
         // DXT5 takes 16 bytes for each 4 x 4 block, so 64 * 64 blocks make 65536. The flags are
         // the basic 0x1007 with 0x80000, which says that the field at 20 holds the linear size.
         EXPECT_EQ(Le32(f, 0), 0x20534444u);
         EXPECT_EQ(Le32(f, 4), 124u);
         EXPECT_EQ(Le32(f, 8), 0x81007u);
         EXPECT_EQ(Le32(f, 20), 65536u);  // linear size
         EXPECT_EQ(Le32(f, 28), 0u);      // no mip count for one level
         EXPECT_EQ(Le32(f, 80), 0x4u);
         EXPECT_EQ(std::string(f.begin() + 84, f.begin() + 88), "DXT5");
         EXPECT_EQ(Le32(f, 108), 0x1000u);
     }},
    {"DDS L 8: luminance, red mask", ImgDdsWrite, GR_FORMAT_L8, {2, 2}, [](const CTestImage&) {}, 132,
     [](const std::vector<uint8_t>& f) {
         // Flag 0x8 replaces 0x80000 for an uncompressed format, and the field at 20 is then the
         // bytes of one row: 2 texels of 1 byte.
         EXPECT_EQ(Le32(f, 8), 0x100Fu);  // pitch instead of linear size
         EXPECT_EQ(Le32(f, 20), 2u);
         EXPECT_EQ(Le32(f, 80), 0x20000u);
         EXPECT_EQ(Le32(f, 88), 8u);
         EXPECT_EQ(Le32(f, 92), 0xFFu);
         EXPECT_EQ(Le32(f, 104), 0u);
     }},
    {"DDS A 8: alpha only, alpha mask", ImgDdsWrite, GR_FORMAT_A8, {2, 2}, [](const CTestImage&) {}, 132,
     [](const std::vector<uint8_t>& f) {
         // The same 8 bits as for L 8, but the mask now stands in the alpha field at 104 and the
         // red one at 92 is zero. Only this and the flag tell the two formats apart.
         EXPECT_EQ(Le32(f, 80), 0x2u);
         EXPECT_EQ(Le32(f, 92), 0u);
         EXPECT_EQ(Le32(f, 104), 0xFFu);
     }},
    {"PCX: a run of 100 is 63 + 37, a single 200 is a run of one", ImgPcxWrite, GR_FORMAT_L8, {101, 1},
     [](const CTestImage& i) {
         FillBytes(i, 100, {7});
         i.Level()[100] = 200;
     },
     128 + 6 + 769,
     [](const std::vector<uint8_t>& f) {
         // A run header is 0xC0 plus a count of at most 63, so 100 becomes 0xFF for 63 and 0xE5
         // for 37. The value 200 has both top bits set and would be taken for a header, so it
         // needs 0xC1 before it.
         EXPECT_EQ(std::vector<uint8_t>(f.begin() + 128, f.begin() + 134),
                   (std::vector<uint8_t>{0xFF, 7, 0xE5, 7, 0xC1, 200}));
         EXPECT_EQ(ByteLoadLe16(f.data() + 66), 101u);  // bytes per line
         EXPECT_EQ(ByteLoadLe16(f.data() + 68), 2u);    // greyscale
         // The byte 12 marks the palette that fills the last 769 bytes, and its 768 bytes of
         // entries start at 135.
         EXPECT_EQ(f[134], 12);
         EXPECT_EQ(f[135 + 3 * 200], 200);          // the grey ramp
         EXPECT_EQ(f[16], 240);                     // the header repeats entries 240 to 255
     }},
    {"RAW 3 x 3 RGB 565: the level's 18 bytes", ImgRawWrite, GR_FORMAT_RGB565, {3, 3},
     [](const CTestImage& i) { FillBytes(i, 18, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}); },
     18,
     [](const std::vector<uint8_t>& f) {
         // There is no header and no row padding: rows of 6 bytes follow each other although 6 is
         // not a multiple of 4.
         EXPECT_EQ(f, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
     }},
    {"ATEX 8 x 8 transparent DXT1", ImgAtexWriteAtex, GR_FORMAT_DXT1, {8, 8},
     [](const CTestImage& i) {
         // The first colour is 0 and the second 0xFFFF. With the first not above the second, DXT1
         // makes index 3 transparent, and the index word of all ones picks 3 for all 16 texels.
         // The four blocks take 32 bytes, so a file of 24 shows that they were packed.
         for (uint32_t b = 0; b < 4; ++b) {
             ByteStoreLe32(i.Level() + 8 * b, 0xFFFF0000);
             ByteStoreLe32(i.Level() + 8 * b + 4, 0xFFFFFFFF);
         }
     },
     24, [](const std::vector<uint8_t>& f) { EXPECT_EQ(Le32(f, 20), 0x36000000u); }},
};

// Writes one level through each row's writer and compares size and content with the row.
TEST(ImgFile, WritersMakeTheseFiles) {
    for (const WriteCase& c : WRITE_CASES) {
        SCOPED_TRACE(c.name);
        CTestImage image(c.format, c.dims, 1);
        c.fill(image);
        Array<uint8_t> out;
        ASSERT_TRUE(c.writer(image.Bits(), image.Palette(), c.format, c.dims, 1, &out));
        std::vector<uint8_t> file = ImgTestBytes(out);
        // This has to stop the test on a mismatch, because the checks index the file without
        // looking at its size.
        ASSERT_EQ(file.size(), c.bytes);
        c.check(file);
    }
}

// A format or a level count that the writer must turn down.
struct RefuseCase {
    const char* name;
    ImgFileWriteProc writer;
    uint32_t format;
    uint32_t levels;
};
// The rows with two levels use a format the writer does take with one, so only the level count can
// be the reason for the refusal.
const RefuseCase REFUSE_CASES[] = {
    {"BMP of ARGB 8888", ImgBmpWriteBmp, GR_FORMAT_ARGB8888, 1},
    {"BMP of L 8", ImgBmpWriteBmp, GR_FORMAT_L8, 1},
    {"BMP of two levels", ImgBmpWriteBmp, GR_FORMAT_RGB888, 2},
    {"DDS of P 8", ImgDdsWrite, GR_FORMAT_P8, 1},
    {"TGA of RGB 565", ImgTgaWrite, GR_FORMAT_RGB565, 1},
    {"PSD of XRGB 8888", ImgPsdWrite, GR_FORMAT_XRGB8888, 1},
    {"PCX of ARGB 8888", ImgPcxWrite, GR_FORMAT_ARGB8888, 1},
    {"DCX of ARGB 8888", ImgDcxWrite, GR_FORMAT_ARGB8888, 1},
    {"RAW of P 8", ImgRawWrite, GR_FORMAT_P8, 1},
    {"RAW of two levels", ImgRawWrite, GR_FORMAT_RGB565, 2},
    {"JPEG of RGB 888", ImgJpegWrite, GR_FORMAT_RGB888, 1},
    {"JPEG of two levels", ImgJpegWrite, GR_FORMAT_XRGB8888, 2},
};

TEST(ImgFile, WritersRefuseWhatTheyDoNotTake) {
    for (const RefuseCase& c : REFUSE_CASES) {
        SCOPED_TRACE(c.name);
        // Built without a level count, so the image has the second level that some rows pass.
        CTestImage image(c.format, {4, 4});
        Array<uint8_t> out;
        EXPECT_FALSE(c.writer(image.Bits(), image.Palette(), c.format, {4, 4}, c.levels, &out));
    }
}

// Shows that the writer reports a missing encoder as failure and works again once the encoder is
// back.
TEST(ImgFile, JpegWriterFailsWithoutAnEncoder) {
    CTestImage image(GR_FORMAT_XRGB8888, {8, 8}, 1);
    // 8 x 8 texels of 4 bytes are 256 bytes, the whole level.
    FillBytes(image, 256, {40, 80, 120, 0});
    Array<uint8_t> out;
    ImgJpegTestSetUnavailable(true);
    // An EXPECT and not an ASSERT: the test must go on to the line that clears the switch, or the
    // encoder would stay unavailable for later tests.
    EXPECT_FALSE(ImgJpegWrite(image.Bits(), nullptr, GR_FORMAT_XRGB8888, {8, 8}, 1, &out));
    ImgJpegTestSetUnavailable(false);
    ASSERT_TRUE(ImgJpegWrite(image.Bits(), nullptr, GR_FORMAT_XRGB8888, {8, 8}, 1, &out));
    std::vector<uint8_t> file = ImgTestBytes(out);
    // The marker checks below index from both ends, so a file too short for two separate markers
    // stops the test here.
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(file[0], 0xFF);  // start of image ... end of image
    EXPECT_EQ(file[1], 0xD8);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
}

// --- Probes -------------------------------------------------------------------------------

// Valid small files of each kind, from the writers.
std::vector<uint8_t> WrittenFile(ImgFileWriteProc writer, uint32_t format, Coord2u dims, uint32_t levels = 1) {
    // The generator starts from the format and width, not from a clock, so a failing case keeps
    // its bytes from run to run.
    CTestImage image(format, dims);
    CImgTestRandom random(format * 31 + dims.x);
    for (uint32_t l = 0; l < levels; ++l) {
        for (uint32_t i = 0; i < image.LevelBytes(l); ++i) image.Level(l)[i] = (uint8_t)random.Next();
    }
    if (image.Palette()) {
        // Opaque entries suit every palette writer used below, and they keep the TGA map at 24
        // bits.
        for (uint32_t i = 0; i < 256; ++i) image.Palette()[i] = random.Next() | 0xFF000000;
    }
    Array<uint8_t> out;
    // An EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one. After a failure the caller still gets whatever `out` holds.
    EXPECT_TRUE(writer(image.Bits(), image.Palette(), format, dims, levels, &out));
    return ImgTestBytes(out);
}

// Takes the file by value and returns the changed copy. The original stays whole for the other
// cases, and calls can be nested to change several fields. The four bytes at `at` must lie inside
// the file, which holds likewise for the other patch functions.
std::vector<uint8_t> Patch32(std::vector<uint8_t> f, size_t at, uint32_t v) {
    ByteStoreLe32(f.data() + at, v);
    return f;
}
std::vector<uint8_t> Patch16(std::vector<uint8_t> f, size_t at, uint16_t v) {
    ByteStoreLe16(f.data() + at, v);
    return f;
}
std::vector<uint8_t> Patch8(std::vector<uint8_t> f, size_t at, uint8_t v) {
    f[at] = v;
    return f;
}
// For PSD fields, which store the high byte first.
std::vector<uint8_t> PatchBe16(std::vector<uint8_t> f, size_t at, uint16_t v) {
    ByteStoreBe16(f.data() + at, v);
    return f;
}
std::vector<uint8_t> PatchBe32(std::vector<uint8_t> f, size_t at, uint32_t v) {
    ByteStoreBe32(f.data() + at, v);
    return f;
}
// Keeps the first `bytes` bytes. A number above the file's size would lengthen it with zeros
// instead, so callers pass less.
std::vector<uint8_t> Cut(std::vector<uint8_t> f, size_t bytes) {
    f.resize(bytes);
    return f;
}

// A probe and a file for it. The same type serves the damaged files and the originals.
struct ProbeCase {
    const char* name;
    ImgFileProbeProc probe;
    std::vector<uint8_t> file;
};

// Takes one valid file per kind and spoils it a little for each case, so that a single rule of the
// probe is at stake. The originals are probed at the end.
TEST(ImgFile, ProbesRefuseMalformedHeaders) {
    // Rows of 15 bytes are padded to 16, so three rows take 48 bytes and an image size of 47 is
    // one too few.
    const std::vector<uint8_t> bmp = WrittenFile(ImgBmpWriteBmp, GR_FORMAT_RGB888, {5, 3});
    // Needed for the palette case, since the 24-bit file has no map whose entry count at offset 46
    // could be too large.
    const std::vector<uint8_t> bmp8 = WrittenFile(ImgBmpWriteBmp, GR_FORMAT_P8, {5, 3});
    // The first level is 16 blocks of 8 bytes. Cutting the file at 128 + 127 leaves it one byte
    // short, so not even one level is whole.
    const std::vector<uint8_t> dds = WrittenFile(ImgDdsWrite, GR_FORMAT_DXT1, {16, 16}, 5);
    // The four-byte pixels with 8 alpha bits let one changed byte break the agreement between
    // image type, depth and alpha bits.
    const std::vector<uint8_t> tga = WrittenFile(ImgTgaWrite, GR_FORMAT_ARGB8888, {5, 3});
    const std::vector<uint8_t> psd = WrittenFile(ImgPsdWrite, GR_FORMAT_RGB888, {5, 3});
    // The window's edges are inclusive: columns 0 to 4 give the width 5. A left edge of 9
    // therefore lies beyond the right one.
    const std::vector<uint8_t> pcx = WrittenFile(ImgPcxWrite, GR_FORMAT_P8, {5, 3});
    // Three pages need a table of 4 + 3 * 4 + 4 = 20 bytes with the end entry, so a first page at
    // offset 8 would lie inside it. The last page's offset stands at 12.
    const std::vector<uint8_t> dcx = WrittenFile(ImgDcxWrite, GR_FORMAT_RGB888, {4, 4}, 3);
    // The 26-byte footer begins with the extension offset, and the developer offset follows 4
    // bytes later. The pixels begin at 18, so an extension area at 20 would overlap them.
    size_t tgaFooter = tga.size() - 26;
    // Some rows patch a second field to keep the rest of the file consistent, as otherwise another
    // rule would refuse it first. The BMP cut by one byte also gets its file size lowered and its
    // image size set to 0, which leaves only the row check. The PCX with right edge 5000 gets
    // lines of 5001 bytes, which leaves only the limit of 4096.
    const ProbeCase cases[] = {
        {"BMP: 29 bytes", ImgBmpProbe, Cut(bmp, 29)},
        {"BMP: not BM", ImgBmpProbe, Patch8(bmp, 1, 'A')},
        {"BMP: file size is not the data size", ImgBmpProbe, Patch32(bmp, 2, (uint32_t)bmp.size() + 1)},
        {"BMP: reserved", ImgBmpProbe, Patch32(bmp, 6, 1)},
        {"BMP: header of 15 bytes", ImgBmpProbe, Patch32(bmp, 14, 15)},
        {"BMP: data inside the header", ImgBmpProbe, Patch32(bmp, 10, 53)},
        {"BMP: two planes", ImgBmpProbe, Patch16(bmp, 26, 2)},
        {"BMP: 4 bits", ImgBmpProbe, Patch16(bmp, 28, 4)},
        {"BMP: RLE4", ImgBmpProbe, Patch32(bmp, 30, 2)},
        {"BMP: RLE8 of 24 bits", ImgBmpProbe, Patch32(bmp, 30, 1)},
        {"BMP: image size past the file", ImgBmpProbe, Patch32(bmp, 34, (uint32_t)bmp.size())},
        {"BMP: image size below the rows", ImgBmpProbe, Patch32(bmp, 34, 47)},
        {"BMP: rows past the data", ImgBmpProbe,
         Patch32(Patch32(Cut(bmp, bmp.size() - 1), 2, (uint32_t)bmp.size() - 1), 34, 0)},
        {"BMP: palette past the data offset", ImgBmpProbe, Patch32(bmp8, 46, 257)},
        {"BMP: zero width", ImgBmpProbe, Patch32(bmp, 18, 0)},
        {"BMP: width above 4096", ImgBmpProbe, Patch32(bmp, 18, 4097)},
        {"BMP: negative width", ImgBmpProbe, Patch32(bmp, 18, 0xFFFFFFFB)},
        {"BMP: height of -2^31", ImgBmpProbe, Patch32(bmp, 22, 0x80000000)},
        {"DDS: 127 bytes", ImgDdsProbe2d, Cut(dds, 127)},
        {"DDS: magic", ImgDdsProbe2d, Patch8(dds, 3, 'X')},
        {"DDS: description of 122 bytes", ImgDdsProbe2d, Patch32(dds, 4, 122)},
        {"DDS: no width flag", ImgDdsProbe2d, Patch32(dds, 8, 0x81003)},
        {"DDS: mip flag with no count", ImgDdsProbe2d, Patch32(Patch32(dds, 8, 0xA1007), 28, 0)},
        {"DDS: pixel format of 31 bytes", ImgDdsProbe2d, Patch32(dds, 76, 31)},
        {"DDS: code without its flag", ImgDdsProbe2d, Patch32(dds, 80, 0)},
        {"DDS: unknown code", ImgDdsProbe2d, Patch32(dds, 84, 0x36545844)},
        {"DDS: masks of no format", ImgDdsProbe2d, Patch32(Patch32(Patch32(dds, 80, 0x40), 84, 0), 92, 0x1234)},
        {"DDS: cube of one face", ImgDdsProbe2d, Patch32(dds, 112, 0x600)},
        {"DDS: width above 4096", ImgDdsProbe2d, Patch32(dds, 16, 8192)},
        {"DDS: zero height", ImgDdsProbe2d, Patch32(dds, 12, 0)},
        {"DDS: no whole level", ImgDdsProbe2d, Cut(dds, 128 + 127)},
        {"TGA: 17 bytes", ImgTgaProbe, Cut(tga, 17)},
        {"TGA: type 4", ImgTgaProbe, Patch8(tga, 2, 4)},
        {"TGA: colour-mapped without a map", ImgTgaProbe, Patch8(Patch8(tga, 2, 1), 16, 8)},
        {"TGA: greyscale of 32 bits", ImgTgaProbe, Patch8(tga, 2, 3)},
        {"TGA: 12 bits", ImgTgaProbe, Patch8(tga, 16, 12)},
        {"TGA: 9 alpha bits", ImgTgaProbe, Patch8(tga, 17, 9)},
        {"TGA: 24 bits with 8 alpha bits", ImgTgaProbe, Patch8(tga, 16, 24)},
        {"TGA: map past entry 255", ImgTgaProbe, Patch16(Patch16(Patch8(tga, 1, 1), 3, 200), 5, 57)},
        {"TGA: map entries of 20 bits", ImgTgaProbe, Patch8(Patch16(Patch8(tga, 1, 1), 5, 1), 7, 20)},
        {"TGA: pixels past the data", ImgTgaProbe, Patch16(tga, 12, 6)},
        {"TGA: zero width", ImgTgaProbe, Patch16(tga, 12, 0)},
        {"TGA: extension area inside the pixels", ImgTgaProbe, Patch32(tga, tgaFooter, 20)},
        {"TGA: developer area past the end", ImgTgaProbe, Patch32(tga, tgaFooter + 4, (uint32_t)tga.size() + 1)},
        {"PSD: 25 bytes", ImgPsdProbe, Cut(psd, 25)},
        {"PSD: signature", ImgPsdProbe, Patch8(psd, 0, '7')},
        {"PSD: version 2", ImgPsdProbe, PatchBe16(psd, 4, 2)},
        {"PSD: 16 bits", ImgPsdProbe, PatchBe16(psd, 22, 16)},
        {"PSD: CMYK", ImgPsdProbe, PatchBe16(psd, 24, 4)},
        {"PSD: RGB of 2 channels", ImgPsdProbe, PatchBe16(psd, 12, 2)},
        {"PSD: indexed of 3 channels", ImgPsdProbe, PatchBe16(psd, 24, 2)},
        {"PSD: height above 4096", ImgPsdProbe, PatchBe32(psd, 14, 5000)},
        {"PSD: zero width", ImgPsdProbe, PatchBe32(psd, 18, 0)},
        {"PCX: 127 bytes", ImgPcxProbe, Cut(pcx, 127)},
        {"PCX: manufacturer", ImgPcxProbe, Patch8(pcx, 0, 11)},
        {"PCX: version 4", ImgPcxProbe, Patch8(pcx, 1, 4)},
        {"PCX: not coded", ImgPcxProbe, Patch8(pcx, 2, 0)},
        {"PCX: 4 bits", ImgPcxProbe, Patch8(pcx, 3, 4)},
        {"PCX: window backwards", ImgPcxProbe, Patch16(pcx, 4, 9)},
        {"PCX: reserved", ImgPcxProbe, Patch8(pcx, 64, 1)},
        {"PCX: two planes", ImgPcxProbe, Patch8(pcx, 65, 2)},
        {"PCX: line of another width", ImgPcxProbe, Patch16(pcx, 66, 6)},
        {"PCX: palette information 3", ImgPcxProbe, Patch16(pcx, 68, 3)},
        {"PCX: no palette signature", ImgPcxProbe, Patch8(pcx, pcx.size() - 769, 11)},
        {"PCX: width above 4096", ImgPcxProbe, Patch16(Patch16(pcx, 8, 5000), 66, 5001)},
        {"DCX: 11 bytes", ImgDcxProbe, Cut(dcx, 11)},
        {"DCX: magic", ImgDcxProbe, Patch8(dcx, 0, 0)},
        {"DCX: no first page", ImgDcxProbe, Patch32(dcx, 4, 0)},
        {"DCX: offsets not rising", ImgDcxProbe, Patch32(dcx, 8, Le32(dcx, 4))},
        {"DCX: page inside the table", ImgDcxProbe, Patch32(dcx, 4, 8)},
        {"DCX: last page shorter than a header", ImgDcxProbe, Cut(dcx, Le32(dcx, 12) + 100)},
        {"DCX: only page past the end", ImgDcxProbe, Patch32(Patch32(Cut(dcx, 28), 4, 1036), 8, 0)},
        {"DCX: second page of the first page's dims", ImgDcxProbe, [] {
             // One page written, then the file rebuilt with that page twice.
             std::vector<uint8_t> one = WrittenFile(ImgDcxWrite, GR_FORMAT_RGB888, {8, 8});
             // A file of one page has the magic, one offset and the end entry before it, 12 bytes
             // in all.
             std::vector<uint8_t> page(one.begin() + 12, one.end());
             CByteWriter f;
             // Two offsets make the table 16 bytes long, so the pages start at 16 and at 16 plus
             // the page's size. The table is in order. Only the second page's dims are wrong, as
             // the level below 8 x 8 has to be 4 x 4.
             f.U32(0x3ADE68B1).U32(16).U32(16 + (uint32_t)page.size()).U32(0);
             f.Bytes(page.data(), page.size()).Bytes(page.data(), page.size());
             return f.Vec();
         }()},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t format, levels;
        Coord2u dims;
        // Only the answer counts. The outputs are not looked at after a refusal.
        EXPECT_FALSE(c.probe(c.file.data(), (uint32_t)c.file.size(), &format, &dims, &levels));
    }
    // Each of those files before its change is recognised.
    const ProbeCase originals[] = {{"BMP", ImgBmpProbe, bmp}, {"BMP 8", ImgBmpProbe, bmp8}, {"DDS", ImgDdsProbe2d, dds},
                                   {"TGA", ImgTgaProbe, tga},   {"PSD", ImgPsdProbe, psd},    {"PCX", ImgPcxProbe, pcx},
                                   {"DCX", ImgDcxProbe, dcx}};
    // Without this a probe that refused everything, or a spoilt base file, would pass all the
    // cases above.
    for (const ProbeCase& c : originals) {
        SCOPED_TRACE(c.name);
        uint32_t format, levels;
        Coord2u dims;
        EXPECT_TRUE(c.probe(c.file.data(), (uint32_t)c.file.size(), &format, &dims, &levels));
    }
}

// --- Truncated files -----------------------------------------------------------------------

struct Kind {
    // Names the kind in failure messages. The RLE entry shares its probe and reader with BMP and
    // differs only in its file.
    const char* name;
    ImgFileProbeProc probe;
    ImgFileReadProc read;
    // A complete valid file, from which the test cuts each prefix.
    std::vector<uint8_t> file;
};

// Covers the fields and loops that a reader may follow past the end of a short file. The kinds
// include coded rows, palettes and mip chains, because each of these ends in a different way when
// bytes are missing.
TEST(ImgFile, EveryTruncationIsRefusedOrReadInsideTheData) {
    // Each prefix of a valid file: the probe refuses it, or the reader reads it without
    // touching a byte outside it (the sanitizer sees every byte) and answers.
    const Kind kinds[] = {
        {"ATEX", ImgAtexProbe, ImgAtexRead, WrittenFile(ImgAtexWriteAtex, GR_FORMAT_DXT5, {16, 8}, 5)},
        {"BMP", ImgBmpProbe, ImgBmpRead, WrittenFile(ImgBmpWriteBmp, GR_FORMAT_RGB888, {5, 3})},
        {"RLE", ImgBmpProbe, ImgBmpRead, WrittenFile(ImgBmpWriteRle, GR_FORMAT_P8, {64, 3})},
        {"DDS", ImgDdsProbe2d, ImgDdsRead, WrittenFile(ImgDdsWrite, GR_FORMAT_RGB565, {8, 4}, 4)},
        {"TGA", ImgTgaProbe, ImgTgaRead, WrittenFile(ImgTgaWrite, GR_FORMAT_P8, {7, 3})},
        {"PSD", ImgPsdProbe, ImgPsdRead, WrittenFile(ImgPsdWrite, GR_FORMAT_ARGB8888, {5, 3})},
        {"PCX", ImgPcxProbe, ImgPcxRead, WrittenFile(ImgPcxWrite, GR_FORMAT_RGB888, {5, 3})},
        {"DCX", ImgDcxProbe, ImgDcxRead, WrittenFile(ImgDcxWrite, GR_FORMAT_P8, {8, 2}, 4)},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ImgTestRead whole;
        // The whole file has to read first. This shows that the prefixes come from a good file,
        // and it gives the level count they are measured against.
        ASSERT_TRUE(ImgTestReadFile(k.file, k.probe, k.read, &whole));
        // Runs from the empty file up to one byte short of the whole.
        for (size_t bytes = 0; bytes < k.file.size(); ++bytes) {
            ImgTestRead r;
            // The returned image is ignored on purpose: after a successful probe the reader may
            // still either fail or deliver an image.
            ImgTestReadFile(Cut(k.file, bytes), k.probe, k.read, &r);
            if (r.probed) {
                // Losing bytes can only lose levels. A prefix may report fewer than the whole
                // file, as a DDS cut within its chain does, but not more.
                EXPECT_LE(r.levels, whole.levels) << bytes;
            }
        }
    }
}

}  // namespace
