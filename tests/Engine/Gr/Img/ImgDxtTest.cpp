/*
 * Tests the DXT block codec one 4 x 4 block at a time, with pixels as ARGB words and blocks as two
 * or four 32-bit words. Hand-made blocks pin down the decoding rules first, and later tests rely
 * on the decoder to judge what the encoder wrote. Encoder choices such as the order of the ends
 * and the index words are checked directly on the encoded words. Pinned outputs and a bounded
 * round-trip error then cover photo-like blocks, and death tests cover arguments that are refused.
 * The encoder may overwrite the pixels it is given, so tests that need the originals afterwards
 * keep a copy.
 */
#include "Engine/Gr/Img/ImgDxt.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ImgTestImages.h"

namespace {

// Nothing is masked, so each argument must be at most 255 or it spills into the channel above.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

void Fill(uint32_t pixels[16], uint32_t value) {
    for (int k = 0; k < 16; ++k) pixels[k] = value;
}

// --- Decoding ---------------------------------------------------------------------------

TEST(ImgDxt, DecodesFourColoursWhenTheFirstEndIsGreater) {
    // Red over blue; pixels 0 to 3 take indices 0 to 3.
    const uint32_t block[2] = {0xF800 | 0x001Fu << 16, 0xE4};
    // Indices are two bits each with pixel 0 lowest: 0xE4 is 11 10 01 00 in binary, which read
    // from the right gives 0, 1, 2, 3. The other twelve pixels take index 0.
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(pixels[0], Argb(255, 255, 0, 0));
    EXPECT_EQ(pixels[1], Argb(255, 0, 0, 255));
    EXPECT_EQ(pixels[2], Argb(255, 170, 0, 85));  // (2 x 255 + 0 + 1) / 3, (0 + 255 + 1) / 3
    EXPECT_EQ(pixels[3], Argb(255, 85, 0, 170));
}

TEST(ImgDxt, DecodesThreeColoursAndATransparentFourthOtherwise) {
    // The same two ends in the other order. The 16-bit values are compared as numbers, and 0x001F
    // is not greater than 0xF800, so index 2 becomes the midpoint, 127.5 rounded up to 128, and
    // index 3 becomes transparent.
    const uint32_t block[2] = {0x001F | 0xF800u << 16, 0xE4};
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(pixels[2], Argb(255, 128, 0, 128));
    EXPECT_EQ(pixels[3], Argb(0, 128, 0, 128));  // the midpoint's colour, not black

    // Under an alpha block the fourth entry is the midpoint too, with the block's alpha.
    const uint32_t block3[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0x001F | 0xF800u << 16, 0xE4};
    ImgDxtDecodeBlock(pixels, block3, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(pixels[3], Argb(255, 128, 0, 128));
}

TEST(ImgDxt, DecodesEightOrSixInterpolatedAlphas) {
    uint32_t palette[8];
    // The first end sits in the low byte and the second in the next. Entries 0 and 1 are the ends
    // themselves, so the interpolation step is one less than the entry: entry 2 is step 1, (6 x
    // 200 + 100 + 3) / 7 = 186.
    ImgDxtAlphaPalette(palette, 200 | 100 << 8);
    const uint32_t eight[8] = {200, 100, 186, 171, 157, 143, 129, 114};  // ((7 - i) 200 + i 100 + 3) / 7
    for (int i = 0; i < 8; ++i) EXPECT_EQ(palette[i], eight[i]) << i;
    // With the first end not greater, only four values are interpolated, entry 2 being (4 x 100 +
    // 200 + 2) / 5 = 120, and the last two entries are fixed at 0 and 255.
    ImgDxtAlphaPalette(palette, 100 | 200 << 8);
    const uint32_t six[8] = {100, 200, 120, 140, 160, 180, 0, 255};  // ((5 - i) 100 + i 200 + 2) / 5
    for (int i = 0; i < 8; ++i) EXPECT_EQ(palette[i], six[i]) << i;
}

TEST(ImgDxt, StoresExplicitAlphaInFifteenths) {
    uint32_t pixels[16];
    Fill(pixels, Argb(128, 10, 20, 30));
    uint32_t words[4], count;
    ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(words[0], 0x88888888u);  // (15 x 128 + 128) / 255 = 8
    ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
    // The nibble 8 widens to 8 x 17 = 136, so 128 does not come back exactly.
    EXPECT_EQ(pixels[5] >> 24, 136u);
}

TEST(ImgDxt, UnpremultipliesAndScalesByTheDecodedAlpha) {
    // A premultiplied grey of 64 at alpha 128 decodes to (255 x 66 + 64) / 128.
    uint32_t pixels[16];
    // The input is straight colour: the encoder multiplies it by alpha itself, 128 x 128 / 255
    // being about 64.
    Fill(pixels, Argb(128, 128, 128, 128));
    uint32_t words[4], count;
    ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED);
    // The same words are decoded twice. The straight reading shows the stored colour `c`, from
    // which the expected unpremultiplied value is computed, so the check holds whichever level
    // near 64 the encoder picked.
    uint32_t straight[16], premultiplied[16];
    ImgDxtDecodeBlock(straight, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
    ImgDxtDecodeBlock(premultiplied, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED);
    uint32_t a = straight[0] >> 24, c = straight[0] & 0xFF;
    EXPECT_EQ(a, 128u);
    EXPECT_NEAR((double)c, 64.0, 2.0);
    EXPECT_EQ(premultiplied[0] & 0xFF, (255 * c + a / 2) / a);

    // DXTL: the alpha block holds the largest channel, the colour the rest of it.
    Fill(pixels, Argb(255, 200, 100, 50));
    // With 200 as the largest channel, the colour half holds roughly 255, 128 and 64, and decoding
    // scales these by 200 / 255 back to about 200, 100 and 50. The tolerance of 4 allows for the
    // rounding to 5 and 6 bits.
    ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE);
    EXPECT_EQ(words[0] & 0xFF, 200u);
    ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE);
    EXPECT_EQ(pixels[0] >> 24, 255u);
    EXPECT_NEAR((double)((pixels[0] >> 16) & 0xFF), 200, 4);
    EXPECT_NEAR((double)((pixels[0] >> 8) & 0xFF), 100, 4);
    EXPECT_NEAR((double)(pixels[0] & 0xFF), 50, 4);

