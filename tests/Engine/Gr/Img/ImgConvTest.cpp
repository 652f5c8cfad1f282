// The converters between uncompressed formats: unpacking to ARGB 8888, packing from it,
// blends, channel reorders, copies, and the routes every registered triple takes.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgPalette.h"
#include "Engine/Gr/Img/ImgTestHooks.h"
#include "ImgTestImages.h"

namespace {

constexpr uint32_t B = GR_BLT_BLEND;

// Holds for formats whose pixel is a whole number of bytes. The division drops a remainder, so
// formats with less than 8 bits per pixel don't belong here.
uint32_t PixelBytes(uint32_t format) { return ImgFmtGetBitCount(format) / 8; }

// One pixel through the registered converter; pixels are little-endian values.
uint32_t ConvertPixel(uint32_t dest, uint32_t source, uint32_t mode, uint32_t sourceValue, uint32_t destValue) {
    // Both buffers take four bytes whatever the format, because the stores and loads work on 32
    // bits. The destination is filled before the call since a blend reads it.
    uint8_t in[4], out[4];
    ByteStoreLe32(in, sourceValue);
    ByteStoreLe32(out, destValue);
    const ImgBltConverter* c = ImgBltFindConverter(dest, source, mode);
    // EXPECT is used because ASSERT needs a function that returns void. The early return then
    // keeps a null converter from being called.
    EXPECT_NE(c, nullptr);
    if (!c) return 0;
    c->Blt(out, nullptr, nullptr, 4, in, nullptr, 4, {1, 1});
    uint32_t bytes = PixelBytes(dest);
    // Bytes above a narrow pixel may still hold the old destination value, so they are masked off.
    // Four bytes are handled apart, as a shift by 32 would be undefined.
    return bytes == 4 ? ByteLoadLe32(out) : ByteLoadLe32(out) & ((1u << (8 * bytes)) - 1);
}

// Pixels are written as integers with unused high bits 0, so one table serves formats of one to
// four bytes. The mode is 0 for a plain conversion or B for a blend, and the old destination value
// affects the result just for blends.
struct PixelCase {
    const char* name;
    uint32_t dest, source, mode;
    uint32_t in, before, want;  // source pixel, destination before, destination after
};
// Some rows traced: 4444 repeats each digit, so 0x8F4C becomes 0x88FF44CC. R32F is scaled by 255
// and floored, so 1.5 gives 382 = 0x17E, whose low byte is 0x7E. Grey 0x80 packs to 16, 32 and 16
// in 565, which is 0x8410. A blend weighs alpha in fifteenths, as alpha / 17 rounded: 0x40 / 17 =
// 3.76 gives 4, so black over white leaves 255 x 11 / 15 = 187 = 0xBB, and the top byte becomes
// the larger of 0x40 and 0x20.
const PixelCase PIXEL_CASES[] = {
    // Unpacking widens by bit replication; missing channels read as full.
    {"4444", GR_FORMAT_ARGB8888, GR_FORMAT_ARGB4444, 0, 0x8F4C, 0, 0x88FF44CC},
    {"1555", GR_FORMAT_ARGB8888, GR_FORMAT_ARGB1555, 0, 0xFE01, 0, 0xFFFF8408},
    {"565", GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, 0, 0xF81F, 0, 0xFFFF00FF},
    {"555 ignores bit 15", GR_FORMAT_ARGB8888, GR_FORMAT_RGB555, 0, 0xFC00, 0, 0xFFFF0000},
    {"888", GR_FORMAT_ARGB8888, GR_FORMAT_RGB888, 0, 0x112233, 0, 0xFF112233},
    {"AL 88", GR_FORMAT_ARGB8888, GR_FORMAT_AL88, 0, 0x8040, 0, 0x80404040},
    {"AL 44 0xF0", GR_FORMAT_ARGB8888, GR_FORMAT_AL44, 0, 0xF0, 0, 0xFF000000},
    {"AL 8 0x80", GR_FORMAT_ARGB8888, GR_FORMAT_AL8, 0, 0x80, 0, 0x80808080},
    {"L 8", GR_FORMAT_ARGB8888, GR_FORMAT_L8, 0, 0x40, 0, 0xFF404040},
    {"A 8 is white", GR_FORMAT_ARGB8888, GR_FORMAT_A8, 0, 0x40, 0, 0x40FFFFFF},
    {"VU (0, 0)", GR_FORMAT_ARGB8888, GR_FORMAT_VU88, 0, 0x0000, 0, 0xFF8080FF},
    {"VU (-128, 127)", GR_FORMAT_ARGB8888, GR_FORMAT_VU88, 0, 0x7F80, 0, 0xFF00FFFF},
    {"R32F 1.0", GR_FORMAT_ARGB8888, GR_FORMAT_R32F, 0, 0x3F800000, 0, 0xFFFFFFFF},
    {"R32F 0.5 floors 127.5", GR_FORMAT_ARGB8888, GR_FORMAT_R32F, 0, 0x3F000000, 0, 0xFF7F7F7F},
    {"R32F 1.5 keeps the low byte of 382", GR_FORMAT_ARGB8888, GR_FORMAT_R32F, 0, 0x3FC00000, 0, 0xFF7E7E7E},
    {"R32F -1.0 clamps", GR_FORMAT_ARGB8888, GR_FORMAT_R32F, 0, 0xBF800000, 0, 0xFF000000},
    {"R32F NaN", GR_FORMAT_ARGB8888, GR_FORMAT_R32F, 0, 0x7FC00000, 0, 0xFF000000},
    {"R32F 1e30", GR_FORMAT_ARGB8888, GR_FORMAT_R32F, 0, 0x7149F2CA, 0, 0xFF000000},
    {"XRGB made opaque", GR_FORMAT_ARGB8888, GR_FORMAT_XRGB8888, 0, 0x12345678, 0, 0xFF345678},
    {"ABGR", GR_FORMAT_ARGB8888, GR_FORMAT_ABGR8888, 0, 0x11223344, 0, 0x11443322},
    // Packing narrows with rounding.
    {"1555 alpha 127", GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0, 0x7FFFFFFF, 0, 0x7FFF},
    {"1555 alpha 128", GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0, 0x80000000, 0, 0x8000},
    {"565 white", GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0, 0xFFFFFFFF, 0, 0xFFFF},
    {"565 grey", GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0, 0x00808080, 0, 0x8410},
    {"555 writes bit 15 clear", GR_FORMAT_RGB555, GR_FORMAT_ARGB8888, 0, 0xFFFFFFFF, 0, 0x7FFF},
    {"4444", GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888, 0, 0x80FF4011, 0, 0x8F41},
    {"888", GR_FORMAT_RGB888, GR_FORMAT_ARGB8888, 0, 0x11223344, 0, 0x223344},
    {"XRGB copies the top byte", GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, 0, 0x12345678, 0, 0x12345678},
    {"L 8 of white", GR_FORMAT_L8, GR_FORMAT_ARGB8888, 0, 0xFFFFFFFF, 0, 0xFF},
    {"L 8 of green", GR_FORMAT_L8, GR_FORMAT_ARGB8888, 0, 0xFF00FF00, 0, 181},
    {"AL 8 is the luminance", GR_FORMAT_AL8, GR_FORMAT_ARGB8888, 0, 0x00FF00, 0, 181},
    {"AL 88", GR_FORMAT_AL88, GR_FORMAT_ARGB8888, 0, 0x40FFFFFF, 0, 0x40FF},
    {"AL 44", GR_FORMAT_AL44, GR_FORMAT_ARGB8888, 0, 0x80FFFFFF, 0, 0x8F},
    {"A 8", GR_FORMAT_A8, GR_FORMAT_ARGB8888, 0, 0x40FFFFFF, 0, 0x40},
    {"VU of grey", GR_FORMAT_VU88, GR_FORMAT_ARGB8888, 0, 0xFF808080, 0, 0x0000},
    {"VU of white", GR_FORMAT_VU88, GR_FORMAT_ARGB8888, 0, 0xFFFFFFFF, 0, 0x7F7F},
    // Direct conversions and reorders.
    {"4444 from A 8", GR_FORMAT_ARGB4444, GR_FORMAT_A8, 0, 0x80, 0, 0x8FFF},
    {"565 from L 8", GR_FORMAT_RGB565, GR_FORMAT_L8, 0, 0x80, 0, 0x8410},
    {"ABGR from 4444", GR_FORMAT_ABGR8888, GR_FORMAT_ARGB4444, 0, 0x8F4C, 0, 0x88CC44FF},
    {"ABGR from ARGB", GR_FORMAT_ABGR8888, GR_FORMAT_ARGB8888, 0, 0x11223344, 0, 0x11443322},
    {"BGR from ARGB", GR_FORMAT_BGR888, GR_FORMAT_ARGB8888, 0, 0x11223344, 0, 0x443322},
    {"BGR from 888", GR_FORMAT_BGR888, GR_FORMAT_RGB888, 0, 0x223344, 0, 0x443322},
    {"UV from VU", GR_FORMAT_UV88, GR_FORMAT_VU88, 0, 0x1234, 0, 0x3412},
    // Blends: the 4-bit weight of alpha 8 is 0, of alpha 9 is 1; alpha is the larger.
    {"alpha 8 keeps the colour", GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, B, 0x08FF0000, 0xFF0000FF, 0xFF0000FF},
    {"alpha 9 weighs 1/15", GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, B, 0x09FFFFFF, 0xFF000000, 0xFF111111},
    {"alpha 255 writes the source", GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, B, 0xFF123456, 0x00ABCDEF, 0xFF123456},
    {"XRGB top byte is the larger", GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, B, 0x40000000, 0x20FFFFFF, 0x40BBBBBB},
    {"565 over", GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, B, 0xFFFF0000, 0x001F, 0xF800},
    {"1555 alpha is the larger", GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, B, 0x80000000, 0x7FFF, 0xBDEF},
    {"AL 8 over grey", GR_FORMAT_AL8, GR_FORMAT_ARGB8888, B, 0xFF404040, 0xC0, 0x40},
    {"A 8 keeps the larger alpha", GR_FORMAT_A8, GR_FORMAT_ARGB8888, B, 0x40FFFFFF, 0x80, 0x80},
    {"A 8 onto A 8", GR_FORMAT_A8, GR_FORMAT_A8, B, 0x40, 0x80, 0x80},
    {"1555 transparent source", GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, B, 0x7C00, 0x83E0, 0x83E0},
    {"1555 opaque source", GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, B, 0x801F, 0x7FFF, 0x801F},
    {"AL 88 onto AL 88", GR_FORMAT_AL88, GR_FORMAT_AL88, B, 0x80FF, 0xFF00, 0xFF88},
    {"565 onto 565 is a copy", GR_FORMAT_RGB565, GR_FORMAT_RGB565, B, 0x1234, 0xFFFF, 0x1234},
};

// The old destination is loaded for plain conversions too, so a converter that failed to write a
// byte of the pixel would be noticed wherever the wanted byte differs from it.
TEST(ImgConv, ConvertsSinglePixels) {
    for (const PixelCase& c : PIXEL_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConvertPixel(c.dest, c.source, c.mode, c.in, c.before), c.want);
    }
}

