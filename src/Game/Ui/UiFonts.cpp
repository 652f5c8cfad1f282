#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FrameFont.h"
#include "Game/Const/ConstFont.h"
#include "Game/Ui/UiRootInternal.h"

// A font row's parameters in the font creator's order: the row's index, its weight, its
// family and size step, its two pixel sizes (line height, widest glyph) and the offset of its
// lines. The face weight is the font files' own: it is not a drawing flag.

namespace {

constexpr uint32_t UI_FONT_PARAM_FAMILY = 2, UI_FONT_PARAM_STEP = 3, UI_FONT_PARAM_HEIGHT = 4,
                   UI_FONT_PARAM_WIDTH = 5, UI_FONT_PARAM_OFFSET = 6;
constexpr uint32_t UI_TEXT_STYLE_OPAQUE = 0xFF000000u;

void RegisterFont(uint32_t index, const ConstFont& row, const ConstFontRange* ranges) {
    char16_t paths[CONST_FONT_RANGES][3];
    const char16_t* names[CONST_FONT_RANGES];
    uint32_t chars[2 * CONST_FONT_RANGES];
    for (uint32_t r = 0; r < CONST_FONT_RANGES; ++r) {
        names[r] = nullptr;  // no file: the other ranges serve
        if (row.files[r]) {
            MakeArchiveFilePath(row.files[r], paths[r]);
            names[r] = paths[r];
        }
        chars[2 * r] = ranges[r].first;
        chars[2 * r + 1] = ranges[r].end;
    }
    const uint32_t* p = row.params;
    FrameFontRegister(p[UI_FONT_PARAM_FAMILY], p[UI_FONT_PARAM_STEP], index, 0,
                      {p[UI_FONT_PARAM_WIDTH], p[UI_FONT_PARAM_HEIGHT]}, CONST_FONT_RANGES, names, chars,
                      p[UI_FONT_PARAM_OFFSET]);
}

}  // namespace

void UiRegisterFonts() {
    FrameFontResetRegistry();
    const ConstFontRange* ranges = ConstFontGetCharRanges();
    for (uint32_t i = 0; i < CONST_FONTS; ++i) {
        const ConstFont* row = ConstFontGet(i);
        if (row->params[UI_FONT_PARAM_HEIGHT]) RegisterFont(i, *row, ranges);
    }
    for (uint32_t s = 0; s < CONST_TEXT_STYLES; ++s) {
        const ConstTextStyle* style = ConstTxtStyleGet(s);
        const uint32_t color = UI_TEXT_STYLE_OPAQUE | style->red << 16 | style->green << 8 | style->blue;
        FrameTextStyleDefine(s, style->font, style->flags, &color, style->name[0] ? style->name : nullptr);
    }
}
