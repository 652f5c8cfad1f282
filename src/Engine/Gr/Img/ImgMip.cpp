// Mip generation: each missing level is built from the level above it by the format's
// two-to-one box filter. Colour is averaged with rounding, except where the alphas of the
// averaged texels differ: then colour is weighted by alpha (or, for one-bit alpha, taken
// from the opaque texels only) so transparent texels do not bleed their colour.
#include <cstddef>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgMipInternal.h"
#include "Engine/Gr/Img/ImgRegistry.h"

using namespace IImgMip;

namespace {

// Returns a whole pixel with the byte at the lowest address in the low bits, so one Layout
// describes it however many bytes it takes. BYTES is a constant in each MipShrink instance, and
// any width other than 1, 2 or 3 is handled as 4.
uint32_t MipLoad(const uint8_t* p, uint32_t bytes) {
    switch (bytes) {
    case 1: return p[0];
    case 2: return ByteLoadLe16(p);
    case 3: return p[0] | p[1] << 8 | p[2] << 16;
    default: return ByteLoadLe32(p);
    }
}

void MipStore(uint8_t* p, uint32_t bytes, uint32_t v) {
    switch (bytes) {
    case 1: p[0] = (uint8_t)v; break;
    case 2: ByteStoreLe16(p, (uint16_t)v); break;
    case 3:
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
        p[2] = (uint8_t)(v >> 16);
        break;
    default: ByteStoreLe32(p, v); break;
    }
}

// sx, sy: how many source texels along each axis make one destination texel.
template <uint32_t BYTES, Family FAMILY, const Layout& L, uint32_t SX, uint32_t SY>
void MipShrink(uint8_t* destBits, uint32_t destPitch, Coord2u destDims, const uint8_t* sourceBits,
               uint32_t sourcePitch) {
    // A zero pitch means rows packed without padding. The source width is rebuilt from the
    // destination's, which is exact because ImgMipGenerate admits only even sizes along a halved
    // axis.
    if (!destPitch) destPitch = destDims.x * BYTES;
    if (!sourcePitch) sourcePitch = destDims.x * SX * BYTES;
    for (uint32_t y = 0; y < destDims.y; ++y) {
        uint8_t* dest = destBits + (size_t)y * destPitch;
        const uint8_t* row0 = sourceBits + (size_t)y * SY * sourcePitch;
        const uint8_t* row1 = row0 + (SY == 2 ? sourcePitch : 0);
        for (uint32_t x = 0; x < destDims.x; ++x) {
            // Holds 2 or 4 texels, since the table has no 1 x 1 shrink. Combine relies on that
            // count for its rounding and for its two-value shortcut.
            uint32_t v[4];
            uint32_t n = 0;
            v[n++] = MipLoad(row0 + (size_t)x * SX * BYTES, BYTES);
            if (SX == 2) v[n++] = MipLoad(row0 + ((size_t)x * 2 + 1) * BYTES, BYTES);
            if (SY == 2) {
                v[n++] = MipLoad(row1 + (size_t)x * SX * BYTES, BYTES);
                if (SX == 2) v[n++] = MipLoad(row1 + ((size_t)x * 2 + 1) * BYTES, BYTES);
            }
            // With AL44 texels 0xF8 and 0x52 the alphas are 15 and 5, so the value is (8 * 15 + 2
            // * 5) / 20 = 6 and the alpha 20 / 2 = 10, giving 0xA6. An unweighted mean would give
            // 5.
            MipStore(dest + (size_t)x * BYTES, BYTES, Combine<FAMILY>(v, n, L));
        }
    }
}

template <uint32_t FORMAT, uint32_t BYTES, Family FAMILY, const Layout& L>
constexpr ImgShrinkEntry MipEntry() {
    // The order is both axes, width only, height only; ImgMipGenerate picks among the three by
    // which axes still shrink.
    return {FORMAT, MipShrink<BYTES, FAMILY, L, 2, 2>, MipShrink<BYTES, FAMILY, L, 2, 1>,
            MipShrink<BYTES, FAMILY, L, 1, 2>};
}

// Channels are filtered independently, so only field positions matter and ARGB and ABGR can share
// this layout.
constexpr Layout LAYOUT_8888 = {3, {0, 8, 16}, {8, 8, 8}, 24, 8};
constexpr Layout LAYOUT_4444 = {3, {0, 4, 8}, {4, 4, 4}, 12, 4};
constexpr Layout LAYOUT_1555 = {3, {0, 5, 10}, {5, 5, 5}, 15, 1};
constexpr Layout LAYOUT_888 = {3, {0, 8, 16}, {8, 8, 8}, 0, 0};
constexpr Layout LAYOUT_565 = {3, {0, 5, 11}, {5, 6, 5}, 0, 0};
constexpr Layout LAYOUT_555 = {3, {0, 5, 10}, {5, 5, 5}, 0, 0};  // bit 15 is written as 0
constexpr Layout LAYOUT_AL88 = {1, {0}, {8}, 8, 8};
constexpr Layout LAYOUT_AL44 = {1, {0}, {4}, 4, 4};
// With no alpha field the whole byte is averaged as one value, which also serves A8, where that
// value is the alpha itself.
constexpr Layout LAYOUT_8 = {1, {0}, {8}, 0, 0};

// BYTES has to match both the format's pixel size and the layout's highest field, because the
// loads, the stores and the default pitches all derive from it.
const ImgShrinkEntry s_filters[] = {
    MipEntry<GR_FORMAT_ARGB8888, 4, FAMILY_ALPHA_WEIGHTED, LAYOUT_8888>(),
    MipEntry<GR_FORMAT_ABGR8888, 4, FAMILY_ALPHA_WEIGHTED, LAYOUT_8888>(),
    MipEntry<GR_FORMAT_XRGB8888, 4, FAMILY_ALPHA_WEIGHTED, LAYOUT_8888>(),
    MipEntry<GR_FORMAT_ARGB4444, 2, FAMILY_ALPHA_WEIGHTED, LAYOUT_4444>(),
    MipEntry<GR_FORMAT_ARGB1555, 2, FAMILY_OPAQUE_FIRST, LAYOUT_1555>(),
    MipEntry<GR_FORMAT_RGB888, 3, FAMILY_PLAIN, LAYOUT_888>(),
    MipEntry<GR_FORMAT_BGR888, 3, FAMILY_PLAIN, LAYOUT_888>(),
    MipEntry<GR_FORMAT_RGB565, 2, FAMILY_PLAIN, LAYOUT_565>(),
    MipEntry<GR_FORMAT_RGB555, 2, FAMILY_PLAIN, LAYOUT_555>(),
    MipEntry<GR_FORMAT_AL88, 2, FAMILY_ALPHA_WEIGHTED, LAYOUT_AL88>(),
    MipEntry<GR_FORMAT_AL44, 1, FAMILY_ALPHA_WEIGHTED, LAYOUT_AL44>(),
    MipEntry<GR_FORMAT_AL8, 1, FAMILY_PLAIN, LAYOUT_8>(),
    MipEntry<GR_FORMAT_L8, 1, FAMILY_PLAIN, LAYOUT_8>(),
    MipEntry<GR_FORMAT_A8, 1, FAMILY_PLAIN, LAYOUT_8>(),
};

}  // namespace

