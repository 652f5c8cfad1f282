// The library's own texture file: one block-compressed image (DXT1 to DXT5, DXTA, DXTL,
// DXTN) with its mip levels. Each level is a record {u32 bytes, u32 flags} followed by a
// bit stream of run-coded block classes and the block parts no coding could rebuild, so
// fully transparent blocks and blocks of uniform alpha or of the level's commonest colour
// cost a few bits. "ATTX" files (terrain) also leave out the blocks along the edges of
// each 128 x 128 quarter of a 256 x 256 DXT2/DXT3 top level; the reader mirrors them from
// their neighbours. Shapes and rules of ImgFile.h; any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Img/ImgFormat.h"

constexpr uint32_t IMG_ATEX_MAGIC = 0x58455441;  // "ATEX"
constexpr uint32_t IMG_ATTX_MAGIC = 0x58545441;  // "ATTX"

// Level flags: the codings a level uses.
constexpr uint32_t ATEX_LEVEL_TRANSPARENT = 0x01;      // DXT1: runs of fully transparent blocks
constexpr uint32_t ATEX_LEVEL_EXPLICIT_ALPHA = 0x02;   // DXT2, DXT3: alpha all 0 or all the commonest value
constexpr uint32_t ATEX_LEVEL_INTERP_ALPHA = 0x04;     // DXT4, DXT5, DXTA, DXTL: the same for interpolated alpha
constexpr uint32_t ATEX_LEVEL_COLOR = 0x08;            // colour blocks uniform at the commonest colour
constexpr uint32_t ATEX_LEVEL_TERRAIN_BORDERS = 0x10;  // "ATTX" 256 x 256 DXT2/DXT3 top level
constexpr uint32_t ATEX_LEVEL_FLAGS = 0x20;            // flags at or above this are not a texture file

// Recognises a texture file: a known magic and format code, sides 1 to IMG_MAX_SIDE and at
// least one well-formed level record. The level count is that of the records found, at
// most the chain the dims allow; a file cut short has fewer.
bool ImgAtexProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels);
// The palette must be null (fatal "!palette").
bool ImgAtexRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                 uint8_t* const* bits, uint32_t* palette);
// The writers of the two magics; the palette is ignored.
bool ImgAtexWriteAtex(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                      uint32_t levels, Array<uint8_t>* out);
bool ImgAtexWriteAttx(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                      uint32_t levels, Array<uint8_t>* out);
// Refuses formats that are not block-compressed, sides of 65536 or more and no levels.
bool ImgAtexWrite(const uint8_t* const* bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t magic,
                  Array<uint8_t>* out);

// Completing the mip chain of a texture file that holds fewer levels than its dims allow
// (downloads carry only the top level): the missing levels are scaled down from the last
// one present in ARGB 8888, encoded back into the file's format, and the whole chain is
// written as an "ATEX" file into out. With a state pointer each call does one step (read,
// decode, one level scaled, one level encoded, write) and *state stays non-null while work
// remains; without one everything happens at once. Returns 0 when the bytes are not a
// readable texture file (the state is cleared and freed), 1 after a step, and the
// writer's result after the last one. The bytes must stay unchanged across the calls.
struct ImgAtexMipState;
uint32_t ImgAtexMipComplete(uint32_t bytes, const void* data, Array<uint8_t>* out, ImgAtexMipState** state);
// Drops a job that will not be finished.
void ImgAtexMipCancel(ImgAtexMipState** state);
