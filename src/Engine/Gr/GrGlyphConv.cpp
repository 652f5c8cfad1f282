// The effect converters from band coverage to page pixels, and FontConvert.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrGlyphPage.h"

namespace {

// pitch is in destination pixels, not bytes; the rows of src are packed at dims.x.
typedef void (*ConvertProc)(uint8_t* dest, uint32_t pitch, const uint8_t* src, Coord2u dims, const uint32_t* ramp);

// Writes the low BPP bytes of the entry, lowest first, whatever the byte order of the machine and
// the alignment of dest. Entries for narrow formats must have their pixel in the low bits.
template <uint32_t BPP>
void Store(uint8_t* dest, uint32_t entry) {
    dest[0] = (uint8_t)entry;
    if constexpr (BPP >= 2) dest[1] = (uint8_t)(entry >> 8);
    if constexpr (BPP == 4) {
        dest[2] = (uint8_t)(entry >> 16);
        dest[3] = (uint8_t)(entry >> 24);
    }
}

// One converter per effect: each computes the ramp index of a pixel, with no branching on
// the effect inside the pixel loop.
template <uint32_t BPP, typename IndexOf>
void Walk(uint8_t* dest, uint32_t pitch, const uint8_t* src, Coord2u dims, const uint32_t* ramp, IndexOf indexOf) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* out = dest + (size_t)y * pitch * BPP;
        for (uint32_t x = 0; x < dims.x; ++x, out += BPP) Store<BPP>(out, ramp[indexOf(src, dims, x, y)]);
    }
}

// Has no bounds check; the converters test the edges before asking for a neighbour.
uint32_t At(const uint8_t* src, Coord2u dims, uint32_t x, uint32_t y) { return src[(size_t)y * dims.x + x]; }

// Sum of the coverage within `radius` of (x, y), clipped to the band.
uint32_t NeighbourSum(const uint8_t* src, Coord2u dims, uint32_t x, uint32_t y, uint32_t radius) {
    uint32_t sum = 0;
    // Compares before subtracting, as y - radius would wrap near the top edge. The last row and
    // column are inclusive.
    uint32_t y0 = y > radius ? y - radius : 0, y1 = y + radius < dims.y ? y + radius : dims.y - 1;
    uint32_t x0 = x > radius ? x - radius : 0, x1 = x + radius < dims.x ? x + radius : dims.x - 1;
    for (uint32_t j = y0; j <= y1; ++j)
        for (uint32_t i = x0; i <= x1; ++i) sum += At(src, dims, i, j);
    return sum;
}

template <uint32_t BPP>
void Plain(uint8_t* d, uint32_t p, const uint8_t* s, Coord2u dims, const uint32_t* ramp) {
    // The coverage itself is the index, which stays in block 0 of the ramp.
    Walk<BPP>(d, p, s, dims, ramp, [](const uint8_t* src, Coord2u dm, uint32_t x, uint32_t y) { return At(src, dm, x, y); });
}

template <uint32_t BPP>
void Bold(uint8_t* d, uint32_t p, const uint8_t* s, Coord2u dims, const uint32_t* ramp) {
    Walk<BPP>(d, p, s, dims, ramp, [](const uint8_t* src, Coord2u dm, uint32_t x, uint32_t y) {
        uint32_t v = At(src, dm, x, y);
        uint32_t left = x ? At(src, dm, x - 1, y) : 0;
        // The larger of the pixel and its left neighbour, so strokes grow one pixel to the right.
        // Reading from src rather than from the output stops the growth from running along the
        // row.
        return left && left >= v ? left : v;
    });
}

template <uint32_t BPP>
void Invert(uint8_t* d, uint32_t p, const uint8_t* s, Coord2u dims, const uint32_t* ramp) {
    // Stays in block 0 too, but empty parts of the band come out as full coverage.
    Walk<BPP>(d, p, s, dims, ramp,
              [](const uint8_t* src, Coord2u dm, uint32_t x, uint32_t y) { return 255 - At(src, dm, x, y); });
}

template <uint32_t BPP>
void Outline(uint8_t* d, uint32_t p, const uint8_t* s, Coord2u dims, const uint32_t* ramp) {
    Walk<BPP>(d, p, s, dims, ramp, [](const uint8_t* src, Coord2u dm, uint32_t x, uint32_t y) {
        uint32_t sum = NeighbourSum(src, dm, x, y, 1);
        // Picks the ramp block by how much ink lies in the 3 x 3 square. A lone pixel of 255 gives
        // its neighbours 255 / 32 + 1 = 8, black of coverage 112; from 512 on the darkest block,
        // 16, is used.
        uint32_t block = sum >= 512 ? 16 : sum >= 2 ? sum / 32 + 1 : 0;
        // The largest index is 255 + 256 * 16 = 4351, the last entry of the ramp.
        return At(src, dm, x, y) + 256 * block;
    });
}

