#include "Base/Rtl/Time.h"

#include <ctime>

// 100 ns units from 1601-01-01 to 1970-01-01.
static const uint64_t TIME_UNIX_EPOCH = 116444736000000000ull;

uint64_t TimeGetFileTime() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return TIME_UNIX_EPOCH + (uint64_t)ts.tv_sec * 10000000ull + (uint64_t)ts.tv_nsec / 100;
}

uint32_t TimeGetMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)((uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000);
}
