// The network diagnostics mode: in place of the game, six tests of the machine's network
// run on a thread of their own under a small dialog; everything they print is collected
// into one report, written to the log and offered for viewing. Without a screen the tests
// run to their end and the log is written all the same. The first thread.
#pragma once

#include <cstdint>

// Dialog results.
constexpr uint32_t DIAG_RESULT_NONE = 0;       // no dialog was shown
constexpr uint32_t DIAG_RESULT_VIEW = 1;       // "View results": the log was opened
constexpr uint32_t DIAG_RESULT_CANCELLED = 2;  // cancelled before the end

// Runs the diagnostics, writing the report to logPath (replacing it); returns the dialog's
// result. Opens the log with the user's viewer when the user asks to see it.
uint32_t DiagRun(const char16_t* logPath);
// "NetworkDiag.log"
const char16_t* DiagGetLogName();
