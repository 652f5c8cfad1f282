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

// A field of a packed appearance (the character client's).
uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t packed);
// A creature's tint word (bytes 0-2: hue, saturation, value, signed; byte 3: scale in
// hundredths) and its class's files (word 0 the model file, word 1 the skin texture file, 0
// for none); the character client's.
uint32_t CharCliCharacterGetTint(uint32_t agent);
const uint32_t* CharCliClassGetFiles(uint32_t classId);
// The current map's type (0: an outpost or town); the mission client's.
uint32_t MissionCliGetMap();
