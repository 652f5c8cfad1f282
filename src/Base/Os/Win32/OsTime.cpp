/*
 * Converts between file times, broken-down dates and day-minute stamps, reduces the user's clock
 * format to a few flags, and reads the monotonic counter. File times become Unix seconds, which
 * the C library splits into fields; the way back is computed here, so no time zone touches it. For
 * the flags, the locale's POSIX format is first rewritten as a Windows format, which is then
 * searched for its hour and AM/PM letters.
 */
#include "Base/Os/Win32/OsTime.h"

#include <ctime>
#include <langinfo.h>
#include <locale.h>

#include "Base/Os/Win32/OsInternal.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

static const int64_t OS_TIME_UNIX_EPOCH_SECONDS = 11644473600;  // 1601-01-01 to 1970-01-01
static const uint64_t OS_TIME_UNITS_PER_SECOND = 10000000;
static const uint64_t OS_TIME_COUNTER_FREQUENCY = 1000000000;  // the counter counts nanoseconds

static void OsTimeDescFrom(const struct tm* tm, TimeDesc* desc) {
    desc->year = (uint32_t)(tm->tm_year + 1900);
    desc->month = (uint32_t)(tm->tm_mon + 1);
    desc->day = (uint32_t)tm->tm_mday;
    desc->dayOfWeek = (uint32_t)tm->tm_wday;
    desc->hour = (uint32_t)tm->tm_hour;
    desc->minute = (uint32_t)tm->tm_min;
    desc->second = (uint32_t)tm->tm_sec;
}

// The division happens while the value is still unsigned and counted from 1601, so it rounds down
// before 1970 too: half a second before 1970 gives -1, not 0.
static time_t OsTimeUnixSeconds(uint64_t fileTime) {
    return (time_t)(fileTime / OS_TIME_UNITS_PER_SECOND) - OS_TIME_UNIX_EPOCH_SECONDS;
}

void OsTimeToDesc(uint64_t fileTime, TimeDesc* desc) {
    ASSERT_TEXT(desc, "desc");
    time_t t = OsTimeUnixSeconds(fileTime);
    struct tm tm = {};
    gmtime_r(&t, &tm);
    OsTimeDescFrom(&tm, desc);
}

void OsTimeToLocalDesc(uint64_t fileTime, TimeDesc* desc) {
    ASSERT_TEXT(desc, "desc");
    time_t t = OsTimeUnixSeconds(fileTime);
    struct tm tm = {};
    localtime_r(&t, &tm);
    OsTimeDescFrom(&tm, desc);
}

