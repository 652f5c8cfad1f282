// The Path chunk from outside. As a stripped chunk: bloated, and the result imported. As a
// bloated chunk: imported, and when it imports, every plane is
// located in from a few points, exactly and within the buffer, searched across and walked
// in both modes. The event loop stands in: no recorded events are replayed.
#include <cstddef>
#include <cstdint>

#include "Engine/Event/Event.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInternal.h"

bool EventIsPlayback() { return false; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    static const uint32_t guid[4] = {1, 2, 3, 4};
    MapParams params{};
    params.rect = {-3000, -3000, 3000, 3000};
    Array<uint8_t> bloated;
    if (PathDataBloat(0, &params, 0, (uint32_t)size, data, nullptr, nullptr, nullptr, nullptr, nullptr, &bloated)) {
        PathState* fromBloat = PathDataImport(guid, bloated.Count(), bloated.Ptr(), nullptr);
        if (!fromBloat) __builtin_trap();  // what the bloat writes always imports
        PathFree(fromBloat);
    }
    PathState* path = PathDataImport(guid, (uint32_t)size, data, nullptr);
    if (!path) return 0;
    static const float points[][2] = {{50, 50}, {-30, 150}, {150, 130}, {250, 150}, {100, 100}, {1e30f, -1e30f}};
    uint32_t maps = (uint32_t)path->staticData->map.size();
    PathPosition out[8];
    for (uint32_t m = 0; m <= maps && m < 4; ++m) {
        for (const auto& p : points) {
            PathPosition at{p[0], p[1], m, nullptr};
            IPath::PathLocate(path, at, out);
            uint32_t count;
            PathQueryFind(path, {10, 10, 0, nullptr}, at, 1000.0f, 8, &count, out);
            PathQueryDirection(path, at, {0.6f, 0.8f}, 400.0f, 0, 8, &count, out);
            PathQueryDirection(path, at, {-1.0f, 0.0f}, 400.0f, 1, 8, &count, out);
        }
        int32_t prop, layer;
        PathGetProp(path, m, &prop, &layer);
    }
    if (maps > 1) PathSetMapDisabled(path, 1);
    uint32_t count;
    PathQueryFind(path, {50, 50, 0, nullptr}, {150, 50, maps > 1 ? 1u : 0u, nullptr}, 1000.0f, 8, &count, out);
    PathFree(path);
    return 0;
}
