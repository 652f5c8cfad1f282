// The converters that expand DXT blocks into uncompressed pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "ImgTestImages.h"

namespace {

// Gives the stored size of one 4 x 4 block, used to size buffers and source pitches: three DXT1
// blocks take 24 bytes, three DXT5 blocks 48. A format outside the DXT family would also get 16,
// so callers pass DXT formats only.
uint32_t BlockBytes(uint32_t format) { return format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 8 : 16; }

// The 16 pixels of one block decoded into `dest` (4 bytes a pixel).
std::vector<uint32_t> DecodeOne(uint32_t dest, uint32_t source, const std::vector<uint8_t>& block) {
    uint8_t out[64];
    // The destination pitch of 16 is four pixels of 4 bytes. The source pitch can be 0 because a 4
    // x 4 image has a single row of blocks, so there is no second row to step to.
    ImgBltFindConverter(dest, source, 0)->Blt(out, nullptr, nullptr, 16, block.data(), nullptr, 0, {4, 4});
    std::vector<uint32_t> pixels(16);
    for (int k = 0; k < 16; ++k) pixels[k] = ByteLoadLe32(out + 4 * k);
    return pixels;
}

// Lays the words out little-endian, as the blocks are stored, so the low byte of the first word is
// byte 0. For example 0x000200FF becomes FF 00 02 00: alpha ends 255 and 0, then index bits whose
// lowest three select value 2 for texel 0.
std::vector<uint8_t> Block(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> b(4 * words.size());
    size_t i = 0;
    for (uint32_t w : words) ByteStoreLe32(&b[4 * i++], w);
    return b;
}

struct DecodeCase {
    const char* name;
    uint32_t dest, source;
    std::vector<uint8_t> block;
    // Row-major position in the block: 5 is the second texel of the second row. `want` is the
    // whole 32-bit word in the layout of `dest`, so the same colour is written differently for
    // ARGB and ABGR.
    int texel;
    uint32_t want;
};

TEST(ImgDxtDecode, DecodesTheBlockKinds) {
    const uint32_t ARGB = GR_FORMAT_ARGB8888;
    // Colour words hold the first end in their low half. 0x0000FFFF is white over black in
    // four-colour order, so index 2 gives (2 x 255 + 0 + 1) / 3 = 170 = 0xAA and index 3 gives 85
    // = 0x55. In "eight values" the alpha ends are 255 and 0 and the code is 2: (6 x 255 + 0 + 3)
    // / 7 = 219 = 0xDB. In "explicit alpha" texel 9 reads the tenth nibble, 9, which widens to
    // 0x99.
    const DecodeCase cases[] = {
        // DXT1, equal ends: three colours, index 3 transparent with the colour of c0.
        {"three-colour index 3", ARGB, GR_FORMAT_DXT1, Block({0xF800F800, 0xFFFFFFFF}), 5, 0x00FF0000},
        {"three-colour index 2", ARGB, GR_FORMAT_DXT1, Block({0xF800F800, 0xAAAAAAAA}), 5, 0xFFFF0000},
        {"four-colour thirds", ARGB, GR_FORMAT_DXT1, Block({0x0000FFFF, 0xAAAAAAAA}), 0, 0xFFAAAAAA},
        {"four-colour thirds", ARGB, GR_FORMAT_DXT1, Block({0x0000FFFF, 0xFFFFFFFF}), 15, 0xFF555555},
        // DXT2: nibble 0 keeps the stored colour; nibble 8 restores (255 c + A / 2) / A.
        {"premultiplied alpha 0", ARGB, GR_FORMAT_DXT2, Block({0, 0, 0x0000F800, 0}), 0, 0x00FF0000},
        {"premultiplied restored", ARGB, GR_FORMAT_DXT2, Block({0x88888888, 0x88888888, 0x00000400, 0}), 3,
         0x8800F400},  // green 130 at alpha 136: (255 x 130 + 68) / 136 = 244
        {"explicit alpha", ARGB, GR_FORMAT_DXT3, Block({0x76543210, 0xFEDCBA98, 0x0000FFFF, 0}), 9, 0x99FFFFFF},
        // Interpolated alpha with equal ends: six values, index 6 is 0 and index 7 is 255.
        {"six-value index 6", ARGB, GR_FORMAT_DXT5, Block({0x0006FFFF, 0, 0x0000FFFF, 0}), 0, 0x00FFFFFF},
        {"six-value index 7", ARGB, GR_FORMAT_DXT5, Block({0x0007FFFF, 0, 0x0000FFFF, 0}), 0, 0xFFFFFFFF},
        {"eight values", ARGB, GR_FORMAT_DXT5, Block({0x000200FF, 0, 0x0000FFFF, 0}), 0, 0xDBFFFFFF},
        {"DXTA is white", ARGB, GR_FORMAT_DXTA, Block({0x000140FF, 0}), 0, 0x40FFFFFF},
        {"DXTL scales the colour", ARGB, GR_FORMAT_DXTL, Block({0x00008080, 0, 0x0000FFFF, 0}), 0, 0xFF808080},
        {"DXTN red from the alpha block", ARGB, GR_FORMAT_DXTN, Block({0x00003030, 0, 0x000007FF, 0}), 0,
         0xFF30FFFF},
        {"DXTN into ABGR keeps its alpha", GR_FORMAT_ABGR8888, GR_FORMAT_DXTN, Block({0x00003030, 0, 0x000007FF, 0}),
         0, 0x30FFFF00},
        {"ABGR swaps red and blue", GR_FORMAT_ABGR8888, GR_FORMAT_DXT1, Block({0x0000F800, 0}), 0, 0xFF0000FF},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeOne(c.dest, c.source, c.block)[c.texel], c.want);
    }
}

