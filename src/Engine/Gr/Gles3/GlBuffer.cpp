/*
 * Turns the geometry of draws into ranges of GL buffers and keeps one vertex array object per
 * geoset and per dynamic geometry. Data takes one path: a range is allocated, its bytes are
 * written to a memory shadow of the buffer, and the shadow is uploaded. Geosets keep their ranges
 * between draws where they can, while dynamic geometry is written anew each time. A Prepare
 * function must run before IGlBufferBindArrays for the same id, because it makes the vertex array
 * and the allocator. They share context->bufferActiveArray, which has to match the vertex array GL
 * has bound.
 */
#include "Engine/Gr/Gles3/GlBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Gles3/GlFvf.h"
#include "Engine/Gr/Gles3/GlInternal.h"

// Buffers are made with a vertex array object bound, so an index buffer bound to its
// target becomes that object's element buffer at once.

namespace IGles3 {

namespace {

// A buffer that is not a vertex buffer is taken to hold indices.
GLenum TargetOf(const GlBuffer* buffer) {
    return buffer->kind == DDI_BUFFER_VERTEX ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
}

// The allocator calls this for each new buffer. It makes the memory shadow and a GL store of the
// same size, whose contents are undefined until a range is uploaded.
bool CreateBuffer(void* device, GlBuffer* buffer) {
    GlContext* context = static_cast<GlContext*>(device);
    ASSERT(context->bufferActiveArray);
    buffer->memory = MEM_ALLOC(buffer->size);
    GLuint name = 0;
    glGenBuffers(1, &name);
    buffer->name = name;
    glBindBuffer(TargetOf(buffer), name);
    glBufferData(TargetOf(buffer), buffer->size, nullptr, buffer->dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        // The name is deleted and zeroed before the error is raised, so the buffer never keeps the
        // name of a store GL failed to make.
        glDeleteBuffers(1, &name);
        buffer->name = 0;
        if (error == GL_OUT_OF_MEMORY) MemOutOfMemory(__FILE__, __LINE__);
        IGlCheckError(error, __FILE__, __LINE__);
    }
    return true;
}

// Either half may be gone already: the name after a failed creation, the shadow after an upload
// that dropped it.
void DestroyBuffer(void*, GlBuffer* buffer) {
    if (buffer->name) {
        GLuint name = (GLuint)buffer->name;
        glDeleteBuffers(1, &name);
        buffer->name = 0;
    }
    MemFree(buffer->memory);
    buffer->memory = nullptr;
}

// No discard on GL: later uploads overwrite the ranges; the shadow comes back when written.
void RewindBuffer(void*, GlBuffer* buffer) {
    MemFree(buffer->memory);
    buffer->memory = nullptr;
}

// The hooks through which the shared allocator makes, frees and rewinds buffers; it passes the
// context back to them as the device.
const DdiBufferDevice s_device = {CreateBuffer, DestroyBuffer, RewindBuffer};

// Made on first use. After IGlBufferDestroyAll has cleared the pointer, the next draw makes a new
// one.
GlBufferAllocator* Allocator(GlContext* context) {
    if (!context->bufferAllocator)
        context->bufferAllocator = DdiBufferCreateAllocator(&s_device, context, "IGles3::GlBufferAlloc");
    return context->bufferAllocator;
}

// The object's entry, grown to hold it, with its vertex array object made and bound.
GlBufferArray* BindObjectArray(GlContext* context, Array<GlBufferArray>* arrays, uint32_t id) {
    arrays->GrowCount(id, true);
    GlBufferArray* entry = arrays->At(id);
    // Name 0 means the object has no vertex array yet; it gets one the first time it is drawn and
    // keeps it until IGlBufferDestroyAll.
    if (!entry->array) glGenVertexArrays(1, &entry->array);
    if (entry->array != context->bufferActiveArray) {
        glBindVertexArray(entry->array);
        context->bufferActiveArray = entry->array;
    }
    return entry;
}

// The format tells the two kinds of range apart: vertex ranges carry a nonzero fvf and index
// ranges 0. A range cached in the wrong place is caught here or in CheckIndex.
void CheckVertex(const GlBufferAlloc* vbAlloc) {
    ASSERT_TEXT(vbAlloc->guardValue == DDI_BUFFER_GUARD_VALUE, "vbAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT_TEXT(vbAlloc->fvf != 0, "vbAlloc->fvf != 0");
}

void CheckIndex(const GlBufferAlloc* ibAlloc) {
    ASSERT_TEXT(ibAlloc->guardValue == DDI_BUFFER_GUARD_VALUE, "ibAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERT_TEXT(ibAlloc->fvf == 0, "ibAlloc->fvf == 0");
}

// The object's attributes pointed at a vertex range, its buffer bound to GL_ARRAY_BUFFER.
void PointVertices(GlContext* context, GlBufferArray* entry, GlBufferAlloc* alloc) {
    if (entry->boundInstances) {
        // Another format may put its fields where the rows were: every location goes back to
        // per-vertex data, and the rows are pointed again when drawn.
        for (GLuint k = 0; k < GL_MIN_VERTEX_ATTRIBUTES; ++k) {
            glVertexAttribDivisor(k, 0);
            glDisableVertexAttribArray(k);
        }
        entry->boundInstances = nullptr;
    }
    // GL stores the buffer bound to GL_ARRAY_BUFFER with each attribute pointer, so both that
    // buffer and the entry's vertex array must be bound before this call.
    IGlFvfSetAttributes(context, alloc->fvf, alloc->offset);
    entry->boundVertex = alloc;
}

// A vertex range of fvf with the object's attributes pointed at it.
GlBufferAlloc* AllocateVertices(GlContext* context, GlBufferArray* entry, uint32_t fvf, uint32_t count, bool dynamic) {
    // The allocation leaves its buffer bound to GL_ARRAY_BUFFER, which PointVertices relies on.
    // The format is stored in between because PointVertices reads it from the range.
    GlBufferAlloc* alloc = IGlBufferAllocate(context, DDI_BUFFER_VERTEX, DdiFvfStride(fvf), count, dynamic);
    alloc->fvf = fvf;
    PointVertices(context, entry, alloc);
    return alloc;
}

// The geoset's indices into a new range, depth-sorted when the draw asks for it.
GlBufferAlloc* BuildIndices(GlContext* context, GlBufferArray* entry, const DdiCmdDraw& cmd, uint32_t sortMode,
                            uint32_t indexCount, const uint16_t* indices, uint32_t drawVertexCount) {
    // A sorted order holds for one view only, so sorted indices go into a dynamic buffer.
    GlBufferAlloc* alloc = IGlBufferAllocate(context, DDI_BUFFER_INDEX, 2, indexCount, sortMode != 0);
    // Allocating has just bound this buffer as the element buffer of the active vertex array, so
    // the entry records it here without another bind.
    entry->boundIndex = alloc;
    uint16_t* dest = reinterpret_cast<uint16_t*>(IGlBufferGetShadow(alloc));
    if (indexCount) memcpy(dest, indices, (size_t)indexCount * 2);
    // Fewer than 6 indices make at most one triangle, which leaves nothing to sort.
    if (sortMode && indexCount >= 6) {
        uint32_t storedCount, fvf;
        const uint8_t* vertices;
        g_query.DdiGeosetGetBuffers(cmd.geometryId, &storedCount, &vertices, &fvf);
        const float* rows;
        g_query.DdiFrustumGetDepthRows(cmd.frustumId, cmd.modelId, cmd.submodel, &rows);
        // Depths only for vertices the geoset stores; an index past them leaves the
        // triangles in file order rather than reading beyond the vertices.
        uint32_t depthCount = std::min(drawVertexCount, storedCount);
        // Static so that the memory is reused from draw to draw. That is sound only because the
        // back end runs on one thread.
        static std::vector<float> s_depths;
        s_depths.resize(depthCount);
        g_query.DdiFvfComputeDepths(s_depths.data(), vertices, fvf, depthCount,
                                    reinterpret_cast<const MathPlane*>(rows));
        // Reorders whole triangles in the shadow, so it must be done before the upload below.
        DdiBufferSortTriangles(dest, indexCount, s_depths.data(), depthCount, sortMode);
    }
    IGlBufferUpload(alloc);
    return alloc;
}

// An instanced geoset's rows: the cached range, or a new one uploaded and kept. False when
// the rows would need attribute locations past what GL ES 3 guarantees.
bool PrepareInstances(GlContext* context, GlBufferArray* entry, uint32_t id, GlBufferDraw* out) {
    // True with no instances set in `out` means a plain draw: the front end offers no instance
    // query, or this geoset is known to have none.
    if (!g_query.DdiGeosetGetInstances || entry->noInstances) return true;
    uint32_t count = 0, codes = 0;
    const float* rows = nullptr;
    g_query.DdiGeosetGetInstances(id, &count, &rows, &codes);
    if (!count) {
        // The answer is remembered only while cached vertices exist. Those come with a request to
        // be told when the geoset dies, and IGlBufferReleaseGeoset then clears the flag before the
        // id can stand for another geoset.
        entry->noInstances = entry->cachedVertex != nullptr;
        return true;
    }
    // Locations count from 0, so the start plus the number of row attributes may equal the limit
    // but not pass it.
    if (IGlFvfInstanceLocation(out->fvf) + GL_FVF_INSTANCE_ATTRIBUTES > GL_MIN_VERTEX_ATTRIBUTES) {
        LogMsgA(LOG_ERROR, "Instanced geoset %u: format 0x%x leaves no room for the instance rows; not drawn.\n", id,
                out->fvf);
        return false;
    }
    GlBufferAlloc* alloc = entry->cachedInstances;
    if (alloc && !alloc->buffer) {  // rewound or aged out: upload again
        entry->cachedInstances = nullptr;
        IGlBufferReleaseLater(context, alloc);
        alloc = nullptr;
    }
    if (!alloc) {
        // One row block per instance, copied as it comes from the front end.
        const uint32_t stride = DDI_INSTANCE_FLOATS * sizeof(float);
        alloc = IGlBufferAllocate(context, DDI_BUFFER_VERTEX, stride, count, false);
        alloc->fvf = DDI_FVF_INSTANCED;
        memcpy(IGlBufferGetShadow(alloc), rows, (size_t)count * stride);
        IGlBufferUpload(alloc);
        entry->cachedInstances = alloc;
        entry->boundInstances = nullptr;  // a new range at an old one's address is still new
        // Asks for word of the geoset's death, as this range now has to be released with it.
        g_query.DdiIdSetPending(context->deviceIndex, DDI_ID_GEOSET, id);
    }
    out->instances = alloc;
    out->instanceCount = count;
    out->instanceCodes = codes;
    return true;
}

}  // namespace

GlBufferAlloc* IGlBufferAllocate(GlContext* context, uint32_t kind, uint32_t stride, uint32_t count, bool dynamic) {
    GlBufferAlloc* alloc = DdiBufferAllocate(Allocator(context), kind, stride, count, dynamic);
    ASSERT(alloc);  // GL buffer creation fails fatally, never with a null buffer
    // The allocator may place the range in a buffer that already exists, in which case
    // CreateBuffer did not bind it. Callers upload and set attributes straight after this and
    // count on the binding. For indices it also changes the element buffer of the active vertex
    // array.
    glBindBuffer(TargetOf(alloc->buffer), (GLuint)alloc->buffer->name);
    return alloc;
}

uint8_t* IGlBufferGetShadow(GlBufferAlloc* alloc) {
    GlBuffer* buffer = alloc->buffer;
    ASSERT(buffer);
    // The shadow is missing after a rewind or after a one-time upload. A new one holds no earlier
    // data, so the caller has to write the whole range before uploading it.
    if (!buffer->memory) buffer->memory = MEM_ALLOC(buffer->size);
    return static_cast<uint8_t*>(buffer->memory) + alloc->offset;
}

void IGlBufferUpload(GlBufferAlloc* alloc) {
    ASSERT(alloc);
    GlBuffer* buffer = alloc->buffer;
    ASSERT(buffer);
    ASSERT(buffer->memory);
    // Writes to whatever buffer is bound to the target, so the range's own buffer must still be
    // bound there from its allocation. Only the used bytes of this range are sent, not the whole
    // buffer.
    glBufferSubData(TargetOf(buffer), alloc->offset, alloc->used,
                    static_cast<uint8_t*>(buffer->memory) + alloc->offset);
    // A dedicated static buffer is written once: its shadow would only hold memory.
    if (!buffer->dynamic && DdiBufferIsDedicated(alloc)) {
        MemFree(buffer->memory);
        buffer->memory = nullptr;
    }
}

void IGlBufferGetRange(const GlBufferAlloc* alloc, uint32_t* first, uint32_t* count) {
    DdiBufferGetRange(alloc, first, count);
}

void IGlBufferTouch(GlContext* context, GlBufferAlloc* alloc) { DdiBufferTouch(Allocator(context), alloc); }

void IGlBufferReleaseLater(GlContext* context, GlBufferAlloc* alloc) {
    DdiBufferReleaseLater(Allocator(context), alloc);
}

// Reuses the geoset's cached ranges and builds those that are missing. Vertices and indices are
// decided separately: a depth-sorted draw of a cached geoset keeps its vertices and builds new
// indices. A null out->vertex at the end means the draw must be skipped.
void IGlBufferPrepareGeoset(GlContext* context, uint32_t shaderFlags, const DdiCmdDraw& cmd, GlBufferDraw* out) {
    *out = {};
    const uint32_t id = cmd.geometryId;
    Allocator(context);
    GlBufferArray* entry = BindObjectArray(context, &context->geosetArrays, id);

    bool buildVertices = true, buildIndices = true;
    if (GlBufferAlloc* vbAlloc = entry->cachedVertex) {
        CheckVertex(vbAlloc);
        // The range outlives its buffer: a null buffer here means the contents are lost, though
        // the range itself still has to be released.
        if (vbAlloc->buffer) {
            buildVertices = false;
            out->vertex = vbAlloc;
            out->fvf = entry->fvf;
            out->softwareTransformed = entry->softwareTransformed;
        } else {  // its buffer was rewound or aged out: upload again
            entry->cachedVertex = nullptr;
            IGlBufferReleaseLater(context, vbAlloc);
        }
    }
    const uint32_t sortMode = cmd.drawFlags & DDI_SORT_MASK;
    if (GlBufferAlloc* ibAlloc = entry->cachedIndex) {
        CheckIndex(ibAlloc);
        // Cached indices are in file order, so a sorted draw cannot use them. It also gives them
        // up, and the next unsorted draw builds and caches them again.
        if (ibAlloc->buffer && !sortMode) {
            buildIndices = false;
            out->index = ibAlloc;
            out->vertexCount = entry->vertexCount;
        } else {
            entry->cachedIndex = nullptr;
            IGlBufferReleaseLater(context, ibAlloc);
        }
    }

    bool stored = false;
    // The front end is asked for its data only when something has to be built; a fully cached draw
    // skips these queries.
    if (buildVertices || buildIndices) {
        uint32_t indexCount, drawVertexCount;
        const uint16_t* indices;
        g_query.DdiGeosetGetData(id, &indexCount, &indices, &drawVertexCount);
        out->vertexCount = drawVertexCount;

        if (buildVertices) {
            uint32_t storedCount, sourceFvf;
            const uint8_t* vertices;
            g_query.DdiGeosetGetBuffers(id, &storedCount, &vertices, &sourceFvf);
            uint32_t fvf = DdiBufferGeosetFvf(sourceFvf, shaderFlags);
            bool dynamicVertices = false;
            // Groups past the shaders' palette are skinned here, every frame.
            if ((fvf & GR_FVF_GROUP) && DdiBufferLastGroup(vertices, sourceFvf, storedCount) >= context->paletteSize) {
                fvf &= ~GR_FVF_GROUP;
                dynamicVertices = true;
            }
            const GrMatrix* matrices = nullptr;
            // The source has bone groups but the target format does not, so the conversion must
            // apply the bone matrices itself. The assertion below holds that a palette too small
            // is the only reason for this.
            const bool transformed = (sourceFvf & GR_FVF_GROUP) && !(fvf & GR_FVF_GROUP);
            if (transformed) {
                g_query.DdiModelGetSubmodelMatrix(cmd.modelId, cmd.submodel, &matrices);
                ASSERT(dynamicVertices);
            }
            // Cached vertices serve later draws too, so the full set is stored. Vertices made for
            // this draw alone stop at what it uses: with 120 stored and 80 drawn, a dynamic range
            // takes 80 and a static one 120.
            uint32_t count = dynamicVertices ? std::min(drawVertexCount, storedCount) : storedCount;
            GlBufferAlloc* alloc = AllocateVertices(context, entry, fvf, count, dynamicVertices);
            g_query.DdiFvfConvert(IGlBufferGetShadow(alloc), fvf, vertices, sourceFvf, count, matrices);
            IGlBufferUpload(alloc);
            out->vertex = alloc;
            out->fvf = fvf;
            out->softwareTransformed = transformed;
            // Vertices skinned here fit one pose of the model, so they are not kept for the next
            // draw.
            if (!dynamicVertices) {
                ASSERT_TEXT(!entry->cachedVertex, "!geosetArray.cachedVertex");
                entry->cachedVertex = alloc;
                entry->fvf = fvf;
                entry->softwareTransformed = transformed;
                stored = true;
            }
        }
        if (buildIndices) {
            GlBufferAlloc* alloc = BuildIndices(context, entry, cmd, sortMode, indexCount, indices, drawVertexCount);
            out->index = alloc;
            if (!sortMode) {
                ASSERT_TEXT(!entry->cachedIndex, "!geosetArray.cachedIndex");
                entry->cachedIndex = alloc;
                // Kept with the indices, because a later draw that finds them cached does not
                // query the count again.
                entry->vertexCount = drawVertexCount;
                ASSERT_TEXT(entry->cachedIndex->fvf == 0, "geosetArray.cachedIndex->fvf == 0");
                stored = true;
            }
        }
    }
    // The front end then tells us when the geoset dies, so its ranges can go.
    if (stored) g_query.DdiIdSetPending(context->deviceIndex, DDI_ID_GEOSET, id);
    // Instance rows come last, as the room for them depends on the vertex format chosen above. If
    // they do not fit, the null vertex range makes the batch skip the draw.
    if (out->vertex && !PrepareInstances(context, entry, id, out)) out->vertex = nullptr;
    if (out->vertex) {
        uint32_t first, count;
        DdiBufferGetRange(out->vertex, &first, &count);
        g_query.DdiPerfAddCounter(out->softwareTransformed ? DDI_COUNTER_VERTICES_SOFTWARE_TRANSFORM
                                                           : DDI_COUNTER_VERTICES_HARDWARE_TRANSFORM,
                                  count);
    }
}

// Builds both ranges anew for every draw and caches neither, since the front end writes the
// geometry for the given frustum, model matrices and draw flags.
void IGlBufferPrepareDynaset(GlContext* context, const DdiCmdDraw& cmd, GlBufferDraw* out) {
    *out = {};
    const uint32_t id = cmd.geometryId;
    Allocator(context);
    GlBufferArray* entry = BindObjectArray(context, &context->geometryArrays, id);
    uint32_t fvf = g_query.DdiGeometryGetFvf(id);
    uint32_t vertexCount = g_query.DdiGeometryGetVertexCount(id);
    ASSERT(fvf);
    GlBufferAlloc* vertex = AllocateVertices(context, entry, fvf, vertexCount, true);
    const GrMatrix* matrices = nullptr;
    g_query.DdiModelGetSubmodelMatrix(cmd.modelId, cmd.submodel, &matrices);
    uint32_t indexCount = g_query.DdiGeometryGetIndexCount(id);
    GlBufferAlloc* index = nullptr;
    // Geometry without indices leaves the range null, and the batch then draws the vertices in
    // order.
    if (indexCount) index = IGlBufferAllocate(context, DDI_BUFFER_INDEX, 2, indexCount, true);
    // Null here makes the next indexed draw of this object bind its element buffer again.
    entry->boundIndex = index;
    uint16_t* indexDest = index ? reinterpret_cast<uint16_t*>(IGlBufferGetShadow(index)) : nullptr;
    // One call fills both shadows, so both ranges must be allocated first. It also reports whether
    // the vertices came out already transformed.
    g_query.DdiGeometryOutput(vertexCount, IGlBufferGetShadow(vertex), fvf, indexCount, indexDest, id, cmd.frustumId,
                              matrices, &out->softwareTransformed, cmd.drawFlags);
    // The two buffers sit on different targets, so allocating the indices did not disturb the
    // vertex buffer's binding and neither upload needs a new bind.
    if (index) IGlBufferUpload(index);
    IGlBufferUpload(vertex);
    out->vertex = vertex;
    out->index = index;
    out->fvf = fvf;
    out->vertexCount = vertexCount;
}

// Makes the object's vertex array current and points it at the ranges of one record, sending GL
// only what differs from what the entry remembers.
void IGlBufferBindArrays(GlContext* context, const DdiCmdDraw& cmd, GlBufferAlloc* vertexAlloc,
                         GlBufferAlloc* indexAlloc, GlBufferAlloc* instances) {
    ASSERT(context->bufferAllocator);
    // Geosets and dynamic geometry number their ids separately, so the command decides which table
    // the id belongs to.
    Array<GlBufferArray>& arrays =
        cmd.header.command == DDI_CMD_DRAW_DYNASET ? context->geometryArrays : context->geosetArrays;
    ASSERT(cmd.geometryId < arrays.Count());
    GlBufferArray* array = arrays.At(cmd.geometryId);
    ASSERT(array->array);
    ASSERT_TEXT(vertexAlloc->guardValue == DDI_BUFFER_GUARD_VALUE, "vertexAlloc->guardValue == BUFFER_GUARD_VALUE");
    if (indexAlloc)
        ASSERT_TEXT(indexAlloc->guardValue == DDI_BUFFER_GUARD_VALUE, "indexAlloc->guardValue == BUFFER_GUARD_VALUE");
    IGlBufferTouch(context, vertexAlloc);
    if (indexAlloc) IGlBufferTouch(context, indexAlloc);
    if (array->array != context->bufferActiveArray) {
        glBindVertexArray(array->array);
        context->bufferActiveArray = array->array;
    }
    // Ranges are compared, not buffers: two ranges of one buffer start at different offsets, and
    // the attribute pointers include the offset.
    if (vertexAlloc != array->boundVertex) {
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)vertexAlloc->buffer->name);
        PointVertices(context, array, vertexAlloc);
    }
    // Only the buffer matters to this binding; the start of the range goes into the draw call as
    // an offset.
    if (indexAlloc && indexAlloc != array->boundIndex) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, (GLuint)indexAlloc->buffer->name);
        array->boundIndex = indexAlloc;
    }
    // Must follow the vertex step. Pointing at a new vertex range clears boundInstances, which
    // makes the rows be pointed again, at locations that depend on the vertex format.
    if (instances) {
        IGlBufferTouch(context, instances);
        if (instances != array->boundInstances) {
            glBindBuffer(GL_ARRAY_BUFFER, (GLuint)instances->buffer->name);
            IGlFvfSetInstanceAttributes(vertexAlloc->fvf, instances->offset);
            array->boundInstances = instances;
        }
    }
}

