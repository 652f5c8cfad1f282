/*
 * Keeps a grid of chunk pointers, one slot per chunk position, and moves records between that grid
 * and a recycled list. A record is allocated with little more than null pointers, made usable by
 * TrnChunkReset, then placed by TrnChunkSetCoord. Releasing it drops its handles, index buffers,
 * chain nodes and box sets but keeps the peak block for the next use. CHUNK_FLAG_DESTROYED marks
 * the time between release and reset, and the setters that assert on it rely on this order.
 * Separate from the chunks are four process-wide scratch blocks and the quad index table.
 */
#include "Engine/Map/Terrain/TrnChunk.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnChain.h"

namespace {

// One chunk side is 96 * 32 = 3072 world units.
constexpr float TRN_CHUNK_WORLD = 96.0f * 32.0f;

// A null entry means that the scratch slot is free.
void* s_stack[4];

// Fills only what TrnChunkReset reads or leaves alone, so a reset must follow before the record is
// used. The four chains register as users here and stay registered while the record is recycled,
// which keeps the node pool alive between uses.
TrnChunk* TrnChunkAlloc() {
    TrnChunk* chunk = new TrnChunk;
    chunk->m_peakField = nullptr;
    chunk->m_errorField = nullptr;
    chunk->indices = nullptr;
    chunk->drawnIndices = nullptr;
    for (TrnSplitChain& chain : chunk->chains) TrnChainUse(&chain);
    for (TrnBoxSet& set : chunk->boxSets) set = TrnBoxSet{};
    for (HHandle& h : chunk->handles) h = nullptr;
    chunk->model = nullptr;
    chunk->modelStale = 0;
    chunk->debugModel = nullptr;
    chunk->debugModel = nullptr;
    return chunk;
}

// Handles and index buffers are not touched here, so TrnChunkReleaseResources must have run
// before. The error field lies inside the peak block and goes with it.
void TrnChunkFree(TrnChunk* chunk) {
    for (TrnSplitChain& chain : chunk->chains) TrnChainRelease(&chain);
    for (TrnBoxSet& set : chunk->boxSets)
        if (set.m_boxMap) TrnBoxSetFree(&set);
    MemFree(chunk->m_peakField);
    delete chunk;
}

// Each axis is checked by itself because a bad x could still give a valid index: in a 4 x 4 grid,
// {5, 0} would land on the slot of {1, 1}.
void TrnChunkCheckCoord(const TrnChunkMgr* mgr, const uint32_t coord[2]) {
    ASSERT_TEXT(coord[0] < mgr->m_gridDims[0], "coord.x < m_gridDims.x");
    ASSERT_TEXT(coord[1] < mgr->m_gridDims[1], "coord.y < m_gridDims.y");
}

// Records the detail state at the moment of the call; a later change of CHUNK_FLAG_DETAILED does
// not reach the copy.
void TrnChunkCopyHighRes(TrnChunk* chunk, uint32_t flag) {
    if (chunk->FlagTest(CHUNK_FLAG_DETAILED)) chunk->flags |= flag;
    else chunk->flags &= ~flag;
}

}  // namespace

void TrnChunkMgrInit(TrnChunkMgr* mgr, const uint32_t dims[2]) {
    mgr->m_chunkBuffer.SetCount(1);
    mgr->m_chunkBuffer[0] = TrnChain{};
    mgr->freeLink = 0;
    // The dimensions come in cells: 256 x 128 gives an 8 x 4 grid of 32 slots.
    mgr->m_gridDims[0] = dims[0] / 32;
    mgr->m_gridDims[1] = dims[1] / 32;
    uint32_t count = mgr->m_gridDims[0] * mgr->m_gridDims[1];
    mgr->grid.SetCountExact(count);
    for (uint32_t i = 0; i < count; ++i) mgr->grid[i] = nullptr;
}

void TrnChunkMgrDestroy(TrnChunkMgr* mgr) {
    for (uint32_t i = 0; i < mgr->grid.Count(); ++i) {
        TrnChunk* chunk = mgr->grid[i];
        if (!chunk) continue;
        ASSERT(chunk->m_peakField);
        TrnChunkReleaseResources(chunk);
        TrnChunkFree(chunk);
        mgr->grid[i] = nullptr;
    }
    // Recycled records gave up their resources when they were released, so only the record and its
    // peak block are left to free.
    while (TrnChunk* chunk = mgr->recycled.Head()) {
        mgr->recycled.Unlink(chunk);
        TrnChunkFree(chunk);
    }
    mgr->grid.Free();
    mgr->m_chunkBuffer.Free();
}

