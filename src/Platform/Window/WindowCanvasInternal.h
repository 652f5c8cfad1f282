// What the canvas's files share: its font.
#pragma once

#include <cstdint>

namespace IWindowCanvas {

constexpr uint32_t CANVAS_FONT_FIRST = 0x20;  // the first glyph's character
constexpr uint32_t CANVAS_FONT_GLYPHS = 95;   // ' ' to '~'
constexpr uint32_t CANVAS_FONT_ROWS = 7;
constexpr uint32_t CANVAS_FONT_COLUMNS = 5;
extern const uint8_t CANVAS_FONT[CANVAS_FONT_GLYPHS][CANVAS_FONT_ROWS];

}  // namespace IWindowCanvas
