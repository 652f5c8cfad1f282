/*
 * Drives timers and checks when and in what order their procedures run, and what deletion and
 * shutdown demand. Test bodies run in child processes, so the clock, timers and threads of one
 * cannot affect another. Procedures report through a mutex-protected struct, and the test waits on
 * its condition variable before comparing results. Timers must be deleted before ExeIoShutdown,
 * which otherwise asserts.
 */
#include "Base/Os/Win32/Exe/ExeTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "support/InChild.h"
#include "support/LogCapture.h"

namespace {

// The runs of the timers, in order, as the timer thread makes them.
struct Runs {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> names;

    void WaitForCount(size_t count) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return names.size() >= count; });
    }
    // Returns a copy and clears nothing, so later expectations list the earlier runs too.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> hold(lock);
        return names;
    }
};
// Points at a Runs local to the test body, so it must be set before any timer can run and no timer
// may run once that local is gone.
Runs* s_runs;

// param must be a C string; its text is copied into names.
uint32_t RecordRun(void* param) {
    std::lock_guard<std::mutex> hold(s_runs->lock);
    s_runs->names.push_back((const char*)param);
    s_runs->changed.notify_all();
    return EXE_TIMER_NEVER;
}

size_t LinesContaining(const CLogCapture& log, const std::string& part) {
    size_t count = 0;
    for (const std::string& line : log.Lines()) count += line.find(part) != std::string::npos;
    return count;
}

// Times are 32 bits wide, so 0xFFFFFE00 + 0x300 wraps to 0x100. At 0xFFFFFF80 only the timer due
// at 0xFFFFFF00 may run, although 0x100 is the smaller number. At 0x200 the other two are due, and
// equal due times run in creation order.
TEST(ExeTimer, DueTimesAcrossTheWrapRunInOrder) {
    EXPECT_IN_CHILD({
        Runs runs;
        s_runs = &runs;
        ExeTestSetTimeMs(0xFFFFFE00);
        ExeTimer* after = nullptr;
        ExeTimer* before = nullptr;
        ExeTimer* same = nullptr;
        ExeTimerCreate(&after, RecordRun, 0x300, (void*)"after the wrap", PROP_CONTEXT_NONE);    // due 0x100
        ExeTimerCreate(&before, RecordRun, 0x100, (void*)"before the wrap", PROP_CONTEXT_NONE);  // due 0xFFFFFF00
        ExeTimerCreate(&same, RecordRun, 0x300, (void*)"same time", PROP_CONTEXT_NONE);
        ExeTestSetTimeMs(0xFFFFFF80);
        runs.WaitForCount(1);
        EXPECT_EQ(runs.Take(), (std::vector<std::string>{"before the wrap"}));
        ExeTestSetTimeMs(0x00000200);
        runs.WaitForCount(3);
        EXPECT_EQ(runs.Take(), (std::vector<std::string>{"before the wrap", "after the wrap", "same time"}));
        for (ExeTimer* timer : {after, before, same}) ExeTimerDelete(timer, 0);
        ExeIoShutdown();
    });
}

