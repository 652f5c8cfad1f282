// The named value a feature switch reads. The mission client (Game/Mission/Cli) keeps the
// values the game server sends and defines this lookup; it is declared here because the
// mission client sits above the network client, whose switches ask it.
#pragma once

#include <cstdint>

// The server's value under `name` tested for non-zero, or `defaultValue` (0 or 1) when the
// server sent none by that name. Game thread.
uint32_t MissionCliGetFeatureFlag(const char* name, uint32_t defaultValue);
