// The bloated Path chunk from outside: imported, and when it imports, every plane's query
// graph is walked from a few points, exactly and within the buffer.
#include <cstddef>
#include <cstdint>

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInternal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    static const uint32_t guid[4] = {1, 2, 3, 4};
    PathState* path = PathDataImport(guid, (uint32_t)size, data, nullptr);
    if (!path) return 0;
    static const float points[][2] = {{50, 50}, {-30, 150}, {150, 130}, {250, 150}, {100, 100}, {1e30f, -1e30f}};
    uint32_t maps = (uint32_t)path->staticData->map.size();
    for (uint32_t m = 0; m <= maps && m < 8; ++m) {
        for (const auto& p : points) {
            PathPosition out;
            IPath::PathLocate(path, {p[0], p[1], m, nullptr}, &out);
        }
        int32_t prop, layer;
        PathGetProp(path, m, &prop, &layer);
    }
    PathFree(path);
    return 0;
}
