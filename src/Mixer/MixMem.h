// The memory pool every allocation of the mixing library goes through. It puts a 16-byte
// header before each block and keeps running totals: bytes in use, the peak, and bytes per
// thread slot, so one operation can measure what it allocated on its own thread. Any
// thread; one lock guards it all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Mixer/MixerTypes.h"

namespace IMixer {

constexpr uint32_t MEM_THREAD_SLOTS = 32;  // slot 32 takes every thread that found no free slot
constexpr uint32_t MEM_HEADER_BYTES = 16;  // keeps the caller's block 16-byte aligned

// A buffer several systems share: allocated on the first acquire, freed on the last release.
struct MemShared {
    void* m_ptr = nullptr;
    int32_t m_refs = 0;
};

class MemPool {
public:
    // Blocks of `size` bytes (uninitialised, or zeroed) or null. `file` and `line` tag the
    // caller; the pool keeps no record of them.
    void* Alloc(uint32_t size, const char* file, int line);
    void* AllocClear(uint32_t size, const char* file, int line);
    // A null `ptr` allocates. Contents are kept up to the smaller size; null on failure,
    // leaving the old block as it was.
    void* Realloc(void* ptr, uint32_t size, const char* file, int line);
    MIX_RESULT Free(void* ptr, const char* file, int line);  // null is ignored

    // Slot 1..32 of `threadId` (0: the calling thread), claiming a free slot for it.
    uint32_t ThreadSlot(uint32_t threadId);
    void ReleaseThreadSlot(uint32_t threadId);
    // What the calling thread's slot holds now, and how much it grew since `note`.
    uint32_t NoteThreadUsage();
    int64_t UsageSinceNote(uint32_t note);

    void* SharedAcquire(MemShared* block, uint32_t size, const char* file, int line);
    void SharedRelease(MemShared* block, const char* file, int line);

    uint32_t BytesInUse();
    uint32_t PeakBytes();
    uint32_t SlotBytes(uint32_t slot);

private:
    void* AllocLocked(uint32_t size, bool clear);
    uint32_t ThreadSlotLocked(uint32_t threadId);

    uint32_t m_bytesInUse = 0;
    uint32_t m_peakBytes = 0;
    uint32_t m_slotBytes[MEM_THREAD_SLOTS + 1] = {};   // index 1..32
    uint32_t m_slotThread[MEM_THREAD_SLOTS] = {};      // index 1..31; 0 = free
};

// The library's one pool.
MemPool& MixMem();

#define MIX_ALLOC(size) ::IMixer::MixMem().Alloc((uint32_t)(size), __FILE__, __LINE__)
#define MIX_CALLOC(size) ::IMixer::MixMem().AllocClear((uint32_t)(size), __FILE__, __LINE__)
#define MIX_REALLOC(ptr, size) ::IMixer::MixMem().Realloc((ptr), (uint32_t)(size), __FILE__, __LINE__)
#define MIX_FREE(ptr) ::IMixer::MixMem().Free((ptr), __FILE__, __LINE__)

// Objects in pool memory: zero-filled storage of at least `bytes` (never less than the
// class), constructed in place; null when the pool is out of memory.
template <class T, class... Args>
T* MixNewSized(size_t bytes, const char* file, int line, Args&&... args) {
    void* p = MixMem().AllocClear((uint32_t)(bytes < sizeof(T) ? sizeof(T) : bytes), file, line);
    return p ? new (p) T(std::forward<Args>(args)...) : nullptr;
}
template <class T>
void MixDelete(T* object, const char* file, int line) {
    if (!object) return;
    object->~T();
    MixMem().Free(object, file, line);
}
#define MIX_NEW(T, ...) ::IMixer::MixNewSized<T>(sizeof(T), __FILE__, __LINE__, ##__VA_ARGS__)
#define MIX_DELETE(object) ::IMixer::MixDelete((object), __FILE__, __LINE__)

}  // namespace IMixer
