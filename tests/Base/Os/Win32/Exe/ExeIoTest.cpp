#include "Base/Os/Win32/Exe/Exe.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "support/InChild.h"
#include "support/ThreadNames.h"

namespace {

// A condition the test waits for, changed by other threads.
struct Watch {
    std::mutex lock;
    std::condition_variable changed;
    uint32_t inside = 0;  // idle procedures running now
    uint32_t most = 0;    // the most that ever ran at once
    uint32_t procsRun = 0;
    bool open = false;
    std::vector<std::string> calls;

    template <typename Pred>
    void WaitFor(Pred pred) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, pred);
    }
};
Watch* s_watch;

uint32_t HoldingIdleProc(uint32_t, uint32_t workerNumber) {
    EXPECT_NE(workerNumber, 0u);
    std::unique_lock<std::mutex> hold(s_watch->lock);
    s_watch->most = std::max(s_watch->most, ++s_watch->inside);
    s_watch->changed.notify_all();
    s_watch->changed.wait(hold, [] { return s_watch->open; });
    --s_watch->inside;
    return 0xFFFFFFFF;
}

void CountProc(void*) {
    std::lock_guard<std::mutex> hold(s_watch->lock);
    ++s_watch->procsRun;
    s_watch->changed.notify_all();
}

void SleepProc(void*) { IoSleep(1); }

struct WorkerCase {
    uint32_t processors;
    uint32_t workers;
};
constexpr WorkerCase WORKER_CASES[] = {{1, 2}, {2, 4}, {17, 32}};

TEST(ExeIo, AtMostHalfTheWorkersTakeIdleTurnsAtOnce) {
    for (const WorkerCase& c : WORKER_CASES) {
        SCOPED_TRACE(c.processors);
        EXPECT_IN_CHILD({
            Watch watch;
            s_watch = &watch;
            ExeTestSetProcessorCount(c.processors);
            ExeIdleProcAdd(HoldingIdleProc);
            EXPECT_EQ(ExeTestWorkerCount(), c.workers);
            // A worker that finds the port empty after a packet tries an idle turn; the ones
            // without a ticket go on running packets. A waiter takes only packets, so the
            // test keeps posting until what it waits for has happened.
            uint32_t posted = 0;
            auto kickUntil = [&](auto done) {
                std::unique_lock<std::mutex> hold(watch.lock);
                while (!done()) {
                    ++posted;
                    ExeTestPostProc(CountProc, nullptr);
                    watch.changed.wait_for(hold, std::chrono::milliseconds(5), done);
                }
            };
            auto tooMany = [&] { return watch.inside > c.workers / 2; };
            kickUntil([&] { return watch.inside >= c.workers / 2; });
            for (uint32_t i = 0; i < 4 * c.workers; ++i, ++posted) ExeTestPostProc(CountProc, nullptr);
            kickUntil([&] { return tooMany() || watch.procsRun == posted; });
            {
                std::lock_guard<std::mutex> hold(watch.lock);
                EXPECT_EQ(watch.most, c.workers / 2);
                watch.open = true;
            }
            watch.changed.notify_all();
            ExeIdleProcRemove(HoldingIdleProc);
            ExeIoShutdown();
            EXPECT_EQ(IoPerfCounterGet(IOPERF_THREADS_RUNNING), 0);
        });
    }
}

// Holds each procedure until `count` of them run at once, which takes that many workers.
void BarrierProc(void* count) {
    std::unique_lock<std::mutex> hold(s_watch->lock);
    ++s_watch->inside;
    s_watch->changed.notify_all();
    s_watch->changed.wait(hold, [&] { return s_watch->inside >= (uint32_t)(uintptr_t)count; });
}

// The engine runs two workers per processor, at most 32, also when several threads start
// it at once; the count is taken from the system's own thread list.
TEST(ExeIo, WorkersAreTwoPerProcessorUpTo32) {
    for (const WorkerCase& c : WORKER_CASES) {
        SCOPED_TRACE(c.processors);
        EXPECT_IN_CHILD({
            Watch watch;
            s_watch = &watch;
            ExeTestSetProcessorCount(c.processors);
            std::vector<std::thread> starters;
            for (int i = 0; i < 4; ++i) starters.emplace_back(ExeIoStart);
            for (std::thread& starter : starters) starter.join();
            // Every worker has named itself once each holds one of these.
            for (uint32_t i = 0; i < c.workers; ++i) ExeTestPostProc(BarrierProc, (void*)(uintptr_t)c.workers);
            watch.WaitFor([&] { return watch.inside == c.workers; });
            EXPECT_EQ(ThreadsNamed("NtWorker"), c.workers);
            ExeIoShutdown();
        });
    }
}

TEST(ExeIoDeathTest, AWorkerMustNotSleep) {
    EXPECT_DEATH(
        {
            ExeIoStart();
            ExeTestPostProc(SleepProc, nullptr);
            for (;;) pause();
        },
        "Assertion: AssertCanWait");
}

TEST(ExeIo, WaitForQuitBeforeTheEngineStartedReturnsAtOnce) {
    EXPECT_IN_CHILD({
        IoQuit();
        IoWaitForQuit();
    });
}

// The first thread's part: the signal thread hands SIGTERM to the program's quit request,
// whose quit event ends the wait. The calls come from two threads.
std::mutex s_mainCallsLock;
std::vector<std::string>* s_mainCalls;
void MainCall(const char* name) {
    std::lock_guard<std::mutex> hold(s_mainCallsLock);
    s_mainCalls->push_back(name);
}
void MainStart() {
    MainCall("start");
    ExeIoStart();
    kill(getpid(), SIGTERM);
}
void MainQuitRequest() {
    MainCall("quit");
    IoQuit();
}
void MainEnd() { MainCall("end"); }

TEST(ExeIo, ATerminationSignalTakesTheProgramsQuitPath) {
    EXPECT_IN_CHILD({
        std::vector<std::string> calls;
        s_mainCalls = &calls;
        EXPECT_EQ(ExeMain(MainStart, MainEnd, MainQuitRequest), 0);
        // The workers end before main returns, not in the exit handlers, where libraries
        // that ran on them (OpenSSL) have torn their per-thread bookkeeping down first.
        EXPECT_EQ(ThreadsNamed("NtWorker"), 0u);
        std::lock_guard<std::mutex> hold(s_mainCallsLock);
        EXPECT_EQ(calls, (std::vector<std::string>{"start", "quit", "end"}));
    });
}

// Writes to a socket whose other end has gone, from the main thread and from a thread the
// program starts: each fails with EPIPE and the program lives on.
int s_pipeErrors;
bool WritesToAClosedPeerFail() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return false;
    close(ends[1]);
    bool failed = write(ends[0], "x", 1) < 0 && errno == EPIPE;
    close(ends[0]);
    return failed;
}
void PipeStart() {
    ExeIoStart();
    s_pipeErrors += WritesToAClosedPeerFail();
    std::thread other([] { s_pipeErrors += WritesToAClosedPeerFail(); });
    other.join();
    IoQuit();
}
void PipeQuitRequest() { IoQuit(); }
void PipeEnd() {}

TEST(ExeIo, AWriteToAPeerThatHasGoneFailsInsteadOfEndingTheProgram) {
    EXPECT_IN_CHILD({
        EXPECT_EQ(ExeMain(PipeStart, PipeEnd, PipeQuitRequest), 0);
        EXPECT_EQ(s_pipeErrors, 2);
    });
}

}  // namespace
