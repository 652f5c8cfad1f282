#include "Engine/Gr/Img/ImgBlt.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgAlpha.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgTestHooks.h"
#include "ImgTestImages.h"

namespace {

// --- Stand-in converters ----------------------------------------------------------------------
// Slots no converter of the library occupies, or ones the tests borrow and give back.

struct BltCall {
    // The pointers are kept for comparing addresses and are not read through later, since a call
    // may have written to a temporary buffer.
    const uint8_t* dest;
    const uint8_t* source;
    uint32_t destPitch, sourcePitch;
    Coord2u dims;
    bool hadLookup;
};
std::vector<BltCall> g_calls;

void Record(uint8_t* dest, const uint8_t* lookup, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch,
            Coord2u dims) {
    g_calls.push_back({dest, source, destPitch, sourcePitch, dims, lookup != nullptr});
}

// A plain copy of 32-bit pixels, recorded.
void Copy32(uint8_t* dest, const uint32_t*, const uint8_t* lookup, uint32_t destPitch, const uint8_t* source,
            const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    Record(dest, lookup, destPitch, source, sourcePitch, dims);
    // Copies dims.x * 4 bytes a row and not the whole pitch: in a rectangle the bytes up to the
    // next row belong to texels that must stay as they are.
    for (uint32_t y = 0; y < dims.y; ++y) MemCopy(dest + (size_t)y * destPitch, source + (size_t)y * sourcePitch, dims.x * 4);
}

// 24-bit pixels to ARGB 8888, opaque.
void Unpack24(uint8_t* dest, const uint32_t*, const uint8_t* lookup, uint32_t destPitch, const uint8_t* source,
              const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    Record(dest, lookup, destPitch, source, sourcePitch, dims);
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x) {
            const uint8_t* p = source + (size_t)y * sourcePitch + 3 * x;
            // The source holds blue, green and red in that order: the bytes 0x10, 0x20, 0x30
            // become 0xFF302010.
            ByteStoreLe32(dest + (size_t)y * destPitch + 4 * x, 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0]);
        }
    }
}

// Palette indices to ARGB 8888 and back through the destination's inverse palette.
void UnpackP8(uint8_t* dest, const uint32_t*, const uint8_t* lookup, uint32_t destPitch, const uint8_t* source,
              const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims) {
    Record(dest, lookup, destPitch, source, sourcePitch, dims);
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x)
            ByteStoreLe32(dest + (size_t)y * destPitch + 4 * x, sourcePalette[source[(size_t)y * sourcePitch + x]]);
    }
}
void PackP8(uint8_t* dest, const uint32_t*, const uint8_t* lookup, uint32_t destPitch, const uint8_t* source,
            const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    Record(dest, lookup, destPitch, source, sourcePitch, dims);
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x) {
            uint32_t p = ByteLoadLe32(source + (size_t)y * sourcePitch + 4 * x);
            // The lookup is indexed by RGB 565, so alpha and the low bits of each channel are
            // dropped and 65536 entries are needed. Opaque red, 0xFFFF0000, gives 0x1F << 11 =
            // 0xF800.
            uint32_t c565 = ((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F);
            dest[(size_t)y * destPitch + x] = lookup[c565];
        }
    }
}
void CopyP8(uint8_t* dest, const uint32_t*, const uint8_t* lookup, uint32_t destPitch, const uint8_t* source,
            const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    Record(dest, lookup, destPitch, source, sourcePitch, dims);
    // Copies the indices unchanged, which is right as long as both images use the same palette.
    for (uint32_t y = 0; y < dims.y; ++y) MemCopy(dest + (size_t)y * destPitch, source + (size_t)y * sourcePitch, dims.x);
}

// Fetched in SetUp, before a test can put RECORD_DXT1 into the slot. Fetched later it could be the
// recorder itself, and RecordDxt1 would call itself without end.
const ImgBltConverter* g_realDxt1Encoder;
// The library's DXT1 encoder, recorded.
void RecordDxt1(uint8_t* dest, const uint32_t* destPalette, const uint8_t* lookup, uint32_t destPitch,
                const uint8_t* source, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims) {
    Record(dest, lookup, destPitch, source, sourcePitch, dims);
    g_realDxt1Encoder->Blt(dest, destPalette, lookup, destPitch, source, sourcePalette, sourcePitch, dims);
}

