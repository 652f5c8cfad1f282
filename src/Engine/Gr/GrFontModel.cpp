// Text pages: text rendered band by band into ARGB 4444 pages, placed in the glyph cache,
// with one quad per band.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrGlyphPage.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelInternal.h"
#include "Engine/Gr/GrSheetInternal.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"

namespace {

// The flags the colour conversion of pages gets: no effect converter, only the marking.
constexpr uint32_t PAGE_EFFECTS = FNT_EFFECT_HOTKEY;

// Paints x from begin up to but not including end at full coverage. Both bounds are clamped to the
// row first, so a caller can pass a range that runs over: begin 60, end 70 in a row 64 wide sets
// 60 to 63. An empty range writes nothing.
void FillRow(uint8_t* row, int64_t begin, int64_t end, uint32_t width) {
    if (begin < 0) begin = 0;
    if (end > width) end = width;
    for (int64_t x = begin; x < end; ++x) row[x] = 255;
}

}  // namespace

// Bands must be rendered in rising order, since *resume carries the pen and spacing state from one
// to the next. Past the last band it returns before touching *resume, *top or *bottom.
bool IGrFontRenderBand(GrFont* font, FntBand* band, uint32_t i, GrTextWalk* resume, const char16_t* end,
                       uint32_t flags, int32_t* top, int32_t* bottom) {
    Coord2u dims;
    int32_t rect[4], nextClipLeft;
    if (!FntBandGetRect(band, i, &dims, rect, &nextClipLeft)) return false;
    // The band's horizontal window in text pixels. The 64-bit type keeps comparisons with the
    // unsigned x below, and differences such as x0 - x, signed.
    int64_t x0 = rect[0], x1 = rect[2];
    uint32_t rows = (uint32_t)(rect[3] - rect[1]);
    uint8_t* buffer = FntBandClear(band, dims);
    GrTextWalk walk = *resume, next = walk;
    bool resumeOpen = true;
    // -1 means no marked glyph was drawn. A later marked glyph overwrites an earlier one, so a
    // band keeps a single hotkey range.
    int64_t hotkeyStart = -1, hotkeyWidth = 0;
    for (; walk.pos < end && *walk.pos;) {
        // The snapshot carries afterMarker, so a band that resumes on a glyph just behind its
        // marker still knows it is the hotkey.
        if (resumeOpen) next = walk;
        char16_t ch = *walk.pos++;
        // The marker moves no pen and draws nothing. In "__" the second underscore is an ordinary
        // character, drawn and itself marked as the hotkey.
        if ((flags & GR_FONT_TEXT_HOTKEY) && ch == u'_' && !walk.afterMarker) {
            walk.afterMarker = true;
            continue;
        }
        bool hotkey = walk.afterMarker;
        walk.afterMarker = false;
        const FntGlyph* glyph = IGrFontFindGlyph(font, ch);
        // Has to come before m_spacing, m_spaceWidth and m_size are read below, so that this
        // character is placed with current metrics.
        if (font->m_dirty) IGrFontUpdateMetrics(font);
        // The masked flag is added as a number: its bit value is itself the extra spacing.
        uint32_t s = font->m_spacing + (flags & GR_FONT_TEXT_SPACING);
        // A missing glyph leaves a gap of m_spaceWidth and uses up a pending marker. Setting
        // prevFits puts the next glyph in the same state as at the start of a text.
        if (!glyph) {
            FntPenAdvanceMissing(&walk.pen, font->m_spaceWidth);
            walk.prevFits = true;
            if (walk.pen.x >= x1) break;
            continue;
        }
        bool fits = glyph->profile.valid != 0;
        // The full spacing s is applied once between two glyphs. After a glyph with a valid
        // profile it goes into the advance; after one without, the advance gets only the flag's
        // part, and s is passed here if the next glyph has a profile.
        uint32_t x = (fits && !walk.prevFits) ? FntPenPlace(&walk.pen, glyph->profile, s, false)
                                             : FntPenPlace(&walk.pen, glyph->profile, 0, walk.prevFits);
        FntPenAdvance(&walk.pen, glyph->profile, fits ? s : (flags & GR_FONT_TEXT_SPACING));
        walk.prevFits = fits;
        if (x >= x1) break;
        // The wider of the font's cell and the glyph, so that a glyph broader than the cell is not
        // skipped while part of it lies inside the band.
        uint32_t reach = font->m_size.x > glyph->width ? font->m_size.x : glyph->width;
        if (x + reach > x0) {
            const GrFontRange* range = IGrFontGlyphRange(font, glyph);
            // The window is passed relative to the glyph. With a band from 256 to 512, a glyph at
            // 250 gets 6 and 262, and one at 300 gets -44 and 212.
            FntGlyphBlit(glyph, buffer, range->data.Ptr(), range->data.Count(), dims.x, (int32_t)(x0 - x), rect[1],
                         (int32_t)(x1 - x), rect[3]);
            if (hotkey) hotkeyStart = x - x0, hotkeyWidth = glyph->width;
        }
        // The next band starts its walk before the first glyph that reaches into it.
        if ((int64_t)x + reach > nextClipLeft) resumeOpen = false;
    }
    if (resumeOpen) next = walk;
    *resume = next;
    // The underline sits on the last row of the font's height, or of the band if that is shorter:
    // height 14 in 16 rows gives row 13. Without the test for zero, r - 1 would wrap.
    uint32_t r = font->m_size.y < rows ? font->m_size.y : rows;
    if (r) {
        uint8_t* lastRow = buffer + (size_t)(r - 1) * dims.x;
        if (hotkeyStart >= 0 && !(flags & GR_FONT_TEXT_UNDERLINE))
            FillRow(lastRow, hotkeyStart, hotkeyStart + hotkeyWidth, dims.x);
        if (flags & GR_FONT_TEXT_UNDERLINE) FillRow(lastRow, 0, dims.x, dims.x);
    }
    // The strike line takes the middle of the band's rows, not of r: 16 rows give row 8.
    if ((flags & GR_FONT_TEXT_STRIKE) && rows) FillRow(buffer + (size_t)(rows / 2) * dims.x, 0, dims.x, dims.x);
    if (rect[1] < *top) *top = rect[1];
    if ((int32_t)r > *bottom) *bottom = (int32_t)r;
    return true;
}

