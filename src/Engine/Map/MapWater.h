// The water surface of a map. Only what the map record needs exists so far: a surface is
// made or taken from its chunk (which bloating copies); it draws nothing. Game thread.
#pragma once

#include <cstdint>

struct MapWaterSurface;

MapWaterSurface* MapWaterCreate();  // never null
// Null for a chunk it cannot use.
MapWaterSurface* MapWaterLoad(uint32_t bytes, const void* data, const char16_t* deps);
void MapWaterDestroy(MapWaterSurface* water);

struct MapWaterSurface {
    float level;  // the water level; 0 until the chunk is read
};
