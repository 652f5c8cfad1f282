// Knobs of the fakes of what character creation asks of the item client
// (FakeCreateNeighbours.cpp): the provisional character's equipped items by item equipment
// slot (none: the player has no inventory of its own yet), the professions of the items whose
// details came (an item missing there is not detailed), and the player's own agent
// (CharCliIsOwnAgent; 0: none).
#pragma once

#include <cstdint>
#include <map>

struct FakeCreateKnobs {
    std::map<uint32_t, uint32_t> equipped;     // item equipment slot -> item id
    std::map<uint32_t, uint32_t> professions;  // item id -> its profession
    uint32_t ownAgent = 0;
};

extern FakeCreateKnobs g_fakeCreate;