    // In black the largest channel is 0, so there is nothing to scale the colour by. It must still
    // come back as exact opaque black.
    Fill(pixels, Argb(255, 0, 0, 0));
    ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE);
    ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE);
    EXPECT_EQ(pixels[7], Argb(255, 0, 0, 0));
}

// --- The alpha coder ----------------------------------------------------------------------

struct AlphaModeCase {
    // Pixels 0 to 3 take the first value and pixels 12 to 15 the last, so `codeOfFirst` and
    // `codeOfLast` belong to the first and last entries here.
    uint32_t alphas[4];  // each used by four pixels
    uint32_t a0, a1;
    int codeOfFirst, codeOfLast;  // the codes of pixels 0 and 15, -1 unchecked
};
// The ends tell the mode: a0 greater than a1 means eight values, otherwise six. Six values divide
// the range without 0 and 255 into 5 steps, eight divide the full range into 7, and the smaller
// step wins. In the second row that is 100 / 5 = 20 against 255 / 7, about 36.
constexpr AlphaModeCase ALPHA_MODE_CASES[] = {
    {{0, 255, 0, 255}, 254, 255, 6, 7},     // only the extremes: their own codes
    {{0, 100, 200, 255}, 100, 200, 6, 7},   // 7 x 100 < 5 x 255: six values
    {{10, 100, 200, 250}, 250, 10, 1, 0},   // 7 x 240 >= 5 x 240: eight values
    {{77, 77, 77, 77}, 77, 78, 0, 0},       // flat: six values from the value up
};

