#include "Game/Mission/Cli/MissionCli.h"

// No game server has sent a table of named settings yet: every name answers its default.

uint32_t MissionCliGetFeatureValue(const char*, uint32_t defaultValue) { return defaultValue; }

uint32_t MissionCliGetFeatureFlag(const char*, uint32_t defaultValue) { return defaultValue ? 1 : 0; }