const ImgBltConverter COPY_ABGR = {GR_FORMAT_ABGR8888, GR_FORMAT_ABGR8888, 0, Copy32};
const ImgBltConverter UNPACK_BGR = {GR_FORMAT_ARGB8888, GR_FORMAT_BGR888, 0, Unpack24};
const ImgBltConverter UNPACK_P8 = {GR_FORMAT_ARGB8888, GR_FORMAT_P8, 0, UnpackP8};
const ImgBltConverter PACK_P8 = {GR_FORMAT_P8, GR_FORMAT_ARGB8888, 0, PackP8};
const ImgBltConverter COPY_P8 = {GR_FORMAT_P8, GR_FORMAT_P8, 0, CopyP8};
// Not among those SetUp installs: a test that wants the encoder's calls recorded puts it in
// itself, and TearDown puts the real encoder back in any case.
const ImgBltConverter RECORD_DXT1 = {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0, RecordDxt1};

// Installs the stand-ins for one test and gives the slots back after it.
class ImgBltFixture : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_realDxt1Encoder = ImgBltFindConverter(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0);
        for (const ImgBltConverter* c : {&COPY_ABGR, &UNPACK_BGR, &UNPACK_P8, &PACK_P8, &COPY_P8})
            m_saved.push_back({c, ImgBltTestSetConverter(c->destFormat, c->sourceFormat, c->mode, c)});
    }
    void TearDown() override {
        for (auto& [c, previous] : m_saved) ImgBltTestSetConverter(c->destFormat, c->sourceFormat, c->mode, previous);
        ImgBltTestSetConverter(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0, g_realDxt1Encoder);
    }
    std::vector<std::pair<const ImgBltConverter*, const ImgBltConverter*>> m_saved;
};

// --- Routes -------------------------------------------------------------------------------------

struct RouteCase {
    const char* name;
    uint32_t dest, source, mode;
    bool samePalette;
    // The expected passes as (dest, source, mode); a dest of GR_FORMATS: no second pass.
    uint32_t one[3], two[3];
};
// In {GR_FORMATS} the other two values are zero and are not looked at. With two passes the first
// has mode 0 and the caller's mode goes to the second, the one that writes the real destination
// whose alpha or colour is to be kept.
const RouteCase ROUTE_CASES[] = {
    {"block copy", GR_FORMAT_DXT1, GR_FORMAT_DXT1, 0, true, {GR_FORMAT_DXT1, GR_FORMAT_DXT1, 0}, {GR_FORMATS}},
    {"palettes differ", GR_FORMAT_P8, GR_FORMAT_P8, 0, false, {GR_FORMAT_ARGB8888, GR_FORMAT_P8, 0},
     {GR_FORMAT_P8, GR_FORMAT_ARGB8888, 0}},
    {"same palette", GR_FORMAT_P8, GR_FORMAT_P8, 0, true, {GR_FORMAT_P8, GR_FORMAT_P8, 0}, {GR_FORMATS}},
    {"no direct converter", GR_FORMAT_DXT1, GR_FORMAT_BGR888, 0, true, {GR_FORMAT_ARGB8888, GR_FORMAT_BGR888, 0},
     {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0}},
    {"mode of the direct one", GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_ALPHA, true,
     {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_ALPHA}, {GR_FORMATS}},
    {"mode goes with the second pass", GR_FORMAT_DXT5, GR_FORMAT_BGR888, GR_BLT_PRESERVE_DEST_RGB, true,
     {GR_FORMAT_ARGB8888, GR_FORMAT_BGR888, 0}, {GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, GR_BLT_PRESERVE_DEST_RGB}},
};

TEST_F(ImgBltFixture, ChoosesADirectConverterOrTwoPassesThroughArgb8888) {
    for (const RouteCase& c : ROUTE_CASES) {
        SCOPED_TRACE(c.name);
        const ImgBltConverter *one, *two;
        ImgBltSelectPasses(c.dest, c.source, c.mode, c.samePalette, &one, &two);
        EXPECT_EQ(one, ImgBltFindConverter(c.one[0], c.one[1], c.one[2]));
        EXPECT_EQ(two, c.two[0] == GR_FORMATS ? nullptr : ImgBltFindConverter(c.two[0], c.two[1], c.two[2]));
    }
}

