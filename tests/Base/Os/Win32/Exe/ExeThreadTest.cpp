/*
 * Makes child processes check for deadlocks, fault, overflow their stack or hit a breakpoint, then
 * examines what they leave behind. Each test passes a lambda to CrashRunInChild and reads the exit
 * status, log text and error output from the returned CrashRun. Conditions visible only inside the
 * child are folded into its exit code, 0 for good and 3 for bad, which the parent checks.
 */
#include "Base/Os/Win32/Exe/Exe.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>

#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "support/CrashRun.h"

namespace {

// Threads that stay in their procedure until the test lets them go.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    bool open = false;
};

// One condition variable serves both directions, so notify_all is needed: a single wake-up could
// go to the other worker instead of the test. The wait releases the lock, which lets the second
// thread enter and the test read the count.
uint32_t WaitAtGate(ExeThread* thread) {
    Gate* gate = (Gate*)thread->param;
    std::unique_lock<std::mutex> hold(gate->lock);
    ++gate->running;
    gate->changed.notify_all();
    gate->changed.wait(hold, [gate] { return gate->open; });
    return 0;
}

// Address 16 is never mapped. Touched out of the sanitizers' sight, so that the fault itself
// is what the report sees, and through a variable the compiler cannot see through.
volatile uintptr_t s_unmappedAddress = 16;
__attribute__((noinline, no_sanitize("address", "undefined"))) void TouchUnmapped(bool write) {
    volatile uint8_t* unmapped = (volatile uint8_t*)s_unmappedAddress;
    if (write) *unmapped = 1;
    else (void)*unmapped;
}

// The volatile frame is read after the inner call returns, so the recursion cannot be turned into
// a loop and each level keeps at least 512 bytes of stack.
__attribute__((noinline)) int Recurse(volatile int* depth) {
    volatile char frame[512];
    frame[0] = (char)*depth;
    *depth = *depth + 1;
    return *depth > 0 ? Recurse(depth) + frame[0] : 0;
}

struct AccessCase {
    bool write;
    const char* line;
};
constexpr AccessCase ACCESS_CASES[] = {
    {false, "Memory at address 0000000000000010 could not be read\r\n"},
    {true, "Memory at address 0000000000000010 could not be written\r\n"},
};

bool KilledBy(const CrashRun& run, int signal) { return WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal; }

}  // namespace

TEST(ExeThread, CheckDeadlockReportsTheThreadsAndTheProgramGoesOn) {
    CrashRun run = CrashRunInChild([] {
        ErrReportAddSection("Extra", "body");
        Gate gate;
        HThread alpha = ExeThreadCreate(WaitAtGate, &gate, u"Alpha");
        HThread longName = ExeThreadCreate(WaitAtGate, &gate, u"0123456789ABCDEFGHIJ");
        {
            std::unique_lock<std::mutex> hold(gate.lock);
            // Both threads must be inside WaitAtGate before the check, or their sections could be
            // missing from the report.
            gate.changed.wait(hold, [&] { return gate.running == 2; });
        }
        ExeThreadSetWatchFlags(1, 0);
        // The second check runs only if the first returned true; together they must leave the two
        // crash headers counted below.
        bool reported = ExeTestCheckDeadlock() && ExeTestCheckDeadlock();
        {
            std::lock_guard<std::mutex> hold(gate.lock);
            gate.open = true;
        }
        gate.changed.notify_all();
        ExeThreadJoin(alpha);
        ExeThreadJoin(longName);
        // Read after both joins, so the running count must be back at 0 while the started count
        // stays at 2.
        bool counted = IoPerfCounterGet(IOPERF_THREADS_STARTED) == 2 && IoPerfCounterGet(IOPERF_THREADS_RUNNING) == 0;
        _exit(reported && counted ? 0 : 3);
    });
    EXPECT_TRUE(CrashExitedWith(run, 0)) << run.status << run.errors;
    EXPECT_EQ(CrashCount(run.log, "*--> Crash <--*\r\nCheck Deadlock\r\nApp: Tv\r\n"), 2u);
    // The 20-character name is expected cut to its first 15 characters, 0123456789ABCDE, with
    // Thread directly after it.
    CrashExpectInOrder(run.log, {"*--> DllList <--*", "*--> AlphaThread 0x", "*--> Trace <--*\r\nPc:",
                                 "*--> 0123456789ABCDEThread 0x", "*--> Trace <--*\r\nPc:", "*--> Crash <--*"});
    size_t longName = run.log.find("*--> 0123456789ABCDEThread");
    EXPECT_NE(CrashHexAfter(run.log, "rip=", run.log.find("*--> AlphaThread")), 0u);
    EXPECT_NE(CrashHexAfter(run.log, "rip=", longName), 0u);
    EXPECT_EQ(run.log.find("Error Logs"), std::string::npos);
    EXPECT_EQ(run.log.find("*--> Extra <--*"), std::string::npos);
    EXPECT_EQ(run.log.find("DEADLOCKED"), std::string::npos);
}

TEST(ExeThread, WatchHookNeedsTheWatch) {
    // No watch flags are set here, so the hook must return false and write nothing.
    CrashRun run = CrashRunInChild([] { _exit(ExeTestCheckDeadlock() ? 3 : 0); });
    EXPECT_TRUE(CrashExitedWith(run, 0));
    EXPECT_EQ(run.log, "");
}

TEST(ExeFault, AccessViolationWritesAnExceptionReport) {
    for (const AccessCase& c : ACCESS_CASES) {
        SCOPED_TRACE(c.line);
        CrashRun run = CrashRunInChild([&] { TouchUnmapped(c.write); });
        EXPECT_TRUE(KilledBy(run, SIGSEGV)) << run.status;
        // With position 0, rfind can match only at the start, so a result of 0 means the log
        // begins with this text.
        EXPECT_EQ(
            run.log.rfind(std::string("*--> Crash <--*\r\nException: c0000005 SIGSEGV\r\n") + c.line + "App: Tv", 0),
            0u)
            << run.log.substr(0, 120);
        CrashExpectInOrder(run.log, {"*--> System <--*", "IpAddr: \r\n", "*--> DllList <--*", "*--> Thread 0x",
                                     "*--> Code <--*", "*--> Trace <--*", "*--> Stack <--*", "*--> Error Logs <--*"});
        // The walk starts at the faulting instruction.
        EXPECT_EQ(CrashHexAfter(run.log, "Pc:"), CrashHexAfter(run.log, "rip="));
        EXPECT_NE(run.errors.find("Crash report (Exception)"), std::string::npos) << run.errors;
    }
}

TEST(ExeFault, StackOverflowIsReportedOnTheSpareStack) {
    CrashRun run = CrashRunInChild([] {
        volatile int depth = 1;
        Recurse(&depth);
    });
    EXPECT_TRUE(KilledBy(run, SIGSEGV)) << run.status;
    EXPECT_EQ(run.log.rfind("*--> Crash <--*\r\nException: c00000fd SIGSEGV\r\nApp: Tv", 0), 0u)
        << run.log.substr(0, 120);
    EXPECT_NE(run.log.find("*--> Stack <--*"), std::string::npos);
}

TEST(ExeFault, BreakpointIsSteppedOver) {
    // Exit status 0 requires execution to get past int3 and the lambda to return.
    CrashRun run = CrashRunInChild([] { asm volatile("int3"); });
    EXPECT_TRUE(CrashExitedWith(run, 0)) << run.status;
    EXPECT_EQ(run.log, "");
}
