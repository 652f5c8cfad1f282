// OpenGL ES 3 buffers: the shared sub-allocator (DdiBuffer.h) over GL buffer objects, each
// with a CPU shadow that ranges are written into and uploaded from with glBufferSubData.
// Every geoset and every dynamic geometry object has its own vertex array object, which
// keeps its attribute layout and index binding across frames, so a cached geoset draws
// with one glBindVertexArray. GL failures while making buffers are fatal.
// The back end's calling thread only, with its GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

#include "Engine/Gr/Ddi/DdiBuffer.h"
#include "Engine/Gr/Ddi/GrDdi.h"

namespace IGles3 {

struct GlContext;

// GL names of the shared records: a vertex range's fvf is the engine's format word.
using GlBufferAlloc = DdiBufferAlloc;
using GlBuffer = DdiBuffer;
using GlBufferAllocator = DdiBufferAllocator;

// A geoset's or dynamic object's vertex array object and what it holds. The cached fields
// serve geosets only.
struct GlBufferArray {
    GLuint array;                 // 0 until first use
    GlBufferAlloc* boundVertex;   // the range the object's attributes point at
    GlBufferAlloc* boundIndex;    // the object's element buffer range
    GlBufferAlloc* cachedVertex;  // the static ranges kept across frames
    GlBufferAlloc* cachedIndex;
    uint32_t fvf;                  // of the cached vertices
    uint32_t softwareTransformed;  // the cached vertices were skinned on the CPU
    uint32_t vertexCount;          // draw vertex count of the cached indices
    // Instanced geosets: the rows' range kept across frames, and the one the object's row
    // attributes point at.
    GlBufferAlloc* cachedInstances;
    GlBufferAlloc* boundInstances;
    // Set once a geoset whose ranges are kept (so its death reaches us) was found to have no
    // instances: a geoset's instances are fixed when it is made, so it is not asked again.
    uint32_t noInstances;
};

// What a draw of a geoset or dynamic object is given to draw with.
struct GlBufferDraw {
    GlBufferAlloc* vertex;  // null: skip the draw
    GlBufferAlloc* index;   // null: no indices
    uint32_t fvf;
    uint32_t softwareTransformed;
    uint32_t vertexCount;
    GlBufferAlloc* instances;  // an instanced geoset's rows, else null
    uint32_t instanceCount;    // 0 for a plain draw
    uint32_t instanceCodes;
};

// --- Ranges ----------------------------------------------------------------------------------

// A range of count elements of stride bytes, its buffer bound to its target. Never null:
// a GL failure making a buffer is fatal. Makes the allocator when there is none.
GlBufferAlloc* IGlBufferAllocate(GlContext* context, uint32_t kind, uint32_t stride, uint32_t count, bool dynamic);
// Where to write the range: its place in the buffer's shadow (made when absent).
uint8_t* IGlBufferGetShadow(GlBufferAlloc* alloc);
// Sends the range from the shadow to its buffer (bound to its target). A dedicated static
// buffer then drops its shadow.
void IGlBufferUpload(GlBufferAlloc* alloc);
// First element and element count of the range.
void IGlBufferGetRange(const GlBufferAlloc* alloc, uint32_t* first, uint32_t* count);
void IGlBufferTouch(GlContext* context, GlBufferAlloc* alloc);
void IGlBufferReleaseLater(GlContext* context, GlBufferAlloc* alloc);

// --- Draws -----------------------------------------------------------------------------------

// Draw sub-command 24: the geoset's ranges, uploaded or reused from its cache, with its
// vertex array object bound. shaderFlags are the flags of the draw's shader record. An
// instanced geoset's rows are a range of their own, uploaded once like its vertices; one
// whose rows find no free attribute locations is skipped (logged).
void IGlBufferPrepareGeoset(GlContext* context, uint32_t shaderFlags, const DdiCmdDraw& cmd, GlBufferDraw* out);
// Draw sub-command 23: the object writes its vertices and indices into per-frame ranges.
void IGlBufferPrepareDynaset(GlContext* context, const DdiCmdDraw& cmd, GlBufferDraw* out);
// Binds what the draw needs: the object's vertex array, and the ranges when they differ
// from those the array object holds. Vertex attributes point at the start of the range:
// draws need no base vertex.
// With instances, the row attributes (divisor 1) follow the vertex's.
void IGlBufferBindArrays(GlContext* context, const DdiCmdDraw& cmd, GlBufferAlloc* vertex, GlBufferAlloc* index,
                         GlBufferAlloc* instances = nullptr);

// --- Lifetime --------------------------------------------------------------------------------

// Command 28 with a geoset id: its cached ranges are freed at the end of the frame; its
// vertex array object stays.
void IGlBufferReleaseGeoset(GlContext* context, uint32_t geosetId);
// The present command's end-of-frame pass.
void IGlBufferEndFrame(GlContext* context);
// Every buffer, range and vertex array object; never inside a batch.
void IGlBufferDestroyAll(GlContext* context);

}  // namespace IGles3
