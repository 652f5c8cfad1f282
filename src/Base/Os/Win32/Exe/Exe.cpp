#include "Base/Os/Win32/Exe/Exe.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "Platform/Window/Window.h"

// The process main function and the signal thread. SIGINT and SIGTERM are blocked before
// any thread of the program exists, so every thread inherits the block and only the signal
// thread ever takes them, synchronously, where it may call into the program.

static ExeProgramProc s_quitRequest;
static std::atomic<bool> s_signalStop;
static std::atomic<int> s_exitCode;

void ExeSetExitCode(int code) { s_exitCode.store(code); }

static void ExeSignalSet(sigset_t* set) {
    sigemptyset(set);
    sigaddset(set, SIGINT);
    sigaddset(set, SIGTERM);
}

static void ExeSignalRun() {
    pthread_setname_np(pthread_self(), "ExeSignal");
    sigset_t set;
    ExeSignalSet(&set);
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal)) continue;
        if (s_signalStop.load()) return;
        // Repeating the request is harmless, and a signal often comes twice (to the
        // process and to its group).
        if (s_quitRequest) s_quitRequest();
    }
}

int ExeMain(ExeProgramProc start, ExeProgramProc end, ExeProgramProc quitRequest) {
    sigset_t set;
    ExeSignalSet(&set);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A write to a connection whose other end has gone (the X server's socket when the
    // display goes away, a sound server's) fails with EPIPE, as it does on Windows, instead
    // of ending the program with SIGPIPE; every thread inherits the block.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    s_quitRequest = quitRequest;
    // Losing the display is, like a signal, the outside world ending the program.
    WindowSetDisplayLostProc(quitRequest);
    std::thread signalThread(ExeSignalRun);

    start();
    IoWaitForQuit();
    end();

    s_signalStop.store(true);
    pthread_kill(signalThread.native_handle(), SIGTERM);
    signalThread.join();
    // The executive's threads end here, not in its exit handler: handlers registered after
    // it run before it, and a library started on one of its threads tears down in its own
    // handler the bookkeeping that frees each thread's state when the thread ends
    // (OpenSSL's error state of the worker that started libcurl would be lost).
    ExeIoShutdown();
    return s_exitCode.load();
}