// A partial block writes only the pixels inside the image and reads whole blocks.
TEST(ImgDxtDecode, WritesOnlyThePixelsInsideTheImage) {
    // `blocksPerRow` must be the width divided by 4 and rounded up, so 6 pixels need 2 blocks. No
    // height here exceeds 4, so one row of blocks is enough.
    struct EdgeCase {
        Coord2u dims;
        uint32_t blocksPerRow;
    };
    for (EdgeCase e : {EdgeCase{{1, 1}, 1}, EdgeCase{{6, 3}, 2}, EdgeCase{{2, 2}, 1}}) {
        SCOPED_TRACE(e.dims.x);
        std::vector<uint8_t> blocks(e.blocksPerRow * 8);
        for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = (uint8_t)(i * 29 + 3);
        // Each row has room for nine pixels: eight for two whole blocks and one more as a guard.
        // With a width of 6, columns 6 and 7 catch a decoder that writes its whole second block,
        // and column 8 catches one that runs beyond it.
        const uint32_t pitch = 4 * 8 + 4;
        std::vector<uint8_t> dest(pitch * 4, 0xEE);
        ImgBltFindConverter(GR_FORMAT_ARGB8888, GR_FORMAT_DXT1, 0)
            ->Blt(dest.data(), nullptr, nullptr, pitch, blocks.data(), nullptr, e.blocksPerRow * 8, e.dims);
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < pitch / 4; ++x) {
                bool inside = x < e.dims.x && y < e.dims.y;
                // Works in both directions: pixels inside must have changed and pixels outside
                // must still hold the fill. A decoded pixel can't be mistaken for the fill,
                // because DXT1 alpha is 0 or 255 and never 0xEE.
                EXPECT_EQ(ByteLoadLe32(&dest[y * pitch + 4 * x]) == 0xEEEEEEEE, !inside) << x << ", " << y;
            }
        }
    }
}

// The direct decoders into other formats give what decoding to ARGB 8888 and converting
// the pixels gives.
TEST(ImgDxtDecode, DirectDecodersAgreeWithTheRouteThroughArgb8888) {
    struct Direct {
        uint32_t dest, source;
    };
    const Direct directs[] = {
        {GR_FORMAT_RGB565, GR_FORMAT_DXT1},   {GR_FORMAT_L8, GR_FORMAT_DXT1},       {GR_FORMAT_A8, GR_FORMAT_DXT1},
        {GR_FORMAT_ARGB1555, GR_FORMAT_DXT1}, {GR_FORMAT_ARGB4444, GR_FORMAT_DXT2}, {GR_FORMAT_ARGB4444, GR_FORMAT_DXT3},
        {GR_FORMAT_ARGB4444, GR_FORMAT_DXT4}, {GR_FORMAT_ARGB4444, GR_FORMAT_DXT5}, {GR_FORMAT_ARGB4444, GR_FORMAT_DXTA},
        {GR_FORMAT_RGB565, GR_FORMAT_DXTL},   {GR_FORMAT_ABGR8888, GR_FORMAT_DXT1}, {GR_FORMAT_ABGR8888, GR_FORMAT_DXT2},
        {GR_FORMAT_ABGR8888, GR_FORMAT_DXT3}, {GR_FORMAT_ABGR8888, GR_FORMAT_DXT4}, {GR_FORMAT_ABGR8888, GR_FORMAT_DXT5},
        {GR_FORMAT_ABGR8888, GR_FORMAT_DXTA}, {GR_FORMAT_ABGR8888, GR_FORMAT_DXTL}, {GR_FORMAT_BGR888, GR_FORMAT_DXT1},
        {GR_FORMAT_BGR888, GR_FORMAT_DXT2},
    };
    // Neither side is a multiple of 4, so the image spans 3 x 2 blocks, with two columns used in
    // the last block column and three rows in the last block row. The direct decoders are thereby
    // tested on partial blocks too.
    const Coord2u dims = {10, 7};
    // One generator with a fixed seed serves the whole table: each pair gets different blocks, yet
    // a run can be repeated exactly. Adding or reordering entries changes the blocks of those that
    // follow.
    CImgTestRandom random(11);
    for (const Direct& d : directs) {
        SCOPED_TRACE(testing::Message() << d.dest << " <- " << d.source);
        uint32_t sourcePitch = 3 * BlockBytes(d.source);
        std::vector<uint8_t> blocks(2 * sourcePitch);
        for (uint8_t& b : blocks) b = (uint8_t)random.Next();
        // Whole bytes per pixel, which holds for the destinations listed: 1, 2, 3 or 4. The
        // reference route below packs its rows tightly, for example 30 bytes for a BGR888 row, so
        // the direct result has to come out packed the same way for the vectors to match.
        uint32_t bytes = ImgFmtGetBitCount(d.dest) / 8;
        std::vector<uint8_t> direct(dims.x * dims.y * bytes), viaArgb(direct.size());
        uint8_t* directLevels[1] = {direct.data()};
        const uint8_t* sourceLevels[1] = {blocks.data()};
        uint32_t passes = 0;
        ImgBlt(directLevels, nullptr, d.dest, nullptr, sourceLevels, nullptr, d.source, nullptr, dims, 1, 0, &passes);
        // A single pass shows that a direct decoder was used. If the conversion went through an
        // intermediate format, comparing it with the route through ARGB 8888 would prove little.
        EXPECT_EQ(passes, 1u);
        std::vector<uint8_t> argb(dims.x * dims.y * 4);
        ImgBltFindConverter(GR_FORMAT_ARGB8888, d.source, 0)
            ->Blt(argb.data(), nullptr, nullptr, dims.x * 4, blocks.data(), nullptr, sourcePitch, dims);
        ImgBltFindConverter(d.dest, GR_FORMAT_ARGB8888, 0)
            ->Blt(viaArgb.data(), nullptr, nullptr, dims.x * bytes, argb.data(), nullptr, dims.x * 4, dims);
        EXPECT_EQ(direct, viaArgb);
    }
}

