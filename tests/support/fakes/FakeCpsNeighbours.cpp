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
