// The terrain's map manager: heights, tile indices and light intensities in tiled sample
// maps, per-chunk altitude ranges, the tile tables, the per-chunk encoded shadow images
// with their 128-byte blocks, and the 2-bit cell map; and the accessors other map modules
// use. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Terrain/TrnSampleMap.h"

struct TrnTerrain;

// --- Public accessors ---------------------------------------------------------------------

// Iterators over the heights or the tile indices of a sample rectangle. Fatal: a null
// terrain ("terrain") or a rectangle past the samples ("rect.x1 <= terrain->dims.x + 1",
// "rect.y1 <= terrain->dims.y + 1", "rect.x0 <= rect.x1", "rect.y0 <= rect.y1").
void TrnMapHeightIter(TrnSampleIter<float>* iter, TrnTerrain* terrain, const TrnSampleRect& rect);
void TrnMapTileIter(TrnSampleIter<uint8_t>* iter, TrnTerrain* terrain, const TrnSampleRect& rect);
// The surface value of the tile under sample (x, y); fatal: a tile index past the table
// ("tileId < terrain->mapMgr.GetTileCount()").
uint32_t TrnMapGetTileSurface(TrnTerrain* terrain, uint32_t x, uint32_t y);
const uint32_t* TrnMapGetTileSurfaces(TrnTerrain* terrain, uint32_t* count);
// The heights of samples [0, W) x [0, H), row-major: the last sample row and column are
// left out. *dims = {W, H}.
void TrnMapExportHeights(TrnTerrain* terrain, uint32_t dims[2], Array<float>* heights);

// --- Inside the terrain -------------------------------------------------------------------

struct TrnAltRange {
    float min, max;
};
struct TrnShadowRecord {
    uint32_t size;    // encoded bytes
    uint32_t offset;  // into m_shadowData
};

constexpr uint32_t TRN_SHADOW_BLOCK_BYTES = 128;
// A decoded shadow image: 272 rows of 34 bytes (a bit per sample of a 272 x 272 image).
constexpr uint32_t TRN_SHADOW_ROW_BYTES = 34;
constexpr uint32_t TRN_SHADOW_ROWS = 272;
constexpr uint32_t TRN_SHADOW_IMAGE_BYTES = TRN_SHADOW_ROW_BYTES * TRN_SHADOW_ROWS;  // 9248

struct CTrnMapMgr {
    uint32_t dims[2] = {0, 0};  // cells
    TrnSampleMap<float> heights;
    Array<TrnAltRange> chunkRanges;  // (W x H) / 1024, row-major by chunk
    TrnSampleMap<uint8_t> tiles;
    Array<uint32_t> tileSurfaces;
    Array<uint8_t> tileTypes;  // its count is the tile count
    TrnSampleMap<uint8_t> intensity;
    uint32_t chunkDims[2] = {0, 0};
    Array<TrnShadowRecord> shadowRecords;  // one per chunk, row-major
    Array<uint8_t> shadowBlocks;           // 128 bytes per chunk
    Array<uint8_t> m_shadowData{256};      // the encoded images
    Array<uint8_t> cellMap;                // W x H / 4 bytes, 2 bits per cell, W / 4 per row

    uint32_t GetTileCount() const { return tileTypes.Count(); }
};

void TrnMapMgrInit(CTrnMapMgr* mgr, uint32_t w, uint32_t h);
void TrnMapMgrFree(CTrnMapMgr* mgr);
void TrnMapSetTileSurfaces(CTrnMapMgr* mgr, uint32_t count, const uint32_t* values);
void TrnMapSetTileTypes(CTrnMapMgr* mgr, uint32_t count, const uint8_t* types);
// Min and max of the 33 x 33 height samples of every chunk of a chunk rectangle.
void TrnMapComputeChunkRanges(CTrnMapMgr* mgr, const TrnSampleRect& chunks);
void TrnMapComputeAllChunkRanges(CTrnMapMgr* mgr);
// {xmin, ymin, xmax, ymax, zmin, zmax} of chunk (cx, cy) on the terrain's world rectangle.
void TrnMapGetChunkBounds(const CTrnMapMgr* mgr, const MathRect& world, uint32_t cx, uint32_t cy, float box[6]);
// The 2-bit cell map from a stream stored block by block; false (nothing read, *pos kept)
// when fewer bytes remain.
bool TrnCellMapRead(CTrnMapMgr* mgr, const uint8_t*& pos, const uint8_t* end);

// Shadows. SetDefault points every chunk at one encoded empty image and zeroes the blocks.
// Write appends per chunk {u32 size, encoded bytes, 128-byte block}. Read takes the same
// layout, every read bounded by end; a stream that ends inside a record or whose sizes
// exceed what it holds is broken: the default shadow is set, *pos kept and false returned.
// Decode gives a chunk's 9248-byte image; false when its bytes do not decode.
void TrnShadowInit(CTrnMapMgr* mgr, uint32_t chunksX, uint32_t chunksY);
void TrnShadowFree(CTrnMapMgr* mgr);
void TrnShadowSetDefault(CTrnMapMgr* mgr);
void TrnShadowWrite(const CTrnMapMgr* mgr, Array<uint8_t>* out);
bool TrnShadowRead(CTrnMapMgr* mgr, const uint8_t*& pos, const uint8_t* end);
bool TrnShadowDecode(const CTrnMapMgr* mgr, uint32_t cx, uint32_t cy, uint8_t image[TRN_SHADOW_IMAGE_BYTES]);

// The shadow run code (a row of bits as alternating run bytes starting with 0-bits; 255 is
// 254 bits with the value kept). Encode writes at most `capacity` bytes; false when the
// code did not fit (*outLength counts what was written). Decode fills `rows` rows of
// `bitsPerRow` bits at `stride` bytes; false when a row's runs overshoot it or the code
// ends inside a row.
constexpr uint32_t TRN_SHADOW_BITS = 272;
// The longest code of one map: every texel a run of one, plus the leading 0 of each row.
constexpr uint32_t TRN_SHADOW_CODE_MAX = (TRN_SHADOW_BITS + 1) * TRN_SHADOW_ROWS;
bool TrnShadowEncode(const uint8_t* map, uint32_t bitsPerRow, uint32_t stride, uint32_t rows, uint32_t capacity,
                     uint8_t* out, uint32_t* outLength);
bool TrnShadowDecode(uint32_t codeLength, const uint8_t* code, uint8_t* map, uint32_t bitsPerRow, uint32_t stride,
                     uint32_t rows);
// The bytes of `chunks` stored shadow records {u32 n, n code bytes, 128 bytes} at pos, or
// false when they do not all lie before end.
bool TrnShadowRecordsMeasure(uint32_t chunks, const uint8_t* pos, const uint8_t* end, uint64_t* bytes);
