/*
 * Builds small DDS files in memory and checks what the probe and the readers make of them, then
 * sends images through the writer and back. DdsFile sets the header fields a test cares about and
 * fills the data with counting bytes, so a pixel's value tells which file offset it came from. The
 * probe has to run first, because its format, dims and level count are what the reader is given.
 * The cube test makes these calls itself, while the flat images go through ImgTestReadFile.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "ImgFileTestSupport.h"
#include "ImgTestImages.h"
#include "support/ByteWriter.h"

namespace {

// A DDS header (magic and 124-byte description) of an uncompressed or DXT1 image, then
// `dataBytes` bytes counting up.
std::vector<uint8_t> DdsFile(uint32_t w, uint32_t h, uint32_t mipCount, uint32_t caps2, size_t dataBytes,
                             uint32_t bits = 0, ImgFmtMasks masks = {}) {
    CByteWriter b;
    // Height comes before width in the description. The flag 0x20000 is set only for a nonzero mip
    // count, so mipCount 0 makes a file that declares no count at all.
    b.Text("DDS ").U32(124).U32(0x1007 | (mipCount ? 0x20000 : 0)).U32(h).U32(w).U32(0).U32(0).U32(mipCount);
    // The 32 bytes so far and these 44 put the pixel format at offset 76.
    b.Fill(0, 44);
    b.U32(32);
    // Both branches must write 28 bytes after the size field, or the caps would miss offset 108.
    // With bits the format is given by masks (flag 0x40), without them by the code DXT1 (flag
    // 0x4).
    if (bits) b.U32(0x40).U32(0).U32(bits).U32(masks.red).U32(masks.green).U32(masks.blue).U32(masks.alpha);
    else b.U32(0x4).Text("DXT1").Fill(0, 20);
    b.U32(0x1000).U32(caps2).Fill(0, 12);
    // The counter wraps after 255, so a byte names its offset only within the first 256 bytes of
    // data.
    for (size_t i = 0; i < dataBytes; ++i) b.U8((uint8_t)i);
    return b.Vec();
}

struct LevelCase {
    const char* name;
    std::vector<uint8_t> file;
    uint32_t levels;  // 0: not recognised
};

// The probe counts the levels that are wholly present, capped by the header's count and by the
// chain down to 1 x 1. Data of 2048 + 512 + 128 + 31 bytes is one short of the fourth level's 32,
// so it still gives 3. A cube needs all six face bits and at least one level for each face: 0x7E00
// lacks one bit, and 6 * 2048 - 1 bytes lack the end of the last face.
TEST(ImgDds, LevelCountIsWhatTheDataHoldsWithinTheChain) {
    // DXT1 64 x 64: levels of 2048, 512, 128, 32, 8, 8, 8 bytes.
    const LevelCase cases[] = {
        {"mip count 9, data for 3", DdsFile(64, 64, 9, 0, 2048 + 512 + 128), 3},
        {"mip count 9, data for 3 and a bit", DdsFile(64, 64, 9, 0, 2048 + 512 + 128 + 31), 3},
        {"mip count 20 with everything", DdsFile(64, 64, 20, 0, 4096), 7},
        {"mip count 0xFFFFFFFF", DdsFile(64, 64, 0xFFFFFFFF, 0, 2048), 1},
        {"no mip count", DdsFile(64, 64, 0, 0, 4096), 1},
        {"cube with six faces of two levels", DdsFile(64, 64, 2, 0xFE00, 6 * 2560), 2},
        {"cube one byte short of six faces", DdsFile(64, 64, 1, 0xFE00, 6 * 2048 - 1), 0},
        {"cube without all faces", DdsFile(64, 64, 1, 0x7E00, 6 * 2048), 0},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t format, levels, kind;
        Coord2u dims;
        bool ok = ImgDdsProbe(c.file.data(), (uint32_t)c.file.size(), &format, &dims, &levels, &kind);
        EXPECT_EQ(ok, c.levels != 0);
        // The level count is compared only after a successful probe, since nothing sets it here
        // beforehand.
        if (ok) {
            EXPECT_EQ(levels, c.levels);
        }
    }
}

TEST(ImgDds, ReadsCubeFacesInFileOrder) {
    // An 8 x 8 DXT1 level is four blocks of 8 bytes and the 4 x 4 level is one, so each face takes
    // 40 bytes. Face 5's second level starts at 5 * 40 + 32 = 232, below 256, so no two checked
    // values are equal.
    std::vector<uint8_t> file = DdsFile(8, 8, 2, 0xFE00, 6 * (32 + 8));
    uint32_t format, levels, kind;
    Coord2u dims;
    ASSERT_TRUE(ImgDdsProbe(file.data(), (uint32_t)file.size(), &format, &dims, &levels, &kind));
    EXPECT_EQ(kind, IMG_DDS_KIND_CUBE);
    uint8_t*** cube = ImgMemAllocCube(format, dims, 0);
    ASSERT_TRUE(ImgDdsReadCube(file.data(), (uint32_t)file.size(), format, dims, levels, cube));
    // A face's levels lie together in the file, before the next face. Reading all first levels and
    // then all second ones would give face 1 the value 32 instead of 40.
    for (uint32_t face = 0; face < 6; ++face) {
        EXPECT_EQ(cube[face][0][0], (uint8_t)(face * 40)) << face;
        EXPECT_EQ(cube[face][1][0], (uint8_t)(face * 40 + 32)) << face;
    }
    MemFree(cube);
}

// Equal masks must still give different formats, so the bit count has to take part in the choice.
TEST(ImgDds, PacksPixelsByMasksAndSize) {
    // RGB masks at 24 and 32 bits: the same masks, two formats.
    const ImgFmtMasks rgb = {0xFF, 0xFF00, 0xFF0000, 0};
    struct Case {
        uint32_t bits;
        uint32_t format;
    };
    for (Case c : {Case{24, GR_FORMAT_RGB888}, Case{32, GR_FORMAT_XRGB8888}}) {
        SCOPED_TRACE(c.bits);
        std::vector<uint8_t> file = DdsFile(4, 2, 0, 0, 8 * c.bits / 8, c.bits, rgb);
        ImgTestRead r;
        auto image = ImgTestReadFile(file, ImgDdsProbe2d, ImgDdsRead, &r);
        ASSERT_TRUE(image);
        EXPECT_EQ(r.format, c.format);
        // Eight pixels take 24 or 32 bytes, so the last byte must be 23 or 31. This shows that the
        // rows arrive unpadded and in file order.
        EXPECT_EQ(image->Level()[8 * c.bits / 8 - 1], (uint8_t)(8 * c.bits / 8 - 1));
    }
}

// Sends a full mip chain of each format through the writer and the reader. The height of 5 is no
// multiple of 4, so block formats have to round up to whole blocks.
TEST(ImgDds, EveryFormatButP8RoundTrips) {
    const Coord2u dims = {12, 5};
    for (uint32_t format = 0; format < GR_FORMATS; ++format) {
        SCOPED_TRACE(format);
        CTestImage image(format, dims);
        uint32_t levels = ImgCalcLevelCount(dims);
        CImgTestRandom random(format);
        for (uint32_t l = 0; l < levels; ++l) {
            for (uint32_t i = 0; i < image.LevelBytes(l); ++i) image.Level(l)[i] = (uint8_t)random.Next();
        }
        Array<uint8_t> out;
        bool written = ImgDdsWrite(image.Bits(), image.Palette(), format, dims, levels, &out);
        EXPECT_EQ(written, format != GR_FORMAT_P8);
        if (!written) continue;
        ImgTestRead r;
        auto back = ImgTestReadFile(ImgTestBytes(out), ImgDdsProbe2d, ImgDdsRead, &r);
        // Formats no mask describes (R 32F, INTZ, UV 88) write files no reader takes; nor
        // do those with red and blue exchanged, whose masks name no format of their own.
        bool readable = format != GR_FORMAT_R32F && format != GR_FORMAT_INTZ && format != GR_FORMAT_UV88 &&
                        !(ImgFmtClassify(format) & IMG_FMT_SWAPPED_RB);
        // Checked both ways: a reader that begins to accept one of the listed formats fails here
        // as well.
        ASSERT_EQ(back != nullptr, readable);
        if (!back) continue;
        EXPECT_EQ(r.format, format);
        EXPECT_EQ(r.levels, levels);
        // The random bytes also fill bits that a format leaves unused, so the coders must carry
        // the texels over unchanged.
        for (uint32_t l = 0; l < levels; ++l) EXPECT_EQ(0, memcmp(back->Level(l), image.Level(l), image.LevelBytes(l)));
    }
}

}  // namespace
