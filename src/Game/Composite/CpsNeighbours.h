// What the composites read from the game-state modules above them: an item's data and the
// server's named values. Defined by the item and mission clients; declared here because
// those modules sit above this one (the link-time edge is declared in src/CMakeLists.txt).
#pragma once

#include <cstdint>

#include "Game/Item/ItemData.h"

// An item's data record (fatal for an unknown item).
const ItemCliData* ItemCliGetData(uint32_t itemId);
// A value the server tunes, or the default when it sent none.
uint32_t MissionCliGetFeatureValue(const char* name, uint32_t defaultValue);
