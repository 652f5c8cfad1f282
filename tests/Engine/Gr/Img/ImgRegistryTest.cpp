/*
 * Checks which converters, mip filters, flips, adjusters and unpackers can be found, and that
 * absent ones are reported as such. Find functions answer null for an unknown key, so those tests
 * compare pointers and the key stored in the entry. The Apply functions stop the program instead,
 * so a plain call that returns is the proof that an entry exists, and death tests cover the
 * refusals.
 */
#include "Engine/Gr/Img/ImgRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

TEST(ImgRegistry, HoldsTheDxtConvertersUnderTheirKeys) {
    ImgStartup();
    ImgStartup();  // building twice is harmless
    // Same order as the arguments of ImgBltFindConverter: destination first, then source.
    // Reversed, DXT1 from ARGB 8888 would become a decoder, which is another entry.
    struct Key {
        uint32_t dest, source, mode;
    };
    const uint32_t R = GR_BLT_PRESERVE_DEST_RGB, A = GR_BLT_PRESERVE_DEST_ALPHA, B = GR_BLT_BLEND;
    const Key keys[] = {
        {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0}, {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, A},
        {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, R}, {GR_FORMAT_DXT2, GR_FORMAT_ARGB8888, 0},
        {GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, 0}, {GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, R},
        {GR_FORMAT_DXT4, GR_FORMAT_ARGB8888, 0}, {GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, 0},
        {GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, R}, {GR_FORMAT_DXTA, GR_FORMAT_ARGB8888, 0},
        {GR_FORMAT_DXTL, GR_FORMAT_ARGB8888, 0}, {GR_FORMAT_DXTN, GR_FORMAT_ARGB8888, 0},
        {GR_FORMAT_DXT1, GR_FORMAT_DXT1, 0},     {GR_FORMAT_DXT1, GR_FORMAT_DXT1, R},
        {GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0},     {GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0},
        {GR_FORMAT_DXT2, GR_FORMAT_DXT2, 0},     {GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0},
        {GR_FORMAT_DXT3, GR_FORMAT_DXT3, 0},     {GR_FORMAT_DXT3, GR_FORMAT_DXT3, R},
        {GR_FORMAT_DXT3, GR_FORMAT_DXT5, 0},     {GR_FORMAT_DXT4, GR_FORMAT_DXT4, 0},
        {GR_FORMAT_DXT5, GR_FORMAT_DXT1, 0},     {GR_FORMAT_DXT5, GR_FORMAT_DXT5, 0},
        {GR_FORMAT_DXT5, GR_FORMAT_DXT5, R},     {GR_FORMAT_DXTA, GR_FORMAT_DXTA, 0},
        {GR_FORMAT_DXTA, GR_FORMAT_DXTA, B},     {GR_FORMAT_DXTL, GR_FORMAT_DXTL, 0},
        {GR_FORMAT_DXTL, GR_FORMAT_DXTL, B},     {GR_FORMAT_DXTN, GR_FORMAT_DXTN, 0},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(testing::Message() << k.dest << " <- " << k.source << " mode " << k.mode);
        const ImgBltConverter* c = ImgBltFindConverter(k.dest, k.source, k.mode);
        // Must be an ASSERT, as the next checks read through the pointer. They compare the stored
        // key too, so an entry filed under the wrong key fails.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->destFormat, k.dest);
        EXPECT_EQ(c->sourceFormat, k.source);
        EXPECT_EQ(c->mode, k.mode);
    }
    // The same pair exists with mode 0 and with R, so a lookup that fell back to another mode
    // would be caught here.
    EXPECT_EQ(ImgBltFindConverter(GR_FORMAT_DXT1, GR_FORMAT_DXT1, A), nullptr);
    EXPECT_EQ(ImgBltFindConverter(GR_FORMAT_DXT1, GR_FORMAT_DXT1, 8), nullptr);  // not a mode
}

// Walks the whole format range and compares both ways: a missing filter fails, and so does one for
// a format listed as having none. A new format therefore needs either a filter or a place in this
// list.
TEST(ImgRegistry, HasAMipFilterForEveryFormatButSix) {
    const uint32_t without[] = {GR_FORMAT_R32F, GR_FORMAT_P8, GR_FORMAT_VU88, GR_FORMAT_DXTN, GR_FORMAT_INTZ,
                                GR_FORMAT_UV88};
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        bool none = std::find(std::begin(without), std::end(without), f) != std::end(without);
        const ImgShrinkEntry* e = ImgShrinkFind(f);
        EXPECT_EQ(e == nullptr, none) << f;
        if (e) {
            EXPECT_EQ(e->format, f);
        }
    }
}

