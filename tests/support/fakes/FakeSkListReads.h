// Knobs for what the skill list context and the skill list read of the character and mission
// clients (FakeSkListReads.cpp, linked in place of GmCtlSkListContextReads.cpp and
// GmCtlSkListReads.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

struct FakeSkListKnobs {
    uint32_t controlled = 0;
    uint32_t player = 0;
    std::map<uint32_t, uint32_t> heroIndex;            // agent -> hero index
    std::vector<uint32_t> heroes;                      // active heroes' agents, in order
    std::set<std::pair<uint32_t, uint32_t>> points;   // {agent, attribute} with points
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> professions;  // agent -> {primary, secondary}
    bool sealedDeck = false;                           // the current mission is a sealed-deck one
};
extern FakeSkListKnobs g_fakeSkList;
void FakeSkListReset();