static bool OsTimeIsLeap(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, counting years
// from March so the leap day comes last.
static int64_t OsTimeDaysFromCivil(int64_t year, uint32_t month, uint32_t day) {
    if (month <= 2) --year;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    uint32_t yearOfEra = (uint32_t)(year - era * 400);
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April is 1
    // and gives 31, May is 2 and gives 61.
    uint32_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    uint32_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years or 146097 days. For 1970-01-01 the year becomes 1969, so era 4, year of
    // era 369, day of year 306 and day of era 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

uint64_t OsTimeDescToFileTime(const TimeDesc* desc) {
    ASSERT_TEXT(desc, "desc");
    static const uint8_t DAYS_IN_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the day table. The upper year keeps the product at
    // the end within 64 bits, about 9.2e18 for the last day of 30827.
    if (desc->year < 1601 || desc->year > 30827 || desc->month < 1 || desc->month > 12) return 0;
    uint32_t days = DAYS_IN_MONTH[desc->month - 1] + (desc->month == 2 && OsTimeIsLeap(desc->year) ? 1 : 0);
    if (desc->day < 1 || desc->day > days || desc->hour > 23 || desc->minute > 59 || desc->second > 59) return 0;
    int64_t seconds = OsTimeDaysFromCivil(desc->year, desc->month, desc->day) * 86400 + desc->hour * 3600 +
                      desc->minute * 60 + desc->second + OS_TIME_UNIX_EPOCH_SECONDS;
    return (uint64_t)seconds * OS_TIME_UNITS_PER_SECOND;
}

uint64_t OsTimeFromDayMinute(uint32_t stamp) {
    // Both halves are widened before the multiplication, which would overflow 32 bits. Stamp
    // 0x003C0001 is day 1, minute 60: 1900-01-02 01:00.
    return (uint64_t)(stamp & 0xFFFF) * 864000000000ull + (uint64_t)(stamp >> 16) * 600000000ull + OS_TIME_1900;
}

namespace {

// Writes a Windows time format, quoting literal letters so they never read as fields.
struct FormatWriter {
    char16_t* dst;
    uint32_t chars;
    uint32_t at = 0;
    bool quoted = false;

    void Put(char16_t c) {
        // One place is held back for the terminator, so text that does not fit is dropped and the
        // index stays inside the buffer.
        if (at + 1 < chars) dst[at++] = c;
    }
    void Field(const char16_t* field) {
        // A field must stand outside quotes, so an open run of literal letters is closed first:
        // "%Hh%M" comes out as HH'h'mm.
        if (quoted) Put(u'\'');
        quoted = false;
        for (; *field; ++field) Put(*field);
    }
    void Literal(char16_t c) {
        bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (letter != quoted) Put(u'\'');
        quoted = letter;
        if (c == u'\'') Put(u'\'');  // a quote is written twice
        Put(c);
    }
};

void FormatPosix(FormatWriter* out, const char* posix, const char* ampm, uint32_t depth) {
    const char* p = posix;
    while (*p) {
        if (*p != '%') {
            const char* start = p;
            while (*p && *p != '%') ++p;
            char16_t text[IOs::TIME_FORMAT_CHARS];
            uint32_t n = StrUtf8ToUnicodeN(text, arrsize(text), start, (uint32_t)(p - start));
            for (uint32_t i = 0; i < n; ++i) out->Literal(text[i]);
            continue;
        }
        ++p;
        bool noPad = false;
        for (; *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#'; ++p) noPad |= *p == '-' || *p == '_';
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == 'E' || *p == 'O') ++p;
        switch (*p) {
            case 'H': out->Field(noPad ? u"H" : u"HH"); break;
            case 'k': out->Field(u"H"); break;
            case 'I': out->Field(noPad ? u"h" : u"hh"); break;
            case 'l': out->Field(u"h"); break;
            case 'M': out->Field(u"mm"); break;
            case 'S': out->Field(u"ss"); break;
            case 'p':
            case 'P': out->Field(u"tt"); break;
            case 'R': out->Field(u"HH:mm"); break;
            case 'T':
            case 'X': out->Field(u"HH:mm:ss"); break;
            case 'r':
                // The locale's own 12-hour format is expanded in place, one level deep: an %r
                // inside it takes the fixed format, so the recursion ends.
                if (!depth && ampm && *ampm) FormatPosix(out, ampm, nullptr, depth + 1);
                else out->Field(u"hh:mm:ss tt");
                break;
            case '%': out->Literal(u'%'); break;
            case 'n':
            case 't': out->Literal(u' '); break;
            // A lone percent sign ends the text; returning here keeps the step below from passing
            // the terminator.
            case 0: return;
            default: break;  // dates, zones and the like have no place in a clock format
        }
        ++p;
    }
}

}  // namespace

void IOs::OsTimeFormatFromPosix(const char* posix, const char* ampm, char16_t* dst, uint32_t dstChars) {
    ASSERT(dstChars);
    FormatWriter out{dst, dstChars};
    FormatPosix(&out, posix, ampm, 0);
    if (out.quoted) out.Put(u'\'');
    dst[out.at] = 0;
}

uint32_t IOs::OsTimeClockFlags(const char16_t* format) {
    uint32_t leadingZero = StrStr(format, u"hh") ? OS_TIME_CLOCK_LEADING_ZERO : 0;
    if (StrChr(format, u'H')) return OS_TIME_CLOCK_24_HOUR | leadingZero;
    return leadingZero | (StrChr(format, u't') ? OS_TIME_CLOCK_AM_PM : 0);
}

uint32_t OsTimeGetClockFormat() {
    char16_t format[IOs::TIME_FORMAT_CHARS];
    // A locale object of its own, so the process locale (and other threads) stay as they are.
    locale_t locale = newlocale(LC_TIME_MASK, "", (locale_t)0);
    if (locale) {
        // The strings belong to the locale object, so they are converted before it is freed.
        IOs::OsTimeFormatFromPosix(nl_langinfo_l(T_FMT, locale), nl_langinfo_l(T_FMT_AMPM, locale), format,
                                   arrsize(format));
        freelocale(locale);
    } else {
        IOs::OsTimeFormatFromPosix("%H:%M:%S", nullptr, format, arrsize(format));  // the C locale's
    }
    return IOs::OsTimeClockFlags(format);
}

uint64_t OsTimeGetCounter() {
    struct timespec ts;
    ASSERT_TEXT(clock_gettime(CLOCK_MONOTONIC, &ts) == 0, "result");
    return (uint64_t)ts.tv_sec * OS_TIME_COUNTER_FREQUENCY + (uint64_t)ts.tv_nsec;
}

uint64_t OsTimeGetFrequency() { return OS_TIME_COUNTER_FREQUENCY; }

// A nanosecond count times a million passes 64 bits after five hours, so the product is
// taken in 128 bits.
uint64_t OsTimeCounterToMs(uint64_t count) {
    return (uint64_t)((unsigned __int128)count * 1000 / OS_TIME_COUNTER_FREQUENCY);
}

uint64_t OsTimeCounterToUs(uint64_t count) {
    return (uint64_t)((unsigned __int128)count * 1000000 / OS_TIME_COUNTER_FREQUENCY);
}
