#include "Engine/Map/MapVisData.h"

MapVisData* VisDataLoad(const MapParams*, uint32_t bytes, const void* data) {
    if (!data || !bytes) return nullptr;
    return new MapVisData{bytes};
}

void VisDataFree(MapVisData* visData) { delete visData; }