// Expects an empty out: the lists are overwritten without releasing textures they already hold.
// *colors is read even for an empty text, so it must not be null, and only its first entry is
// used.
void IGrFontBuildPages(GrFont* font, const char16_t* text, const char16_t* end, float height, const float origin[3],
                       const float clip[4], const uint32_t* colors, uint32_t flags, GrTextPages* out) {
    Coord2u size;
    uint32_t count;
    IGrFontMeasure(font, &size, text, end, 0xFFFFFFFF, flags & 0xFF, &count);
    FntBand band;
    FntBandInit(&band, height, origin, clip, size);
    uint32_t bandCount = FntBandCount(&band);
    uint32_t pages = 0;
    Coord2u fullDims, lastDims;
    FntBandGetPageLayout(&band, &pages, &fullDims, &lastDims, nullptr, nullptr);
    // Without bands there are no pages either, which makes every page loop below a no-op.
    if (!bandCount) pages = 0;
    std::vector<uint8_t**> images(pages);
    for (uint32_t p = 0; p < pages; ++p) {
        Coord2u dims = p + 1 == pages ? lastDims : fullDims;
        images[p] = GrImageAlloc(GR_FORMAT_ARGB4444, dims, 1, nullptr);
        // Texels no band covers are sampled at quad edges: keep them transparent.
        MemZero(images[p][0], (size_t)dims.x * dims.y * 2);
    }
    uint8_t alpha[2] = {font->m_levels[0], font->m_levels[1]};
    uint8_t color[2] = {font->m_levels[2], font->m_levels[3]};
    const uint32_t* ramp = FntColorGetRamp(GR_FORMAT_ARGB4444, *colors, alpha, color);

    // prevFits starts true, the state for "no glyph before".
    GrTextWalk resume = {text, {}, true, false};
    int32_t top = (int32_t)FONT_MAX_CY, bottom = 0;
    uint32_t rendered = 0;
    for (uint32_t i = 0; i < bandCount; ++i) {
        if (!IGrFontRenderBand(font, &band, i, &resume, end, flags & 0xFFFF, &top, &bottom)) break;
        ++rendered;
        Coord2u bandDims;
        FntBandGetRect(&band, i, &bandDims, nullptr, nullptr);
        uint32_t page;
        Coord2u pos;
        FntBandGetPagePos(&band, i, &page, &pos);
        Coord2u dims = page + 1 == pages ? lastDims : fullDims;
        // The band's buffer is cleared for each band, so its levels must be converted into the
        // page before the next pass.
        FontConvert(images[page], pos, dims.x, FntBandGetLevels(&band), bandDims, 1, PAGE_EFFECTS, ramp, 2);
    }

    out->textures.assign(pages, nullptr);
    out->rects.assign(pages, ImgRect{});
    out->pageDims.assign(pages, Coord2u{});
    for (uint32_t p = 0; p < pages; ++p) {
        Coord2u dims = p + 1 == pages ? lastDims : fullDims;
        uint32_t uploaded = dims.y;
        // A height that is already a multiple of four still gains a step: with top 0, bottom 11
        // gives 12, while 12 and 13 both give 16. The page height caps it.
        if (rendered < 2) {
            // One band: only the rows it used, in steps of four.
            uint32_t u = (uint32_t)(((bottom - top) & ~3) + 4);
            if (u < uploaded) uploaded = u;
        }
        out->textures[p] = IGrGlyphCacheAlloc({dims.x, uploaded}, images[p], dims, &out->rects[p]);
        // The whole page's dims are kept, not the uploaded height, because the quads' coordinates
        // are scaled by them below.
        out->pageDims[p] = dims;
        GrImageFree(images[p]);
    }

    FntGeoBuild(height, origin, clip, size, &band, pages ? bandCount : 0, &out->vertices, &out->indices,
                &out->pageEnds);
    // From page coordinates to the sheet's; half a texel in keeps bilinear sampling off the
    // neighbouring rectangles.
    constexpr float SHEET = (float)GR_GLYPH_SHEET_SIDE, HALF_TEXEL = 1.0f / (2 * SHEET);
    for (uint32_t p = 0; p < pages; ++p) {
        Coord2u dims = out->pageDims[p];
        const ImgRect& rect = out->rects[p];
        for (uint32_t v = out->pageEnds[p]; v < out->pageEnds[p + 1]; ++v) {
            FntVertex& vertex = out->vertices[v];
            // For a page 128 wide placed at x0 256, u 0.5 becomes texel 320, then a fraction of
            // the sheet.
            vertex.u = ((float)dims.x * vertex.u + (float)rect.x0) / SHEET;
            vertex.v = ((float)dims.y * vertex.v + (float)rect.y0) / SHEET;
            // Relies on quads being four consecutive vertices starting at a multiple of four: 0
            // and 2 move right, 1 and 3 left.
            vertex.u += (v % 4 == 0 || v % 4 == 2) ? HALF_TEXEL : -HALF_TEXEL;
            vertex.v += HALF_TEXEL;
        }
    }
}