// A source of alpha 0 blended over any destination leaves it as it was: unpack and pack
// are exact inverses and the alpha kept is the destination's.
TEST(ImgConv, TransparentSourceLeavesEveryDestination) {
    struct Blend {
        uint32_t dest, source;
        // Alpha is 0 while the colour bits, where the format has them, are all set. Colour that
        // leaks into the destination therefore shows as a changed value.
        uint32_t zeroAlphaSource;
        uint32_t destMask;  // bits the destination format carries
    };
    const Blend blends[] = {
        {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFFFFFFFF},
        {GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFFFFFFFF},
        {GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, 0x00FFFFFF, 0xFFFFFFFF},
        {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFFFF},
        {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB4444, 0x0FFF, 0xFFFF},
        {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFFFF},
        {GR_FORMAT_ARGB1555, GR_FORMAT_ARGB1555, 0x7FFF, 0xFFFF},
        {GR_FORMAT_RGB888, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFFFFFF},
        {GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFFFF},
        {GR_FORMAT_RGB555, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0x7FFF},
        {GR_FORMAT_AL88, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFFFF},
        {GR_FORMAT_AL88, GR_FORMAT_AL88, 0x00FF, 0xFFFF},
        {GR_FORMAT_AL44, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFF},
        {GR_FORMAT_AL44, GR_FORMAT_AL44, 0x0F, 0xFF},
        {GR_FORMAT_AL8, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFF},
        {GR_FORMAT_L8, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFF},
        {GR_FORMAT_A8, GR_FORMAT_ARGB8888, 0x00FFFFFF, 0xFF},
        {GR_FORMAT_A8, GR_FORMAT_A8, 0x00, 0xFF},
    };
    CImgTestRandom random(7);
    for (const Blend& b : blends) {
        SCOPED_TRACE(testing::Message() << b.dest << " <- " << b.source);
        for (int i = 0; i < 200; ++i) {
            // Bits outside the mask stay 0, because they could not survive the round trip: RGB 555
            // writes bit 15 clear, so a random destination with that bit set would come back
            // different even when the blend is right.
            uint32_t before = random.Next() & b.destMask;
            // ASSERT ends the test at the first mismatch, so one failing pair doesn't report up to
            // 200 times.
            ASSERT_EQ(ConvertPixel(b.dest, b.source, B, b.zeroAlphaSource, before), before);
        }
    }
}

