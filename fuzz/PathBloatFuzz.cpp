// The stripped Path chunk from outside, bloated over a small flat ground with a walkable
// deck prop: its start points seed the terrain flood and every path map is built; what
// the bloat writes always imports.
#include <cstddef>
#include <cstdint>

#include "Engine/Event/Event.h"
#include "Engine/Map/Path/Path.h"
#include "support/fakes/FakePathSources.h"

bool EventIsPlayback() { return false; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    static FakePathTerrain s_terrain = [] {
        FakePathTerrain t;
        t.width = t.height = 16;
        t.heights.assign(16 * 16, 0.0f);
        for (uint32_t i = 0; i < 16; ++i) t.heights[16 * 8 + i] = -400.0f;  // a ridge across
        return t;
    }();
    static FakePathProps s_props = [] {
        FakePathProps p;
        const float c[][2] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}};
        for (uint32_t i = 0; i < 5; ++i) p.vertices.push_back({c[i][0], c[i][1], -50, 1, i == 4 ? 2u : 0u, 0, 0});
        p.vertices.push_back({200, 200, -50, 1, 1, 0, 0});
        p.owners = {0, 3};
        return p;
    }();
    static FakePathZones s_zones;
    static const uint32_t guid[4] = {1, 2, 3, 4};
    MapParams params{};
    params.rect = {-768, -768, 768, 768};
    Array<uint8_t> bloated;
    if (PathDataBloat(0, &params, 0, (uint32_t)size, data, FakePathTerrainHandle(&s_terrain),
                      FakePathPropsHandle(&s_props), FakePathZonesHandle(&s_zones), nullptr, nullptr, &bloated)) {
        PathState* path = PathDataImport(guid, bloated.Count(), bloated.Ptr(), nullptr);
        if (!path) __builtin_trap();
        PathFree(path);
    }
    return 0;
}
