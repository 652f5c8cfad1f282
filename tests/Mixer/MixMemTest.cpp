#include "Mixer/MixMem.h"

#include <gtest/gtest.h>

#include <thread>

using namespace IMixer;

TEST(MixMem, ThirtySecondThreadSharesTheLastSlotUntilOneIsFreed) {
    MemPool pool;
    for (uint32_t id = 1001; id <= 1031; ++id) EXPECT_EQ(pool.ThreadSlot(id), id - 1000);
    EXPECT_EQ(pool.ThreadSlot(2000), MEM_THREAD_SLOTS);
    EXPECT_EQ(pool.ThreadSlot(2001), MEM_THREAD_SLOTS);
    pool.ReleaseThreadSlot(1005);
    EXPECT_EQ(pool.ThreadSlot(2000), 5u);
}

TEST(MixMem, CountsFollowBlocksAcrossThreads) {
    MemPool pool;
    void* block = pool.Alloc(100, __FILE__, __LINE__);
    uint32_t mine = pool.ThreadSlot(0);
    EXPECT_EQ(pool.SlotBytes(mine), 100u);
    // Freed on another thread: the size comes off the slot charged at allocation.
    std::thread([&] { pool.Free(block, __FILE__, __LINE__); }).join();
    EXPECT_EQ(pool.SlotBytes(mine), 0u);
    EXPECT_EQ(pool.BytesInUse(), 0u);
    EXPECT_EQ(pool.PeakBytes(), 100u);
}

TEST(MixMem, EmptyClearedBlockAndReallocOfNull) {
    MemPool pool;
    void* empty = pool.AllocClear(0, __FILE__, __LINE__);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ((uintptr_t)empty % 16, 0u);
    uint8_t* grown = (uint8_t*)pool.Realloc(nullptr, 8, __FILE__, __LINE__);
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 8; ++i) grown[i] = (uint8_t)i;
    grown = (uint8_t*)pool.Realloc(grown, 4096, __FILE__, __LINE__);
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(grown[i], i);
    EXPECT_EQ(pool.BytesInUse(), 4096u);
    uint32_t note = pool.NoteThreadUsage();
    void* more = pool.Alloc(300, __FILE__, __LINE__);
    EXPECT_EQ(pool.UsageSinceNote(note), 300);
    pool.Free(more, __FILE__, __LINE__);
    pool.Free(grown, __FILE__, __LINE__);
    pool.Free(empty, __FILE__, __LINE__);
    EXPECT_EQ(pool.BytesInUse(), 0u);
}

TEST(MixMem, SharedBlockLivesUntilTheLastRelease) {
    MemPool pool;
    MemShared shared;
    void* a = pool.SharedAcquire(&shared, 64, __FILE__, __LINE__);
    void* b = pool.SharedAcquire(&shared, 64, __FILE__, __LINE__);
    EXPECT_EQ(a, b);
    EXPECT_EQ(pool.BytesInUse(), 64u);
    pool.SharedRelease(&shared, __FILE__, __LINE__);
    EXPECT_EQ(pool.BytesInUse(), 64u);
    pool.SharedRelease(&shared, __FILE__, __LINE__);
    EXPECT_EQ(pool.BytesInUse(), 0u);
    EXPECT_EQ(shared.m_ptr, nullptr);
}
