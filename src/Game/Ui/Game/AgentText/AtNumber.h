// What a rising number model is made of: its glyphs in the digit sheet, the sheet chosen by
// kind, sign and source, and the size factor of every rising model. Pure functions; any
// thread.
#pragma once

#include <cstdint>

// Glyphs 0 to 9 are the digits, 10 the minus and 11 the plus sign; a number shows at most
// the sign and its five lowest digits.
constexpr uint32_t FLOATER_CHARACTERS = 12;
constexpr uint32_t AT_NUMBER_GLYPH_MINUS = 10;
constexpr uint32_t AT_NUMBER_GLYPH_PLUS = 11;
constexpr uint32_t AT_NUMBER_MAX_CHARS = 6;

// The glyphs of value from the left (the sign first, then the digits from the most
// significant); returns how many (1 for 0, which shows the digit alone).
uint32_t AtNumberGlyphs(int32_t value, uint8_t out[AT_NUMBER_MAX_CHARS]);
// The texture cell of a glyph on its 4 x 4 sheet: {u0, v0, u1, v1}.
void AtNumberGlyphCell(uint32_t glyph, float out[4]);

// The digit sheets (archive file ids) and which one a number uses: sourceAllegiance is the
// source agent's, or 0 when the source has no valid view.
constexpr uint32_t AT_NUMBER_SHEETS = 5;
extern const uint32_t AT_NUMBER_SHEET_FILES[AT_NUMBER_SHEETS];
uint32_t AtNumberSheet(uint32_t kind, int32_t value, uint32_t sourceAllegiance);

// The size of a rising model: min(1 / fontScale, 1) x (floaterScale / 100 x 0.8 + 0.7),
// times (1.1 - d² / 3000000 x 0.3) when the agent has a view (d its camera distance); at
// least 0.5.
float AtFloatSizeFactor(float fontScale, uint32_t floaterScale, bool hasAgent, float distance);