template <uint32_t BPP>
void ShadowBelow(uint8_t* d, uint32_t p, const uint8_t* s, Coord2u dims, const uint32_t* ramp) {
    Walk<BPP>(d, p, s, dims, ramp, [](const uint8_t* src, Coord2u dm, uint32_t x, uint32_t y) {
        // Looks up and to the left, so the shadow falls below and to the right. A neighbour of 200
        // gives block 13, black of coverage 192. The first row and column have no such neighbour
        // and get no shadow.
        uint32_t b = x && y ? At(src, dm, x - 1, y - 1) : 0;
        return At(src, dm, x, y) + 256 * (b ? b / 16 + 1 : 0);
    });
}

template <uint32_t BPP>
void ShadowAbove(uint8_t* d, uint32_t p, const uint8_t* s, Coord2u dims, const uint32_t* ramp) {
    Walk<BPP>(d, p, s, dims, ramp, [](const uint8_t* src, Coord2u dm, uint32_t x, uint32_t y) {
        // The mirror case, where the last row and column have no neighbour to read.
        uint32_t b = x + 1 < dm.x && y + 1 < dm.y ? At(src, dm, x + 1, y + 1) : 0;
        return At(src, dm, x, y) + 256 * (b ? b / 16 + 1 : 0);
    });
}

template <uint32_t BPP>
void Glow(uint8_t* d, uint32_t p, const uint8_t* s, Coord2u dims, const uint32_t* ramp) {
    Walk<BPP>(d, p, s, dims, ramp, [](const uint8_t* src, Coord2u dm, uint32_t x, uint32_t y) {
        uint32_t sum = NeighbourSum(src, dm, x, y, 2), t = sum / 12;
        // The 5 x 5 square sums to 6375 at most. Below 12 there is no glow, from 3072 on block 16
        // is used, and in between a sum of 1000 gives 1000 / 192 + 1 = 6.
        uint32_t block = t >= 256 ? 16 : t >= 1 ? sum / 192 + 1 : 0;
        return At(src, dm, x, y) + 256 * block;
    });
}

struct Registration {
    uint32_t bytesPerPixel;
    uint32_t effects;
    ConvertProc convert;
};

// The converters there are, by (bytes per pixel, effects); the first match wins.
constexpr Registration CONVERTERS[] = {
    {1, 0, Plain<1>},
    {2, 0, Plain<2>},
    {4, 0, Plain<4>},
    {2, FNT_EFFECT_BOLD, Bold<2>},
    {1, FNT_EFFECT_INVERT, Invert<1>},
    {2, FNT_EFFECT_INVERT, Invert<2>},
    {4, FNT_EFFECT_INVERT, Invert<4>},
    {2, FNT_EFFECT_OUTLINE, Outline<2>},
    {1, FNT_EFFECT_SHADOW, ShadowBelow<1>},
    {2, FNT_EFFECT_SHADOW, ShadowBelow<2>},
    {4, FNT_EFFECT_SHADOW, ShadowBelow<4>},
    {2, FNT_EFFECT_SHADOW_UP, ShadowAbove<2>},
    {2, FNT_EFFECT_GLOW, Glow<2>},
};

// Effects have to match as a whole, so a combination such as bold with outline finds nothing and
// returns null.
ConvertProc Find(uint32_t bytesPerPixel, uint32_t effects) {
    for (const Registration& r : CONVERTERS)
        if (r.bytesPerPixel == bytesPerPixel && r.effects == effects) return r.convert;
    return nullptr;
}

// The same rule as in FntBandLayout, so the sizes agree with the levels laid out there.
uint32_t Shifted(uint32_t v, uint32_t n) { return v >> n ? v >> n : 1; }

}  // namespace

void FontConvert(uint8_t* const* destLevels, Coord2u destPos, uint32_t destWidth, const uint8_t* const* bandLevels,
                 Coord2u bandDims, uint32_t levels, uint32_t effects, const uint32_t* ramp, uint32_t bytesPerPixel) {
    ASSERT_TEXT(destWidth >= bandDims.x, "destWidth >= bandDims.x");
    // Drops FNT_EFFECT_HOTKEY, which would otherwise make every lookup fail.
    uint32_t masked = effects & FNT_EFFECT_CONVERTERS;
    ConvertProc conv = Find(bytesPerPixel, masked);
    if (!conv) {
        LogMsgA(LOG_ERROR, "FontConvert(): No converter available for effects 0x%x", masked);
        conv = Find(bytesPerPixel, 0);
    }
    // Plain exists for 1, 2 and 4 bytes, so this trips only for another pixel size.
    ASSERT(conv);
    for (uint32_t n = 0; n < levels; ++n) {
        uint32_t pitch = Shifted(destWidth, n);
        // The position shrinks with the level: a band at row 32 starts at row 8 on level 2. On the
        // deepest levels stacked bands fall on the same row, and the one converted last stays.
        uint8_t* dest =
            destLevels[n] + (size_t)bytesPerPixel * ((size_t)(destPos.y >> n) * pitch + (destPos.x >> n));
        conv(dest, pitch, bandLevels[n], {Shifted(bandDims.x, n), Shifted(bandDims.y, n)}, ramp);
    }
}