TEST_F(ImgBltFixture, ConvertsEveryLevelThroughOneBuffer) {
    // BGR 888 into DXT1 over 3 levels of 8 x 8: through ARGB 8888, then the encoder.
    std::vector<uint32_t> photo = ImgTestPhoto(8, 8, 21);
    uint8_t** source = ImgMemAlloc(GR_FORMAT_BGR888, {8, 8}, 3, nullptr);
    uint8_t** argb = ImgMemAlloc(GR_FORMAT_ARGB8888, {8, 8}, 3, nullptr);
    for (uint32_t l = 0; l < 3; ++l) {
        uint32_t side = 8 >> l;
        for (uint32_t i = 0; i < side * side; ++i) {
            // BGR 888 has no alpha and Unpack24 writes 0xFF, so the ARGB reference has to be
            // opaque for the two results to agree.
            uint32_t p = photo[i] | 0xFF000000;
            source[l][3 * i] = (uint8_t)p;
            source[l][3 * i + 1] = (uint8_t)(p >> 8);
            source[l][3 * i + 2] = (uint8_t)(p >> 16);
            ByteStoreLe32(argb[l] + 4 * i, p);
        }
    }
    uint8_t** dest = ImgMemAlloc(GR_FORMAT_DXT1, {8, 8}, 3, nullptr);
    uint8_t** want = ImgMemAlloc(GR_FORMAT_DXT1, {8, 8}, 3, nullptr);
    uint32_t passes = 0;
    ImgBlt(dest, nullptr, GR_FORMAT_DXT1, nullptr, source, nullptr, GR_FORMAT_BGR888, nullptr, {8, 8}, 3, 0, &passes);
    EXPECT_EQ(passes, 2u);
    // Just the unpacking is recorded, once per level; the second pass uses the library's encoder,
    // which SetUp leaves in place.
    ASSERT_EQ(g_calls.size(), 3u);
    for (const BltCall& call : g_calls) EXPECT_EQ(call.dest, g_calls[0].dest);  // one buffer for all
    // The pitch follows the level and not the shared buffer: level 1 is 4 texels wide, so 4 x 4 =
    // 16 bytes. Level 2 is passed as 2 wide, not rounded up to a block.
    EXPECT_EQ(g_calls[1].destPitch, 16u);
    EXPECT_EQ(g_calls[2].dims.x, 2u);

    ImgBlt(want, nullptr, GR_FORMAT_DXT1, nullptr, argb, nullptr, GR_FORMAT_ARGB8888, nullptr, {8, 8}, 3, 0, &passes);
    EXPECT_EQ(passes, 1u);
    // A DXT1 block takes 8 bytes, so 8 x 8 texels need 4 blocks or 32 bytes, and the 4 x 4 and 2 x
    // 2 levels one block each. The smallest level has the lowest address, hence the start at level
    // 2.
    EXPECT_EQ(MemCmp(dest[2], want[2], 8 * 4 + 8 + 8), 0);  // all three levels, smallest first
    for (uint8_t** b : {source, argb, dest, want}) MemFree(b);
}

