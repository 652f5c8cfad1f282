/*
 * Drives one CLock from several threads and checks both who gets in and what its status word reads
 * afterwards. With nobody waiting or writing, that word equals the number of reads held, and it
 * must be 0 again once everyone has left. The ordering test polls the waiting bits before each
 * next step, so the lock's own state fixes the order of events and not a sleep.
 */
#include "Base/Os/Win32/OsLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits until the lock's status word shows what a blocked thread has counted in it.
bool WaitForStatus(const CLock& lock, uint32_t mask, uint32_t want) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((lock.GetStatus() & mask) != want) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(CLock, ReadersShareTheLockAndLeaveInAnyOrder) {
    CLock lock;
    lock.EnterRead();
    std::thread second([&] {
        lock.EnterRead();  // never waits for the first reader
        lock.LeaveRead();  // and leaves first
    });
    second.join();
    EXPECT_EQ(lock.GetStatus(), 1u);
    lock.LeaveRead();
    EXPECT_EQ(lock.GetStatus(), 0u);
}

TEST(CLockDeathTest, LeavingWithoutAReaderIsFatal) {
    EXPECT_DEATH(
        {
            CLock lock;
            lock.EnterRead();
            lock.EnterRead();
            lock.LeaveRead();
            lock.LeaveRead();
            lock.LeaveRead();
        },
        "Assertion: CLock: reader not owned");
}

TEST(CLock, HoldsUpTo1023ReadersAtOnce) {
    CLock lock;
    for (int i = 0; i < 1023; ++i) lock.EnterRead();
    EXPECT_EQ(lock.GetStatus(), 1023u);
    for (int i = 0; i < 1023; ++i) lock.LeaveRead();
    EXPECT_EQ(lock.GetStatus(), 0u);
}

TEST(CLock, AWaitingWriterHoldsBackNewReadersAndReleasesThem) {
    CLock lock;
    std::mutex orderLock;
    std::vector<std::string> order;
    auto note = [&](const char* what) {
        std::lock_guard<std::mutex> hold(orderLock);
        order.push_back(what);
    };
    lock.EnterRead();
    std::thread writer([&] {
        lock.EnterWrite();
        note("write");
        lock.LeaveWrite();
    });
    // The writer must be counted as waiting before the second reader starts; otherwise that reader
    // could share the lock with the first and note "read" ahead of "write".
    ASSERT_TRUE(WaitForStatus(lock, CLOCK_WRITERS_WAITING, CLOCK_WRITER_WAITING));
    std::thread reader([&] {
        lock.EnterRead();
        note("read");
        lock.LeaveRead();
    });
    ASSERT_TRUE(WaitForStatus(lock, CLOCK_READERS_WAITING, CLOCK_READER_WAITING));
    // Noted while the read is still held, because once it is released the writer may run and note
    // first.
    note("first reader leaves");
    lock.LeaveRead();
    writer.join();
    reader.join();
    EXPECT_EQ(order, (std::vector<std::string>{"first reader leaves", "write", "read"}));
    EXPECT_EQ(lock.GetStatus(), 0u);
}

TEST(CLock, StaysConsistentUnderContention) {
    CLock lock;
    std::atomic<int> readersIn{0};
    std::atomic<int> writersIn{0};
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                // Each thread writes in 100 of its 5000 rounds, at staggered ones: thread 0 at i =
                // 0, 50, ..., thread 1 at i = 49, 99, ....
                if ((i + t) % 50 == 0) {
                    lock.EnterWrite();
                    if (writersIn.fetch_add(1) != 0 || readersIn.load() != 0) faults.fetch_add(1);
                    // Counted out before the lock is left, or the next thread in could still see
                    // this writer and report a false fault.
                    writersIn.fetch_sub(1);
                    lock.LeaveWrite();
                } else {
                    lock.EnterRead();
                    readersIn.fetch_add(1);
                    if (writersIn.load() != 0) faults.fetch_add(1);
                    readersIn.fetch_sub(1);
                    lock.LeaveRead();
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(lock.GetStatus(), 0u);
}

}  // namespace
