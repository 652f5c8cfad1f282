/*
 * Checks the allocator's edge cases, the byte clear and compare helpers, and the pool that carves
 * objects out of growing chunks. Blocks from the allocation macros go back through MemFree, while
 * pool objects may be left for PoolDestroy. Fatal calls sit in gtest death tests, so a child
 * process dies and the runner carries on.
 */
#include "Base/Rtl/Mem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/MemTestHooks.h"
#include "Base/Rtl/Pool.h"

TEST(Mem, AllocationBoundAndZeroFill) {
    uint8_t* zero = (uint8_t*)MEM_ALLOC_ZERO(100);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(zero[i], 0);
    void* empty1 = MEM_ALLOC(0);
    void* empty2 = MEM_ALLOC(0);
    EXPECT_NE(empty1, empty2);  // 0 bytes still give distinct blocks
    MemFree(empty1);
    MemFree(empty2);
    MemFree(zero);
    MemFree(nullptr);
}

// An offset of 3 and a length of 90 leave loose bytes at the ends for code that clears by words.
// The 0xAB bytes at 0 to 2 and 93 to 99 would reveal a write outside the range.
TEST(MemClear, ClearsExactlyTheRange) {
    std::vector<uint8_t> buffer(100, 0xAB);
    MemClearBytes(buffer.data() + 3, 90);
    for (size_t i = 0; i < buffer.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buffer[i], i >= 3 && i < 93 ? 0 : 0xAB);
    }
    MemClearBytes(nullptr, 0);
}

TEST(Mem, InPlaceResizeThatCannotStayLeavesTheBlock) {
    char* block = (char*)MEM_ALLOC(16);
    memcpy(block, "fifteen chars..", 16);
    size_t size = MemSize(block);
    // A null result leaves ownership with the caller: the old block is still live and must be
    // resized again or freed.
    EXPECT_EQ(MemRealloc(block, 1 << 20, MEM_FLAG_INPLACE, __FILE__, __LINE__), nullptr);
    EXPECT_STREQ(block, "fifteen chars..");
    EXPECT_EQ(MemSize(block), size);
    EXPECT_EQ(MemRealloc(block, 8, MEM_FLAG_INPLACE, __FILE__, __LINE__), block);  // shrinking stays
    block = (char*)MEM_REALLOC(block, 1 << 20);
    EXPECT_STREQ(block, "fifteen chars..");
    MemFree(block);
}

TEST(Mem, ComparesUnsignedBytes) {
    EXPECT_EQ(MemCmp("ab", "ac", 2), -1);
    // As signed chars 0x80 would be -128 and sort below 127; the result 1 requires an unsigned
    // compare.
    EXPECT_EQ(MemCmp("\x80", "\x7F", 1), 1);
    EXPECT_EQ(MemCmp("abcdefgh", "abcdefgh", 8), 0);
    EXPECT_EQ(MemCmp("x", "y", 0), 0);
}

TEST(MemDeathTest, BoundAndOutOfMemoryAreFatal) {
    EXPECT_DEATH(MemAlloc(0x7FFFFFFF, 0, __FILE__, __LINE__), "Assertion: bytes < MAX_ALLOC");
    EXPECT_DEATH(MemRealloc(nullptr, 0x80000000u, 0, __FILE__, __LINE__), "Assertion: bytes < MAX_ALLOC");
    EXPECT_DEATH(MemOutOfMemory("Caller.cpp", 77), "Assertion: Out of memory\nCaller.cpp\\(77\\)");
}

// While one thread reports, a second one that runs out of memory ends itself and nothing
// else: the process goes on (here until it exits with its own code), and joining the
// thread returns.
TEST(MemDeathTest, SecondThreadOutOfMemoryEndsOnlyItself) {
    EXPECT_EXIT(
        {
            MemTestSetOutOfMemory();
            std::thread second([] { MemOutOfMemory("Second.cpp", 2); });
            second.join();
            fprintf(stderr, "first thread goes on\n");
            _exit(7);
        },
        testing::ExitedWithCode(7), "first thread goes on");
}

// The object counts of the chunks a pool makes, in order, found by watching the chunk list.
std::vector<uint32_t> PoolChunkCounts(uint32_t objectBytes, uint32_t chunks) {
    Pool pool;
    PoolInit(&pool);
    std::vector<uint32_t> counts;
    uint32_t inChunk = 0;
    void* chunk = nullptr;
    while (counts.size() < chunks) {
        PoolAlloc(&pool, objectBytes, "Test");
        // A new chunk shows as a new list head. The object that caused it belongs to the new
        // chunk, so the finished count is stored before the counter restarts.
        if (pool.m_chunks != chunk) {
            if (chunk) counts.push_back(inChunk);
            chunk = pool.m_chunks;
            inChunk = 0;
        }
        ++inChunk;
    }
    PoolDestroy(&pool, "Test");
    return counts;
}

// 20-byte objects start at 256 / 20 = 12 and double to 1536, where the next doubling to 3072 is
// cut to 1638. A 300-byte object exceeds 256 bytes, so its chunks start at one object and level
// off at 512.
TEST(Pool, ChunksDoubleBetweenTheirBounds) {
    EXPECT_EQ(PoolChunkCounts(20, 9), (std::vector<uint32_t>{12, 24, 48, 96, 192, 384, 768, 1536, 1638}));
    EXPECT_EQ(PoolChunkCounts(300, 11), (std::vector<uint32_t>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 512}));
    EXPECT_EQ(PoolChunkCounts(4, 9), (std::vector<uint32_t>{64, 128, 256, 512, 1024, 2048, 4096, 8192, 8192}));
}

TEST(Pool, FreedObjectsComeBackAndDestroyStartsOver) {
    Pool pool;
    PoolInit(&pool);
    void* a = PoolAlloc(&pool, 32, "Test");
    void* b = PoolAlloc(&pool, 32, "Test");
    EXPECT_GT(a, b);  // the highest address is handed out first
    PoolFree(&pool, a, 32);
    EXPECT_EQ(PoolAlloc(&pool, 32, "Test"), a);
    PoolDestroy(&pool, "Test");
    EXPECT_EQ(pool.m_nextCount, 0u);
    PoolAlloc(&pool, 32, "Test");
    EXPECT_EQ(pool.m_nextCount, 8u);  // the lower bound again: 256 / 32
    PoolDestroy(&pool, "Test");
}
