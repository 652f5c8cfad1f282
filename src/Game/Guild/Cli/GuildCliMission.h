// What the guild client asks of the mission client, which sits above it: the local
// character's name. Defined by Game/Mission/Cli (MissionCli.h declares it as well).
#pragma once

const char16_t* MissionCliGetCharacterName();
