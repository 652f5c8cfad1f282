#include "Engine/Map/MapWater.h"

#include "Base/Rtl/Err.h"
#include "Engine/Map/MapWaterTestHooks.h"

namespace {

MapWaterReflectionRecord s_reflections;

}  // namespace

MapWaterSurface* MapWaterCreate() { return new MapWaterSurface{}; }

MapWaterSurface* MapWaterLoad(uint32_t bytes, const void* data, const char16_t*) {
    ASSERT(!bytes || data);
    return new MapWaterSurface{};
}

void MapWaterDestroy(MapWaterSurface* water) { delete water; }

float MapWaterGetLevel(const MapWaterSurface* water) { return water ? water->level : 0.0f; }
void MapWaterRenderReflection(MapWaterSurface*, uint32_t count, const HGrModel* models) {
    // No reflection target exists yet; what it would be drawn from is kept for tests.
    ++s_reflections.passes;
    s_reflections.lastModels.assign(models, models + count);
}

MapWaterReflectionRecord& MapWaterTestReflections() { return s_reflections; }
void MapWaterAddModel(MapWaterSurface*, Array<HGrModel>*) {}
