// What the party client asks of the mission client, which sits above it: the tournaments the
// battle table names, the next-tournament notice it refreshes when the party's state changes,
// and the loaded mission. Defined by Game/Mission/Cli (MissionCli.h declares them as well).
#pragma once

#include <cstdint>

struct MissionCliTourn;

const MissionCliTourn* MissionCliTournGet(uint32_t index);
uint32_t MissionCliTicketGetValue(uint32_t key);
void MissionCliTournRefreshNotice();
uint32_t MissionCliGetMissionId();
