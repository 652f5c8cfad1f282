// What the font cache (FrameFontCache.cpp) shares with the registry and the steps
// (FrameFont.cpp). The registry side needs nothing of the graphics engine but closing
// handles, so the screen metrics and the size settings link without the glyph path.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrFont.h"

namespace IFrame {

struct FontDesc {
    uint32_t value;
    Coord2u extents;  // extents.y is the height; 0 marks a description never registered
    uint32_t fileCount;
    uint32_t firstName;
    uint32_t firstRange;
    uint32_t offset;
};

struct FontRange {
    uint32_t first;
    uint32_t term;  // the first character after the range
};

struct FontCacheEntry {
    HGrFont font;  // null: not built
    uint32_t value;
    uint32_t heightPixels;
    float offsetPixels;
};

using FontRow = Array<FontDesc>;

// The descriptions of family and step, with the fallbacks: family 0 for an unknown or
// empty family, step 0 below 1, the last step (and a boost) past it. Null without any.
const FontRow* FontGetRow(uint32_t family, int32_t step, float* boost);
// The row of the current family and steps.
const FontRow* FontGetCurrentRow(float* boost);
// File i of a description: its name (empty: none) and range.
const char16_t* FontFileName(const FontDesc& desc, uint32_t i);
const FontRange& FontFileRange(const FontDesc& desc, uint32_t i);
// The cache, indexed by font index; emptied (handles closed) by every setting change.
Array<FontCacheEntry>& FontCache();
void FontCacheEmpty();

}  // namespace IFrame
