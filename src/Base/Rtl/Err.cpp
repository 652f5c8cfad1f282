#include "Base/Rtl/Err.h"

#include <atomic>
#include <unistd.h>

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// Set while this thread writes a report.
static thread_local bool s_reporting;
static std::atomic<ErrAssertReportProc> s_assertReport;

static void ErrWriteStderr(const char* text, uint32_t bytes) {
    while (bytes) {
        ssize_t n = write(STDERR_FILENO, text, bytes);
        if (n <= 0) return;
        text += n;
        bytes -= (uint32_t)n;
    }
}

void ErrSetAssertReport(ErrAssertReportProc proc) { s_assertReport.store(proc); }

bool ErrReportEnter() {
    if (s_reporting) return false;
    s_reporting = true;
    return true;
}

__attribute__((noinline)) void ErrAssertFailed(const char* expression, const char* file, int line) {
    if (!ErrReportEnter()) {
        static const char NESTED[] = "Assertion failed while writing a crash report\n";
        ErrWriteStderr(NESTED, sizeof(NESTED) - 1);
        _exit(1);
    }
    if (!expression) expression = "";
    if (!file) file = __FILE__;
    char line8[1024];
    ErrWriteStderr(line8, StrPrintfA(line8, arrsize(line8), "Assertion: %s\n%s(%d)\n", expression, file, line));

    if (ErrAssertReportProc report = s_assertReport.load()) {
        // Captured here, so that the registers lie in this entry and the trace starts at
        // the failed check.
        ErrDumpContext context;
        ErrDumpCaptureCaller(&context, __builtin_return_address(0));
        report(expression, file, line, &context);
    }
    MemSkipLeakReport();
    // No exit-time clean-up: the heap, the log and static objects may be what failed.
    _exit(1);
}
