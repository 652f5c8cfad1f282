/*
 * Turns geosets and dynamic geometry into ranges of Direct3D 9 vertex and index buffers and binds
 * those ranges for a draw. IDxBufferPrepareGeoset and IDxBufferPrepareDynaset come first: they
 * allocate a range, lock it, fill it, unlock it and describe the result in a DxBufferDraw, whose
 * ranges then go to the binding functions. Unsorted geoset data stays cached by geoset id in the
 * context's DxBufferAllocator until it is released or its buffer is lost, while sorted indices,
 * vertices skinned here and dynamic geometry last one frame. The same state remembers what is
 * bound, so a repeated binding makes no device call.
 */
#include "Engine/Gr/Dx9/Dx9Buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

// The device side of the shared allocator: each DdiBuffer holds its device buffer's address
// in `name`, a vertex or an index buffer by its kind.

namespace IDx9 {

namespace {

// Answers null for a buffer of the other kind, so callers use it as the test of kind as well as
// the cast. A name of 0 gives null too.
D9VertexBuffer* VertexOf(const DxBuffer* buffer) {
    return buffer->kind == DDI_BUFFER_VERTEX ? reinterpret_cast<D9VertexBuffer*>(buffer->name) : nullptr;
}
D9IndexBuffer* IndexOf(const DxBuffer* buffer) {
    return buffer->kind == DDI_BUFFER_INDEX ? reinterpret_cast<D9IndexBuffer*>(buffer->name) : nullptr;
}

// The buffer must hold a live device buffer: whatever is not a vertex buffer is taken for an index
// buffer without a further check.
D9_RESULT LockBuffer(DxBuffer* buffer, uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    if (D9VertexBuffer* vertex = VertexOf(buffer)) return vertex->Lock(offset, size, data, flags);
    return IndexOf(buffer)->Lock(offset, size, data, flags);
}

void UnlockBuffer(DxBuffer* buffer) {
    if (D9VertexBuffer* vertex = VertexOf(buffer)) vertex->Unlock();
    else IndexOf(buffer)->Unlock();
}

// The name is stored even when creation fails; the local pointer starts null, so an attempt that
// made nothing leaves 0 there. Vertex buffers are made with format 0, which ties them to no single
// vertex format, and index buffers hold 16-bit indices, matching the stride of 2 used for every
// index range here.
D9_RESULT CreateIn(DxContext* context, DxBuffer* buffer, uint32_t usage, uint32_t pool) {
    if (buffer->kind == DDI_BUFFER_VERTEX) {
        D9VertexBuffer* vertex = nullptr;
        D9_RESULT result = context->device->CreateVertexBuffer(buffer->size, usage, 0, pool, &vertex);
        buffer->name = reinterpret_cast<uintptr_t>(vertex);
        return result;
    }
    D9IndexBuffer* index = nullptr;
    D9_RESULT result = context->device->CreateIndexBuffer(buffer->size, usage, D9_FMT_INDEX16, pool, &index);
    buffer->name = reinterpret_cast<uintptr_t>(index);
    return result;
}

// Default pool first, again once the managed resources are out of video memory, then
// system memory. A driver error ends the attempts: the device needs a reset.
bool CreateBuffer(void* device, DxBuffer* buffer) {
    // The untyped device is the DxContext that Allocator passed when it created the shared
    // allocator.
    DxContext* context = static_cast<DxContext*>(device);
    uint32_t usage = context->softwareVertexProcessing ? DX_BUFFER_USAGE_SOFTWARE : DX_BUFFER_USAGE;
    D9_RESULT result = CreateIn(context, buffer, usage, D9_POOL_DEFAULT);
    if (D9Failed(result) && result != D9_ERR_DRIVERINTERNALERROR) {
        context->device->EvictManagedResources();
        result = CreateIn(context, buffer, usage, D9_POOL_DEFAULT);
        if (D9Failed(result) && result != D9_ERR_DRIVERINTERNALERROR)
            result = CreateIn(context, buffer, usage, D9_POOL_SYSTEMMEM);
    }
    // Only the last attempt's result counts from here on: a shortage in the default pool that
    // system memory made good is not reported.
    if (!D9Failed(result)) return true;
    if (result == D9_ERR_DRIVERINTERNALERROR) IDxDevRequestReset(context);
    if (result == D9_E_OUTOFMEMORY) MemOutOfMemory(__FILE__, __LINE__);
    return false;
}

// A name of 0 matches neither kind and releases nothing, and clearing the name keeps a second call
// from releasing the same device buffer again.
void DestroyBuffer(void*, DxBuffer* buffer) {
    if (D9VertexBuffer* vertex = VertexOf(buffer)) vertex->Release();
    else if (D9IndexBuffer* index = IndexOf(buffer)) index->Release();
    buffer->name = 0;
}

// A rewound static buffer is discarded whole, so the device never waits on ranges that
// will be written afresh.
void RewindBuffer(void*, DxBuffer* buffer) {
    // Offset 0 with size 0 means the whole buffer to a Direct3D 9 lock. If the discard is refused
    // there is nothing to unlock and the contents simply stay.
    void* data = nullptr;
    if (!D9Failed(LockBuffer(buffer, 0, 0, &data, D9_LOCK_DISCARD))) UnlockBuffer(buffer);
}

const DdiBufferDevice s_device = {CreateBuffer, DestroyBuffer, RewindBuffer};

// Creates the context's buffer state on first use, and again after IDxBufferDestroyAll. Code that
// reads context->bufferAllocator directly, as the prepare functions do, must call this first.
DdiBufferAllocator* Allocator(DxContext* context) {
    if (!context->bufferAllocator) {
        context->bufferAllocator = new DxBufferAllocator{};
        context->bufferAllocator->ranges = DdiBufferCreateAllocator(&s_device, context, "IDx9::DxBufferAlloc");
    }
    return context->bufferAllocator->ranges;
}

// The two checks tell ranges apart by fvf: a vertex range is given a nonzero format right after
// its allocation, while an index range must keep 0. The guard value catches a pointer that is no
// longer a range.
void CheckVertex(const DxBufferAlloc* vbAlloc) {
    ASSERT_TEXT(vbAlloc->guardValue == DDI_BUFFER_GUARD_VALUE, "vbAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT_TEXT(vbAlloc->fvf != 0, "vbAlloc->fvf != 0");
}

void CheckIndex(const DxBufferAlloc* ibAlloc) {
    ASSERT_TEXT(ibAlloc->guardValue == DDI_BUFFER_GUARD_VALUE, "ibAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT_TEXT(ibAlloc->fvf == 0, "ibAlloc->fvf == 0");
}

// The geoset's indices, depth-sorted when the draw asks for it, in a new range; null when
// no range could be made or written. Sorted lists change every frame: their range is
// per-frame.
DxBufferAlloc* BuildIndices(DxContext* context, const DdiCmdDraw& cmd, uint32_t sortMode, uint32_t indexCount,
                            const uint16_t* indices, uint32_t drawVertexCount) {
    if (sortMode) {
        // One thread draws: the scratch arrays live on between calls.
        static std::vector<uint16_t> s_sorted;
        static std::vector<float> s_depths;
        // The caller's list is const and stays in file order, so the sort works on a copy.
        s_sorted.assign(indices, indices + indexCount);
        // Two triangles are the least that can have an order: 3 indices make one triangle and are
        // copied as they are, 6 make two and are sorted.
        if (indexCount >= 6) {
            uint32_t storedCount, fvf;
            const uint8_t* vertices;
            g_query.DdiGeosetGetBuffers(cmd.geometryId, &storedCount, &vertices, &fvf);
            const float* rows;
            // The depth rows depend on the frustum and on the submodel's placement, which is why a
            // sorted list fits only the draw it was built for.
            g_query.DdiFrustumGetDepthRows(cmd.frustumId, cmd.modelId, cmd.submodel, &rows);
            // Depths only for vertices the geoset stores; an index past them leaves the
            // triangles in file order rather than reading beyond the vertices.
            uint32_t depthCount = std::min(drawVertexCount, storedCount);
            s_depths.resize(depthCount);
            g_query.DdiFvfComputeDepths(s_depths.data(), vertices, fvf, depthCount,
                                        reinterpret_cast<const MathPlane*>(rows));
            DdiBufferSortTriangles(s_sorted.data(), indexCount, s_depths.data(), depthCount, sortMode);
        }
        indices = s_sorted.data();
    }
    // The last argument makes a sorted list a per-frame range; an unsorted one is allocated to
    // last, so the caller can cache it.
    DxBufferAlloc* alloc = IDxBufferAllocate(context, DDI_BUFFER_INDEX, 2, indexCount, sortMode != 0);
    if (!alloc) return nullptr;
    void* dest = IDxBufferLock(context, alloc);
    if (!dest) {
        // Never drawn from: freed at the frame's end like any released range.
        if (!sortMode) IDxBufferReleaseLater(context, alloc);
        return nullptr;
    }
    // With no indices the copy is skipped, so the source pointer is not used.
    if (indexCount) memcpy(dest, indices, (size_t)indexCount * 2);
    IDxBufferUnlock(alloc);
    return alloc;
}

}  // namespace

DxBufferAlloc* IDxBufferAllocate(DxContext* context, uint32_t kind, uint32_t stride, uint32_t count, bool dynamic) {
    return DdiBufferAllocate(Allocator(context), kind, stride, count, dynamic);
}

// Answers the address of the range's first byte, since the lock starts at the range's offset, or
// null when the lock fails. A non-null answer must be paired with IDxBufferUnlock before the
// device draws from the buffer; after null there is nothing to unlock.
void* IDxBufferLock(DxContext* context, DxBufferAlloc* alloc) {
    ASSERT(alloc);
    DxBuffer* buffer = alloc->buffer;
    ASSERT(buffer);
    // The allocator decides whether this write may throw away the buffer's old contents or must
    // leave the other ranges in it alone.
    uint32_t flags = DdiBufferWriteDiscards(Allocator(context), alloc) ? DX_BUFFER_LOCK_DISCARD : DX_BUFFER_LOCK_APPEND;
    // Flags of 0 ask for a plain lock, where Direct3D 9 itself waits for draws that still use the
    // buffer: slower, but without the dynamic flags this adapter is marked as not supporting.
    if (context->adapter.compatFlags & COMPAT_NO_DYNAMIC_LOCK_FLAGS) flags = 0;
    void* data = nullptr;
    D9_RESULT result = LockBuffer(buffer, alloc->offset, alloc->used, &data, flags);
    if (D9Failed(result)) {
        if (result == D9_ERR_DRIVERINTERNALERROR) IDxDevRequestReset(context);
        return nullptr;
    }
    // Reached only after a successful lock, so a failed one is never recorded as a write.
    DdiBufferWriteDone(Allocator(context), alloc);
    return data;
}

void IDxBufferUnlock(DxBufferAlloc* alloc) {
    ASSERT_TEXT(alloc->buffer, "buffer");
    UnlockBuffer(alloc->buffer);
}

void IDxBufferGetRange(const DxBufferAlloc* alloc, uint32_t* first, uint32_t* count) {
    DdiBufferGetRange(alloc, first, count);
}

uint32_t IDxBufferGetFvf(const DxBufferAlloc* alloc) { return alloc->fvf; }

void IDxBufferTouch(DxContext* context, DxBufferAlloc* alloc) { DdiBufferTouch(Allocator(context), alloc); }

// The range is not freed at once, but the caller must give up its pointer now: callers here either
// clear their cache entry beside this call or never cached the range.
void IDxBufferReleaseLater(DxContext* context, DxBufferAlloc* alloc) {
    DdiBufferReleaseLater(Allocator(context), alloc);
}

namespace {

// An instanced geoset's rows: the cached range, or a new one filled and kept. None (the
// draw goes plain) when the range cannot be made or locked.
void PrepareInstances(DxContext* context, uint32_t id, DxBufferDraw* out) {
    // The query slot is optional; without it every geoset is drawn plain. A count of 0 below
    // likewise means that this geoset has no instances.
    if (!g_query.DdiGeosetGetInstances) return;
    uint32_t count = 0, codes = 0;
    const float* rows = nullptr;
    g_query.DdiGeosetGetInstances(id, &count, &rows, &codes);
    if (!count) return;
    DxBufferAllocator* state = context->bufferAllocator;
    // Growing comes before the reference into the array is taken, and makes the slot for this id
    // valid.
    state->geosetInstances.GrowCount(id, true);
    DxBufferAlloc*& cached = state->geosetInstances[id];
    if (cached && !cached->buffer) {  // rewound or aged out: fill again
        IDxBufferReleaseLater(context, cached);
        cached = nullptr;
    }
    if (!cached) {
        const uint32_t stride = DDI_INSTANCE_FLOATS * sizeof(float);
        // Not per-frame: the rows are uploaded once and serve later draws. Count and codes are
        // asked for at each draw, but the rows in the range stay as uploaded until the geoset's
        // vertices are released or the buffer is lost.
        DxBufferAlloc* alloc = IDxBufferAllocate(context, DDI_BUFFER_VERTEX, stride, count, false);
        if (!alloc) return;
        alloc->fvf = DDI_FVF_INSTANCED;
        void* dest = IDxBufferLock(context, alloc);
        if (!dest) {
            IDxBufferReleaseLater(context, alloc);
            return;
        }
        memcpy(dest, rows, (size_t)count * stride);
        IDxBufferUnlock(alloc);
        // Cached only once filled, so after a failed allocation or lock the slot stays null and
        // the next draw tries again.
        cached = alloc;
        g_query.DdiIdSetPending(context->deviceIndex, DDI_ID_GEOSET, id);
    }
    out->instances = cached;
    out->instanceCount = count;
    out->instanceCodes = codes;
}

}  // namespace

// Reuses the cached vertex and index ranges where they still have a buffer and builds only what is
// missing. A range that could not be made is left null in the result, so the caller must check
// both pointers before drawing.
void IDxBufferPrepareGeoset(DxContext* context, uint32_t shaderFlags, const DdiCmdDraw& cmd, DxBufferDraw* out) {
    *out = {};
    const uint32_t id = cmd.geometryId;
    // Called for its side effect: it makes sure context->bufferAllocator exists before the next
    // line reads it.
    Allocator(context);
    DxBufferAllocator* state = context->bufferAllocator;
    state->geosetVb.GrowCount(id, true);
    state->geosetIb.GrowCount(id, true);
    // Both arrays are grown before these pointers into them are taken, and nothing later in this
    // function grows either one.
    DxGeosetVb* vb = state->geosetVb.At(id);
    DxGeosetIb* ib = state->geosetIb.At(id);

    bool buildVertices = true, buildIndices = true;
    if (DxBufferAlloc* vbAlloc = vb->vertex) {
        CheckVertex(vbAlloc);
        if (vbAlloc->buffer) {
            buildVertices = false;
            out->vertex = vbAlloc;
            out->fvf = vb->fvf;
            out->softwareTransformed = vb->softwareTransformed;
        } else {  // its buffer was rewound or aged out: upload again
            vb->vertex = nullptr;
            IDxBufferReleaseLater(context, vbAlloc);
        }
    }
    const uint32_t sortMode = cmd.drawFlags & DDI_SORT_MASK;
    if (DxBufferAlloc* ibAlloc = ib->index) {
        CheckIndex(ibAlloc);
        // A sorted draw cannot use the cached list and also gives it up: after an unsorted draw
        // that cached it, a sorted draw releases it and the next unsorted draw uploads it again.
        if (ibAlloc->buffer && !sortMode) {
            buildIndices = false;
            out->index = ibAlloc;
            out->vertexCount = ib->vertexCount;
        } else {
            ib->index = nullptr;
            IDxBufferReleaseLater(context, ibAlloc);
        }
    }

    bool stored = false;
    if (buildVertices || buildIndices) {
        uint32_t indexCount, drawVertexCount;
        const uint16_t* indices;
        // One query serves both halves: the index half needs the list and its count, and both use
        // the draw's vertex count.
        g_query.DdiGeosetGetData(id, &indexCount, &indices, &drawVertexCount);
        out->vertexCount = drawVertexCount;

        if (buildVertices) {
            uint32_t storedCount, sourceFvf;
            const uint8_t* vertices;
            g_query.DdiGeosetGetBuffers(id, &storedCount, &vertices, &sourceFvf);
            uint32_t flags = DdiBufferGeosetFvf(sourceFvf, shaderFlags);
            bool dynamicVertices = false;
            // Groups past the shaders' palette, or drivers that skin wrongly: skinned here,
            // every frame.
            if ((flags & GR_FVF_GROUP) &&
                ((context->adapter.compatFlags & COMPAT_NO_GPU_SKINNING) ||
                 DdiBufferLastGroup(vertices, sourceFvf, storedCount) >= context->paletteSize)) {
                // Groups count from 0, hence the comparison with >=: with a palette of 30, a last
                // group of 29 still goes to the shader, while 30 is skinned here. Removing the
                // flag makes the conversion below write vertices without group data.
                flags &= ~GR_FVF_GROUP;
                dynamicVertices = true;
            }
            const GrMatrix* matrices = nullptr;
            // Vertices lose their groups only by having the submodel's matrices applied during
            // conversion. Such positions hold for this frame alone, so the assertion insists that
            // they are never bound for the cache.
            const bool transformed = (sourceFvf & GR_FVF_GROUP) && !(flags & GR_FVF_GROUP);
            if (transformed) {
                g_query.DdiModelGetSubmodelMatrix(cmd.modelId, cmd.submodel, &matrices);
                ASSERT(dynamicVertices);
            }
            uint32_t fvf = IDxFvfFromGrFvf(flags);
            ASSERT(fvf);
            // A draw count past the stored vertices would read beyond them.
            uint32_t count = dynamicVertices ? std::min(drawVertexCount, storedCount) : storedCount;
            // A cached range takes all stored vertices, whichever draw comes first. A per-frame
            // one takes only what this draw needs: with 400 stored and 100 drawn, 100 are skinned.
            DxBufferAlloc* alloc =
                IDxBufferAllocate(context, DDI_BUFFER_VERTEX, DdiFvfStride(flags), count, dynamicVertices);
            if (alloc) {
                alloc->fvf = fvf;
                // The result and the cache entry are filled in only after a successful lock, so
                // neither can point at vertices that were never written.
                if (void* dest = IDxBufferLock(context, alloc)) {
                    g_query.DdiFvfConvert(dest, flags, vertices, sourceFvf, count, matrices);
                    IDxBufferUnlock(alloc);
                    out->vertex = alloc;
                    out->fvf = fvf;
                    out->softwareTransformed = transformed;
                    if (!dynamicVertices) {
                        ASSERT_TEXT(!vb->vertex, "!geosetVb.vertex");
                        *vb = {alloc, fvf, transformed};
                        stored = true;
                    }
                } else if (!dynamicVertices) {
                    IDxBufferReleaseLater(context, alloc);  // never filled: never cached
                }
            }
        }
        if (buildIndices) {
            DxBufferAlloc* alloc = BuildIndices(context, cmd, sortMode, indexCount, indices, drawVertexCount);
            out->index = alloc;
            // Sorted lists stay out of the cache because their range ends with the frame; a null
            // range is not cached either, so the next draw tries again.
            if (alloc && !sortMode) {
                ASSERT_TEXT(!ib->index, "!geosetIb.index");
                *ib = {alloc, drawVertexCount};
                ASSERT_TEXT(ib->index->fvf == 0, "geosetIb.index->fvf == 0");
                stored = true;
            }
        }
    }
    // The front end then tells us when the geoset dies, so its ranges can go.
    if (stored) g_query.DdiIdSetPending(context->deviceIndex, DDI_ID_GEOSET, id);
    // Instances only multiply a complete draw, so they are not prepared when either range is
    // missing.
    if (out->vertex && out->index) PrepareInstances(context, id, out);
    if (out->vertex) {
        uint32_t first, count;
        DdiBufferGetRange(out->vertex, &first, &count);
        // Counts the vertices of the range for each prepared draw, cached ones included, so the
        // counter measures drawing and not uploads.
        g_query.DdiPerfAddCounter(out->softwareTransformed ? DDI_COUNTER_VERTICES_SOFTWARE_TRANSFORM
                                                           : DDI_COUNTER_VERTICES_HARDWARE_TRANSFORM,
                                  count);
    }
}

// Nothing is cached here: both ranges are per-frame and the front end writes the geometry straight
// into them. If any needed range cannot be made or locked, the result stays empty and there is
// nothing to draw.
void IDxBufferPrepareDynaset(DxContext* context, const DdiCmdDraw& cmd, DxBufferDraw* out) {
    *out = {};
    const uint32_t id = cmd.geometryId;
    Allocator(context);
    uint32_t flags = g_query.DdiGeometryGetFvf(id);
    uint32_t vertexCount = g_query.DdiGeometryGetVertexCount(id);
    uint32_t fvf = IDxFvfFromGrFvf(flags);
    ASSERT(fvf);
    DxBufferAlloc* vertex = IDxBufferAllocate(context, DDI_BUFFER_VERTEX, DdiFvfStride(flags), vertexCount, true);
    void* vertexDest = nullptr;
    if (vertex) {
        vertex->fvf = fvf;
        vertexDest = IDxBufferLock(context, vertex);
    }
    const GrMatrix* matrices = nullptr;
    g_query.DdiModelGetSubmodelMatrix(cmd.modelId, cmd.submodel, &matrices);
    uint32_t indexCount = g_query.DdiGeometryGetIndexCount(id);
    DxBufferAlloc* index = nullptr;
    void* indexDest = nullptr;
    // Geometry without indices is valid: the result then has a vertex range and a null index
    // range, which is different from a failure, where the vertex range is null too.
    if (indexCount) {
        index = IDxBufferAllocate(context, DDI_BUFFER_INDEX, 2, indexCount, true);
        if (index) indexDest = IDxBufferLock(context, index);
    }
    // Both ranges are per-frame: one that could not be locked is freed at the frame's end.
    if (vertexDest && (!indexCount || indexDest)) {
        // Both ranges are locked at the same time because this one call writes the vertices and
        // the indices together.
        g_query.DdiGeometryOutput(vertexCount, vertexDest, flags, indexCount, static_cast<uint16_t*>(indexDest), id,
                                  cmd.frustumId, matrices, &out->softwareTransformed, cmd.drawFlags);
        out->vertex = vertex;
        out->index = index;
        out->fvf = fvf;
        out->vertexCount = vertexCount;
    }
    // The unlocks go by the locked addresses, not by the result: when only one of the two locks
    // succeeded, nothing was written, but that buffer must still be unlocked.
    if (indexDest) IDxBufferUnlock(index);
    if (vertexDest) IDxBufferUnlock(vertex);
}

// Binds the buffer from its start, not from the range's offset, so the draw call has to supply the
// range's first vertex. In return, ranges that share a buffer and a stride need only one binding.
void IDxBufferSetStream(DxContext* context, DxBufferAlloc* alloc) {
    ASSERT_TEXT(alloc->guardValue == DDI_BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT_TEXT(context->bufferAllocator, "context->bufferAllocator");
    DxBuffer* vertexBuffer = alloc->buffer;
    ASSERT_TEXT(vertexBuffer, "vertexBuffer");
    ASSERT_TEXT(VertexOf(vertexBuffer), "vertexBuffer->vertex");
    ASSERT_TEXT(alloc->fvf, "alloc->fvf");
    // Comes before the early return, so a range counts as used even when its buffer is already
    // bound.
    IDxBufferTouch(context, alloc);
    DxBufferAllocator* state = context->bufferAllocator;
    D9VertexBuffer* vertex = VertexOf(vertexBuffer);
    if (state->boundVertex == vertex && state->boundStride == alloc->stride) return;
    DX_CHECK(context->device->SetStreamSource(0, vertex, 0, alloc->stride));
    state->boundVertex = vertex;
    state->boundStride = alloc->stride;
}

void IDxBufferSetIndices(DxContext* context, DxBufferAlloc* indexAlloc) {
    ASSERT_TEXT(indexAlloc->guardValue == DDI_BUFFER_GUARD_VALUE, "indexAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT_TEXT(context->bufferAllocator, "context->bufferAllocator");
    DxBuffer* indexBuffer = indexAlloc->buffer;
    ASSERT_TEXT(indexBuffer && IndexOf(indexBuffer), "indexBuffer");
    IDxBufferTouch(context, indexAlloc);
    DxBufferAllocator* state = context->bufferAllocator;
    D9IndexBuffer* index = IndexOf(indexBuffer);
    // The stride needs no comparison here, as every index is 16 bits wide. As with vertices, the
    // range's start is not part of the binding and belongs in the draw call.
    if (state->boundIndex == index) return;
    DX_CHECK(context->device->SetIndices(index));
    state->boundIndex = index;
}

// Puts the rows on stream 1, this time with the range's offset in the binding. The settings stay
// on the device, so IDxBufferEndInstances must follow the instanced draw.
void IDxBufferSetInstances(DxContext* context, DxBufferAlloc* instances, uint32_t count) {
    ASSERT_TEXT(instances->guardValue == DDI_BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT_TEXT(instances->buffer, "instanceBuffer");
    IDxBufferTouch(context, instances);
    D9Device* device = context->device;
    DX_CHECK(device->SetStreamSource(1, VertexOf(instances->buffer), instances->offset, instances->stride));
    // With a count of 50, the indexed geometry on stream 0 is drawn 50 times, and the divisor of 1
    // on stream 1 moves on by one row per instance.
    DX_CHECK(device->SetStreamSourceFreq(0, D9_STREAMSOURCE_INDEXEDDATA | count));
    DX_CHECK(device->SetStreamSourceFreq(1, D9_STREAMSOURCE_INSTANCEDATA | 1));
}

// Without this, the next plain draw would still run with the instancing frequencies. The
// remembered binding of stream 0 stays valid, because only its frequency changed; stream 1 is not
// remembered at all and is simply unbound.
void IDxBufferEndInstances(DxContext* context) {
    D9Device* device = context->device;
    DX_CHECK(device->SetStreamSourceFreq(0, 1));
    DX_CHECK(device->SetStreamSourceFreq(1, 1));
    DX_CHECK(device->SetStreamSource(1, nullptr, 0, 0));
}

// Needed whenever the device's stream 0 or index binding changes other than through
// IDxBufferSetStream and IDxBufferSetIndices; otherwise those would skip a binding that is no
// longer there. It makes no device call itself.
void IDxBufferForgetBindings(DxContext* context) {
    if (DxBufferAllocator* state = context->bufferAllocator) {
        state->boundVertex = nullptr;
        state->boundStride = 0;
        state->boundIndex = nullptr;
    }
}

void IDxBufferReleaseGeosetIndices(DxContext* context, uint32_t geosetId) {
    DxBufferAllocator* state = context->bufferAllocator;
    // An id past the array was never prepared, so there is nothing to release. The state is read
    // directly and not through Allocator, which would create it just for this.
    if (!state || geosetId >= state->geosetIb.Count()) return;
    DxGeosetIb* entry = state->geosetIb.At(geosetId);
    if (entry->index) IDxBufferReleaseLater(context, entry->index);
    *entry = {};
}

void IDxBufferReleaseGeosetVertices(DxContext* context, uint32_t geosetId) {
    DxBufferAllocator* state = context->bufferAllocator;
    if (!state || geosetId >= state->geosetVb.Count()) return;
    DxGeosetVb* entry = state->geosetVb.At(geosetId);
    if (entry->vertex) IDxBufferReleaseLater(context, entry->vertex);
    *entry = {};
    // The instance array grows only for geosets that have instances, so it can be shorter than the
    // vertex array and needs its own bounds check.
    if (geosetId < state->geosetInstances.Count() && state->geosetInstances[geosetId]) {
        IDxBufferReleaseLater(context, state->geosetInstances[geosetId]);
        state->geosetInstances[geosetId] = nullptr;
    }
}

// Per-frame ranges and those given to IDxBufferReleaseLater are freed here, so a DxBufferDraw must
// not be kept beyond the frame it was prepared in.
void IDxBufferEndFrame(DxContext* context) {
    if (context->bufferAllocator) DdiBufferEndFrame(context->bufferAllocator->ranges);
}

// Must not run inside a batch, whose draws rely on these buffers. Every DxBufferAlloc pointer
// taken from this context is invalid afterwards.
void IDxBufferDestroyAll(DxContext* context) {
    ASSERT_TEXT(!context->drawInBatch, "!context->drawInBatch");
    // The vertex format was set for these buffers' vertices: the next draw sets its own.
    IDxDrawClearDeclCache(context);
    DxBufferAllocator* state = context->bufferAllocator;
    if (!state) return;
    // The caches and the batch's bindings go with the buffers: a new buffer made at a
    // freed one's address must still be bound.
    DdiBufferDestroyAllocator(state->ranges);
    delete state;
    // With null here, the next Allocator call starts with empty caches, so each geoset is uploaded
    // again when it is next drawn.
    context->bufferAllocator = nullptr;
}

}  // namespace IDx9