GrTextPages::~GrTextPages() {
    for (CIGrTexture* texture : textures)
        if (texture) texture->Release();
}

namespace {

// Page layers: a translucent texture blended over what is drawn (op 7), texture flags and
// material flags as every text model has them.
constexpr uint32_t PAGE_TEX_OP = 7;
constexpr uint32_t PAGE_TEX_FLAGS = 0x19A;
constexpr uint32_t PAGE_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t TEXT_MODEL_LAYER = 6;

}  // namespace

// Geosets are released without a null test, so IGrFontBuildParts has to fill each slot it sizes.
GrTextParts::~GrTextParts() {
    for (GrMaterial* material : materials) GrMaterialRelease(material);
    for (GrIdObject* geoset : geosets) geoset->Release();
}

void IGrFontBuildParts(const GrTextPages& pages, GrTextParts* out) {
    uint32_t count = (uint32_t)pages.textures.size();
    out->materials.assign(count, nullptr);
    out->geosets.assign(count, nullptr);
    for (uint32_t p = 0; p < count; ++p) {
        CIGrTexture* texture = pages.textures[p];
        out->materials[p] = GrMaterialCreateObject(1, &texture, &PAGE_TEX_OP, &PAGE_TEX_FLAGS, nullptr, nullptr,
                                                   PAGE_MATERIAL_FLAGS, 0);
        // A quad has four vertices and six indices, hence the factor 3/2: a page starting at
        // vertex 8 starts at index 12. Its indices must count from the page's own first vertex,
        // because the vertex pointer is moved there too.
        uint32_t first = pages.pageEnds[p], vertexCount = pages.pageEnds[p + 1] - first;
        out->geosets[p] = IGrGeosetCreate(vertexCount, GR_FVF_POSITION | GR_FVF_TEXCOORD0,
                                          pages.vertices.Ptr() + first, vertexCount * 3 / 2,
                                          pages.indices.Ptr() + first * 3 / 2, 0);
        ASSERT(out->geosets[p]);
    }
}

