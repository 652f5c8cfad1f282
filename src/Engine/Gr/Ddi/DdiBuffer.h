// The buffer sub-allocator both render back ends share: vertex and index data of every
// draw live in a few large device buffers carved into ranges. Requests below two thirds of
// a block are bump-allocated first-fit from 256 KiB shared buffers of their kind and
// lifetime (static or per-frame); larger ones get a buffer of their own. Frees wait for the
// end of the presented frame, so a range a queued draw still reads is never reused inside
// the frame; buffers unused for more than 600 frames are destroyed and mostly-dead static
// buffers are rewound whole. The back end supplies the device calls (DdiBufferDevice) and
// keeps what the device needs in each buffer's handle fields.
// The back end's calling thread only; no locks.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"
#include "Base/Rtl/Pool.h"

struct DdiBuffer;
struct DdiBufferAllocator;

// --- Records ---------------------------------------------------------------------------------

enum : uint32_t { DDI_BUFFER_VERTEX = 0, DDI_BUFFER_INDEX = 1, DDI_BUFFER_KINDS };

constexpr uint32_t DDI_BUFFER_BLOCK_SIZE = 262144;
// Requests of fewer bytes share a block; a third of a block is the most a request may waste.
constexpr uint32_t DDI_BUFFER_SHARED_LIMIT = 2 * DDI_BUFFER_BLOCK_SIZE / 3;  // 174762
constexpr uint32_t DDI_BUFFER_AGE_LIMIT = 600;                               // frames a buffer may stay unused
constexpr uint32_t DDI_BUFFER_GUARD_VALUE = 0xBFFBB0F0;
constexpr uint32_t DDI_BUFFER_GUARD_FREED = 0xDEADBEEF;

// One range of a buffer. `buffer` null: an orphan whose buffer was destroyed or rewound;
// its owner rebuilds the data elsewhere and releases the record.
struct DdiBufferAlloc {
    Ring ring;  // the owning buffer's ring of allocations
    DdiBuffer* buffer;
    uint32_t fvf;  // vertices: the back end's vertex-format word, never 0; indices: 0
    uint32_t guardValue;
    uint32_t offset;    // bytes into the buffer; a multiple of stride
    uint32_t reserved;  // used plus the alignment gap in front of offset
    uint32_t stride;    // vertex size, or 2 for 16-bit indices
    uint32_t used;      // stride x element count
    CLink releaseLink;
    CLink allocLink;
};

struct DdiBuffer {
    uint32_t kind;  // DDI_BUFFER_VERTEX or DDI_BUFFER_INDEX
    uint64_t name;  // the device's buffer: a GL buffer name, a device interface address
    void* memory;   // a CPU shadow of the whole buffer, or null
    uint32_t fill;  // bytes handed out from the start (moves back only by a rewind)
    uint32_t live;  // reserved bytes of allocations not yet freed
    uint32_t dynamic;
    CLink lruLink;
    CLink classLink;  // the shared or dedicated list of its kind
    uint32_t lastUse;
    uint32_t lastLock;
    uint32_t size;
    Ring ring;  // head of the allocation ring
};

// The device side. Create makes the device buffer of `buffer` (size, kind, dynamic set):
// false when the device refuses, and the buffer is dropped through Destroy. Destroy frees
// whatever Create and the back end hung on it (the shadow too). Rewind runs when a static
// buffer is rewound whole: its ranges will be written afresh.
struct DdiBufferDevice {
    bool (*Create)(void* device, DdiBuffer* buffer);
    void (*Destroy)(void* device, DdiBuffer* buffer);
    void (*Rewind)(void* device, DdiBuffer* buffer);
};

struct DdiBufferAllocator {
    const DdiBufferDevice* device;
    void* deviceContext;
    const char* recordName;  // the type name the record pool is reported under
    List<DdiBufferAlloc> allocs{LINK_OFFSET(DdiBufferAlloc, allocLink)};
    List<DdiBufferAlloc> release{LINK_OFFSET(DdiBufferAlloc, releaseLink)};
    List<DdiBuffer> lru{LINK_OFFSET(DdiBuffer, lruLink)};
    List<DdiBuffer> shared[DDI_BUFFER_KINDS]{List<DdiBuffer>{LINK_OFFSET(DdiBuffer, classLink)},
                                             List<DdiBuffer>{LINK_OFFSET(DdiBuffer, classLink)}};
    List<DdiBuffer> dedicated[DDI_BUFFER_KINDS]{List<DdiBuffer>{LINK_OFFSET(DdiBuffer, classLink)},
                                                List<DdiBuffer>{LINK_OFFSET(DdiBuffer, classLink)}};
    uint32_t frame = 1;  // advanced once per presented frame; never 0
    Pool pool;
};

