/*
 * Checks a process-wide buffer allocator that keeps small freed buffers for reuse. SpaceFree puts
 * such a buffer in a cache ordered by capacity, and the next small SpaceAlloc takes the largest
 * one, growing it if it is too short; large buffers bypass the cache both ways. Pointer equality
 * between a freed and a newly allocated buffer is how the tests observe this. A buffer has to be
 * given back once, before the process exits.
 */
#include "Base/Services/Space.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "support/InChild.h"

// The allocator is one per process, so each test runs in a fresh child.

namespace {

TEST(Space, SmallRequestGetsTheKeptBuffer) {
    EXPECT_IN_CHILD({
        void* buffer = SpaceAlloc(1000, false);
        SpaceFree(buffer);
        void* again = SpaceAlloc(10, false);
        EXPECT_EQ(again, buffer);
        memset(again, 0x5A, 1000);  // still 1000 bytes long
        SpaceFree(again);
    });
}

// The buffers are freed as 100, 3000, 500, so the expected order 3000, 500, 100 matches neither
// first-in nor last-in order; only ordering by capacity explains it. Capacity counts here, not the
// request, since all three requests are for 10 bytes.
TEST(Space, LargestKeptBufferComesFirst) {
    EXPECT_IN_CHILD({
        void* small = SpaceAlloc(100, false);
        void* large = SpaceAlloc(3000, false);
        void* middle = SpaceAlloc(500, false);
        SpaceFree(small);
        SpaceFree(large);
        SpaceFree(middle);
        void* first = SpaceAlloc(10, false);
        void* second = SpaceAlloc(10, false);
        void* third = SpaceAlloc(10, false);
        EXPECT_EQ(first, large);
        EXPECT_EQ(second, middle);
        EXPECT_EQ(third, small);
        SpaceFree(first);
        SpaceFree(second);
        SpaceFree(third);
    });
}

TEST(Space, TooSmallKeptBufferIsGrown) {
    // Growing on reuse means the cache does not gather ever more undersized buffers: the 1000-byte
    // one becomes the 4000-byte one. The final read of byte 3999 finds the old 2, because the
    // caller did not ask for zeroed memory.
    EXPECT_IN_CHILD({
        void* buffer = SpaceAlloc(1000, false);
        memset(buffer, 1, 1000);
        SpaceFree(buffer);
        unsigned char* grown = (unsigned char*)SpaceAlloc(4000, false);
        memset(grown, 2, 4000);  // the sanitizer checks all 4000 bytes are ours
        SpaceFree(grown);
        // The grown buffer replaced the small one: it is the only kept buffer, with its
        // new capacity.
        unsigned char* again = (unsigned char*)SpaceAlloc(4000, false);
        EXPECT_EQ(again, grown);
        EXPECT_EQ(again[3999], 2);
        SpaceFree(again);
    });
}

TEST(Space, LargeBuffersAreNeverKept) {
    EXPECT_IN_CHILD({
        void* kept = SpaceAlloc(1000, false);
        SpaceFree(kept);
        // A large request does not take the kept buffer...
        void* large = SpaceAlloc(70000, false);
        EXPECT_NE(large, kept);
        memset(large, 3, 70000);
        // ...and is freed when given back: were it kept, being the largest, the next small
        // request would get it.
        SpaceFree(large);
        void* again = SpaceAlloc(10, false);
        EXPECT_EQ(again, kept);
        SpaceFree(again);
    });
}

// The buffer is filled with 0xAB first, so zeros can only come from the second SpaceAlloc. The
// check stops at the 500 bytes asked for; what the remaining 500 of the old capacity hold is not
// promised.
TEST(Space, ZeroClearsTheRequestedBytesOfAReusedBuffer) {
    EXPECT_IN_CHILD({
        unsigned char* buffer = (unsigned char*)SpaceAlloc(1000, false);
        memset(buffer, 0xAB, 1000);
        SpaceFree(buffer);
        unsigned char* again = (unsigned char*)SpaceAlloc(500, true);
        ASSERT_EQ(again, buffer);
        for (int i = 0; i < 500; ++i) ASSERT_EQ(again[i], 0) << i;
        SpaceFree(again);
    });
}

TEST(Space, ThreadsShareTheCache) {
    EXPECT_IN_CHILD({
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Threads take buffers that others filled with their own number, so a missing clear or
            // a buffer handed to two threads at once can show up as a nonzero last byte.
            threads.emplace_back([t]() {
                // A fixed seed per thread keeps the sequence of sizes the same in each run, though
                // the interleaving still varies.
                std::mt19937 random(t + 1);
                for (int i = 0; i < 2000; ++i) {
                    // Sizes start at 1 because a request for 0 bytes is fatal. Every 50th round,
                    // from i = 0 on, may ask for up to 80000 bytes, which mixes buffers that
                    // bypass the cache with those that use it.
                    uint32_t bytes = 1 + random() % (i % 50 ? 8000 : 80000);
                    unsigned char* buffer = (unsigned char*)SpaceAlloc(bytes, true);
                    if (buffer[bytes - 1] != 0) abort();
                    memset(buffer, t, bytes);
                    SpaceFree(buffer);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
    });
}

TEST(SpaceDeathTest, MisuseIsFatal) {
    EXPECT_DEATH(SpaceAlloc(0, false), "Assertion: bytes > 0\n");
    int local = 0;
    EXPECT_DEATH(SpaceFree(&local), "Assertion: space\n");
    // A small buffer is still in the cache after the first free, so the second one is caught by
    // its being linked already. A large buffer has been released by then, so the case below fails
    // as an unknown pointer does, with the same text as the stack address above.
    EXPECT_DEATH(
        {
            void* buffer = SpaceAlloc(100, false);
            SpaceFree(buffer);
            SpaceFree(buffer);
        },
        "Assertion: !priority->IsLinked\\(\\)\n");
    EXPECT_DEATH(
        {
            void* buffer = SpaceAlloc(70000, false);
            SpaceFree(buffer);
            SpaceFree(buffer);
        },
        "Assertion: space\n");
}

// The check runs during exit, which is why a call of exit(0) still ends the process with code 1. A
// buffer that was freed and is merely kept in the cache does not count as outstanding, as the
// second case shows.
TEST(SpaceDeathTest, BufferNotGivenBackFailsAtExit) {
    EXPECT_EXIT(
        {
            SpaceAlloc(100, false);
            exit(0);
        },
        testing::ExitedWithCode(1), "Assertion: spaceReleased\n");
    EXPECT_EXIT(
        {
            SpaceFree(SpaceAlloc(100, false));
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
