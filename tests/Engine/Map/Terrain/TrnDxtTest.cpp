#include "Engine/Map/Terrain/TrnDxt.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Rgba = std::array<uint8_t, 4>;

// A DXT3 block of one colour and one alpha for every texel.
std::array<uint8_t, 16> Solid3(uint16_t colour, uint8_t alpha4) {
    std::array<uint8_t, 16> b{};
    std::memset(b.data(), alpha4 | alpha4 << 4, 8);
    b[8] = (uint8_t)colour;
    b[9] = (uint8_t)(colour >> 8);
    return b;
}

std::vector<Rgba> Decode1(const uint8_t* block) {
    uint8_t rgba[64];
    squish::Decompress(rgba, block, squish::kDxt1);
    std::vector<Rgba> texels(16);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], 255};
    return texels;
}

TEST(TrnDxt, LightAlphaBlocks) {
    struct Case {
        const char* name;
        std::array<uint8_t, 16> light;
        std::array<uint8_t, 8> alpha;
        std::array<uint8_t, 4> half;
    };
    // Texels 0 and 5 are 255 (index 1), the rest 0 (index 0): 3 bits each from the lowest.
    std::array<uint8_t, 16> mixed{};
    mixed[0] = mixed[5] = 255;
    const Case cases[] = {
        {"sixteen 200s", {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
         {55, 55, 0, 0, 0, 0, 0, 0}, {200, 200, 200, 200}},
        {"0 and 255 only", mixed, {255, 0, 0x01, 0x80, 0, 0, 0, 0}, {127, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t src[4 * 8];  // rows 8 bytes apart; the half goes to its own buffer
        for (uint32_t r = 0; r < 4; ++r) std::memcpy(src + 8 * r, c.light.data() + 4 * r, 4);
        uint8_t block[16], half[2 * 8] = {};
        TrnDxt5AlphaEncode(src, 8, 0x84108410, block, half);
        EXPECT_EQ(std::vector<uint8_t>(block, block + 8), std::vector<uint8_t>(c.alpha.begin(), c.alpha.end()));
        const uint8_t colour[8] = {0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(block + 8, colour, 8), 0);
        EXPECT_EQ((std::array<uint8_t, 4>{half[0], half[1], half[8], half[9]}), c.half);
    }
}

TEST(TrnDxt, AnOpaqueTopLayerWinsTheMerge) {
    std::array<uint8_t, 16> layers[3] = {Solid3(0xF800, 15), Solid3(0x07E0, 7), Solid3(0x001F, 15)};
    layers[2][12] = 0x1B;  // some texels on other palette entries
    uint8_t out[8];
    TrnDxtMergeBlocks(reinterpret_cast<const uint8_t(*)[16]>(layers), out);
    EXPECT_EQ(std::memcmp(out, layers[2].data() + 8, 8), 0);
}

TEST(TrnDxt, LayersBlendByTheirAlpha) {
    struct Case {
        const char* name;
        std::array<uint8_t, 16> layers[3];
        Rgba colour;  // every texel after decoding
    };
    const Case cases[] = {
        // Half-transparent blue (s = 136) over red: r = (119 x 31 x 258) >> 16 = 14, b = 16.
        {"top over bottom", {Solid3(0xF800, 15), Solid3(0x07E0, 0), Solid3(0x001F, 8)}, {115, 0, 132, 255}},
        // The middle layer is opaque, so the bottom one is not seen.
        {"top over an opaque middle", {Solid3(0xF800, 15), Solid3(0x07E0, 15), Solid3(0x001F, 8)}, {0, 117, 132, 255}},
        {"empty top, opaque middle", {Solid3(0xF800, 15), Solid3(0x07E0, 15), Solid3(0x001F, 0)}, {0, 255, 0, 255}},
        {"everything above empty", {Solid3(0xF800, 15), Solid3(0x07E0, 0), Solid3(0x001F, 0)}, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t out[8];
        TrnDxtMergeBlocks(reinterpret_cast<const uint8_t(*)[16]>(c.layers), out);
        for (const Rgba& t : Decode1(out)) EXPECT_EQ(t, c.colour);
    }
}

TEST(TrnDxt, TwoByTwoBlocksReduceToOne) {
    // Row stride 3 blocks: the four used are 0, 1, 3 and 4. Black top-left and bottom-right,
    // white top-right, and bottom-left a block of white and black columns (grey on average).
    uint8_t blocks[6][8] = {};
    const uint8_t white[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    std::memcpy(blocks[1], white, 8);
    const uint8_t columns[8] = {0xFF, 0xFF, 0, 0, 0x44, 0x44, 0x44, 0x44};  // index 1 (black) in odd columns
    std::memcpy(blocks[3], columns, 8);
    uint8_t out[8];
    TrnDxtBlend(&blocks[0][0], 3, out);
    std::vector<Rgba> texels = Decode1(out);
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            const Rgba& t = texels[4 * r + c];
            if (r < 2 && c >= 2) EXPECT_EQ(t, (Rgba{255, 255, 255, 255}));
            // Grey (15, 31, 15) has key 215 of 439: step 1 of 3, a third of the way to white.
            else if (r >= 2 && c < 2) EXPECT_EQ(t, (Rgba{85, 85, 85, 255}));
            else EXPECT_EQ(t, (Rgba{0, 0, 0, 255}));
        }
}

}  // namespace
