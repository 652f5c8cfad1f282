// The character texts, the appearance choices and menus, the weekly rotations and the
// country and region codes.
#include "Game/Const/ConstChar.h"

#include "Base/Rtl/Time.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// The properties with choices, by their row block in s_appearanceCount.
constexpr uint32_t APPEARANCE_ROWS[CHAR_APPEARANCES] = {0, 1, 2, 4, 4, 4, 4, 3};  // 4: no choices
constexpr uint32_t APPEARANCE_NONE = 4;

// Professions 7 to 10 exist in one chapter only.
constexpr uint32_t CHAR_FIRST_ONE_CHAPTER_PROFESSION = 7;

// A menu position of 32 or more counts as 0.
constexpr uint32_t MENU_INDEX_LIMIT = 32;

// The weekly rotations count whole weeks from 2001-06-04 15:00 UTC.
constexpr uint32_t WEEKLY_ORIGIN_MINUTES = 222660;  // since 2001-01-01 UTC
// 7 * 24 * 60. The origin above is 154 days and 15 hours: 154 * 1440 + 900 = 222660.
constexpr uint32_t MINUTES_PER_WEEK = 10080;

// The four-character codes of no team, as their bytes read little-endian.
constexpr uint32_t CODE_CNON = 'c' | 'n' << 8 | 'o' << 16 | 'n' << 24;
constexpr uint32_t CODE_NNON = 'n' | 'n' << 8 | 'o' << 16 | 'n' << 24;

// Menus are indexed by the profession itself, so row 0 exists only to keep the numbering and is
// refused here.
const ConstCharMenu& ConstCharMenuOf(const ConstCharMenu* menus, uint32_t profession) {
    ASSERT(profession);
    ASSERT(profession < CHAR_PROFESSIONS);
    return menus[profession];
}

const ConstCharMenu& ConstCharMenuP2(uint32_t profession, uint32_t sex) {
    ASSERT(sex <= 1);
    // The table holds one block of 11 menus per sex, sex 0 first: sex 1 with profession 3 is row 1
    // * 11 + 3 = 14.
    return ConstCharMenuOf(s_menuP2 + sex * CHAR_PROFESSIONS, profession);
}

void ConstCharMenuToValue(const ConstCharMenu& menu, uint32_t menuIndex, uint32_t* value, uint32_t* chapter) {
    // The limit is applied before the menu's length. In a menu of 20 entries, position 40 becomes
    // 0 and gives entry 0, while position 25 stays 25 and is past the end.
    if (menuIndex >= MENU_INDEX_LIMIT) menuIndex = 0;
    if (menuIndex >= menu.length) {
        *value = menuIndex;
        // *chapter keeps what the caller stored, so it must hold a meaningful chapter before the
        // call.
        return;
    }
    *value = menu.entries[menuIndex].value;
    *chapter = menu.entries[menuIndex].chapter;
}

uint32_t ConstCharValueToMenu(const ConstCharMenu& menu, uint32_t value, uint32_t chapter) {
    // Chapter 0 comes first in each menu with its values in order, so no lookup is needed, and the
    // value is returned without a range check.
    if (!chapter) return value;
    ASSERT(chapter < CHAR_APPEARANCE_CHAPTERS);
    ASSERT(value < CHAR_MENU_VALUES);
    // The inverse has rows for chapters 1 and 2 only, hence the - 1.
    return menu.inverse[chapter - 1][value];
}

uint32_t ConstCharWeekly(const uint32_t* values, uint32_t count) {
    // Division drops the part week, and the remainder then wraps the week number around the table.
    // At minute 242820, 20160 minutes have passed, which is week 2; a table of 2 values would be
    // back at entry 0.
    return values[(TimeGetMinutes() - WEEKLY_ORIGIN_MINUTES) / MINUTES_PER_WEEK % count];
}

}  // namespace

// CONST_ROW gives the address of a row, and the rows of these tables are single numbers, hence the
// dereference here and in the accessors below.
uint32_t ConstCharGetProfessionName(uint32_t profession) { return *CONST_ROW(s_charProfession, profession); }
uint32_t ConstCharGetProfessionAbbrev(uint32_t profession) { return *CONST_ROW(s_charProfessionAbbrev, profession); }
uint32_t ConstCharGetProfessionDesc(uint32_t profession) { return *CONST_ROW(s_charProfessionDesc, profession); }
uint32_t ConstCharGetProfessionChapter(uint32_t profession) { return *CONST_ROW(s_profChapter, profession); }
uint32_t ConstCharGetFactionName(uint32_t faction) { return *CONST_ROW(s_charFaction, faction); }
uint32_t ConstCharGetConditionName(uint32_t condition) { return *CONST_ROW(s_charCondition, condition); }
uint32_t ConstCharGetDamageName(uint32_t damage) { return *CONST_ROW(s_charDamage, damage); }
uint32_t ConstCharGetDamageAdjective(uint32_t damage) { return *CONST_ROW(s_charDamageAdjective, damage); }
uint32_t ConstCharGetKindName(uint32_t kind) { return *CONST_ROW(s_charKind, kind); }
uint32_t ConstCharGetKindSlayingName(uint32_t kind) { return *CONST_ROW(s_charKindSlaying, kind); }

uint32_t ConstCharGetMissionMedalName(uint32_t missionMedal) {
    // Medal 0 has a row, so the bound alone would let it through.
    ASSERT(missionMedal != CHAR_MISSION_MEDAL_NONE);
    ASSERT(missionMedal < arrsize(s_charMissionMedal));
    return s_charMissionMedal[missionMedal];
}