// --- Files made by another encoder ----------------------------------------------------------

std::vector<uint8_t> ReadFile(const std::string& name) {
    std::string path = std::string(IMG_TEST_DATA) + "/" + name;
    // Stays empty when the file can't be opened, so a missing file shows up as a failed size check
    // in the caller.
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        // An int rather than a byte, so that a data byte of 0xFF is not taken for EOF.
        int c;
        while ((c = fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
        fclose(f);
    }
    return bytes;
}

// DDS files written by ImageMagick from one 16 x 16 picture with graded and cut-out alpha,
// and ImageMagick's own decoding of them as R, G, B, A bytes. Our decode of the blocks
// agrees within the rounding of the interpolated values.
TEST(ImgDxtDecode, AgreesWithAnotherDecoderOnItsFiles) {
    struct FileCase {
        const char* name;
        uint32_t format;
        // Four characters and the terminating zero, which lets the field be compared as a C string
        // with the four bytes taken from the header.
        char fourCc[5];
    };
    const FileCase files[] = {
        {"im-dxt1", GR_FORMAT_DXT1, "DXT1"}, {"im-dxt5", GR_FORMAT_DXT5, "DXT5"}};
    for (const FileCase& f : files) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> dds = ReadFile(std::string(f.name) + ".dds");
        std::vector<uint8_t> rgba = ReadFile(std::string(f.name) + ".rgba");
        // A DDS file starts with a 4-byte magic and a 124-byte header, then come 16 blocks: 256
        // bytes in all for DXT1, 384 for DXT5. These checks are ASSERTs because the code after
        // them reads at fixed offsets.
        ASSERT_EQ(dds.size(), 128 + 16 * BlockBytes(f.format));
        ASSERT_EQ(rgba.size(), 16u * 16 * 4);
        ASSERT_EQ(std::string((const char*)&dds[84], 4), f.fourCc);
        ASSERT_EQ(ByteLoadLe32(&dds[12]), 16u);  // height
        ASSERT_EQ(ByteLoadLe32(&dds[16]), 16u);  // width

        std::vector<uint8_t> ours(16 * 16 * 4);
        ImgBltFindConverter(GR_FORMAT_ARGB8888, f.format, 0)
            ->Blt(ours.data(), nullptr, nullptr, 64, &dds[128], nullptr, 4 * BlockBytes(f.format), {16, 16});
        // `worst` is the largest difference in any single channel and decides the test.
        // `differing` counts the channels that are not equal and is only recorded in the test
        // report.
        int worst = 0, differing = 0;
        for (uint32_t i = 0; i < 16 * 16; ++i) {
            uint32_t p = ByteLoadLe32(&ours[4 * i]);
            const uint8_t* theirs = &rgba[4 * i];
            // Our pixel is a word with alpha on top and blue at the bottom, theirs is bytes in R,
            // G, B, A order, so each channel is shifted out to line up with its byte.
            int d[4] = {(int)(p >> 16 & 0xFF) - theirs[0], (int)(p >> 8 & 0xFF) - theirs[1], (int)(p & 0xFF) - theirs[2],
                        (int)(p >> 24) - theirs[3]};
            for (int k = 0; k < 4; ++k) {
                worst = std::max(worst, std::abs(d[k]));
                differing += d[k] != 0;
            }
        }
        EXPECT_LE(worst, 1);
        RecordProperty(std::string(f.name) + "_differing", differing);
    }
}

}  // namespace