// Each call gets one thing wrong while the rest is valid, so the assertion text shows which check
// fired. The \n in some patterns ends the expression, so that "levels" can't match a longer
// condition starting with the same word.
TEST(ImgRegistryDeathTest, ProcessingChecksItsArgumentsBeforeLookingUp) {
    uint8_t pixel[4] = {};
    uint8_t* levels[1] = {pixel};
    ImgAdjMatrix matrix = {};
    EXPECT_DEATH(ImgAdjApply(levels, GR_FORMAT_ARGB8888, {1, 1}, 0, &matrix), "Assertion: levels\n");
    EXPECT_DEATH(ImgAdjApply(levels, GR_FORMAT_ARGB8888, {1, 1}, 1, nullptr), "Assertion: matrix\n");
    EXPECT_DEATH(ImgAdjApply(levels, GR_FORMAT_P8, {1, 1}, 1, &matrix), "IMG_FMT_PALETTED");
    EXPECT_DEATH(ImgAdjApply(levels, GR_FORMAT_A8, {1, 1}, 1, &matrix), "IMG_FMT_COLOR \\| IMG_FMT_LUMINANCE");
    // ABGR 8888 passes the class checks but has no adjuster.
    EXPECT_DEATH(ImgAdjApply(levels, GR_FORMAT_ABGR8888, {1, 1}, 1, &matrix), "Assertion: adj\n");
    // The format has unpackers, but for keys 0 and 1; key 2 gets as far as the lookup and fails
    // there.
    EXPECT_DEATH(ImgUnpackApply(levels, GR_FORMAT_DXT5, {4, 4}, 1, 2), "Assertion: unpack\n");
}

TEST(ImgRegistry, HoldsTheAdjustersFlipsAndUnpackers) {
    // Colour adjusters: colour and luminance formats but R 32F, A 8, P 8, VU 88, DXTA, DXTN,
    // INTZ and the swapped and UV formats.
    const uint32_t adjustable[] = {GR_FORMAT_ARGB8888, GR_FORMAT_XRGB8888, GR_FORMAT_ARGB4444, GR_FORMAT_ARGB1555,
                                   GR_FORMAT_RGB888,   GR_FORMAT_RGB565,   GR_FORMAT_RGB555,   GR_FORMAT_AL88,
                                   GR_FORMAT_AL44,     GR_FORMAT_AL8,      GR_FORMAT_L8,       GR_FORMAT_DXT1,
                                   GR_FORMAT_DXT2,     GR_FORMAT_DXT3,     GR_FORMAT_DXT4,     GR_FORMAT_DXT5,
                                   GR_FORMAT_DXTL};
    // Exactly 4 x 4 texels of 4 bytes, the largest format used below. Larger dims or wider formats
    // need a larger buffer.
    uint8_t pixels[64] = {};
    uint8_t* levels[1] = {pixels};
    ImgAdjMatrix identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    for (uint32_t f : adjustable) ImgAdjApply(levels, f, {4, 4}, 1, &identity);  // fatal when missing
    for (uint32_t bitsOrClass : {0u, 1u, 2u, 3u, 8u, 16u, 24u, 32u}) {
        for (uint32_t x = 0; x < 2; ++x) {
            for (uint32_t y = 0; y < 2; ++y) {
                const ImgFlipEntry* e = ImgFlipFind(bitsOrClass, x, y);
                // No flip in either direction is the one combination without an entry, which
                // leaves three for each of the eight keys.
                EXPECT_EQ(e == nullptr, !x && !y) << bitsOrClass << " " << x << y;
                if (e) {
                    EXPECT_EQ(e->bitsOrClass, bitsOrClass);
                }
            }
        }
    }
    for (uint32_t f : {GR_FORMAT_ARGB8888, GR_FORMAT_DXT5}) {
        for (uint32_t key : {0u, 1u}) ImgUnpackApply(levels, f, {4, 4}, 0, key);  // fatal when missing
    }
}

// The first key has a size that isn't in the table, the second a flag beyond 0 and 1. Neither may
// be taken for a neighbouring entry.
TEST(ImgRegistry, FindsNoFlipForKeysOutsideTheTable) {
    EXPECT_EQ(ImgFlipFind(12, 1, 0), nullptr);
    EXPECT_EQ(ImgFlipFind(32, 2, 0), nullptr);
}

}  // namespace
