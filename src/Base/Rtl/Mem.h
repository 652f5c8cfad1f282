// The one allocation interface of the program. Every allocation carries its caller's
// source file and line; a failed allocation never returns to the caller but stops the
// program through the assertion path. Any thread may allocate.
#pragma once

#include <cstddef>
#include <cstdint>

// Allocation flags.
constexpr uint32_t MEM_FLAG_INPLACE = 1;  // a resize must not move the block
constexpr uint32_t MEM_FLAG_ZERO = 2;     // a new block is filled with zero bytes

constexpr uint32_t MAX_ALLOC = 0x7FFFFFFF;  // every byte count must be below it

// A block of at least `bytes` bytes; never null. 0 bytes give a valid, distinct block.
void* MemAlloc(size_t bytes, uint32_t flags, const char* file, int line);
void* MemDup(const void* source, size_t bytes, uint32_t flags, const char* file, int line);
// Null block: as MemAlloc. With MEM_FLAG_INPLACE: the same block when it can hold `bytes`
// where it lies, else null with the block unchanged. Otherwise moves as needed; bytes
// added at the end are not zeroed.
void* MemRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line);
void MemFree(void* block);  // null does nothing
size_t MemSize(const void* block);

// Never returns: reports the live blocks into "MemErr.log" and fails the assertion
// "Out of memory". A second thread running out meanwhile ends itself quietly.
[[noreturn]] void MemOutOfMemory(const char* file, int line);
// Crash paths call it so the exit after a report writes no leak report ("MemLeak.log").
void MemSkipLeakReport();

// The program's global allocation operators.
void* MemNew(size_t bytes);
void MemDelete(void* block);

void MemCopy(void* dest, const void* source, size_t bytes);  // ranges must not overlap
void MemSet(void* dest, int byteValue, size_t bytes);
void MemZero(void* dest, size_t bytes);
int MemCmp(const void* a, const void* b, size_t bytes);  // -1, 0 or 1, unsigned bytes

#define MEM_ALLOC(bytes) MemAlloc((bytes), 0, __FILE__, __LINE__)
#define MEM_ALLOC_ZERO(bytes) MemAlloc((bytes), MEM_FLAG_ZERO, __FILE__, __LINE__)
#define MEM_REALLOC(block, bytes) MemRealloc((block), (bytes), 0, __FILE__, __LINE__)
#define MEM_DUP(source, bytes) MemDup((source), (bytes), 0, __FILE__, __LINE__)
