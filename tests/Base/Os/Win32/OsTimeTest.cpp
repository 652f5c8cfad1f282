/*
 * Checks the conversions between file times, calendar fields, local time and packed day and minute
 * stamps, then clock formats and the high-resolution counter. Most tests walk a table of inputs
 * and expected results, with a trace that tells which row failed. Those that change TZ or LC_ALL
 * do so in a child, so the environment of the others stays as it was.
 */
#include "Base/Os/Win32/OsTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Base/Os/Win32/OsInternal.h"
#include "support/CallLog.h"
#include "support/InChild.h"

namespace {

struct DateCase {
    TimeDesc desc;  // with its true day of week
    // Units of 100 ns since 1601-01-01 0:00. 1970 lies 11644473600 seconds later, times 10000000
    // units a second.
    uint64_t fileTime;
};
constexpr DateCase DATE_CASES[] = {
    {{1601, 1, 1, 1, 0, 0, 0}, 0},
    {{1900, 1, 1, 1, 0, 0, 0}, OS_TIME_1900},
    {{1970, 1, 1, 4, 0, 0, 0}, 116444736000000000ull},
    {{2000, 2, 29, 2, 12, 34, 56}, 125963012960000000ull},  // a leap day of a century year
    {{2038, 1, 19, 2, 3, 14, 8}, 137919572480000000ull},    // past the signed 32-bit time
    {{9999, 12, 31, 5, 23, 59, 59}, 2650467743990000000ull},
};

std::string DescText(const TimeDesc& d) {
    char text[64];
    snprintf(text, sizeof(text), "%u-%u-%u w%u %u:%u:%u", d.year, d.month, d.day, d.dayOfWeek, d.hour, d.minute,
             d.second);
    return text;
}

TEST(OsTime, DescriptionsAndFileTimesConvertBothWays) {
    for (const DateCase& c : DATE_CASES) {
        SCOPED_TRACE(DescText(c.desc));
        TimeDesc withOtherWeekday = c.desc;
        withOtherWeekday.dayOfWeek = 6;  // ignored
        EXPECT_EQ(OsTimeDescToFileTime(&withOtherWeekday), c.fileTime);
        TimeDesc back;
        // A second has 10000000 units, so this is the last file time that still belongs to the
        // same second.
        OsTimeToDesc(c.fileTime + 9999999, &back);  // the rest of the second is dropped
        EXPECT_EQ(DescText(back), DescText(c.desc));
    }
}

// The rows step just outside each field's range: a year before 1601 or after 30827, month 0 and
// 13, day 0, a day the month does not have, hour 24, minute 60, second 60. 1900 is no leap year,
// so its February 29 is refused. Zero is also the valid result for the first second of 1601.
TEST(OsTime, InvalidDescriptionsGiveZero) {
    const TimeDesc INVALID[] = {
        {1600, 12, 31, 0, 23, 59, 59}, {30828, 1, 1, 0, 0, 0, 0}, {2001, 0, 1, 0, 0, 0, 0},  {2001, 13, 1, 0, 0, 0, 0},
        {2001, 4, 0, 0, 0, 0, 0},      {2001, 4, 31, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2004, 2, 30, 0, 0, 0, 0},
        {2001, 1, 1, 0, 24, 0, 0},     {2001, 1, 1, 0, 0, 60, 0}, {2001, 1, 1, 0, 0, 0, 60},
    };
    for (const TimeDesc& d : INVALID) {
        SCOPED_TRACE(DescText(d));
        EXPECT_EQ(OsTimeDescToFileTime(&d), 0u);
    }
    const TimeDesc last = {30827, 12, 31, 0, 23, 59, 59};
    uint64_t lastTime = OsTimeDescToFileTime(&last);
    ASSERT_NE(lastTime, 0u);
    TimeDesc back;
    OsTimeToDesc(lastTime, &back);
    EXPECT_EQ(back.year, 30827u);
    EXPECT_EQ(back.second, 59u);
}

// A POSIX TZ value counts hours west of UTC, so JST-9 is nine hours ahead and the epoch reads
// 9:00.
TEST(OsTime, LocalDescriptionFollowsTheTimeZone) {
    EXPECT_IN_CHILD({
        setenv("TZ", "JST-9", 1);
        tzset();
        TimeDesc local;
        OsTimeToLocalDesc(116444736000000000ull, &local);
        EXPECT_EQ(DescText(local), "1970-1-1 w4 9:0:0");
    });
}

// The low 16 bits count days from 1900 and the high 16 bits count minutes. 60 << 16 | 1 is one day
// (864000000000) plus one hour (36000000000). Minutes may exceed a day: 65535 of them simply add
// 45 days, 12 hours and 15 minutes.
TEST(OsTime, DayMinuteStamps) {
    struct StampCase {
        uint32_t stamp;
        uint64_t fileTime;
    };
    const StampCase CASES[] = {
        {0, OS_TIME_1900},
        {60u << 16 | 1, OS_TIME_1900 + 864000000000ull + 36000000000ull},
        {0xFFFFFFFF, OS_TIME_1900 + 65535ull * 864000000000ull + 65535ull * 600000000ull},
    };
    for (const StampCase& c : CASES) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(OsTimeFromDayMinute(c.stamp), c.fileTime);
    }
    TimeDesc d;
    OsTimeToDesc(OsTimeFromDayMinute((23u * 60 + 59) << 16 | 36523), &d);  // 36523 days on: 1999-12-31
    EXPECT_EQ(DescText(d), "1999-12-31 w5 23:59:0");
}

