/*
 * Packs equally sized images into page textures and hands out materials, uv rectangles or
 * standalone textures to show them. An image index is turned by pure arithmetic into a page and a
 * cell, so the index, m_imgDims and m_pageDims alone decide where its pixels lie. Writes create a
 * page's texture on demand and reads build and cache its material; creating a texture drops that
 * cached material, which keeps the two in step. An index must be allocated, or come from the art
 * file's count, before it is used, and must not be used once freed.
 */
#include "Engine/Frame/FrameImageList.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"

// An image list keeps per layer an array of page textures and per page one material that
// combines the layers' textures; pages and materials appear as images are written and
// read. Images are cells filled row by row from the top-left of each page.

namespace {

constexpr uint32_t FRAME_IMAGE_LIST_KEY = HandleKey('f', 'r', 'i', 'm');
// Pages are single-level modifiable textures; the engine's values, passed through.
constexpr uint32_t IMAGE_PAGE_TEXTURE_FLAGS = 0x70;
// ORed over the caller's layer flags for both layers, so a caller can add bits but not remove
// these.
constexpr uint32_t IMAGE_LAYER_FLAGS = 0x180;
constexpr uint32_t IMAGE_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t IMAGE_ARRAY_CHUNK = 64;

class CFrameImageList : public CRefObj {
public:
    CFrameImageList() {
        // The elements of m_pages are default-constructed, so their chunk size is set here;
        // m_materials and m_freeList take theirs in their initialisers.
        for (Array<HGrTexture>& pages : m_pages) pages.SetChunk(IMAGE_ARRAY_CHUNK);
    }
    // The list owns one reference to each page texture and each cached material. Slots can be null
    // because pages are created out of order and materials only when read, hence the tests.
    ~CFrameImageList() override {
        for (Array<HGrTexture>& pages : m_pages)
            for (uint32_t i = 0; i < pages.Count(); ++i)
                if (pages[i]) HandleClose(HandleOf(pages[i]));
        for (uint32_t i = 0; i < m_materials.Count(); ++i)
            if (m_materials[i]) HandleClose(HandleOf(m_materials[i]));
    }

