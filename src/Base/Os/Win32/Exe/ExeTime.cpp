#include "Base/Os/Win32/Exe/ExeTime.h"

#include <ctime>

#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Rtl/Time.h"
#include "Base/Rtl/TimeTestHooks.h"

// The worker clock follows the counter while it agrees with the process clock this closely.
static const uint32_t EXE_WORKER_CLOCK_SLACK_MS = 100;

static uint64_t ExeTimeMonotonicNs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

// The process clocks are the runtime's, so that the log below this layer reads the same.
uint32_t ExeTimeGetMs() { return TimeGetMsRaw(); }

uint64_t ExeTimeGetFileTime() { return TimeGetFileTimeRaw(); }

void IExe::TimeSetFake(bool fake, uint32_t ms) { TimeTestSetProcessMs(fake, ms); }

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
