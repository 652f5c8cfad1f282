// The in-memory index of the composite data file, shared by its loader and its queries.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Game/Composite/Data/CpsData.h"

namespace ICpsData {

// Per race: for profession p and type t, the number of ids and the first one's index in the
// id pool. The index is 32 bits wide: a large file's pool outgrows 16.
struct RaceLists {
    uint16_t count[CPS_DATA_PROFESSIONS][CPS_DATA_TYPES];
    uint32_t start[CPS_DATA_PROFESSIONS][CPS_DATA_TYPES];
};

extern Array<RaceLists> s_type;
extern Array<uint16_t> s_idPool;
extern Array<CpsDataRecord> s_items;

void Free();
bool ParseIndex(const void* data, uint32_t bytes);

}  // namespace ICpsData
