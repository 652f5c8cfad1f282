// The environment of a map (sky, clouds, fog, lights, water look, wind). Only what the map
// record needs exists so far: an environment is made from defaults or from its chunk
// (which bloating copies). Game thread.
#pragma once

#include <cstdint>

#include "Engine/Map/Services/MsMap.h"

struct Environment;
struct MapWaterSurface;

Environment* EnvCreate(const MapParams* params);  // never null
// Null for a chunk it cannot use.
Environment* EnvLoad(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps,
                     TrnTerrain* terrain, MapWaterSurface* water);
void EnvDestroy(Environment* environment);

struct Environment {
    uint32_t zoneRecords;  // none so far: only the global defaults
};
