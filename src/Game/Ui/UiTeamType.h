// The texts of the team types: a guild record's code, a party's team. Any thread.
#pragma once

#include <cstdint>

// The text id naming the team type; 100298 (no text) for a type without one.
uint32_t UiGetTeamTypeText(int32_t teamType);
