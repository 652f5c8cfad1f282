/*
 * Crashes child processes on purpose and compares what they leave behind with exact text.
 * CrashRunInChild runs a lambda that fails an assertion or reports a deadlock and hands back the
 * exit status, the error output (`run.errors`) and the written report (`run.log`); the checks then
 * run in the parent. The log ring test works differently: it fills IErr::Report objects by hand
 * inside a child and reads their text. Report lines end in \r\n while the error output uses \n, so
 * the same text is spelled differently for the two.
 */
#include "Base/Os/Win32/ErrReport.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Base/Os/Win32/ErrInternal.h"
#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"
#include "support/CrashRun.h"
#include "support/InChild.h"

namespace {

// The failing check of the assertion tests; its line is the report's.
__attribute__((noinline)) void FailOneIsTwo(int one) { ASSERT(one == 2); }
constexpr int FAILING_LINE = __LINE__ - 1;

struct LineFeedCase {
    const char* expression;
    const char* written;
};
// A line feed without a carriage return directly before it becomes one space, while \r\n pairs and
// lone \r stay. "\n\na" therefore shows three spaces after the colon, the report's own and two
// converted ones; in "a\r\n\nb" just the second line feed is bare.
constexpr LineFeedCase LINE_FEED_CASES[] = {
    {"a\nb", "Assertion: a b\r\n"},         {"a\r\nb", "Assertion: a\r\nb\r\n"}, {"\n\na", "Assertion:   a\r\n"},
    {"a\r\n\nb", "Assertion: a\r\n b\r\n"}, {"a\rb", "Assertion: a\rb\r\n"},
};

// Each character is one log message; `written` lists the messages the report keeps.
struct LogRingCase {
    const char* messages;
    const char* written;
};
// In the last row "e" displaces "a", so the second "a" is written again and displaces "b", which
// makes the final "b" new as well.
constexpr LogRingCase LOG_RING_CASES[] = {
    {"aaaaa", "a"},         {"abcdea", "abcdea"},  // four different ones pushed "a" out of the ring
    {"abcda", "abcd"},                             // three were not enough
    {"ababc", "abc"},       {"abcdeb", "abcde"},   // "e" took the oldest place, "a"'s, so "b" is still known
    {"abcdeab", "abcdeab"},
};

// C++ offers no way to ask for a function's size, so 0x2000 bytes is a fixed upper limit. The
// first byte itself is excluded: an address captured while the function runs, or a return address
// into it, lies past its entry.
bool PcLiesIn(uint64_t pc, const void* function) {
    uint64_t start = (uint64_t)function;
    return pc > start && pc < start + 0x2000;
}

}  // namespace

