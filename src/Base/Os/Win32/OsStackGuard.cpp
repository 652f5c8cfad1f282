#include "Base/Os/Win32/OsStackGuard.h"

#include <pthread.h>
#include <unistd.h>

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"

namespace {

// The guard a re-armed stack must be able to hold below the current page.
constexpr uintptr_t GUARD_PAGES = 2;

}  // namespace

bool OsResetStackGuard(uint32_t exceptionCode) {
    if (exceptionCode != ERR_DUMP_CODE_STACK_OVERFLOW) return false;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void* stackLow = nullptr;
    size_t stackBytes = 0;
    int got = pthread_attr_getstack(&attr, &stackLow, &stackBytes);
    pthread_attr_destroy(&attr);
    if (got != 0) return false;

    uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    uintptr_t here = (uintptr_t)__builtin_frame_address(0) & ~(page - 1);
    uintptr_t base = (uintptr_t)stackLow;
    uintptr_t guardBytes = GUARD_PAGES * page;
    // The guard would end at the page holding the stack pointer and must start at least
    // one page above the stack's lowest address.
    return here >= base + page + guardBytes;
}
