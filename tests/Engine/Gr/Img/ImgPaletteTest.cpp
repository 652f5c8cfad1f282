/*
 * Checks the table that turns a 565 colour into a palette index, plus the separate slot that
 * serves transparent texels. The tests start from a palette of opaque blues or of see-through
 * whites, change a few entries and look up the colours those entries should win.
 */
#include "Engine/Gr/Img/ImgPalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Opaque dark blues, far from red and from each other's cells.
std::vector<uint32_t> Blues() {
    std::vector<uint32_t> palette(256);
    // Halving i makes neighbours equal, 0 and 1 both black, so ties exist even before a test adds
    // its own.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000 | (i / 2);
    return palette;
}

// Owns one table until the end of its scope. Don't copy it: both holders would free the same
// bytes.
struct Inverse {
    explicit Inverse(const std::vector<uint32_t>& palette) : bytes(ImgPalCreateInverse(palette.data())) {}
    ~Inverse() { ImgPalFreeInverse(bytes); }
    uint8_t* bytes;
};

TEST(ImgPal, MapsColoursToTheNearestOpaqueEntry) {
    std::vector<uint32_t> palette = Blues();
    palette[7] = 0xFFFF0000;
    Inverse inverse(palette);
    EXPECT_EQ(inverse.bytes[0xF800], 7);
    EXPECT_EQ(inverse.bytes[0xF000], 7);  // still red, one level darker
    EXPECT_EQ(inverse.bytes[0x0000], 0);  // black: the first of the blues that reach it
}

TEST(ImgPal, PrefersTheLowerIndexOfEqualEntries) {
    std::vector<uint32_t> palette = Blues();
    palette[3] = palette[9] = 0xFF00FF00;
    Inverse inverse(palette);
    EXPECT_EQ(inverse.bytes[0x07E0], 3);
}

TEST(ImgPal, NeverChoosesTransparentEntriesForColours) {
    std::vector<uint32_t> palette = Blues();
    palette[0] = 0x00FF0000;  // exact red, but transparent
    palette[1] = 0x7FFF0000;  // exact red, alpha below 128
    // A poorer match than entries 0 and 1, so it wins only because they are barred.
    palette[5] = 0xFFE00000;
    Inverse inverse(palette);
    EXPECT_EQ(inverse.bytes[0xF800], 5);
    EXPECT_EQ(inverse.bytes[IMG_PAL_INVERSE_TRANSPARENT], 0);
}

TEST(ImgPal, NamesTheFirstLeastOpaqueEntryForTransparentTexels) {
    std::vector<uint32_t> palette = Blues();
    {
        Inverse inverse(palette);
        EXPECT_EQ(inverse.bytes[IMG_PAL_INVERSE_TRANSPARENT], 0);  // all equal: the first
    }
    palette[200] = 0x10000000;
    palette[201] = 0x10000000;
    Inverse inverse(palette);
    EXPECT_EQ(inverse.bytes[IMG_PAL_INVERSE_TRANSPARENT], 200);
}

TEST(ImgPal, MapsEverythingToTheTransparentEntryWithoutOpaqueOnes) {
    std::vector<uint32_t> palette(256, 0x40FFFFFF);
    // Every entry is white, so a nearest match for 0xFFFF would give 0; 17 shows that the lowest
    // alpha decides.
    palette[17] = 0x20FFFFFF;
    Inverse inverse(palette);
    EXPECT_EQ(inverse.bytes[0xFFFF], 17);
    EXPECT_EQ(inverse.bytes[0x1234], 17);
}

TEST(ImgPal, TellsWhetherAnyEntryCarriesAlpha) {
    std::vector<uint32_t> palette = Blues();
    EXPECT_FALSE(ImgPalHasAlpha(palette.data()));
    // Alpha just below 255, in the last entry, must already count.
    palette[255] = 0xFE000000;
    EXPECT_TRUE(ImgPalHasAlpha(palette.data()));
}

TEST(ImgPalDeathTest, RejectsFreeingNull) { EXPECT_DEATH(ImgPalFreeInverse(nullptr), "inverse"); }

}  // namespace
