/*
 * Sets up, fills, queries and releases the map data of a terrain, on a grid cut into square blocks
 * of TRN_BLOCK cells. TrnMapMgrInit sizes the sample maps and per-chunk arrays but leaves the tile
 * tables empty, so the two setters must run before a tile lookup can pass its check. Chunk ranges
 * are derived from the heights and are not refreshed by reads: after heights change they must be
 * computed again before TrnMapGetChunkBounds gives matching altitudes.
 */
#include "Engine/Map/Terrain/TrnMap.h"

#include <algorithm>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// Rectangles are end-exclusive and count samples, one more each way than cells: on 64 cells x1 may
// be 65, which takes in border sample 64. Equal ends pass as an empty rectangle.
void TrnCheckRect(const TrnTerrain* terrain, const TrnSampleRect& rect) {
    ASSERT(terrain);
    ASSERT_TEXT(rect.x1 <= terrain->dims[0] + 1, "rect.x1 <= terrain->dims.x + 1");
    ASSERT_TEXT(rect.y1 <= terrain->dims[1] + 1, "rect.y1 <= terrain->dims.y + 1");
    ASSERT(rect.x0 <= rect.x1);
    ASSERT(rect.y0 <= rect.y1);
}

}  // namespace

void TrnMapHeightIter(TrnSampleIter<float>* iter, TrnTerrain* terrain, const TrnSampleRect& rect) {
    TrnCheckRect(terrain, rect);
    iter->Start(&terrain->mapMgr.heights, rect);
}

void TrnMapTileIter(TrnSampleIter<uint8_t>* iter, TrnTerrain* terrain, const TrnSampleRect& rect) {
    TrnCheckRect(terrain, rect);
    iter->Start(&terrain->mapMgr.tiles, rect);
}

uint32_t TrnMapGetTileSurface(TrnTerrain* terrain, uint32_t x, uint32_t y) {
    ASSERT(terrain);
    // Equality is allowed because the border sample lies at index dims.
    ASSERT(x <= terrain->dims[0] && y <= terrain->dims[1]);
    uint32_t tileId = terrain->mapMgr.tiles.At(x, y);
    ASSERT(tileId < terrain->mapMgr.GetTileCount());
    // The surface table may be shorter than the type table: a tile without a value has 0.
    return tileId < terrain->mapMgr.tileSurfaces.Count() ? terrain->mapMgr.tileSurfaces[tileId] : 0;
}

const uint32_t* TrnMapGetTileSurfaces(TrnTerrain* terrain, uint32_t* count) {
    ASSERT(terrain);
    ASSERT(count);
    // The chunk gives the surface and type lists with counts of their own: a surface table
    // shorter than the tile count is handed out with its own count, so that its readers stay
    // inside it.
    *count = std::min(terrain->mapMgr.GetTileCount(), terrain->mapMgr.tileSurfaces.Count());
    // This is the manager's own storage, not a copy, so a later TrnMapSetTileSurfaces can
    // invalidate it.
    return terrain->mapMgr.tileSurfaces.Ptr();
}

void TrnMapExportHeights(TrnTerrain* terrain, uint32_t dims[2], Array<float>* heights) {
    ASSERT(terrain);
    dims[0] = terrain->dims[0];
    dims[1] = terrain->dims[1];
    heights->SetCount(dims[0] * dims[1]);
    TrnSampleIter<float> iter;
    // Ending at dims rather than dims + 1 makes the iterator yield exactly the count allocated
    // above: 64 x 64 cells give 4096 floats, not 4225.
    iter.Start(&terrain->mapMgr.heights, {0, 0, dims[0], dims[1]});
    for (float* out = heights->Ptr(); !iter.Done(); iter.Next()) *out++ = iter.Get();
}

void TrnMapMgrInit(CTrnMapMgr* mgr, uint32_t w, uint32_t h) {
    mgr->dims[0] = w;
    mgr->dims[1] = h;
    TrnSampleMapInit(&mgr->heights, w, h);
    TrnSampleMapInit(&mgr->tiles, w, h);
    TrnSampleMapInit(&mgr->intensity, w, h);
    mgr->chunkRanges.SetCountExact(w * h / (TRN_BLOCK * TRN_BLOCK));
    // Ranges stay flat at zero until they are computed from real heights.
    for (uint32_t i = 0; i < mgr->chunkRanges.Count(); ++i) mgr->chunkRanges[i] = {0.0f, 0.0f};
    TrnShadowInit(mgr, w / TRN_BLOCK, h / TRN_BLOCK);
    // Four 2-bit cells share a byte, so 64 x 64 cells take 1024 bytes.
    mgr->cellMap.SetCountExact(w * h / 4);
    if (mgr->cellMap.Count()) std::memset(mgr->cellMap.Ptr(), 0, mgr->cellMap.Count());
}

