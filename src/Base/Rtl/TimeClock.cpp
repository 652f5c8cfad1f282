// The process clocks: a millisecond clock on the monotonic clock, started near a 32-bit
// wrap, and the system's UTC time in the file-time form.
#include <atomic>
#include <ctime>

#include "Base/Rtl/Time.h"
#include "Base/Rtl/TimeTestHooks.h"

// 100 ns units from 1601-01-01 to 1970-01-01.
static const uint64_t TIME_UNIX_EPOCH = 116444736000000000ull;

// The system tick: milliseconds of the monotonic clock, wrapping at 32 bits.
static uint32_t TimeTick() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)((uint64_t)ts.tv_sec * 1000ull + (uint64_t)ts.tv_nsec / 1000000ull);
}

// Odd once fixed, so 0 means "not yet".
static std::atomic<uint32_t> s_offset{0};
static std::atomic<bool> s_fake;
static std::atomic<uint32_t> s_fakeMs;

uint32_t TimeGetMsRaw() {
    if (s_fake.load(std::memory_order_relaxed)) return s_fakeMs.load();
    uint32_t t = TimeTick();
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
static const uint32_t s_firstReading = TimeGetMsRaw();

uint64_t TimeGetFileTimeRaw() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return TIME_UNIX_EPOCH + (uint64_t)ts.tv_sec * 10000000ull + (uint64_t)ts.tv_nsec / 100;
}

void TimeTestSetProcessMs(bool fake, uint32_t ms) {
    s_fakeMs.store(ms);
    s_fake.store(fake);
}
