#include "Engine/Map/Environment/EnvApi.h"

#include "Base/Rtl/Err.h"

Environment* EnvCreate(const MapParams*) { return new Environment{}; }

Environment* EnvLoad(const MapParams*, uint32_t bytes, const void* data, const char16_t*, TrnTerrain*,
                     MapWaterSurface*) {
    ASSERT(!bytes || data);
    return new Environment{};
}

void EnvDestroy(Environment* environment) { delete environment; }
