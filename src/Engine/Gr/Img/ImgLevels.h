// Image levels and image memory. An image is a chain of mip levels of one format: level 0
// has the image's dims and each further level halves both sides (never below 1). All its
// levels live in one memory block whose head is a table of level pointers, then an
// optional 256-entry palette, then the levels from the smallest to the largest, each on a
// 4-byte boundary. That level table is what the library passes around as an image's
// bits. Blocks come from MemAlloc; their owner frees them with MemFree. No shared state:
// any thread, one thread per block at a time.
//
// Sides are limited to IMG_MAX_SIDE; a larger one, or a level whose size does not fit 32
// bits, is fatal here, so readers of outside data check with ImgDimsValid first.
// In every ImgMem operation a levels argument of 0, or one above ImgCalcLevelCount(dims),
// means the full count.
#pragma once

#include <cstdint>

#include "Engine/Gr/Img/ImgFormat.h"

constexpr uint32_t IMG_MAX_SIDE = 4096;
// A full chain of the largest side: 4096 down to 1.
constexpr uint32_t MAX_LEVEL_COUNT = 13;

// True when both sides are 1 to IMG_MAX_SIDE.
bool ImgDimsValid(Coord2u dims);

// --- Level geometry ----------------------------------------------------------------------

// Each side counts as the power of two it rounds to (up from 1.5 times a power of two):
// 1 -> 1, 3 -> 3, 5 -> 3, 6 -> 4, 384 -> 10. Fatal for a zero side ("dims.x", "dims.y").
uint32_t ImgCalcLevelCount(Coord2u dims);
// Bytes of level `level` of an image whose level 0 has `dims`: the level rounded up to
// whole blocks (blockDims powers of two).
uint32_t ImgCalcLevelSize(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t level);
uint32_t ImgCalcFormatLevelSize(uint32_t format, Coord2u dims, uint32_t level);
// One row pitch per level (bytes of one row, of one row of blocks for block formats),
// from the level-0 width.
void ImgBltCalcPitches(uint32_t format, uint32_t width, uint32_t levels, uint32_t* pitches);

// --- Image memory blocks -----------------------------------------------------------------

// The sizes of a block's three parts. The table has levelSlots pointers (levelSlots above
// levels); the palette is 1024 bytes or none.
void ImgMemCalcLayout(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels, uint32_t levelSlots,
                      bool hasPalette, uint32_t* tableBytes, uint32_t* paletteBytes, uint32_t* levelBytes);
// Writes the level pointers of a block whose first level starts `firstOffset` bytes in,
// and nulls the slots from `levels` on.
void ImgMemFillLevelTable(uint8_t** block, uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels,
                          uint32_t levelSlots, uint32_t firstOffset);

// A new block, not zero-filled. With an out palette pointer the block gets a palette area
// and *palette points at it. ImgMemAlloc gives a palette only to a paletted format (for
// others *palette becomes null).
uint8_t** ImgMemAllocLevels(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels, uint32_t** palette);
uint8_t** ImgMemAlloc(uint32_t format, Coord2u dims, uint32_t levels, uint32_t** palette);
// A cube block: six face pointers, then six face images laid out as above (no palette).
uint8_t*** ImgMemAllocCubeLevels(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels);
uint8_t*** ImgMemAllocCube(uint32_t format, Coord2u dims, uint32_t levels);

// Changes the chain at its large end: `dims` are the new level-0 dims, one level more is a
// new level 0 twice the size (left uninitialised), one fewer drops the old level 0. The
// other levels keep their bytes. Returns the block, resized where it lies when the heap
// allows, or a new block that replaces it (the old one is freed): the caller replaces its
// pointer with the result. The block must have no palette.
uint8_t** ImgMemResizeLevels(uint8_t** block, uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels);
uint8_t** ImgMemResize(uint8_t** block, uint32_t format, Coord2u dims, uint32_t levels);

// True when the block (null allowed) has exactly the layout its allocation would give,
// allowing up to 4096 bytes of slack at its end. Never fatal for a block it cannot place.
bool ImgMemValidateLevels(uint8_t* const* block, uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels,
                          bool hasPalette);
bool ImgMemValidate(uint8_t* const* block, uint32_t format, Coord2u dims, uint32_t levels, bool hasPalette);
bool ImgMemValidateCubeLevels(uint8_t* const* const* block, uint32_t bitCount, Coord2u blockDims, Coord2u dims,
                              uint32_t levels);
bool ImgMemValidateCube(uint8_t* const* const* block, uint32_t format, Coord2u dims, uint32_t levels);
