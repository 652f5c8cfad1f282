#include "Base/Os/Win32/Exe/ExeTime.h"

#include <atomic>
#include <ctime>

#include "Base/Os/Win32/Exe/ExeInternal.h"

// 100 ns units from 1601-01-01 to 1970-01-01.
static const uint64_t EXE_TIME_UNIX_EPOCH = 116444736000000000ull;
// The worker clock follows the counter while it agrees with the process clock this closely.
static const uint32_t EXE_WORKER_CLOCK_SLACK_MS = 100;

static uint64_t ExeTimeMonotonicNs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

// The system tick: milliseconds of the monotonic clock, wrapping at 32 bits.
static uint32_t ExeTimeTick() { return (uint32_t)(ExeTimeMonotonicNs() / 1000000ull); }

// Odd once fixed, so 0 means "not yet".
static std::atomic<uint32_t> s_offset{0};
static std::atomic<bool> s_fake;
static std::atomic<uint32_t> s_fakeMs;

uint32_t ExeTimeGetMs() {
    if (s_fake.load(std::memory_order_relaxed)) return s_fakeMs.load();
    uint32_t t = ExeTimeTick();
    uint32_t offset = s_offset.load(std::memory_order_relaxed);
    if (!offset) {
        uint32_t high = (t & 0x80) ? 0x7FFF0000u : 0xFFFF0000u;
        uint32_t wanted = ((high | (t & 0xFFFF)) - t) | 1;
        if (!s_offset.compare_exchange_strong(offset, wanted)) return t + offset;
        offset = wanted;
    }
    return t + offset;
}

// Fixes the offset before the program starts.
static const uint32_t s_firstReading = ExeTimeGetMs();

uint64_t ExeTimeGetFileTime() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return EXE_TIME_UNIX_EPOCH + (uint64_t)ts.tv_sec * 10000000ull + (uint64_t)ts.tv_nsec / 100;
}

void IExe::TimeSetFake(bool fake, uint32_t ms) {
    s_fakeMs.store(ms);
    s_fake.store(fake);
}

// Counts in whole milliseconds without overflowing however long the worker slept.
static uint64_t ExeWorkerClockCountToMs(uint64_t count, uint64_t frequency) {
    return count / frequency * 1000 + count % frequency * 1000 / frequency;
}

void IExe::WorkerClockInit(WorkerClock* clock) {
    clock->frequency = 1000000000ull;
    clock->counterBase = ExeTimeMonotonicNs();
    clock->msBase = clock->last = ExeTimeGetMs();
}

uint32_t IExe::WorkerClockRead(WorkerClock* clock) {
    uint64_t now = ExeTimeMonotonicNs();
    uint32_t tick = ExeTimeGetMs();
    uint64_t sinceBaseMs = ExeWorkerClockCountToMs(now - clock->counterBase, clock->frequency);
    uint32_t candidate = clock->msBase + (uint32_t)sinceBaseMs;
    if (candidate - tick <= EXE_WORKER_CLOCK_SLACK_MS || tick - candidate <= EXE_WORKER_CLOCK_SLACK_MS) {
        clock->last = candidate;
        if (sinceBaseMs > 1000 && tick - clock->msBase > 1000) {
            clock->msBase += 1000;
            clock->counterBase += clock->frequency;
        }
        return candidate;
    }
    // The clocks disagree: follow the process clock, but never back past the last reading.
    uint32_t result = clock->last - tick < 0x7FFFFFFF ? clock->last : tick;
    clock->counterBase = now;
    clock->msBase = clock->last = result;
    return result;
}
