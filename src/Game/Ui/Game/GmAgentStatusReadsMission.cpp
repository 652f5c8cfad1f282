// What the agent status control reads of the mission and the character client, apart from the
// stat reads: the character client's header and the agent views' stat records name the same
// status constants, so one file cannot take both.
#include "Game/Char/Cli/CharCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmAgentStatus.h"

bool GmAgentStatusReadInOutpost() { return MissionCliGetMap() == MISSION_MAP_OUTPOST; }

bool GmAgentStatusReadObserving() { return MissionCliIsObserver(); }

uint32_t GmAgentStatusReadControlled() { return CharCliAgentGetControlled(); }
