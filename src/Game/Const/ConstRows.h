// Row types of the generated tables that no other module sees: the constant module's own
// shapes of its data.
#pragma once

#include <cstdint>

#include "Game/Const/Const.h"
#include "Game/Const/ConstChar.h"

// One embedded text in every language variant, each in its language's code page.
struct ConstTxtEmb {
    uint32_t id;
    const char* texts[CONST_TXTEMB_VARIANTS];
};

// An appearance menu of one profession (and sex): {value, chapter} per menu position, and
// the inverse for chapters 1 and 2: the menu position of each value.
constexpr uint32_t CHAR_MENU_MAX = 32;
constexpr uint32_t CHAR_MENU_VALUES = 16;
constexpr uint32_t CHAR_MENU_P2_ROWS = CHAR_APPEARANCE_SEXES * CHAR_PROFESSIONS;  // sex * 11 + profession
struct ConstCharMenuEntry {
    uint8_t value;
    uint8_t chapter;
};
struct ConstCharMenu {
    uint32_t length;
    ConstCharMenuEntry entries[CHAR_MENU_MAX];
    uint8_t inverse[2][CHAR_MENU_VALUES];
};

struct ConstPresentationPair {
    uint32_t a;
    uint32_t b;
};

// The compact transforms of every dye colour on every material, material-major.
constexpr uint32_t ITEM_COLOR_MATERIAL_PAIRS = 14 * 50;

// The hair and skin transforms: sex 0's, then sex 1's.
constexpr uint32_t COLOR_HAIR_POOL = 2 * 243;
constexpr uint32_t COLOR_SKIN_POOL = 2 * 161;

// Team names: ids 1 to 7 and one for every id above.
constexpr uint32_t COLOR_TEAM_NAMES = 9;

// The composite layout lists: one per profession, sex and image slot.
constexpr uint32_t COMPOSITE_LISTS = 11 * 2 * 6;
