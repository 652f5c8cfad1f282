// The graphics engine's door to image files and image memory: reading any supported file
// kind from memory or a file, writing by file-name extension, converting and blitting
// between pixel formats with block-alignment checks, building mip levels, stretching,
// flipping, and completing downloaded texture files. No state of its own: the coders,
// converters and filters are the image library's (Engine/Gr/Img), and any thread may call
// as far as they and the file layer allow.
//
// Bits are an image's level table (ImgLevels.h); P 8 images come with a palette of 256
// ARGB 8888 entries in the same block. Format 27 (GR_FORMATS) means none. Bad arguments
// (a wrong format id, a missing palette, misaligned or non-power-of-two rectangles, zero
// dims) are fatal; outside bytes are never: unreadable data is a failed read.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"

// --- Reading -----------------------------------------------------------------------------

// Reads an image from bytes: the first kind that recognises them, in the order ATEX/ATTX,
// DDS, BMP, DCX, PCX, PSD, TGA. Every output given is cleared first (null, GR_FORMATS,
// 0 x 0, 0). Without bits only the probe runs (nothing is decoded) unless the file is
// paletted and its final format is asked for. A P 8 file read without a palette pointer
// comes back as ARGB 8888 when its palette has any alpha below 255, else as RGB 888.
// The image holds the full mip chain of its dims; *levels is the count the file filled.
// A palette pointer without a bits pointer is fatal ("bits || !palette").
bool GrImageReadMemory(uint32_t bytes, const void* data, uint8_t*** bits, uint32_t** palette, uint32_t* format,
                       Coord2u* dims, uint32_t* levels);
// The same from a file (a path or an archive file id path); false with cleared outputs
// when it cannot be opened or is empty.
bool GrImageReadFile(const char16_t* path, uint8_t*** bits, uint32_t** palette, uint32_t* format, Coord2u* dims,
                     uint32_t* levels);
// A DDS cube map only: with bits, a cube image of the full chain (faces 0 to 5) holding
// the file's levels.
bool GrImageReadCubeMemory(uint32_t bytes, const void* data, uint8_t**** bits, uint32_t* format, Coord2u* dims,
                           uint32_t* levels);

// --- Writing -----------------------------------------------------------------------------

// Writes the image into fileData with the writer the name's extension chooses (the text
// after the last '.' of the file-name part, or the whole name without one; ASCII case
// ignored): "atex", "attx", "bmp", "dcx", "dds", "jpg", "pcx", "psd", "raw", "rle",
// "tga". Levels 0 or above the full chain mean the full chain. False for another
// extension or when the writer refuses the image. Fatal: "fileData", and a paletted
// format without a palette.
bool GrImageWriteMemory(Array<uint8_t>* fileData, const char16_t* fileName, const uint8_t* const* bits,
                        const uint32_t* palette, uint32_t format, Coord2u dims, uint32_t levels);
// Writes the file at path; no file is made when the writer fails. False also when the
// path cannot be opened for writing.
bool GrImageWriteFile(const char16_t* path, const uint8_t* const* bits, const uint32_t* palette, uint32_t format,
                      Coord2u dims, uint32_t levels);

// --- Conversion --------------------------------------------------------------------------

// Converts the levels of one image into another of the same dims: the full chain, or
// `levels` of it when not 0.
void GrImageBlt(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat,
                const uint8_t* const* sourceBits, const uint32_t* sourcePalette, uint32_t sourceFormat, Coord2u dims,
                uint32_t levels, uint32_t bltFlags);
// Copies the source rectangle of every level to the destination position of that level
// (ImgBltRect): as many levels as both chains have, `levels` of them when not 0. Sides
// are powers of two; position, rectangle and dims lie on the destination's blocks.
void GrImageBlt(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat, Coord2u destPos,
                Coord2u destDims, const uint8_t* const* sourceBits, const uint32_t* sourcePalette,
                uint32_t sourceFormat, ImgRect sourceRect, Coord2u sourceDims, uint32_t levels, uint32_t bltFlags);

// --- Image memory --------------------------------------------------------------------------

// A new image (levels 0: the full chain); *palette (may be null) gets P 8's palette.
uint8_t** GrImageAlloc(uint32_t format, Coord2u dims, uint32_t levels, uint32_t** palette);
// Frees an image or cube image from GrImageAlloc or a reader; null does nothing.
void GrImageFree(void* bits);
uint32_t GrImageCalcLevels(Coord2u dims);

// --- Processing --------------------------------------------------------------------------

constexpr uint32_t GR_IMAGE_FLIP_X = 1;  // mirror left to right
constexpr uint32_t GR_IMAGE_FLIP_Y = 2;  // turn upside down
// Flips the full chain (`levels` of it when not 0) in place.
void GrImageFlip(uint8_t* const* bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags);
// Fills levels levelsProvided .. levelsRequested - 1 (0 or beyond the chain: the full
// chain; they must exist in the table) by resampling each level from the one above in
// ARGB 8888 with the given sharpness (ImgScale.h). Fatal: "levelsProvided" of 0.
void GrImageBuildMips(uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                      uint32_t levelsProvided, uint32_t levelsRequested, float sharpness);
// Resamples level 0 of the source to level 0 of the destination.
void GrImageStretch(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat, Coord2u destDims,
                    const uint8_t* const* sourceBits, const uint32_t* sourcePalette, uint32_t sourceFormat,
                    Coord2u sourceDims, float sharpness);

// --- Downloads -----------------------------------------------------------------------------

// Completes the mip chain of a downloaded "ATEX" texture file into fileData, which then
// begins with the received bytes (ImgAtexMipComplete, ImgFileTex.h). With a state word the
// work is sliced: one step per call, *state non-zero while work remains; it holds the
// job's address. 0 for data that is not such a file or cannot be read, else 1.
uint32_t GrImageBloatAtex(uint32_t bytes, const void* data, Array<uint8_t>* fileData, uintptr_t* state);
// Drops a job that will not be finished and clears the state word.
void GrImageBloatCancel(uintptr_t* state);
