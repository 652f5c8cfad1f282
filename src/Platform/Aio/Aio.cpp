#include "Platform/Aio/Aio.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Aio/AioTestHooks.h"

// A queue with work sits on the ready list while no thread serves it; a thread takes one
// queue, runs its first transfer, and puts the queue back at the tail when more is
// queued, so a busy file cannot starve the others. A queue is served by one thread at a
// time, which is what keeps each file's transfers in order.

constexpr uint32_t AIO_THREADS = 4;  // a few disks' worth: transfers block only on the device

struct AioQueue {
    AioJob* head = nullptr;
    AioJob* tail = nullptr;
    bool serving = false;  // a thread runs this queue's head, or the queue is on the ready list
    AioQueue* nextReady = nullptr;
};

namespace {

struct AioPool {
    std::mutex lock;
    std::condition_variable ready;
    std::condition_variable idle;
    AioQueue* readyHead = nullptr;
    AioQueue* readyTail = nullptr;
    uint32_t busy = 0;  // queues that are serving
    bool stopping = false;
    std::vector<std::thread> threads;
};

AioPool& Pool() {
    static AioPool* pool = new AioPool;  // lives to the end of the process: threads may still wait on it
    return *pool;
}

std::atomic<uint32_t> s_killAtWrite;
std::atomic<bool> s_killTorn;
std::atomic<uint32_t> s_failShortage;

constexpr uint32_t AIO_SECTOR = 512;

// The one place errno becomes a class.
uint32_t AioErrorFrom(int err) {
    switch (err) {
        case ENOMEM:
        case ENOBUFS:
        case EAGAIN: return AIO_ERROR_SHORTAGE;
        default: return AIO_ERROR_DISK;
    }
}

// Takes one from a count that stops at 0; true when there was one to take.
bool AioTake(std::atomic<uint32_t>* count, uint32_t* left) {
    uint32_t value = count->load();
    while (value && !count->compare_exchange_weak(value, value - 1)) {
    }
    *left = value ? value - 1 : 0;
    return value != 0;
}

void AioKillIfDue(AioJob* job) {
    uint32_t left;
    if (!AioTake(&s_killAtWrite, &left) || left) return;
    uint32_t sectors = job->bytes / AIO_SECTOR;
    if (s_killTorn.load() && sectors >= 2) {
        uint32_t keep = sectors / 2 * AIO_SECTOR;
        ssize_t ignored = pwrite(job->fd, job->buffer, keep, (off_t)job->offset);
        (void)ignored;
    }
    raise(SIGKILL);
}

void AioRun(AioJob* job) {
    job->transferred = 0;
    job->error = AIO_OK;
    job->systemError = 0;
    uint32_t left;
    if (AioTake(&s_failShortage, &left)) {
        job->error = AIO_ERROR_SHORTAGE;
        job->systemError = ENOMEM;
        return;
    }
    if (job->kind == AIO_WRITE) AioKillIfDue(job);
    uint8_t* at = (uint8_t*)job->buffer;
    while (job->transferred < job->bytes) {
        size_t want = job->bytes - job->transferred;
        off_t offset = (off_t)(job->offset + job->transferred);
        ssize_t n = job->kind == AIO_READ ? pread(job->fd, at + job->transferred, want, offset)
                                          : pwrite(job->fd, at + job->transferred, want, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            job->systemError = errno;
            job->error = AioErrorFrom(errno);
            return;
        }
        if (n == 0) return;  // end of file (reads), or a device that takes nothing more
        job->transferred += (uint32_t)n;
    }
}

void AioThreadProc() {
    pthread_setname_np(pthread_self(), "AioFile");
    AioPool& pool = Pool();
    std::unique_lock<std::mutex> hold(pool.lock);
    for (;;) {
        pool.ready.wait(hold, [&] { return pool.readyHead || pool.stopping; });
        if (!pool.readyHead) return;  // stopping, and nothing is left to do
        AioQueue* queue = pool.readyHead;
        pool.readyHead = queue->nextReady;
        if (!pool.readyHead) pool.readyTail = nullptr;
        queue->nextReady = nullptr;
        AioJob* job = queue->head;
        queue->head = job->next;
        if (!queue->head) queue->tail = nullptr;
        job->next = nullptr;
        hold.unlock();
        AioRun(job);
        job->done(job);  // may queue more on this queue: it is still marked serving
        hold.lock();
        if (queue->head) {
            if (pool.readyTail) pool.readyTail->nextReady = queue;
            else pool.readyHead = queue;
            pool.readyTail = queue;
            pool.ready.notify_one();
        } else {
            queue->serving = false;
            --pool.busy;
            pool.idle.notify_all();
        }
    }
}

}  // namespace

HAioQueue AioQueueCreate() { return new AioQueue; }

void AioQueueDestroy(HAioQueue queue) {
    if (!queue) return;
    AioPool& pool = Pool();
    {
        // The thread that ran the last transfer may still be on its way out of the queue.
        std::unique_lock<std::mutex> hold(pool.lock);
        pool.idle.wait(hold, [&] { return !queue->serving; });
    }
    delete queue;
}

void AioSubmit(HAioQueue queue, AioJob* job) {
    AioPool& pool = Pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (pool.threads.empty()) {
        pool.stopping = false;
        for (uint32_t i = 0; i < AIO_THREADS; ++i) pool.threads.emplace_back(AioThreadProc);
    }
    job->next = nullptr;
    if (queue->tail) queue->tail->next = job;
    else queue->head = job;
    queue->tail = job;
    if (queue->serving) return;  // its thread, or its place on the ready list, takes it on
    queue->serving = true;
    ++pool.busy;
    if (pool.readyTail) pool.readyTail->nextReady = queue;
    else pool.readyHead = queue;
    pool.readyTail = queue;
    pool.ready.notify_one();
}

bool AioRunNow(HAioQueue queue, AioJob* job) {
    AioPool& pool = Pool();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (queue->serving) return false;
        queue->serving = true;  // as if a pool thread ran it: later submits queue behind it
        ++pool.busy;
    }
    AioRun(job);
    std::lock_guard<std::mutex> hold(pool.lock);
    if (queue->head) {
        if (pool.readyTail) pool.readyTail->nextReady = queue;
        else pool.readyHead = queue;
        pool.readyTail = queue;
        pool.ready.notify_one();
    } else {
        queue->serving = false;
        --pool.busy;
        pool.idle.notify_all();
    }
    return true;
}

void AioShutdown() {
    AioPool& pool = Pool();
    std::vector<std::thread> threads;
    {
        std::unique_lock<std::mutex> hold(pool.lock);
        pool.idle.wait(hold, [&] { return !pool.busy; });
        pool.stopping = true;
        threads.swap(pool.threads);
    }
    pool.ready.notify_all();
    for (std::thread& thread : threads) thread.join();
}

void AioTestKillAtWrite(uint32_t nth, bool torn) {
    s_killTorn.store(torn);
    s_killAtWrite.store(nth);
}

void AioTestFailWithShortage(uint32_t count) { s_failShortage.store(count); }
