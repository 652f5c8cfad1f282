#include "Base/Os/Win32/Exe/ExeTimer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "support/CallLog.h"
#include "support/InChild.h"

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
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> hold(lock);
        return names;
    }
};
Runs* s_runs;

uint32_t RecordRun(void* param) {
    std::lock_guard<std::mutex> hold(s_runs->lock);
    s_runs->names.push_back((const char*)param);
    s_runs->changed.notify_all();
    return EXE_TIMER_NEVER;
}

std::mutex s_logLock;
std::vector<std::string> s_logLines;
void CaptureLog(uint32_t, const char16_t* text) {
    std::lock_guard<std::mutex> hold(s_logLock);
    s_logLines.push_back(CallLogUtf8(text));
}

size_t LoggedLinesStartingWith(const std::string& prefix) {
    std::lock_guard<std::mutex> hold(s_logLock);
    size_t count = 0;
    for (const std::string& line : s_logLines) count += line.rfind(prefix, 0) == 0;
    return count;
}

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

TEST(ExeTimer, NegativeDelaysAreLoggedOnceAndWaitTwoMinutes) {
    EXPECT_IN_CHILD({
        Runs runs;
        s_runs = &runs;
        LogAddSink(CaptureLog);
        const uint32_t start = 0x7FFFF000;
        ExeTestSetTimeMs(start);
        ExeTimer* negative = nullptr;
        ExeTimer* justBefore = nullptr;
        ExeTimerCreate(&negative, RecordRun, EXE_TIMER_NEVER, (void*)"negative", PROP_CONTEXT_NONE);
        ExeTimerCreate(&justBefore, RecordRun, 119999, (void*)"just before", PROP_CONTEXT_NONE);
        ExeTimerSet(negative, (uint32_t)-5, 0);
        ExeTimerSet(negative, (uint32_t)-7, 0);
        ExeTimerSet(negative, EXE_TIMER_NEVER, EXE_TIMER_SET_EARLIER);  // leaves it scheduled
        EXPECT_EQ(LoggedLinesStartingWith("ExeTimer: negative sleep from "), 1u);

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
