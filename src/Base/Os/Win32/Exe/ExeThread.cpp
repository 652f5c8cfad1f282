// Named threads, the thread list, the deadlock watch and the routing of fault signals to
// the crash report. The watch thread is not in the thread list: a deadlock report never
// pauses the thread that writes it. It runs at normal priority, the only one an
// unprivileged process may choose.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowTypes.h"

struct ExeThreadHandle {
    std::thread thread;
};

constexpr uint32_t EXE_WATCH_CHECK = 1;  // watch flag: the key chord asks for a report
constexpr uint32_t EXE_WATCH_PERIOD_MS = 5000;
// How long the shutdown waits for the named threads to end, and in what steps.
constexpr uint32_t EXE_THREAD_SHUTDOWN_MS = 10000;
constexpr uint32_t EXE_THREAD_SHUTDOWN_STEP_MS = 10;

static std::mutex s_threadListLock;
static ErrThreadEntry* s_threadList;
static std::atomic<int32_t> s_perfCounters[NUM_IOPERF_COUNTERS];

static std::atomic<uint32_t> s_watchFlags;
static std::mutex s_watchLock;
static std::condition_variable s_watchSignal;
static std::thread* s_watchThread;
static bool s_watchQuit;
static uint64_t s_watchRequests;  // events set
static uint64_t s_watchServed;    // events answered with a report

// Faults of every thread reach the crash report, from before main on.
static struct ExeInstallFilter {
    ExeInstallFilter() { ErrDumpInstallFilter(ErrUnhandledExceptionFilter); }
} s_installFilter;

static void ExeThreadListAdd(ErrThreadEntry* entry) {
    std::lock_guard<std::mutex> lock(s_threadListLock);
    ErrThreadEntry** link = &s_threadList;
    while (*link) link = &(*link)->next;
    entry->next = nullptr;
    *link = entry;
}

static void ExeThreadListRemove(ErrThreadEntry* entry) {
    std::lock_guard<std::mutex> lock(s_threadListLock);
    for (ErrThreadEntry** link = &s_threadList; *link; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            return;
        }
    }
}

// The system keeps 15 bytes of a thread's name, for debuggers and process lists.
static void ExeThreadSetSystemName(const char16_t* name) {
    char native[16 * 3];
    OsStrToAnsi(native, name, arrsize(native));
    native[15] = 0;
    pthread_setname_np(pthread_self(), native);
}

static void ExeThreadRun(ExeThread* thread) {
    ErrDumpThreadStart();
    ExeThreadSetSystemName(thread->entry.name);
    {
        std::lock_guard<std::mutex> lock(s_threadListLock);
        thread->entry.threadId = ErrDumpGetThreadId();
    }
    s_perfCounters[IOPERF_THREADS_STARTED].fetch_add(1);
    s_perfCounters[IOPERF_THREADS_RUNNING].fetch_add(1);
    thread->proc(thread);
    ExeThreadListRemove(&thread->entry);
    MemFree(thread);
    s_perfCounters[IOPERF_THREADS_RUNNING].fetch_sub(1);
    ErrDumpThreadEnd();
}

// The record joins the list before its thread runs, so the list keeps the order of
// creation; until the thread has stored its id there, a report shows it without context.
HThread ExeThreadCreate(ExeThreadProc proc, void* param, const char16_t* name) {
    ExeThread* thread = (ExeThread*)MEM_ALLOC_ZERO(sizeof(ExeThread));
    thread->proc = proc;
    thread->param = param;
    thread->lastWakeMs = 0xFFFFFFFF;
    StrCopy(thread->entry.name, name ? name : u"", arrsize(thread->entry.name));
    ExeThreadListAdd(&thread->entry);
    ExeThreadHandle* handle = new ExeThreadHandle;
    try {
        handle->thread = std::thread(ExeThreadRun, thread);
    } catch (const std::system_error& error) {
        LogMsgA(LOG_ERROR, "%s (%u)", __FILE__, (unsigned)error.code().value());
        ErrAssertFailed("_beginthreadex", __FILE__, __LINE__);
    }
    return handle;
}

