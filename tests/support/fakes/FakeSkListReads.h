// Knobs for what the skill list context reads of the character and mission clients
// (FakeSkListReads.cpp, linked in place of GmCtlSkListContextReads.cpp).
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
};
extern FakeSkListKnobs g_fakeSkList;
void FakeSkListReset();