// --- The allocator ---------------------------------------------------------------------------

// Made on first use; the device calls run with deviceContext. Destroy releases every buffer
// and record; records still held elsewhere become invalid.
DdiBufferAllocator* DdiBufferCreateAllocator(const DdiBufferDevice* device, void* deviceContext,
                                             const char* recordName);
void DdiBufferDestroyAllocator(DdiBufferAllocator* allocator);

// A range for count elements of stride bytes; null when the device refused a new buffer.
// A dynamic range is freed by the end of the current frame without being released.
DdiBufferAlloc* DdiBufferAllocate(DdiBufferAllocator* allocator, uint32_t kind, uint32_t stride, uint32_t count,
                                  bool dynamic);
// The range as first element and element count (asserts a live record and whole elements).
void DdiBufferGetRange(const DdiBufferAlloc* alloc, uint32_t* first, uint32_t* count);
// A draw used the allocation's buffer this frame: it is the most recently used.
void DdiBufferTouch(DdiBufferAllocator* allocator, DdiBufferAlloc* alloc);
// Before writing a range straight into device memory: true when the write may discard
// the buffer's old contents (a per-frame buffer's first write of a frame: everything in
// it was freed by the last frame's end), false when it must leave other ranges alone.
bool DdiBufferWriteDiscards(const DdiBufferAllocator* allocator, const DdiBufferAlloc* alloc);
// A write into the range's buffer succeeded this frame.
void DdiBufferWriteDone(const DdiBufferAllocator* allocator, DdiBufferAlloc* alloc);
// Frees the record (and a dedicated buffer) at the end of the frame.
void DdiBufferReleaseLater(DdiBufferAllocator* allocator, DdiBufferAlloc* alloc);
// After a present: frees what was released, destroys buffers unused for more than
// DDI_BUFFER_AGE_LIMIT frames, rewinds per-frame buffers and mostly-dead static ones, and
// advances the frame counter.
void DdiBufferEndFrame(DdiBufferAllocator* allocator);
// True when a dedicated buffer holds just this allocation.
inline bool DdiBufferIsDedicated(const DdiBufferAlloc* alloc) {
    return alloc->buffer && alloc->offset == 0 && alloc->reserved == alloc->buffer->size;
}

// --- What both back ends do with geometry ---------------------------------------------------

// Shader flag bits of the draw's shader record that change the vertex format a geoset is
// uploaded in.
constexpr uint32_t DDI_SHADER_NEEDS_NORMAL_UNLIT = 0x80000;  // a normal when there is no colour
constexpr uint32_t DDI_SHADER_NEEDS_NORMAL = 0x100000;
constexpr uint32_t DDI_SHADER_NEEDS_TANGENT_FRAME = 0x200000;
// Sort modes of a draw's flags (the lowest set bit wins).
constexpr uint32_t DDI_SORT_MIN = 0x20000, DDI_SORT_SUM = 0x40000, DDI_SORT_MAX = 0x80000;
constexpr uint32_t DDI_SORT_MASK = 0xE0000;
// Performance counters the back ends add vertices to (the device query's counter numbers).
constexpr uint32_t DDI_COUNTER_VERTICES_HARDWARE_TRANSFORM = 14;
constexpr uint32_t DDI_COUNTER_VERTICES_SOFTWARE_TRANSFORM = 15;

// The format a geoset of sourceFvf is uploaded in for a shader with shaderFlags.
uint32_t DdiBufferGeosetFvf(uint32_t sourceFvf, uint32_t shaderFlags);
// The highest matrix group a geoset's vertices use: the group word of its last vertex.
// 0 when the format has no group or there are no vertices.
uint32_t DdiBufferLastGroup(const uint8_t* vertices, uint32_t fvf, uint32_t vertexCount);
// Sorts indexCount / 3 triangles so that their keys (by sortMode: the least, the sum or
// the greatest depth of their corners) fall; equal keys by ascending index triples. Fewer
// than 6 indices are left alone. Every index must be below the count of depths (false,
// nothing sorted, otherwise). A sortMode without a mode bit is fatal ("func").
bool DdiBufferSortTriangles(uint16_t* indices, uint32_t indexCount, const float* depths, uint32_t depthCount,
                            uint32_t sortMode);
