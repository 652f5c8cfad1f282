// Text pages of the font module, for the text model builder and its tests.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/GrFontInternal.h"
#include "Engine/Gr/GrGlyphPage.h"
#include "Engine/Gr/GrModel.h"

// A walk through a text: the position, the pen there and the spacing state.
struct GrTextWalk {
    const char16_t* pos;
    FntPen pen;
    bool prevFits;     // the glyph before did not fit by contour (or there was none)
    bool afterMarker;  // a hotkey marker came right before
};

// Renders band i of a laid-out text into the band's buffer from *resume, which becomes the
// next band's start (before the first glyph that reaches into it). top and bottom gather
// the rows used. False past the last band.
bool IGrFontRenderBand(GrFont* font, FntBand* band, uint32_t i, GrTextWalk* resume, const char16_t* end,
                       uint32_t flags, int32_t* top, int32_t* bottom);

// A text rendered into pages in the glyph cache: per page its texture (one reference), its
// place in the sheet and its dims; quads with sheet coordinates, grouped by page.
struct GrTextPages {
    GrTextPages() = default;
    GrTextPages(const GrTextPages&) = delete;
    GrTextPages& operator=(const GrTextPages&) = delete;
    ~GrTextPages();

    std::vector<CIGrTexture*> textures;
    std::vector<ImgRect> rects;
    std::vector<Coord2u> pageDims;
    Array<FntVertex> vertices;
    Array<uint16_t> indices;
    Array<uint32_t> pageEnds;  // pageEnds[p] to pageEnds[p + 1]: page p's vertices
};

// Lays the text out, renders it and places its pages (text models, steps before the model).
void IGrFontBuildPages(GrFont* font, const char16_t* text, const char16_t* end, float height, const float origin[3],
                       const float clip[4], const uint32_t* colors, uint32_t flags, GrTextPages* out);

// What a text model is made of: per page its material (the page texture, translucent) and
// its geoset (the page's quads), one reference each. Both are never changed once made, so
// models of one text may share them.
struct GrTextParts {
    GrTextParts() = default;
    GrTextParts(const GrTextParts&) = delete;
    GrTextParts& operator=(const GrTextParts&) = delete;
    ~GrTextParts();

    std::vector<GrMaterial*> materials;
    std::vector<GrIdObject*> geosets;
};

// Makes the parts of laid-out pages.
void IGrFontBuildParts(const GrTextPages& pages, GrTextParts* out);

// The model of a text: one submodel per page (its texture in a translucent material and its
// quads), on layer 6, world transform 0 the identity. One reference.
GrModel* IGrFontBuildTextModel(GrFont* font, const char16_t* text, const char16_t* end, float height,
                               const float origin[3], const float clip[4], const uint32_t* colors, uint32_t flags);

// --- Text kept for reuse (GrFontTextCache.cpp) ----------------------------------------------
// The parts of a text built before with the same font state and inputs (kept until a frame
// passes without it), or null. They stay the cache's: valid until the next call of these
// functions (a model made from them takes references of its own).
const GrTextParts* IGrTextCacheFind(const GrFont* font, const char16_t* text, const char16_t* end, float height,
                                    const float origin[3], const float clip[4], uint32_t color, uint32_t flags);
// Keeps parts just built, with references of the cache's own.
void IGrTextCacheKeep(const GrFont* font, const char16_t* text, const char16_t* end, float height,
                      const float origin[3], const float clip[4], uint32_t color, uint32_t flags,
                      const GrTextParts& parts);
void IGrTextCacheAge();                         // a frame ends: text unused a whole frame goes
void IGrTextCacheClear();                       // the glyph cache goes
uint32_t IGrTextCacheCount();                   // texts kept
