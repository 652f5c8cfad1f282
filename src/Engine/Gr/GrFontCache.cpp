// The glyph cache: the 256 x 256 ARGB 4444 sheets that text model pages are placed in.
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrFontInternal.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrSheet.h"
#include "Engine/Gr/GrSheetInternal.h"

namespace {

struct GrGlyphCache {
    uint32_t fonts = 0;
    std::vector<CIGrRectangleSheet*> sheets;  // one reference each
};

GrGlyphCache* s_cache;

}  // namespace

void IGrGlyphCacheAcquire() {
    if (!s_cache) s_cache = new GrGlyphCache;
    ++s_cache->fonts;
}

void IGrGlyphCacheRelease() {
    ASSERT(s_cache && s_cache->fonts);
    if (--s_cache->fonts) return;
    IGrTextCacheClear();
    // Pages still shown by text models keep their texture data alive on their own.
    for (CIGrRectangleSheet* sheet : s_cache->sheets) sheet->Release();
    delete s_cache;
    s_cache = nullptr;
}

uint32_t IGrGlyphCacheSheetCount() { return s_cache ? (uint32_t)s_cache->sheets.size() : 0; }

CIGrTexture* IGrGlyphCacheAlloc(Coord2u dataDims, const uint8_t* const* bits, Coord2u dims, ImgRect* rect) {
    ASSERT(s_cache);
    for (CIGrRectangleSheet* sheet : s_cache->sheets)
        if (CIGrTexture* texture = IGrTextureSheetAllocBlt(sheet, dataDims, bits, GR_FORMAT_ARGB4444, dims, 1, rect))
            return texture;
    CIGrRectangleSheet* sheet = IGrTextureSheetCreate({GR_GLYPH_SHEET_SIDE, GR_GLYPH_SHEET_SIDE}, GR_FORMAT_ARGB4444,
                                                      GR_TEXTURE_SINGLE_LEVEL);
    s_cache->sheets.push_back(sheet);
    CIGrTexture* texture = IGrTextureSheetAllocBlt(sheet, dataDims, bits, GR_FORMAT_ARGB4444, dims, 1, rect);
    ASSERT(texture);  // a page is at most a sheet
    return texture;
}
