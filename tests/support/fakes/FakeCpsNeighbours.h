// Fakes of what the composites read from the character, item and mission clients: item data
// by id from a table the test fills (an id missing from it is a test fault), the server's
// "CostumeRefreshFix" value, and one character's record flags and composite part ids (any
// agent id is that character).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Game/Item/ItemData.h"

struct FakeCpsNeighbourKnobs {
    std::map<uint32_t, ItemCliData> items;
    uint32_t costumeRefreshFix = 1;
    uint32_t characterRecord[8] = {};
    std::vector<uint32_t> compositeIds;
};

extern FakeCpsNeighbourKnobs g_fakeCpsNeighbours;
