// The terrain's chunk records and their manager: one record per live 32 x 32-cell chunk in a
// grid, released records kept on a list and reset for reuse, so the per-chunk blocks (the
// peak and error fields, the box sets) are allocated once. Owned by the terrain; game
// thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Terrain/TrnBox.h"

// A chunk side's level-of-detail edge record.
struct TrnEdge {
    uint32_t words[2];
};

constexpr uint32_t CHUNK_FLAG_AWAITING_TRIANGULATION = 0x2;
constexpr uint32_t CHUNK_FLAG_AWAITING_MODELING = 0x4;
constexpr uint32_t CHUNK_FLAG_AWAITING_INSTALL = 0x8;
constexpr uint32_t CHUNK_FLAG_BUILT = 0x10;
constexpr uint32_t CHUNK_FLAG_DESTROYED = 0x100;
constexpr uint32_t CHUNK_FLAG_RESET_A = 0x200;
constexpr uint32_t CHUNK_FLAG_RESET_B = 0x800;
constexpr uint32_t CHUNK_FLAG_HIGH_RES = 0x2000;
constexpr uint32_t CHUNK_FLAG_TEXTURE_HIGH_RES = 0x8000;
constexpr uint32_t CHUNK_FLAG_TEXTURE2_HIGH_RES = 0x10000;
constexpr uint32_t CHUNK_FLAGS_AFTER_RESET = CHUNK_FLAG_RESET_A | CHUNK_FLAG_RESET_B;

constexpr uint32_t TRN_PEAK_BOXES = 341;  // quad-tree boxes of a chunk, 1 + 4 + 16 + 64 + 256
constexpr uint32_t TRN_PEAK_BLOCK_BYTES = TRN_PEAK_BOXES * 2 + TRN_PEAK_BOXES;  // 1023
constexpr uint32_t TRN_CHUNK_HANDLES = 7;
constexpr uint32_t TRN_CHUNK_LIGHT_MAP = 5;  // handle slot of the light map

struct TrnChunk {
    uint32_t coord[2];
    MathVec2 origin;  // world position of the north-west corner
    uint32_t resetWords[4];
    uint32_t resetWord;
    float bounds[4];  // heights of the four corner vertices
    uint8_t* m_errorField;  // TRN_PEAK_BOXES bytes behind the peak field
    uint32_t indexCount;
    uint32_t indexWord;
    uint16_t* indices;
    uint16_t* m_peakField;  // TRN_PEAK_BOXES vertex indices, then the error field
    float maxHeight, minHeight;
    TrnBoxSet boxSets[2];
    TrnBoxSet* currentBoxSet;
    uint32_t flags;
    int32_t pendingTexLevel;
    int32_t texLevel;
    uint32_t texWord;
    TrnEdge edges[4];
    uint8_t lodState[4];  // [1] the splits still to be sent
    HHandle handles[TRN_CHUNK_HANDLES];
    CLink link;  // on the recycled list

    bool FlagTest(uint32_t flag) const { return (flags & flag) != 0; }
};

struct TrnChunkMgr {
    Array<TrnChain> m_chunkBuffer{65536};
    uint16_t freeLink;
    Array<TrnChunk*> grid;
    uint32_t m_gridDims[2];
    List<TrnChunk> recycled{LINK_OFFSET(TrnChunk, link)};
};

void TrnChunkMgrInit(TrnChunkMgr* mgr, const uint32_t dims[2]);
// Frees every chunk, live or recycled, and the grid. Fatal: a live chunk without its peak
// block ("m_peakField").
void TrnChunkMgrDestroy(TrnChunkMgr* mgr);
// The chunk at coord or null. Fatal: coord outside the grid ("coord.x < m_gridDims.x").
TrnChunk* TrnChunkMgrGet(TrnChunkMgr* mgr, const uint32_t coord[2]);
// The chunk at coord, made from a recycled record or a new one when the slot is empty.
TrnChunk* TrnChunkGetOrCreate(TrnChunkMgr* mgr, const uint32_t coord[2]);
// Releases the chunk's resources and puts its record on the recycled list. Fatal: no chunk
// there ("chunk").
void TrnChunkRelease(TrnChunkMgr* mgr, const uint32_t coord[2]);
void TrnChunkReleaseResources(TrnChunk* chunk);
void TrnChunkReset(TrnChunk* chunk, TrnChunkMgr* mgr);
// Fatal on a destroyed record ("!FlagTest(CHUNK_FLAG_DESTROYED)").
void TrnChunkSetCoord(TrnChunk* chunk, const uint32_t coord[2], const MathRect* mapRect);
void TrnChunkSetBounds(TrnChunk* chunk, const float bounds[4]);
// Each keeps a duplicate of the handle (the previous one closed); the first two copy the
// chunk's high-resolution flag into their own. Fatal on a destroyed record.
void TrnChunkSetTexture(TrnChunk* chunk, HHandle texture);
void TrnChunkSetTexture2(TrnChunk* chunk, HHandle texture);
void TrnChunkSetTexture3(TrnChunk* chunk, HHandle texture);

// Scratch blocks shared by all terrains: four of 16376 bytes, each taken or free. Fatal:
// an index past them ("index < arrsize(s_stack)"), taking a taken block ("!s_stack[index]"),
// getting or freeing a free one ("s_stack[index]").
constexpr uint32_t TRN_SCRATCH_BYTES = 16376;
void* TrnScratchAlloc(uint32_t index);
void* TrnScratchGet(uint32_t index);
void TrnScratchFree(uint32_t index);

// Two triangles per quad of four vertices (4k, 4k+1, 4k+2 and 4k+2, 4k+1, 4k+3), 1024 quads.
constexpr uint32_t TRN_QUADS = 1024;
void TrnQuadIndexFill(uint16_t table[TRN_QUADS * 6]);
