#include "Base/Os/Win32/Exe/Exe.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// The quit event and the running flag; the worker pool and the watch thread come with the
// completion-port engine.

static std::mutex s_quitLock;
static std::condition_variable s_quitSignal;
static bool s_quit;
static bool s_running;
static std::atomic<uint32_t> s_watchFlags;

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

void ExeThreadSetWatchFlags(uint32_t set, uint32_t clear) {
    uint32_t flags = s_watchFlags.load();
    while (!s_watchFlags.compare_exchange_weak(flags, (flags | set) & ~clear)) {
    }
}
