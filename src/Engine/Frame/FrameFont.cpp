/*
 * Keeps the font descriptions, the size steps that pick among them and the table of text styles.
 * Registration fills the nested arrays and appends file names and ranges to the pools. A lookup
 * adds up the text, interface and DPI steps, limits the sum to what is registered and returns a
 * row, from which fonts are built into the cache; the same rows give the interface scale factor.
 * Cache entries are keyed by font index alone, so a change of family or step must empty the cache
 * or the old size would go on being served.
 */
#include "Engine/Frame/FrameFont.h"

#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameFontInternal.h"
#include "Engine/Frame/FrameInternal.h"

// The font registry is three nested arrays [family][step][fontIndex] of descriptions whose
// file names and ranges live in two pools; the cache holds one built font per font index
// for the current family and steps, and is emptied whenever one of those changes.

using namespace IFrame;

namespace {

// The growth steps of the three registry levels.
constexpr uint32_t FONT_FAMILY_CHUNK = 16;
constexpr uint32_t FONT_STEP_CHUNK = 16;
constexpr uint32_t FONT_DESC_CHUNK = 9;
// Each step past the last registered one makes its fonts this much taller.
constexpr float FONT_STEP_BOOST = 0.15f;

Array<Array<FontRow>> s_families(FONT_FAMILY_CHUNK);
Array<char16_t> s_namePool;
Array<FontRange> s_rangePool;
Array<FontCacheEntry> s_cache;

uint32_t s_family;
int32_t s_uiStep;
int32_t s_textStep;
int32_t s_dpiStep;

const FrameTextStyle STYLE_BUILT_IN = {0, 0, 0xFFFFFFFFu, nullptr};
Array<FrameTextStyle> s_styleData;

// Height of font 0 of family 0 at a step; 0 when it is not registered.
uint32_t FontBaseHeight(uint32_t step) {
    if (!s_families.Count() || step >= s_families[0].Count()) return 0;
    const FontRow& row = s_families[0][step];
    return row.Count() ? row[0].extents.y : 0;
}

}  // namespace

void IFrame::FontCacheEmpty() {
    // Two entries can share one font, but each holds its own reference (the cache duplicates the
    // handle for a second index), so each non-null handle is closed once.
    for (uint32_t i = 0; i < s_cache.Count(); ++i)
        if (s_cache[i].font) HandleClose(HandleOf(s_cache[i].font));
    s_cache.SetCount(0);
}

const FontRow* IFrame::FontGetRow(uint32_t family, int32_t step, float* boost) {
    *boost = 1.0f;
    if (!s_families.Count()) return nullptr;
    // An unknown family, or one left empty below a higher number, is served by family 0.
    if (family >= s_families.Count() || !s_families[family].Count()) family = 0;
    Array<FontRow>& steps = s_families[family];
    if (!steps.Count()) return nullptr;
    if (step < 1) step = 0;
    int32_t last = (int32_t)steps.Count() - 1;
    // With steps 0 to 3 registered, step 5 uses step 3 and a boost of 1 + 0.15 * 2 = 1.3.
    if (step > last) {
        *boost = 1.0f + FONT_STEP_BOOST * (float)(step - last);
        step = last;
    }
    const FontRow* row = &steps[(uint32_t)step];
    return row->Count() ? row : nullptr;
}


const FontRow* IFrame::FontGetCurrentRow(float* boost) {
    return FontGetRow(s_family, s_textStep + s_uiStep + s_dpiStep, boost);
}

const char16_t* IFrame::FontFileName(const FontDesc& desc, uint32_t i) {
    const char16_t* name = s_namePool.Ptr() + desc.firstName;
    for (uint32_t n = 0; n < i; ++n) name += StrLen(name) + 1;
    return name;
}

const FontRange& IFrame::FontFileRange(const FontDesc& desc, uint32_t i) { return s_rangePool[desc.firstRange + i]; }

Array<FontCacheEntry>& IFrame::FontCache() { return s_cache; }

void FrameFontRegister(uint32_t family, uint32_t step, uint32_t fontIndex, uint32_t value, Coord2u extents,
                       uint32_t fileCount, const char16_t* const* fileNames, const uint32_t* charRanges,
                       uint32_t offset) {
    ASSERT_TEXT(extents.y, "extents.y");
    ASSERT_TEXT(!fileCount || fileNames, "!fileCount || filenames");
    ASSERT_TEXT(!fileCount || charRanges, "!fileCount || charRange");
    if (family >= s_families.Count()) s_families.SetCount(family + 1);
    Array<FontRow>& steps = s_families[family];
    steps.SetChunk(FONT_STEP_CHUNK);
    if (step >= steps.Count()) steps.SetCount(step + 1);
    FontRow& row = steps[step];
    row.SetChunk(FONT_DESC_CHUNK);
    if (fontIndex >= row.Count()) row.GrowCount(fontIndex, true);
    FontDesc* data = &row[fontIndex];
    ASSERT_TEXT(data->fileCount == 0, "data->fileCount == 0");
    *data = {value, extents, fileCount, s_namePool.Count(), s_rangePool.Count(), offset};
    // The description holds the pool counts from before this loop, so what is appended here
    // becomes its own run of names and ranges.
    for (uint32_t i = 0; i < fileCount; ++i) {
        // A null name is stored as an empty one. Its lone zero keeps name i beside range i,
        // because FontFileName finds a name by stepping over the zero-ended ones before it.
        const char16_t* name = fileNames[i] ? fileNames[i] : u"";
        s_namePool.AddN(name, StrLen(name) + 1);
        s_rangePool.Add({charRanges[2 * i], charRanges[2 * i + 1]});
    }
}

