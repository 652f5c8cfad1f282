#include "Base/Rtl/Mem.h"

#include <malloc.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Base/Rtl/Err.h"

static std::atomic<uint32_t> s_outOfMemory{0};

void* MemAlloc(size_t bytes, uint32_t flags, const char* file, int line) {
    ASSERT_TEXT(bytes < MAX_ALLOC, "bytes < MAX_ALLOC");
    void* block = (flags & MEM_FLAG_ZERO) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
    if (!block) MemOutOfMemory(file, line);
    return block;
}

void* MemDup(const void* source, size_t bytes, uint32_t flags, const char* file, int line) {
    void* block = MemAlloc(bytes, flags, file, line);
    if (bytes) memcpy(block, source, bytes);
    return block;
}

void* MemRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line) {
    ASSERT_TEXT(bytes < MAX_ALLOC, "bytes < MAX_ALLOC");
    if (!block) return MemAlloc(bytes, flags, file, line);
    if (flags & MEM_FLAG_INPLACE) {
        // The C heap cannot grow a block where it lies; a block that already has the
        // room is kept as it is.
        return malloc_usable_size(block) >= bytes ? block : nullptr;
    }
    void* moved = realloc(block, bytes ? bytes : 1);
    if (!moved) MemOutOfMemory(file, line);
    return moved;
}

void MemFree(void* block) { free(block); }

size_t MemSize(const void* block) { return malloc_usable_size(const_cast<void*>(block)); }

void MemOutOfMemory(const char* file, int line) {
    // A second thread running out while the first one reports ends itself quietly.
    if (s_outOfMemory.exchange(1)) _exit(1);
    ErrAssertFailed("Out of memory", file, line);
}

void MemCopy(void* dest, const void* source, size_t bytes) {
    if (bytes) memcpy(dest, source, bytes);
}

void MemSet(void* dest, int byteValue, size_t bytes) {
    if (bytes) memset(dest, byteValue, bytes);
}

void MemZero(void* dest, size_t bytes) { MemSet(dest, 0, bytes); }

int MemCmp(const void* a, const void* b, size_t bytes) {
    int r = bytes ? memcmp(a, b, bytes) : 0;
    return (r > 0) - (r < 0);
}
