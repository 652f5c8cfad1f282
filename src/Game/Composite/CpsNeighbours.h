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

// A character's class record (its flags at word CPS_CHAR_RECORD_FLAGS) and the composite
// part ids of an NPC character, one per call (1 while there are more); the character client's.
const uint32_t* CharCliCharacterGetRecord(uint32_t agent);
uint32_t CharCliCharacterEnumCompositeData(uint32_t agent, uint32_t* cursor, uint32_t* compositeId);
constexpr uint32_t CPS_CHAR_RECORD_FLAGS = 4;
