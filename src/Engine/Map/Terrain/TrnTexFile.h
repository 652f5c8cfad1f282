// A terrain tile's texture file: the high-resolution tile (256 x 256 DXT3, 9 levels) for
// the near terrain's atlas, the low-resolution tile (128 x 128 DXT3, 4 levels, kept as 16
// sub-tiles) for the far terrain's blend, and the average colour. A plain image is bloated
// once into the terrain texture form and written back to the archive entry it came from;
// a file that cannot be used becomes a solid white tile. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Hash.h"

constexpr uint32_t HTILE_TEXEL_CX = 256, HTILE_TEXEL_CY = 256, HTILE_LEVELS = 9;
constexpr uint32_t LTILE_TEXEL_CX = 128, LTILE_TEXEL_CY = 128, LTILE_LEVELS = 4;
constexpr uint32_t TRN_TEX_MAGIC = 0x41545458;  // "XTTA" at the file's end
constexpr uint32_t TRN_TEX_FOOTER_BYTES = 12;
constexpr uint32_t TRN_TEX_RIFF_TYPE = 7;
constexpr uint32_t TRN_TEX_CHUNK_LO_RES = 1, TRN_TEX_CHUNK_COLOUR = 2;

// Keyed by its name, compared ignoring case, in the atlas's file table.
struct TrnTexFile : CHashKeyStrI {
    char16_t* name;
    uint8_t** loRes;  // sub-tile layout
    uint8_t** hiRes;  // null once handed to the atlas
    float atlasPos[2];
    uint16_t avgColour;  // RGB 5:6:5
    CHashLink hashLink;
};

using TrnTexFileTable = Hash<TrnTexFile, CHashKeyStrI>;

// Quadrant entries for corner masks 0 to 15: bits 0-1 the quadrant of the 256-texel tile,
// 0x8000 turned by 180 degrees; -1 none.
extern const int32_t TrnTexQuadrants[16][2];

// Loads the file (null: none); on failure logs "Terrain texture '%s' failed to
// load.Solid texture substituted." and holds the solid white tile.
TrnTexFile* TrnTexFileCreate(const char16_t* name, HFile file);
TrnTexFile* TrnTexFileCreateSolid();
void TrnTexFileDestroy(TrnTexFile* tf);
bool TrnTexFileLoad(TrnTexFile* tf, HFile file);
// The tiles of a file in the bloated form; false (images freed) for anything else.
bool TrnTexFileLoadBloated(TrnTexFile* tf, uint32_t bytes, const void* data);
void TrnTexFileMakeSolid(TrnTexFile* tf);
// The colour of a DXT3 block's first texel, through 8 bits a channel and back to 5:6:5.
uint16_t TrnTexAverageColour(const uint8_t block[16]);
// True when the bytes end with the footer {n, 0, magic}.
bool TrnTexFileIsBloated(uint32_t bytes, const void* data);
// A plain 256 x 256 DXT3 image into the bloated form, appended to out; false (out as it
// was) for any other image.
bool TrnTexFileBloat(uint32_t bytes, const void* data, Array<uint8_t>* out);
// The two halves of the bloat over an image already read: the high-resolution file (its
// chain built in place), then the chunk file and footer after it.
bool TrnTexBloatWriteImage(uint8_t** bits, Array<uint8_t>* out);
bool TrnTexBloatWriteInfo(uint8_t* const* bits, uint32_t imageBytes, Array<uint8_t>* out);
