// Time: millisecond clocks (unsigned 32-bit, compared by signed difference because they
// start near a wrap), real time as a count of 100 ns units since 1601-01-01 UTC (the
// file-time form stored in files and sent to peers), and seconds and minutes since
// 2001-01-01 UTC. Inside a context with its own clock (time mode 1), queries read that
// clock, which the event loop advances step by step; otherwise the process clocks, which
// live here at the floor so that the log and every layer above read one clock (the
// executive's clock functions are these). Any thread.
#pragma once

#include <cstdint>

// 2001-01-01 00:00:00 UTC in 100 ns units since 1601-01-01.
constexpr uint64_t TIME_EPOCH_2001 = 126227808000000000ull;

// Time modes.
enum TimeMode : uint32_t {
    TIME_MODE_UNSET = 0,  // behaves as TIME_MODE_SYSTEM
    TIME_MODE_CONTEXT = 1,
    TIME_MODE_SYSTEM = 2,
};

// Units of TimeSplitDuration.
enum TimeUnit : uint32_t {
    TIME_UNIT_SECOND,
    TIME_UNIT_MINUTE,
    TIME_UNIT_HOUR,
    TIME_UNIT_DAY,
    TIME_UNIT_WEEK,
    TIME_UNIT_MONTH,
    TIME_UNIT_YEAR,
    TIME_UNITS
};

struct TimeDuration {
    uint32_t unit;
    uint32_t count;
};

uint32_t TimeGetMs();  // the context's clock in time mode 1, else the process clock
// The process clock: milliseconds whose first reading (made before main) lies within 65536
// ms below a signed or unsigned 32-bit wrap, so every user compares them by signed
// difference.
uint32_t TimeGetMsRaw();
uint64_t TimeGetFileTime();     // the context's real time in time mode 1, else the system's
uint64_t TimeGetFileTimeRaw();  // always the system's UTC time
uint32_t TimeGetSeconds();  // since 2001-01-01 UTC
uint32_t TimeGetMinutes();  // since 2001-01-01 UTC
uint32_t TimeFromFileTime(uint64_t fileTime);  // seconds since 2001-01-01
uint64_t TimeToFileTime(uint32_t seconds);

// The current context's clock: set once, then advanced by the event loop.
void TimeSetReal(uint64_t realTime, uint32_t ms);
uint32_t TimeAdvance(uint32_t ms);
void TimeUseContextClock();
void TimeUseSystemClock();

// The largest whole unit of a duration in seconds, and how many of it.
void TimeSplitDuration(uint32_t seconds, TimeDuration* out);
