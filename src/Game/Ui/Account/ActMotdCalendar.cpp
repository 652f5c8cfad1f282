/*
 * Picks the seasonal announcements for a moment in time and finds the text ids of calendar rows
 * and weekly rotation values. The time, in seconds since 2001, becomes a day number and then a
 * year; each row's dates are set in that year and turned back into seconds for the comparison.
 * Callers first ask for the shown row numbers, then for each row's texts. The tables are constant,
 * so nothing is kept between calls.
 */
#include "Base/Rtl/Err.h"
#include "Game/Ui/Account/ActMotd.h"

// The seasonal calendar and the texts of the weekly rotations. Dates are UTC in the year of
// the current time; a row shows strictly between its start and end second.

namespace {

// Month and day count from 1, as DaysFromCivil expects; yearOffset lets a season end after New
// Year.
struct MotdDate {
    uint32_t yearOffset;  // 0: the current year, 1: the next
    uint32_t month, day, hour;
};
struct MotdCalendarRow {
    MotdDate start, end;
    uint32_t headerText, bodyText;
};

// Row 8's body is its own text; rows 3 and 4 are one season across the turn of the year.
const MotdCalendarRow MOTD_CALENDAR[ACT_MOTD_CALENDAR_ROWS] = {
    {{0, 1, 24, 20}, {0, 2, 7, 20}, 99835, 99836},   {{0, 6, 20, 19}, {0, 7, 4, 19}, 99845, 99846},
    {{0, 10, 11, 19}, {0, 11, 2, 20}, 99855, 99856}, {{0, 12, 12, 20}, {1, 1, 2, 20}, 99859, 99860},
    {{0, 1, 1, 0}, {0, 1, 2, 20}, 99859, 99860},     {{0, 3, 7, 19}, {0, 3, 21, 19}, 99837, 99838},
    {{0, 4, 1, 7}, {0, 4, 2, 7}, 99839, 99840},      {{0, 4, 3, 19}, {0, 4, 17, 19}, 99841, 99842},
    {{0, 4, 15, 19}, {0, 5, 6, 19}, 99843, 79553},   {{0, 7, 17, 19}, {0, 7, 31, 19}, 99847, 99848},
    {{0, 8, 18, 19}, {0, 9, 1, 19}, 99849, 99850},   {{0, 9, 6, 19}, {0, 9, 20, 19}, 99851, 99852},
    {{0, 10, 1, 7}, {0, 11, 1, 8}, 99853, 99854},    {{0, 11, 14, 20}, {0, 11, 28, 20}, 99857, 99858},
};

struct MotdRotationText {
    uint32_t value, headerText, bodyText;
};
const MotdRotationText MOTD_ROTATION_A[] = {
    {24, 100075, 100076}, {12, 100069, 100070}, {25, 100073, 100074}, {23, 100081, 100082}, {128, 100085, 100086},
    {129, 100079, 100080}, {130, 100071, 100072}, {131, 100077, 100078}, {132, 100083, 100084},
};
const MotdRotationText MOTD_ROTATION_B[] = {
    {28, 100057, 100058}, {9, 100065, 100066},  {14, 100063, 100064},
    {92, 100067, 100068}, {6, 100059, 100060}, {30, 100061, 100062},
};

constexpr int64_t SECONDS_PER_DAY = 86400;

// Days from 1970-01-01 of a proleptic Gregorian date (eras of 400 years).
int64_t DaysFromCivil(int64_t year, uint32_t month, uint32_t day) {
    // January and February count as the last months of the year before, so the leap day ends the
    // year and the month formula needs no leap test. 2001-01-01 becomes year 2000, era 5, day of
    // year 306, and the result is 5 * 146097 + 306 - 719468 = 11323.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The year of a day counted from 1970-01-01.
int64_t YearFromDays(int64_t days) {
    // Undoes DaysFromCivil as far as the year: day 11323 gives era 5, year of era 0 and month
    // index 10. Index 0 is March, so 10 and 11 are January and February of the next civil year,
    // here 2001.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    return yearOfEra + era * 400 + (monthIndex >= 10);
}

const int64_t DAYS_TO_2001 = DaysFromCivil(2001, 1, 1);

// Signed 64-bit, because row 3's end in the following year can pass the range of the 32-bit time
// it is compared with.
int64_t SecondsSince2001(int64_t year, const MotdDate& date) {
    const int64_t days = DaysFromCivil(year + date.yearOffset, date.month, date.day) - DAYS_TO_2001;
    return days * SECONDS_PER_DAY + int64_t(date.hour) * 3600;
}

// The first match wins; without one the outputs keep what the caller put there.
bool RotationTexts(const MotdRotationText* table, uint32_t count, uint32_t value, uint32_t* header, uint32_t* body) {
    for (uint32_t i = 0; i < count; ++i)
        if (table[i].value == value) {
            *header = table[i].headerText;
            *body = table[i].bodyText;
            return true;
        }
    return false;
}

}  // namespace

uint32_t ActMotdCalendarShown(uint32_t now, uint32_t* rows) {
    const int64_t year = YearFromDays(DAYS_TO_2001 + now / SECONDS_PER_DAY);
    uint32_t count = 0;
    for (uint32_t row = 0; row < ACT_MOTD_CALENDAR_ROWS; ++row) {
        const MotdCalendarRow& r = MOTD_CALENDAR[row];
        // Seasons may overlap: on April 16 both rows 7 and 8 pass. At New Year `year` moves on, so
        // row 3's start jumps to the next December and row 4 carries the same texts on to January
        // 2.
        if (SecondsSince2001(year, r.start) < now && now < SecondsSince2001(year, r.end)) rows[count++] = row;
    }
    return count;
}

void ActMotdCalendarTexts(uint32_t row, uint32_t* headerText, uint32_t* bodyText) {
    ASSERT_TEXT(row < ACT_MOTD_CALENDAR_ROWS, "row < arrsize(s_motdCalendar)");
    *headerText = MOTD_CALENDAR[row].headerText;
    *bodyText = MOTD_CALENDAR[row].bodyText;
}

bool ActMotdRotationTexts(uint32_t rotation, uint32_t value, uint32_t* headerText, uint32_t* bodyText) {
    // Any rotation other than 0 searches the second table.
    if (rotation == 0) return RotationTexts(MOTD_ROTATION_A, (uint32_t)arrsize(MOTD_ROTATION_A), value, headerText, bodyText);
    return RotationTexts(MOTD_ROTATION_B, (uint32_t)arrsize(MOTD_ROTATION_B), value, headerText, bodyText);
}
