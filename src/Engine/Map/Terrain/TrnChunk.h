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

constexpr uint32_t CHUNK_FLAG_DETAIL_PENDING = 0x1;  // promoted to detailed geometry, not yet installed
constexpr uint32_t CHUNK_FLAG_AWAITING_TRIANGULATION = 0x2;
constexpr uint32_t CHUNK_FLAG_AWAITING_MODELING = 0x4;  // its index buffer must be rebuilt
constexpr uint32_t CHUNK_FLAG_AWAITING_INSTALL = 0x8;
constexpr uint32_t CHUNK_FLAG_BUILT = 0x10;
constexpr uint32_t CHUNK_FLAG_AWAITING_UPLOAD = 0x20;  // vertices prepared, geometry not yet made
constexpr uint32_t CHUNK_FLAG_LIGHTING = 0x40;
constexpr uint32_t CHUNK_FLAG_TEXTURING = 0x80;  // a texture task is past its first phase
constexpr uint32_t CHUNK_FLAG_DESTROYED = 0x100;
constexpr uint32_t CHUNK_FLAG_BOXES_DIRTY = 0x200;
constexpr uint32_t CHUNK_FLAG_MODEL_DETAILED = 0x400;
constexpr uint32_t CHUNK_FLAG_NEW = 0x800;  // created, not yet triangulated
constexpr uint32_t CHUNK_FLAG_GEOMETRY_CHANGED = 0x1000;
constexpr uint32_t CHUNK_FLAG_DETAILED = 0x2000;  // 4096 vertices, per-cell texturing
constexpr uint32_t CHUNK_FLAG_NEAREST = 0x4000;   // distance class 0
constexpr uint32_t CHUNK_FLAG_GEOSET_DETAILED = 0x8000;
constexpr uint32_t CHUNK_FLAG_MATERIAL_DETAILED = 0x10000;
constexpr uint32_t CHUNK_FLAG_QUEUED_BUILD = 0x20000;
constexpr uint32_t CHUNK_FLAG_QUEUED_LIGHT = 0x40000;
constexpr uint32_t CHUNK_FLAG_QUEUED_PREDECIMATE = 0x80000;
constexpr uint32_t CHUNK_FLAG_QUEUED_TEXTURE = 0x100000;
constexpr uint32_t CHUNK_FLAGS_AFTER_RESET = CHUNK_FLAG_BOXES_DIRTY | CHUNK_FLAG_NEW;

// Directions of a chunk's neighbours and split chains.
enum TrnDirection : uint32_t { TRN_DIR_WEST = 0, TRN_DIR_EAST = 1, TRN_DIR_NORTH = 2, TRN_DIR_SOUTH = 3, DIRECTIONS = 4 };
inline uint32_t TrnDirOpposite(uint32_t d) { return d ^ 1; }

// A singly linked list of box indices of the neighbour chunk that must be split along the
// shared edge, its nodes taken from a process-wide pool (TrnChain.h).
struct TrnSplitNode;
struct TrnSplitChain {
    uint32_t m_count;
    TrnSplitNode* head;
};

constexpr uint32_t TRN_PEAK_BOXES = 341;  // quad-tree boxes of a chunk, 1 + 4 + 16 + 64 + 256
constexpr uint32_t TRN_PEAK_BLOCK_BYTES = TRN_PEAK_BOXES * 2 + TRN_PEAK_BOXES;  // 1023
constexpr uint32_t TRN_CHUNK_HANDLES = 7;
// Handle slots: what the texture task made, waiting for the install, and what is drawn.
constexpr uint32_t TRN_CHUNK_PENDING_MATERIAL = 0;
constexpr uint32_t TRN_CHUNK_PENDING_LIGHT_MAP = 1;
constexpr uint32_t TRN_CHUNK_PENDING_COLOUR = 2;  // a simple chunk's blended colour texture
constexpr uint32_t TRN_CHUNK_MATERIAL = 3;
constexpr uint32_t TRN_CHUNK_COLOUR = 4;
constexpr uint32_t TRN_CHUNK_LIGHT_MAP = 5;

struct TrnChunk {
    uint32_t coord[2];
    MathVec2 origin;  // world position of the north-west corner
    float bounds[4];  // heights of the four corner vertices: north-west, north-east, south-west, south-east
    uint8_t* m_errorField;  // TRN_PEAK_BOXES bytes behind the peak field
    // Index data made by the triangulation, waiting for the install.
    uint32_t indexCount;
    uint32_t usedVertices;
    uint16_t* indices;
    // What is drawn: the installed index data and its triangles.
    uint32_t drawnIndexCount;
    uint32_t drawnUsedVertices;
    uint16_t* drawnIndices;
    uint32_t triangleCount;
    uint16_t* m_peakField;  // TRN_PEAK_BOXES vertex indices, then the error field
    float maxHeight, minHeight;
    TrnBoxSet boxSets[2];      // the current and the previous box state
    TrnBoxSet* drawnBoxSet;    // the one matching what is drawn
    uint32_t flags;
    float distance;            // camera distance, scaled by the level-of-detail factor
    int32_t distClass;         // 0 to 3, -1 before the first build
    int32_t texLevel;          // the distance class the texture was made for
    TrnChunk* neighbours[DIRECTIONS];
    TrnSplitChain chains[DIRECTIONS];
    uint8_t incomingSplits;    // bit d: the neighbour in direction d holds splits for this chunk
    uint8_t m_splitsToBeSent;  // bit d: the chain for direction d waits in the splits list
    uint8_t pendingGeoset;     // geometry made, waiting for the install
    uint8_t pendingMaterial;   // texture and material made, waiting for the install
    uint8_t installedGeoset, installedMaterial;
    HHandle handles[TRN_CHUNK_HANDLES];
    HHandle model;       // what is drawn, made on demand from the installed triangles
    uint8_t modelStale;  // the install changed what the model must show
    HHandle debugModel;  // the fins along its edges while the terrain's debug display is on
    CLink link;  // on the recycled list

    bool FlagTest(uint32_t flag) const { return (flags & flag) != 0; }
};
inline bool ChunkIsBuilt(const TrnChunk* chunk) { return chunk->FlagTest(CHUNK_FLAG_BUILT); }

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
// The same for any handle slot (TRN_CHUNK_*); null empties it.
void TrnChunkSetHandle(TrnChunk* chunk, uint32_t slot, HHandle handle);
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
