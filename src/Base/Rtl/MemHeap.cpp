#include "Base/Rtl/MemHeap.h"

#include <malloc.h>

#include <cstdlib>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

void* MemHeapAlloc(size_t bytes, uint32_t flags, const char* file, int line) {
    ASSERT_TEXT(bytes < MAX_ALLOC, "bytes < MAX_ALLOC");
    // A request of 0 bytes still gets a valid, distinct block.
    void* block = (flags & MEM_FLAG_ZERO) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
    if (!block) MemOutOfMemory(file, line);
    return block;
}

void* MemHeapRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line) {
    ASSERT_TEXT(bytes < MAX_ALLOC, "bytes < MAX_ALLOC");
    if (!block) return MemHeapAlloc(bytes, flags, file, line);
    if (flags & MEM_FLAG_INPLACE) {
        // The C heap cannot grow a block where it lies; a block that already has the room
        // is kept as it is, which is the one in-place answer it can give.
        return malloc_usable_size(block) >= bytes ? block : nullptr;
    }
    void* moved = realloc(block, bytes ? bytes : 1);
    if (!moved) MemOutOfMemory(file, line);
    return moved;
}

void MemHeapFree(void* block) { free(block); }

size_t MemHeapSize(const void* block) { return malloc_usable_size(const_cast<void*>(block)); }

void MemHeapReport(MemReportWriter, void*) {}