TEST(ImgDxt, ChoosesSixOrEightAlphaValues) {
    for (const AlphaModeCase& c : ALPHA_MODE_CASES) {
        SCOPED_TRACE(c.alphas[1]);
        uint32_t pixels[16];
        for (int k = 0; k < 16; ++k) pixels[k] = c.alphas[k / 4] << 24;
        uint32_t block[2];
        ImgDxtEncodeAlphaBlock(block, pixels);
        EXPECT_EQ(block[0] & 0xFF, c.a0);
        EXPECT_EQ((block[0] >> 8) & 0xFF, c.a1);
        // The sixteen 3-bit codes fill 48 bits: 16 in the upper half of the first word and 32 in
        // the second. Pixel k has its code at bit 3k, so pixel 15 starts at bit 45.
        uint64_t codes = (uint64_t)block[1] << 16 | block[0] >> 16;
        EXPECT_EQ((int)(codes & 7), c.codeOfFirst);
        EXPECT_EQ((int)(codes >> 45), c.codeOfLast);
        // Every pixel decodes to within a step of its alpha.
        uint32_t decoded[16];
        ImgDxtDecodeAlphaBlock(decoded, block);
        // The widest step in the table is 240 / 7, about 34, so the nearest value is at most about
        // 17 away and 26 leaves some room.
        for (int k = 0; k < 16; ++k) EXPECT_NEAR((double)(decoded[k] >> 24), (double)(pixels[k] >> 24), 26);
    }
}

TEST(ImgDxt, EncodesSolidAlpha) {
    uint32_t block[2];
    // The function returns the block it was given, so a call can be used directly as an argument.
    // Both ends hold the alpha and all codes are 0, which reads the first end.
    EXPECT_EQ(ImgDxtEncodeSolidAlpha(block, 0x42), block);
    EXPECT_EQ(block[0], 0x4242u);
    EXPECT_EQ(block[1], 0u);
}

// --- Colour blocks --------------------------------------------------------------------------

TEST(ImgDxt, EncodesAnAllTransparentDxt1BlockFromItsFirstPixel) {
    // `endpoints` has the first end in its low half. It must not be greater than the second, or
    // index 3 would be an opaque colour: 0xF800 is paired with 0xF7FF below it, while black has
    // nothing below it and takes 1 as its second end.
    struct Case {
        uint32_t pixel, endpoints;
    };
    const Case cases[] = {
        {Argb(127, 255, 0, 0), 0xF7FF | 0xF800u << 16},  // (c - 1, c)
        {Argb(0, 0, 0, 0), 0x0000 | 0x0001u << 16},      // black: (0, 1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel);
        uint32_t pixels[16];
        Fill(pixels, c.pixel);
        // A different colour, still transparent, away from pixel 0. The expected ends stay the
        // same, which shows that the other pixels have no say.
        pixels[9] = Argb(100, 1, 2, 3);
        uint32_t words[4], count;
        ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(words[0], c.endpoints);
        EXPECT_EQ(words[1], 0xFFFFFFFFu);
        ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(pixels[k] >> 24, 0u);
    }
}

