#include "Base/Os/Win32/Exe/ExeTime.h"

#include <atomic>
#include <ctime>

// 100 ns units from 1601-01-01 to 1970-01-01.
static const uint64_t EXE_TIME_UNIX_EPOCH = 116444736000000000ull;

// The system tick: milliseconds of the monotonic clock, wrapping at 32 bits.
static uint32_t ExeTimeTick() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)((uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000);
}

// Odd once fixed, so 0 means "not yet".
static std::atomic<uint32_t> s_offset{0};

uint32_t ExeTimeGetMs() {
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
