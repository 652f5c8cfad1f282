// The metered section under the library's semaphores: a counting semaphore whose state is
// five words in a shared block (initialised flag, spin lock, waiting threads, available and
// maximum counts) and whose waiters sleep on an event. A named section lives in POSIX
// shared memory, so that processes opening the same name share it; the event is a futex
// word in the same block, after the state, counting the wake-ups owed to waiters. An
// unnamed section keeps both in its own object.
#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"

namespace IMixer {

namespace {

// The shared block. The initialised flag is set last: an opener waits for it.
struct OsMeteredState {
    std::atomic<uint32_t> m_initialised;
    std::atomic<uint32_t> m_spin;
    std::atomic<int32_t> m_waiting;
    std::atomic<int32_t> m_available;
    std::atomic<int32_t> m_maximum;
    std::atomic<uint32_t> m_event;  // wake-ups owed to waiters
    std::atomic<uint32_t> m_users;  // processes' sections on a named block; the last unlinks it
};
static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free);

constexpr uint32_t OS_METERED_NAME_MAX = 128;
constexpr int32_t OS_SEMAPHORE_MAXIMUM = 65535;

uint64_t OsMeteredNowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

// Waits while the word is `expected`, at most `timeoutNs` (UINT64_MAX: no limit). Shared
// blocks wake across processes; an object's own block stays private to the process.
void OsFutexWait(std::atomic<uint32_t>* word, uint32_t expected, uint64_t timeoutNs, bool shared) {
    timespec t = {(time_t)(timeoutNs / 1000000000u), (long)(timeoutNs % 1000000000u)};
    syscall(SYS_futex, (uint32_t*)word, shared ? FUTEX_WAIT : FUTEX_WAIT_PRIVATE, expected,
            timeoutNs == UINT64_MAX ? nullptr : &t, nullptr, 0);
}

void OsFutexWake(std::atomic<uint32_t>* word, int32_t count, bool shared) {
    syscall(SYS_futex, (uint32_t*)word, shared ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

}  // namespace

struct OsSemaphore {
    OsMeteredState* m_state;
    bool m_shared;
    char m_name[OS_METERED_NAME_MAX + 2];  // "/" + the caller's name, slashes made '_'
    OsMeteredState m_own;                  // an unnamed section's block
};

namespace {

// The spin lock over the state: taken by exchanging 1 in, with a millisecond's sleep
// between tries, since it is only ever held for a few instructions.
void OsMeteredLock(OsMeteredState* s) {
    while (s->m_spin.exchange(1, std::memory_order_acquire) != 0) OsSleep(1);
}

void OsMeteredUnlock(OsMeteredState* s) { s->m_spin.store(0, std::memory_order_release); }

// Takes one owed wake-up when there is one.
bool OsMeteredTakeWake(OsMeteredState* s) {
    uint32_t owed = s->m_event.load(std::memory_order_acquire);
    while (owed > 0)
        if (s->m_event.compare_exchange_weak(owed, owed - 1, std::memory_order_acq_rel)) return true;
    return false;
}

// Opens or creates the shared block of a named section; false when it cannot be had.
bool OsMeteredOpenShared(OsSemaphore* m, int32_t initial, int32_t maximum) {
    bool created = true;
    int fd = shm_open(m->m_name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = shm_open(m->m_name, O_RDWR, 0600);
    }
    if (fd < 0) return false;
    if (created && ftruncate(fd, sizeof(OsMeteredState)) != 0) {
        close(fd);
        shm_unlink(m->m_name);
        return false;
    }
    // An opener may come before the creator sized the block.
    struct stat st = {};
    while (!created && fstat(fd, &st) == 0 && st.st_size < (off_t)sizeof(OsMeteredState)) sched_yield();
    void* view = mmap(nullptr, sizeof(OsMeteredState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) {
        if (created) shm_unlink(m->m_name);
        return false;
    }
    m->m_state = (OsMeteredState*)view;
    OsMeteredState* s = m->m_state;
    if (created) {
        s->m_spin.store(0, std::memory_order_relaxed);
        s->m_waiting.store(0, std::memory_order_relaxed);
        s->m_available.store(initial, std::memory_order_relaxed);
        s->m_maximum.store(maximum, std::memory_order_relaxed);
        s->m_event.store(0, std::memory_order_relaxed);
        s->m_users.store(1, std::memory_order_relaxed);
        s->m_initialised.store(1, std::memory_order_release);
    } else {
        while (s->m_initialised.load(std::memory_order_acquire) == 0) sched_yield();
        s->m_users.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

}  // namespace

OsSemaphore* OsMeteredCreate(int32_t initial, int32_t maximum, const char* name) {
    if (maximum <= 0 || maximum < initial || initial < 0 || (name && strlen(name) > OS_METERED_NAME_MAX)) {
        errno = EINVAL;
        return nullptr;
    }
    OsSemaphore* m = MIX_NEW(OsSemaphore);
    if (!m) return nullptr;
    m->m_shared = name != nullptr;
    if (!name) {
        m->m_state = &m->m_own;
        OsMeteredState* s = m->m_state;
        s->m_available.store(initial, std::memory_order_relaxed);
        s->m_maximum.store(maximum, std::memory_order_relaxed);
        s->m_initialised.store(1, std::memory_order_release);
        return m;
    }
    m->m_name[0] = '/';
    for (uint32_t i = 0; i <= strlen(name); ++i) m->m_name[i + 1] = name[i] == '/' ? '_' : name[i];
    if (!OsMeteredOpenShared(m, initial, maximum)) {
        MIX_DELETE(m);
        return nullptr;
    }
    return m;
}

uint32_t OsMeteredAcquire(OsSemaphore* m, uint32_t timeoutMs) {
    OsMeteredState* s = m->m_state;
    const uint64_t deadline = timeoutMs == OS_WAIT_INFINITE ? UINT64_MAX : OsMeteredNowNs() + timeoutMs * 1000000ull;
    for (;;) {
        OsMeteredLock(s);
        if (s->m_available.load(std::memory_order_relaxed) > 0) {
            s->m_available.fetch_sub(1, std::memory_order_relaxed);
            OsMeteredUnlock(s);
            return 0;
        }
        s->m_waiting.fetch_add(1, std::memory_order_relaxed);
        OsMeteredUnlock(s);
        // No reset of the event here: with a count of owed wake-ups none is lost when a
        // release for another waiter comes between that waiter's check and its sleep.
        for (;;) {
            if (OsMeteredTakeWake(s)) break;
            uint64_t now = OsMeteredNowNs();
            if (deadline != UINT64_MAX && now >= deadline) {
                // Timed out, unless a release counted this waiter out meanwhile.
                OsMeteredLock(s);
                bool woken = OsMeteredTakeWake(s);
                if (!woken) s->m_waiting.fetch_sub(1, std::memory_order_relaxed);
                OsMeteredUnlock(s);
                if (woken) break;
                return OS_WAIT_TIMEOUT;
            }
            OsFutexWait(&s->m_event, 0, deadline == UINT64_MAX ? UINT64_MAX : deadline - now, m->m_shared);
        }
    }
}

bool OsMeteredRelease(OsSemaphore* m, int32_t count, int32_t* previous) {
    OsMeteredState* s = m->m_state;
    OsMeteredLock(s);
    int32_t available = s->m_available.load(std::memory_order_relaxed);
    if (previous) *previous = available;
    if (count < 0 || (int64_t)available + count > s->m_maximum.load(std::memory_order_relaxed)) {
        OsMeteredUnlock(s);
        errno = EINVAL;
        return false;
    }
    s->m_available.store(available + count, std::memory_order_relaxed);
    int32_t waiting = s->m_waiting.load(std::memory_order_relaxed);
    int32_t wake = count < waiting ? count : waiting;
    s->m_waiting.store(waiting - wake, std::memory_order_relaxed);
    if (wake > 0) s->m_event.fetch_add((uint32_t)wake, std::memory_order_release);
    OsMeteredUnlock(s);
    if (wake > 0) OsFutexWake(&s->m_event, wake, m->m_shared);
    return true;
}

void OsMeteredDestroy(OsSemaphore* m) {
    if (!m) return;
    if (m->m_shared) {
        bool last = m->m_state->m_users.fetch_sub(1, std::memory_order_acq_rel) == 1;
        munmap(m->m_state, sizeof(OsMeteredState));
        if (last) shm_unlink(m->m_name);
    }
    MIX_DELETE(m);
}

MIX_RESULT OsSemaphoreCreate(OsSemaphore** semaphore) {
    if (!semaphore) return MIX_ERR_BAD_PARAM;
    *semaphore = OsMeteredCreate(0, OS_SEMAPHORE_MAXIMUM, nullptr);
    return *semaphore ? MIX_OK : MIX_ERR_NO_MEMORY;
}

MIX_RESULT OsSemaphoreDestroy(OsSemaphore* semaphore) {
    if (!semaphore) return MIX_ERR_BAD_PARAM;
    OsMeteredDestroy(semaphore);
    return MIX_OK;
}

MIX_RESULT OsSemaphoreWait(OsSemaphore* semaphore) {
    if (!semaphore) return MIX_ERR_BAD_PARAM;
    OsMeteredAcquire(semaphore, OS_WAIT_INFINITE);
    return MIX_OK;
}

MIX_RESULT OsSemaphoreSignal(OsSemaphore* semaphore) {
    if (!semaphore) return MIX_ERR_BAD_PARAM;
    return OsMeteredRelease(semaphore, 1, nullptr) ? MIX_OK : MIX_ERR_BAD_PARAM;
}

}  // namespace IMixer
