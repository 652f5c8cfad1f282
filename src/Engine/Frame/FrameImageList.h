// Image lists: sets of equally sized images packed as cells into page textures, so many
// images share few textures and a frame shows one with a single textured quad. A list is
// cut from one art file (its cells are the images) or built empty and filled by blits; it
// may have a second texture layer per page that the page material combines with the first.
// Lists are reference-counted behind HFrameImageList handles (HandleClose). Interactive
// thread only. A null handle, an invalid index ("index < m_nextIndex", "index != *ptr"), a
// third layer and null out pointers are fatal.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"

HANDLE_TYPE(HFrameImageList);  // access key 'frim'

constexpr uint32_t FRAME_IMAGE_LIST_LAYERS = 2;
// An empty list's page is its image rounded up to powers of two, at most this per side.
constexpr uint32_t FRAME_IMAGE_LIST_PAGE_MAX = 512;

// --- Creation ----------------------------------------------------------------------------------

// A list whose page 0 of layer 0 is the art file's texture, cut into imgDims cells;
// images 0 to imageCount - 1 exist. Asserts "artFilename", "imgDims.x", "imgDims.y",
// "artDims.x >= imgDims.x", "artDims.y >= imgDims.y".
HFrameImageList FrameImageListCreate(uint32_t format, uint32_t texOp, uint32_t layerFlags, Coord2u imgDims,
                                     Coord2u artDims, const char16_t* artFilename, uint32_t imageCount);
// A list without pages, one image per page. An image side of 0 or above
// FRAME_IMAGE_LIST_PAGE_MAX leaves no whole cell on a page: it is refused with a log line
// and null.
HFrameImageList FrameImageListCreateEmpty(uint32_t format, uint32_t texOp, uint32_t layerFlags, Coord2u imgDims);
// The second layer ("layer < LAYERS").
void FrameImageListAddLayer(HFrameImageList list, uint32_t format, uint32_t texOp, uint32_t layerFlags);
// Page materials built afterwards take these.
void FrameImageListSetMaterial(HFrameImageList list, uint32_t materialFlags, uint32_t sortOrder);

// --- Images ------------------------------------------------------------------------------------

// The most recently freed index, else a new one.
uint32_t FrameImageListAllocImage(HFrameImageList list);
void FrameImageListFreeImage(HFrameImageList list, uint32_t index);
// The image size in pixels; {0, 0} for a null handle.
void FrameImageListGetImageDims(MathVec2* out, HFrameImageList list);
// The page material of the image (a new reference; the caller closes it) and the uv size
// and position of its cell, from the centre of its first texel to that of its last.
HGrMaterial FrameImageListGetImage(HFrameImageList list, uint32_t index, MathVec2* texDims, MathVec2* texPos);
// A new texture (the caller closes it) holding only the image at {0, 0}, both layers
// combined, with the uv scale and offset that sample it.
HGrTexture FrameImageListGetImageTexture(HFrameImageList list, uint32_t index, MathVec2* uvScale,
                                         MathVec2* uvOffset);

// Blits. flags bit 0 is the blit's flag (GR_BLT_BLEND); bit 1 picks the layer written; op
// is the source level the engine's rect blit reads.
// The rect {srcPos, srcPos + imgDims} of srcTexture into the image's cell.
void FrameImageListSetImage(HFrameImageList list, uint32_t index, HGrTexture srcTexture, Coord2u srcPos, uint32_t op,
                            uint32_t flags);
// srcRect of srcTexture at the cell position + dstOffset.
void FrameImageListSetImageRect(HFrameImageList list, uint32_t index, Coord2u dstOffset, HGrTexture srcTexture,
                                ImgRect srcRect, uint32_t op, uint32_t flags);
// The source image's layer-0 cell into the destination's cell; both lists' image sizes
// must agree ("m_imgDims == srcList.m_imgDims").
void FrameImageListCopyImage(HFrameImageList dstList, uint32_t dstIndex, HFrameImageList srcList, uint32_t srcIndex,
                             uint32_t flags);

// --- Placement (for the content layers and tests) ----------------------------------------------

struct FrameImageCell {
    uint32_t page;
    Coord2u pos;  // pixels from the page's top-left corner
};
// Where the image lies; validates the index.
FrameImageCell FrameImageListGetCell(HFrameImageList list, uint32_t index);
void FrameImageListGetPageDims(Coord2u* out, HFrameImageList list);
