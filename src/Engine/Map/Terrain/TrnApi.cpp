/*
 * Sizes, creates and destroys terrain records. A map rectangle is first turned into whole chunks
 * and checked against the limits. The record is then built with its managers initialised, and a
 * new terrain is filled as flat, evenly lit ground with a single tile kind before its textures are
 * started. Destruction frees the parts before the record that holds them.
 */
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnInternal.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnQueryLine.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

uint32_t TrnAdjustDim(float extent) {
    uint32_t cells = MathRoundToUnsigned(extent / TRN_XY_DIST);
    // An extent that rounds to no cells gets two chunks; others are rounded up to whole chunks.
    // With chunks of 32 cells, 33 cells become 33 + 32 - 1 = 64.
    if (!cells) cells = 2 * TRN_CHUNK_CELLS;
    if (cells % TRN_CHUNK_CELLS) cells += TRN_CHUNK_CELLS - cells % TRN_CHUNK_CELLS;
    return cells;
}

template <typename T>
void TrnFillMainBlocks(TrnSampleMap<T>* map, T value) {
    for (uint32_t y = 0; y < map->h; ++y)
        for (uint32_t x = 0; x < map->w; ++x) map->At(x, y) = value;
}

}  // namespace

// The grown rectangle keeps x0 and y1, so the added cells extend it towards higher x and lower y.
// On refusal terrainRect is left unwritten, though dims may already hold the rejected sizes.
bool TrnAdjustDims(const MathRect* mapRect, uint32_t dims[2], MathRect* terrainRect) {
    ASSERT_TEXT(mapRect->x1 - mapRect->x0 >= 0, "mapRect.x1 - mapRect.x0 >= 0");
    ASSERT_TEXT(mapRect->y1 - mapRect->y0 >= 0, "mapRect.y1 - mapRect.y0 >= 0");
    // Checked before rounding: a rectangle from a map file may be too wide for 32 bits.
    const float limit = TRN_XY_DIST * (float)(TRN_MAX_DIMS + 1);
    if (!(mapRect->x1 - mapRect->x0 < limit) || !(mapRect->y1 - mapRect->y0 < limit)) {
        LogMsgA(2, "Terrain: map rectangle %g x %g is too large", (double)(mapRect->x1 - mapRect->x0),
                (double)(mapRect->y1 - mapRect->y0));
        return false;
    }
    dims[0] = TrnAdjustDim(mapRect->x1 - mapRect->x0);
    dims[1] = TrnAdjustDim(mapRect->y1 - mapRect->y0);
    // Checked again because rounding up to whole chunks can carry an extent that passed the first
    // test over the limit.
    if (dims[0] > TRN_MAX_DIMS || dims[1] > TRN_MAX_DIMS) {
        LogMsgA(2, "Terrain: %u x %u cells exceed %u a side", dims[0], dims[1], TRN_MAX_DIMS);
        return false;
    }
    *terrainRect = {mapRect->x0, mapRect->y1 - TRN_XY_DIST * (float)dims[1], mapRect->x0 + TRN_XY_DIST * (float)dims[0],
                    mapRect->y1};
    return true;
}

// Bounds the product of the sides rather than each side, and answers false for negative or
// non-finite extents where TrnAdjustDims asserts.
bool TrnImportFits(const MathRect* mapRect) {
    const float w = mapRect->x1 - mapRect->x0, h = mapRect->y1 - mapRect->y0;
    if (!std::isfinite(w) || !std::isfinite(h) || !(w >= 0.0f) || !(h >= 0.0f)) return false;
    // A side past the whole vertex budget fails before it is rounded into 32 bits.
    const float limit = TRN_XY_DIST * (float)TRN_MAX_VERTICES;
    if (!(w < limit) || !(h < limit)) return false;
    const uint32_t dims[2] = {TrnAdjustDim(w), TrnAdjustDim(h)};
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 and pass.
    return (uint64_t)dims[0] * dims[1] <= TRN_MAX_VERTICES;
}

// Expects dims in whole chunks, as TrnAdjustDims leaves them, because the division into chunkDims
// drops a remainder. It writes no samples itself; TrnCreate fills the maps afterwards.
TrnTerrain* ITrn::CreateRecord(const uint32_t dims[2], const MathRect& rect, uint32_t flags) {
    TrnTerrain* terrain = new TrnTerrain{};
    terrain->type = TERRAIN_TYPE_CLIENT;
    for (uint32_t i = 0; i < 2; ++i) {
        terrain->dims[i] = dims[i];
        terrain->chunkDims[i] = dims[i] / TRN_CHUNK_CELLS;
    }
    terrain->flags = flags;
    terrain->rect = rect;
    TrnMapMgrInit(&terrain->mapMgr, dims[0], dims[1]);
    terrain->debug = 0;
    TrnChunkMgrInit(&terrain->chunkMgr, dims);
    TrnTaskSetInit(&terrain->tasks);
    TrnTexInit(&terrain->tex);
    TrnUpdateInit(&terrain->update);
    terrain->texQuality = TrnGetPref(TRN_PREF_TEX_QUALITY);
    TrnTexSetQuality(&terrain->tex, terrain->texQuality);
    TrnApplyPrefs(terrain);
    if (flags & TRN_FLAG_MATERIAL_VARIANT) TrnTexSetMode(&terrain->tex, 1);
    return terrain;
}

TrnTerrain* TrnCreate(const MathRect* mapRect, uint32_t flags) {
    uint32_t dims[2];
    MathRect rect;
    if (!TrnAdjustDims(mapRect, dims, &rect)) return nullptr;
    TrnTerrain* terrain = ITrn::CreateRecord(dims, rect, flags);
    CTrnMapMgr& mgr = terrain->mapMgr;
    TrnFillMainBlocks(&mgr.heights, TRN_FLAT_HEIGHT);
    TrnFillMainBlocks<uint8_t>(&mgr.tiles, 0);
    const uint32_t value = 0;
    const uint8_t type = 0;
    // Every tile holds index 0, so one surface and one type are enough.
    TrnMapSetTileSurfaces(&mgr, 1, &value);
    TrnMapSetTileTypes(&mgr, 1, &type);
    TrnMapComputeAllChunkRanges(&mgr);
    const CTrnTex& tex = terrain->tex;
    // On flat ground the sine of the light's elevation is the cosine to the upright normal.
    // Ambient 0.4, diffuse 0.8 and sine 0.5 give 0.8, stored as 204. Without the cap at 1 a
    // brighter sum would not fit the byte.
    float light = std::fmin(tex.ambient + tex.diffuse * std::sin(tex.elevation), 1.0f);
    TrnFillMainBlocks(&mgr.intensity, (uint8_t)MathRoundToUnsigned(light * 255.0f));
    TrnShadowSetDefault(&mgr);
    TrnTexSetFiles(&terrain->tex, 0, nullptr);
    TrnTexStart(terrain);
    return terrain;
}

void TrnDestroy(TrnTerrain* terrain) {
    ASSERT(terrain);
    TrnFrontRelease(&terrain->front);
    TrnUpdateFree(&terrain->update);
    TrnTexDestroy(&terrain->tex);
    TrnTaskSetDestroy(&terrain->tasks);
    TrnChunkMgrDestroy(&terrain->chunkMgr);
    // These three shutdown calls take no terrain, so they act on state outside this record.
    TrnChainsShutdown();
    TrnQueryGeoShutdown();
    TrnQueryLineShutdown();
    TrnMapMgrFree(&terrain->mapMgr);
    delete terrain;
}
