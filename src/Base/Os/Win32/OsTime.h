// Calendar time and the high-resolution counter of the operating-system layer. File
// times are 100 ns units since 1601-01-01 UTC. The counter is the monotonic clock in
// nanoseconds (frequency 1e9); it does not count while the machine sleeps. Any thread.
#pragma once

#include <cstdint>

// A broken-down time: seven u32 in this order.
struct TimeDesc {
    uint32_t year;
    uint32_t month;      // 1 to 12
    uint32_t day;        // 1 to 31
    uint32_t dayOfWeek;  // 0 = Sunday
    uint32_t hour;
    uint32_t minute;
    uint32_t second;
};

// A file time as UTC / as the user's local time. A null desc fails "desc".
void OsTimeToDesc(uint64_t fileTime, TimeDesc* desc);
void OsTimeToLocalDesc(uint64_t fileTime, TimeDesc* desc);
// The file time of a UTC description (the day of week is ignored); 0 when it is not a
// valid date of the years 1601 to 30827 or a valid time of day. A null desc fails "desc".
uint64_t OsTimeDescToFileTime(const TimeDesc* desc);

// A day-minute stamp (low 16 bits days since 1900-01-01, high 16 bits minute of the day)
// as a file time.
uint64_t OsTimeFromDayMinute(uint32_t stamp);
constexpr uint64_t OS_TIME_1900 = 94354848000000000ull;  // 1900-01-01 00:00 UTC

// Clock format flags of the user's locale (LC_ALL, LC_TIME, LANG).
constexpr uint32_t OS_TIME_CLOCK_24_HOUR = 1;
constexpr uint32_t OS_TIME_CLOCK_AM_PM = 2;
constexpr uint32_t OS_TIME_CLOCK_LEADING_ZERO = 4;
uint32_t OsTimeGetClockFormat();

// The counter and its conversions (products in 128 bits, so no count overflows). Each
// fails "result" when the clock cannot be read.
uint64_t OsTimeGetCounter();
uint64_t OsTimeGetFrequency();  // counts per second
uint64_t OsTimeCounterToMs(uint64_t count);
uint64_t OsTimeCounterToUs(uint64_t count);
