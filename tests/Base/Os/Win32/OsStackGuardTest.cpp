/*
 * Checks which error codes OsResetStackGuard answers, and that its answer to a stack overflow
 * depends on how much stack is left. A second thread with a stack of set size stores two answers
 * in a StackProbe, one near its start and one after recursing almost to the end. The test reads
 * them after the join.
 */
#include "Base/Os/Win32/OsStackGuard.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"

namespace {

struct StackProbe {
    uintptr_t low;           // the stack's lowest usable address
    bool atTop;              // OsResetStackGuard near the thread's start
    bool nearBottom = true;  // and close to the stack's end
};

// Descends until fewer than three pages are left, then asks.
__attribute__((noinline)) int Descend(StackProbe* probe, int depth) {
    // Volatile, and read again after the recursive call, so that every level keeps a frame of its
    // own and the descent cannot be turned into a loop.
    volatile char frame[256];
    frame[0] = (char)depth;
    uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    // With pages of 4096 bytes the descent stops less than 12288 bytes above low.
    if ((uintptr_t)__builtin_frame_address(0) < probe->low + 3 * page) {
        probe->nearBottom = OsResetStackGuard(ERR_DUMP_CODE_STACK_OVERFLOW);
        return frame[0];
    }
    return Descend(probe, depth + 1) + frame[0];
}

void* ProbeThread(void* param) {
    StackProbe* probe = (StackProbe*)param;
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    void* low;
    size_t bytes;
    pthread_attr_getstack(&attr, &low, &bytes);
    pthread_attr_destroy(&attr);
    probe->low = (uintptr_t)low;
    probe->atTop = OsResetStackGuard(ERR_DUMP_CODE_STACK_OVERFLOW);
    Descend(probe, 0);
    return nullptr;
}

}  // namespace

TEST(OsStackGuard, OnlyStackOverflowsAreAnswered) {
    EXPECT_FALSE(OsResetStackGuard(ERR_DUMP_CODE_ACCESS_VIOLATION));
    EXPECT_FALSE(OsResetStackGuard(ERR_DUMP_CODE_BREAKPOINT));
    EXPECT_TRUE(OsResetStackGuard(ERR_DUMP_CODE_STACK_OVERFLOW));
}

TEST(OsStackGuard, NearlyUsedUpStackHasNoRoomForTheGuard) {
    StackProbe probe = {};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, ProbeThread, &probe), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(probe.atTop);
    EXPECT_FALSE(probe.nearBottom);
}
