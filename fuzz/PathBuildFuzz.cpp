// The path build from outside geometry. The first byte picks the input: terrain heights
// (a small grid of signed bytes, flooded from two start points and its outline built) or
// raw segments (signed byte coordinates, crossing and overlapping as they come). Whatever
// builds must import and locate its own seeds. The event loop stands in.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathBuild.h"
#include "Engine/Map/Path/PathFlood.h"
#include "Engine/Map/Path/PathInternal.h"
#include "PathBuildFixtures.h"

bool EventIsPlayback() { return false; }

namespace {

PathSegment Segment(double x0, double y0, double x1, double y1) {
    if (y1 > y0 || (y1 == y0 && x1 > x0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    return {{x0, y0}, {x1, y1}, {x1 - x0, y1 - y0}, 0, PATH_PORTAL_NONE};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > 4096) return 0;
    std::vector<PathSegment> segments;
    std::vector<PathSeed> seeds;
    if (!(data[0] & 1)) {
        const uint32_t w = 2 + data[1] % 24, h = 2 + data[2] % 24;
        const bool seaLevel = data[0] & 2;
        const float starts[4] = {96.0f * (float)w * data[3] / 256.0f, -96.0f * (float)h * data[4] / 256.0f,
                                 96.0f * (float)w * data[5] / 256.0f, -96.0f * (float)h * data[6] / 256.0f};
        std::vector<float> heights((size_t)w * h);
        for (size_t i = 0; i < heights.size(); ++i) heights[i] = (float)(int8_t)data[7 + i % (size - 7)] * 24.0f;
        if (!PathFloodTerrain(data[0] >> 2 & 3, w, h, heights.data(), 0, 0, seaLevel, 2, starts, 0, nullptr,
                              &segments))
            return 0;
        for (int i = 0; i < 2; ++i) seeds.push_back({starts[2 * i], starts[2 * i + 1], 0});
    } else {
        seeds.push_back({(double)(int8_t)data[1], (double)(int8_t)data[2], 0});
        for (size_t i = 3; i + 4 <= size; i += 4) {
            const PathSegment s = Segment((int8_t)data[i], (int8_t)data[i + 1], (int8_t)data[i + 2],
                                          (int8_t)data[i + 3]);
            if (s.vector.x != 0.0 || s.vector.y != 0.0) segments.push_back(s);
        }
    }
    if (segments.empty()) return 0;
    PbMap map;
    map.segments = std::move(segments);
    map.seeds = std::move(seeds);
    PathBuildLinkTable* links = PathBuildLinkTableCreate();
    Array<uint8_t> block;
    const bool built = PbBuild(0, map, links, &block);
    PathBuildLinkTableDestroy(links);
    if (!built) return 0;
    PathState* path = PbImport(PbChunk(1, block));
    if (!path) __builtin_trap();  // what the build writes always imports
    uint32_t dims[2];
    Array<uint8_t> tiles;
    PathSetMapRect(path, {-300, -3000, 3000, 300});
    PathBuildTileMap(path, dims, &tiles);
    PathFree(path);
    return 0;
}
