// The water chunk from outside, with its dependency names: the first byte splits the input
// into the chunk's bytes and a name list (16-bit units, NUL separated, unterminated at will:
// a terminating pair is appended, as the map file's dependency reader leaves it). The surface
// then runs a few frames without a device.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Map/MapWater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > (1u << 16)) return 0;
    size_t chunk = data[0] < size - 1 ? data[0] : size - 1;
    const uint8_t* bytes = data + 1;
    std::vector<char16_t> names;
    for (size_t i = 1 + chunk; i + 1 < size; i += 2) names.push_back((char16_t)(data[i] | data[i + 1] << 8));
    names.push_back(0);
    names.push_back(0);
    MapWaterSurface* water = MapWaterLoad((uint32_t)chunk, chunk ? bytes : nullptr, names.data());
    MapWaterParams params = MapWaterGetDefaultParams();
    const uint8_t sun[3] = {255, 255, 255};
    uint32_t feedback = 0;
    for (int frame = 0; frame < 3; ++frame)
        MapWaterUpdate(water, 0.1f, {0, 0, 0}, {0, 0, 1}, sun, params, &feedback);
    MapWaterDestroy(water);
    return 0;
}