TrnChunk* TrnChunkMgrGet(TrnChunkMgr* mgr, const uint32_t coord[2]) {
    TrnChunkCheckCoord(mgr, coord);
    return mgr->grid[coord[1] * mgr->m_gridDims[0] + coord[0]];
}

TrnChunk* TrnChunkGetOrCreate(TrnChunkMgr* mgr, const uint32_t coord[2]) {
    TrnChunkCheckCoord(mgr, coord);
    TrnChunk*& slot = mgr->grid[coord[1] * mgr->m_gridDims[0] + coord[0]];
    if (slot) return slot;
    TrnChunk* chunk = mgr->recycled.Head();
    if (chunk) {
        ASSERT_TEXT(chunk->FlagTest(CHUNK_FLAG_DESTROYED), "chunk->FlagTest(CHUNK_FLAG_DESTROYED)");
        mgr->recycled.Unlink(chunk);
    } else {
        chunk = TrnChunkAlloc();
    }
    // The reset leaves the coordinate at zero, so the caller still has to call TrnChunkSetCoord
    // for a newly made chunk.
    TrnChunkReset(chunk, mgr);
    slot = chunk;
    return chunk;
}

void TrnChunkRelease(TrnChunkMgr* mgr, const uint32_t coord[2]) {
    TrnChunkCheckCoord(mgr, coord);
    TrnChunk*& slot = mgr->grid[coord[1] * mgr->m_gridDims[0] + coord[0]];
    TrnChunk* chunk = slot;
    ASSERT(chunk);
    TrnChunkReleaseResources(chunk);
    mgr->recycled.Link(chunk, LIST_LINK_BEFORE, nullptr);
    slot = nullptr;
}

void TrnChunkReleaseResources(TrnChunk* chunk) {
    static const uint32_t s_order[] = {1, 2, 3, 4, 5, 7, 6};  // 1-based slots, the light map last but one
    for (uint32_t slot : s_order) {
        HandleRelease(chunk->handles[slot - 1]);
        chunk->handles[slot - 1] = nullptr;
    }
    HandleRelease(chunk->model);
    chunk->model = nullptr;
    chunk->modelStale = 0;
    HandleRelease(chunk->debugModel);
    chunk->debugModel = nullptr;
    MemFree(chunk->indices);
    chunk->indices = nullptr;
    chunk->indexCount = 0;
    MemFree(chunk->drawnIndices);
    chunk->drawnIndices = nullptr;
    chunk->drawnIndexCount = 0;
    for (TrnSplitChain& chain : chunk->chains) TrnChainClear(&chain);
    for (TrnChunk*& n : chunk->neighbours) n = nullptr;
    for (TrnBoxSet& set : chunk->boxSets)
        if (set.m_boxMap) TrnBoxSetFree(&set);
    // Stays set until TrnChunkReset overwrites the flags; TrnChunkGetOrCreate asserts it on each
    // record it takes from the list.
    chunk->flags |= CHUNK_FLAG_DESTROYED;
}

void TrnChunkReset(TrnChunk* chunk, TrnChunkMgr* mgr) {
    chunk->coord[0] = chunk->coord[1] = 0;
    chunk->origin = {0.0f, 0.0f};
    std::memset(chunk->bounds, 0, sizeof(chunk->bounds));
    // One allocation serves both fields: 682 bytes of peak indices, then 341 error bytes starting
    // at offset 682. A recycled record arrives with the block and keeps it.
    if (!chunk->m_peakField) {
        ASSERT(!chunk->m_errorField);
        chunk->m_peakField = (uint16_t*)MEM_ALLOC(TRN_PEAK_BLOCK_BYTES);
        chunk->m_errorField = (uint8_t*)chunk->m_peakField + TRN_PEAK_BOXES * 2;
    }
    chunk->indexCount = 0;
    chunk->usedVertices = 0;
    chunk->drawnIndexCount = 0;
    chunk->drawnUsedVertices = 0;
    chunk->triangleCount = 0;
    chunk->maxHeight = chunk->minHeight = 0.0f;
    for (TrnBoxSet& set : chunk->boxSets) {
        if (set.m_boxMap) TrnBoxSetFree(&set);
        TrnBoxSetInit(&set, mgr);
    }
    chunk->drawnBoxSet = &chunk->boxSets[0];
    // A plain assignment, so CHUNK_FLAG_DESTROYED and whatever else was left from the last use are
    // cleared.
    chunk->flags = CHUNK_FLAGS_AFTER_RESET;
    chunk->distance = 0.0f;
    chunk->distClass = -1;
    chunk->texLevel = -1;
    for (TrnChunk*& n : chunk->neighbours) n = nullptr;
    for (TrnSplitChain& chain : chunk->chains) TrnChainClear(&chain);
    chunk->incomingSplits = chunk->m_splitsToBeSent = 0;
    chunk->pendingGeoset = chunk->pendingMaterial = 0;
    chunk->installedGeoset = chunk->installedMaterial = 0;
    // Nulled without a release: the record must come in holding no handles, as it does from
    // TrnChunkAlloc or TrnChunkReleaseResources.
    for (HHandle& h : chunk->handles) h = nullptr;
}

