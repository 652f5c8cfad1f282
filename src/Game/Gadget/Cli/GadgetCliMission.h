// What the gadget client asks of the mission client, which sits above it: the loaded map's
// type and the teams of a competitive game. Defined by Game/Mission/Cli (MissionCli.h
// declares them as well).
#pragma once

#include <cstdint>

uint32_t MissionCliGetMap();
bool MissionCliValidateTeam(uint32_t teamToken);
uint32_t MissionCliFindTeamParty(uint32_t teamToken, uint32_t n);
uint32_t MissionCliGetPartyTeamColor(uint32_t partyId);
// The guild cape of a party shown with its team (7 words), or null.
const uint32_t* MissionCliGetPartyGuildCape(uint32_t partyId);
