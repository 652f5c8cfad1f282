// The Shore chunk from outside: loaded against two dependency names, then every chain's
// strip built for the cell holding its first point and the chains collected for the map's
// middle, with the bounds a geoset would take of them. Texture sizes are set beforehand so
// no file is read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Gr/GrBound.h"
#include "Engine/Map/Shore/Shr.h"
#include "Engine/Map/Shore/ShrBuild.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const MapParams params = {{-12288.0f, -12288.0f, 12288.0f, 12288.0f}, 0, {}};
    ShrShore* shore = ShrLoad(&params, (uint32_t)size, data, u"surf\0foam\0");
    if (!shore) return 0;
    std::vector<ShrVertex> vertices;
    std::vector<uint16_t> indices;
    for (size_t i = 0; i < shore->chains.size() && i < 64; ++i) {
        ShrChain* chain = shore->chains[i];
        chain->textureDims = {64, 64 + (uint32_t)i};
        const MathVec2& p = chain->points[0];
        const float x0 = std::isfinite(p.x) ? floorf(p.x / SHR_CELL_WORLD) * SHR_CELL_WORLD : 0.0f;
        const float y0 = std::isfinite(p.y) ? floorf(p.y / SHR_CELL_WORLD) * SHR_CELL_WORLD : 0.0f;
        ShrBuildStripData({x0, y0, x0 + SHR_CELL_WORLD, y0 + SHR_CELL_WORLD}, (uint32_t)chain->points.size(),
                          chain->points.data(), chain->altitude, chain->loop, chain->textureDims, chain->opacity,
                          &vertices, &indices);
        for (uint16_t index : indices)
            if (index >= vertices.size()) __builtin_trap();
        // What the geoset computes from them when it is made: the bounds hold their rule.
        GrBound bound;
        GrBoundFromPoints(&bound, (uint32_t)vertices.size(), vertices.data(), sizeof(ShrVertex));
    }
    std::vector<ShrChain*> found;
    ShrCollectChains(shore, {-3072, -3072, 3072, 3072}, &found);
    ShrFree(shore);
    return 0;
}