void TrnChunkSetCoord(TrnChunk* chunk, const uint32_t coord[2], const MathRect* mapRect) {
    ASSERT_TEXT(!chunk->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
    chunk->coord[0] = coord[0];
    chunk->coord[1] = coord[1];
    // Rows count southward from y1, so y is subtracted. With x0 = -6144 and y1 = 6144, chunk {2,
    // 1} starts at {0, 3072}.
    chunk->origin = {mapRect->x0 + TRN_CHUNK_WORLD * (float)coord[0], mapRect->y1 - TRN_CHUNK_WORLD * (float)coord[1]};
}

void TrnChunkSetBounds(TrnChunk* chunk, const float bounds[4]) { std::memcpy(chunk->bounds, bounds, sizeof(chunk->bounds)); }

void TrnChunkSetHandle(TrnChunk* chunk, uint32_t slot, HHandle handle) {
    ASSERT_TEXT(!chunk->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
    HandleRelease(chunk->handles[slot]);
    // The chunk holds its own duplicate, so the caller still owns the handle it passed in.
    chunk->handles[slot] = handle ? HandleDup(handle) : nullptr;
}

void TrnChunkSetTexture(TrnChunk* chunk, HHandle texture) {
    TrnChunkSetHandle(chunk, 1, texture);
    TrnChunkCopyHighRes(chunk, CHUNK_FLAG_GEOSET_DETAILED);
}

void TrnChunkSetTexture2(TrnChunk* chunk, HHandle texture) {
    TrnChunkSetHandle(chunk, 3, texture);
    TrnChunkCopyHighRes(chunk, CHUNK_FLAG_MATERIAL_DETAILED);
}

void TrnChunkSetTexture3(TrnChunk* chunk, HHandle texture) { TrnChunkSetHandle(chunk, TRN_CHUNK_LIGHT_MAP, texture); }

// A slot has one holder at a time, so two pieces of work that overlap must use different indices.
void* TrnScratchAlloc(uint32_t index) {
    ASSERT_TEXT(index < arrsize(s_stack), "index < arrsize(s_stack)");
    ASSERT_TEXT(!s_stack[index], "!s_stack[index]");
    s_stack[index] = MEM_ALLOC(TRN_SCRATCH_BYTES);
    return s_stack[index];
}

void* TrnScratchGet(uint32_t index) {
    ASSERT_TEXT(index < arrsize(s_stack), "index < arrsize(s_stack)");
    ASSERT_TEXT(s_stack[index], "s_stack[index]");
    return s_stack[index];
}

void TrnScratchFree(uint32_t index) {
    ASSERT_TEXT(index < arrsize(s_stack), "index < arrsize(s_stack)");
    ASSERT_TEXT(s_stack[index], "s_stack[index]");
    MemFree(s_stack[index]);
    s_stack[index] = nullptr;
}

// Quad 2 gives 8, 9, 10 and 10, 9, 11. The shared edge runs in opposite directions in the two
// triangles, so both wind the same way. The highest index is 4 * 1023 + 3 = 4095, well within 16
// bits.
void TrnQuadIndexFill(uint16_t table[TRN_QUADS * 6]) {
    for (uint32_t k = 0; k < TRN_QUADS; ++k) {
        uint16_t* q = table + 6 * k;
        uint16_t v = (uint16_t)(4 * k);
        q[0] = v;
        q[1] = (uint16_t)(v + 1);
        q[2] = (uint16_t)(v + 2);
        q[3] = (uint16_t)(v + 2);
        q[4] = (uint16_t)(v + 1);
        q[5] = (uint16_t)(v + 3);
    }
}
