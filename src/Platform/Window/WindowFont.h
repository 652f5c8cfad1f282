// Fonts for windows the program paints itself (WindowSurface.h): text in UTF-8, measured
// and drawn into 24-bit pixels in memory with FreeType and the DejaVu Sans faces the system
// ships (fonts-dejavu-core). Sizes are in pixels; the caller scales them to the display.
// Threads: any; fonts are made and freed under one lock (they share a FreeType library),
// and each font is used by one thread at a time (the canvas dialogs run on threads of
// their own).
// Not here: kerning, right-to-left text, font fallback for characters DejaVu lacks (they
// show as its empty box), italics.
#pragma once

#include <cstdint>

struct WindowFontObj;
typedef WindowFontObj* HWindowFont;

// A font. height < 0: the characters' height (the em square) is -height pixels; height > 0:
// the cell, ascent plus descent, is height pixels; 0 is the default of 13 pixels. Null when
// no font file loads. The creator destroys it (null does nothing).
HWindowFont WindowFontCreate(int32_t height, bool bold);
void WindowFontDestroy(HWindowFont font);

// The cell height in pixels (ascent plus descent): the distance between two lines.
int32_t WindowFontLineHeight(HWindowFont font);
// The width in pixels of `bytes` bytes of UTF-8 text (a broken sequence counts as U+FFFD).
int32_t WindowFontTextWidth(HWindowFont font, const char* text, uint32_t bytes);
// How many bytes of the text, in whole characters, fit in maxWidth pixels.
uint32_t WindowFontFit(HWindowFont font, const char* text, uint32_t bytes, int32_t maxWidth);

// Where text is drawn: pixels as WindowPresentBgr takes them, and the part that may change.
struct WindowFontTarget {
    uint8_t* bits;  // rows of width 3-byte pixels (blue, green, red), each padded to 4 bytes
    int32_t width;
    int32_t height;
    int32_t clipLeft, clipTop, clipRight, clipBottom;  // right and bottom exclusive
};
// Draws the text with the top of its cell at (x, top), blending each glyph's coverage over
// the pixels in the colour 0xRRGGBB (a transparent background); underlined when asked.
void WindowFontDraw(HWindowFont font, const WindowFontTarget& target, int32_t x, int32_t top, uint32_t rgb,
                    bool underline, const char* text, uint32_t bytes);
