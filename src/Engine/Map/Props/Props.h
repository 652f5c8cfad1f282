// The placed props of a map. Only what the map record needs exists so far: a set is made
// empty or from its chunk and bloating keeps the chunk as it came. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Services/MsMap.h"

struct MsProgress;

// Create never fails. Import (fromBloat 1 when building from freshly bloated bytes): null
// for a chunk it cannot use. Bloat appends nothing and succeeds (the map copies the chunk).
PropsSet* PropsCreate(const MapParams* params);
PropsSet* PropsImport(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps,
                      uint32_t fromBloat);
bool PropsBloat(uint32_t bytes, const void* data, const char16_t* deps, MsProgress* progress, Array<uint8_t>* out);
void PropsDestroy(PropsSet* props);  // fatal: null ("props")

// Props the set holds; none so far.
uint32_t PropsGetCount(const PropsSet* props);

struct PropsSet {
    uint32_t count;
};
