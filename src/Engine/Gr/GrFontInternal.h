// The font objects, shared by the font files and their tests. Interactive thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrGlyph.h"
#include "Engine/Gr/Img/ImgBlt.h"

class CIGrRectangleSheet;
class CIGrTexture;

enum GrFontRangeState : uint32_t {
    GR_FONT_RANGE_LOADED = 0,
    GR_FONT_RANGE_MISSING = 1,  // never tried again
    GR_FONT_RANGE_UNLOADED = 2,
    GR_FONT_RANGE_EMBEDDED = 3,  // never released
    GR_FONT_RANGE_PURGED = 4,    // read again on the next use
    GR_FONT_RANGE_STATES
};

struct GrFontRange {
    uint32_t state = GR_FONT_RANGE_UNLOADED;
    std::u16string name;
    uint32_t first = 0;
    uint32_t termChar = 0;  // the first character after the range
    uint32_t lastUse = 0;   // font clock
    Array<uint8_t> data;    // the glyph records
    FntHash glyphs;
};

// Description flags: which ramp levels and spacings come from the glyphs.
constexpr uint32_t GR_FONT_DERIVE_L0 = 0x1;
constexpr uint32_t GR_FONT_DERIVE_L1 = 0x2;
constexpr uint32_t GR_FONT_DERIVE_L2 = 0x4;
constexpr uint32_t GR_FONT_DERIVE_L3 = 0x8;
constexpr uint32_t GR_FONT_DERIVE_LEVELS = 0xF;
constexpr uint32_t GR_FONT_DERIVE_SPACING = 0x10;
constexpr uint32_t GR_FONT_DERIVE_SPACE_WIDTH = 0x20;

class GrFont : public CRefObj {
public:
    GrFont();
    ~GrFont() override;

    bool m_dirty = true;
    uint32_t m_serial = 0;
    // Moves on whenever what the font draws may change (ranges added, loaded, given back,
    // metrics derived again): text kept from before is only reused at the same value.
    uint32_t m_generation = 0;
    int32_t m_mru[2] = {-1, -1};  // range indices
    Coord2u m_size = {0, 0};
    uint32_t m_flags = 0;
    uint8_t m_levels[4] = {};  // l0 to l3
    uint32_t m_spacing = 0;
    uint32_t m_spaceWidth = 0;
    uint32_t m_midLevel = 0;
    std::vector<std::unique_ptr<GrFontRange>> m_ranges;
    CLink m_link;
};

GrFont* IGrFontResolve(HGrFont font);  // fatal ("fontPtr") when it names none
GrFont* IGrFontCreate(uint32_t flags, Coord2u size, const uint8_t levels[4]);
void IGrFontAddEmbeddedRange(GrFont* font, uint32_t first, const uint8_t* data, uint32_t bytes);
void IGrFontUpdateMetrics(GrFont* font);
// The glyph of a character (loading its range), or null for a space or a missing glyph.
const FntGlyph* IGrFontFindGlyph(GrFont* font, uint32_t ch);
const GrFontRange* IGrFontGlyphRange(const GrFont* font, const FntGlyph* glyph);
void IGrFontLoadRange(GrFont* font, GrFontRange* range);
// Lays text out up to end or a zero character; stops before the first glyph whose right
// edge passes maxWidth. *size = {width, line height}.
void IGrFontMeasure(GrFont* font, Coord2u* size, const char16_t* text, const char16_t* end, uint32_t maxWidth,
                    uint32_t flags, uint32_t* count);
uint32_t IGrFontGetClock();

// --- The glyph cache ---------------------------------------------------------------------
// One per process: made with the first font, destroyed (with its sheets) with the last.

void IGrGlyphCacheAcquire();
void IGrGlyphCacheRelease();

constexpr uint32_t GR_GLYPH_SHEET_SIDE = 256;
// Places a page image (ARGB 4444, one level, of dims, dataDims of it used) in a glyph sheet:
// the texture with one reference and the place in the sheet.
CIGrTexture* IGrGlyphCacheAlloc(Coord2u dataDims, const uint8_t* const* bits, Coord2u dims, ImgRect* rect);
uint32_t IGrGlyphCacheSheetCount();  // 0 without a cache
// Text models built since the last frame (the frequency detector's count).
void IGrFontCountBuild();
