/*
 * Carves ranges for draws out of device buffers and recycles the space by frame. A small range
 * shares a fixed-size block with others of its kind, a large one gets a buffer to itself. The
 * allocator holds the state: buffers in order of last use, allocation records, a release list and
 * the frame number. An allocation can lose its buffer when that is destroyed or rewound, so its
 * owner must be ready to build it again. DdiBufferEndFrame does the releasing, ageing and
 * rewinding, and advances the frame last.
 */
#include "Engine/Gr/Ddi/DdiBuffer.h"

#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

namespace {

#define GUARD_TEXT(name) #name "->guardValue == BUFFER_GUARD_VALUE"

// The allocation ring member is the record's first field.
DdiBufferAlloc* AllocOfRing(Ring* ring) { return reinterpret_cast<DdiBufferAlloc*>(ring); }

void FreeRecord(DdiBufferAllocator* allocator, DdiBufferAlloc* alloc) {
    // A stale pointer trips the guard asserts while the pool has not reused the memory. The
    // buffer's live count is not lowered here; DdiBufferEndFrame does that first.
    alloc->guardValue = DDI_BUFFER_GUARD_FREED;
    alloc->buffer = nullptr;
    alloc->~DdiBufferAlloc();  // leaves its ring and both lists
    PoolFree(&allocator->pool, alloc, sizeof(DdiBufferAlloc));
}

// Every allocation still carved from the buffer loses it; the owners rebuild elsewhere.
void OrphanAll(DdiBuffer* buffer) {
    // The pointers are cleared while the ring is still linked, since detaching ends the walk.
    for (Ring* r = buffer->ring.m_next; r != &buffer->ring; r = r->m_next) AllocOfRing(r)->buffer = nullptr;
    RingDetachAll(&buffer->ring);
}

void DestroyBuffer(DdiBufferAllocator* allocator, DdiBuffer* buffer) {
    // The device goes first, while the record is still whole; the allocations are orphaned before
    // the ring head they hang on is freed.
    allocator->device->Destroy(allocator->deviceContext, buffer);
    OrphanAll(buffer);
    buffer->~DdiBuffer();  // leaves the LRU and class lists
    MemFree(buffer);
}

DdiBuffer* CreateBuffer(DdiBufferAllocator* allocator, uint32_t kind, uint32_t size, bool dynamic) {
    DdiBuffer* buffer = new (MEM_ALLOC_ZERO(sizeof(DdiBuffer))) DdiBuffer{};
    buffer->kind = kind;
    buffer->size = size;
    buffer->dynamic = dynamic;
    buffer->lastUse = allocator->frame;
    allocator->lru.Link(buffer, LIST_LINK_BEFORE, nullptr);
    // A failed Create also ends in the device's Destroy, which must therefore accept a buffer that
    // was not fully made.
    if (!allocator->device->Create(allocator->deviceContext, buffer)) {
        DestroyBuffer(allocator, buffer);
        return nullptr;
    }
    return buffer;
}

// Does not check for room; the caller must. With fill 100, stride 32 and used 320 the gap is 28:
// offset becomes 128, reserved 348 and fill 448. The gap counts as live so that releasing takes
// off exactly what was added.
void Place(DdiBufferAlloc* alloc, DdiBuffer* buffer, uint32_t gap) {
    RingInsert(&buffer->ring, &alloc->ring);
    alloc->buffer = buffer;
    alloc->reserved = alloc->used + gap;
    alloc->offset = buffer->fill + gap;
    buffer->live += alloc->reserved;
    buffer->fill += alloc->reserved;
}

}  // namespace

// The device table, its context and recordName are kept as pointers and used until the allocator
// is destroyed, so they must outlive it.
DdiBufferAllocator* DdiBufferCreateAllocator(const DdiBufferDevice* device, void* deviceContext,
                                             const char* recordName) {
    DdiBufferAllocator* allocator = new DdiBufferAllocator;
    allocator->device = device;
    allocator->deviceContext = deviceContext;
    allocator->recordName = recordName;
    PoolInit(&allocator->pool);
    return allocator;
}

// Ends every allocation, released or not; pointers the owners still hold are dead afterwards.
void DdiBufferDestroyAllocator(DdiBufferAllocator* allocator) {
    while (DdiBuffer* buffer = allocator->lru.Head()) DestroyBuffer(allocator, buffer);
    while (DdiBufferAlloc* alloc = allocator->allocs.Head()) FreeRecord(allocator, alloc);
    PoolDestroy(&allocator->pool, allocator->recordName);
    delete allocator;
}

