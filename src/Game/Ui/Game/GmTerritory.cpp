/*
 * Decides from fixed tables which territories an account may play in and which languages a
 * territory offers.
 */
#include "Game/Ui/UiScreens.h"

// Territories 0 to 4 share one group of play; 5 and 6 each stand alone.

namespace {

constexpr int32_t GM_TERRITORY_INTERNATIONAL = -2;
constexpr int32_t GM_TERRITORIES = 7;
// Equal numbers mean compatible: 1 and 4 share group 0, while 5 and 6 differ.
constexpr uint32_t GM_TERRITORY_GROUPS[GM_TERRITORIES] = {0, 0, 0, 0, 0, 6, 7};
constexpr int32_t GM_TERRITORY_MULTILINGUAL = 2;
constexpr uint32_t GM_MULTILINGUAL_LANGUAGES[] = {0, 2, 3, 4, 5, 9, 10};

bool Known(int32_t territory) { return territory >= 0 && territory < GM_TERRITORIES; }

}  // namespace

bool GmTerritoryIsCompatible(int32_t account, int32_t territory) {
    if (!Known(account)) return false;
    // Tested before the table lookup, because -2 would fail Known and be refused.
    if (territory == GM_TERRITORY_INTERNATIONAL) return account <= 4;
    return Known(territory) && GM_TERRITORY_GROUPS[account] == GM_TERRITORY_GROUPS[territory];
}

uint32_t GmTerritoryGetLanguage(int32_t territory, uint32_t language) {
    // Language 0 is the fallback: in territory 2, language 9 is kept but 1 becomes 0.
    if (territory != GM_TERRITORY_MULTILINGUAL) return 0;
    for (uint32_t offered : GM_MULTILINGUAL_LANGUAGES)
        if (offered == language) return language;
    return 0;
}

const uint32_t* GmTerritoryGetLanguages(int32_t territory, uint32_t* count) {
    // Static, so the returned pointer stays valid; callers must not free it.
    static const uint32_t s_single[] = {0};
    if (territory == GM_TERRITORY_MULTILINGUAL) {
        *count = sizeof(GM_MULTILINGUAL_LANGUAGES) / sizeof(GM_MULTILINGUAL_LANGUAGES[0]);
        return GM_MULTILINGUAL_LANGUAGES;
    }
    *count = 1;
    return s_single;
}
