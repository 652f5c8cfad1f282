// The water surface of a map. Only what the map record needs exists so far: a surface is
// made or taken from its chunk (which bloating copies); it draws nothing. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrModel.h"

struct MapWaterSurface;

MapWaterSurface* MapWaterCreate();  // never null
// Null for a chunk it cannot use.
MapWaterSurface* MapWaterLoad(uint32_t bytes, const void* data, const char16_t* deps);
void MapWaterDestroy(MapWaterSurface* water);

struct MapWaterSurface {
    float level;  // the water level; 0 until the chunk is read
};

// The level as an altitude; 0 until the chunk is read.
float MapWaterGetLevel(const MapWaterSurface* water);
// Draws the reflection target from the gathered models (nothing yet: no reflection target
// exists); the surface's model for the main pass (none yet).
void MapWaterRenderReflection(MapWaterSurface* water, uint32_t count, const HGrModel* models);
void MapWaterAddModel(MapWaterSurface* water, Array<HGrModel>* models);
