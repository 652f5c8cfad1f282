// Fakes of what the composites read from the item and mission clients: item data by id from
// a table the test fills (an id missing from it is a test fault) and the server's
// "CostumeRefreshFix" value.
#pragma once

#include <cstdint>
#include <map>

#include "Game/Item/ItemData.h"

struct FakeCpsNeighbourKnobs {
    std::map<uint32_t, ItemCliData> items;
    uint32_t costumeRefreshFix = 1;
};

extern FakeCpsNeighbourKnobs g_fakeCpsNeighbours;
