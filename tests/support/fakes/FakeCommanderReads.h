// Knobs for what the hero and pet commanders read of the clients, and a log of the orders
// they send (FakeCommanderReads.cpp, linked in place of GmCommanderReads.cpp):
// "AiMode(agent,mode)", "Lock(agent,target)", "DropHero(agent)", "Drop()".
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Ui/Game/GmCommanderReads.h"

struct FakeCommanderKnobs {
    uint32_t mapType = 1;  // a game map
    uint32_t controlled = 0, target = 0;
    std::map<uint32_t, IGmCommander::HeroState> heroes;  // by agent
    std::map<uint32_t, IGmCommander::PetState> pets;     // by agent
    std::map<uint32_t, uint32_t> bundles;                // agent -> bundle item
    std::set<uint32_t> characters, attackable;
    std::map<uint32_t, std::u16string> names;
    std::vector<std::string> sent;
};
extern FakeCommanderKnobs g_fakeCommander;
void FakeCommanderReset();
