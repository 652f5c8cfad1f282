// The heap under the memory API: passes requests to the C runtime's heap and adds the
// size limit, zero filling, in-place-only resizing and the out-of-memory stop. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

void* MemHeapAlloc(size_t bytes, uint32_t flags, const char* file, int line);
void* MemHeapRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line);
void MemHeapFree(void* block);
size_t MemHeapSize(const void* block);

// Walks the live blocks, calling `writer` once per block. The C runtime's heap tracks no
// blocks, so it reports none.
typedef void (*MemReportWriter)(void* state, const void* block, size_t bytes, const char* file, int line);
void MemHeapReport(MemReportWriter writer, void* state);
