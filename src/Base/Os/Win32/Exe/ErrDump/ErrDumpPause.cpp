// Pausing threads for a deadlock report. The reporting thread queues SIGURG with the address
// of the thread's place; the thread's handler records its registers and stack walk there,
// says so, and waits on a futex until the pause is released. SIGURG is ignored by default
// and raised by nothing else the program uses, so a stray one does no harm.
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <linux/futex.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"
#include "Base/Os/Win32/Exe/ErrDump/ErrDumpInternal.h"

namespace {

constexpr int PAUSE_SIGNAL = SIGURG;
constexpr uint32_t PAUSE_WAIT_MS = 2000;    // a thread that has not paused by then is reported without context
constexpr uint32_t RELEASE_WAIT_MS = 1000;  // handlers still running by then keep the pause's memory

// Place states. A handler only moves REQUESTED on and CAPTURING to PAUSED, so a release
// that comes first leaves it nothing to wait for.
enum : uint32_t { PLACE_IDLE, PLACE_REQUESTED, PLACE_CAPTURING, PLACE_PAUSED, PLACE_RESUMED };

struct Place {
    uint32_t state;  // futex word
    ErrDumpContext context;
};

}  // namespace

struct ErrDumpPause {
    size_t bytes;
    uint32_t count;
    uint64_t deadlineMs;  // of the waits, fixed by the first one
    // `count` places follow.
};
static_assert(sizeof(ErrDumpPause) % alignof(Place) == 0, "places follow the header unpadded");

namespace {

// The places a handler may write to: only those of the pause in progress.
std::atomic<uintptr_t> s_activeBegin;
std::atomic<uintptr_t> s_activeEnd;
std::atomic<uint32_t> s_handlersRunning;
std::atomic<bool> s_handlerInstalled;

uint64_t ErrDumpNowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000 + (uint64_t)now.tv_nsec / 1000000;
}

uint32_t ErrDumpLoad(const uint32_t* word) { return __atomic_load_n(word, __ATOMIC_SEQ_CST); }

void ErrDumpFutexWait(uint32_t* word, uint32_t expected, const timespec* timeout) {
    syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void ErrDumpFutexWake(uint32_t* word) { syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0); }

Place* ErrDumpPlaces(ErrDumpPause* pause) { return (Place*)(pause + 1); }

bool ErrDumpIsActivePlace(uintptr_t address) {
    uintptr_t begin = s_activeBegin.load();
    uintptr_t end = s_activeEnd.load();
    return begin && address >= begin && address < end && (address - begin) % sizeof(Place) == 0;
}

void ErrDumpOnPause(int, siginfo_t* info, void* ucontext) {
    // Only the pause's own requests count: a SIGURG from the kernel or from another process
    // carries no place.
    if (info->si_code != SI_QUEUE || info->si_pid != getpid()) return;
    int savedErrno = errno;
    s_handlersRunning.fetch_add(1);
    Place* place = (Place*)info->si_value.sival_ptr;
    uint32_t expected = PLACE_REQUESTED;
    if (ErrDumpIsActivePlace((uintptr_t)place) &&
        __atomic_compare_exchange_n(&place->state, &expected, PLACE_CAPTURING, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST)) {
        IErrDump::ErrDumpContextFromSignal(&place->context, ucontext);
        IErrDump::ErrDumpWalk(&place->context, place->context.regs[ERR_DUMP_REG_RIP]);
        expected = PLACE_CAPTURING;
        if (__atomic_compare_exchange_n(&place->state, &expected, PLACE_PAUSED, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST)) {
            ErrDumpFutexWake(&place->state);
            while (ErrDumpLoad(&place->state) == PLACE_PAUSED) ErrDumpFutexWait(&place->state, PLACE_PAUSED, nullptr);
        }
    }
    s_handlersRunning.fetch_sub(1);
    errno = savedErrno;
}

void ErrDumpInstallPauseHandler() {
    if (s_handlerInstalled.exchange(true)) return;
    struct sigaction action = {};
    action.sa_sigaction = ErrDumpOnPause;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(PAUSE_SIGNAL, &action, nullptr);
}

}  // namespace

ErrDumpPause* ErrDumpPauseCreate(uint32_t count) {
    ErrDumpInstallPauseHandler();
    size_t bytes = sizeof(ErrDumpPause) + (size_t)count * sizeof(Place);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    ErrDumpPause* pause = (ErrDumpPause*)block;  // the mapping comes zeroed: every place idle
    pause->bytes = bytes;
    pause->count = count;
    s_activeBegin.store((uintptr_t)ErrDumpPlaces(pause));
    s_activeEnd.store((uintptr_t)(ErrDumpPlaces(pause) + count));
    return pause;
}

void ErrDumpPauseRequest(ErrDumpPause* pause, uint32_t index, uint32_t threadId) {
    if (!pause || index >= pause->count) return;
    Place* place = &ErrDumpPlaces(pause)[index];
    if (threadId == ErrDumpGetThreadId()) {
        ErrDumpCaptureCaller(&place->context, __builtin_return_address(0));
        __atomic_store_n(&place->state, PLACE_PAUSED, __ATOMIC_SEQ_CST);
        return;
    }
    __atomic_store_n(&place->state, PLACE_REQUESTED, __ATOMIC_SEQ_CST);
    siginfo_t info = {};
    info.si_signo = PAUSE_SIGNAL;
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_value.sival_ptr = place;
    if (syscall(SYS_rt_tgsigqueueinfo, getpid(), (pid_t)threadId, PAUSE_SIGNAL, &info) != 0)
        __atomic_store_n(&place->state, PLACE_IDLE, __ATOMIC_SEQ_CST);
}

const ErrDumpContext* ErrDumpPauseWait(ErrDumpPause* pause, uint32_t index) {
    if (!pause || index >= pause->count) return nullptr;
    if (!pause->deadlineMs) pause->deadlineMs = ErrDumpNowMs() + PAUSE_WAIT_MS;
    Place* place = &ErrDumpPlaces(pause)[index];
    for (;;) {
        uint32_t state = ErrDumpLoad(&place->state);
        if (state == PLACE_PAUSED) return &place->context;
        if (state == PLACE_IDLE) return nullptr;
        uint64_t now = ErrDumpNowMs();
        if (now >= pause->deadlineMs) return nullptr;
        uint64_t left = pause->deadlineMs - now;
        timespec timeout = {(time_t)(left / 1000), (long)(left % 1000) * 1000000};
        ErrDumpFutexWait(&place->state, state, &timeout);
    }
}

void ErrDumpPauseRelease(ErrDumpPause* pause) {
    if (!pause) return;
    // Closing the pause before waking its places: a handler that starts after this writes
    // nothing, and one already running is counted in s_handlersRunning.
    s_activeBegin.store(0);
    s_activeEnd.store(0);
    for (uint32_t i = 0; i < pause->count; ++i) {
        Place* place = &ErrDumpPlaces(pause)[i];
        if (__atomic_exchange_n(&place->state, PLACE_RESUMED, __ATOMIC_SEQ_CST) != PLACE_IDLE)
            ErrDumpFutexWake(&place->state);
    }
    uint64_t deadline = ErrDumpNowMs() + RELEASE_WAIT_MS;
    while (s_handlersRunning.load()) {
        if (ErrDumpNowMs() >= deadline) return;  // a late handler may still write: keep the memory
        sched_yield();
    }
    munmap(pause, pause->bytes);
}
