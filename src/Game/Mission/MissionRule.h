// Rules of the shared mission module on a mission's row of the mission client data: the
// game type that serves a mission kind, and tests on chapter, territory and map. No state;
// any thread.
#pragma once

#include <cstdint>

constexpr uint32_t GAME_TYPES = 17;  // as a game type: none

// The game type of a mission kind, from the column of flag 0 or that of any other flag;
// GAME_TYPES when the column has none for the kind.
uint32_t MissionRuleGetGameType(uint32_t flag, uint32_t kind);
bool MissionRuleIsChapterFive(uint32_t chapter);
// Kind 4, territory -2, or a game map (map type 1) whose mission restricts skills (flag
// 0x40000) or is of kind 6.
bool MissionRuleTestMap(int32_t territory, uint32_t mapType, uint32_t kind, uint32_t missionFlags);
// Territories 5 and 6.
bool MissionRuleIsTerritorySpecial(int32_t territory);
