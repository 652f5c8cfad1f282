// The zones of a map: the ground cover and placed models that populate the terrain. Only
// what the map record needs exists so far: a zone set is made empty or from its chunk, the
// terrain and environment it populates are wired to it, and bloating keeps the chunk as it
// came. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Services/MsMap.h"

struct Environment;

// Create never fails. Load: null for a chunk it cannot use ("!bloatDataLength ||
// bloatData"). Bloat appends nothing and succeeds, so the map copies the chunk unchanged.
ZnZones* ZnCreate(const MapParams* params, uint32_t flags);
ZnZones* ZnLoad(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data, const char16_t* deps);
bool ZnBloat(MapBloatState* state, uint32_t flags, uint32_t bytes, const void* data, Array<uint8_t>* out);
void ZnFree(ZnZones* zones);  // fatal: null ("zones")

void ZnSetTerrain(ZnZones* zones, TrnTerrain* terrain);
void ZnSetEnvironment(ZnZones* zones, Environment* environment);

struct ZnZones {
    TrnTerrain* terrain;
    Environment* environment;
};
