// The crash report's writer, shared by the report entries (Err.cpp) and tests. A report is
// built in one block from the system's virtual memory, never from the heap, which may be
// what failed; its writers take no lock unless their comment says so.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Err.h"

struct ErrDumpContext;

namespace IErr {

constexpr uint32_t REPORT_TEXT_BYTES = 0x80000;  // the report's fixed room: text beyond it is cut
constexpr uint32_t LOG_RING = 4;                 // "Error Logs" skips repeats of the last four lines
constexpr uint32_t LOG_TEXT_CHARS = 1024;        // the log's longest message

struct Report {
    uint32_t used;  // bytes of text
    char16_t logPath[PATH_MAX_CHARS];
    uint32_t logRingFilled;
    uint32_t logRingNext;
    char16_t logRing[LOG_RING][LOG_TEXT_CHARS];
    char text[REPORT_TEXT_BYTES + 1];
};

// A new, empty report with its crash-log path; null when the system grants no memory.
// Any thread; not in a signal handler when no user-data folder was set (it may create one).
Report* ErrReportCreate();
void ErrReportRelease(Report* report);  // null does nothing

// Appends formatted text (the string module's formats), cut at the report's end. A line
// feed that does not follow a carriage return becomes a space.
void ErrReportPrintf(Report* report, const char* format, ...);

// The header, "System" and "DllList". Host addresses are looked up only when
// lookUpAddresses: the lookup allocates and may wait, so a fault report leaves them empty.
void ErrReportWriteHeader(Report* report, bool lookUpAddresses);
// One thread's part: title, registers, register memory when asked, "Code", "Trace",
// "Stack". A null context (a thread that did not pause) gives the title alone.
void ErrReportWriteThread(Report* report, const char16_t* name, uint32_t handle, const ErrDumpContext* context,
                          bool registerMemory);
// "Error Logs": the retained log messages, each through ErrReportWriteLogMessage.
void ErrReportWriteLogs(Report* report);
// The one way a log message enters a report: skipped when its text equals one of the last
// four written, else written as "(severity) text".
void ErrReportWriteLogMessage(Report* report, uint32_t severity, const char16_t* text);
// The sections added with ErrReportAddSection, as far as room remains; skipped when another
// thread is adding one at this moment.
void ErrReportWriteExtraSections(Report* report);
void ErrWriteMiniDump();
// Appends the text to the crash log; silent on failure.
void ErrReportAppendToLog(Report* report);
// The crash dialog over the report (an empty text when there is none).
void ErrReportShow(const Report* report, const char* kind, const char* file, int line);

}  // namespace IErr
