#include "Base/Rtl/Array.h"

#include <algorithm>

// Any run of appends copies each element a bounded number of times: a request of less than a
// chunk steps by the chunk, which doubles as the array keeps growing, and a larger one grows
// the capacity by half at least.
uint32_t ArrayGrow(uint32_t needed, uint32_t capacity, uint32_t* chunk) {
    if (!capacity) return needed;
    if (needed >= std::max(*chunk, 2 * capacity)) return needed;
    if (needed < *chunk) return std::max(2 * capacity, needed);
    if (needed >= capacity + *chunk) {
        // A request of a chunk or more grows the capacity by half at least: taking just the
        // request would copy the whole array on every large append, so filling it by such
        // appends would cost the square of its size.
        uint64_t wanted = std::max<uint64_t>(needed, (uint64_t)capacity + capacity / 2);
        uint64_t rounded = (wanted + *chunk - 1) / *chunk * *chunk;
        // A count this close to the 32-bit limit cannot be stored anyway; taking it exactly
        // lets the allocation bound reject it instead of a wrapped, too small capacity.
        if (rounded <= UINT32_MAX) return (uint32_t)rounded;
        return wanted <= UINT32_MAX ? (uint32_t)wanted : needed;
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
