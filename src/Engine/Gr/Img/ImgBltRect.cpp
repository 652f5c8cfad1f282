// The rectangle blit. It works in blocks of the destination: at each level the source
// texels that land exactly on whole destination blocks are converted, and the blocks the
// rectangle covers only partly are rebuilt from the level above by the mip filter, so the
// chain stays consistent around the pasted area. Where the destination's and the source's
// positions stop meeting on whole blocks, every further level is rebuilt whole.
#include <cstddef>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgBltInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgProcess.h"

namespace {

// How far the exact start at a level lies beyond the integer start, in blocks: n / d,
// d a power of two.
struct Fraction {
    uint64_t n = 0, d = 1;
};

// One level down: the start halves and its odd half-block joins the fraction.
void RectHalve(uint32_t* start, Fraction* f) {
    if (*start & 1) {
        f->n += f->d;
        f->d *= 2;
    } else if (f->n) {
        f->d *= 2;
    }
    *start >>= 1;
}

uint32_t RectGap(const Fraction& f) { return f.n ? (uint32_t)(f.d - f.n) : 0; }

// Where two blocks of different widths meet, the start of the finer image moves by the
// whole blocks between the coarse start and the next whole coarse block.
void RectAlignStarts(uint32_t destLog, uint32_t sourceLog, const Fraction& destF, const Fraction& sourceF,
                     uint32_t* inner0, uint32_t* source0) {
    uint64_t gapDest = RectGap(destF), gapSource = RectGap(sourceF);
    uint64_t den = sourceF.d * destF.d;
    if (sourceLog < destLog) *source0 += (uint32_t)((((sourceF.d * gapDest) << (destLog - sourceLog)) - destF.d * gapSource) / den);
    else if (destLog < sourceLog) *inner0 += (uint32_t)((((destF.d * gapSource) << (sourceLog - destLog)) - sourceF.d * gapDest) / den);
}

// Whether the exact positions still meet on the same texel, and on whole blocks when
// either image has blocks wider than a texel.
bool RectStartsAgree(uint32_t destLog, uint32_t sourceLog, const Fraction& destF, const Fraction& sourceF) {
    uint64_t den = sourceF.d * destF.d;
    if (((destF.n << destLog) * sourceF.d) % den != ((sourceF.n << sourceLog) * destF.d) % den) return false;
    if (!destLog && !sourceLog) return true;
    uint64_t a = (sourceF.d * destF.n) << (sourceLog < destLog ? destLog - sourceLog : 0);
    uint64_t b = (sourceF.n * destF.d) << (destLog < sourceLog ? sourceLog - destLog : 0);
    return a % den == b % den;
}

}  // namespace

void ImgBltRegenRect(uint8_t* const* destBits, uint32_t destFormat, Coord2u destDims, const uint32_t* destPitches,
                     Coord2u blockDims, uint32_t blockBytes, ImgRect rect, uint32_t level) {
    ASSERT(MathIsPow2(destDims.x));
    ASSERT(MathIsPow2(destDims.y));
    ASSERT(rect.x1 > rect.x0);
    ASSERT(rect.y1 > rect.y0);
    ASSERT(level);
    uint8_t* view[2] = {
        destBits[level - 1] + 2 * ((size_t)rect.y0 * destPitches[level - 1] + (size_t)rect.x0 * blockBytes),
        destBits[level] + (size_t)rect.y0 * destPitches[level] + (size_t)rect.x0 * blockBytes,
    };
    uint32_t pitches[2] = {destPitches[level - 1], destPitches[level]};
    Coord2u viewDims = {2 * (rect.x1 - rect.x0) * blockDims.x, 2 * (rect.y1 - rect.y0) * blockDims.y};
    // A level smaller than a block: the view is the level above itself.
    uint32_t above = level - 1;
    if ((uint64_t)viewDims.x << above > destDims.x) viewDims.x = destDims.x >> above ? destDims.x >> above : 1;
    if ((uint64_t)viewDims.y << above > destDims.y) viewDims.y = destDims.y >> above ? destDims.y >> above : 1;
    ImgMipGenerate(view, destFormat, viewDims, pitches, 1, 2);
}