GrModel* IGrFontBuildTextModel(GrFont* font, const char16_t* text, const char16_t* end, float height,
                               const float origin[3], const float clip[4], const uint32_t* colors, uint32_t flags) {
    // Declared outside the block because parts may point to it until the model is made; on return
    // it drops its references.
    GrTextParts built;
    const GrTextParts* parts = IGrTextCacheFind(font, text, end, height, origin, clip, *colors, flags);
    if (!parts) {
        // A build that changed the font (a range read, metrics derived) is not kept: the
        // same text built now could differ from it.
        uint32_t generation = font->m_generation;
        GrTextPages pages;
        IGrFontBuildPages(font, text, end, height, origin, clip, colors, flags, &pages);
        IGrFontBuildParts(pages, &built);
        // Checked after the build, as glyph look-ups during rendering can move the generation,
        // which is also part of the cache key.
        if (font->m_generation == generation)
            IGrTextCacheKeep(font, text, end, height, origin, clip, *colors, flags, built);
        parts = &built;
    }
    uint32_t count = (uint32_t)parts->geosets.size();
    // The model takes references of its own.
    GrModel* model =
        IGrModelCreateFromObjects(count, parts->geosets.data(), parts->materials.data(), nullptr, nullptr);
    IGrModelSetLayer(model, TEXT_MODEL_LAYER);
    // A text without pages gives a model with no submodels, so there is nothing to reset.
    if (count) IGrModelResetTransform(model, 0);
    return model;
}

// The text needs no terminator: length bounds it, and a zero character ends it sooner. Only the
// low 16 bits of flags are passed on.
HGrModel GrFontBuildModel(HGrFont font, const char16_t* text, uint32_t length, float height, const float origin[3],
                          const float clip[4], const uint32_t* colors, uint32_t flags) {
    GrFont* fontPtr = IGrFontResolve(font);
    ASSERT(text);
    ASSERT(height > 0);
    ASSERT(PropIsInteractive());
    // Counted before the cache is asked, so models made from kept parts count as well.
    IGrFontCountBuild();
    return IGrModelMakeHandle(
        IGrFontBuildTextModel(fontPtr, text, text + length, height, origin, clip, colors, flags & 0xFFFF));
}
