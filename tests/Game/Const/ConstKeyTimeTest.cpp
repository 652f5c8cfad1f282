/*
 * Checks the texts made for keys, clock times, dates and durations. FrameTestReadableText gives a
 * text as "id{params}", where a parameter may be a number, a quoted literal or another such text,
 * so the tests compare ids and not the wording of a language. Two settings outlive a call: the TZ
 * variable, which TimeZone puts back, and the layout character, which its test resets itself.
 * Clock and date tests set a zone first, because these texts are in local time by default.
 */
#include "Game/Const/ConstKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Base/Os/Win32/OsTime.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstTime.h"
#include "Platform/Window/WindowTestHooks.h"
#include "support/FrameHarnessText.h"

namespace {

// "id{params}" without the id: the parameters a key's text carries.
std::string Params(const std::string& readable) { return readable.substr(readable.find('{')); }
std::string Id(const std::string& readable) { return readable.substr(0, readable.find('{')); }

struct KeyCase {
    uint32_t key;
    const char* params;  // with the id where the id is fixed
};
// 32 to 1 and 43 to 12 are the ends of one numbered group, key - 31; 95 to 0 and 104 to 9 are
// those of another, key - 95. Where no id is given, just the parameters are compared.
const KeyCase KEY_CASES[] = {
    {32, "{1}"},  {43, "{12}"},  {95, "{0}"},  {104, "{9}"}, {107, "{1}"}, {111, "{5}"},
    {129, "{1}"}, {201, "{12}"}, {181, "{2}"}, {229, "80955{1,1}"}, {293, "80955{8,7}"}, {253, "88055{}"},
    {262, "80955{1,4}"},
};

// Sets the time zone for the life of the object.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* old = getenv("TZ");
        m_had = old != nullptr;
        // Copied, because the string getenv returned may change once setenv runs. Whether TZ was
        // set at all is kept apart, so that the destructor can unset it again.
        if (old) m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ; localtime_r, for one, need not look at the
        // variable itself.
        tzset();
    }
    ~TimeZone() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    std::string m_old;
};

// The parts count as UTC: under EST5 below, hour 13 reads back as 13 with the UTC flag and as 8
// without it.
uint64_t FileTime(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second) {
    TimeDesc desc = {year, month, day, 0, hour, minute, second};
    return OsTimeDescToFileTime(&desc);
}

struct ClockCase {
    uint32_t hour, minute, flags;
    const char* want;
};
// Hour 0 is "12" on the twelve-hour clock, 12 stays "12" and 13 becomes "1". The two-digit flag
// pads just the hour, as minutes are padded anyway. The third parameter is 1632 before noon and
// 1633 from 12:00 on, whichever form is used.
const ClockCase CLOCK_CASES[] = {
    {0, 5, 0, "100275{\"12\",\"05\",1632{}}"},
    {0, 5, CONST_TIME_CLOCK_24_HOUR | CONST_TIME_CLOCK_TWO_DIGITS, "100275{\"00\",\"05\",1632{}}"},
    {0, 5, CONST_TIME_CLOCK_24_HOUR, "100275{\"0\",\"05\",1632{}}"},
    {13, 7, CONST_TIME_CLOCK_AM_PM, "1634{\"1\",\"07\",1633{}}"},
    {13, 7, CONST_TIME_CLOCK_AM_PM | CONST_TIME_CLOCK_TWO_DIGITS, "1634{\"01\",\"07\",1633{}}"},
    {12, 0, CONST_TIME_CLOCK_AM_PM, "1634{\"12\",\"00\",1633{}}"},
    {11, 59, CONST_TIME_CLOCK_AM_PM, "1634{\"11\",\"59\",1632{}}"},
};

struct DurationCase {
    uint32_t seconds;
    const char* hms;
    const char* elapsed;
};
// 90061 is 25 * 3600 + 60 + 1: the first form lets the hours run past 24, while the elapsed form
// keeps the largest whole unit, 1 day, and drops the rest. Under an hour the first form leaves the
// hours out.
const DurationCase DURATION_CASES[] = {
    {59, "31896{\"00\",\"59\"}", "1635{59,1636{}}"},
    {3600, "31895{\"01\",\"00\",\"00\"}", "1635{1,1638{}}"},
    {90061, "31895{\"25\",\"01\",\"01\"}", "1635{1,1639{}}"},  // 1 day, 1 hour, 1 minute, 1 second
    {0, "31896{\"00\",\"00\"}", "1635{0,1636{}}"},
};

}  // namespace

TEST(ConstKey, NamesCarryTheKeysNumber) {
    for (const KeyCase& c : KEY_CASES) {
        SCOPED_TRACE(c.key);
        std::string got = FrameTestReadableText(ConstKeyGetName(c.key));
        if (c.params[0] == '{') EXPECT_EQ(Params(got), c.params);
        else EXPECT_EQ(got, c.params);
    }
    // A numbered group shares one text.
    EXPECT_EQ(Id(FrameTestReadableText(ConstKeyGetName(32))), Id(FrameTestReadableText(ConstKeyGetName(43))));
    EXPECT_EQ(Id(FrameTestReadableText(ConstKeyGetName(95))), Id(FrameTestReadableText(ConstKeyGetName(104))));
    EXPECT_EQ(FrameTestReadableText(ConstKeyGetInfoName(229)), "80956{1,1}");
    EXPECT_EQ(FrameTestReadableText(ConstKeyGetInfoName(286)), "80956{1,7}");
}

