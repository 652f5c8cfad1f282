#include "Platform/Poll/Poll.h"

#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// An epoll descriptor plus an eventfd for the wakes. The eventfd is watched with the set's
// own address as its key, which no caller can hold, and is drained by the wait that sees it.

struct PollSet {
    int epollFd;
    int wakeFd;
};

constexpr uint32_t POLL_MAX_EVENTS = 64;  // per wait; more stay ready for the next one

static uintptr_t PollWakeKey(HPollSet set) { return (uintptr_t)set; }

HPollSet PollCreate() {
    int epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd < 0) return nullptr;
    int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        close(epollFd);
        return nullptr;
    }
    PollSet* set = new PollSet{epollFd, wakeFd};
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = PollWakeKey(set);
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &event) != 0) {
        delete set;
        close(wakeFd);
        close(epollFd);
        return nullptr;
    }
    return set;
}

void PollDestroy(HPollSet set) {
    if (!set) return;
    close(set->wakeFd);
    close(set->epollFd);
    delete set;
}

bool PollWatch(HPollSet set, int fd, uintptr_t key, uint32_t mask, uint32_t mode) {
    epoll_event event{};
    if (mask & POLL_READ) event.events |= EPOLLIN | EPOLLRDHUP;
    if (mask & POLL_WRITE) event.events |= EPOLLOUT;
    if (mode == POLL_ONE_SHOT) event.events |= EPOLLONESHOT;
    event.data.u64 = key;
    // Modifying re-checks readiness at once, which is what makes a one-shot watch safe to
    // renew after a transfer found nothing to do.
    if (epoll_ctl(set->epollFd, EPOLL_CTL_MOD, fd, &event) == 0) return true;
    if (errno != ENOENT) return false;
    return epoll_ctl(set->epollFd, EPOLL_CTL_ADD, fd, &event) == 0;
}

void PollForget(HPollSet set, int fd) { epoll_ctl(set->epollFd, EPOLL_CTL_DEL, fd, nullptr); }

uint32_t PollWait(HPollSet set, PollEvent* events, uint32_t capacity, uint32_t timeoutMs) {
    epoll_event ready[POLL_MAX_EVENTS];
    int most = (int)(capacity < POLL_MAX_EVENTS ? capacity : POLL_MAX_EVENTS);
    int timeout = timeoutMs == POLL_WAIT_INFINITE ? -1 : (int)(timeoutMs > 0x7FFFFFFF ? 0x7FFFFFFF : timeoutMs);
    int count = epoll_wait(set->epollFd, ready, most, timeout);
    if (count <= 0) return 0;  // timed out, or interrupted (counts as a wake)
    uint32_t out = 0;
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.u64 == PollWakeKey(set)) {
            uint64_t wakes;
            while (read(set->wakeFd, &wakes, sizeof(wakes)) > 0) {
            }
            continue;
        }
        uint32_t bits = 0;
        if (ready[i].events & (EPOLLIN | EPOLLRDHUP)) bits |= POLL_READ;
        if (ready[i].events & EPOLLOUT) bits |= POLL_WRITE;
        if (ready[i].events & (EPOLLERR | EPOLLHUP)) bits |= POLL_ERROR;
        events[out++] = PollEvent{(uintptr_t)ready[i].data.u64, bits};
    }
    return out;
}

void PollWake(HPollSet set) {
    uint64_t one = 1;
    // A full counter (never in practice) still leaves the set readable, so the wake holds.
    ssize_t written = write(set->wakeFd, &one, sizeof(one));
    (void)written;
}
