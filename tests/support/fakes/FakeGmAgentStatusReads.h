// Knobs of the fake of the agent status control's reads (FakeGmAgentStatusReads.cpp): the
// stats, team and name colours by agent, the own party's players by their place, the map's
// kind, observing and the controlled agent.
#pragma once

#include <cstdint>
#include <map>

#include "Game/Ui/Game/GmAgentStatus.h"

struct FakeGmAgentStatusKnobs {
    std::map<uint32_t, GmAgentStatusStat> health, energy;  // absent: an empty stat
    std::map<uint32_t, uint32_t> teamColors, nameColors;
    std::map<uint32_t, uint32_t> partyIndex;  // player -> place in the own party
    bool inOutpost = false;
    bool observing = false;
    uint32_t controlled = 0;
};

extern FakeGmAgentStatusKnobs g_fakeGmAgentStatus;