uint32_t ConstCharGetMercenaryHeroId(uint32_t entry) {
    constexpr uint32_t FIRST_MERCENARY_HERO = 28;
    ASSERT_TEXT(entry < CHAR_MERCENARY_HEROES, "id < 8");
    // Entries 0 to 7 give heroes 28 to 35, a consecutive run within the hero table.
    return FIRST_MERCENARY_HERO + entry;
}

bool ConstCharIsCodeNon(uint32_t code) { return code == CODE_CNON || code == CODE_NNON; }

uint32_t ConstCharGetAppearanceCount(uint32_t appearance, uint32_t chapter, uint32_t profession, uint32_t sex) {
    ASSERT(appearance < CHAR_APPEARANCES);
    ASSERT(chapter < 3);
    ASSERT(profession);
    ASSERT(profession < CHAR_PROFESSIONS);
    ASSERT(sex <= 1);
    uint32_t block = APPEARANCE_ROWS[appearance];
    // Must come before the table is read: block 4 would start at row 24, after the last block's
    // rows.
    if (block == APPEARANCE_NONE) return 0;
    // Rows run by block, then chapter, then sex. Property 7 uses block 3, so with chapter 2 and
    // sex 1 it reads row (3 * 3 + 2) * 2 + 1 = 23. Profession 0 has no column, so profession 10 is
    // column 9.
    return s_appearanceCount[(block * 3 + chapter) * 2 + sex][profession - 1];
}

uint32_t ConstCharGetMenuLengthP1(uint32_t profession) { return ConstCharMenuOf(s_menuP1, profession).length; }
uint32_t ConstCharGetMenuLengthP2(uint32_t profession, uint32_t sex) { return ConstCharMenuP2(profession, sex).length; }
uint32_t ConstCharGetMenuLengthP7(uint32_t profession) { return ConstCharMenuOf(s_menuP7, profession).length; }

void ConstCharMenuToValueP1(uint32_t menuIndex, uint32_t profession, uint32_t* value, uint32_t* chapter) {
    const ConstCharMenu& menu = ConstCharMenuOf(s_menuP1, profession);
    // The professions of one chapter offer every value of it, whatever the position.
    if (profession >= CHAR_FIRST_ONE_CHAPTER_PROFESSION) {
        *value = menuIndex >= MENU_INDEX_LIMIT ? 0 : menuIndex;
        *chapter = menu.entries[0].chapter;
        // The menu's length is not consulted on this path, and *chapter is set for every position,
        // unlike in the shared conversion.
        return;
    }
    ConstCharMenuToValue(menu, menuIndex, value, chapter);
}

void ConstCharMenuToValueP2(uint32_t menuIndex, uint32_t profession, uint32_t* value, uint32_t* chapter, uint32_t sex) {
    ConstCharMenuToValue(ConstCharMenuP2(profession, sex), menuIndex, value, chapter);
}

void ConstCharMenuToValueP7(uint32_t menuIndex, uint32_t profession, uint32_t* value, uint32_t* chapter) {
    ConstCharMenuToValue(ConstCharMenuOf(s_menuP7, profession), menuIndex, value, chapter);
}

uint32_t ConstCharValueToMenuP1(uint32_t value, uint32_t chapter, uint32_t profession) {
    // The one-chapter professions have no shortcut in this direction: for a chapter other than 0
    // they use the inverse table like the rest.
    return ConstCharValueToMenu(ConstCharMenuOf(s_menuP1, profession), value, chapter);
}

// Each sex has its own menu, so a position converts back correctly only with the sex it was made
// for.
uint32_t ConstCharValueToMenuP2(uint32_t value, uint32_t chapter, uint32_t profession, uint32_t sex) {
    return ConstCharValueToMenu(ConstCharMenuP2(profession, sex), value, chapter);
}

uint32_t ConstCharValueToMenuP7(uint32_t value, uint32_t chapter, uint32_t profession) {
    return ConstCharValueToMenu(ConstCharMenuOf(s_menuP7, profession), value, chapter);
}

// Both rotations turn over at the same minute, but each wraps at the length of its own table.
uint32_t ConstCharGetWeeklyValueA() { return ConstCharWeekly(s_weeklyA, arrsize(s_weeklyA)); }
uint32_t ConstCharGetWeeklyValueB() { return ConstCharWeekly(s_weeklyB, arrsize(s_weeklyB)); }

// An index past the end gives null here and in the three accessors below, where the text accessors
// above would assert.
const char16_t* ConstCountryGetCode(uint32_t index) { return index < CONST_COUNTRIES ? s_countryCode[index] : nullptr; }
const char16_t* ConstCountryGetName(uint32_t index) {
    // The table holds text ids, which TextCode turns into coded text. The bound is tested first,
    // so no id is read from beyond the table.
    return index < CONST_COUNTRIES ? TextCode(s_countryName[index]) : nullptr;
}
const char16_t* ConstRegionGetCode(uint32_t index) { return index < CONST_REGIONS ? s_regionCode[index] : nullptr; }
const char16_t* ConstRegionGetName(uint32_t index) {
    return index < CONST_REGIONS ? TextCode(s_regionName[index]) : nullptr;
}

uint32_t ConstStoreGetRegion(uint32_t territory, uint32_t language) {
    constexpr uint32_t STORE_TERRITORY_REGIONAL = 2, STORE_REGION_SINGLE = 1, STORE_REGION_OTHER_LANGUAGE = 2;
    // The territory decides first; outside the regional one the language is never looked at.
    if (territory != STORE_TERRITORY_REGIONAL) return STORE_REGION_SINGLE;
    // The table covers languages 0 to 5, so language 6 in territory 2 gives region 2.
    return language < CONST_STORE_LANGUAGES ? s_storeRegionOfLanguage[language] : STORE_REGION_OTHER_LANGUAGE;
}
