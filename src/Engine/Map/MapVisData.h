// The visibility heights a map may carry to refine its horizon test. Only what the map
// record needs exists so far: the chunk is taken and kept unread. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Map/Services/MsMap.h"

struct MapVisData;

// Null when the chunk carries nothing usable; the map loads either way.
MapVisData* VisDataLoad(const MapParams* params, uint32_t bytes, const void* data);
void VisDataFree(MapVisData* visData);

struct MapVisData {
    uint32_t bytes;  // size of the chunk it was given
};
