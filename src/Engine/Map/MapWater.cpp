#include "Engine/Map/MapWater.h"

#include "Base/Rtl/Err.h"

MapWaterSurface* MapWaterCreate() { return new MapWaterSurface{}; }

MapWaterSurface* MapWaterLoad(uint32_t bytes, const void* data, const char16_t*) {
    ASSERT(!bytes || data);
    return new MapWaterSurface{};
}

void MapWaterDestroy(MapWaterSurface* water) { delete water; }

float MapWaterGetLevel(const MapWaterSurface* water) { return water ? water->level : 0.0f; }
void MapWaterRenderReflection(MapWaterSurface*, uint32_t, const HGrModel*) {}
void MapWaterAddModel(MapWaterSurface*, Array<HGrModel>*) {}