struct ClockCase {
    const char* posix;
    // What %r stands for; when empty, %r gives hh:mm:ss tt.
    const char* ampm;
    const char16_t* windows;
    // 1 for H or HH, 2 for tt, 4 for hh; hh:mm:ss tt therefore gives 2 + 4 = 6.
    uint32_t flags;
};
const ClockCase CLOCK_CASES[] = {
    {"%H:%M:%S", "", u"HH:mm:ss", 1},  // the C locale
    {"%T", "", u"HH:mm:ss", 1},
    {"%r", "%I:%M:%S %p", u"hh:mm:ss tt", 6},  // en_US: T_FMT refers to the 12-hour format
    {"%r", "", u"hh:mm:ss tt", 6},
    {"%l:%M %p", "", u"h:mm tt", 2},
    {"%-I:%M %P", "", u"h:mm tt", 2},
    {"%I.%M.%S", "", u"hh.mm.ss", 4},
    {"%k:%M", "", u"H:mm", 1},
    {"%_H:%M", "", u"H:mm", 1},
    {"%Hh%M", "", u"HH'h'mm", 1},                          // a literal letter is quoted
    {"%H\xE6\x99\x82%M\xE5\x88\x86", "", u"HH時mm分", 1},  // ja_JP
    {"%Z %H:%M", "", u" HH:mm", 1},                        // no zone in a clock format
};

TEST(OsTime, ClockFormatFromTheLocaleTimeFormat) {
    for (const ClockCase& c : CLOCK_CASES) {
        SCOPED_TRACE(c.posix);
        char16_t format[IOs::TIME_FORMAT_CHARS];
        IOs::OsTimeFormatFromPosix(c.posix, c.ampm, format, IOs::TIME_FORMAT_CHARS);
        EXPECT_EQ(CallLogUtf8(format), CallLogUtf8(c.windows));
        EXPECT_EQ(IOs::OsTimeClockFlags(format), c.flags);
    }
}

TEST(OsTime, ClockFlagsOfWindowsFormats) {
    struct FlagCase {
        const char16_t* format;
        uint32_t flags;
    };
    const FlagCase CASES[] = {
        {u"H:mm:ss", 1}, {u"HH:mm", 1}, {u"h:mm:ss tt", 2}, {u"hh:mm:ss tt", 6}, {u"hh:mm", 4}, {u"h:mm", 0},
    };
    for (const FlagCase& c : CASES) {
        SCOPED_TRACE(CallLogUtf8(c.format));
        EXPECT_EQ(IOs::OsTimeClockFlags(c.format), c.flags);
    }
    EXPECT_IN_CHILD({
        setenv("LC_ALL", "C", 1);
        EXPECT_EQ(OsTimeGetClockFormat(), OS_TIME_CLOCK_24_HOUR);
    });
}

TEST(OsTime, CounterConversionsDoNotOverflow) {
    EXPECT_EQ(OsTimeGetFrequency(), 1000000000u);
    // Fractions are dropped, not rounded: 1999.999999 ms gives 1999.
    EXPECT_EQ(OsTimeCounterToMs(1999999999), 1999u);
    EXPECT_EQ(OsTimeCounterToUs(1999999999), 1999999u);
    // A year of nanoseconds: a 64-bit product with a million would have wrapped.
    const uint64_t year = 365ull * 86400 * 1000000000;
    EXPECT_EQ(OsTimeCounterToUs(year), 365ull * 86400 * 1000000);
    EXPECT_EQ(OsTimeCounterToMs(UINT64_MAX), UINT64_MAX / 1000000);
    uint64_t a = OsTimeGetCounter(), b = OsTimeGetCounter();
    // Two reads in a row may give the same value, so equality is allowed.
    EXPECT_LE(a, b);
}

TEST(OsTimeDeathTest, MissingDescriptionIsFatal) {
    EXPECT_DEATH(OsTimeToDesc(0, nullptr), "Assertion: desc");
    EXPECT_DEATH(OsTimeToLocalDesc(0, nullptr), "Assertion: desc");
    EXPECT_DEATH(OsTimeDescToFileTime(nullptr), "Assertion: desc");
}

}  // namespace
