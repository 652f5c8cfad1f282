#include "Game/Mission/Cli/MissionCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct MissionCliContext {};

MissionCliContext* MissionCliCreate() { return new MissionCliContext; }

void MissionCliDestroy(MissionCliContext* context) { delete context; }

// No game server has sent a table of named settings yet: every name answers its default.

uint32_t MissionCliGetFeatureValue(const char*, uint32_t defaultValue) { return defaultValue; }

uint32_t MissionCliGetFeatureFlag(const char*, uint32_t defaultValue) { return defaultValue ? 1 : 0; }
