// Inside the network diagnostics: the texts the tests write into, child processes, the
// test thread and the dialog's behaviour apart from its window.
#pragma once

#include <cstdint>
#include <mutex>

#include "Base/Rtl/Array.h"

namespace IDiag {

constexpr uint32_t DIAG_TESTS = 6;
constexpr uint32_t DIAG_REPORT_BYTES = 65536;       // the report's first room
constexpr uint32_t DIAG_TEXT_MAX_BYTES = 16 << 20;  // what a text keeps; output past it is dropped

// Growable text several threads write into, one write at a time.
struct DiagText {
    std::mutex lock;
    Array<char> text;  // no terminator
};
void DiagTextWrite(DiagText* out, const char* bytes, uint32_t count);
void DiagTextPrintf(DiagText* out, const char* format, ...);

// --- Child processes (DiagExec.cpp) --------------------------------------------------------

// Runs argv[0] (looked up on the PATH) with the arguments, never through a shell, its
// standard input empty: writes "*--> <command line> <--*\n", then the process's output and
// error output as whole lines as they come, then "'<command line>' exit code <n>" when it
// is not 0. A readable cancelFd (-1: none) ends the process (exit code 1). Failures are
// written as "<step>() failed <errno>\n<system text>". Any thread.
void DiagExecRun(const char* const* argv, DiagText* out, int cancelFd);

// --- The test thread (DiagTests.cpp) --------------------------------------------------------

// What the test thread tells the dialog, from the "Diag" thread.
struct DiagListener {
    void (*rowState)(void* param, uint32_t test, bool done);  // "Testing..." or "Complete"
    void (*finished)(void* param, bool cancelled);            // the log is written
    void* param;
};
// The labels of the tests, in order.
const char* DiagTestLabel(uint32_t test);
// Starts the "Diag" thread: it runs the tests, writes the report to logPath and tells the
// listener (copied). One run at a time; the first thread.
void DiagTestsStart(const char16_t* logPath, const DiagListener* listener);
// Asks the running tests to stop: outstanding work is cancelled and the rest skipped.
void DiagTestsCancel();
// Cancels, waits for the thread and closes the events. Nothing when no run was started.
void DiagTestsStop();

// --- The dialog's behaviour (DiagLib.cpp) ---------------------------------------------------

enum DiagDlgMode : uint32_t {
    DIAG_DLG_RUNNING,     // button "&Cancel"
    DIAG_DLG_CANCELLING,  // button "Canceling", disabled
    DIAG_DLG_FINISHED,    // button "&View results"
    DIAG_DLG_MODES
};

// The dialog's private messages from the test thread.
enum DiagDlgMessage : uint32_t {
    DIAG_MSG_CANCELLED = 0,  // end the dialog as cancelled
    DIAG_MSG_ROW = 1,        // a = test, b = done
    DIAG_MSG_MODE = 2,       // a = the new mode
};

constexpr uint32_t DIAG_DLG_BUTTON = 2;  // the dialog's one button

struct DiagDlgState {
    uint32_t mode;
    const char* rowState[DIAG_TESTS];  // "", "Testing..." or "Complete"
    const char* buttonText;
    bool buttonDisabled;
    bool ended;
    uint32_t result;  // DIAG_RESULT_*
};

void DiagDlgInit(DiagDlgState* state);
// The button or the close box.
void DiagDlgButton(DiagDlgState* state);
// The system asks the program to quit: a run is cancelled as by the button, a finished one
// ends without opening its report.
void DiagDlgQuit(DiagDlgState* state);
void DiagDlgOnMessage(DiagDlgState* state, uint32_t message, uint32_t a, uint32_t b);

// Shows the dialog, starting the tests with logPath and stopping them when it ends; false
// when no window could be made (the tests were not started). The one function the window
// machinery replaces.
bool DiagDlgRun(const char16_t* logPath, DiagDlgState* state);

// The messages from the test thread wait here for the dialog's thread.
void DiagDlgPost(uint32_t message, uint32_t a, uint32_t b);
// The next message; false when none waits.
bool DiagDlgTake(uint32_t* message, uint32_t* a, uint32_t* b);
// A listener that posts the messages above.
DiagListener DiagDlgListener();

}  // namespace IDiag
