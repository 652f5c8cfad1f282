// Dates, clock times and durations as coded text.
#include "Game/Const/ConstTime.h"

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// The texts the formats fill in.
constexpr uint32_t TEXT_DATE_LONG = 1631;   // 10 day name, 2 day, 12 month name, 4 year
constexpr uint32_t TEXT_DATE_SHORT = 1630;  // 2 day, 3 month, 4 year
constexpr uint32_t TEXT_DATE = 61774;       // the same
constexpr uint32_t TEXT_MINUTES_SECONDS = 31896;        // 8 minutes, 9 seconds
constexpr uint32_t TEXT_HOURS_MINUTES_SECONDS = 31895;  // 7 hours, 8 minutes, 9 seconds
constexpr uint32_t TEXT_ELAPSED = 1635;                 // 1 count, 10 unit name
constexpr uint32_t TEXT_HOURS_AND_MINUTES = 59835;      // 1 hours, 10 their unit, 2 minutes, 11 theirs
constexpr uint32_t TEXT_CLOCK = 100275;                 // 7 hour, 8 minute
constexpr uint32_t TEXT_CLOCK_AM_PM = 1634;             // 7 hour, 8 minute, 12 am or pm
constexpr uint32_t TEXT_AM = 1632;
constexpr uint32_t TEXT_PM = 1633;

// A number as 16-bit text, "%u" or "%02u".
struct Number {
    // Twelve units hold the longest value, 4294967295, with its ten digits and the terminator.
    char16_t text[12];
    Number(uint32_t value, bool twoDigits) { StrPrintf(text, arrsize(text), twoDigits ? u"%02u" : u"%u", value); }
};

}  // namespace

const char16_t* ConstTimeFormatDateLong(uint64_t time) {
    TimeDesc desc;
    OsTimeToLocalDesc(time, &desc);
    uint32_t month = desc.month;
    // Months count from 1, so row 0 names no month; CONST_ROW checks only the upper end and would
    // let a zero through.
    ASSERT(month);
    const char16_t* dayName = TextCode(*CONST_ROW(s_dayStr, desc.dayOfWeek));
    const char16_t* monthName = TextCode(*CONST_ROW(s_monthStr, month));
    // The parameter kinds have separate number ranges in the text: NUM2 fills its 2, STR1 its 7
    // and CODED1 its 10. A changed kind or digit here must match the parameters listed at the
    // TEXT_ constants.
    return TextCodeFormat(TEXT_DATE_LONG, TEXT_PARAM_CODED1, dayName, TEXT_PARAM_NUM2, desc.day, TEXT_PARAM_CODED3,
                          monthName, TEXT_PARAM_NUM4, desc.year, TEXT_PARAM_END);
}

const char16_t* ConstTimeFormatDate(uint64_t time, uint32_t form) {
    TimeDesc desc;
    OsTimeToLocalDesc(time, &desc);
    return TextCodeFormat(form ? TEXT_DATE_SHORT : TEXT_DATE, TEXT_PARAM_NUM2, desc.day, TEXT_PARAM_NUM3, desc.month,
                          TEXT_PARAM_NUM4, desc.year, TEXT_PARAM_END);
}

// Splits by remainders: 3725 seconds give 1 hour, 02 minutes (125 / 60) and 05 seconds, shown with
// the hour as 01. Hours don't roll over into days, so 90000 seconds start with 25.
const char16_t* ConstTimeFormatHms(uint32_t seconds) {
    Number m((seconds % 3600) / 60, true);
    Number s(seconds % 60, true);
    uint32_t hours = seconds / 3600;
    // Below 3600 seconds the hour is left out, not shown as 00; minutes and seconds keep the same
    // parameters in both texts.
    if (!hours)
        return TextCodeFormat(TEXT_MINUTES_SECONDS, TEXT_PARAM_STR2, m.text, TEXT_PARAM_STR3, s.text, TEXT_PARAM_END);
    Number h(hours, true);
    return TextCodeFormat(TEXT_HOURS_MINUTES_SECONDS, TEXT_PARAM_STR1, h.text, TEXT_PARAM_STR2, m.text, TEXT_PARAM_STR3,
                          s.text, TEXT_PARAM_END);
}

const char16_t* ConstTimeFormatElapsedDesc(const TimeDuration& simpleElapsedDesc) {
    // The unit indexes s_unitStrs directly below, so this is its only range check here.
    ASSERT_TEXT(simpleElapsedDesc.unit < arrsize(s_unitStrs), "simpleElapsedDesc.timeUnit < arrsize(s_unitStrs)");
    return TextCodeFormat(TEXT_ELAPSED, TEXT_PARAM_NUM1, simpleElapsedDesc.count, TEXT_PARAM_CODED1,
                          TextCode(s_unitStrs[simpleElapsedDesc.unit]), TEXT_PARAM_END);
}

const char16_t* ConstTimeFormatElapsed(uint32_t seconds) {
    TimeDuration duration;
    TimeSplitDuration(seconds, &duration);
    return ConstTimeFormatElapsedDesc(duration);
}

// Leftover seconds are dropped, not rounded: 5459 gives 1 and 30, and anything under 60 gives 0
// and 0. Both units are shown even when their count is 0.
const char16_t* ConstTimeFormatHoursMinutes(uint32_t seconds) {
    return TextCodeFormat(TEXT_HOURS_AND_MINUTES, TEXT_PARAM_NUM1, seconds / 3600, TEXT_PARAM_CODED1,
                          TextCode(s_unitStrs[TIME_UNIT_HOUR]), TEXT_PARAM_NUM2, (seconds % 3600) / 60,
                          TEXT_PARAM_CODED2, TextCode(s_unitStrs[TIME_UNIT_MINUTE]), TEXT_PARAM_END);
}

const char16_t* ConstTimeGetMonthName(uint32_t month, bool abbreviated) {
    ASSERT(month);
    ASSERT(month < arrsize(s_monthStr));
    return TextCode(abbreviated ? s_monthAbbrevStr[month] : s_monthStr[month]);
}

const char16_t* ConstTimeFormatClock(uint64_t time, uint32_t flags) {
    bool use24 = flags & CONST_TIME_CLOCK_24_HOUR;
    bool showAmPm = flags & CONST_TIME_CLOCK_AM_PM;
    // The am or pm mark goes only with a 12-hour clock; neither flag set gives 12-hour time
    // without a mark.
    ASSERT(!showAmPm || !use24);
    TimeDesc desc;
    if (flags & CONST_TIME_CLOCK_UTC) OsTimeToDesc(time, &desc);
    else OsTimeToLocalDesc(time, &desc);
    // On the 12-hour clock 0 and 12 both become 12, and 13 becomes 1.
    uint32_t hour = use24 ? desc.hour : (desc.hour % 12 ? desc.hour % 12 : 12);
    Number h(hour, flags & CONST_TIME_CLOCK_TWO_DIGITS);
    Number m(desc.minute, true);
    // The half of the day comes from desc.hour, because `hour` may already be folded to 1 to 12.
    // TEXT_CLOCK has no parameter 12, so the mark shows only with TEXT_CLOCK_AM_PM.
    return TextCodeFormat(showAmPm ? TEXT_CLOCK_AM_PM : TEXT_CLOCK, TEXT_PARAM_STR1, h.text, TEXT_PARAM_STR2, m.text,
                          TEXT_PARAM_CODED3, TextCode(desc.hour < 12 ? TEXT_AM : TEXT_PM), TEXT_PARAM_END);
}