void ExeThreadJoin(HThread thread) {
    if (!thread) return;
    if (thread->thread.joinable()) thread->thread.join();
    delete thread;
}

int32_t IoPerfCounterGet(uint32_t id) {
    ASSERT(id < NUM_IOPERF_COUNTERS);
    return s_perfCounters[id].load();
}

void IExe::PerfCounterAdd(uint32_t id, int32_t delta) {
    ASSERT(id < NUM_IOPERF_COUNTERS);
    s_perfCounters[id].fetch_add(delta);
}

// D, L, Alt, Shift and Ctrl held together: an unlikely chord a player presses on purpose
// when the game hangs. Read from the window system's key state, which any thread may ask.
static bool ExeWatchChordHeld() {
    static const uint32_t CHORD[] = {'D', 'L', VK_MENU, VK_SHIFT, VK_CONTROL};
    for (uint32_t vk : CHORD)
        if (!WindowGetAsyncKeyState(vk)) return false;
    return true;
}

static void ExeWatchRun() {
    ErrDumpThreadStart();
    std::unique_lock<std::mutex> lock(s_watchLock);
    for (;;) {
        uint64_t served = s_watchServed;
        s_watchSignal.wait_for(lock, std::chrono::milliseconds(EXE_WATCH_PERIOD_MS),
                               [served] { return s_watchQuit || s_watchRequests != served; });
        if (s_watchQuit) break;
        uint64_t requests = s_watchRequests;
        bool woken = requests != served;
        lock.unlock();
        {
            std::lock_guard<std::mutex> listLock(s_threadListLock);
            if (((s_watchFlags.load() & EXE_WATCH_CHECK) && ExeWatchChordHeld()) || woken)
                ErrReportDeadlock(s_threadList, nullptr);
        }
        lock.lock();
        s_watchServed = requests;
        s_watchSignal.notify_all();
    }
    lock.unlock();
    ErrDumpThreadEnd();
}

static void ExeWatchStop() {
    std::thread* watch;
    {
        std::lock_guard<std::mutex> lock(s_watchLock);
        s_watchQuit = true;
        s_watchSignal.notify_all();
        watch = s_watchThread;
    }
    if (watch && watch->joinable()) watch->join();
}

void IExe::ThreadShutdown() {
    ExeWatchStop();
    for (uint32_t waited = 0; s_perfCounters[IOPERF_THREADS_RUNNING].load() && waited < EXE_THREAD_SHUTDOWN_MS;
         waited += EXE_THREAD_SHUTDOWN_STEP_MS)
        IoSleep(EXE_THREAD_SHUTDOWN_STEP_MS);
    std::lock_guard<std::mutex> lock(s_threadListLock);
    if (!s_threadList) return;
    LogMsgA(LOG_ERROR, "Deadlock on shutdown");
    ErrReportDeadlock(s_threadList, nullptr);
}

void ExeThreadSetWatchFlags(uint32_t set, uint32_t clear) {
    uint32_t flags = s_watchFlags.load();
    while (!s_watchFlags.compare_exchange_weak(flags, (flags | set) & ~clear)) {
    }
    if (!set) return;
    std::lock_guard<std::mutex> lock(s_watchLock);
    if (s_watchThread || s_watchQuit) return;
    try {
        s_watchThread = new std::thread(ExeWatchRun);
    } catch (const std::system_error& error) {
        char text[64];
        StrPrintfA(text, arrsize(text), "_beginthreadex %#x", (unsigned)error.code().value());
        ErrAssertFailed(text, nullptr, 0);
    }
    // The watch must be gone before the process's objects are destroyed at exit.
    atexit(ExeWatchStop);
}

bool ExeTestCheckDeadlock() {
    std::unique_lock<std::mutex> lock(s_watchLock);
    if (!s_watchThread || s_watchQuit) return false;
    uint64_t request = ++s_watchRequests;
    s_watchSignal.notify_all();
    s_watchSignal.wait(lock, [request] { return s_watchServed >= request || s_watchQuit; });
    return s_watchServed >= request;
}