TEST(ErrReport, AssertionWritesEverySectionInOrder) {
    CrashRun run = CrashRunInChild([] {
        ErrReportAddSection("Graphics Device", "adapter 1");
        FailOneIsTwo(1);
    });
    EXPECT_TRUE(CrashExitedWith(run, 1));
    // FAILING_LINE is computed as the line directly above its own definition, so nothing may be
    // inserted between FailOneIsTwo and that constant, or this position stops matching the report.
    std::string position = std::string(__FILE__) + "(" + std::to_string(FAILING_LINE) + ")";
    EXPECT_NE(run.errors.find("Assertion: one == 2\n" + position + "\n"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("Crash report (Assertion): " + position), std::string::npos) << run.errors;

    const std::string& log = run.log;
    // rfind with start position 0 can match at index 0 alone, which makes this a prefix test.
    EXPECT_EQ(log.rfind("*--> Crash <--*\r\nAssertion: one == 2\r\n" + position + "\r\nApp: Tv\r\nBaseAddr: ", 0), 0u)
        << log.substr(0, 200);
    // The pieces stop short of values that differ between runs, such as names, addresses and
    // register contents.
    CrashExpectInOrder(
        log, {"ProgramId: 1\r\nBuild: 38092\r\nWhen: ", "\r\nFlags: 0\r\nDumpFile: none\r\n\r\n",
              "*--> System <--*\r\nName: ", "\r\nIpAddr: ", "\r\nProcessors: ", "\r\nOSVersion: ", " (64 bit)\r\n\r\n",
              "*--> DllList <--*\r\n", "*--> Thread 0x", "rax=", "rip=", "r8=", "cs=", "*--> Code <--*\r\n",
              "*--> Trace <--*\r\nPc:", "*--> Stack <--*\r\n", "*--> Error Logs <--*\r\n",
              "*--> Graphics Device <--*\r\nadapter 1\r\n"});
    char exe[4096];
    ASSERT_TRUE(ErrDumpGetExePath(exe, sizeof(exe)));
    EXPECT_NE(log.find(std::string(" - ") + exe + "\r\n"), std::string::npos);

    // The registers point into the assertion entry and the trace starts at the failed check.
    EXPECT_TRUE(PcLiesIn(CrashHexAfter(log, "rip="), (const void*)ErrAssertFailed));
    size_t trace = log.find("*--> Trace <--*");
    // Passing the heading's position makes the "Pc:" that is read the trace's first entry.
    // FailOneIsTwo is noinline so that its frame stays a separate function to recognise.
    EXPECT_TRUE(PcLiesIn(CrashHexAfter(log, "Pc:", trace), (const void*)FailOneIsTwo));
    EXPECT_GE(CrashCount(log, "\r\nPc:"), 2u);
}

TEST(ErrReport, BareLineFeedBecomesSpace) {
    for (const LineFeedCase& c : LINE_FEED_CASES) {
        SCOPED_TRACE(c.expression);
        CrashRun run = CrashRunInChild([&] { ErrAssertFailed(c.expression, "LineFeed.cpp", 9); });
        EXPECT_TRUE(CrashExitedWith(run, 1));
        EXPECT_EQ(run.log.rfind(std::string("*--> Crash <--*\r\n") + c.written + "LineFeed.cpp(9)\r\nApp: ", 0), 0u)
            << run.log.substr(0, 80);
    }
}

TEST(ErrReport, LongReportIsCutAtItsBufferAndStillWritten) {
    CrashRun run = CrashRunInChild([] {
        // 600000 characters have to exceed REPORT_TEXT_BYTES; if the buffer outgrows them, the
        // size check below fails and this number must grow too.
        ErrReportAddSection("Big", std::string(600000, 'x').c_str());
        ErrAssertFailed("big", "Big.cpp", 1);
    });
    EXPECT_TRUE(CrashExitedWith(run, 1));
    EXPECT_EQ(run.log.size(), IErr::REPORT_TEXT_BYTES);
    EXPECT_EQ(run.log.rfind("*--> Crash <--*\r\nAssertion: big\r\n", 0), 0u);
    EXPECT_EQ(run.log.substr(run.log.size() - 4), "xxxx");
    EXPECT_NE(run.errors.find("Crash report (Assertion): Big.cpp(1)"), std::string::npos) << run.errors;
}

TEST(ErrReport, NullFileNamesTheModulesOwnSource) {
    CrashRun run = CrashRunInChild([] { ErrAssertFailed("x", nullptr, 5); });
    EXPECT_TRUE(CrashExitedWith(run, 1));
    size_t start = run.log.find("Assertion: x\r\n");
    ASSERT_NE(start, std::string::npos);
    // 14 is the length of "Assertion: x\r\n", which puts `start` on the position line.
    start += 14;
    std::string file = run.log.substr(start, run.log.find("\r\n", start) - start);
    EXPECT_TRUE(file.ends_with("/Base/Rtl/Err.cpp(5)")) << file;
}

// In a child: a report takes the user-data folder, which is fixed once per process.
TEST(ErrReport, RepeatedLogMessagesAreWrittenOnce) {
    EXPECT_IN_CHILD({
        for (const LogRingCase& c : LOG_RING_CASES) {
            SCOPED_TRACE(c.messages);
            IErr::Report* report = IErr::ErrReportCreate();
            ASSERT_NE(report, nullptr);
            for (const char* m = c.messages; *m; ++m) {
                // One character plus the terminator makes a message, and its severity 2 comes back
                // as the "(2) " in the wanted text.
                char16_t text[2] = {(char16_t)*m, 0};
                IErr::ErrReportWriteLogMessage(report, 2, text);
            }
            std::string want;
            for (const char* w = c.written; *w; ++w) want += std::string("(2) ") + *w + "\r\n";
            EXPECT_EQ(std::string(report->text, report->used), want);
            IErr::ErrReportRelease(report);
        }
    });
}

TEST(ErrReport, RealAssertionCarriesTheRetainedLogOnce) {
    CrashRun run = CrashRunInChild([] {
        LogQueue* startReader = LogQueueCreate(0);  // as the program start keeps one
        LogMsgA(LOG_ERROR, "disk %s", "full");
        LogMsgA(LOG_PERF, "slow");
        LogMsgA(LOG_ERROR, "disk %s", "full");
        LogMsgA(LOG_DEBUG, "last");
        ErrAssertFailed("broken", "Here.cpp", 3);
        LogQueueDestroy(startReader);
    });
    EXPECT_TRUE(CrashExitedWith(run, 1));
    size_t logs = run.log.find("*--> Error Logs <--*\r\n");
    ASSERT_NE(logs, std::string::npos) << run.log;
    // Cuts the section from its heading through the first blank line. The expected text has 59
    // characters, so the limit of 90 leaves it whole while keeping a longer section from flooding
    // the output.
    EXPECT_EQ(run.log.substr(logs, 90).substr(0, run.log.substr(logs).find("\r\n\r\n") + 4),
              "*--> Error Logs <--*\r\n(2) disk full\r\n(1) slow\r\n(0) last\r\n\r\n");
}

TEST(ErrReport, DeadlockedThreadIsMarkedAndEndsTheProcess) {
    CrashRun run = CrashRunInChild([] {
        std::mutex lock;
        std::condition_variable started;
        uint32_t stuckId = 0;
        std::thread stuck([&] {
            {
                // The inner block gives the lock back before the endless pause; otherwise the main
                // thread could not return from its wait.
                std::lock_guard<std::mutex> hold(lock);
                stuckId = ErrDumpGetThreadId();
            }
            started.notify_all();
            for (;;) pause();
        });
        {
            std::unique_lock<std::mutex> hold(lock);
            started.wait(hold, [&] { return stuckId != 0; });
        }
        // The list is linked by hand from main to stuck and ends in null. The names come back in
        // the headings as MainThread and StuckThread.
        ErrThreadEntry stuckEntry = {nullptr, stuckId, u"Stuck"};
        ErrThreadEntry mainEntry = {&stuckEntry, ErrDumpGetThreadId(), u"Main"};
        // Added just to show that a deadlock report leaves extra sections out, unlike an
        // assertion's.
        ErrReportAddSection("Extra", "body");
        ErrReportDeadlock(&mainEntry, &stuckEntry);
    });
    EXPECT_TRUE(CrashExitedWith(run, 1)) << run.status << run.errors;
    EXPECT_EQ(run.log.rfind("*--> Crash <--*\r\nDeadlock\r\nApp: Tv\r\n", 0), 0u) << run.log.substr(0, 80);
    CrashExpectInOrder(run.log, {"*--> DllList <--*", "*--> MainThread 0x", "*--> Trace <--*\r\nPc:",
                                 "*--> THIS ONE IS DEADLOCKED <--*\r\n*--> StuckThread 0x", "*--> Trace <--*\r\nPc:"});
    size_t stuck = run.log.find("*--> StuckThread");
    EXPECT_NE(CrashHexAfter(run.log, "rip=", stuck), 0u);
    EXPECT_EQ(run.log.find("Error Logs"), std::string::npos);
    EXPECT_EQ(run.log.find("*--> Extra <--*"), std::string::npos);
    EXPECT_NE(run.errors.find("Crash report (Deadlock)"), std::string::npos) << run.errors;
}
