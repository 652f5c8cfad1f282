/*
 * Exercises the operating system layer through its public calls: file reading, a worker thread
 * that runs when woken, counting semaphores with a maximum, and bounded string helpers. The cases
 * use real files, threads and semaphores, so what they check is what a caller would see. Where a
 * second thread takes part, a semaphore or a join orders the steps, and the counts are read only
 * after that point.
 */
#include "Mixer/MixOs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <unistd.h>

#include "Mixer/MixThread.h"
#include "support/TempDir.h"

using namespace IMixer;

TEST(MixOs, FileReadsShortAtTheEnd) {
    CTempDir dir;
    std::string path = dir.Path("data.bin");
    FILE* f = fopen(path.c_str(), "wb");
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (uint8_t)i;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);

    OsFile* file = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(OsFileOpen(path.c_str(), false, &size, &file), MIX_OK);
    EXPECT_EQ(size, 1000u);
    // Seeking to 960 of 1000 bytes leaves 40, so the request for 100 below must give those 40 and
    // report the end together with them.
    ASSERT_EQ(OsFileSeek(file, 960), MIX_OK);
    uint8_t buffer[100];
    uint32_t read = 0;
    EXPECT_EQ(OsFileRead(file, buffer, 100, &read), MIX_ERR_FILE_END);
    EXPECT_EQ(read, 40u);
    // The file holds its offsets cut to 8 bits, so byte 960 is 960 - 3 * 256 = 192; another value
    // would mean the seek landed elsewhere.
    EXPECT_EQ(buffer[0], (uint8_t)960);
    EXPECT_EQ(OsFileClose(file), MIX_OK);

    EXPECT_EQ(OsFileOpen(dir.Path("missing").c_str(), false, &size, &file), MIX_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(OsFileOpen(dir.Path("missing/deeper").c_str(), false, &size, &file), MIX_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(OsFileOpen(dir.Path().c_str(), false, &size, &file), MIX_ERR_FILE_BAD);  // a folder
}

TEST(MixThread, BadPriorityFailsBeforeAnyThreadExists) {
    Thread thread;
    // Stop after a refused Start still succeeds, so callers need not remember whether the thread
    // was ever made.
    EXPECT_EQ(thread.Start("t", [](void*) {}, nullptr, 4, 0, false, 0), MIX_ERR_BAD_PARAM);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.Stop(), MIX_OK);
}

TEST(MixThread, WakeDrivenThreadRunsOncePerWakeAndLeavesOnStop) {
    struct Counter {
        std::atomic<int> passes{0};
        OsSemaphore* done;
    } counter;
    ASSERT_EQ(OsSemaphoreCreate(&counter.done), MIX_OK);
    Thread thread;
    ASSERT_EQ(thread.Start("QMix test thread",
                           [](void* p) {
                               Counter* c = (Counter*)p;
                               ++c->passes;
                               OsSemaphoreSignal(c->done);
                           },
                           &counter, 0, 16384, true, 0),
              MIX_OK);
    EXPECT_TRUE(thread.IsRunning());
    // Waiting for the pass before waking again keeps two wakes from falling together, which makes
    // exactly three passes certain.
    for (int i = 0; i < 3; ++i) {
        thread.Wake();
        OsSemaphoreWait(counter.done);
    }
    EXPECT_EQ(thread.Stop(), MIX_OK);  // the last wake lets it leave without another pass
    EXPECT_EQ(counter.passes.load(), 3);
    // Destroyed only after Stop, since the thread's callback signals this semaphore.
    OsSemaphoreDestroy(counter.done);
}

