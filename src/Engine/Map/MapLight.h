// The point lights placed in a map: their records and a graphics light for each. Game
// thread (graphics lights need the interactive context).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrLight.h"

struct MapLight {
    float x, y, z;
    uint8_t color[3];  // red, green, blue
    float intensity;
    float rangeNear;
    float rangeFar;
};
struct MapLights {
    Array<MapLight> records{9};
    Array<HGrLight> handles{64};
};

MapLights* MapLightCreate();  // empty, never null
// Adds the lights of a Light chunk; false for a short chunk, a foreign signature or
// version, or records that do not fit (those before it are kept).
bool MapLightRead(MapLights* lights, uint32_t bytes, const void* data);
// Appends a record and its omni light, placed and ranged as the record says. Its index.
uint32_t MapLightAdd(MapLights* lights, const MapLight& record);
void MapLightApply(MapLights* lights, uint32_t index);
void MapLightDestroy(MapLights* lights);  // closes every light

constexpr uint32_t MAP_LIGHT_SIGNATURE = 0x4554494C;  // "LITE"
constexpr uint32_t MAP_LIGHT_VERSION = 2;