// Converters that work on several pixels at a time give, over whole rows, what they give
// one pixel at a time.
TEST(ImgConv, WideKernelsAgreeWithSinglePixels) {
    struct Key {
        uint32_t dest, source, mode;
    };
    const Key keys[] = {
        {GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0},   {GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, 0},
        {GR_FORMAT_ARGB4444, GR_FORMAT_ARGB8888, 0}, {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB4444, 0},
        {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, B}, {GR_FORMAT_XRGB8888, GR_FORMAT_ARGB8888, B},
        {GR_FORMAT_XRGB8888, GR_FORMAT_XRGB8888, B},
    };
    // 37 is prime, so a batch of any size from 2 to 36 pixels leaves a remainder and the handling
    // of row ends is exercised as well.
    const Coord2u dims = {37, 5};
    CImgTestRandom random(23);
    // Each key twice: with the AVX2 forms where the processor has them, then with SSE2.
    for (size_t run = 0; run < 2 * std::size(keys); ++run) {
        const Key& k = keys[run % std::size(keys)];
        // Seven keys make 14 runs: 0 to 6 allow AVX2, 7 to 13 do not.
        bool avx2 = run < std::size(keys);
        SCOPED_TRACE(testing::Message() << k.dest << " <- " << k.source << " mode " << k.mode << (avx2 ? "" : ", SSE2"));
        // The setting outlasts this test unless it is put back, which the call after the loop
        // does. The check inside the loop is an EXPECT for that reason: a failing ASSERT would
        // leave the test early and carry the SSE2 setting into the tests that follow.
        ImgConvTestUseAvx2(avx2);
        // The 5 and 3 bytes of padding make every pitch here odd, so rows start at changing
        // alignments. RGB 565 rows as destination lie 37 x 2 + 5 = 79 bytes apart.
        uint32_t db = PixelBytes(k.dest), sb = PixelBytes(k.source), destPitch = dims.x * db + 5,
                 sourcePitch = dims.x * sb + 3;
        std::vector<uint8_t> source(sourcePitch * dims.y), dest(destPitch * dims.y);
        for (uint8_t& b : source) b = (uint8_t)random.Next();
        // Blends read the destination, so it needs varied data. The padding is random too and
        // takes part in the final comparison, which reveals a write past the end of a row.
        for (uint8_t& b : dest) b = (uint8_t)random.Next();
        // Alphas 0 and 255 and the weights' turning points 8, 9, 127, 128 all occur.
        const uint8_t alphas[] = {0, 255, 8, 9, 127, 128};
        if (sb == 4) {
            // Places all six alphas in each of the five rows. 28 bytes are 7 pixels, so they fall
            // at x = 0, 7, 14, 21, 28 and 35, which modulo 8 are 0, 7, 6, 5, 4 and 3: different
            // positions within a batch of eight. The + 3 selects the alpha byte of a little-endian
            // pixel.
            for (size_t i = 0; i < 30; ++i) source[(i / 6) * sourcePitch + (i % 6) * 28 + 3] = alphas[i % 6];
        }
        // Copied before either path runs, so that both blend over the same destination.
        std::vector<uint8_t> want = dest;
        const ImgBltConverter* c = ImgBltFindConverter(k.dest, k.source, k.mode);
        for (uint32_t y = 0; y < dims.y; ++y) {
            // Each call converts a 1x1 rectangle, so there is no second row to step to and a pitch
            // of 0 is enough. The pixels gathered this way are the reference for the single call
            // over the whole image below.
            for (uint32_t x = 0; x < dims.x; ++x)
                c->Blt(&want[y * destPitch + x * db], nullptr, nullptr, 0, &source[y * sourcePitch + x * sb], nullptr, 0,
                       {1, 1});
        }
        c->Blt(dest.data(), nullptr, nullptr, destPitch, source.data(), nullptr, sourcePitch, dims);
        EXPECT_EQ(dest, want);
    }
    ImgConvTestUseAvx2(true);
}

