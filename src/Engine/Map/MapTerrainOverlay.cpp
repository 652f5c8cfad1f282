#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Terrain/TrnFrame.h"

// The path-map overlay: the path finder's blocked tiles drawn in red over the terrain.

namespace {

constexpr uint16_t MAP_MASK_RED = 0x7800;

uint32_t NextPow2(uint32_t v) {
    uint32_t p = 4;  // textures are at least 4 a side
    while (p < v) p <<= 1;
    return p;
}

// Overlap of [a0, a1) and [b0, b1).
uint64_t Overlap(uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1) {
    uint64_t lo = std::max(a0, b0), hi = std::min(a1, b1);
    return hi > lo ? hi - lo : 0;
}

}  // namespace

void MapResampleMask(const uint32_t srcDims[2], const uint8_t* src, const uint32_t dstDims[2], uint16_t* dst) {
    const uint32_t sw = srcDims[0], sh = srcDims[1], dw = dstDims[0], dh = dstDims[1];
    ASSERT_TEXT(dw >= sw && dh >= sh, "dstDims.x >= srcDims.x && dstDims.y >= srcDims.y");
    ASSERT_TEXT(MathIsPow2(dw) && MathIsPow2(dh), "MathIsPow2(dstDims.x) && MathIsPow2(dstDims.y)");
    if (sw == dw && sh == dh) {
        for (uint64_t i = 0; i < (uint64_t)sw * sh; ++i) dst[i] = src[i] ? MAP_MASK_RED : 0;
        return;
    }
    // Measured in units where a source cell is dw x dh and a pixel sw x sh: a pixel meets at
    // most two cells each way, and its area, times 256, is the whole of its weights.
    const uint64_t area = (uint64_t)sw * sh;
    for (uint32_t y = 0; y < dh; ++y) {
        uint64_t py0 = (uint64_t)y * sh, py1 = py0 + sh;
        for (uint32_t x = 0; x < dw; ++x) {
            uint64_t px0 = (uint64_t)x * sw, px1 = px0 + sw;
            uint64_t sum = 0;
            for (uint64_t j = py0 / dh; j < sh && j * dh < py1; ++j) {
                uint64_t oy = Overlap(py0, py1, j * dh, (j + 1) * dh);
                for (uint64_t i = px0 / dw; i < sw && i * dw < px1; ++i)
                    if (src[j * sw + i]) sum += Overlap(px0, px1, i * dw, (i + 1) * dw) * oy * 256;
            }
            uint64_t c = (area / 2 + sum) / area;
            dst[(uint64_t)y * dw + x] = (uint16_t)(((c * 15 + 128) >> 8) << 11);
        }
    }
}

void MapToggleTerrainOverlay() {
    MapData* map = MapRequireCurrent();
    if (map->terrainOverlayShown) {
        map->terrainOverlayShown = 0;
    } else if (map->path && map->terrain) {
        uint32_t dims[2] = {0, 0};
        Array<uint8_t> blocked;
        if (PathBuildTileMap(map->path, dims, &blocked) && dims[0] && dims[1]) {
            // The path finder marks the walkable tiles; the overlay shows the others.
            for (uint32_t i = 0; i < blocked.Count(); ++i) blocked[i] = blocked[i] ? 0 : 1;
            uint32_t side = std::max(NextPow2(dims[0]), NextPow2(dims[1]));
            uint32_t out[2] = {side, side};
            uint8_t** bits = ImgMemAlloc(GR_FORMAT_RGB565, {side, side}, 1, nullptr);
            ASSERT_TEXT(bits, "bits");
            MapResampleMask(dims, blocked.Ptr(), out, (uint16_t*)bits[0]);
            HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_RGB565, {side, side}, 1,
                                                 GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
            TrnSetOverlayTexture(map->terrain, HandleOf(texture));
            HandleClose(HandleOf(texture));
            map->terrainOverlayShown = 1;
        }
    }
    if (map->terrain) TrnSetDisplayMode(map->terrain, map->terrainOverlayShown);
}
