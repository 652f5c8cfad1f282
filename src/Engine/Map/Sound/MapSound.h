// The ambient sound regions of a map. Only what the map record needs exists so far: a set
// is made empty or from its chunk (which bloating copies); it plays nothing. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Map/Services/MsMap.h"

struct Environment;
struct MapSoundSet;

MapSoundSet* MapSoundCreate(const MapParams* params, Environment* environment);  // never null
// Null for a chunk it cannot use.
MapSoundSet* MapSoundLoad(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps);
void MapSoundFree(MapSoundSet* sound);

struct MapSoundSet {
    uint32_t regions;  // none so far
};