void ImgBltRect(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat, Coord2u destPos,
                Coord2u destDims, const uint32_t* destPitches, const uint8_t* const* sourceBits,
                const uint32_t* sourcePalette, uint32_t sourceFormat, ImgRect sourceRect, Coord2u sourceDims,
                const uint32_t* sourcePitches, uint32_t levels, uint32_t bltFlags, uint32_t* passCount) {
    if (!(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)) destPalette = nullptr;
    else ASSERT(destPalette);
    if (!(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)) sourcePalette = nullptr;
    else ASSERT(sourcePalette);

    Coord2u destBlock, sourceBlock;
    ImgFmtGetBlockDims(&destBlock, destFormat);
    ImgFmtGetBlockDims(&sourceBlock, sourceFormat);
    uint32_t lbx = MathHighBitPos(destBlock.x), lby = MathHighBitPos(destBlock.y);
    uint32_t lsx = MathHighBitPos(sourceBlock.x), lsy = MathHighBitPos(sourceBlock.y);
    uint32_t destBlockBytes = ImgFmtGetBitCount(destFormat) * destBlock.x * destBlock.y / 8;
    uint32_t sourceBlockBytes = ImgFmtGetBitCount(sourceFormat) * sourceBlock.x * sourceBlock.y / 8;
    uint32_t destBlockMaskX = destBlock.x - 1, destBlockMaskY = destBlock.y - 1;
    uint32_t sourceBlockMaskX = sourceBlock.x - 1, sourceBlockMaskY = sourceBlock.y - 1;

    ASSERT(MathIsPow2(destDims.x));
    ASSERT(MathIsPow2(destDims.y));
    ASSERT(MathIsPow2(sourceDims.x));
    ASSERT(MathIsPow2(sourceDims.y));
    ASSERT(destPos.x <= destDims.x);
    ASSERT(destPos.y <= destDims.y);
    ASSERT(sourceRect.x0 <= sourceDims.x);
    ASSERT(sourceRect.y0 <= sourceDims.y);
    ASSERT(sourceRect.x1 >= sourceRect.x0);
    ASSERT(sourceRect.y1 >= sourceRect.y0);
    // The rectangle must lie inside the source: nothing clips it there.
    ASSERT(sourceRect.x1 <= sourceDims.x);
    ASSERT(sourceRect.y1 <= sourceDims.y);
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || !(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA));
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_RGB) || (ImgFmtClassify(destFormat) & IMG_FMT_COLOR));
    ASSERT(!(bltFlags & GR_BLT_PRESERVE_DEST_ALPHA) || (ImgFmtClassify(destFormat) & IMG_FMT_ALPHA));
    ASSERT(!(destDims.x & destBlockMaskX));
    ASSERT(!(destDims.y & destBlockMaskY));
    ASSERT(!(sourceDims.x & sourceBlockMaskX));
    ASSERT(!(sourceDims.y & sourceBlockMaskY));

    uint32_t width = sourceRect.x1 - sourceRect.x0, height = sourceRect.y1 - sourceRect.y0;
    if (destDims.x - destPos.x < width) width = destDims.x - destPos.x;
    if (destDims.y - destPos.y < height) height = destDims.y - destPos.y;
    ImgRect destRect = {destPos.x, destPos.y, destPos.x + width, destPos.y + height};
    sourceRect.x1 = sourceRect.x0 + width;
    sourceRect.y1 = sourceRect.y0 + height;
    ASSERT(levels);
    ASSERT(!(destRect.x0 & destBlockMaskX));
    ASSERT(!(destRect.y0 & destBlockMaskY));
    ASSERT(!(destRect.x1 & destBlockMaskX));
    ASSERT(!(destRect.y1 & destBlockMaskY));
    ASSERT(!(sourceRect.x0 & sourceBlockMaskX));
    ASSERT(!(sourceRect.y0 & sourceBlockMaskY));
    ASSERT(!(sourceRect.x1 & sourceBlockMaskX));
    ASSERT(!(sourceRect.y1 & sourceBlockMaskY));
    ASSERT(levels <= MAX_LEVEL_COUNT);

    uint32_t destPitchTable[MAX_LEVEL_COUNT], sourcePitchTable[MAX_LEVEL_COUNT];
    if (!destPitches) {
        ImgBltCalcPitches(destFormat, destDims.x, levels, destPitchTable);
        destPitches = destPitchTable;
    }
    if (!sourcePitches) {
        ImgBltCalcPitches(sourceFormat, sourceDims.x, levels, sourcePitchTable);
        sourcePitches = sourcePitchTable;
    }
    IImgBlt::Route route;
    route.Open(destFormat, destPalette, sourceFormat, sourcePalette, bltFlags, {width, height});

    // In blocks from here: the outer rectangle the paste touches, the inner one it covers.
    uint32_t ox0 = destRect.x0 >> lbx, oy0 = destRect.y0 >> lby, ox1 = destRect.x1 >> lbx, oy1 = destRect.y1 >> lby;
    uint32_t ix1 = ox1, iy1 = oy1;
    uint32_t qx = sourceRect.x0 >> lsx, qy = sourceRect.y0 >> lsy;
    Fraction fx, fy, gx, gy;
    auto regen = [&](ImgRect rect, uint32_t level) {
        ImgBltRegenRect(destBits, destFormat, destDims, destPitches, destBlock, destBlockBytes, rect, level);
    };

    uint32_t level = 0;
    for (;; ++level) {
        uint32_t ix0 = ox0 + (fx.n != 0), iy0 = oy0 + (fy.n != 0);
        uint32_t sx0 = qx + (gx.n != 0), sy0 = qy + (gy.n != 0);
        RectAlignStarts(lbx, lsx, fx, gx, &ix0, &sx0);
        RectAlignStarts(lby, lsy, fy, gy, &iy0, &sy0);
        if (ix1 <= ix0 || iy1 <= iy0) {
            ASSERT(level);
            break;
        }

        ASSERT(destBits[level]);
        ASSERT(sourceBits[level]);
        Coord2u dims = {(ix1 - ix0) * destBlock.x, (iy1 - iy0) * destBlock.y};
        route.Run(destBits[level] + (size_t)iy0 * destPitches[level] + (size_t)ix0 * destBlockBytes, destPalette,
                  destPitches[level],
                  sourceBits[level] + (size_t)sy0 * sourcePitches[level] + (size_t)sx0 * sourceBlockBytes,
                  sourcePalette, sourcePitches[level], dims);
        if (oy0 < iy0) regen({ox0, oy0, ox1, iy0}, level);
        if (iy1 < oy1) regen({ox0, iy1, ox1, oy1}, level);
        if (ox0 < ix0) regen({ox0, iy0, ix0, iy1}, level);
        if (ix1 < ox1) regen({ix1, iy0, ox1, iy1}, level);

        if (level + 1 == levels) {
            route.Close(passCount);
            return;
        }
        RectHalve(&ox0, &fx);
        RectHalve(&oy0, &fy);
        RectHalve(&qx, &gx);
        RectHalve(&qy, &gy);
        ix1 >>= 1;
        iy1 >>= 1;
        ox1 = (ox1 + 1) >> 1;
        oy1 = (oy1 + 1) >> 1;
        if (!(ix1 > ox0 && iy1 > oy0 && RectStartsAgree(lbx, lsx, fx, gx) && RectStartsAgree(lby, lsy, fy, gy))) {
            ++level;
            break;
        }
    }

    // From here the paste no longer lands on whole blocks: each level is rebuilt whole.
    for (; level < levels; ++level) {
        regen({ox0, oy0, ox1, oy1}, level);
        ox0 >>= 1;
        oy0 >>= 1;
        ox1 = (ox1 + 1) >> 1;
        oy1 = (oy1 + 1) >> 1;
    }
    route.Close(passCount);
}
