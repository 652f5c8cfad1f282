// The fixed-size object pool: objects come from chunks that double in size and go back to
// a free list; the chunks are freed whole. No constructors or destructors run. A pool
// belongs to one owner, which serialises its use.
#pragma once

#include <cstdint>

struct Pool {
    void* m_freeList = nullptr;  // each free object's first bytes point to the next
    void* m_chunks = nullptr;    // newest chunk; each chunk's first bytes point to the previous
    uint32_t m_nextCount = 0;    // objects of the last chunk made
};

void PoolInit(Pool* pool);
// An object of objectBytes bytes, contents undefined. typeName tags the chunk allocations.
void* PoolAlloc(Pool* pool, uint32_t objectBytes, const char* typeName);
void PoolFree(Pool* pool, void* object, uint32_t objectBytes);
// Frees every chunk; objects still in use become invalid. The pool can be used again.
void PoolDestroy(Pool* pool, const char* typeName);
