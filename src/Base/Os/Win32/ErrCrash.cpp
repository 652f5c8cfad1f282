// The three crash reports, each built from the report's sections, appended to the crash log
// and shown in the crash dialog: a failed assertion, a fault signal and a deadlock.
#include <mutex>
#include <unistd.h>

#include "Base/Os/Win32/ErrInternal.h"
#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

// The report's positions of the exception and deadlock dialogs; the report mail's subject
// carries them, and the maker's mail filters sort reports by them.
constexpr int ERR_EXCEPTION_DIALOG_LINE = 1769;
constexpr int ERR_DEADLOCK_DIALOG_LINE = 2082;

static std::mutex s_deadlockLock;

// The runtime's entry has named the failure and marked the thread as reporting; it ends the
// process when this returns.
static void ErrReportAssertion(const char* expression, const char* file, int line, const ErrDumpContext* context) {
    IErr::Report* report = IErr::ErrReportCreate();
    if (report) {
        IErr::ErrReportPrintf(report, "*--> %s <--*\r\n", "Crash");
        IErr::ErrReportPrintf(report, "%s: %s\r\n%s(%d)\r\n", "Assertion", expression, file, line);
        IErr::ErrReportWriteHeader(report, true);
        IErr::ErrReportWriteThread(report, u"", ErrDumpGetThreadId(), context, true);
        IErr::ErrReportWriteLogs(report);
        IErr::ErrReportWriteExtraSections(report);
        IErr::ErrWriteMiniDump();
        IErr::ErrReportAppendToLog(report);
    }
    IErr::ErrReportShow(report, "Assertion", file, line);
    IErr::ErrReportRelease(report);
}

void ErrReportRegister() { ErrSetAssertReport(ErrReportAssertion); }

int ErrReportException(const ErrDumpException* exception) {
    // The breakpoint's thread already stands after the instruction: stepping over it is
    // going on.
    if (exception->code == ERR_DUMP_CODE_BREAKPOINT) return ERR_DUMP_CONTINUE_EXECUTION;
    if (!ErrReportEnter()) return ERR_DUMP_EXECUTE_HANDLER;
    IErr::Report* report = IErr::ErrReportCreate();
    if (report) {
        IErr::ErrReportPrintf(report, "*--> %s <--*\r\n", "Crash");
        IErr::ErrReportPrintf(report, "%s: %08x %s\r\n", "Exception", exception->code, exception->name);
        if (exception->code == ERR_DUMP_CODE_ACCESS_VIOLATION) {
            IErr::ErrReportPrintf(report, "Memory at address %016llx could not be %s\r\n",
                                  (unsigned long long)exception->address, exception->write ? "written" : "read");
        }
        IErr::ErrReportWriteHeader(report, false);
        // A stack overflow's registers point at the exhausted stack: reading around them
        // shows nothing the Stack section does not.
        IErr::ErrReportWriteThread(report, u"", ErrDumpGetThreadId(), &exception->context,
                                   exception->code != ERR_DUMP_CODE_STACK_OVERFLOW);
        IErr::ErrReportWriteLogs(report);
        IErr::ErrReportWriteExtraSections(report);
        IErr::ErrWriteMiniDump();
        IErr::ErrReportAppendToLog(report);
    }
    IErr::ErrReportShow(report, "Exception", __FILE__, ERR_EXCEPTION_DIALOG_LINE);
    IErr::ErrReportRelease(report);
    MemSkipLeakReport();
    return ERR_DUMP_EXECUTE_HANDLER;
}

// There is no crash stub on this system (a deadlocked thread is not redirected into one),
// so no fault needs telling apart here.
int ErrUnhandledExceptionFilter(const ErrDumpException* exception) { return ErrReportException(exception); }

void ErrReportDeadlock(const ErrThreadEntry* threads, const ErrThreadEntry* deadlocked) {
    std::lock_guard<std::mutex> lock(s_deadlockLock);
    IErr::Report* report = IErr::ErrReportCreate();
    if (report) {
        IErr::ErrReportPrintf(report, "*--> %s <--*\r\n", "Crash");
        IErr::ErrReportPrintf(report, "%s\r\n", deadlocked ? "Deadlock" : "Check Deadlock");
        // Everything that may allocate or wait comes before the threads are paused: one of
        // them may hold the heap.
        IErr::ErrReportWriteHeader(report, true);
        uint32_t count = 0;
        for (const ErrThreadEntry* t = threads; t; t = t->next) ++count;
        ErrDumpPause* pause = ErrDumpPauseCreate(count);
        uint32_t index = 0;
        for (const ErrThreadEntry* t = threads; t; t = t->next) ErrDumpPauseRequest(pause, index++, t->threadId);
        index = 0;
        for (const ErrThreadEntry* t = threads; t; t = t->next) {
            if (t == deadlocked) IErr::ErrReportPrintf(report, "*--> %s <--*\r\n", "THIS ONE IS DEADLOCKED");
            IErr::ErrReportWriteThread(report, t->name, t->threadId, ErrDumpPauseWait(pause, index++), true);
        }
        IErr::ErrWriteMiniDump();
        ErrDumpPauseRelease(pause);
        IErr::ErrReportAppendToLog(report);
    }
    if (!deadlocked) {
        IErr::ErrReportRelease(report);
        return;
    }
    IErr::ErrReportShow(report, "Deadlock", __FILE__, ERR_DEADLOCK_DIALOG_LINE);
    IErr::ErrReportRelease(report);
    MemSkipLeakReport();
    // The deadlocked thread cannot be made to fault its way out here; the process ends at
    // once instead, as the fault would have ended it.
    _exit(1);
}
