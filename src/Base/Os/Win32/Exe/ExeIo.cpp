// The front end of the engine: every public call goes through the operation table, which
// the engine fills at start-up. The at-exit shutdown is registered by the first user.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <mutex>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeSockInternal.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

constexpr uint32_t EXE_IO_SHUTDOWN_TIMEOUT = 0xFFFFFFFF;  // no limit

static ExeApi s_api;

static std::mutex s_startLock;  // held while the engine initialises
static std::atomic<uint32_t> s_atExit{1};
static std::atomic<bool> s_shutDown;
static thread_local uint32_t s_tlsFailWaitCall;

void IExe::ApiFill(void (*fill)(ExeApi* api)) { fill(&s_api); }

// The program chooses its engine at start-up; a front-end call before that is a fault of the
// program's start, not of the caller.
const ExeApi& IExe::Api() {
    ASSERT_TEXT(s_api.initialize, "s_api.initialize");
    return s_api;
}

void IExe::SetFailWaitCall(uint32_t value) { s_tlsFailWaitCall = value; }

void IExe::AssertCanWait() {
    if (s_tlsFailWaitCall) ErrAssertFailed("AssertCanWait", __FILE__, __LINE__);
}

static void ExeIoShutdownAtExit() { ExeIoShutdown(); }

void IExe::RegisterAtExit() {
    if (s_atExit.exchange(0)) atexit(ExeIoShutdownAtExit);
}

void ExeIoStart() {
    IExe::RegisterAtExit();
    std::lock_guard<std::mutex> hold(s_startLock);
    IExe::Api().initialize();
}

void ExeIoShutdown() {
    if (s_shutDown.exchange(true)) return;
    IExe::Api().shutdown(EXE_IO_SHUTDOWN_TIMEOUT);
    ExeTimerShutdown(EXE_IO_SHUTDOWN_TIMEOUT);
    IExe::LookupShutdown();
    IExe::ThreadShutdown();
}

void IoQuit() { IExe::Api().quit(); }

void IoWaitForQuit() { IExe::Api().waitForQuit(); }

void IoSleep(uint32_t ms) { IExe::Api().sleep(ms); }

void ExeFatalError(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    StrPrintfVA(text, arrsize(text), format, args);
    va_end(args);
    ErrAssertFailed(text, nullptr, 0);
}

uint32_t ExeIoErrorFromWin32() {
    int error = errno;
    switch (error) {
        case 0: return IO_ERROR_NONE;
        case ENOENT: return IO_ERROR_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN: return IO_ERROR_PATH;
        case EACCES:
        case EPERM:
        case EEXIST:
        case EISDIR:
        case EROFS: return IO_ERROR_ACCESS;
        case EWOULDBLOCK: return IO_ERROR_SHARING;  // the lock standing in for sharing modes is held
        default: LogMsgA(LOG_PERF, "Unexpected Win32 error [%#x]", (unsigned)error); return IO_ERROR_PATH;
    }
}
