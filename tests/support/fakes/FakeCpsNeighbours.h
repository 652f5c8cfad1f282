// Fakes of what the composites (and the preview figures over them) read from the character,
// item and mission clients: item data by id from a table the test fills (an id missing from
// it is a test fault; ItemCliValidate answers whether it is there), the appearance word's
// packing, the server's
// "CostumeRefreshFix" value, one character's record flags and composite part ids (any agent
// id is that character), and the map's environment cube.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Game/Item/ItemData.h"

struct FakeCpsNeighbourKnobs {
    std::map<uint32_t, ItemCliData> items;
    uint32_t costumeRefreshFix = 1;
    uint32_t characterRecord[8] = {};
    std::vector<uint32_t> compositeIds;
    uint32_t tint = 100u << 24;  // the character's tint word
    std::map<uint32_t, std::vector<uint32_t>> classFiles;  // class id -> model file, skin file
    uint32_t mapType = 0;
    HHandle environmentCube = nullptr;  // the map's cube (not owned); none without
};

// A packed appearance in the character client's layout (the height signed, -8..7).
uint32_t FakeCpsAppearance(uint32_t face, uint32_t hairColor, uint32_t hairStyle, uint32_t profession, uint32_t race,
                           int32_t height, uint32_t sex, uint32_t skinColor);

extern FakeCpsNeighbourKnobs g_fakeCpsNeighbours;
