#include "Base/Rtl/Array.h"

#include <algorithm>

uint32_t ArrayGrow(uint32_t needed, uint32_t capacity, uint32_t* chunk) {
    if (!capacity) return needed;
    if (needed >= std::max(*chunk, 2 * capacity)) return needed;
    if (needed < *chunk) return std::max(2 * capacity, needed);
    if (needed >= capacity + *chunk) {
        // A count this close to the 32-bit limit cannot be stored anyway; taking it exactly
        // lets the allocation bound reject it instead of a wrapped, too small capacity.
        uint64_t rounded = ((uint64_t)needed + *chunk - 1) / *chunk * *chunk;
        return rounded > UINT32_MAX ? needed : (uint32_t)rounded;
    }
    // Arrays that keep growing by small steps take bigger ones.
    if (needed >= 16 * *chunk) *chunk *= 2;
    return capacity + *chunk;
}

void* ArrayAllocStorage(void* oldData, size_t bytes) {
    if (!bytes) return nullptr;
    if (oldData) {
        if (void* same = MemRealloc(oldData, bytes, MEM_FLAG_INPLACE, __FILE__, __LINE__)) return same;
    }
    return MemAlloc(bytes, 0, __FILE__, __LINE__);
}

void ArrayMove(void* dest, const void* source, size_t bytes) {
    const char* d = (const char*)dest;
    const char* s = (const char*)source;
    ASSERT_TEXT((d + bytes <= s) || (s + bytes <= d), "(dest + count <= source) || (source + count <= dest)");
    MemCopy(dest, source, bytes);
}