TEST_F(ImgBltFixture, PalettedDestinationsGetTheirInversePalette) {
    uint32_t sourcePalette[256] = {}, destPalette[256];
    // Entry 9 is made the sole red among dark blues, so the inverse palette has one clear answer
    // for red.
    for (uint32_t i = 0; i < 256; ++i) destPalette[i] = 0xFF000000 | (i / 2);  // dark blues
    sourcePalette[1] = 0xFFFF0000;
    destPalette[9] = 0xFFFF0000;
    uint8_t pixels[4] = {1, 1, 1, 1}, out[4] = {};
    uint8_t* sourceBits[1] = {pixels};
    uint8_t* destBits[1] = {out};
    uint32_t passes;
    ImgBlt(destBits, destPalette, GR_FORMAT_P8, nullptr, sourceBits, sourcePalette, GR_FORMAT_P8, nullptr, {2, 2}, 1,
           0, &passes);
    EXPECT_EQ(passes, 2u);
    // Index 1 is red in the source palette and red is entry 9 in the destination's. Copying the
    // bytes would have left 1.
    EXPECT_EQ(out[3], 9);
    EXPECT_TRUE(g_calls[1].hadLookup);

    // The same palette: one byte copy.
    ImgBlt(destBits, destPalette, GR_FORMAT_P8, nullptr, sourceBits, destPalette, GR_FORMAT_P8, nullptr, {2, 2}, 1, 0,
           &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(out[0], 1);
}

TEST(ImgBlt, ConvertsAFull4096Chain) {
    uint8_t** source = ImgMemAlloc(GR_FORMAT_DXT1, {4096, 4096}, 0, nullptr);
    uint8_t** dest = ImgMemAlloc(GR_FORMAT_DXT1, {4096, 4096}, 0, nullptr);
    // The level count of 0 above gave the full chain, 4096 down to 1. Level l is filled with l +
    // 1, so a mixed-up level shows: level 12 must hold 13 and level 0 must hold 1.
    for (uint32_t l = 0; l < MAX_LEVEL_COUNT; ++l) MemSet(source[l], (int)l + 1, ImgCalcFormatLevelSize(GR_FORMAT_DXT1, {4096, 4096}, l));
    uint32_t passes = 0;
    ImgBlt(dest, nullptr, GR_FORMAT_DXT1, nullptr, source, nullptr, GR_FORMAT_DXT1, nullptr, {4096, 4096},
           MAX_LEVEL_COUNT, 0, &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(dest[12][0], 13);
    EXPECT_EQ(dest[0][12345], 1);
    MemFree(source);
    MemFree(dest);
}

TEST(ImgAlpha, BlendWeightsOfBothSidesAddUpToTheValue) {
    for (uint32_t a = 0; a < 16; ++a) {
        // Rounding both weights separately would break this: for v = 1, (7 + 8) / 15 and (8 + 8) /
        // 15 are both 1 and add up to 2. One side therefore has to be the rest of the other.
        for (uint32_t v = 0; v < 256; ++v) ASSERT_EQ(g_alphaBlendTable[a][v] + g_alphaBlendTable[15 - a][v], v);
    }
    EXPECT_EQ(g_alphaBlendTable[0][255], 0u);
    EXPECT_EQ(g_alphaBlendTable[7][255], 119u);  // (255 x 7 + 8) / 15
    EXPECT_EQ(g_alphaBlendTable[8][255], 136u);
    EXPECT_EQ(g_alphaBlendTable[15][200], 200u);
    EXPECT_EQ(g_alphaExpandTable[15], 0xFF000000u);
    EXPECT_EQ(g_alphaExpandTable[1], 0x11000000u);
}

// --- Rectangles -----------------------------------------------------------------------------------

// 256 x 256 images of 9 levels, opaque, with a different pattern per image.
struct Images {
    uint8_t** dest;
    uint8_t** source;
    std::vector<std::vector<uint32_t>> before;  // the destination's levels before the blit
};

uint32_t LevelSide(uint32_t l) { return 256 >> l; }

// The format must have 4 bytes a texel, as the fill writes 32 bits for each. The caller frees both
// images. A fixed seed gives the same texels in each run.
Images MakeImages(uint32_t format) {
    Images im;
    im.dest = ImgMemAlloc(format, {256, 256}, 9, nullptr);
    im.source = ImgMemAlloc(format, {256, 256}, 9, nullptr);
    CImgTestRandom random(5);
    for (uint32_t l = 0; l < 9; ++l) {
        uint32_t count = LevelSide(l) * LevelSide(l);
        std::vector<uint32_t> level(count);
        for (uint32_t i = 0; i < count; ++i) {
            level[i] = 0xFF000000 | (random.Next() & 0xFFFFFF);
            ByteStoreLe32(im.dest[l] + 4 * i, level[i]);
            ByteStoreLe32(im.source[l] + 4 * i, 0xFF000000 | (random.Next() & 0xFFFFFF));
        }
        im.before.push_back(level);
    }
    return im;
}

uint32_t Texel(uint8_t* const* bits, uint32_t l, uint32_t x, uint32_t y) {
    return ByteLoadLe32(bits[l] + 4 * ((size_t)y * LevelSide(l) + x));
}

// One level: where the converter wrote (in texels) and what was rebuilt from above.
struct RectLevel {
    // When false, dest and source below are not looked at and no converter call is expected for
    // the level.
    bool direct;
    ImgRect dest;     // texels of the converter's call
    Coord2u source;   // the call's first source texel
    // Rectangles include x0 and y0 and exclude x1 and y1. Level 0 has nothing above it to be
    // rebuilt from, so its list must be empty.
    std::vector<ImgRect> regen;
};

// Checks the levels from the largest down, matching direct ones with the recorded calls in order.
// Pasted and rebuilt texels are marked in touched; the others must still hold their value from
// before the blit. For pasted texels the addresses and size of the call are compared, not the
// content.
void ExpectRectBlit(const Images& im, const std::vector<RectLevel>& levels) {
    size_t call = 0;
    for (uint32_t l = 0; l < levels.size(); ++l) {
        SCOPED_TRACE("level " + std::to_string(l));
        const RectLevel& want = levels[l];
        std::vector<uint8_t> touched(LevelSide(l) * LevelSide(l), 0);
        if (want.direct) {
            ASSERT_LT(call, g_calls.size());
            const BltCall& c = g_calls[call++];
            EXPECT_EQ(c.dest, im.dest[l] + 4 * ((size_t)want.dest.y0 * LevelSide(l) + want.dest.x0));
            EXPECT_EQ(c.source, im.source[l] + 4 * ((size_t)want.source.y * LevelSide(l) + want.source.x));
            EXPECT_EQ(c.dims.x, want.dest.x1 - want.dest.x0);
            EXPECT_EQ(c.dims.y, want.dest.y1 - want.dest.y0);
            for (uint32_t y = want.dest.y0; y < want.dest.y1; ++y) {
                for (uint32_t x = want.dest.x0; x < want.dest.x1; ++x) touched[y * LevelSide(l) + x] = 1;
            }
        }
        for (const ImgRect& r : want.regen) {
            for (uint32_t y = r.y0; y < r.y1; ++y) {
                for (uint32_t x = r.x0; x < r.x1; ++x) {
                    // Opaque texels: the rounded mean of the four above.
                    uint32_t want4 = 0;
                    for (int ch = 0; ch < 24; ch += 8) {
                        uint32_t sum = 0;
                        // j runs over the 2 x 2 texels above as (0,0), (1,0), (0,1), (1,1). They
                        // are read after the blit, so the mean is that of the finished level
                        // above.
                        for (uint32_t j = 0; j < 4; ++j) sum += (Texel(im.dest, l - 1, 2 * x + j % 2, 2 * y + j / 2) >> ch) & 0xFF;
                        // Adding 2 rounds to nearest with halves going up: a sum of 10 gives 3.
                        want4 |= ((sum + 2) / 4) << ch;
                    }
                    ASSERT_EQ(Texel(im.dest, l, x, y), want4 | 0xFF000000) << x << "," << y;
                    touched[y * LevelSide(l) + x] = 1;
                }
            }
        }
        for (uint32_t i = 0; i < touched.size(); ++i) {
            if (!touched[i]) {
                ASSERT_EQ(ByteLoadLe32(im.dest[l] + 4 * i), im.before[l][i]) << "untouched texel " << i;
            }
        }
    }
    // Calls left over mean that a level was converted which should have been rebuilt.
    EXPECT_EQ(call, g_calls.size());
}

void RectBlit(const Images& im, ImgRect sourceRect, Coord2u destPos) {
    ImgBltRect(im.dest, nullptr, GR_FORMAT_ABGR8888, destPos, {256, 256}, nullptr, im.source, nullptr,
               GR_FORMAT_ABGR8888, sourceRect, {256, 256}, nullptr, 9, 0, nullptr);
}

TEST_F(ImgBltFixture, PastesAlignedRectanglesDirectlyDownTheChain) {
    Images im = MakeImages(GR_FORMAT_ABGR8888);
    RectBlit(im, {0, 0, 64, 64}, {0, 0});
    std::vector<RectLevel> levels;
    // 64 >> l stays at least 1 up to level 6; at level 7 the rectangle is half a texel wide.
    for (uint32_t l = 0; l < 7; ++l) levels.push_back({true, {0, 0, 64u >> l, 64u >> l}, {0, 0}, {}});
    levels.push_back({false, {}, {}, {{0, 0, 1, 1}}});  // nothing left to paste: rebuilt
    levels.push_back({false, {}, {}, {{0, 0, 1, 1}}});
    ExpectRectBlit(im, levels);
    MemFree(im.dest);
    MemFree(im.source);
}

TEST_F(ImgBltFixture, RebuildsLevelsWhereThePositionsNoLongerMeet) {
    // Moved by 2: from level 2 the destination starts half a texel in, the source does not.
    Images im = MakeImages(GR_FORMAT_ABGR8888);
    RectBlit(im, {0, 0, 64, 64}, {2, 0});
    // The destination columns 2 to 66 become 0.5 to 16.5 at level 2. A rebuilt area takes in each
    // texel it touches, from the start rounded down to the end rounded up: 0 to 17 here, and 0.25
    // to 8.25 gives 0 to 9 at level 3.
    std::vector<RectLevel> levels = {
        {true, {2, 0, 66, 64}, {0, 0}, {}},
        {true, {1, 0, 33, 32}, {0, 0}, {}},
        {false, {}, {}, {{0, 0, 17, 16}}},
        {false, {}, {}, {{0, 0, 9, 8}}},
        {false, {}, {}, {{0, 0, 5, 4}}},
        {false, {}, {}, {{0, 0, 3, 2}}},
        {false, {}, {}, {{0, 0, 2, 1}}},
        {false, {}, {}, {{0, 0, 1, 1}}},
        {false, {}, {}, {{0, 0, 1, 1}}},
    };
    ExpectRectBlit(im, levels);
    MemFree(im.dest);
    MemFree(im.source);
}

TEST_F(ImgBltFixture, RebuildsOnlyThePartlyCoveredBorderWhileThePositionsMeet) {
    // Both moved by 2: from level 2 both start half a texel in, so the inner texels are
    // pasted and the border columns rebuilt.
    Images im = MakeImages(GR_FORMAT_ABGR8888);
    RectBlit(im, {2, 0, 66, 64}, {2, 0});
    // At level 2 the columns 0.5 to 16.5 hold the whole texels 1 to 16, leaving columns 0 and 16
    // to rebuild. At level 6 the span is about 0.03 to 1.03, which holds no whole texel, so both
    // columns are rebuilt and nothing is pasted.
    std::vector<RectLevel> levels = {
        {true, {2, 0, 66, 64}, {2, 0}, {}},
        {true, {1, 0, 33, 32}, {1, 0}, {}},
        {true, {1, 0, 16, 16}, {1, 0}, {{0, 0, 1, 16}, {16, 0, 17, 16}}},
        {true, {1, 0, 8, 8}, {1, 0}, {{0, 0, 1, 8}, {8, 0, 9, 8}}},
        {true, {1, 0, 4, 4}, {1, 0}, {{0, 0, 1, 4}, {4, 0, 5, 4}}},
        {true, {1, 0, 2, 2}, {1, 0}, {{0, 0, 1, 2}, {2, 0, 3, 2}}},
        {false, {}, {}, {{0, 0, 2, 1}}},
        {false, {}, {}, {{0, 0, 1, 1}}},
        {false, {}, {}, {{0, 0, 1, 1}}},
    };
    ExpectRectBlit(im, levels);
    MemFree(im.dest);
    MemFree(im.source);
}

TEST_F(ImgBltFixture, ClipsAtTheDestinationsEdge) {
    Images im = MakeImages(GR_FORMAT_ABGR8888);
    RectBlit(im, {0, 0, 64, 64}, {224, 0});
    ASSERT_FALSE(g_calls.empty());
    // 224 + 64 = 288 passes the edge at 256 by 32, so 32 of the 64 columns remain.
    EXPECT_EQ(g_calls[0].dims.x, 32u);
    EXPECT_EQ(g_calls[0].dims.y, 64u);
    EXPECT_EQ(g_calls[0].dest, im.dest[0] + 224 * 4);
    MemFree(im.dest);
    MemFree(im.source);
}

TEST_F(ImgBltFixture, PastesIntoBlocksFromTexelsAtTheirPlace) {
    // ARGB 8888 into DXT1 at a position of one block: every level converts the whole
    // blocks its rectangle covers, from the source texel that lands on them.
    ImgBltTestSetConverter(GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, 0, &RECORD_DXT1);
    uint8_t** dest = ImgMemAlloc(GR_FORMAT_DXT1, {256, 256}, 9, nullptr);
    uint8_t** source = ImgMemAlloc(GR_FORMAT_ARGB8888, {256, 256}, 9, nullptr);
    for (uint32_t l = 0; l < 9; ++l) {
        MemSet(dest[l], 0, ImgCalcFormatLevelSize(GR_FORMAT_DXT1, {256, 256}, l));
        MemSet(source[l], 0x80, ImgCalcFormatLevelSize(GR_FORMAT_ARGB8888, {256, 256}, l));
    }
    ImgBltRect(dest, nullptr, GR_FORMAT_DXT1, {4, 0}, {256, 256}, nullptr, source, nullptr, GR_FORMAT_ARGB8888,
               {4, 0, 68, 64}, {256, 256}, nullptr, 9, 0, nullptr);
    struct Call {
        uint32_t level, blockX, sourceX;
        Coord2u dims;
    };
    // Level 0 covers columns 4 to 68, all whole blocks. Level 1 covers 2 to 34, with whole blocks
    // from 4 to 32, so 28 texels; level 2 covers 1 to 17, leaving 4 to 16; level 3 covers 0.5 to
    // 8.5, leaving 4 to 8. At level 4, 0.25 to 4.25 holds no whole block, so the calls end there.
    const Call calls[] = {{0, 1, 4, {64, 64}}, {1, 1, 4, {28, 32}}, {2, 1, 4, {12, 16}}, {3, 1, 4, {4, 8}}};
    ASSERT_EQ(g_calls.size(), std::size(calls));
    for (uint32_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        const Call& c = calls[i];
        EXPECT_EQ(g_calls[i].dest, dest[c.level] + 8 * c.blockX);
        EXPECT_EQ(g_calls[i].source, source[c.level] + 4 * c.sourceX);
        EXPECT_EQ(g_calls[i].dims.x, c.dims.x);
        EXPECT_EQ(g_calls[i].dims.y, c.dims.y);
    }
    // The partly covered block columns (0 and 8 at level 1) were rebuilt: no longer zero.
    uint32_t pitch1 = 128 / 4 * 8;
    EXPECT_NE(ByteLoadLe32(dest[1]), 0u);
    // Row 7 is the last of the 32 / 4 = 8 block rows the rectangle covers at this level.
    EXPECT_NE(ByteLoadLe32(dest[1] + 8 * 8 + 7 * pitch1), 0u);
    EXPECT_EQ(ByteLoadLe32(dest[1] + 8 * 9), 0u);  // beyond them, untouched
    MemFree(dest);
    MemFree(source);
}

TEST_F(ImgBltFixture, MisuseIsFatal) {
    Images im = MakeImages(GR_FORMAT_ABGR8888);
    // A misuse runs in a child process of its own, so the images can be used again and freed at
    // the end.
    auto blit = [&](uint32_t destFormat, ImgRect rect, uint32_t flags) {
        ImgBltRect(im.dest, nullptr, destFormat, {0, 0}, {256, 256}, nullptr, im.source, nullptr, GR_FORMAT_ABGR8888,
                   rect, {256, 256}, nullptr, 9, flags, nullptr);
    };
    EXPECT_DEATH(blit(GR_FORMAT_ABGR8888, {0, 0, 4, 4}, GR_BLT_PRESERVE_DEST_RGB | GR_BLT_PRESERVE_DEST_ALPHA),
                 "!\\(bltFlags & GR_BLT_PRESERVE_DEST_RGB\\) \\|\\| !\\(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA\\)");
    EXPECT_DEATH(blit(GR_FORMAT_A8, {0, 0, 4, 4}, GR_BLT_PRESERVE_DEST_RGB), "IMG_FMT_COLOR");
    EXPECT_DEATH(blit(GR_FORMAT_ABGR8888, {0, 0, 0, 4}, 0), "Assertion: level\n");
    EXPECT_DEATH(blit(GR_FORMAT_ABGR8888, {0, 0, 300, 4}, 0), "sourceRect.x1 <= sourceDims.x");
    EXPECT_DEATH(ImgBlt(im.dest, nullptr, GR_FORMAT_ABGR8888, nullptr, im.source, nullptr, GR_FORMAT_ABGR8888, nullptr,
                        {256, 256}, MAX_LEVEL_COUNT + 1, 0, nullptr),
                 "levels <= MAX_LEVEL_COUNT");
    const ImgBltConverter *one, *two;
    // ARGB 8888 is the format in between, so a source that cannot be read fails at the first pass
    // and a destination that cannot be written at the second. UNPACK_BGR provides BGR 888 to ARGB
    // 8888, which leaves the second pass as the one missing in the last case.
    EXPECT_DEATH(ImgBltSelectPasses(GR_FORMAT_DXT1, GR_FORMAT_INTZ, 0, true, &one, &two), "\\*passOne");
    EXPECT_DEATH(ImgBltSelectPasses(GR_FORMAT_INTZ, GR_FORMAT_BGR888, 0, true, &one, &two), "\\*passTwo");
    MemFree(im.dest);
    MemFree(im.source);
}

}  // namespace
