// The fixed vocabulary about characters: texts of professions, factions, conditions, damage
// types, creature kinds and mission medals; the appearance menus of character creation
// (per property, profession, sex and chapter, both ways); the weekly rotation; the country
// and region codes of the account forms. Read only; any thread.
#pragma once

#include <cstdint>

constexpr uint32_t CHAR_PROFESSIONS = 11;  // 0 is none
constexpr uint32_t CHAR_APPEARANCES = 8;   // slots of the packed appearance word
constexpr uint32_t CHAR_APPEARANCE_SEXES = 2;
constexpr uint32_t CHAR_APPEARANCE_CHAPTERS = 3;  // a character's campaign of origin
constexpr uint32_t CHAR_FACTIONS = 4;
constexpr uint32_t CHAR_CONDITIONS = 9;
constexpr uint32_t CHAR_DAMAGE_TYPES = 14;  // as a type: none
constexpr uint32_t CHAR_KINDS = 12;
constexpr uint32_t CHAR_MISSION_MEDAL_NONE = 0;
constexpr uint32_t CHAR_MISSION_MEDALS = 4;
constexpr uint32_t CHAR_MERCENARY_HEROES = 8;
constexpr uint32_t CONST_COUNTRIES = 196;
constexpr uint32_t CONST_REGIONS = 61;
constexpr uint32_t CONST_STORE_LANGUAGES = 6;  // text languages with a row in the store's region table

// Text ids (and the chapter of a profession); an index out of range fails
// "index < arrsize(<table>)".
uint32_t ConstCharGetProfessionName(uint32_t profession);
uint32_t ConstCharGetProfessionAbbrev(uint32_t profession);
uint32_t ConstCharGetProfessionDesc(uint32_t profession);
uint32_t ConstCharGetProfessionChapter(uint32_t profession);  // 0, 2 or 3
uint32_t ConstCharGetFactionName(uint32_t faction);
uint32_t ConstCharGetConditionName(uint32_t condition);
uint32_t ConstCharGetDamageName(uint32_t damage);
uint32_t ConstCharGetDamageAdjective(uint32_t damage);
uint32_t ConstCharGetKindName(uint32_t kind);
uint32_t ConstCharGetKindSlayingName(uint32_t kind);
// Medal 1 to 3; CHAR_MISSION_MEDAL_NONE fails "missionMedal != CHAR_MISSION_MEDAL_NONE".
uint32_t ConstCharGetMissionMedalName(uint32_t missionMedal);
// The hero of a mercenary roster entry 0 to 7 (8 or more fails "id < 8").
uint32_t ConstCharGetMercenaryHeroId(uint32_t entry);
// Whether a four-character code is one of the two no-team codes ("cnon", "nnon").
bool ConstCharIsCodeNon(uint32_t code);

// How many choices character creation offers for an appearance property (0, 1, 2 and 7
// have choices; the others give 0), chapter, profession 1 to 10 and sex. Profession 0
// fails "profession"; the bounds fail "appearance < CHAR_APPEARANCES", "chapter < 3",
// "profession < CHAR_PROFESSIONS" and "sex <= 1".
uint32_t ConstCharGetAppearanceCount(uint32_t appearance, uint32_t chapter, uint32_t profession, uint32_t sex);

// The appearance menus of properties 1, 2 (by sex) and 7 for a profession 1 to 10: the
// chapter-0 values, a selection of the chapter-1 values, then the chapter-2 values. A menu
// position gives its {value, chapter}; a position past the menu gives {position, *chapter
// unchanged}; a position of 32 or more counts as 0. The inverse gives the menu position of
// a value offered in a chapter (a chapter-0 value is its own position).
uint32_t ConstCharGetMenuLengthP1(uint32_t profession);
uint32_t ConstCharGetMenuLengthP2(uint32_t profession, uint32_t sex);
uint32_t ConstCharGetMenuLengthP7(uint32_t profession);
void ConstCharMenuToValueP1(uint32_t menuIndex, uint32_t profession, uint32_t* value, uint32_t* chapter);
void ConstCharMenuToValueP2(uint32_t menuIndex, uint32_t profession, uint32_t* value, uint32_t* chapter, uint32_t sex);
void ConstCharMenuToValueP7(uint32_t menuIndex, uint32_t profession, uint32_t* value, uint32_t* chapter);
uint32_t ConstCharValueToMenuP1(uint32_t value, uint32_t chapter, uint32_t profession);
uint32_t ConstCharValueToMenuP2(uint32_t value, uint32_t chapter, uint32_t profession, uint32_t sex);
uint32_t ConstCharValueToMenuP7(uint32_t value, uint32_t chapter, uint32_t profession);

// This week's entry of the two weekly rotations: weeks count from 2001-06-04 15:00 UTC by
// the current context's clock.
uint32_t ConstCharGetWeeklyValueA();
uint32_t ConstCharGetWeeklyValueB();

// The country (index < CONST_COUNTRIES) and region (index < CONST_REGIONS) codes of the
// account forms: the two-letter code, and the name as coded text (scratch of the calling
// context); null beyond the bound.
const char16_t* ConstCountryGetCode(uint32_t index);
const char16_t* ConstCountryGetName(uint32_t index);
const char16_t* ConstRegionGetCode(uint32_t index);
const char16_t* ConstRegionGetName(uint32_t index);
// The store region of an account territory and a text language: 1 (the one price list)
// outside territory 2; within it one region per language that has a store of its own
// (French 3, German 5, Italian 4, Spanish 6) and 2 for every other language.
uint32_t ConstStoreGetRegion(uint32_t territory, uint32_t language);