// As unsigned values -5 and -7 are huge; both become a delay of 120000 ms, with one log line
// between them. The neighbour due at 119999 ms pins this down: it runs alone first, and the
// negative one follows a millisecond later. The clock also crosses 0x80000000 on the way, since
// start + 120000 is 0x8001C4C0.
TEST(ExeTimer, NegativeDelaysAreLoggedOnceAndWaitTwoMinutes) {
    EXPECT_IN_CHILD({
        Runs runs;
        s_runs = &runs;
        CLogCapture log;
        const uint32_t start = 0x7FFFF000;
        ExeTestSetTimeMs(start);
        ExeTimer* negative = nullptr;
        ExeTimer* justBefore = nullptr;
        ExeTimerCreate(&negative, RecordRun, EXE_TIMER_NEVER, (void*)"negative", PROP_CONTEXT_NONE);
        ExeTimerCreate(&justBefore, RecordRun, 119999, (void*)"just before", PROP_CONTEXT_NONE);
        ExeTimerSet(negative, (uint32_t)-5, 0);
        ExeTimerSet(negative, (uint32_t)-7, 0);
        ExeTimerSet(negative, EXE_TIMER_NEVER, EXE_TIMER_SET_EARLIER);  // leaves it scheduled
        EXPECT_EQ(LinesContaining(log, "2 ExeTimer: negative sleep from "), 1u);

        ExeTestSetTimeMs(start + 119999);
        runs.WaitForCount(1);
        EXPECT_EQ(runs.Take(), (std::vector<std::string>{"just before"}));
        ExeTestSetTimeMs(start + 120000);
        runs.WaitForCount(2);
        EXPECT_EQ(runs.Take(), (std::vector<std::string>{"just before", "negative"}));
        ExeTimerDelete(negative, EXE_TIMER_DELETE_WAIT);
        ExeTimerDelete(justBefore, EXE_TIMER_DELETE_WAIT);
        ExeIoShutdown();
    });
}

// A procedure that holds the timer thread until the test opens its gate.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    int entered = 0;
    bool open = false;
    bool returned = false;

    void WaitEntered(int count) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return entered >= count; });
    }
    void Open() {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }
    bool Returned() {
        std::lock_guard<std::mutex> hold(lock);
        return returned;
    }
};

// Waits at the gate; a gate never opened lets the call go after a minute, so a deleter that
// waits for the wrong call shows as a failure rather than a hang.
uint32_t HoldAtGate(void* param) {
    Gate* gate = (Gate*)param;
    std::unique_lock<std::mutex> hold(gate->lock);
    ++gate->entered;
    gate->changed.notify_all();
    gate->changed.wait_for(hold, std::chrono::minutes(1), [&] { return gate->open; });
    gate->returned = true;
    return EXE_TIMER_NEVER;
}

// If deleting the second timer waited for the call in progress, that call would end only when its
// minute ran out, and Returned() would then be true and fail the check.
TEST(ExeTimer, DeleteWaitsOnlyForItsOwnTimersCall) {
    EXPECT_IN_CHILD({
        Gate held, idle;
        ExeTimer* running = nullptr;
        ExeTimer* sharing = nullptr;
        ExeTimerCreate(&running, HoldAtGate, 0, &held, PROP_CONTEXT_NONE);
        ExeTimerCreate(&sharing, HoldAtGate, EXE_TIMER_NEVER, &idle, PROP_CONTEXT_NONE);
        held.WaitEntered(1);
        // Same procedure, other timer: the deletion does not wait for the call in progress.
        ExeTimerDelete(sharing, EXE_TIMER_DELETE_WAIT);
        EXPECT_FALSE(held.Returned());

        // Its own timer's call: the deletion returns only once the call has.
        bool returnedBeforeDelete = false;
        std::thread deleter([&] {
            // The deletion can block until the call ends, so it gets its own thread while the test
            // opens the gate. The result is read only after the join, so it needs no lock.
            ExeTimerDelete(running, EXE_TIMER_DELETE_WAIT);
            returnedBeforeDelete = held.Returned();
        });
        held.Open();
        deleter.join();
        EXPECT_TRUE(returnedBeforeDelete);
        EXPECT_EQ(idle.entered, 0);
        ExeIoShutdown();
    });
}

// The null parameter could not be turned into a string by RecordRun; the long delay keeps the
// timer from running before shutdown. EXPECT_DEATH takes a regular expression, hence the escaped
// parentheses.
TEST(ExeTimerDeathTest, TimersLeftAtShutdownAreFatal) {
    EXPECT_DEATH(
        {
            ExeTimer* timer = nullptr;
            ExeTimerCreate(&timer, RecordRun, 100000, nullptr, PROP_CONTEXT_NONE);
            ExeIoShutdown();
        },
        "Assertion: !s_timerProcs.Root\\(\\)");
}

}  // namespace
