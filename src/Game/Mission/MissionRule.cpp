// The game types of mission kinds and the small mission rules.
#include "Game/Mission/MissionRule.h"

#include "Base/Rtl/Err.h"

namespace {

struct GameTypeRow {
    uint32_t gameType;
    uint32_t column;  // 1: the rows of flag 0; 0: those of any other flag
    uint32_t kind;
};

// Searched in this order; the first match wins.
constexpr GameTypeRow GAME_TYPE_ROWS[] = {
    {5, 1, 1},   {5, 1, 0},  {5, 1, 6},  {5, 1, 7},  {5, 1, 15}, {15, 1, 19}, {0, 1, 13}, {3, 1, 5},
    {3, 1, 8},   {3, 1, 9},  {3, 1, 10}, {3, 1, 11}, {2, 1, 4},  {7, 1, 12},  {16, 0, 20}, {6, 0, 16},
    {6, 0, 1},   {6, 0, 0},  {6, 0, 6},  {6, 0, 7},  {4, 0, 5},  {4, 0, 8},   {4, 0, 9},   {4, 0, 11},
    {1, 0, 2},   {1, 0, 14}, {1, 0, 18}, {10, 0, 3}, {8, 0, 12},
};
// Adding or dropping a row stops the build until this count is changed with it.
static_assert(arrsize(GAME_TYPE_ROWS) == 29, "the game-type table's rows");

constexpr uint32_t MISSION_KIND_ALWAYS = 4;
constexpr uint32_t MISSION_KIND_GAME_MAP = 6;
constexpr int32_t TERRITORY_ALWAYS = -2;
constexpr uint32_t MAP_TYPE_GAME = 1;
constexpr uint32_t MISSION_FLAG_RESTRICTED = 0x40000;

}  // namespace

// Scans for the first row matching both column and kind. Kind 12 gives 7 with flag 0 and 8 with
// any other flag; kind 4 with a nonzero flag has no row and gives GAME_TYPES, which callers must
// treat as no type.
uint32_t MissionRuleGetGameType(uint32_t flag, uint32_t kind) {
    // Inverted: flag 0 selects column 1, and any nonzero flag selects column 0.
    uint32_t column = flag ? 0 : 1;
    for (const GameTypeRow& row : GAME_TYPE_ROWS)
        if (row.column == column && row.kind == kind) return row.gameType;
    return GAME_TYPES;
}

bool MissionRuleIsChapterFive(uint32_t chapter) { return chapter == 5; }

// Kind 4 and territory -2 pass whatever the map type. Kind 6 passes on map type 1 with no flags
// set, but fails on map type 2.
bool MissionRuleTestMap(int32_t territory, uint32_t mapType, uint32_t kind, uint32_t missionFlags) {
    return kind == MISSION_KIND_ALWAYS || territory == TERRITORY_ALWAYS ||
           (mapType == MAP_TYPE_GAME && ((missionFlags & MISSION_FLAG_RESTRICTED) || kind == MISSION_KIND_GAME_MAP));
}

bool MissionRuleIsTerritorySpecial(int32_t territory) { return territory == 5 || territory == 6; }