// --- Paletted images ----------------------------------------------------------------------

struct PaletteFixture {
    // Entry i is opaque with red i and no green or blue, apart from entries 0 and 7, which are
    // replaced below. A red value read back therefore tells which entry was used.
    uint32_t palette[256];
    // Owned by the fixture: created in the constructor and freed in the destructor. A copy of the
    // fixture would hold the same pointer and free it a second time, so each test keeps one local
    // object and passes its members on.
    uint8_t* lookup;
    PaletteFixture() {
        for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000 | i << 16;  // opaque reds
        palette[0] = 0x00000000;  // the transparent entry
        palette[7] = 0x40FFFFFF;  // half transparent, never chosen for opaque colours
        // Must come after entries 0 and 7 are replaced, because the inverse is built from the
        // palette as it stands at this call.
        lookup = ImgPalCreateInverse(palette);
    }
    ~PaletteFixture() { ImgPalFreeInverse(lookup); }
};

TEST(ImgConv, PalettedPixelsGoThroughThePaletteAndItsInverse) {
    PaletteFixture pal;
    // Index 200 is 0xC8 and entry 200 has that much red. ARGB therefore reads 0xFFC80000, ABGR has
    // red in the low byte and reads 0xFF0000C8, and RGB 888 stores blue, green, red, which puts
    // 0xC8 in byte 2.
    uint8_t index = 200, out[4] = {};
    const ImgBltConverter* unpack = ImgBltFindConverter(GR_FORMAT_ARGB8888, GR_FORMAT_P8, 0);
    unpack->Blt(out, nullptr, nullptr, 4, &index, pal.palette, 1, {1, 1});
    EXPECT_EQ(ByteLoadLe32(out), 0xFFC80000u);
    ImgBltFindConverter(GR_FORMAT_ABGR8888, GR_FORMAT_P8, 0)->Blt(out, nullptr, nullptr, 4, &index, pal.palette, 1, {1, 1});
    EXPECT_EQ(ByteLoadLe32(out), 0xFF0000C8u);
    ImgBltFindConverter(GR_FORMAT_RGB888, GR_FORMAT_P8, 0)->Blt(out, nullptr, nullptr, 3, &index, pal.palette, 1, {1, 1});
    EXPECT_EQ(out[2], 0xC8);

    // Packing: an opaque colour takes its nearest entry; alpha below 128 the transparent one.
    uint8_t pixels[8], dest[2] = {1, 1};
    ByteStoreLe32(pixels, 0xFFF80000);
    ByteStoreLe32(pixels + 4, 0x7FF80000);
    const ImgBltConverter* pack = ImgBltFindConverter(GR_FORMAT_P8, GR_FORMAT_ARGB8888, 0);
    pack->Blt(dest, pal.palette, pal.lookup, 2, pixels, nullptr, 8, {2, 1});
    EXPECT_NEAR((double)(pal.palette[dest[0]] >> 16 & 0xFF), 0xF8, 8);  // the lookup is a coarse grid
    // Dropping red from the comparison leaves alpha 0xFF with no green or blue. That rules out
    // entry 0 with alpha 0 and entry 7 with alpha 0x40, while the line above allows red to be off
    // by up to 8.
    EXPECT_EQ(pal.palette[dest[0]] & 0xFF00FFFF, 0xFF000000u);
    EXPECT_EQ(dest[1], pal.lookup[IMG_PAL_INVERSE_TRANSPARENT]);

    // Blending: a blended alpha below 128 always writes the transparent entry.
    dest[0] = 0;  // transparent destination
    // The blended alpha is the larger of the source's 0x7F and the destination's 0, so 127, just
    // under the limit of 128.
    ByteStoreLe32(pixels, 0x7F00FF00);
    ImgBltFindConverter(GR_FORMAT_P8, GR_FORMAT_ARGB8888, B)->Blt(dest, pal.palette, pal.lookup, 1, pixels, nullptr, 4, {1, 1});
    EXPECT_EQ(dest[0], pal.lookup[IMG_PAL_INVERSE_TRANSPARENT]);
}

