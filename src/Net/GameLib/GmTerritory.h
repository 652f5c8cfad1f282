// Territories: which territories share districts, and which district languages a
// territory offers. Tables only: any thread.
#pragma once

#include <cstdint>

constexpr int32_t TERRITORY_INTERNATIONAL = -2;

// Whether an account of territory a may play in the districts of territory b: territories 0
// to 4 share their districts, 5 and 6 keep their own; the international territory is open
// to all but 5 and 6. False for a territory outside 0 to 6 (b: other than international).
bool GmTerritoriesShareDistricts(int32_t a, int32_t b);

// The district languages of a kind of territory: kind 2 offers English, French, German,
// Italian, Spanish, Polish and Russian (0, 2, 3, 4, 5, 9, 10), every other kind English
// alone. Fatal: a null count ("count").
const uint32_t* GmTerritoryDistrictLanguages(int32_t kind, uint32_t* count);
// The district language a (kind, language) pair resolves to: the language itself when the
// kind offers it, else English (0).
uint32_t GmTerritoryDistrictLanguage(int32_t kind, uint32_t language);
