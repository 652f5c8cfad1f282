// What the character client asks of the mission client (Game/Mission/Cli). The mission
// client defines these; they are declared here because it sits above the character client,
// whose reset it calls at the end of every instance.
#pragma once

#include <cstdint>

// The local player's player id in the instance, 0 while the server named none.
uint32_t MissionCliGetPlayerId();
