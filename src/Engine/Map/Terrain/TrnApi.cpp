#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

// Until the stored terrain chunk is read, every terrain is the flat one of a new map: its
// chunk is accepted unread and bloating leaves it as it came.

namespace {

constexpr float TRN_FLAT_HEIGHT = -100.0f;

uint32_t TrnAdjustDim(float extent) {
    uint32_t cells = (uint32_t)std::lround(extent / TRN_XY_DIST);
    if (cells % TRN_CHUNK_CELLS) cells += TRN_CHUNK_CELLS - cells % TRN_CHUNK_CELLS;
    if (!cells) cells = 2 * TRN_CHUNK_CELLS;
    return cells;
}

}  // namespace

TrnTerrain* TrnCreate(const MathRect* mapRect, uint32_t flags) {
    ASSERT(mapRect->x1 - mapRect->x0 >= 0);
    ASSERT(mapRect->y1 - mapRect->y0 >= 0);
    uint32_t adjDims[2] = {TrnAdjustDim(mapRect->x1 - mapRect->x0), TrnAdjustDim(mapRect->y1 - mapRect->y0)};
    ASSERT_TEXT(adjDims[0] <= TRN_MAX_DIMS, "adjDims->x <= 4096");
    ASSERT_TEXT(adjDims[1] <= TRN_MAX_DIMS, "adjDims->y <= 4096");
    TrnTerrain* terrain = new TrnTerrain{};
    terrain->type = TERRAIN_TYPE_CLIENT;
    terrain->flags = flags;
    terrain->texQuality = TrnGetPref(TRN_PREF_TEX_QUALITY);
    for (uint32_t i = 0; i < 2; ++i) {
        terrain->dims[i] = adjDims[i];
        terrain->chunkDims[i] = adjDims[i] / TRN_CHUNK_CELLS;
    }
    terrain->rect.x0 = mapRect->x0;
    terrain->rect.y1 = mapRect->y1;
    terrain->rect.x1 = mapRect->x0 + TRN_XY_DIST * (float)adjDims[0];
    terrain->rect.y0 = mapRect->y1 - TRN_XY_DIST * (float)adjDims[1];
    CTrnMapMgr& mgr = terrain->mapMgr;
    TrnMapMgrInit(&mgr, adjDims[0], adjDims[1]);
    for (uint32_t y = 0; y < adjDims[1]; ++y)
        for (uint32_t x = 0; x < adjDims[0]; ++x) mgr.heights.At(x, y) = TRN_FLAT_HEIGHT;
    const uint32_t surface = 0;
    const uint8_t type = 0;
    TrnMapSetTileSurfaces(&mgr, 1, &surface);
    TrnMapSetTileTypes(&mgr, 1, &type);
    TrnMapComputeAllChunkRanges(&mgr);
    TrnApplyPrefs(terrain);
    return terrain;
}

TrnTerrain* TrnImport(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data, const char16_t* deps,
                      MsProgress* progress) {
    ASSERT_TEXT(bytes, "bloatDataLength");
    ASSERT_TEXT(data, "bloatData");
    ASSERT(deps);
    ASSERT(progress);
    return TrnCreate(&params->rect, flags);
}

void TrnDestroy(TrnTerrain* terrain) {
    TrnMapMgrFree(&terrain->mapMgr);
    delete terrain;
}

bool TrnBloat(MapBloatState*, uint32_t bytes, const void* data, MsProgress*, Array<uint8_t>* out) {
    ASSERT_TEXT(!bytes || data, "!stripDataLength || stripData");
    ASSERT_TEXT(out, "buffer");
    return true;
}
