// Image flips: packed rows of every pixel size, DXT blocks moved and mirrored inside, small
// levels flipped inside their one block, and levels neither rule fits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgProcess.h"
#include "ImgTestImages.h"

namespace {

struct Flip {
    uint32_t x, y;
};
constexpr Flip FLIPS[] = {{1, 0}, {0, 1}, {1, 1}};

Coord2u LevelDims(Coord2u dims, uint32_t level) {
    return {dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1};
}

// One level decoded to ARGB 8888 pixels.
std::vector<uint32_t> DecodeLevel(uint8_t* bits, uint32_t format, Coord2u dims) {
    std::vector<uint32_t> pixels(dims.x * dims.y);
    uint8_t* dest[1] = {(uint8_t*)pixels.data()};
    const uint8_t* source[1] = {bits};
    ImgBlt(dest, nullptr, GR_FORMAT_ARGB8888, nullptr, source, nullptr, format, nullptr, dims, 1, 0, nullptr);
    return pixels;
}

std::vector<uint32_t> Mirrored(const std::vector<uint32_t>& pixels, Coord2u dims, Flip f) {
    std::vector<uint32_t> out(pixels.size());
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x)
            out[y * dims.x + x] = pixels[(f.y ? dims.y - 1 - y : y) * dims.x + (f.x ? dims.x - 1 - x : x)];
    }
    return out;
}

// Flipping the blocks of every level gives exactly the flipped decoding: whole blocks, rows
// of blocks narrower than a block, and levels inside one block, of every block class.
TEST(ImgFlip, BlockFlipsEqualTheFlippedDecoding) {
    const uint32_t formats[] = {GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_FORMAT_DXT5, GR_FORMAT_DXTA, GR_FORMAT_DXTL};
    // 16 x 8 reaches 4 x 2; 4 x 8 reaches 2 x 4 and 1 x 2; 8 x 16 flipped top-bottom reaches 2 x 4.
    const Coord2u sizes[] = {{16, 8}, {4, 8}, {8, 8}, {4, 4}, {8, 16}};
    CImgTestRandom random(17);
    for (uint32_t format : formats) {
        for (Coord2u size : sizes) {
            for (Flip f : FLIPS) {
                SCOPED_TRACE(testing::Message() << "format " << format << ", " << size.x << " x " << size.y << ", flip "
                                                << f.x << f.y);
                uint32_t levels = ImgCalcLevelCount(size);
                uint8_t** image = ImgMemAlloc(format, size, levels, nullptr);
                std::vector<std::vector<uint32_t>> before;
                for (uint32_t l = 0; l < levels; ++l) {
                    uint32_t bytes = ImgCalcFormatLevelSize(format, size, l);
                    for (uint32_t i = 0; i < bytes; ++i) image[l][i] = (uint8_t)random.Next();
                    before.push_back(DecodeLevel(image[l], format, LevelDims(size, l)));
                }
                ImgFlipApply(image, format, size.x, size.y, levels, f.x, f.y);
                for (uint32_t l = 0; l < levels; ++l) {
                    Coord2u d = LevelDims(size, l);
                    ASSERT_EQ(DecodeLevel(image[l], format, d), Mirrored(before[l], d, f)) << "level " << l;
                }
                MemFree(image);
            }
        }
    }
}

// A level that lies on no whole blocks and does not fit in one goes through ARGB 8888 and
// the encoder; two-colour blocks of exact RGB 565 colours come back unchanged.
TEST(ImgFlip, LevelsNoBlockRuleFitsAreFlippedThroughArgb8888) {
    const Coord2u dims = {2, 8};
    uint8_t** image = ImgMemAlloc(GR_FORMAT_DXT1, dims, 1, nullptr);
    std::vector<uint32_t> pixels(16);
    for (uint32_t i = 0; i < 16; ++i) pixels[i] = (i % 2 == 0) == (i / 2 % 3 == 0) ? 0xFFFF0000 : 0xFF0000FF;
    uint8_t* levels[1] = {image[0]};
    const uint8_t* source[1] = {(const uint8_t*)pixels.data()};
    ImgBlt(levels, nullptr, GR_FORMAT_DXT1, nullptr, source, nullptr, GR_FORMAT_ARGB8888, nullptr, dims, 1, 0, nullptr);
    std::vector<uint32_t> before = DecodeLevel(image[0], GR_FORMAT_DXT1, dims);
    ASSERT_EQ(before, pixels);
    ImgFlipApply(image, GR_FORMAT_DXT1, dims.x, dims.y, 1, 1, 0);
    EXPECT_EQ(DecodeLevel(image[0], GR_FORMAT_DXT1, dims), Mirrored(pixels, dims, {1, 0}));
    MemFree(image);
}

// Packed levels flip as rows of pixels of their size, whatever the channels mean, and
// never touch the bytes between one row's end and the next row.
TEST(ImgFlip, PackedFlipsMirrorRowsOfAnyPixelSize) {
    const uint32_t formats[] = {GR_FORMAT_P8, GR_FORMAT_RGB565, GR_FORMAT_RGB888, GR_FORMAT_ARGB8888};
    const Coord2u dims = {5, 3};
    for (uint32_t format : formats) {
        uint32_t bytes = ImgFmtGetBitCount(format) / 8, pitch = dims.x * bytes + 3;
        for (Flip f : FLIPS) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", flip " << f.x << f.y);
            std::vector<uint8_t> level(pitch * dims.y);
            for (size_t i = 0; i < level.size(); ++i) level[i] = (uint8_t)(i * 7 + 1);
            std::vector<uint8_t> before = level;
            ImgFlipFind(bytes * 8, f.x, f.y)->Flip(level.data(), &dims, pitch);
            for (uint32_t y = 0; y < dims.y; ++y) {
                for (uint32_t x = 0; x < dims.x; ++x) {
                    uint32_t sx = f.x ? dims.x - 1 - x : x, sy = f.y ? dims.y - 1 - y : y;
                    EXPECT_EQ(memcmp(&level[y * pitch + x * bytes], &before[sy * pitch + sx * bytes], bytes), 0);
                }
                EXPECT_EQ(memcmp(&level[y * pitch + dims.x * bytes], &before[y * pitch + dims.x * bytes], 3), 0);
            }
        }
    }
}

TEST(ImgFlip, WholeImagesFlipEveryLevel) {
    uint8_t** image = ImgMemAlloc(GR_FORMAT_ARGB8888, {4, 2}, 3, nullptr);
    for (uint32_t l = 0; l < 3; ++l) {
        Coord2u d = LevelDims({4, 2}, l);
        for (uint32_t i = 0; i < d.x * d.y; ++i) ByteStoreLe32(image[l] + 4 * i, l << 8 | i);
    }
    ImgFlipApply(image, GR_FORMAT_ARGB8888, 4, 2, 3, 1, 1);
    EXPECT_EQ(ByteLoadLe32(image[0]), 7u);         // a half turn: the last pixel comes first
    EXPECT_EQ(ByteLoadLe32(image[1]), 0x101u);     // 2 x 1
    EXPECT_EQ(ByteLoadLe32(image[2]), 0x200u);     // 1 x 1
    MemFree(image);
}

TEST(ImgFlipDeathTest, FormatsWithoutAFlip) {
    uint8_t block[16] = {};
    uint8_t* levels[1] = {block};
    ImgFlipApply(levels, GR_FORMAT_DXTN, 4, 4, 1, 0, 0);  // nothing to do, nothing looked up
    EXPECT_DEATH(ImgFlipApply(levels, GR_FORMAT_DXTN, 4, 4, 1, 1, 0), "No valid case for switch variable 'format'");
}

}  // namespace
