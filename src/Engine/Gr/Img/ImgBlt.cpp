// The whole-image blit and the route choice: a registered converter, or two passes through
// an ARGB 8888 buffer sized for level 0 and reused by every level.
#include "Engine/Gr/Img/ImgBlt.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBltInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgPalette.h"

// Leaving *passTwo null is what marks the direct route; Route::Open, Run and Close all branch on
// it.
void ImgBltSelectPasses(uint32_t destFormat, uint32_t sourceFormat, uint32_t mode, bool samePalette,
                        const ImgBltConverter** passOne, const ImgBltConverter** passTwo) {
    // Pixels of a paletted format are indices, and the same index can mean another colour under
    // another palette, so a plain same-format converter is passed over there.
    if (destFormat != sourceFormat || samePalette || (mode & GR_BLT_BLEND)) {
        *passOne = ImgBltFindConverter(destFormat, sourceFormat, mode);
        if (*passOne) {
            *passTwo = nullptr;
            return;
        }
    }
    *passOne = ImgBltFindConverter(GR_FORMAT_ARGB8888, sourceFormat, 0);
    *passTwo = ImgBltFindConverter(destFormat, GR_FORMAT_ARGB8888, mode);
    ASSERT(*passOne);
    ASSERT(*passTwo);
}

// Asks the same lookups as ImgBltSelectPasses, but answers false where that one would assert.
bool ImgBltCanConvert(uint32_t destFormat, uint32_t sourceFormat, uint32_t mode) {
    if (ImgBltFindConverter(destFormat, sourceFormat, mode)) return true;
    return ImgBltFindConverter(GR_FORMAT_ARGB8888, sourceFormat, 0) && ImgBltFindConverter(destFormat, GR_FORMAT_ARGB8888, mode);
}

void IImgBlt::Route::Open(uint32_t destFormat, const uint32_t* destPalette, uint32_t sourceFormat,
                          const uint32_t* sourcePalette, uint32_t bltFlags, Coord2u bufferDims) {
    // Palettes are compared by address: equal colours at two addresses count as different, while
    // two null palettes count as the same.
    ImgBltSelectPasses(destFormat, sourceFormat, bltFlags, sourcePalette == destPalette, &passOne, &passTwo);
    // Widened before multiplying, since 32768 x 32768 x 4 is 2^32 and would wrap to 0 in 32 bits.
    uint64_t bufferBytes = (uint64_t)bufferDims.x * bufferDims.y * 4;
    if (passTwo && bufferBytes) buffer = (uint8_t*)MEM_ALLOC(bufferBytes);
    if (destPalette) lookup = ImgPalCreateInverse(destPalette);
}

// dims may not need more pixels than the bufferDims given to Open, because the buffer is never
// regrown.
void IImgBlt::Route::Run(uint8_t* dest, const uint32_t* destPalette, uint32_t destPitch, const uint8_t* source,
                         const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims) const {
    if (!passTwo) {
        passOne->Blt(dest, destPalette, lookup, destPitch, source, sourcePalette, sourcePitch, dims);
        return;
    }
    // The buffer's rows are packed to this call's width, so a smaller level simply fills its
    // front. It holds plain ARGB, hence no palette on that side of either pass.
    passOne->Blt(buffer, nullptr, nullptr, dims.x * 4, source, sourcePalette, sourcePitch, dims);
    passTwo->Blt(dest, destPalette, lookup, destPitch, buffer, nullptr, dims.x * 4, dims);
}

void IImgBlt::Route::Close(uint32_t* passCount) {
    if (lookup) ImgPalFreeInverse(lookup);
    MemFree(buffer);
    lookup = buffer = nullptr;
    // passTwo is not cleared above, so the count can still be read here.
    if (passCount) *passCount = passTwo ? 2 : 1;
}

void ImgBlt(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat, const uint32_t* destPitches,
            const uint8_t* const* sourceBits, const uint32_t* sourcePalette, uint32_t sourceFormat,
            const uint32_t* sourcePitches, Coord2u dims, uint32_t levels, uint32_t bltFlags, uint32_t* passCount) {
    // Dropping a palette the format does not use keeps Open from building an inverse palette for
    // it and lets two unpaletted images compare as the same palette.
    if (!(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)) destPalette = nullptr;
    else ASSERT(destPalette);
    if (!(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)) sourcePalette = nullptr;
    else ASSERT(sourcePalette);
    // A full chain of the largest side has MAX_LEVEL_COUNT levels.
    ASSERT(levels <= MAX_LEVEL_COUNT);

    // Declared at function scope because the pitch pointers may refer to these tables until the
    // last level is done.
    uint32_t destPitchTable[MAX_LEVEL_COUNT], sourcePitchTable[MAX_LEVEL_COUNT];
    if (!destPitches) {
        ImgBltCalcPitches(destFormat, dims.x, levels, destPitchTable);
        destPitches = destPitchTable;
    }
    if (!sourcePitches) {
        ImgBltCalcPitches(sourceFormat, dims.x, levels, sourcePitchTable);
        sourcePitches = sourcePitchTable;
    }

    IImgBlt::Route route;
    // Level 0 is the largest, so a buffer of its size fits every later level.
    route.Open(destFormat, destPalette, sourceFormat, sourcePalette, bltFlags, dims);
    Coord2u d = dims;
    for (uint32_t level = 0; level < levels; ++level) {
        ASSERT(destBits[level]);
        ASSERT(sourceBits[level]);
        route.Run(destBits[level], destPalette, destPitches[level], sourceBits[level], sourcePalette,
                  sourcePitches[level], d);
        // Each side halves but stops at 1: 8 x 2 goes to 4 x 1, 2 x 1, then 1 x 1.
        d = {d.x >> 1 ? d.x >> 1 : 1, d.y >> 1 ? d.y >> 1 : 1};
    }
    route.Close(passCount);
}
