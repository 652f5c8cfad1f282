// Fonts and text styles of the frame system. A registry of font descriptions, indexed
// [family][size step][font index], says which font files serve which characters and how
// tall each font is; the size step in use is text step + UI step + DPI step, and the same
// steps give the interface scale factor, so text and layout grow together. Fonts are built
// lazily into a cache that any change of family or step empties. Text styles are a small
// table {font index, drawing flags, colour, name}; every frame carries a style index.
// Interactive thread only. Misuse by the program is a fatal assertion with the texts below.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrFont.h"

// In text calls: the frame's own text style.
constexpr uint32_t FRAME_TEXT_STYLE_DEFAULT = 0xFFFFFFFFu;

// --- The font registry and the cache ---------------------------------------------------------

// Registers the description [family][step][fontIndex] once ("data->fileCount == 0"):
// extents {cell width, height in pixels}, the height non-zero ("extents.y"); fileCount font
// files, file i serving the characters charRanges[2i] to charRanges[2i + 1]; a null or
// empty name leaves that range to the others ("!fileCount || filenames", "!fileCount ||
// charRange"). fileCount 0 uses the built-in default font. value is ORed into the drawing
// flags of text in this font; offset (pixels) moves its lines up.
void FrameFontRegister(uint32_t family, uint32_t step, uint32_t fontIndex, uint32_t value, Coord2u extents,
                       uint32_t fileCount, const char16_t* const* fileNames, const uint32_t* charRanges,
                       uint32_t offset);
// The font of fontIndex at the current family and steps, falling back to family 0, the
// last step (with a boost), the highest registered index and the built-in font. Every
// output may be null: font is a new reference the caller closes; lineHeight and offset
// are in frame units (the offset rounded to the pixel grid).
void FrameFontGet(uint32_t fontIndex, HGrFont* font, float* lineHeight, uint32_t* value, float* offset);
// Closes every cached font (also at frame-system shutdown).
void FrameFontReleaseAll();
// Forgets every registration and style (frame-system tests; the game registers once).
void FrameFontResetRegistry();

// --- Size steps and the scale factor -----------------------------------------------------------

// Picks the DPI size step of family 0 whose font 0 height comes closest to dpiScale (at
// least 1) times the step-0 height.
void FrameFontSelectDpiStep(float dpiScale);
// The interface scale factor of the DPI and interface size steps; a combined step below -9
// is fatal ("scale > -10").
float FrameTextScaleFactor();
// Each empties the font cache (the text step only when it changes).
void FrameFontSetFamily(uint32_t family);
void FrameFontSetUiStep(int32_t step);
void FrameFontSetTextStep(int32_t step);
int32_t FrameFontGetDpiStep();

// --- Text styles -------------------------------------------------------------------------------

struct FrameTextStyle {
    uint32_t fontIndex;
    uint32_t drawFlags;
    uint32_t color;        // ARGB; a style is defined when its alpha is non-zero
    const char16_t* name;  // null or a text that outlives the table
};

// Grows the table to style + 1 (new entries undefined) and stores the entry; the colour's
// alpha must not be 0 ("color.a != 0").
void FrameTextStyleDefine(uint32_t style, uint32_t fontIndex, uint32_t drawFlags, const uint32_t* color,
                          const char16_t* name);
// The first style whose name equals name ignoring case, or -1 ("textMlFontTag": name given).
int32_t FrameTextStyleFind(const char16_t* name);
// The entry of style, lowered to the last one and then to the nearest defined one below;
// without any style, the built-in {0, 0, 0xFFFFFFFF, null}.
const FrameTextStyle* FrameTextStyleGet(uint32_t style);
// The line height (frame units) of the style's font ("style != FRAME_TEXT_STYLE_DEFAULT").
float FrameTextStyleGetHeight(uint32_t style);
// The frame's style index and FRAME_MSG_TEXT_STYLE to it.
void FrameSetTextStyle(uint32_t frameId, uint32_t style);
uint32_t FrameGetTextStyle(uint32_t frameId);
float FrameGetFontHeight(uint32_t frameId);
