// Bitmap fonts and text models. A font (HGrFont) is a list of character ranges; each range
// is either glyph data held in memory (the built-in font) or a font range file read on first
// use and released after five idle minutes. Measuring lays text out with the glyphs'
// spacing profiles; a text model is a model of textured quads whose pages are rendered once
// into shared 256 x 256 glyph sheets, so redrawing text costs no glyph work. Interactive
// thread only.
//
// Font range files come from outside: a file that is missing or whose glyph records do not
// fit it is logged once and its characters measure and draw as spaces.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/Img/ImgFormat.h"

HANDLE_TYPE(HGrFont);  // access key 'grfo'
constexpr uint32_t GR_FONT_KEY = HandleKey('g', 'r', 'f', 'o');

// Text flags of measuring (low 8 bits) and model building (low 16 bits).
constexpr uint32_t GR_FONT_TEXT_SPACING = 0x1;  // one more pixel between glyphs
// '_' marks the next character as the hotkey: the marker takes no space and is not drawn
// (a second '_' right after it is); the hotkey is underlined.
constexpr uint32_t GR_FONT_TEXT_HOTKEY = 0x2;
constexpr uint32_t GR_FONT_TEXT_STRIKE = 0x80;      // a line through the middle row
constexpr uint32_t GR_FONT_TEXT_UNDERLINE = 0x100;  // the whole text underlined

// A font without ranges. derive != 0: the ramp levels, spacing and space width all come from
// the glyphs; 0: fixed levels {0, 255, 255, 255}, derived spacing and space width. size is
// {widest glyph, line height} in glyph pixels.
HGrFont GrFontCreate(uint32_t derive, Coord2u size);
// The built-in font (characters 33 to 126, size {18, 21}), fixed levels.
HGrFont GrFontCreateDefault();
// Characters first to termChar - 1 come from a font range file (a path or an archive file
// id path), read when one of them is first looked up.
void GrFontAddRange(HGrFont font, uint32_t first, uint32_t termChar, const char16_t* fileName);
Coord2u GrFontGetSize(HGrFont font);
// How many of `length` characters (hotkey markers included) fit in maxWidth when the text is
// `height` units high, and how wide they are in those units. Either output may be null, not
// both. A zero character ends the text.
void GrFontMeasureText(HGrFont font, const char16_t* text, uint32_t length, float maxWidth, float height,
                       uint32_t flags, uint32_t* chars, float* width);

// A model of the text `height` units high with the bottom-left corner of its first line at
// origin {x, y, z}, cut to clip {x0, y0, x1, y1} (world y up: y0 is the bottom), in an ARGB colour
// (*colors) with the font's ramp. The caller closes the handle; the model does not need the
// font afterwards.
HGrModel GrFontBuildModel(HGrFont font, const char16_t* text, uint32_t length, float height, const float origin[3],
                          const float clip[4], const uint32_t* colors, uint32_t flags);

// Every font range file unused for five minutes gives its glyphs back; the next lookup reads
// it again.
void GrFontPurgeRanges();
// The per-frame step (the device's end of frame and destruction call it): the glyph page
// counter, the frequency detector and the font clock.
void GrFontUpdate();