    uint32_t m_layerCount = 1;
    // Used for textures created empty; a page loaded from an art file is created without it.
    uint32_t m_format[FRAME_IMAGE_LIST_LAYERS] = {};
    uint32_t m_texOp[FRAME_IMAGE_LIST_LAYERS] = {};
    uint32_t m_layerFlags[FRAME_IMAGE_LIST_LAYERS] = {};
    // Indexed by layer, then page. Writing page 5 first leaves slots 0 to 4 null, so a null slot
    // means the page has no texture in that layer yet.
    Array<HGrTexture> m_pages[FRAME_IMAGE_LIST_LAYERS];
    // A cache indexed by page and shared by the layers; a null entry is built by the next
    // FrameImageListGetImage.
    Array<HGrMaterial> m_materials{IMAGE_ARRAY_CHUNK};
    Coord2u m_imgDims = {0, 0};
    // One size for all pages of both layers. It must be set before the first placement, which
    // divides by the cell counts derived from it, and changing it later would move existing
    // images.
    Coord2u m_pageDims = {0, 0};
    // One past the highest index handed out so far. It never goes down: freed indices go to
    // m_freeList instead.
    uint32_t m_nextIndex = 0;
    // Freed indices awaiting reuse, each below m_nextIndex and present at most once, because
    // freeing validates the index first.
    Array<uint32_t> m_freeList{IMAGE_ARRAY_CHUNK};
    uint32_t m_materialFlags = 0;
    uint32_t m_sortOrder = 0;
};

CFrameImageList* ImageListGet(HFrameImageList list) {
    ASSERT_TEXT(list, "imgList");
    return static_cast<CFrameImageList*>(HandleGet(HandleOf(list), FRAME_IMAGE_LIST_KEY));
}

// Fills in layer 0 only and leaves m_pageDims at zero; both creating functions set the page size
// straight afterwards.
HFrameImageList ImageListNew(uint32_t format, uint32_t texOp, uint32_t layerFlags, Coord2u imgDims) {
    CFrameImageList* list = new CFrameImageList;
    list->m_format[0] = format;
    list->m_texOp[0] = texOp;
    list->m_layerFlags[0] = layerFlags | IMAGE_LAYER_FLAGS;
    list->m_imgDims = imgDims;
    return (HFrameImageList)HandleCreate(list, "HFrameImageList", FRAME_IMAGE_LIST_KEY, nullptr, nullptr);
}

// An index is live when it is below m_nextIndex and not on the free list. This also catches a
// double free. The scan is linear, so each access costs more the more freed indices are waiting.
void ImageListValidate(const CFrameImageList* list, uint32_t index) {
    ASSERT_TEXT(index < list->m_nextIndex, "index < m_nextIndex");
    for (const uint32_t* ptr = list->m_freeList.Ptr(); ptr != list->m_freeList.Term(); ++ptr)
        ASSERT_TEXT(index != *ptr, "index != *ptr");
}

// Cells run left to right, then down, then on to the next page; leftover pixels at the right and
// bottom edges stay unused. With 256x128 pages and 64x32 images there are 4 cells per row and 16
// per page, so index 21 is cell 5 of page 1, at {64, 32}. No texture needs to exist for this.
FrameImageCell ImageListPlace(const CFrameImageList* list, uint32_t index) {
    uint32_t perRow = list->m_pageDims.x / list->m_imgDims.x;
    uint32_t perPage = perRow * (list->m_pageDims.y / list->m_imgDims.y);
    uint32_t cell = index % perPage;
    FrameImageCell out = {index / perPage, {(cell % perRow) * list->m_imgDims.x, (cell / perRow) * list->m_imgDims.y}};
    ASSERT_TEXT(out.pos.x < list->m_pageDims.x, "pos->x < m_pageDims.x");
    ASSERT_TEXT(out.pos.y < list->m_pageDims.y, "pos->y < m_pageDims.y");
    return out;
}

// The read-only lookup: null for a page past the end of the array or one not created in this
// layer. It never creates a page, unlike ImageListEnsurePage.
HGrTexture ImageListPageTexture(const CFrameImageList* list, uint32_t layer, uint32_t page) {
    const Array<HGrTexture>& pages = list->m_pages[layer];
    return page < pages.Count() ? pages[page] : nullptr;
}

// The page's texture in the layer, made before the first write; the page's material is
// dropped so that the next read builds it with the new texture.
HGrTexture ImageListEnsurePage(CFrameImageList* list, uint32_t layer, uint32_t page) {
    ASSERT_TEXT(layer < list->m_layerCount, "layer < m_layerCount");
    Array<HGrTexture>& pages = list->m_pages[layer];
    if (page >= pages.Count()) pages.GrowCount(page, true);
    // Later writes find the texture here and blit into it, so the cached material stays valid.
    // Only a first write in a layer changes which textures the material needs. A caller still
    // holding the dropped material has to call FrameImageListGetImage again to get the new one.
    if (!pages[page]) {
        pages[page] = GrTextureCreateEmpty(list->m_format[layer], list->m_pageDims, 0, IMAGE_PAGE_TEXTURE_FLAGS);
        if (page < list->m_materials.Count() && list->m_materials[page]) {
            HandleClose(HandleOf(list->m_materials[page]));
            list->m_materials[page] = nullptr;
        }
    }
    return pages[page];
}

// Smallest power of two not below v: 48 gives 64, 64 stays 64, and 0 gives 1.
uint32_t RoundUpPow2(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The rectangle's right and bottom are position plus size: a 64x32 cell at {64, 32} gives {64, 32,
// 128, 64}.
ImgRect CellRect(const CFrameImageList* list, Coord2u pos) {
    return {pos.x, pos.y, pos.x + list->m_imgDims.x, pos.y + list->m_imgDims.y};
}

}  // namespace

HFrameImageList FrameImageListCreate(uint32_t format, uint32_t texOp, uint32_t layerFlags, Coord2u imgDims,
                                     Coord2u artDims, const char16_t* artFilename, uint32_t imageCount) {
    ASSERT_TEXT(artFilename, "artFilename");
    ASSERT_TEXT(imgDims.x, "imgDims.x");
    ASSERT_TEXT(imgDims.y, "imgDims.y");
    ASSERT_TEXT(artDims.x >= imgDims.x, "artDims.x >= imgDims.x");
    ASSERT_TEXT(artDims.y >= imgDims.y, "artDims.y >= imgDims.y");
    HFrameImageList handle = ImageListNew(format, texOp, layerFlags, imgDims);
    CFrameImageList* list = ImageListGet(handle);
    // Placement and uvs are computed from artDims, not read from the file's texture, so the caller
    // has to pass the size that texture really has.
    list->m_pageDims = artDims;
    // The art's cells count as already allocated, so the first FrameImageListAllocImage returns
    // imageCount. An index that falls beyond page 0 gets an empty page on its first write.
    list->m_nextIndex = imageCount;
    list->m_pages[0].Add(GrTextureCreateFromFile(artFilename, IMAGE_PAGE_TEXTURE_FLAGS));
    return handle;
}

HFrameImageList FrameImageListCreateEmpty(uint32_t format, uint32_t texOp, uint32_t layerFlags, Coord2u imgDims) {
    // A page is at most 512 pixels a side: a larger image (or an empty one) would leave no
    // whole cell on it and every placement would divide by zero cells.
    if (!imgDims.x || !imgDims.y || imgDims.x > FRAME_IMAGE_LIST_PAGE_MAX || imgDims.y > FRAME_IMAGE_LIST_PAGE_MAX) {
        LogMsgA(LOG_ERROR, "Frame: image list of %ux%u images refused: each side must be 1 to %u pixels", imgDims.x,
                imgDims.y, FRAME_IMAGE_LIST_PAGE_MAX);
        return nullptr;
    }
    HFrameImageList handle = ImageListNew(format, texOp, layerFlags, imgDims);
    // Rounding up gives less than twice the image's side, so exactly one cell fits and the image
    // index equals the page number. A 48x20 image gets a 64x32 page.
    ImageListGet(handle)->m_pageDims = {RoundUpPow2(imgDims.x), RoundUpPow2(imgDims.y)};
    return handle;
}

// Adds no textures and leaves cached materials alone; a page takes on the new layer when that
// layer is first written, which rebuilds its material.
void FrameImageListAddLayer(HFrameImageList handle, uint32_t format, uint32_t texOp, uint32_t layerFlags) {
    CFrameImageList* list = ImageListGet(handle);
    uint32_t layer = list->m_layerCount;
    ASSERT_TEXT(layer < FRAME_IMAGE_LIST_LAYERS, "layer < LAYERS");
    list->m_format[layer] = format;
    list->m_texOp[layer] = texOp;
    list->m_layerFlags[layer] = layerFlags | IMAGE_LAYER_FLAGS;
    list->m_layerCount = layer + 1;
}

// Materials already cached are not dropped, so a page read earlier keeps its old flags and sort
// order until one of its layers gets a texture.
void FrameImageListSetMaterial(HFrameImageList handle, uint32_t materialFlags, uint32_t sortOrder) {
    CFrameImageList* list = ImageListGet(handle);
    list->m_materialFlags = materialFlags;
    list->m_sortOrder = sortOrder;
}

// Reuse is last in, first out: after freeing 3 and then 7, the next calls return 7, 3 and then
// m_nextIndex. No page is created, and a reused index still has its former pixels until it is
// written.
uint32_t FrameImageListAllocImage(HFrameImageList handle) {
    CFrameImageList* list = ImageListGet(handle);
    if (list->m_freeList.Count()) {
        uint32_t index = *list->m_freeList.Top();
        list->m_freeList.SetCount(list->m_freeList.Count() - 1);
        return index;
    }
    return list->m_nextIndex++;
}

// Only the index is released; the page texture, its pixels and the cached material remain.
void FrameImageListFreeImage(HFrameImageList handle, uint32_t index) {
    CFrameImageList* list = ImageListGet(handle);
    ImageListValidate(list, index);
    list->m_freeList.Add(index);
}

void FrameImageListGetImageDims(MathVec2* out, HFrameImageList handle) {
    if (!handle) {
        *out = {0, 0};
        return;
    }
    const CFrameImageList* list = ImageListGet(handle);
    *out = {(float)list->m_imgDims.x, (float)list->m_imgDims.y};
}

FrameImageCell FrameImageListGetCell(HFrameImageList handle, uint32_t index) {
    CFrameImageList* list = ImageListGet(handle);
    ImageListValidate(list, index);
    return ImageListPlace(list, index);
}

void FrameImageListGetPageDims(Coord2u* out, HFrameImageList handle) { *out = ImageListGet(handle)->m_pageDims; }

HGrMaterial FrameImageListGetImage(HFrameImageList handle, uint32_t index, MathVec2* texDims, MathVec2* texPos) {
    ASSERT_TEXT(handle, "imgList");
    ASSERT_TEXT(texDims, "texDims");
    ASSERT_TEXT(texPos, "texPos");
    CFrameImageList* list = ImageListGet(handle);
    ImageListValidate(list, index);
    FrameImageCell cell = ImageListPlace(list, index);
    // For a 16-pixel image at x 16 on a 64-pixel page, texPos.x is 16.5/64 and texDims.x is 15/64,
    // so sampling ends at 31.5/64, the centre of texel 31.
    float px = (float)list->m_pageDims.x, py = (float)list->m_pageDims.y;
    // From the centre of the cell's first texel to the centre of its last: neighbouring
    // cells never bleed in.
    *texDims = {(float)list->m_imgDims.x / px - 1.0f / px, (float)list->m_imgDims.y / py - 1.0f / py};
    *texPos = {(float)cell.pos.x / px + 0.5f / px, (float)cell.pos.y / py + 0.5f / py};

    if (cell.page >= list->m_materials.Count()) list->m_materials.GrowCount(cell.page, true);
    if (!list->m_materials[cell.page]) {
        HGrTexture textures[FRAME_IMAGE_LIST_LAYERS];
        uint32_t ops[FRAME_IMAGE_LIST_LAYERS], flags[FRAME_IMAGE_LIST_LAYERS], count = 0;
        for (uint32_t layer = 0; layer < list->m_layerCount; ++layer) {
            HGrTexture texture = ImageListPageTexture(list, layer, cell.page);
            // Layers without a texture are skipped and the rest packed together, so if only layer
            // 1 was written it becomes the material's first texture, with its own op and flags.
            if (!texture) continue;
            textures[count] = texture;
            ops[count] = list->m_texOp[layer];
            flags[count++] = list->m_layerFlags[layer];
        }
        // A page no image was written to shows transparent until its first write, which
        // drops this material.
        HGrTexture clear = nullptr;
        if (!count) {
            const uint32_t transparent = 0;
            clear = GrTextureCreateColorEx(&transparent, IMAGE_PAGE_TEXTURE_FLAGS);
            textures[0] = clear;
            ops[0] = list->m_texOp[0];
            flags[0] = list->m_layerFlags[0];
            count = 1;
        }
        list->m_materials[cell.page] = GrMaterialCreate(count, textures, ops, flags, nullptr, nullptr,
                                                        list->m_materialFlags | IMAGE_MATERIAL_FLAGS, list->m_sortOrder);
        // Nothing in the list records this texture, so the destructor would not close it; the
        // local reference has to be released here.
        if (clear) HandleClose(HandleOf(clear));
    }
    // The list keeps its own reference in the cache, so the caller can close the returned one
    // without affecting other users of the page.
    return (HGrMaterial)HandleDup(HandleOf(list->m_materials[cell.page]));
}

HGrTexture FrameImageListGetImageTexture(HFrameImageList handle, uint32_t index, MathVec2* uvScale,
                                         MathVec2* uvOffset) {
    ASSERT_TEXT(uvScale, "uvScale");
    ASSERT_TEXT(uvOffset, "uvOffset");
    CFrameImageList* list = ImageListGet(handle);
    ImageListValidate(list, index);
    FrameImageCell cell = ImageListPlace(list, index);
    // The image sits at the top-left of a power-of-two texture. A 48x20 image gives 64x32, with
    // uvScale {47/64, 19/32} and uvOffset {0.5/64, 0.5/32}, again from first to last texel centre.
    Coord2u t = {RoundUpPow2(list->m_imgDims.x), RoundUpPow2(list->m_imgDims.y)};
    *uvOffset = {0.5f / (float)t.x, 0.5f / (float)t.y};
    *uvScale = {(float)(list->m_imgDims.x - 1) / (float)t.x, (float)(list->m_imgDims.y - 1) / (float)t.y};
    HGrTexture result = GrTextureCreateEmpty(0, t, 0, IMAGE_PAGE_TEXTURE_FLAGS);
    bool first = true;
    for (uint32_t layer = 0; layer < list->m_layerCount; ++layer) {
        HGrTexture page = ImageListPageTexture(list, layer, cell.page);
        if (!page) continue;
        // The cell is first cut out into a texture of the layer's own format, because the
        // combining blit below takes no source rectangle. m_texOp plays no part here: the second
        // layer is always blended.
        HGrTexture scratch = GrTextureCreateEmpty(list->m_format[layer], t, 0, IMAGE_PAGE_TEXTURE_FLAGS);
        GrTextureBltRect(scratch, {0, 0}, page, CellRect(list, cell.pos), 0, 0);
        // The first layer replaces, the second is combined over it.
        GrTextureBlt(result, {0, 0}, scratch, first ? 0 : GR_BLT_BLEND);
        HandleClose(HandleOf(scratch));
        first = false;
    }
    return result;
}

void FrameImageListSetImage(HFrameImageList handle, uint32_t index, HGrTexture srcTexture, Coord2u srcPos,
                            uint32_t op, uint32_t flags) {
    CFrameImageList* list = ImageListGet(handle);
    ImageListValidate(list, index);
    FrameImageCell cell = ImageListPlace(list, index);
    // Bit 1 of flags is the layer number, so flags 3 blends into layer 1. Choosing layer 1 before
    // FrameImageListAddLayer trips the assert in ImageListEnsurePage.
    HGrTexture page = ImageListEnsurePage(list, (flags >> 1) & 1, cell.page);
    ImgRect source = {srcPos.x, srcPos.y, srcPos.x + list->m_imgDims.x, srcPos.y + list->m_imgDims.y};
    GrTextureBltRect(page, cell.pos, srcTexture, source, op, flags & 1);
}

void FrameImageListSetImageRect(HFrameImageList handle, uint32_t index, Coord2u dstOffset, HGrTexture srcTexture,
                                ImgRect srcRect, uint32_t op, uint32_t flags) {
    CFrameImageList* list = ImageListGet(handle);
    ImageListValidate(list, index);
    FrameImageCell cell = ImageListPlace(list, index);
    HGrTexture page = ImageListEnsurePage(list, (flags >> 1) & 1, cell.page);
    // The rectangle is not clipped to the cell here: dstOffset plus its size must stay within the
    // image size, or the blit reaches neighbouring cells.
    GrTextureBltRect(page, {cell.pos.x + dstOffset.x, cell.pos.y + dstOffset.y}, srcTexture, srcRect, op, flags & 1);
}

void FrameImageListCopyImage(HFrameImageList dstHandle, uint32_t dstIndex, HFrameImageList srcHandle,
                             uint32_t srcIndex, uint32_t flags) {
    ASSERT_TEXT(dstHandle, "dstList");
    ASSERT_TEXT(srcHandle, "srcList");
    CFrameImageList* dst = ImageListGet(dstHandle);
    CFrameImageList* src = ImageListGet(srcHandle);
    ASSERT_TEXT(dst->m_imgDims.x == src->m_imgDims.x && dst->m_imgDims.y == src->m_imgDims.y,
                "m_imgDims == srcList.m_imgDims");
    ImageListValidate(dst, dstIndex);
    ImageListValidate(src, srcIndex);
    FrameImageCell from = ImageListPlace(src, srcIndex);
    // Each list places its own index, so the page sizes may differ; only the image sizes have to
    // match.
    FrameImageCell to = ImageListPlace(dst, dstIndex);
    HGrTexture source = ImageListPageTexture(src, 0, from.page);
    // The destination keeps whatever pixels it had, and no page is created for it.
    if (!source) return;  // never written: nothing to copy
    // Source and destination may be the same list: the source handle was copied out beforehand, so
    // growing the page array here does not disturb it.
    HGrTexture page = ImageListEnsurePage(dst, (flags >> 1) & 1, to.page);
    GrTextureBltRect(page, to.pos, source, CellRect(src, from.pos), 0, flags & 1);
}