TEST(ImgDxt, KeepsTransparentTexelsInThreeColourBlocks) {
    uint32_t pixels[16];
    Fill(pixels, Argb(255, 40, 200, 90));
    pixels[3] = pixels[12] = Argb(10, 255, 255, 255);
    uint32_t words[4], count;
    ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    // Index 3 is transparent only when the first end is not greater, so a block with transparent
    // texels must keep this order.
    EXPECT_LE(words[0] & 0xFFFF, words[0] >> 16);
    uint32_t decoded[16];
    ImgDxtDecodeBlock(decoded, words, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(decoded[k] >> 24, (k == 3 || k == 12) ? 0u : 255u) << k;
}

TEST(ImgDxt, GivesAFlatColourDistinctEndsInFourColourOrder) {
    uint32_t pixels[16];
    Fill(pixels, Argb(255, 90, 140, 30));
    uint32_t words[4], count;
    ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    // Strictly greater: equal ends would be read as three-colour order, where index 3 turns
    // transparent.
    EXPECT_GT(words[0] & 0xFFFF, words[0] >> 16);
    uint32_t decoded[16];
    ImgDxtDecodeBlock(decoded, words, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_LT(ImgTestRmse(decoded, pixels, 16, true), 3.0);
}

TEST(ImgDxt, EncodesSolidColoursWithOneIndex) {
    // A colour whose channels are all levels of their fields decodes exactly, in
    // four-colour order.
    uint32_t block[2];
    // 132 is 5-bit level 16 widened, 16 x 8 + 4, and 130 is 6-bit level 32 widened, 32 x 4 + 2.
    // The last argument selects three-colour order when true. The input alpha plays no part, as
    // the block decodes opaque.
    ImgDxtEncodeSolidColor(block, Argb(0, 132, 130, 132), false);
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_GT(block[0] & 0xFFFF, block[0] >> 16);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, Argb(0, 132, 130, 132));

    // Half way between two 5-bit levels in every channel: the three-colour midpoint.
    ImgDxtEncodeSolidColor(block, Argb(0, 128, 128, 128), true);
    // Red and blue lie between levels 123 and 132, green between 125 and 130, and both pairs
    // average 127.5, rounded up to 128. The index word below puts all 16 texels on index 2, the
    // midpoint.
    EXPECT_LE(block[0] & 0xFFFF, block[0] >> 16);
    EXPECT_EQ(block[1], 0xAAAAAAAAu);
    ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
    EXPECT_EQ(pixels[0], Argb(255, 128, 128, 128));

    // Every grey comes within a few levels, in one colour for all 16 texels.
    for (uint32_t v = 0; v < 256; ++v) {
        for (bool three : {false, true}) {
            ImgDxtEncodeSolidColor(block, Argb(0, v, v, v), three);
            ImgDxtDecodeBlock(pixels, block, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
            for (int k = 1; k < 16; ++k) ASSERT_EQ(pixels[k], pixels[0]);
            // Full alpha shows that index 3 is not used for a solid colour, even in three-colour
            // order.
            ASSERT_EQ(pixels[0] >> 24, 255u) << v;
            ASSERT_NEAR((double)(pixels[0] & 0xFF), (double)v, 3) << v;
        }
    }
}

TEST(ImgDxt, PremultipliedModeSearchesBlackForTransparentPixels) {
    uint32_t pixels[16];
    Fill(pixels, Argb(0, 255, 255, 255));
    uint32_t words[4], count;
    ImgDxtEncodeBlock(words, &count, pixels, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED);
    // The encoder premultiplies in place, so white at alpha 0 has become 0 in the caller's array.
    EXPECT_EQ(pixels[0], 0u);  // the scratch pixels hold what the search saw
    uint32_t decoded[16];
    ImgDxtDecodeBlock(decoded, words, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(decoded[k], 0u);
}

// --- Pinned output and round trips ----------------------------------------------------------

struct PinCase {
    const char* name;
    uint32_t alphaEnc, colorMode;
    uint32_t seed;
    // Formats of two words expect zeros in the last two, which matches the zeroed `words` in the
    // test.
    uint32_t want[4];
};
// Output of the encoder on seeded blocks, pinned so a faster encoder stays bit-exact.
const PinCase PIN_CASES[] = {
#include "ImgDxtPins.inc"
};

void PinBlock(uint32_t pixels[16], uint32_t seed, bool opaque) {
    // A 4 x 4 crop of the photo-like test image at a place the seed picks.
    std::vector<uint32_t> image = ImgTestPhoto(64, 64, 7);
    // Both offsets are multiples of 4 below 60, so the crop stays inside the 64 x 64 image: seed 3
    // gives x 36 and y 24. Changing these formulas or the test image would invalidate the pinned
    // words.
    uint32_t x0 = seed * 12 % 60, y0 = seed * 28 % 60;
    for (int k = 0; k < 16; ++k) pixels[k] = image[(y0 + k / 4) * 64 + x0 + k % 4] | (opaque ? 0xFF000000 : 0);
    if (seed % 3 == 1) {
        // Steps of 5 walk the diagonal, pixels 0, 5, 10 and 15. Clearing the top two bits leaves
        // an alpha of at most 63, which one-bit alpha encodes as transparent.
        for (int k = 0; k < 16; k += 5) pixels[k] &= 0x3FFFFFFF;  // some transparent pixels
    }
}

TEST(ImgDxt, EncoderOutputIsPinned) {
    // Setting this variable, to any value, prints each result as a row ready for the pin table.
    // The comparisons still run, so the test fails as long as the old pins differ.
    bool print = getenv("IMG_DXT_PRINT_PINS") != nullptr;
    for (const PinCase& c : PIN_CASES) {
        SCOPED_TRACE(c.name);
        uint32_t pixels[16];
        PinBlock(pixels, c.seed, c.alphaEnc == IMG_DXT_ALPHA_1BIT);
        uint32_t words[4] = {}, count;
        ImgDxtEncodeBlock(words, &count, pixels, c.alphaEnc, c.colorMode);
        if (print)
            printf("    {\"%s\", %u, %u, %u, {0x%08X, 0x%08X, 0x%08X, 0x%08X}},\n", c.name, c.alphaEnc, c.colorMode,
                   c.seed, words[0], words[1], words[2], words[3]);
        for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(words[w], c.want[w]) << w;
    }
}

TEST(ImgDxt, RoundTripsWithinABoundedError) {
    // Over the photo-like image: what every DXT1 and DXT5 block loses stays small.
    const uint32_t size = 64;
    std::vector<uint32_t> image = ImgTestPhoto(size, size, 11);
    // The largest error of any single block is kept, not an average, so one badly coded block
    // can't hide among good ones.
    double worst1 = 0, worst5 = 0;
    for (uint32_t by = 0; by < size; by += 4) {
        for (uint32_t bx = 0; bx < size; bx += 4) {
            uint32_t block[16], scratch[16], decoded[16], words[4], count;
            for (int k = 0; k < 16; ++k) block[k] = image[(by + k / 4) * size + bx + k % 4] | 0xFF000000;
            // The encoder works on the scratch copy, since it may change its input, and `block`
            // stays intact for the comparison.
            memcpy(scratch, block, sizeof block);
            ImgDxtEncodeBlock(words, &count, scratch, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
            ImgDxtDecodeBlock(decoded, words, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT);
            worst1 = std::max(worst1, ImgTestRmse(block, decoded, 16, true));

            // The alpha of the image is kept this time, because the interpolated alpha block can
            // store it.
            for (int k = 0; k < 16; ++k) block[k] = image[(by + k / 4) * size + bx + k % 4];
            memcpy(scratch, block, sizeof block);
            ImgDxtEncodeBlock(words, &count, scratch, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
            ImgDxtDecodeBlock(decoded, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
            worst5 = std::max(worst5, ImgTestRmse(block, decoded, 16, true));
        }
    }
    EXPECT_LT(worst1, 8.0);
    EXPECT_LT(worst5, 8.0);
}

TEST(ImgDxtDeathTest, RejectsUnknownAlphaEncodingsAndAlphasAbove255) {
    uint32_t pixels[16];
    const uint32_t block[4] = {};
    // EXPECT_DEATH runs the call in a child process and matches its error output, so rewording the
    // assertion messages in the library breaks these checks.
    EXPECT_DEATH(ImgDxtDecodeBlock(pixels, block, 0, 0), "No valid case for switch variable 'alphaEnc'");
    EXPECT_DEATH(ImgDxtDecodeBlock(pixels, block, 4, 0), "No valid case for switch variable 'alphaEnc'");
    uint32_t out[2];
    EXPECT_DEATH(ImgDxtEncodeSolidAlpha(out, 256), "alpha <= 0xff");
}

}  // namespace
