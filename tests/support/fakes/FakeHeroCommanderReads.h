// Knobs for what the hero commander slots read of the party and character clients
// (FakeHeroCommanderReads.cpp, linked in place of GmHeroCommanderReads.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct FakeHeroCommanderKnobs {
    std::vector<uint32_t> heroes;         // the player's heroes in the party, in roster order
    std::map<uint32_t, uint32_t> agents;  // hero id -> agent
};
extern FakeHeroCommanderKnobs g_fakeHeroCommander;
void FakeHeroCommanderReset();
