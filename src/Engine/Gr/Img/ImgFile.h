// Image files: the library's own texture file (ATEX/ATTX, ImgFileTex.h) and the common
// formats BMP, DDS, TGA, PSD, PCX and DCX, read and written, and RAW and JPEG, written
// only. Every coder has the same three shapes:
// - a probe looks at the bytes and reports format, dims and level count; it allocates
//   nothing and answers false for anything it does not accept. Dims it reports are
//   always valid for image memory (ImgDimsValid);
// - a reader decodes the probed levels into level memory the caller allocated for the
//   probed format and dims (ImgMemAlloc, full chain) and, when asked, the 256-entry
//   palette. It reads only inside the bytes and writes only inside the levels; false when
//   the bytes turn out not to hold what the probe promised (the caller then drops the
//   image). Probe and reader are called with the same bytes;
// - a writer puts a file in the output array (which it sizes from empty) and answers
//   true, or false for an image it does not take (format, level count).
// Level tables and palettes are those of ImgLevels.h. No shared state: any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Img/ImgFormat.h"

typedef bool (*ImgFileProbeProc)(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims,
                                 uint32_t* levels);
typedef bool (*ImgFileReadProc)(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                                uint8_t* const* bits, uint32_t* palette);
typedef bool (*ImgFileWriteProc)(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                                 uint32_t levels, Array<uint8_t>* out);

// --- BMP: one level; 8-bit paletted, 16, 24 and 32 bits, bit fields, RLE8 ----------------
// Rows may be stored bottom-up (the usual) or top-down (a negative height). 32-bit files
// without bit fields read as RGB 888.
bool ImgBmpProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels);
bool ImgBmpRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette);
// Takes XRGB 8888, RGB 888, RGB 565, RGB 555, BGR 888 and P 8.
bool ImgBmpWriteBmp(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                    uint32_t levels, Array<uint8_t>* out);
// The same, with RLE8 for P 8 where that makes the file smaller.
bool ImgBmpWriteRle(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                    uint32_t levels, Array<uint8_t>* out);

// --- DDS: every format but P 8, levels back to back; cube maps of six faces -------------
constexpr uint32_t IMG_DDS_KIND_2D = 0;
constexpr uint32_t IMG_DDS_KIND_VOLUME = 1;  // read as a flat image of its first slice
constexpr uint32_t IMG_DDS_KIND_CUBE = 2;
bool ImgDdsProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels,
                 uint32_t* kind);
// The probe shape, for the entry's table (the kind is dropped).
bool ImgDdsProbe2d(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels);
bool ImgDdsRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette);
// Six faces, each with `levels` levels, in file order (a cube-kind probe promised them).
bool ImgDdsReadCube(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                    uint8_t* const* const* faces);
bool ImgDdsWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out);

// --- TGA: one level; colour-mapped, true colour and greyscale, plain or run-length ------
bool ImgTgaProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels);
bool ImgTgaRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette);
// Takes ARGB 8888, ARGB 1555, RGB 888, RGB 555, L 8, A 8 and P 8; run-length codes when
// that is smaller.
bool ImgTgaWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out);

// --- PSD: the flattened image of an 8-bit greyscale, indexed or RGB(A) document ---------
bool ImgPsdProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels);
bool ImgPsdRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette);
// Takes ARGB 8888, RGB 888, L 8 and P 8; raw planes.
bool ImgPsdWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out);

// --- PCX (one level) and DCX (page k is mip level k) -------------------------------------
bool ImgPcxProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels);
bool ImgPcxRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette);
// Takes RGB 888, L 8 and P 8.
bool ImgPcxWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out);
// The level count is the page count, at most the full chain of the dims.
bool ImgDcxProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels);
bool ImgDcxRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette);
// 1 to IMG_DCX_MAX_PAGES levels of a format the PCX writer takes; on a refused level the
// output keeps the pages written before it.
constexpr uint32_t IMG_DCX_MAX_PAGES = 1024;
bool ImgDcxWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out);

// --- RAW: the texels of level 0 without a header (not paletted, one level) -------------
// dims.x x dims.y x bits / 8 bytes: a block level whose sides are not multiples of 4 is cut
// short, as the dims alone say.
bool ImgRawWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out);

// --- JPEG: level 0 of an XRGB 8888 image at quality 95 (screenshots) ---------------------
// Chroma is subsampled 2 x 2. False for another format, a level count other than 1, or
// when the encoder is unavailable or fails.
bool ImgJpegWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                  uint32_t levels, Array<uint8_t>* out);
