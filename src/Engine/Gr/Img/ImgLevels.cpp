/*
 * Computes mip chain geometry from dims, bit count and block dims, keeping no state. Sizes and
 * pitches round each level up to whole blocks first.
 */
#include "Engine/Gr/Img/ImgLevels.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"

namespace {

// The level test comes first because a shift by 32 or more is undefined. Side 5 gives 5, 2, 1, 1.
uint32_t LevelsSide(uint32_t side, uint32_t level) { return level < 32 && (side >> level) ? side >> level : 1; }

uint32_t RoundUpPow2(uint32_t value, uint32_t multiple) {
    ASSERT(multiple);
    ASSERT(MathIsPow2(multiple));
    return (value + multiple - 1) & ~(multiple - 1);
}

}  // namespace

bool ImgDimsValid(Coord2u dims) { return dims.x && dims.y && dims.x <= IMG_MAX_SIDE && dims.y <= IMG_MAX_SIDE; }

uint32_t ImgCalcLevelCount(Coord2u dims) {
    ASSERT(dims.x);
    ASSERT(dims.y);
    uint32_t m = dims.x > dims.y ? dims.x : dims.y;
    // For 384, h is 8 and bit 7 is set, so the count is 8 + 1 + 1 = 10.
    uint32_t h = MathHighBitPos(m);
    // A side of 1.5 times a power of two or more counts as the next power of two.
    bool roundsUp = !MathIsPow2(m) && ((m >> (h - 1)) & 1);
    return h + 1 + (roundsUp ? 1 : 0);
}

uint32_t ImgCalcLevelSize(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t level) {
    uint64_t x = RoundUpPow2(LevelsSide(dims.x, level), blockDims.x);
    uint64_t y = RoundUpPow2(LevelsSide(dims.y, level), blockDims.y);
    // Multiplied in 64 bits so the check below sees the true size. DXT1 at 5 x 5: 8 * 8 * 4 / 8 =
    // 32 bytes.
    uint64_t bytes = x * y * bitCount / 8;
    ASSERT_TEXT(bytes <= UINT32_MAX, "level bytes fit 32 bits");
    return (uint32_t)bytes;
}

uint32_t ImgCalcFormatLevelSize(uint32_t format, Coord2u dims, uint32_t level) {
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return ImgCalcLevelSize(ImgFmtGetBitCount(format), blockDims, dims, level);
}

void ImgBltCalcPitches(uint32_t format, uint32_t width, uint32_t levels, uint32_t* pitches) {
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    uint32_t bitCount = ImgFmtGetBitCount(format);
    uint32_t w = width;
    for (uint32_t l = 0; l < levels; ++l) {
        // DXT1 at width 5: 8 * 4 * 4 / 8 = 16 bytes, two blocks.
        pitches[l] = RoundUpPow2(w, blockDims.x) * blockDims.y * bitCount / 8;
        w = w >> 1 ? w >> 1 : 1;
    }
}
