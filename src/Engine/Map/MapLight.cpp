/*
 * Decodes a map's point lights and keeps an omni light in the graphics engine for each.
 * MapLightRead passes each record to MapLightAdd, which creates the light and has MapLightApply
 * send its position and range. The records and handles arrays run in parallel, so one index serves
 * both and entries must be added in pairs.
 */
#include "Engine/Map/MapLight.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"

namespace {

// u32 signature, u8 version, u16 count.
constexpr uint32_t MAP_LIGHT_HEADER_BYTES = 7;
// Five 32-bit values, three colour bytes and the intensity byte: 20 + 3 + 1.
constexpr uint32_t MAP_LIGHT_RECORD_BYTES = 24;
// Intensity byte to intensity: 128 gives 0, 255 gives 29.765625.
constexpr float MAP_LIGHT_INTENSITY_STEP = 0.234375f;
constexpr float MAP_LIGHT_INTENSITY_BASE = -30.0f;

uint32_t MapLightColorWord(const MapLight& light) {
    // Blue, green, red in the word's bytes, as the graphics lights read them.
    return (uint32_t)light.color[2] | (uint32_t)light.color[1] << 8 | (uint32_t)light.color[0] << 16;
}

}  // namespace

MapLights* MapLightCreate() { return new MapLights; }

bool MapLightRead(MapLights* lights, uint32_t bytes, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    if (!p || bytes < MAP_LIGHT_HEADER_BYTES || ByteLoadLe32(p) != MAP_LIGHT_SIGNATURE || p[4] != MAP_LIGHT_VERSION)
        return false;
    uint32_t count = ByteLoadLe16(p + 5);
    // Tested for all records before the first add, so a chunk that is too short adds none. The
    // subtraction cannot wrap: bytes is at least 7 here.
    if ((uint64_t)count * MAP_LIGHT_RECORD_BYTES > bytes - MAP_LIGHT_HEADER_BYTES) return false;
    p += MAP_LIGHT_HEADER_BYTES;
    for (uint32_t i = 0; i < count; ++i, p += MAP_LIGHT_RECORD_BYTES) {
        MapLight light;
        light.x = (float)(int32_t)ByteLoadLe32(p);
        light.y = (float)(int32_t)ByteLoadLe32(p + 4);
        light.z = (float)(int32_t)ByteLoadLe32(p + 8);
        light.rangeNear = (float)ByteLoadLe32(p + 12);
        light.rangeFar = (float)ByteLoadLe32(p + 16);
        light.color[0] = p[20];
        light.color[1] = p[21];
        light.color[2] = p[22];
        light.intensity = (float)p[23] * MAP_LIGHT_INTENSITY_STEP + MAP_LIGHT_INTENSITY_BASE;
        MapLightAdd(lights, light);
    }
    return true;
}

uint32_t MapLightAdd(MapLights* lights, const MapLight& record) {
    uint32_t index = lights->records.Add(record);
    uint32_t color = MapLightColorWord(record);
    lights->handles.Add(GrLightCreate(GR_LIGHT_OMNI, &color, record.intensity));
    MapLightApply(lights, index);
    return index;
}

// Sends the record as it now stands, so it also serves after one is edited in place.
void MapLightApply(MapLights* lights, uint32_t index) {
    const MapLight& record = lights->records[index];
    HGrLight light = lights->handles[index];
    uint32_t color = MapLightColorWord(record);
    GrLightSetColor(light, &color, record.intensity);
    MathVec3 position = {record.x, record.y, record.z};
    GrLightSetPosition(light, &position, false);
    GrLightSetRange(light, record.rangeNear, record.rangeFar);
}

void MapLightDestroy(MapLights* lights) {
    // The array holds plain handles; deleting it alone would leave the lights open.
    for (uint32_t i = 0; i < lights->handles.Count(); ++i) HandleClose(HandleOf(lights->handles[i]));
    delete lights;
}
