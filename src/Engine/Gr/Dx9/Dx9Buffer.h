// Direct3D 9 buffers: the shared sub-allocator (DdiBuffer.h) over the device's vertex and
// index buffers, written through locks: a per-frame buffer's first lock of a frame discards
// it, later ones append without overwriting. Geosets keep their static ranges per geoset id
// across frames; per-frame geometry goes into ranges freed at the end of the frame. Stream 0
// and the index buffer are bound only when they differ from what the batch bound last.
// The back end's calling thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Ddi/DdiBuffer.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Platform/D3d9/D3d9.h"

namespace IDx9 {

struct DxContext;

// Direct3D names of the shared records: a vertex range's fvf is its Direct3D FVF code.
using DxBufferAlloc = DdiBufferAlloc;
using DxBuffer = DdiBuffer;

// The geoset caches, indexed by geoset id.
struct DxGeosetVb {
    DxBufferAlloc* vertex;  // the cached static range or null
    uint32_t fvf;           // its Direct3D FVF code
    uint32_t softwareTransformed;
};
struct DxGeosetIb {
    DxBufferAlloc* index;
    uint32_t vertexCount;  // what a draw of the geoset passes as its vertex count
};

// The context's buffer state (its member bufferAllocator): made on first use, ended with
// every buffer by IDxBufferDestroyAll.
struct DxBufferAllocator {
    DdiBufferAllocator* ranges;
    Array<DxGeosetVb> geosetVb;  // by geoset id; grown on demand, new entries zero
    Array<DxGeosetIb> geosetIb;
    Array<DxBufferAlloc*> geosetInstances;  // an instanced geoset's rows, cached like its vertices
    // What the current batch last bound to stream 0 and as indices; forgotten at the end of
    // every batch, so each batch's first draw binds.
    D9VertexBuffer* boundVertex;
    uint32_t boundStride;
    D9IndexBuffer* boundIndex;
};

// What a draw of a geoset or dynamic object draws with.
struct DxBufferDraw {
    DxBufferAlloc* vertex;  // null: the draw is skipped
    DxBufferAlloc* index;   // null: no indices (their range could not be made)
    uint32_t fvf;           // Direct3D FVF code
    uint32_t softwareTransformed;
    uint32_t vertexCount;
    DxBufferAlloc* instances;  // an instanced geoset's rows, else null
    uint32_t instanceCount;    // 0 for a plain draw
    uint32_t instanceCodes;
};

// Buffer usage and lock flags, as the device takes them.
constexpr uint32_t DX_BUFFER_USAGE = 0x208;           // write-only and dynamic
constexpr uint32_t DX_BUFFER_USAGE_SOFTWARE = 0x218;  // also for software vertex processing
constexpr uint32_t DX_BUFFER_LOCK_DISCARD = 0x2800;   // discard, no system lock
constexpr uint32_t DX_BUFFER_LOCK_APPEND = 0x1800;    // no overwrite, no system lock

// --- Ranges ----------------------------------------------------------------------------------

// A range for count elements of stride bytes; null when no buffer could be made (the
// device is then asked for a reset after a driver error; running out of system memory is
// fatal). Makes the allocator when there is none.
DxBufferAlloc* IDxBufferAllocate(DxContext* context, uint32_t kind, uint32_t stride, uint32_t count, bool dynamic);
// Locks the range for writing: its first byte, or null when the lock failed (a driver
// error also asks for a reset). Pair a success with IDxBufferUnlock.
void* IDxBufferLock(DxContext* context, DxBufferAlloc* alloc);
void IDxBufferUnlock(DxBufferAlloc* alloc);
void IDxBufferGetRange(const DxBufferAlloc* alloc, uint32_t* first, uint32_t* count);
uint32_t IDxBufferGetFvf(const DxBufferAlloc* alloc);
void IDxBufferTouch(DxContext* context, DxBufferAlloc* alloc);
void IDxBufferReleaseLater(DxContext* context, DxBufferAlloc* alloc);

// --- Draws -----------------------------------------------------------------------------------

// Draw sub-command 24: the geoset's ranges, uploaded or reused from its caches. shaderFlags
// are the flags of the draw's shader record. An instanced geoset's rows are a static range
// of their own.
void IDxBufferPrepareGeoset(DxContext* context, uint32_t shaderFlags, const DdiCmdDraw& cmd, DxBufferDraw* out);
// Draw sub-command 23: the object writes its vertices and indices into per-frame ranges.
void IDxBufferPrepareDynaset(DxContext* context, const DdiCmdDraw& cmd, DxBufferDraw* out);
// Stream 0 and the index buffer of a draw, set only when they differ from what the batch
// bound last. Both touch the range's buffer.
void IDxBufferSetStream(DxContext* context, DxBufferAlloc* alloc);
void IDxBufferSetIndices(DxContext* context, DxBufferAlloc* indexAlloc);
// An instanced draw's rows as stream 1, stepped once per instance, and stream 0 drawn
// `count` times; then back to plain drawing. Stream 1 is set for every instanced draw.
void IDxBufferSetInstances(DxContext* context, DxBufferAlloc* instances, uint32_t count);
void IDxBufferEndInstances(DxContext* context);
// At the end of a batch: the next draw binds whatever it uses.
void IDxBufferForgetBindings(DxContext* context);

// --- Lifetime --------------------------------------------------------------------------------

// Command 28 with a geoset id: the cached ranges are freed at the end of the frame. Ids
// past the caches are ignored.
void IDxBufferReleaseGeosetIndices(DxContext* context, uint32_t geosetId);
void IDxBufferReleaseGeosetVertices(DxContext* context, uint32_t geosetId);
// Right after each present.
void IDxBufferEndFrame(DxContext* context);
// Every buffer, range and cache entry, before a reset and at device destruction; never
// inside a batch. Geosets upload again at their next draw.
void IDxBufferDestroyAll(DxContext* context);

}  // namespace IDx9