TEST(ImgConv, PalettedBlendReindexesTheKeptDestination) {
    PaletteFixture pal;
    // The two images use different palettes: source indices are read through this one, while the
    // indices written must refer to the fixture's palette.
    uint32_t sourcePalette[256] = {};
    sourcePalette[1] = 0xFF00FF00;  // opaque: replaces
    sourcePalette[2] = 0x7F00FF00;  // below 128: the destination's colour stays
    // Destination entry 7 is half transparent, so its colour maps to the transparent entry.
    uint8_t source[3] = {1, 2, 2}, dest[3] = {50, 7, 60};
    // The lookup key has the layout of RGB 565. Red 60 narrows with rounding to (60 - 1 + 4) >> 3
    // = 7, and 7 << 11 is 0x3800. If the lookup answered 60 for that key, an index left alone and
    // one sent through the lookup would be the same, and the last check would prove nothing.
    ASSERT_NE(pal.lookup[(60 - (60 >> 5) + 4) >> 3 << 11], 60);  // the case shows a changed index
    ImgBltFindConverter(GR_FORMAT_P8, GR_FORMAT_P8, B)->Blt(dest, pal.palette, pal.lookup, 3, source, sourcePalette, 3, {3, 1});
    // 0x07E0 is full green without red or blue, the key of the opaque source pixel. The fixture
    // has no opaque green entry, so the expected index is taken from the lookup and not named
    // directly.
    EXPECT_EQ(dest[0], pal.lookup[0x07E0]);
    EXPECT_EQ(dest[1], pal.lookup[IMG_PAL_INVERSE_TRANSPARENT]);
    EXPECT_EQ(dest[2], pal.lookup[(60 - (60 >> 5) + 4) >> 3 << 11]);  // entry 60 through the lookup
}

// --- Rows -----------------------------------------------------------------------------------

