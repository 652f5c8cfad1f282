// In-place image processing chosen by pixel format: colour adjustment through a 3 x 4
// fixed-point matrix, flips, mip filters that build a level from the next larger one, and
// alpha unpacking. Each kind has a registry keyed by format (flips by bit count or block
// class and direction), built once from the library's list of families like the converter
// registry (ImgBlt.h) and read-only after; the entry points run on the caller's thread and
// allocate nothing. A bad argument or a format with no registration is fatal.
#pragma once

#include <cstdint>

#include "Engine/Gr/Img/ImgFormat.h"

// Output channel k (0 blue, 1 green, 2 red) = m[k][0] c0 + m[k][1] c1 + m[k][2] c2 + m[k][3],
// in 0..255 units.
struct ImgAdjMatrix {
    float m[3][4];
};
// The same in 16.16 fixed point.
struct ImgAdjFixedMatrix {
    int32_t m[3][4];
};

// Adjusts every level of an image of a colour or luminance format in place (not paletted;
// levels and matrix given). Fatal: "adj" when the format has no adjuster.
void ImgAdjApply(uint8_t* const* bits, uint32_t format, Coord2u dims, uint32_t levels,
                 const ImgAdjMatrix* matrix);
// Unpacks one half of the alpha range over the full range in every level; key 1 the lower
// half, 0 the upper. Fatal: "unpack" when (format, key) has no unpacker.
void ImgUnpackApply(uint8_t* const* bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t key);
// Mirrors every level in place, left-right (flipX) and/or top-bottom (flipY). Block
// formats flip without decoding where a level lies on whole blocks or fits in one; other
// levels go through ARGB 8888 (a scratch level is allocated). Fatal for DXTN ("No valid
// case for switch variable 'format'"). Nothing happens when both flags are 0.
void ImgFlipApply(uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, uint32_t count,
                  uint32_t flipX, uint32_t flipY);
// The alpha (0..255) of the texel at (floor((dims.x - 1) u), floor((dims.y - 1) v)) of one
// DXT5 level, read from its block without decoding it. u and v lie in [0, 1] (fatal
// otherwise, as are a null level, another format or a zero side).
uint32_t ImgSampleAlpha(const uint8_t* bits, uint32_t format, Coord2u dims, float u, float v);
// Fills levels levelsProvided .. levelsRequested - 1 (which must exist in the table) from
// the level above each with the format's mip filter. A null pitch table, or a pitch of 0,
// means packed rows. Sides of the levels used as sources must be 1 or even.
void ImgMipGenerate(uint8_t* const* levels, uint32_t format, Coord2u dims, const uint32_t* pitches,
                    uint32_t levelsProvided, uint32_t levelsRequested);

// --- Registrations -------------------------------------------------------------------------
// Level operations get the first byte of one level and that level's dims. Packed levels
// have no pitch (dims.x x dims.y pixels), block levels whole blocks.

typedef void (*ImgAdjProc)(uint8_t* bits, const Coord2u* dims, const ImgAdjFixedMatrix* matrix);
struct ImgAdjEntry {
    uint32_t format;
    ImgAdjProc Adjust;
};
// The adjuster of a format, or null: ImgAdjApply takes only formats that have one.
const ImgAdjEntry* ImgAdjFind(uint32_t format);

// bitsOrClass: the bit count (8, 16, 24, 32) of a packed format, or the block class of a
// block format: 0 DXT1, 1 DXT2 and DXT3, 2 DXT4, DXT5 and DXTL, 3 DXTA.
typedef void (*ImgFlipProc)(uint8_t* bits, const Coord2u* dims, uint32_t pitch);
struct ImgFlipEntry {
    uint32_t bitsOrClass;
    uint32_t flipX;  // mirrors the columns
    uint32_t flipY;  // mirrors the rows
    ImgFlipProc Flip;
};
// The flip registered for the key, or null.
const ImgFlipEntry* ImgFlipFind(uint32_t bitsOrClass, uint32_t flipX, uint32_t flipY);

// destDims are those of the level being written; the source is twice as wide (XY, X) and
// twice as high (XY, Y). A pitch of 0 means packed rows.
typedef void (*ImgShrinkProc)(uint8_t* destBits, uint32_t destPitch, Coord2u destDims, const uint8_t* sourceBits,
                              uint32_t sourcePitch);
struct ImgShrinkEntry {
    uint32_t format;
    ImgShrinkProc ShrinkXY;
    ImgShrinkProc ShrinkX;
    ImgShrinkProc ShrinkY;
};
const ImgShrinkEntry* ImgShrinkFind(uint32_t format);

typedef void (*ImgUnpackProc)(uint8_t* bits, const Coord2u* dims);
struct ImgUnpackEntry {
    uint32_t format;
    uint32_t key;  // 0 or 1
    ImgUnpackProc Unpack;
};
// The unpacker of (format, key), or null: ImgUnpackApply takes only pairs that have one.
const ImgUnpackEntry* ImgUnpackFind(uint32_t format, uint32_t key);
