#include "Engine/Frame/FrameImageList.h"

// Least bodies while the lists are written.

HFrameImageList FrameImageListCreate(uint32_t, uint32_t, uint32_t, Coord2u, Coord2u, const char16_t*, uint32_t) {
    return nullptr;
}
HFrameImageList FrameImageListCreateEmpty(uint32_t, uint32_t, uint32_t, Coord2u) { return nullptr; }
void FrameImageListAddLayer(HFrameImageList, uint32_t, uint32_t, uint32_t) {}
void FrameImageListSetMaterial(HFrameImageList, uint32_t, uint32_t) {}
uint32_t FrameImageListAllocImage(HFrameImageList) { return 0; }
void FrameImageListFreeImage(HFrameImageList, uint32_t) {}
void FrameImageListGetImageDims(MathVec2* out, HFrameImageList) { *out = {0, 0}; }
HGrMaterial FrameImageListGetImage(HFrameImageList, uint32_t, MathVec2* texDims, MathVec2* texPos) {
    *texDims = *texPos = {0, 0};
    return nullptr;
}
HGrTexture FrameImageListGetImageTexture(HFrameImageList, uint32_t, MathVec2* uvScale, MathVec2* uvOffset) {
    *uvScale = *uvOffset = {0, 0};
    return nullptr;
}
void FrameImageListSetImage(HFrameImageList, uint32_t, HGrTexture, Coord2u, uint32_t, uint32_t) {}
void FrameImageListSetImageRect(HFrameImageList, uint32_t, Coord2u, HGrTexture, ImgRect, uint32_t, uint32_t) {}
void FrameImageListCopyImage(HFrameImageList, uint32_t, HFrameImageList, uint32_t, uint32_t) {}
FrameImageCell FrameImageListGetCell(HFrameImageList, uint32_t) { return {0, {0, 0}}; }
void FrameImageListGetPageDims(Coord2u* out, HFrameImageList) { *out = {0, 0}; }
