// The pool's lock is a plain static mutex: the pool cannot allocate its own lock, and every
// other lock of the library is allocated from the pool.
#include "Mixer/MixMem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Mixer/MixOs.h"

namespace IMixer {

namespace {
// Wraps malloc, realloc and free, putting a header before each block that records its size and the
// thread slot it was charged to. Free and Realloc read that header to take the same amount off the
// same slot, whichever thread calls them. Methods ending in Locked expect this mutex to be held
// already; it is not recursive, so a method that holds it must not call one that takes it.
std::mutex s_memLock;

struct MemHeader {
    uint32_t m_size;
    uint32_t m_zero[2];
    uint32_t m_slot;
};
// Callers get the address just past the header, and MemHeaderOf steps back by the same constant,
// so the two sizes must agree: 4 + 8 + 4 = 16.
static_assert(sizeof(MemHeader) == MEM_HEADER_BYTES);

MemHeader* MemHeaderOf(void* p) { return (MemHeader*)((uint8_t*)p - MEM_HEADER_BYTES); }
}  // namespace

MemPool& MixMem() {
    static MemPool s_pool;
    return s_pool;
}

uint32_t MemPool::ThreadSlotLocked(uint32_t threadId) {
    if (threadId == 0) threadId = OsThreadId();
    uint32_t freeSlot = 0;
    // The scan goes on past a free slot because the thread's own may lie further along: with slot
    // 3 free and the thread in slot 7, the answer is 7, not a second claim on 3.
    for (uint32_t slot = 1; slot < MEM_THREAD_SLOTS; ++slot) {
        if (m_slotThread[slot] == threadId) return slot;
        if (!freeSlot && m_slotThread[slot] == 0) freeSlot = slot;
    }
    // The overflow slot has a byte count but no entry in m_slotThread, so the threads sharing it
    // are counted together and none is recorded as its holder.
    if (!freeSlot) return MEM_THREAD_SLOTS;
    m_slotThread[freeSlot] = threadId;
    m_slotBytes[freeSlot] = 0;
    return freeSlot;
}

void* MemPool::AllocLocked(uint32_t size, bool clear) {
    uint8_t* raw = (uint8_t*)malloc((size_t)size + MEM_HEADER_BYTES);
    if (!raw) return nullptr;
    MemHeader* header = (MemHeader*)raw;
    header->m_size = size;
    header->m_zero[0] = header->m_zero[1] = 0;
    header->m_slot = ThreadSlotLocked(0);
    m_bytesInUse += size;
    m_slotBytes[header->m_slot] += size;
    if (m_bytesInUse > m_peakBytes) m_peakBytes = m_bytesInUse;
    if (clear) memset(raw + MEM_HEADER_BYTES, 0, size);
    return raw + MEM_HEADER_BYTES;
}

void* MemPool::Alloc(uint32_t size, const char*, int) {
    std::lock_guard<std::mutex> lock(s_memLock);
    return AllocLocked(size, false);
}

void* MemPool::AllocClear(uint32_t size, const char*, int) {
    std::lock_guard<std::mutex> lock(s_memLock);
    return AllocLocked(size, true);
}

void* MemPool::Realloc(void* ptr, uint32_t size, const char* file, int line) {
    // Must come before the lock, since Alloc takes it too.
    if (!ptr) return Alloc(size, file, line);
    std::lock_guard<std::mutex> lock(s_memLock);
    MemHeader* old = MemHeaderOf(ptr);
    // Read before realloc, which may move the block and free the old header.
    uint32_t oldSize = old->m_size, oldSlot = old->m_slot;
    MemHeader* header = (MemHeader*)realloc(old, (size_t)size + MEM_HEADER_BYTES);
    // A failed reallocation leaves the old block alive, so its size stays counted.
    if (!header) return nullptr;
    // The whole block moves to the calling thread's slot: growing 100 bytes to 150 on another
    // thread takes 100 from the old slot and adds 150 to the new one, while the total rises by 50.
    m_bytesInUse -= oldSize;
    m_slotBytes[oldSlot] -= oldSize;
    header->m_size = size;
    header->m_zero[0] = header->m_zero[1] = 0;
    header->m_slot = ThreadSlotLocked(0);
    m_bytesInUse += size;
    m_slotBytes[header->m_slot] += size;
    if (m_bytesInUse > m_peakBytes) m_peakBytes = m_bytesInUse;
    return (uint8_t*)header + MEM_HEADER_BYTES;
}

MIX_RESULT MemPool::Free(void* ptr, const char*, int) {
    if (!ptr) return MIX_OK;
    std::lock_guard<std::mutex> lock(s_memLock);
    MemHeader* header = MemHeaderOf(ptr);
    m_bytesInUse -= header->m_size;
    m_slotBytes[header->m_slot] -= header->m_size;
    header->m_slot = 0;
    free(header);
    return MIX_OK;
}

uint32_t MemPool::ThreadSlot(uint32_t threadId) {
    std::lock_guard<std::mutex> lock(s_memLock);
    return ThreadSlotLocked(threadId);
}

void MemPool::ReleaseThreadSlot(uint32_t threadId) {
    std::lock_guard<std::mutex> lock(s_memLock);
    for (uint32_t slot = 1; slot < MEM_THREAD_SLOTS; ++slot) {
        if (m_slotThread[slot] == threadId) {
            m_slotThread[slot] = 0;
            m_slotBytes[slot] = 0;
        }
    }
}

uint32_t MemPool::NoteThreadUsage() {
    std::lock_guard<std::mutex> lock(s_memLock);
    return m_slotBytes[ThreadSlotLocked(0)];
}

int64_t MemPool::UsageSinceNote(uint32_t note) {
    std::lock_guard<std::mutex> lock(s_memLock);
    // Signed, because the slot may have shrunk: a note of 500 and 300 bytes now give -200.
    return (int64_t)m_slotBytes[ThreadSlotLocked(0)] - (int64_t)note;
}

void* MemPool::SharedAcquire(MemShared* block, uint32_t size, const char* file, int line) {
    // `size` counts only when the block is allocated; later sharers get the existing block, so
    // they must agree on its size. A failed allocation leaves the count untouched.
    if (!block->m_ptr) {
        block->m_ptr = Alloc(size, file, line);
        if (!block->m_ptr) return nullptr;
        block->m_refs = 0;
    }
    ++block->m_refs;
    return block->m_ptr;
}

void MemPool::SharedRelease(MemShared* block, const char* file, int line) {
    // A block that was not acquired is left alone, without its count going below zero.
    if (!block->m_ptr || --block->m_refs > 0) return;
    Free(block->m_ptr, file, line);
    block->m_ptr = nullptr;
    block->m_refs = 0;
}

uint32_t MemPool::BytesInUse() {
    std::lock_guard<std::mutex> lock(s_memLock);
    return m_bytesInUse;
}

uint32_t MemPool::PeakBytes() {
    std::lock_guard<std::mutex> lock(s_memLock);
    return m_peakBytes;
}

uint32_t MemPool::SlotBytes(uint32_t slot) {
    std::lock_guard<std::mutex> lock(s_memLock);
    return slot >= 1 && slot <= MEM_THREAD_SLOTS ? m_slotBytes[slot] : 0;
}

}  // namespace IMixer
