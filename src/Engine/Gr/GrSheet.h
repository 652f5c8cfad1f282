// Texture sheets: many small rectangles packed into one 2-D texture. A placed rectangle is
// handed out as a texture object on the sheet's texture; when that object goes, the
// rectangle returns to the sheet (also after the sheet itself is gone: then only its record
// is freed). Placement splits the sheet's area as a binary tree of rectangles; freeing merges
// empty siblings back. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgBlt.h"

HANDLE_TYPE(HGrTextureSheet);  // access key 'grts'
constexpr uint32_t GR_TEXTURE_SHEET_KEY = HandleKey('g', 'r', 't', 's');

// A sheet the caller draws into: an ARGB 8888 render target (flags 0x10110) of dims.
HGrTextureSheet GrTextureSheetCreate(Coord2u dims);
// The sheet's own texture (made on first use); the caller closes the handle.
HGrTexture GrTextureSheetGetTexture(HGrTextureSheet sheet);
// Places a rectangle of dims: its texture on the sheet (the caller closes it; that frees the
// rectangle) and the place in *rect. Null when it does not fit.
HGrTexture GrTextureSheetAlloc(HGrTextureSheet sheet, Coord2u dims, ImgRect* rect);
// Whether a rectangle of dims would be placed now. Requests of a quarter of the sheet or
// more answer by the free texel count alone, without trying the tree.
bool GrTextureSheetCanAlloc(HGrTextureSheet sheet, Coord2u dims);
bool GrTextureSheetIsFull(HGrTextureSheet sheet);  // no free texel left

// --- Engine side (the glyph cache) -------------------------------------------------------

class CIGrRectangleSheet;
// A sheet object with one reference (no handle) of any format and texture flags.
CIGrRectangleSheet* IGrTextureSheetCreate(Coord2u dims, uint32_t format, uint32_t textureFlags);
// Places a rectangle of dataDims and copies the top-left dataDims of the image (bits, its
// format, its dims and level count) into it at once. The texture object with one added
// reference, and the place in *rect; null when it does not fit.
CIGrTexture* IGrTextureSheetAllocBlt(CIGrRectangleSheet* sheet, Coord2u dataDims, const uint8_t* const* bits,
                                     uint32_t format, Coord2u dims, uint32_t levels, ImgRect* rect);
