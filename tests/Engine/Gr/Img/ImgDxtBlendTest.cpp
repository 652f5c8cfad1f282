// The converters that combine a source with DXT destination blocks: blends, the DXTA
// alpha combiners and the one-bit blends of DXT1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"

namespace {

constexpr uint32_t B = GR_BLT_BLEND, BA = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA,
                   BR = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB, R = GR_BLT_PRESERVE_DEST_RGB;
// Colour blocks: four-colour (first end larger) in one colour, and three-colour ones.
constexpr uint32_t RED4 = 0xF800 | 0xF000u << 16, GREEN4 = 0x07E0 | 0x07C0u << 16, BLUE4 = 0x001F | 0x001Eu << 16;
constexpr uint32_t BLUE3 = 0x001F | 0x001Fu << 16;
constexpr uint32_t OPAQUE_ALPHA = 0xFFFFFFFF;  // explicit nibbles 15, or interpolated ends 255 and index 7

uint32_t Bytes(uint32_t format) { return format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 8 : 16; }

struct Pixel {
    int a, r, g, b;
};
Pixel Split(uint32_t p) { return {(int)(p >> 24), (int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF), (int)(p & 0xFF)}; }
void ExpectNear(uint32_t got, uint32_t want, int tolerance) {
    Pixel g = Split(got), w = Split(want);
    EXPECT_LE(std::abs(g.a - w.a), tolerance) << std::hex << got << " vs " << want;
    EXPECT_LE(std::abs(g.r - w.r), tolerance) << std::hex << got << " vs " << want;
    EXPECT_LE(std::abs(g.g - w.g), tolerance) << std::hex << got << " vs " << want;
    EXPECT_LE(std::abs(g.b - w.b), tolerance) << std::hex << got << " vs " << want;
}

// What a case expects of the destination block after the conversion.
enum Expect {
    UNCHANGED,  // byte for byte
    WORDS,      // exactly `want`
    DECODED,    // its decoding passes `check`
};

struct BlendCase {
    const char* name;
    uint32_t dest, source, mode;
    std::vector<uint32_t> source_, dest_;
    Expect expect;
    std::vector<uint32_t> want;
    void (*check)(const uint32_t decoded[16]);
};

const BlendCase BLEND_CASES[] = {
    // Uniform source alpha is recognised from the bytes: an opaque block is copied...
    {"interpolated ends 255, every index 7", GR_FORMAT_DXT5, GR_FORMAT_DXT5, B, {OPAQUE_ALPHA, OPAQUE_ALPHA, RED4, 0},
     {0x0000FFFF, 0, BLUE4, 0}, WORDS, {OPAQUE_ALPHA, OPAQUE_ALPHA, RED4, 0}, nullptr},
    {"first end 255, every index 0", GR_FORMAT_DXT5, GR_FORMAT_DXT5, B, {0x0000FFFF, 0, RED4, 0},
     {0x000000FF, 0, BLUE4, 0}, WORDS, {0x0000FFFF, 0, RED4, 0}, nullptr},
    {"ends 200 and 255, every index 7", GR_FORMAT_DXT5, GR_FORMAT_DXT5, B, {0xFFFFFFC8, OPAQUE_ALPHA, RED4, 0},
     {0x0000FFFF, 0, BLUE4, 0}, WORDS, {0xFFFFFFC8, OPAQUE_ALPHA, RED4, 0}, nullptr},
    // ... a transparent one leaves the destination ...
    {"second end 0, every index 1", GR_FORMAT_DXT5, GR_FORMAT_DXT5, B, {0x92490080, 0x24924924, RED4, 0},
     {0x0000FFFF, 0, BLUE4, 0}, UNCHANGED, {}, nullptr},
    {"first end 0, every index 0", GR_FORMAT_DXT4, GR_FORMAT_DXT4, BA, {0x00001000, 0, RED4, 0},
     {0x0000FFFF, 0, BLUE4, 0}, UNCHANGED, {}, nullptr},
    {"explicit nibbles 0", GR_FORMAT_DXT3, GR_FORMAT_DXT2, B, {0, 0, RED4, 0}, {OPAQUE_ALPHA, OPAQUE_ALPHA, BLUE4, 0},
     UNCHANGED, {}, nullptr},
    // ... and anything else is blended: texel 15 has nibble 7 (weight 7), the others 15.
    {"explicit alpha almost opaque", GR_FORMAT_DXT3, GR_FORMAT_DXT3, B, {OPAQUE_ALPHA, 0x7FFFFFFF, RED4, 0},
     {OPAQUE_ALPHA, OPAQUE_ALPHA, BLUE4, 0}, DECODED, {}, [](const uint32_t* d) {
         ExpectNear(d[0], 0xFFFF0000, 4);
         ExpectNear(d[15], 0xFF770088, 10);  // red 7/15 of 255, blue 8/15 of 255
     }},
    // Opaque sources keep the half of the destination the mode keeps.
    {"blend keeping alpha, opaque source", GR_FORMAT_DXT2, GR_FORMAT_DXT2, BA, {OPAQUE_ALPHA, OPAQUE_ALPHA, RED4, 5},
     {0x12345678, 0x9ABCDEF0, BLUE4, 0}, WORDS, {0x12345678, 0x9ABCDEF0, RED4, 5}, nullptr},
    {"blend keeping colour, opaque source", GR_FORMAT_DXT5, GR_FORMAT_DXT5, BR, {0x0000FFFF, 0, RED4, 5},
     {0x000012FF, 0x12345678, BLUE4, 0}, WORDS, {0x0000FFFF, 0, BLUE4, 0}, nullptr},
    {"premultiplied source over DXT3", GR_FORMAT_DXT3, GR_FORMAT_DXT2, B, {0x88888888, 0x88888888, 0x00007800, 0},
     {OPAQUE_ALPHA, OPAQUE_ALPHA, BLUE4, 0}, DECODED, {}, [](const uint32_t* d) {
         // Stored red 123 added as it is (not weighted again) to 7/15 of the blue.
         ExpectNear(d[0], 0xFF7B0077, 8);
     }},
    // Onto DXT1 the opaque colour block is taken over, unless DXT1 would show its index 3
    // as transparent.
    {"opaque source colour into DXT1", GR_FORMAT_DXT1, GR_FORMAT_DXT3, B, {OPAQUE_ALPHA, OPAQUE_ALPHA, RED4, 0x1B1B1B1B},
     {BLUE4, 0}, WORDS, {RED4, 0x1B1B1B1B}, nullptr},
    {"three-colour opaque source into DXT1", GR_FORMAT_DXT1, GR_FORMAT_DXT2, B,
     {OPAQUE_ALPHA, OPAQUE_ALPHA, BLUE3, 0xFFFFFFFF}, {RED4, 0}, DECODED, {}, [](const uint32_t* d) {
         for (int k = 0; k < 16; ++k) ExpectNear(d[k], 0xFF0000FF, 4);
     }},
    {"interpolated source over a three-colour DXT1 keeps its holes", GR_FORMAT_DXT1, GR_FORMAT_DXT5, BA,
     {0x0000FFFF, 0, GREEN4, 0}, {BLUE3, 0xF0F0F0F0}, DECODED, {}, [](const uint32_t* d) {
         for (int k = 0; k < 16; ++k) {
             if (k % 4 >= 2) EXPECT_EQ(d[k] >> 24, 0u) << k;
             else ExpectNear(d[k], 0xFF00FF00, 4);
         }
     }},
    // DXTA alpha carried into DXT5 and DXT3.
    {"DXTA into DXT5 is white", GR_FORMAT_DXT5, GR_FORMAT_DXTA, 0, {0x000140FF, 0x12345678}, {0, 0, RED4, 7}, WORDS,
     {0x000140FF, 0x12345678, 0xFFFEFFFF, 0}, nullptr},
    {"DXTA into DXT5 keeping the colour", GR_FORMAT_DXT5, GR_FORMAT_DXTA, R, {0x000140FF, 0x12345678}, {0, 0, RED4, 7},
     WORDS, {0x000140FF, 0x12345678, RED4, 7}, nullptr},
    {"DXTA ends 255 and 0 into DXT3", GR_FORMAT_DXT3, GR_FORMAT_DXTA, R, {0x000000FF, 0}, {0, 0, RED4, 7}, WORDS,
     {OPAQUE_ALPHA, OPAQUE_ALPHA, RED4, 7}, nullptr},
    // Alpha 8 (texel 0) rounds to nibble 0, alpha 9 (the others) to nibble 1.
    {"DXTA 8 and 9 into DXT3", GR_FORMAT_DXT3, GR_FORMAT_DXTA, R, {0x92480908, 0x24924924}, {0, 0, RED4, 7}, WORDS,
     {0x11111110, 0x11111111, RED4, 7}, nullptr},
    // DXT1 onto DXT1: each texel is the source's or the destination's.
    {"opaque DXT1 source replaces", GR_FORMAT_DXT1, GR_FORMAT_DXT1, B, {RED4, 0x1B1B1B1B}, {BLUE4, 0}, WORDS,
     {RED4, 0x1B1B1B1B}, nullptr},
    {"transparent DXT1 source leaves", GR_FORMAT_DXT1, GR_FORMAT_DXT1, B, {BLUE3, 0xFFFFFFFF}, {RED4, 0}, UNCHANGED, {},
     nullptr},
    {"DXT1 source with holes", GR_FORMAT_DXT1, GR_FORMAT_DXT1, B, {BLUE3, 0xFFFF0000}, {RED4, 0}, DECODED, {},
     [](const uint32_t* d) {
         for (int k = 0; k < 16; ++k) ExpectNear(d[k], k < 8 ? 0xFF0000FF : 0xFFFF0000, 4);
     }},
    {"keeping the alpha of a transparent DXT1", GR_FORMAT_DXT1, GR_FORMAT_DXT1, BA, {RED4, 0}, {BLUE3, 0xFFFFFFFF},
     DECODED, {}, [](const uint32_t* d) {
         for (int k = 0; k < 16; ++k) EXPECT_EQ(d[k] >> 24, 0u) << k;
     }},
};

TEST(ImgDxtBlend, CombinesBlocksByTheirKind) {
    for (const BlendCase& c : BLEND_CASES) {
        SCOPED_TRACE(c.name);
        uint8_t source[16], dest[16], before[16];
        for (size_t w = 0; w < c.source_.size(); ++w) ByteStoreLe32(source + 4 * w, c.source_[w]);
        for (size_t w = 0; w < c.dest_.size(); ++w) ByteStoreLe32(dest + 4 * w, c.dest_[w]);
        ASSERT_EQ(c.source_.size() * 4, Bytes(c.source));
        ASSERT_EQ(c.dest_.size() * 4, Bytes(c.dest));
        memcpy(before, dest, sizeof dest);
        const ImgBltConverter* conv = ImgBltFindConverter(c.dest, c.source, c.mode);
        ASSERT_NE(conv, nullptr);
        conv->Blt(dest, nullptr, nullptr, Bytes(c.dest), source, nullptr, Bytes(c.source), {4, 4});
        switch (c.expect) {
        case UNCHANGED: EXPECT_EQ(memcmp(dest, before, Bytes(c.dest)), 0); break;
        case WORDS:
            for (size_t w = 0; w < c.want.size(); ++w) EXPECT_EQ(ByteLoadLe32(dest + 4 * w), c.want[w]) << w;
            break;
        case DECODED: {
            uint8_t out[64];
            ImgBltFindConverter(GR_FORMAT_ARGB8888, c.dest, 0)->Blt(out, nullptr, nullptr, 16, dest, nullptr, 0, {4, 4});
            uint32_t decoded[16];
            for (int k = 0; k < 16; ++k) decoded[k] = ByteLoadLe32(out + 4 * k);
            c.check(decoded);
            break;
        }
        }
    }
}

// ARGB 8888 onto DXT blocks: pixels inside the rectangle blend over the decoded
// destination, those outside keep it; alpha 0 leaves every texel as it decoded.
TEST(ImgDxtBlend, BlendsPixelsOverDecodedBlocks) {
    uint8_t dest[16];
    ByteStoreLe32(dest, OPAQUE_ALPHA);
    ByteStoreLe32(dest + 4, OPAQUE_ALPHA);
    ByteStoreLe32(dest + 8, BLUE4);
    ByteStoreLe32(dest + 12, 0);
    uint32_t source[4] = {0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000};  // weight 8
    ImgBltFindConverter(GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, B)->Blt(dest, nullptr, nullptr, 16, (const uint8_t*)source, nullptr, 8, {2, 2});
    uint8_t out[64];
    ImgBltFindConverter(GR_FORMAT_ARGB8888, GR_FORMAT_DXT5, 0)->Blt(out, nullptr, nullptr, 16, dest, nullptr, 0, {4, 4});
    ExpectNear(ByteLoadLe32(out), 0xFF880077, 8);          // inside: 8/15 red over blue
    ExpectNear(ByteLoadLe32(out + 4 * 10), 0xFF0000FF, 4);  // outside: blue

    // DXT1 with holes under a source of alpha 0: colours and transparency stay.
    uint8_t dxt1[8];
    ByteStoreLe32(dxt1, BLUE3);
    ByteStoreLe32(dxt1 + 4, 0xF0F0F0F0);
    uint32_t clear[16];
    for (uint32_t& p : clear) p = 0x00FF00FF;
    ImgBltFindConverter(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, B)->Blt(dxt1, nullptr, nullptr, 8, (const uint8_t*)clear, nullptr, 16, {4, 4});
    ImgBltFindConverter(GR_FORMAT_ARGB8888, GR_FORMAT_DXT1, 0)->Blt(out, nullptr, nullptr, 16, dxt1, nullptr, 0, {4, 4});
    for (int k = 0; k < 16; ++k) {
        uint32_t p = ByteLoadLe32(out + 4 * k);
        EXPECT_EQ(p >> 24, k % 4 >= 2 ? 0u : 255u) << k;
        ExpectNear(p | 0xFF000000, 0xFF0000FF, 4);
    }
}

// ARGB 4444 straight into DXT5: texels outside the image repeat the texel before them.
TEST(ImgDxtBlend, Argb4444IntoDxt5GathersLikeTheEncoders) {
    uint16_t source[4] = {0xF100, 0xF200, 0xF300, 0xF400};  // 2 x 2, reds 0x11 to 0x44
    uint8_t dest[16];
    ImgBltFindConverter(GR_FORMAT_DXT5, GR_FORMAT_ARGB4444, 0)->Blt(dest, nullptr, nullptr, 16, (const uint8_t*)source, nullptr, 4, {2, 2});
    uint32_t p0 = 0xFF110000, p1 = 0xFF220000, p2 = 0xFF330000, p3 = 0xFF440000;
    uint32_t block[16] = {p0, p1, p1, p1, p2, p3, p3, p3, p3, p3, p3, p3, p3, p3, p3, p3};
    uint32_t words[4], count;
    ImgDxtEncodeBlock(words, &count, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
    for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(ByteLoadLe32(dest + 4 * w), words[w]);
}

}  // namespace
