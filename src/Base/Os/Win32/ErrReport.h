// Crash reports and the crash dialog. Three failures write a report, a text appended to
// "Ostrelan.log" in the user-data folder: a failed assertion (the runtime's entry calls the
// report ErrReportRegister gives it), a fault signal (the executive sends them here) and a
// deadlock found by the executive's watch. A report runs on the thread that failed; other
// threads go on, except in a deadlock report, which pauses the registered threads while it
// reads them. After the report the crash dialog offers to mail it.
#pragma once

#include <cstdint>

struct ErrDumpException;

// Gives the runtime's assertion entry its crash report. Call at start-up on the first
// thread, before other threads may fail; a second call changes nothing.
void ErrReportRegister();

// One registered thread as a deadlock report reads it. The executive keeps one in each
// record of a thread it started and chains them; the list ends at a null `next`.
struct ErrThreadEntry {
    ErrThreadEntry* next;
    uint32_t threadId;  // the system's thread id, also the report's thread handle
    char16_t name[16];  // terminated; longer names are cut to 15 characters
};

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
