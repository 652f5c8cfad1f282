// Dates, clock times and durations as coded text (scratch texts of the calling context).
// Times are file times; local time is the user's time zone.
#pragma once

#include <cstdint>

#include "Base/Rtl/Time.h"

// Clock flags of ConstTimeFormatClock.
constexpr uint32_t CONST_TIME_CLOCK_24_HOUR = 1;
constexpr uint32_t CONST_TIME_CLOCK_AM_PM = 2;  // never with CONST_TIME_CLOCK_24_HOUR
constexpr uint32_t CONST_TIME_CLOCK_TWO_DIGITS = 4;
constexpr uint32_t CONST_TIME_CLOCK_UTC = 8;

// Day name, day, month name and year (local time).
const char16_t* ConstTimeFormatDateLong(uint64_t time);
// Day, month and year as numbers (local time), in the short form when `form` is set.
const char16_t* ConstTimeFormatDate(uint64_t time, uint32_t form);
// Seconds as [hh:]mm:ss.
const char16_t* ConstTimeFormatHms(uint32_t seconds);
// A count of a unit ("3 days"); a unit of TIME_UNITS or more fails
// "simpleElapsedDesc.timeUnit < arrsize(s_unitStrs)".
const char16_t* ConstTimeFormatElapsedDesc(const TimeDuration& simpleElapsedDesc);
// Seconds in their largest whole unit.
const char16_t* ConstTimeFormatElapsed(uint32_t seconds);
// Seconds as hours and minutes.
const char16_t* ConstTimeFormatHoursMinutes(uint32_t seconds);
// A month's name (1 to 12), or its abbreviation; 0 fails "month", above 12
// "month < arrsize(s_monthStr)".
const char16_t* ConstTimeGetMonthName(uint32_t month, bool abbreviated);
// The clock time of a file time by the CONST_TIME_CLOCK_* flags.
const char16_t* ConstTimeFormatClock(uint64_t time, uint32_t flags);
