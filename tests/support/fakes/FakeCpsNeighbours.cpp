#include "FakeCpsNeighbours.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Game/Composite/CpsNeighbours.h"

FakeCpsNeighbourKnobs g_fakeCpsNeighbours;

const ItemCliData* ItemCliGetData(uint32_t itemId) {
    auto it = g_fakeCpsNeighbours.items.find(itemId);
    ASSERT_TEXT(it != g_fakeCpsNeighbours.items.end(), "fake item data");
    return &it->second;
}

uint32_t MissionCliGetFeatureValue(const char* name, uint32_t defaultValue) {
    return std::strcmp(name, "CostumeRefreshFix") ? defaultValue : g_fakeCpsNeighbours.costumeRefreshFix;
}

const uint32_t* CharCliCharacterGetRecord(uint32_t) { return g_fakeCpsNeighbours.characterRecord; }

uint32_t CharCliCharacterEnumCompositeData(uint32_t, uint32_t* cursor, uint32_t* compositeId) {
    if (*cursor >= g_fakeCpsNeighbours.compositeIds.size()) return 0;
    *compositeId = g_fakeCpsNeighbours.compositeIds[(*cursor)++];
    return 1;
}