TEST(ImgConv, WritesOnlyTheRectangleOfEachRow) {
    struct RowCase {
        uint32_t dest, source, mode;
    };
    const RowCase cases[] = {
        {GR_FORMAT_ARGB8888, GR_FORMAT_ARGB8888, 0},  // copies move whole rectangles when packed
        {GR_FORMAT_RGB888, GR_FORMAT_RGB888, 0},
        {GR_FORMAT_L8, GR_FORMAT_L8, B},
        {GR_FORMAT_RGB565, GR_FORMAT_ARGB8888, 0},
        {GR_FORMAT_ARGB8888, GR_FORMAT_RGB565, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dest << " <- " << c.source);
        uint32_t db = PixelBytes(c.dest), sb = PixelBytes(c.source);
        // Seven spare bytes follow each destination row, the last one included, and start as 0xEE,
        // so a write beyond the fifth pixel can be seen. Source rows have a different padding of
        // 3, which separates the two pitches.
        std::vector<uint8_t> source(3 * (5 * sb + 3)), dest(3 * (5 * db + 7), 0xEE);
        // A repeatable pattern, since the check on the last row needs a first byte other than
        // 0xEE. In the ARGB 8888 copy that row starts at source byte 2 x 23 = 46, and 46 x 37 + 1
        // = 1703 leaves 167, or 0xA7.
        for (size_t i = 0; i < source.size(); ++i) source[i] = (uint8_t)(i * 37 + 1);
        const ImgBltConverter* conv = ImgBltFindConverter(c.dest, c.source, c.mode);
        conv->Blt(dest.data(), nullptr, nullptr, 5 * db + 7, source.data(), nullptr, 5 * sb + 3, {5, 3});
        for (uint32_t y = 0; y < 3; ++y) {
            for (uint32_t k = 5 * db; k < 5 * db + 7; ++k) EXPECT_EQ(dest[y * (5 * db + 7) + k], 0xEE);
        }
        EXPECT_NE(dest[2 * (5 * db + 7)], 0xEE);  // the last row was written
        std::vector<uint8_t> untouched(dest.size(), 0xEE);
        // Width 0 with three rows, then height 0 with five columns. Neither may write a byte, so
        // the whole buffer is compared, pixels as well as padding.
        conv->Blt(untouched.data(), nullptr, nullptr, 5 * db + 7, source.data(), nullptr, 5 * sb + 3, {0, 3});
        conv->Blt(untouched.data(), nullptr, nullptr, 5 * db + 7, source.data(), nullptr, 5 * sb + 3, {5, 0});
        EXPECT_EQ(untouched, std::vector<uint8_t>(dest.size(), 0xEE));
    }
}

// --- Routes ---------------------------------------------------------------------------------

