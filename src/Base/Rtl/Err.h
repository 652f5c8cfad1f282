// Fatal assertions and crash reports. Every checked condition of the program ends here when
// it fails: the failure is reported with its expression text, source file and line, and the
// process ends with exit code 1. Checks are never compiled out.
// Three failures write a crash report, a text appended to "Ostrelan.log" in the user-data
// folder: a failed assertion, a fault signal (the executive sends them here) and a deadlock
// found by the executive's watch. A report runs on the thread that failed; other threads go
// on, except in a deadlock report, which pauses the registered threads while it reads them.
#pragma once

#include <cstdint>

struct ErrDumpException;

// One registered thread as a deadlock report reads it. The executive keeps one in each
// record of a thread it started and chains them; the list ends at a null `next`.
struct ErrThreadEntry {
    ErrThreadEntry* next;
    uint32_t threadId;  // the system's thread id, also the report's thread handle
    char16_t name[16];  // terminated; longer names are cut to 15 characters
};

// Never returns. A null file stands for this module's own source file. Also writes
// "Assertion: <expression>" and "<file>(<line>)" as two lines to standard error.
[[noreturn]] void ErrAssertFailed(const char* expression, const char* file, int line);

// The exception report of a fault on the calling thread (ERR_DUMP_* results of ErrDump.h):
// a breakpoint continues without a report; anything else is reported and the process
// ends. ErrUnhandledExceptionFilter is the one the executive installs for every thread.
int ErrReportException(const ErrDumpException* exception);
int ErrUnhandledExceptionFilter(const ErrDumpException* exception);

// The deadlock report over the registered threads. With a deadlocked thread it ends the
// process with exit code 1; without one ("Check Deadlock") it only appends to the crash log
// and returns. The caller keeps the list from changing (the executive holds its thread-list
// lock). Never call it from a registered thread's signal handler.
void ErrReportDeadlock(const ErrThreadEntry* threads, const ErrThreadEntry* deadlocked);

// Adds a titled section to every later assertion and exception report. Any thread.
void ErrReportAddSection(const char* title, const char* body);

// The dump folder, first call only: a relative path lies under the executable's folder; the
// folder is created with its missing parents. No dump file is written on this system.
void ErrSetLogDir(const char16_t* path);

// The crash dialog, shown after a report is written. ErrSetDialogText sets text 0 to 9
// (indexes 10 and above are ignored; the text must outlive the process's last report);
// ErrSetReportSender the reply address offered in a mailed report. ErrShowCrashDialog
// returns the dialog's result, 0 when it cannot be shown.
void ErrSetDialogText(unsigned index, const char* text);
void ErrSetReportSender(const char16_t* address);
int ErrShowCrashDialog(const char* title, const char* kind, const char* file, int line, uint32_t bufferSize,
                       const char* reportText);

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