void TrnMapMgrFree(CTrnMapMgr* mgr) {
    TrnSampleMapFree(&mgr->heights);
    TrnSampleMapFree(&mgr->tiles);
    TrnSampleMapFree(&mgr->intensity);
    mgr->chunkRanges.Free();
    mgr->tileSurfaces.Free();
    mgr->tileTypes.Free();
    TrnShadowFree(mgr);
    mgr->cellMap.Free();
}

void TrnMapSetTileSurfaces(CTrnMapMgr* mgr, uint32_t count, const uint32_t* values) {
    mgr->tileSurfaces.Copy(values, count);
}

void TrnMapSetTileTypes(CTrnMapMgr* mgr, uint32_t count, const uint8_t* types) { mgr->tileTypes.Copy(types, count); }

void TrnMapComputeChunkRanges(CTrnMapMgr* mgr, const TrnSampleRect& chunks) {
    uint32_t chunksX = mgr->dims[0] / TRN_BLOCK;
    ASSERT(chunks.x1 <= chunksX && chunks.y1 <= mgr->dims[1] / TRN_BLOCK);
    for (uint32_t cy = chunks.y0; cy < chunks.y1; ++cy) {
        for (uint32_t cx = chunks.x0; cx < chunks.x1; ++cx) {
            // The inverted infinities make the first sample replace both ends.
            TrnAltRange range{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
            TrnSampleIter<float> iter;
            // The extra sample each way is the edge shared with the next chunk, so a height
            // changed on a border affects the ranges of every chunk touching it.
            iter.Start(&mgr->heights, {cx * TRN_BLOCK, cy * TRN_BLOCK, cx * TRN_BLOCK + TRN_BLOCK + 1,
                                       cy * TRN_BLOCK + TRN_BLOCK + 1});
            for (; !iter.Done(); iter.Next()) {
                range.min = std::min(range.min, iter.Get());
                range.max = std::max(range.max, iter.Get());
            }
            mgr->chunkRanges[cy * chunksX + cx] = range;
        }
    }
}

void TrnMapComputeAllChunkRanges(CTrnMapMgr* mgr) {
    TrnMapComputeChunkRanges(mgr, {0, 0, mgr->dims[0] / TRN_BLOCK, mgr->dims[1] / TRN_BLOCK});
}

void TrnMapGetChunkBounds(const CTrnMapMgr* mgr, const MathRect& world, uint32_t cx, uint32_t cy, float box[6]) {
    constexpr float CHUNK_WORLD = TRN_XY_DIST * TRN_CHUNK_CELLS;  // 3072
    const TrnAltRange& range = mgr->chunkRanges[cy * (mgr->dims[0] / TRN_BLOCK) + cx];
    box[0] = world.x0 + CHUNK_WORLD * (float)cx;
    // Rows run south from the world's y1 edge while world y grows north: row 1 spans y1 - 6144 to
    // y1 - 3072.
    box[1] = world.y1 - CHUNK_WORLD * (float)cy - CHUNK_WORLD;
    box[2] = box[0] + CHUNK_WORLD;
    box[3] = world.y1 - CHUNK_WORLD * (float)cy;
    box[4] = range.min;
    box[5] = range.max;
}

bool TrnCellMapRead(CTrnMapMgr* mgr, const uint8_t*& pos, const uint8_t* end) {
    constexpr uint32_t ROW_BYTES = TRN_BLOCK / 4;  // 32 cells of 2 bits
    uint32_t w = mgr->dims[0], h = mgr->dims[1];
    // Widened to 64 bits before multiplying so large dims cannot wrap, and tested before any copy
    // so a short stream leaves both map and cursor untouched.
    uint64_t need = (uint64_t)w * h / 4;
    if ((uint64_t)(end - pos) < need) return false;
    uint32_t stride = w / 4;
    // Source bytes are consecutive per block, while the map is row-major over the whole terrain.
    // With 64 x 64 cells the stride is 16, and block (1, 1) starts at stream byte 768 but lands at
    // map byte 32 * 16 + 8 = 520.
    for (uint32_t by = 0; by < h / TRN_BLOCK; ++by)
        for (uint32_t bx = 0; bx < w / TRN_BLOCK; ++bx)
            for (uint32_t r = 0; r < TRN_BLOCK; ++r, pos += ROW_BYTES)
                std::memcpy(mgr->cellMap.Ptr() + (size_t)(by * TRN_BLOCK + r) * stride + bx * ROW_BYTES, pos,
                            ROW_BYTES);
    return true;
}