// Every registration of the library, as (destination, source, mode).
struct Key {
    uint32_t dest, source, mode;
};
// Short names with the values of the library's own constants, so the table below can list one
// triple in a few characters.
enum : uint32_t {
    ARGB = GR_FORMAT_ARGB8888, XRGB = GR_FORMAT_XRGB8888, F4444 = GR_FORMAT_ARGB4444, F1555 = GR_FORMAT_ARGB1555,
    F888 = GR_FORMAT_RGB888, F565 = GR_FORMAT_RGB565, F555 = GR_FORMAT_RGB555, R32F = GR_FORMAT_R32F,
    AL88 = GR_FORMAT_AL88, AL44 = GR_FORMAT_AL44, AL8 = GR_FORMAT_AL8, L8 = GR_FORMAT_L8, A8 = GR_FORMAT_A8,
    P8 = GR_FORMAT_P8, VU = GR_FORMAT_VU88, D1 = GR_FORMAT_DXT1, D2 = GR_FORMAT_DXT2, D3 = GR_FORMAT_DXT3,
    D4 = GR_FORMAT_DXT4, D5 = GR_FORMAT_DXT5, DA = GR_FORMAT_DXTA, DL = GR_FORMAT_DXTL, DN = GR_FORMAT_DXTN,
    ABGR = GR_FORMAT_ABGR8888, BGR = GR_FORMAT_BGR888, UV = GR_FORMAT_UV88,
    // Modes are combined with or: M_BA blends and keeps the destination's alpha, M_BR blends and
    // keeps its RGB. Each value used in the table has to stay below 8, because the test below uses
    // it as an index into an array of that size.
    M_A = GR_BLT_PRESERVE_DEST_ALPHA, M_R = GR_BLT_PRESERVE_DEST_RGB, M_BA = B | M_A, M_BR = B | M_R,
};
// An exact list and not a sample: the test below wants a direct converter for each row and none
// for the remaining triples. Adding or removing a registration therefore means editing a row here
// and the count after the table.
const Key REGISTERED[] = {
    {ARGB, ARGB, 0}, {ARGB, ARGB, B}, {ARGB, XRGB, 0}, {ARGB, F4444, 0}, {ARGB, F1555, 0}, {ARGB, F888, 0},
    {ARGB, F565, 0}, {ARGB, F555, 0}, {ARGB, R32F, 0}, {ARGB, AL88, 0}, {ARGB, AL44, 0}, {ARGB, AL8, 0},
    {ARGB, L8, 0}, {ARGB, A8, 0}, {ARGB, P8, 0}, {ARGB, VU, 0}, {ARGB, D1, 0}, {ARGB, D2, 0}, {ARGB, D3, 0},
    {ARGB, D4, 0}, {ARGB, D5, 0}, {ARGB, DA, 0}, {ARGB, DL, 0}, {ARGB, DN, 0}, {ARGB, ABGR, 0},
    {XRGB, ARGB, 0}, {XRGB, ARGB, B}, {XRGB, XRGB, 0}, {XRGB, XRGB, B},
    {F4444, ARGB, 0}, {F4444, ARGB, B}, {F4444, F4444, 0}, {F4444, F4444, B}, {F4444, A8, 0}, {F4444, D2, 0},
    {F4444, D3, 0}, {F4444, D4, 0}, {F4444, D5, 0}, {F4444, DA, 0},
    {F1555, ARGB, 0}, {F1555, ARGB, B}, {F1555, F1555, 0}, {F1555, F1555, B}, {F1555, D1, 0},
    {F888, ARGB, 0}, {F888, ARGB, B}, {F888, F888, 0}, {F888, F888, B}, {F888, P8, 0},
    {F565, ARGB, 0}, {F565, ARGB, B}, {F565, F565, 0}, {F565, F565, B}, {F565, L8, 0}, {F565, D1, 0}, {F565, DL, 0},
    {F555, ARGB, 0}, {F555, ARGB, B}, {F555, F555, 0}, {F555, F555, B},
    {R32F, R32F, 0},
    {AL88, ARGB, 0}, {AL88, ARGB, B}, {AL88, AL88, 0}, {AL88, AL88, B},
    {AL44, ARGB, 0}, {AL44, ARGB, B}, {AL44, AL44, 0}, {AL44, AL44, B},
    {AL8, ARGB, 0}, {AL8, ARGB, B}, {AL8, AL8, 0}, {AL8, AL8, B},
    {L8, ARGB, 0}, {L8, ARGB, B}, {L8, L8, 0}, {L8, L8, B}, {L8, D1, 0},
    {A8, ARGB, 0}, {A8, ARGB, B}, {A8, A8, 0}, {A8, A8, B}, {A8, D1, 0},
    {P8, ARGB, 0}, {P8, ARGB, B}, {P8, P8, 0}, {P8, P8, B},
    {VU, ARGB, 0}, {VU, VU, 0}, {VU, VU, B},
    {D1, ARGB, 0}, {D1, ARGB, B}, {D1, ARGB, M_A}, {D1, ARGB, M_BA}, {D1, ARGB, M_R}, {D1, D1, 0}, {D1, D1, B},
    {D1, D1, M_BA}, {D1, D1, M_R}, {D1, D2, B}, {D1, D3, 0}, {D1, D3, B}, {D1, D5, M_BA}, {D1, DL, 0},
    {D2, ARGB, 0}, {D2, ARGB, B}, {D2, ARGB, M_BA}, {D2, D2, 0}, {D2, D2, B}, {D2, D2, M_BA},
    {D3, ARGB, 0}, {D3, ARGB, B}, {D3, ARGB, M_BA}, {D3, ARGB, M_R}, {D3, D1, 0}, {D3, D2, B}, {D3, D2, M_BA},
    {D3, D3, 0}, {D3, D3, B}, {D3, D3, M_BA}, {D3, D3, M_R}, {D3, D5, 0}, {D3, DA, M_R},
    {D4, ARGB, 0}, {D4, ARGB, B}, {D4, ARGB, M_BA}, {D4, D4, 0}, {D4, D4, B}, {D4, D4, M_BA},
    {D5, ARGB, 0}, {D5, ARGB, B}, {D5, ARGB, M_BA}, {D5, ARGB, M_R}, {D5, F4444, 0}, {D5, F4444, B}, {D5, D1, 0},
    {D5, D5, 0}, {D5, D5, B}, {D5, D5, M_BA}, {D5, D5, M_R}, {D5, D5, M_BR}, {D5, DA, 0}, {D5, DA, M_R},
    {DA, ARGB, 0}, {DA, ARGB, B}, {DA, ARGB, M_BA}, {DA, DA, 0}, {DA, DA, B},
    {DL, ARGB, 0}, {DL, ARGB, B}, {DL, ARGB, M_BA}, {DL, DL, 0}, {DL, DL, B},
    {DN, ARGB, 0}, {DN, DN, 0},
    {ABGR, ARGB, 0}, {ABGR, F4444, 0}, {ABGR, P8, 0}, {ABGR, D1, 0}, {ABGR, D2, 0}, {ABGR, D3, 0}, {ABGR, D4, 0},
    {ABGR, D5, 0}, {ABGR, DA, 0}, {ABGR, DL, 0}, {ABGR, DN, 0},
    {BGR, ARGB, 0}, {BGR, F888, 0}, {BGR, D1, 0}, {BGR, D2, 0},
    {UV, VU, 0},
};
// Stops the build when a row is dropped or doubled by mistake. A doubled row would otherwise go
// unnoticed, as it just sets the same flag twice.
static_assert(std::size(REGISTERED) == 171);

