// The crash dialog's texts and its entry. The entry always names the failure on standard
// error, where the report's kind and position can be seen, and then shows the dialog on a
// thread of its own: a fault report runs in a signal handler on a small stack, which the
// window system must not run on, and a dialog that cannot come up within a bound (the
// window system may need a lock the failed thread holds) is given up, so the crash path
// goes on. The environment variable TV_NO_CRASH_DIALOG (any value) turns the dialog off,
// for runs that nobody watches, such as the tests.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "Base/Os/Win32/ErrDlg.h"
#include "Base/Os/Win32/ErrReport.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Platform/Window/Window.h"

namespace {

constexpr uint32_t ERR_DIALOG_STACK_BYTES = 0x100000;
constexpr int ERR_DIALOG_SHOW_WAIT_MS = 10000;  // for the window to come up

const char* s_dialogText[IErr::ERR_DLG_TEXTS];

const char* const DEFAULT_TEXTS[IErr::ERR_DLG_TEXTS] = {
    "&Send report to Ostrelan",
    "Don't send",
    "A serious error has occurred that prevents the program from continuing to run; however, your help can help "
    "prevent this error from occurring in the future by reporting the error to Ostrelan. Please press the send "
    "button to report this error.",
    "Your assistance in tracking this error is greatly appreciated, and your email address will not be used for any "
    "purpose other than in relation to this error report.",
    "&Please enter any notes you think might be helpful to solving this problem.",
    "&Include email reply address",
    "Your error log has been sent to Ostrelan. Your help is appreciated!",
    "An error prevented your email from being sent to Ostrelan!",
    "Cancel send:%u",
    "Sho&w details >>",
};

// The dialog's thread and the failed thread meet through a pipe: one byte when the window
// is up (or could not be made), one more when the dialog has ended.
struct DialogRun {
    IErr::ErrDialogState state;
    int pipe[2];
    std::atomic<int> result;
    std::atomic<bool> shownSignalled;
};

void ErrDialogSignal(DialogRun* run) {
    char byte = 1;
    ssize_t ignored = write(run->pipe[1], &byte, 1);
    (void)ignored;
}

void ErrDialogShown(void* param) {
    DialogRun* run = (DialogRun*)param;
    if (!run->shownSignalled.exchange(true)) ErrDialogSignal(run);
}

void* ErrDialogThread(void* param) {
    DialogRun* run = (DialogRun*)param;
    // A full-screen game window would cover the dialog.
    WindowHideTopMost();
    run->result.store(IErr::ErrDlgRun(&run->state) ? run->state.result : 0);
    ErrDialogShown(run);
    ErrDialogSignal(run);
    return nullptr;
}

// Reads one byte, waiting at most timeoutMs (-1: without a bound); false when none came.
bool ErrDialogAwait(int fd, int timeoutMs) {
    pollfd entry = {fd, POLLIN, 0};
    for (;;) {
        int n = poll(&entry, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        char byte;
        return read(fd, &byte, 1) == 1;
    }
}

}  // namespace

const char* IErr::ErrDlgGetText(uint32_t index) {
    if (index >= ERR_DLG_TEXTS) return "";
    return s_dialogText[index] && s_dialogText[index][0] ? s_dialogText[index] : DEFAULT_TEXTS[index];
}

void ErrSetDialogText(unsigned index, const char* text) {
    if (index < arrsize(s_dialogText)) s_dialogText[index] = text;
}

int ErrShowCrashDialog(const char* title, const char* kind, const char* file, int line, uint32_t bufferSize,
                       const char* reportText) {
    char text[1024];
    uint32_t n = StrPrintfA(text, arrsize(text), "Crash report (%s): %s(%d)\n", kind, file, line);
    ssize_t ignored = write(STDERR_FILENO, text, n);
    (void)ignored;
    if (getenv("TV_NO_CRASH_DIALOG")) return 0;
    // One dialog per process: a failure on the dialog's own thread reports without one.
    static std::atomic<bool> s_shown;
    if (s_shown.exchange(true)) return 0;

    // Never freed: a dialog given up may still be using it when the process ends.
    static DialogRun run;
    IErr::ErrDlgInit(&run.state, title, kind, file, line, bufferSize, reportText);
    run.state.onShown = ErrDialogShown;
    run.state.onShownParam = &run;
    run.result.store(0);
    run.shownSignalled.store(false);
    if (pipe2(run.pipe, O_CLOEXEC) != 0) return 0;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, ERR_DIALOG_STACK_BYTES);
    pthread_t thread;
    bool started = pthread_create(&thread, &attr, ErrDialogThread, &run) == 0;
    pthread_attr_destroy(&attr);
    if (!started) return 0;
    pthread_detach(thread);
    if (!ErrDialogAwait(run.pipe[0], ERR_DIALOG_SHOW_WAIT_MS)) return 0;
    if (!ErrDialogAwait(run.pipe[0], -1)) return 0;
    return run.result.load();
}