void ImgMipRegister(ImgRegistrar* registrar) { registrar->Add(s_filters); }

// Fills levels[levelsProvided] onwards; the levels before that must already hold pixels, though
// only the last of them is read. Each new level becomes the source of the next, so the order
// cannot change. dims is the size of level 0, and null pitches means that every level is tightly
// packed.
void ImgMipGenerate(uint8_t* const* levels, uint32_t format, Coord2u dims, const uint32_t* pitches,
                    uint32_t levelsProvided, uint32_t levelsRequested) {
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT(levelsProvided);
    ASSERT(levelsProvided <= levelsRequested);
    const ImgShrinkEntry* shrink = ImgShrinkFind(format);
    ASSERT(shrink);

    uint32_t above = levelsProvided - 1;
    // Shifting a 32-bit value by 32 or more is undefined, hence the test on above. An axis that
    // has shrunk to nothing stays at 1: for 16 x 4 with three levels provided, above is 2 and the
    // source is 4 x 1.
    Coord2u prevDims = {above < 32 && dims.x >> above ? dims.x >> above : 1,
                        above < 32 && dims.y >> above ? dims.y >> above : 1};
    uint32_t prevPitch = pitches ? pitches[above] : 0;
    for (uint32_t l = levelsProvided; l < levelsRequested; ++l) {
        // An odd size above 1 would leave a last column or row that the two-to-one filter never
        // reads.
        ASSERT((prevDims.x == 1) || !(prevDims.x & 1));
        ASSERT((prevDims.y == 1) || !(prevDims.y & 1));
        Coord2u nextDims = {prevDims.x >> 1 ? prevDims.x >> 1 : 1, prevDims.y >> 1 ? prevDims.y >> 1 : 1};
        uint32_t nextPitch = pitches ? pitches[l] : 0;
        ImgShrinkProc proc;
        // A 16 x 4 image goes to 8 x 2 and 4 x 1 with ShrinkXY, then to 2 x 1 and 1 x 1 with
        // ShrinkX once the height is stuck at 1.
        if (prevDims.x > nextDims.x) {
            proc = prevDims.y > nextDims.y ? shrink->ShrinkXY : shrink->ShrinkX;
        } else {
            // Fails when the source is already 1 x 1, so levelsRequested may not run past the 1 x
            // 1 level.
            ASSERT(prevDims.y > nextDims.y);
            proc = shrink->ShrinkY;
        }
        proc(levels[l], nextPitch, nextDims, levels[l - 1], prevPitch);
        prevDims = nextDims;
        prevPitch = nextPitch;
    }
}