TEST(MixOs, SemaphoreRefusesToPassItsMaximum) {
    OsSemaphore* s = OsMeteredCreate(65534, 65535, nullptr);
    ASSERT_NE(s, nullptr);
    int32_t previous = -1;
    // The first release takes 65534 to 65535, the maximum. The second is refused and leaves the
    // count alone, yet still reports it through previous.
    EXPECT_TRUE(OsMeteredRelease(s, 1, &previous));
    EXPECT_EQ(previous, 65534);
    EXPECT_FALSE(OsMeteredRelease(s, 1, &previous));
    EXPECT_EQ(previous, 65535);
    EXPECT_EQ(OsMeteredAcquire(s, 0), 0u);
    OsMeteredDestroy(s);
    OsSemaphore* empty = OsMeteredCreate(0, 1, nullptr);
    EXPECT_EQ(OsMeteredAcquire(empty, 1), OS_WAIT_TIMEOUT);
    OsMeteredDestroy(empty);
    // A starting count above the maximum and a maximum of zero are both refused with null.
    EXPECT_EQ(OsMeteredCreate(2, 1, nullptr), nullptr);
    EXPECT_EQ(OsMeteredCreate(0, 0, nullptr), nullptr);
}

TEST(MixOs, NamedSectionIsSharedByItsName) {
    // Two openings of one name are two views of one block, as two processes would have:
    // the second takes the first's counts, and a waiter on one view wakes by a release on
    // the other.
    std::string name = "TvMixTest/" + std::to_string(getpid());
    OsSemaphore* first = OsMeteredCreate(0, 2, name.c_str());
    ASSERT_NE(first, nullptr);
    OsSemaphore* second = OsMeteredCreate(1, 9, name.c_str());
    ASSERT_NE(second, nullptr);
    int32_t previous = -1;
    // The count is 0 and the maximum 2, so 3 cannot fit. Had the second opening's own 1 and 9
    // applied, 1 + 3 would have passed.
    EXPECT_FALSE(OsMeteredRelease(second, 3, &previous));  // the first's maximum holds
    EXPECT_EQ(previous, 0);
    // Starts at 1 so that the 0 checked after the join can only come from the acquire.
    std::atomic<uint32_t> got{1};
    std::thread waiter([&] { got = OsMeteredAcquire(second, OS_WAIT_INFINITE); });
    EXPECT_TRUE(OsMeteredRelease(first, 1, nullptr));
    waiter.join();
    EXPECT_EQ(got.load(), 0u);
    // The waiter used up the single release, so the count is 0 again and 2 just fits. The first
    // view then takes both and finds nothing left.
    EXPECT_TRUE(OsMeteredRelease(second, 2, nullptr));
    EXPECT_EQ(OsMeteredAcquire(first, 0), 0u);
    EXPECT_EQ(OsMeteredAcquire(first, 0), 0u);
    EXPECT_EQ(OsMeteredAcquire(first, 0), OS_WAIT_TIMEOUT);
    OsMeteredDestroy(second);
    OsMeteredDestroy(first);
    // The last one gone, the name is free: a new section starts from its own counts.
    OsSemaphore* fresh = OsMeteredCreate(1, 1, name.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(OsMeteredAcquire(fresh, 0), 0u);
    OsMeteredDestroy(fresh);
    // A name of 129 characters is refused, not cut short.
    EXPECT_EQ(OsMeteredCreate(0, 1, std::string(129, 'n').c_str()), nullptr);
}

TEST(MixStr, BoundedCopyAndAppend) {
    char out[16];
    memset(out, 'x', sizeof out);
    MixStrCopyN(out, "abcdef", 3);
    EXPECT_EQ(std::string(out, 4), "abcx");  // no terminator when n is reached
    strcpy(out, "ab");
    // The limit counts appended characters, not the whole result: three of "cdef" follow "ab", and
    // unlike the copy above a terminator is written.
    MixStrCatN(out, "cdef", 3);
    EXPECT_STREQ(out, "abcde");
    char mixed[] = "MiXeD 9";
    EXPECT_STREQ(MixStrLower(mixed), "mixed 9");
    EXPECT_EQ(MixStrCmpI("QMix", "qmiX"), 0);
    EXPECT_LT(MixStrCmpN("abc", "abd", 3), 0);
    EXPECT_EQ(MixStrCmpN("abc", "abd", 2), 0);
    // Space, tab and newline are skipped, but a carriage return ends the run.
    EXPECT_STREQ(MixStrSkipBlanks(" \t\n\rx"), "\rx");
    const char* hay = "hay";
    EXPECT_EQ(MixStrStr(hay, ""), hay);
}
