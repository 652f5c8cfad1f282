// The fonts of the user interface (handed to the frame system's font creator), the
// character ranges every font covers, and the text styles. Read only; any thread.
#pragma once

#include <cstdint>

constexpr uint32_t CONST_FONTS = 200;
constexpr uint32_t CONST_FONT_PARAMS = 7;
constexpr uint32_t CONST_FONT_RANGES = 13;
constexpr uint32_t CONST_TEXT_STYLES = 15;

struct ConstFont;
struct ConstFontRange;
struct ConstTextStyle;

// "index < arrsize(s_font)", "index < arrsize(s_textStyle)" out of range.
const ConstFont* ConstFontGet(uint32_t font);
// The CONST_FONT_RANGES half-open ranges of 16-bit units.
const ConstFontRange* ConstFontGetCharRanges();
const ConstTextStyle* ConstTxtStyleGet(uint32_t style);

struct ConstFont {
    uint32_t params[CONST_FONT_PARAMS];  // in the font creator's order; 4 and 5 are pixel sizes
    uint32_t files[CONST_FONT_RANGES];   // the font file of each range, 0: none
};

struct ConstFontRange {
    char16_t first;
    char16_t end;
};

struct ConstTextStyle {
    uint32_t style;
    uint32_t font;
    uint32_t flags;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    const char16_t* name;  // may be empty
};
