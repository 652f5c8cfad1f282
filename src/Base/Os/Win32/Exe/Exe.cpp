#include "Base/Os/Win32/Exe/Exe.h"

#include <condition_variable>
#include <mutex>

// The quit event and the running flag; the worker pool comes with the completion-port
// engine.

static std::mutex s_quitLock;
static std::condition_variable s_quitSignal;
static bool s_quit;
static bool s_running;

int ExeMain(ExeProgramProc start, ExeProgramProc end) {
    start();
    IoWaitForQuit();
    end();
    return 0;
}

void ExeIoStart() {
    std::lock_guard<std::mutex> lock(s_quitLock);
    s_running = true;
}

void IoQuit() {
    std::lock_guard<std::mutex> lock(s_quitLock);
    s_quit = true;
    s_quitSignal.notify_all();
}

void IoWaitForQuit() {
    std::unique_lock<std::mutex> lock(s_quitLock);
    if (!s_running) return;
    s_quitSignal.wait(lock, [] { return s_quit; });
}
