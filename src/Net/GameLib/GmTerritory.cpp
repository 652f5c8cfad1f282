/*
 * Answers territory questions from constant tables: two territories share districts when their
 * group numbers match, and a language list is chosen by kind.
 */
#include "Net/GameLib/GmTerritory.h"

#include "Base/Rtl/Err.h"

namespace {

constexpr int32_t TERRITORY_MULTI_LANGUAGE = 2;
// The district group of territories 0 to 6.
constexpr uint32_t TERRITORY_GROUPS[] = {0, 0, 0, 0, 0, 6, 7};
constexpr uint32_t MULTI_LANGUAGES[] = {0, 2, 3, 4, 5, 9, 10};
constexpr uint32_t ENGLISH_ONLY[] = {0};

}  // namespace

bool GmTerritoriesShareDistricts(int32_t a, int32_t b) {
    // The cast turns negative values into large ones, so one comparison rejects both ends; an
    // international a (-2) gives false.
    if ((uint32_t)a >= arrsize(TERRITORY_GROUPS)) return false;
    // Tested before b's range check, which would refuse -2.
    if (b == TERRITORY_INTERNATIONAL) return TERRITORY_GROUPS[a] == 0;
    if ((uint32_t)b >= arrsize(TERRITORY_GROUPS)) return false;
    return TERRITORY_GROUPS[a] == TERRITORY_GROUPS[b];
}

const uint32_t* GmTerritoryDistrictLanguages(int32_t kind, uint32_t* count) {
    ASSERT(count);
    if (kind == TERRITORY_MULTI_LANGUAGE) {
        *count = arrsize(MULTI_LANGUAGES);
        return MULTI_LANGUAGES;
    }
    *count = arrsize(ENGLISH_ONLY);
    return ENGLISH_ONLY;
}

uint32_t GmTerritoryDistrictLanguage(int32_t kind, uint32_t language) {
    uint32_t count;
    const uint32_t* languages = GmTerritoryDistrictLanguages(kind, &count);
    for (uint32_t i = 0; i < count; ++i)
        if (languages[i] == language) return language;
    // 0 is in both lists, so the fallback is always an offered language.
    return 0;
}