TEST(ConstKey, PrintableKeysAreTheLayoutsCharacter) {
    WindowTestSetLayoutChar(0x10, u'a');  // a French keyboard types 'a' where US has Q
    EXPECT_EQ(FrameTestReadableText(ConstKeyGetName('Q')), "8{\"a\"}");
    WindowTestSetLayoutChar(0x10, u' ');  // not printable: the key's own name
    EXPECT_NE(Id(FrameTestReadableText(ConstKeyGetName('Q'))), "8");
    // The layout setting outlives the test, so it is put back for the tests that follow.
    WindowTestSetLayoutChar(0x10, 0);
}

TEST(ConstKeyDeathTest, UnusedAndOutOfRangeKeys) {
    // 120 lies below CONST_KEY_FIRST, as 127 does too, so the unsigned subtraction wraps to a huge
    // number and the one comparison catches keys on both sides of the table.
    EXPECT_DEATH(ConstKeyGetName(120), "Assertion: key - CONST_KEY_FIRST < arrsize\\(s_keyInfo\\)\n");
    EXPECT_DEATH(ConstKeyGetName(CONST_KEY_TERM), "Assertion: key - CONST_KEY_FIRST < arrsize\\(s_keyInfo\\)\n");
    EXPECT_DEATH(ConstKeyGetInfoName(127), "Assertion: key >= CONST_KEY_FIRST\n");
}

TEST(ConstKey, DefaultBindings) {
    const uint32_t* keys = ConstKeyGetDefaultBindings();
    EXPECT_EQ(keys[0], 137u);
    EXPECT_EQ(keys[89], 253u);
    EXPECT_EQ(keys[KEYS - 1], 116u);
}

TEST(ConstTime, ClockTexts) {
    TimeZone utc("UTC");
    for (const ClockCase& c : CLOCK_CASES) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " flags " << c.flags);
        EXPECT_EQ(FrameTestReadableText(ConstTimeFormatClock(FileTime(2010, 3, 4, c.hour, c.minute, 30), c.flags)), c.want);
    }
}

TEST(ConstTime, ClockIsLocalUnlessAskedForUtc) {
    TimeZone est("EST5");  // five hours behind UTC, no summer time
    uint64_t time = FileTime(2010, 7, 4, 13, 7, 0);
    EXPECT_EQ(FrameTestReadableText(ConstTimeFormatClock(time, CONST_TIME_CLOCK_24_HOUR)), "100275{\"8\",\"07\",1632{}}");
    EXPECT_EQ(FrameTestReadableText(ConstTimeFormatClock(time, CONST_TIME_CLOCK_24_HOUR | CONST_TIME_CLOCK_UTC)),
              "100275{\"13\",\"07\",1633{}}");
    // 02:00 UTC on 4 July is 21:00 on 3 July in this zone, so the day must be 3.
    EXPECT_EQ(FrameTestReadableText(ConstTimeFormatDate(FileTime(2010, 7, 4, 2, 0, 0), 1)), "1630{3,7,2010}");
}

TEST(ConstTime, DatesInLocalTime) {
    TimeZone utc("UTC");
    uint64_t time = FileTime(2009, 12, 31, 23, 59, 0);  // a Thursday
    // The parameters are weekday, day, month and year. Month texts run on from January's 1606, so
    // December is 1606 + 11 = 1617; the true argument below picks from a second set, where
    // December is 1629.
    EXPECT_EQ(FrameTestReadableText(ConstTimeFormatDateLong(time)), "1631{1596{},31,1617{},2009}");
    EXPECT_EQ(FrameTestReadableText(ConstTimeFormatDate(time, 0)), "61774{31,12,2009}");
    EXPECT_EQ(FrameTestReadableText(ConstTimeGetMonthName(1, false)), "1606{}");
    EXPECT_EQ(FrameTestReadableText(ConstTimeGetMonthName(12, true)), "1629{}");
}

TEST(ConstTime, Durations) {
    for (const DurationCase& c : DURATION_CASES) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FrameTestReadableText(ConstTimeFormatHms(c.seconds)), c.hms);
        EXPECT_EQ(FrameTestReadableText(ConstTimeFormatElapsed(c.seconds)), c.elapsed);
    }
    EXPECT_EQ(FrameTestReadableText(ConstTimeFormatHoursMinutes(90061)), "59835{25,1638{},1,1637{}}");
    EXPECT_EQ(FrameTestReadableText(ConstTimeFormatElapsedDesc({TIME_UNIT_WEEK, 3})), "1635{3,1640{}}");
}

TEST(ConstTimeDeathTest, BadUnitsMonthsAndClockFlags) {
    EXPECT_DEATH(ConstTimeFormatElapsedDesc({TIME_UNITS, 1}),
                 "Assertion: simpleElapsedDesc.timeUnit < arrsize\\(s_unitStrs\\)\n");
    // Months count from 1, so 0 and 13 are both out of range, and each trips an assertion of its
    // own.
    EXPECT_DEATH(ConstTimeGetMonthName(0, false), "Assertion: month\n");
    EXPECT_DEATH(ConstTimeGetMonthName(13, false), "Assertion: month < arrsize\\(s_monthStr\\)\n");
    EXPECT_DEATH(ConstTimeFormatClock(0, CONST_TIME_CLOCK_24_HOUR | CONST_TIME_CLOCK_AM_PM),
                 "Assertion: !showAmPm \\|\\| !use24\n");
}
