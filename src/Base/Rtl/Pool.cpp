#include "Base/Rtl/Pool.h"

#include <algorithm>

#include "Base/Rtl/Mem.h"

// Objects begin this far into a chunk, after the link to the previous chunk.
static const size_t POOL_CHUNK_HEADER = 8;

// A free object holds the link to the next free one, so a slot is at least a pointer, and
// slots keep pointer alignment for the records stored in them.
static size_t PoolSlotBytes(uint32_t objectBytes) {
    return (std::max<size_t>(objectBytes, sizeof(void*)) + alignof(void*) - 1) & ~(alignof(void*) - 1);
}

void PoolInit(Pool* pool) { *pool = Pool{}; }

void* PoolAlloc(Pool* pool, uint32_t objectBytes, const char* typeName) {
    if (!pool->m_freeList) {
        uint32_t lower = std::max(1u, 256 / objectBytes);
        uint32_t upper = std::max(512u, 32768 / objectBytes);
        uint32_t count = 2 * pool->m_nextCount;
        if (count < lower) count = lower;
        else if (count > upper) count = upper;
        pool->m_nextCount = count;
        size_t slot = PoolSlotBytes(objectBytes);
        uint8_t* chunk = (uint8_t*)MemAlloc(slot * count + POOL_CHUNK_HEADER, 0, typeName, 0);
        *(void**)chunk = pool->m_chunks;
        pool->m_chunks = chunk;
        // Lowest address first, so the highest ends on top.
        for (uint32_t i = 0; i < count; ++i) {
            void* object = chunk + POOL_CHUNK_HEADER + i * slot;
            *(void**)object = pool->m_freeList;
            pool->m_freeList = object;
        }
    }
    void* object = pool->m_freeList;
    pool->m_freeList = *(void**)object;
    return object;
}

void PoolFree(Pool* pool, void* object, uint32_t) {
    *(void**)object = pool->m_freeList;
    pool->m_freeList = object;
}

void PoolDestroy(Pool* pool, const char*) {
    while (void* chunk = pool->m_chunks) {
        pool->m_chunks = *(void**)chunk;
        MemFree(chunk);
    }
    pool->m_nextCount = 0;
    pool->m_freeList = nullptr;
}
