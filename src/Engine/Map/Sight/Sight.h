// The line-of-sight data of a map. Only what the map record needs exists so far: a set is
// made empty or from its chunk and bloating keeps the chunk as it came. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Services/MsMap.h"

struct MsProgress;
struct SightSet;

// Create never fails. Import: null for a chunk it cannot use ("bloatData ||
// !bloatDataLength"). Bloat appends nothing and succeeds (the map copies the chunk).
SightSet* SightCreate(const uint32_t navWords[4], const MapParams* params);
SightSet* SightImport(const uint32_t navWords[4], const MapParams* params, uint32_t bytes, const void* data);
bool SightBloat(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data, PropsSet* props,
                ZnZones* zones, MsProgress* progress, Array<uint8_t>* out);
void SightDestroy(SightSet* sight);

// Blocked: never so far, with the distance left as it was.
int SightLineTest(SightSet* sight, const float p[3], const float q[3], uint32_t flags, float* distance,
                  float maxDistance);

struct SightSet {
    uint32_t navWords[4];
};
