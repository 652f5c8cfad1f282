// Knobs of the fake of the agent status control's reads (FakeGmAgentStatusReads.cpp): the
// stats, team and name colours by agent and the own party's players by their place.
#pragma once

#include <cstdint>
#include <map>

#include "Game/Ui/Game/GmAgentStatus.h"

struct FakeGmAgentStatusKnobs {
    std::map<uint32_t, GmAgentStatusStat> health, energy;  // absent: an empty stat
    std::map<uint32_t, uint32_t> teamColors, nameColors;
    std::map<uint32_t, uint32_t> partyIndex;  // player -> place in the own party
};

extern FakeGmAgentStatusKnobs g_fakeGmAgentStatus;