// Answers null when the device cannot create a buffer. A dynamic allocation lasts only until the
// next DdiBufferEndFrame and needs no release by its owner.
DdiBufferAlloc* DdiBufferAllocate(DdiBufferAllocator* allocator, uint32_t kind, uint32_t stride, uint32_t count,
                                  bool dynamic) {
    ASSERT(kind < DDI_BUFFER_KINDS && stride);
    uint64_t bytes = (uint64_t)stride * count;
    // Counts come from geometry the program built; a range past 4 GiB is a fault of its own.
    ASSERT(bytes <= UINT32_MAX);
    void* memory = PoolAlloc(&allocator->pool, sizeof(DdiBufferAlloc), allocator->recordName);
    DdiBufferAlloc* alloc = new (memory) DdiBufferAlloc{};
    alloc->used = (uint32_t)bytes;
    alloc->stride = stride;
    alloc->guardValue = DDI_BUFFER_GUARD_VALUE;
    allocator->allocs.Link(alloc, LIST_LINK_BEFORE, nullptr);
    if (dynamic) allocator->release.Link(alloc, LIST_LINK_BEFORE, nullptr);

    if (alloc->used < DDI_BUFFER_SHARED_LIMIT) {
        List<DdiBuffer>& shared = allocator->shared[kind];
        for (DdiBuffer* buffer = shared.Head(); buffer; buffer = shared.Next(buffer)) {
            // Dynamic blocks are emptied each frame, so a lasting allocation must never land in
            // one.
            if (buffer->dynamic != (uint32_t)dynamic) continue;
            uint32_t free = buffer->size - buffer->fill;
            if (free < alloc->used) continue;
            // The offset must be a whole number of strides, because DdiBufferGetRange answers in
            // elements. The test below subtracts rather than adding used and gap, which cannot
            // wrap.
            uint32_t gap = (stride - buffer->fill % stride) % stride;
            if (free - alloc->used < gap) continue;
            Place(alloc, buffer, gap);
            return alloc;
        }
        if (DdiBuffer* buffer = CreateBuffer(allocator, kind, DDI_BUFFER_BLOCK_SIZE, dynamic)) {
            // The newest block is tried first: older ones are nearly full.
            shared.Link(buffer, LIST_LINK_AFTER, nullptr);
            Place(alloc, buffer, 0);
            return alloc;
        }
    } else if (DdiBuffer* buffer = CreateBuffer(allocator, kind, alloc->used, dynamic)) {
        allocator->dedicated[kind].Link(buffer, LIST_LINK_BEFORE, nullptr);
        Place(alloc, buffer, 0);
        return alloc;
    }
    // The destructor also takes the record off the release list, where a dynamic one already
    // stands.
    FreeRecord(allocator, alloc);
    return nullptr;
}

void DdiBufferGetRange(const DdiBufferAlloc* alloc, uint32_t* first, uint32_t* count) {
    ASSERT_TEXT(alloc->guardValue == DDI_BUFFER_GUARD_VALUE, GUARD_TEXT(alloc));
    ASSERT_TEXT((alloc->offset % alloc->stride) == 0, "(alloc->offset % alloc->stride) == 0");
    ASSERT_TEXT((alloc->used % alloc->stride) == 0, "(alloc->used % alloc->stride) == 0");
    *first = alloc->offset / alloc->stride;
    *count = alloc->used / alloc->stride;
}

// An allocation that has lost its buffer is passed over quietly.
void DdiBufferTouch(DdiBufferAllocator* allocator, DdiBufferAlloc* alloc) {
    ASSERT(alloc);
    DdiBuffer* buffer = alloc->buffer;
    if (!buffer) return;
    // The list stays in order of last use by frame: a buffer already used this frame stands
    // behind every buffer that was not, so it need not move.
    if (buffer->lastUse == allocator->frame) return;
    buffer->lastUse = allocator->frame;
    allocator->lru.Link(buffer, LIST_LINK_BEFORE, nullptr);
}

// True for the first write of a frame into a dynamic buffer; later writes must keep what the
// earlier ones put there. This relies on DdiBufferWriteDone being called after each write.
bool DdiBufferWriteDiscards(const DdiBufferAllocator* allocator, const DdiBufferAlloc* alloc) {
    ASSERT(alloc);
    ASSERT(alloc->buffer);
    return alloc->buffer->dynamic && alloc->buffer->lastLock != allocator->frame;
}

void DdiBufferWriteDone(const DdiBufferAllocator* allocator, DdiBufferAlloc* alloc) {
    ASSERT(alloc->buffer);
    alloc->buffer->lastLock = allocator->frame;
}

// The record and its range stay valid until DdiBufferEndFrame.
void DdiBufferReleaseLater(DdiBufferAllocator* allocator, DdiBufferAlloc* alloc) {
    ASSERT_TEXT(alloc->guardValue == DDI_BUFFER_GUARD_VALUE, GUARD_TEXT(alloc));
    allocator->release.Link(alloc, LIST_LINK_BEFORE, nullptr);
}

void DdiBufferEndFrame(DdiBufferAllocator* allocator) {
    while (DdiBufferAlloc* alloc = allocator->release.Head()) {
        ASSERT_TEXT(alloc->guardValue == DDI_BUFFER_GUARD_VALUE, GUARD_TEXT(alloc));
        if (DdiBuffer* buffer = alloc->buffer) {
            // The allocation fills the whole buffer, as a large one does, so the buffer goes with
            // it. Otherwise only live drops: fill stays, and the hole is not reused until the
            // block is rewound.
            if (buffer->size == alloc->reserved) {
                DestroyBuffer(allocator, buffer);
            } else {
                buffer->live -= alloc->reserved;
            }
        }
        FreeRecord(allocator, alloc);
    }
    for (DdiBuffer* buffer = allocator->lru.Head(); buffer;) {
        // Read ahead, because DestroyBuffer unlinks and frees the current one.
        DdiBuffer* next = allocator->lru.Next(buffer);
        if (allocator->frame - buffer->lastUse > DDI_BUFFER_AGE_LIMIT) {
            DestroyBuffer(allocator, buffer);
        } else if (buffer->dynamic) {
            // Every dynamic allocation was on the release list and is gone by now, so no record
            // points into this buffer.
            buffer->fill = buffer->live = 0;
        } else if (buffer->fill > (uint64_t)buffer->size * 3 / 4 && buffer->live < buffer->size / 4) {
            // Mostly handed out and mostly dead: rewind it whole rather than keep free
            // lists; the survivors are uploaded again when next drawn.
            OrphanAll(buffer);
            // For a size of 1000 this is reached with fill above 750 and live below 250.
            buffer->fill = buffer->live = 0;
            allocator->device->Rewind(allocator->deviceContext, buffer);
        }
        buffer = next;
    }
    // Zero is skipped on wrap-around so that a lastLock of 0 cannot match the current frame.
    if (++allocator->frame == 0) allocator->frame = 1;
}
