#include "Base/Rtl/Err.h"
#include "Game/Ui/Ui.h"

// The tables that map the stored codes of some value preferences to the values the game
// uses. Constant data only: the preferences read them without the rest of the UI root.

namespace {

// The stored codes of the mapped value preferences, as the game screens and the login
// screen define them: party sort, skill rarity filter, skill sort method, skill view mode,
// last login method, pregame scene.
constexpr PrMapping UI_MAP_PARTY_SORT[] = {{1, 0}, {0, 1}};
constexpr PrMapping UI_MAP_SKILL_RARITY[] = {{2, 2}, {0, 0}, {1, 1}};
constexpr PrMapping UI_MAP_SKILL_SORT[] = {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};
constexpr PrMapping UI_MAP_SKILL_VIEW[] = {{2, 2}, {0, 0}, {1, 1}};
constexpr PrMapping UI_MAP_LOGIN_METHOD[] = {{0, 0}, {1, 1}, {2, 2}};
constexpr PrMapping UI_MAP_PREGAME_SCENE[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};

struct UiPrefMappingTable {
    uint32_t pref;
    const PrMapping* rows;
    uint32_t count;
};
#define UI_PREF_MAPPING(pref, table) \
    { pref, table, (uint32_t)arrsize(table) }
constexpr UiPrefMappingTable UI_PREF_MAPPINGS[] = {
    UI_PREF_MAPPING(0, UI_MAP_PARTY_SORT),    UI_PREF_MAPPING(16, UI_MAP_SKILL_RARITY),
    UI_PREF_MAPPING(17, UI_MAP_SKILL_SORT),   UI_PREF_MAPPING(18, UI_MAP_SKILL_VIEW),
    UI_PREF_MAPPING(42, UI_MAP_LOGIN_METHOD), UI_PREF_MAPPING(43, UI_MAP_PREGAME_SCENE),
};
#undef UI_PREF_MAPPING

}  // namespace

void UiGetPrefMapping(uint32_t pref, const PrMapping** table, uint32_t* rows) {
    *table = nullptr;
    *rows = 0;
    for (const UiPrefMappingTable& t : UI_PREF_MAPPINGS) {
        if (t.pref != pref) continue;
        *table = t.rows;
        *rows = t.count;
        return;
    }
}
