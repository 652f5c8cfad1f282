/*
 * Turns a signed amount into glyph indices, texture cells, a sheet file and a model size. The
 * functions share no changing state and can be called in any order.
 */
#include "Game/Ui/Game/AgentText/AtNumber.h"

#include "Base/Rtl/Err.h"

namespace {

constexpr float GLYPH_CELL = 0.25f;
constexpr uint32_t SHEET_COLUMNS = 4;
// Healing (kind 0 above 0), kind 2, damage taken from a foe or from nowhere (allegiance 3),
// damage from anyone else, every other kind.
enum : uint32_t { SHEET_GAIN, SHEET_KIND_2, SHEET_LOSS_ENEMY, SHEET_LOSS_OTHER, SHEET_OTHER };
constexpr uint32_t ALLEGIANCE_ENEMY = 3;

}  // namespace

// Indexed by the SHEET_ values, so the order must match that enum.
const uint32_t AT_NUMBER_SHEET_FILES[AT_NUMBER_SHEETS] = {265565, 265566, 265567, 265568, 265569};

uint32_t AtNumberGlyphs(int32_t value, uint8_t out[AT_NUMBER_MAX_CHARS]) {
    if (!value) {
        out[0] = 0;
        return 1;
    }
    // Taken in unsigned arithmetic: negating -2^31 as a signed value overflows.
    const uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    // The count includes the sign and stops at 6, so -1234567 yields the minus and 3 4 5 6 7.
    const uint32_t count = magnitude <= 9 ? 2 : magnitude < 100 ? 3 : magnitude < 1000 ? 4 : magnitude < 10000 ? 5 : 6;
    out[0] = (uint8_t)(value < 0 ? AT_NUMBER_GLYPH_MINUS : AT_NUMBER_GLYPH_PLUS);
    uint32_t rest = magnitude;
    // Stops at 1 because slot 0 holds the sign.
    for (uint32_t i = count - 1; i >= 1; --i) {
        out[i] = (uint8_t)(rest % 10);
        rest /= 10;
    }
    return count;
}

// Glyph 11 is column 3, row 2: {0.75, 0.5, 1.0, 0.75}.
void AtNumberGlyphCell(uint32_t glyph, float out[4]) {
    ASSERT_TEXT(glyph < FLOATER_CHARACTERS, "floaterIndex < FLOATER_CHARACTERS");
    out[0] = (float)(glyph % SHEET_COLUMNS) * GLYPH_CELL;
    out[1] = (float)(glyph / SHEET_COLUMNS) * GLYPH_CELL;
    out[2] = out[0] + GLYPH_CELL;
    out[3] = out[1] + GLYPH_CELL;
}

uint32_t AtNumberSheet(uint32_t kind, int32_t value, uint32_t sourceAllegiance) {
    if (kind == 2) return AT_NUMBER_SHEET_FILES[SHEET_KIND_2];
    if (kind != 0) return AT_NUMBER_SHEET_FILES[SHEET_OTHER];
    if (value > 0) return AT_NUMBER_SHEET_FILES[SHEET_GAIN];
    // Reached by kind 0 with a value of zero or below.
    const bool enemy = !sourceAllegiance || sourceAllegiance == ALLEGIANCE_ENEMY;
    return AT_NUMBER_SHEET_FILES[enemy ? SHEET_LOSS_ENEMY : SHEET_LOSS_OTHER];
}

// Font scale 2, floater scale 50 and distance 1000 give 0.5 x 1.1 x 1.0 = 0.55.
float AtFloatSizeFactor(float fontScale, uint32_t floaterScale, bool hasAgent, float distance) {
    float font = fontScale > 0.0f ? 1.0f / fontScale : 1.0f;
    if (font > 1.0f) font = 1.0f;
    float factor = font * ((float)floaterScale / 100.0f * 0.8f + 0.7f);
    if (hasAgent) factor *= 1.1f - distance * distance / 3000000.0f * 0.3f;
    return factor < 0.5f ? 0.5f : factor;
}
