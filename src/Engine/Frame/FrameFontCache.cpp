#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameFontInternal.h"

// Fonts are built on first use from the description that serves a font index at the
// current steps, through the graphics engine's glyph path.

using namespace IFrame;

namespace {

// The built-in font's line height when nothing is registered.
constexpr uint32_t FONT_DEFAULT_HEIGHT = 14;

HGrFont FontBuild(const FontDesc& desc, uint32_t* heightPixels) {
    if (!desc.fileCount) {
        *heightPixels = desc.extents.y;
        return GrFontCreateDefault();
    }
    // Flag 0: the engine's default outline and shadow effect.
    HGrFont font = GrFontCreate(0, desc.extents);
    for (uint32_t i = 0; i < desc.fileCount; ++i) {
        const char16_t* name = FontFileName(desc, i);
        // The registered ranges end with the first character after them ("0xAC00-0xD7A4"
        // holds the Hangul syllables through U+D7A3), which is what the engine takes.
        if (*name) GrFontAddRange(font, FontFileRange(desc, i).first, FontFileRange(desc, i).term, name);
    }
    *heightPixels = GrFontGetSize(font).y;
    return font;
}

FontCacheEntry* FontCacheSlot(uint32_t index) {
    Array<FontCacheEntry>& cache = FontCache();
    if (index >= cache.Count()) {
        uint32_t old = cache.Count();
        cache.SetCount(index + 1);
        for (uint32_t i = old; i <= index; ++i) cache[i] = {nullptr, 0, 0, 0.0f};
    }
    return &cache[index];
}

const FontCacheEntry* FontCacheGet(uint32_t fontIndex) {
    Array<FontCacheEntry>& cache = FontCache();
    if (fontIndex < cache.Count() && cache[fontIndex].font) return &cache[fontIndex];
    float boost;
    const FontRow* row = FontGetCurrentRow(&boost);
    if (!row) {
        FontCacheEntry* slot = FontCacheSlot(fontIndex);
        *slot = {GrFontCreateDefault(), 0, FONT_DEFAULT_HEIGHT, 0.0f};
        return slot;
    }
    uint32_t variant = fontIndex < row->Count() ? fontIndex : row->Count() - 1;
    while (variant && !(*row)[variant].extents.y) --variant;
    ASSERT_TEXT((*row)[variant].extents.y != 0, "(*fontDataArray)[fontDataIndex].height != 0");
    FontCacheEntry* built = FontCacheSlot(variant);
    if (!built->font) {
        const FontDesc& desc = (*row)[variant];
        uint32_t height;
        HGrFont font = FontBuild(desc, &height);
        built = FontCacheSlot(variant);
        *built = {font, desc.value, (uint32_t)((float)height * boost), (float)desc.offset * boost};
    }
    if (variant == fontIndex) return built;
    FontCacheEntry copy = *built;
    copy.font = (HGrFont)HandleDup(HandleOf(copy.font));
    FontCacheEntry* slot = FontCacheSlot(fontIndex);
    *slot = copy;
    return slot;
}

}  // namespace

void FrameFontGet(uint32_t fontIndex, HGrFont* font, float* lineHeight, uint32_t* value, float* offset) {
    const FontCacheEntry* entry = FontCacheGet(fontIndex);
    float unit = FrameGetPixelUnit();
    if (font) *font = (HGrFont)HandleDup(HandleOf(entry->font));
    if (lineHeight) *lineHeight = (float)entry->heightPixels * unit;
    if (value) *value = entry->value;
    if (offset) *offset = std::round(entry->offsetPixels / unit) * unit;
}

float FrameTextStyleGetHeight(uint32_t style) {
    ASSERT_TEXT(style != FRAME_TEXT_STYLE_DEFAULT, "style != FRAME_TEXT_STYLE_DEFAULT");
    float height;
    FrameFontGet(FrameTextStyleGet(style)->fontIndex, nullptr, &height, nullptr, nullptr);
    return height;
}

float FrameGetFontHeight(uint32_t frameId) { return FrameTextStyleGetHeight(FrameGetTextStyle(frameId)); }
