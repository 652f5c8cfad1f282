// Pixel conversion: the registry of converters and the two blits built on it. A converter
// turns one rectangle of one source format into one destination format under one blit
// mode; ImgBlt converts every level of an image, ImgBltRect pastes a rectangle into an
// image level by level and rebuilds the mip texels the paste disturbed. A triple with no
// converter goes through ARGB 8888 in two passes, which the out pass count reports.
// The registry is built once, on first use or at ImgStartup, from the library's list of
// converter families, and is read-only after that: any thread may blit, one blit per
// destination at a time. Bad arguments are fatal assertions; nothing returns an error.
#pragma once

#include <cstdint>

#include "Engine/Gr/Img/ImgFormat.h"

// Blit mode bits. The preserve bits exclude each other.
constexpr uint32_t GR_BLT_BLEND = 1;                // blend over the destination by the source alpha
constexpr uint32_t GR_BLT_PRESERVE_DEST_ALPHA = 2;  // write colour only
constexpr uint32_t GR_BLT_PRESERVE_DEST_RGB = 4;    // write alpha only

// One converter. Pitches are bytes between rows (rows of blocks for block formats); dims
// is the rectangle in pixels. destPaletteLookup is the inverse palette (ImgPalette.h) of a
// paletted destination. Never fails.
typedef void (*ImgBltProc)(uint8_t* destBits, const uint32_t* destPalette, const uint8_t* destPaletteLookup,
                           uint32_t destPitch, const uint8_t* sourceBits, const uint32_t* sourcePalette,
                           uint32_t sourcePitch, Coord2u dims);
struct ImgBltConverter {
    uint32_t destFormat;
    uint32_t sourceFormat;
    uint32_t mode;  // the whole blit mode it serves
    ImgBltProc Blt;
};

// The converter registered for the triple, or null.
const ImgBltConverter* ImgBltFindConverter(uint32_t destFormat, uint32_t sourceFormat, uint32_t mode);
// The direct converter when there is one (a same-format blit between different palettes
// never counts as direct unless it blends), else the two passes through ARGB 8888, the
// mode going with the second. A missing pass is fatal ("*passOne", "*passTwo").
void ImgBltSelectPasses(uint32_t destFormat, uint32_t sourceFormat, uint32_t mode, bool samePalette,
                        const ImgBltConverter** passOne, const ImgBltConverter** passTwo);
// Whether ImgBlt and ImgBltRect can convert images of sourceFormat into destFormat under
// `mode` (directly or through ARGB 8888), for formats without palettes; they take only
// such pairs.
bool ImgBltCanConvert(uint32_t destFormat, uint32_t sourceFormat, uint32_t mode);

// Converts `levels` levels (at most MAX_LEVEL_COUNT) of the source image into the
// destination image of the same dims. Level tables as in ImgLevels.h; a null pitch array
// means packed rows. Palettes count only for paletted formats, which must have one.
// *passCount (may be null) gets 1 or 2.
void ImgBlt(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat, const uint32_t* destPitches,
            const uint8_t* const* sourceBits, const uint32_t* sourcePalette, uint32_t sourceFormat,
            const uint32_t* sourcePitches, Coord2u dims, uint32_t levels, uint32_t bltFlags, uint32_t* passCount);

struct ImgRect {
    uint32_t x0, y0, x1, y1;
};

// Copies sourceRect of the source image to destPos of the destination image, clipped to
// destDims, in every level: each level gets the source texels that land on whole
// destination blocks there, and the blocks the paste covers only partly are rebuilt from
// the level above by the mip filter. Both images' sides are powers of two, multiples of
// their blocks; the rectangle's edges lie on block edges of both formats.
void ImgBltRect(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat, Coord2u destPos,
                Coord2u destDims, const uint32_t* destPitches, const uint8_t* const* sourceBits,
                const uint32_t* sourcePalette, uint32_t sourceFormat, ImgRect sourceRect, Coord2u sourceDims,
                const uint32_t* sourcePitches, uint32_t levels, uint32_t bltFlags, uint32_t* passCount);
// Rebuilds rect (in blocks of `level`, level >= 1) from level - 1 with the mip filter.
void ImgBltRegenRect(uint8_t* const* destBits, uint32_t destFormat, Coord2u destDims, const uint32_t* destPitches,
                     Coord2u blockDims, uint32_t blockBytes, ImgRect rect, uint32_t level);