void FrameFontReleaseAll() { FontCacheEmpty(); }

void FrameFontResetRegistry() {
    FontCacheEmpty();
    // Descriptions hold positions in the two pools, so the three are cleared together.
    s_families.SetCount(0);
    s_namePool.SetCount(0);
    s_rangePool.SetCount(0);
    s_styleData.SetCount(0);
    s_family = 0;
    s_uiStep = s_textStep = s_dpiStep = 0;
}

// Compares the height ratio of each step with the scale: heights 10, 12 and 16 give 1, 1.2 and
// 1.6, so a scale of 1.25 picks step 1. On a tie the lower step stays. Without a height at step 0
// the result is step 0.
void FrameFontSelectDpiStep(float dpiScale) {
    int32_t best = 0;
    uint32_t base = FontBaseHeight(0);
    if (base) {
        float bestDiff = std::fabs(1.0f - dpiScale);
        for (uint32_t i = 1; i < s_families[0].Count(); ++i) {
            uint32_t height = FontBaseHeight(i);
            if (!height) continue;
            float r = (float)height / (float)base;
            if (std::fabs(r - dpiScale) < bestDiff) {
                best = (int32_t)i;
                bestDiff = std::fabs(r - dpiScale);
            }
            // Relies on heights rising with the step: once past the wanted scale, later steps
            // would be further off.
            if (r > dpiScale) break;
        }
    }
    if (best != s_dpiStep) {
        s_dpiStep = best;
        FontCacheEmpty();
    }
}

float FrameTextScaleFactor() {
    int32_t k = s_dpiStep + s_uiStep;
    ASSERT_TEXT(k > -10, "scale > -10");
    // No rows exist below step 0, so the factor falls by a tenth a step: -3 gives 0.7. At -10 it
    // would reach 0, hence the check above.
    if (k < 0) return 1.0f + 0.1f * (float)k;
    float boost;
    const FontRow* row = FontGetRow(s_family, k, &boost);
    const FontRow* base = s_families.Count() && s_families[0].Count() ? &s_families[0][0] : nullptr;
    uint32_t baseHeight = base && base->Count() ? (*base)[0].extents.y : 0;
    // Measured against family 0 even when another family is current. The boosted height is cut to
    // whole pixels, as the cached line height is: a base of 10 and a last row of 16 with boost 1.3
    // give 20.8, cut to 20, so a factor of 2. For the base row itself the boost is the factor.
    if (row && row != base && baseHeight)
        return (float)(uint32_t)((float)(*row)[0].extents.y * boost) / (float)baseHeight;
    return boost;
}

void FrameFontSetFamily(uint32_t family) {
    s_family = family;
    FontCacheEmpty();
}

void FrameFontSetUiStep(int32_t step) {
    s_uiStep = step;
    FontCacheEmpty();
}

void FrameFontSetTextStep(int32_t step) {
    if (step == s_textStep) return;
    s_textStep = step;
    FontCacheEmpty();
}

int32_t FrameFontGetDpiStep() { return s_dpiStep; }

void FrameTextStyleDefine(uint32_t style, uint32_t fontIndex, uint32_t drawFlags, const uint32_t* color,
                          const char16_t* name) {
    ASSERT_TEXT(color && (*color >> 24) != 0, "color.a != 0");
    // This marker is the largest index, for which the growth loop below would never end.
    ASSERT(style != FRAME_TEXT_STYLE_DEFAULT);
    while (s_styleData.Count() <= style) s_styleData.Add(STYLE_BUILT_IN);
    s_styleData[style] = {fontIndex, drawFlags, *color, name};
}

int32_t FrameTextStyleFind(const char16_t* name) {
    ASSERT_TEXT(name, "textMlFontTag");
    for (uint32_t i = 0; i < s_styleData.Count(); ++i)
        if (s_styleData[i].name && !StrCmpI(s_styleData[i].name, name)) return (int32_t)i;
    return -1;
}

const FrameTextStyle* FrameTextStyleGet(uint32_t style) {
    if (!s_styleData.Count()) return &STYLE_BUILT_IN;
    // FrameSetTextStyle stores an index unchecked, and it is limited here: with three styles, 7
    // becomes 2.
    if (style >= s_styleData.Count()) style = s_styleData.Count() - 1;
    while (style && !(s_styleData[style].color >> 24)) --style;
    ASSERT_TEXT(s_styleData[style].color >> 24, "s_styleData[style].color.a != 0");
    return &s_styleData[style];
}

void FrameSetTextStyle(uint32_t frameId, uint32_t style) {
    Frame* frame = IFrame::FrameFromId(frameId);
    frame->text.m_styleIndex = style;
    // Sent after the index is stored, so a handler that asks for the style gets the new one.
    IFrame::FrameSendRecord(frame, FRAME_MSG_TEXT_STYLE, nullptr, nullptr);
}

uint32_t FrameGetTextStyle(uint32_t frameId) { return IFrame::FrameFromId(frameId)->text.m_styleIndex; }

