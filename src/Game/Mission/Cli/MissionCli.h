// The mission client's table of named settings that the game server sends. Game thread.
#pragma once

#include <cstdint>

// The value of the named setting, or `defaultValue` when the server sent none by that name.
uint32_t MissionCliGetFeatureValue(const char* name, uint32_t defaultValue);
// The same reduced to 0 or 1.
uint32_t MissionCliGetFeatureFlag(const char* name, uint32_t defaultValue);