// Gives up the cached ranges of a geoset that has died. An id past the end of the table was never
// drawn here and has nothing to release. The vertex array stays for the next geoset with this id.
void IGlBufferReleaseGeoset(GlContext* context, uint32_t geosetId) {
    if (geosetId >= context->geosetArrays.Count()) return;
    GlBufferArray* entry = context->geosetArrays.At(geosetId);
    if (entry->cachedIndex) IGlBufferReleaseLater(context, entry->cachedIndex);
    if (entry->cachedVertex) IGlBufferReleaseLater(context, entry->cachedVertex);
    if (entry->cachedInstances) IGlBufferReleaseLater(context, entry->cachedInstances);
    entry->cachedIndex = entry->cachedVertex = entry->cachedInstances = entry->boundInstances = nullptr;
    // The next geoset with this id may have instances, so it has to be asked again.
    entry->noInstances = 0;
}

void IGlBufferEndFrame(GlContext* context) {
    // There is no allocator until the first draw has needed one.
    if (context->bufferAllocator) DdiBufferEndFrame(context->bufferAllocator);
}

// Not allowed inside a batch, whose records still point at these ranges. The tables are emptied as
// well, so the next draw starts with new entries and a new allocator.
void IGlBufferDestroyAll(GlContext* context) {
    ASSERT(!context->drawInBatch);
    if (context->bufferAllocator) DdiBufferDestroyAllocator(context->bufferAllocator);
    context->bufferAllocator = nullptr;
    for (Array<GlBufferArray>* arrays : {&context->geosetArrays, &context->geometryArrays}) {
        for (uint32_t i = 0; i < arrays->Count(); ++i)
            if (GLuint name = (*arrays)[i].array) glDeleteVertexArrays(1, &name);
        arrays->SetCountExact(0);
    }
    // Deleting the bound vertex array returns GL to array 0, and the cached name has to follow.
    context->bufferActiveArray = 0;
}

}  // namespace IGles3
