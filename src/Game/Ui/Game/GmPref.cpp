#include "Base/Rtl/Err.h"
#include "Game/Ui/UiScreens.h"

// The game view's mapped value preferences: the stored code of each value the game windows
// use (party sort, skill rarity filter, skill sort method, skill view mode, pregame scene).

namespace {

constexpr PrMapping GM_MAP_PARTY_SORT[] = {{1, 0}, {0, 1}};
constexpr PrMapping GM_MAP_SKILL_RARITY[] = {{2, 2}, {0, 0}, {1, 1}};
constexpr PrMapping GM_MAP_SKILL_SORT[] = {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};
constexpr PrMapping GM_MAP_SKILL_VIEW[] = {{2, 2}, {0, 0}, {1, 1}};
constexpr PrMapping GM_MAP_PREGAME_SCENE[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};

struct GmPrefTable {
    uint32_t pref;
    const PrMapping* rows;
    uint32_t count;
};
#define GM_PREF_TABLE(pref, table) \
    { pref, table, (uint32_t)arrsize(table) }
constexpr GmPrefTable GM_PREF_TABLES[] = {
    GM_PREF_TABLE(0, GM_MAP_PARTY_SORT),  GM_PREF_TABLE(16, GM_MAP_SKILL_RARITY),  GM_PREF_TABLE(17, GM_MAP_SKILL_SORT),
    GM_PREF_TABLE(18, GM_MAP_SKILL_VIEW), GM_PREF_TABLE(43, GM_MAP_PREGAME_SCENE),
};
#undef GM_PREF_TABLE

}  // namespace

void GmPrefValueTable(uint32_t pref, const PrMapping** table, uint32_t* rows) {
    *table = nullptr;
    *rows = 0;
    for (const GmPrefTable& t : GM_PREF_TABLES) {
        if (t.pref != pref) continue;
        *table = t.rows;
        *rows = t.count;
        return;
    }
}
