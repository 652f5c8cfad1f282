// Fatal assertions. Every checked condition of the program ends here when it fails: the
// failure is named on standard error with its expression text, source file and line, a
// crash report is written when one is registered, and the process ends with exit code 1.
// Checks are never compiled out.
// The report reads the system (its folders, processors, modules), so the OS layer writes it
// (Base/Os/Win32/ErrReport.h) and registers it here at start-up; the runtime stays below
// the layers it would have to call.
#pragma once

#include <cstdint>

struct ErrDumpContext;

// Never returns. A null file stands for this module's own source file. Writes
// "Assertion: <expression>" and "<file>(<line>)" as two lines to standard error, then runs
// the registered report.
[[noreturn]] void ErrAssertFailed(const char* expression, const char* file, int line);

// The crash report of a failed assertion: `context` holds the registers of the assertion
// entry and the stack walk from the failed check outwards. It runs on the failing thread,
// which ends when it returns. Null (the start) writes no report. Set on the first thread,
// before other threads may fail.
typedef void (*ErrAssertReportProc)(const char* expression, const char* file, int line, const ErrDumpContext* context);
void ErrSetAssertReport(ErrAssertReportProc proc);

// Marks the calling thread as writing a crash report. False when it already is: a failure
// inside a report then ends the process instead of starting a report within a report.
bool ErrReportEnter();

// The condition's own text is the message, so keep it spelled as the report should read.
#define ASSERT(cond)                                             \
    do {                                                         \
        if (!(cond)) ErrAssertFailed(#cond, __FILE__, __LINE__); \
    } while (0)

// For a message that is not the condition's text.
#define ASSERT_TEXT(cond, text)                                 \
    do {                                                        \
        if (!(cond)) ErrAssertFailed(text, __FILE__, __LINE__); \
    } while (0)

// The default branch of a switch that must match one of its cases.
#define FATAL_SWITCH(var) ErrAssertFailed("No valid case for switch variable '" #var "'", __FILE__, __LINE__)

#define arrsize(a) (sizeof(a) / sizeof((a)[0]))
