// Knobs for what the feat board reads of the clients below it and the page requests it makes
// (FakeFeatReads.cpp, linked in place of GmFeatReads.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/Mission/Cli/MissionCli.h"

struct FakeFeatKnobs {
    std::map<std::pair<uint32_t, uint32_t>, std::vector<MissionCliFeatEntry>> pages;  // {board, page}
    uint32_t missionNameText = 100298;
    std::map<uint32_t, std::u16string> agentNames;  // ReadAgentName (null otherwise)
    std::vector<std::string> requests;              // "board/page"
};
extern FakeFeatKnobs g_fakeFeat;

void FakeFeatReset();