TEST(ImgConv, EveryRegistrationIsOneDirectPassAndNothingElseIsRegistered) {
    // Starts all false, and the table's triples are then marked, so that the sweep at the end can
    // tell which ones should have no converter.
    bool listed[GR_FORMATS][GR_FORMATS][8] = {};
    for (const Key& k : REGISTERED) {
        SCOPED_TRACE(testing::Message() << k.dest << " <- " << k.source << " mode " << k.mode);
        listed[k.dest][k.source][k.mode] = true;
        const ImgBltConverter *one, *two;
        // A direct route fills the first pointer and leaves the second null. The first is tested
        // with ASSERT because its fields are read right after, which a null pointer would not
        // survive.
        ImgBltSelectPasses(k.dest, k.source, k.mode, true, &one, &two);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(two, nullptr);
        // Finding some converter is not enough: the three fields show that it belongs to this very
        // triple, with no format exchanged and no mode bit dropped.
        EXPECT_EQ(one->destFormat, k.dest);
        EXPECT_EQ(one->sourceFormat, k.source);
        EXPECT_EQ(one->mode, k.mode);
    }
    // Goes through every format pair in all eight modes. The listed triples were checked above, so
    // a converter found here for another one means that the table no longer matches the
    // registrations.
    for (uint32_t d = 0; d < GR_FORMATS; ++d) {
        for (uint32_t s = 0; s < GR_FORMATS; ++s) {
            for (uint32_t m = 0; m < 8; ++m) {
                if (!listed[d][s][m]) {
                    EXPECT_EQ(ImgBltFindConverter(d, s, m), nullptr) << d << " <- " << s << " " << m;
                }
            }
        }
    }
}

// Pairs without a converter of their own go through ARGB 8888 and give what the two
// converters give in turn.
TEST(ImgConv, UncompressedPairsWithoutAConverterTakeTwoPasses) {
    // The table has no row from ARGB 4444 to RGB 565, which makes this pair take the long route. 8
    // x 4 pixels are 64 bytes in either 16-bit format and 128 in ARGB 8888.
    std::vector<uint32_t> photo = ImgTestPhoto(8, 4, 9);
    std::vector<uint8_t> source(8 * 4 * 2), dest(8 * 4 * 2), argb(8 * 4 * 4), want(8 * 4 * 2);
    ImgBltFindConverter(F4444, ARGB, 0)->Blt(source.data(), nullptr, nullptr, 16, (const uint8_t*)photo.data(), nullptr, 32, {8, 4});
    uint8_t* destLevels[1] = {dest.data()};
    const uint8_t* sourceLevels[1] = {source.data()};
    uint32_t passes = 0;
    ImgBlt(destLevels, nullptr, F565, nullptr, sourceLevels, nullptr, F4444, nullptr, {8, 4}, 1, 0, &passes);
    // The count is what proves the route. Equal bytes alone would not, since a direct converter
    // could produce them too.
    EXPECT_EQ(passes, 2u);
    // Repeats the two passes by hand, with 32 bytes per ARGB row and 16 per 16-bit row. The
    // comparison is exact, so ImgBlt must give the same rounding as these converters called in
    // turn.
    ImgBltFindConverter(ARGB, F4444, 0)->Blt(argb.data(), nullptr, nullptr, 32, source.data(), nullptr, 16, {8, 4});
    ImgBltFindConverter(F565, ARGB, 0)->Blt(want.data(), nullptr, nullptr, 16, argb.data(), nullptr, 32, {8, 4});
    EXPECT_EQ(dest, want);
    // INTZ has no converter either way, so not even the route through ARGB 8888 exists.
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        // A route through ARGB 8888 needs one converter out of the source and one into the
        // destination, so INTZ is looked up on both sides, with itself as the partner included.
        for (uint32_t m = 0; m < 8; ++m) {
            EXPECT_EQ(ImgBltFindConverter(GR_FORMAT_INTZ, f, m), nullptr);
            EXPECT_EQ(ImgBltFindConverter(f, GR_FORMAT_INTZ, m), nullptr);
        }
    }
}

}  // namespace
