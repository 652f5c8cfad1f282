// The account forms' field rules, apart from the forms so they can be checked alone.
#include <cstddef>
#include <iterator>

#include "Base/Rtl/Time.h"
#include "Game/Ui/Store/StoreAccount.h"
#include "Net/GameLib/GmName.h"

namespace {

constexpr uint32_t MIN_AGE = 13, PHONE_UNITS = 20, PHONE_DIGITS = 9, EMAIL_UNITS = 64, PASSWORD_UNITS = 16;
constexpr uint32_t NAME_MIN = 5, PASSWORD_MIN = 8, NAME_UNITS = 64;
// The order of this list is the sorting order: StoreCountryAfter compares the indices, so moving
// an entry moves the country.
constexpr const char16_t* LEADING[] = {u"__", u"CA", u"FR", u"DE", u"IT", u"ES", u"GB", u"US"};

// Only ASCII counts, so an accented letter cannot start a name or password but does count as the
// password's other character.
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c - u'A' + u'a') : c; }

// Matches exactly two units and the terminator: "US" gives 7, "USA" and null give -1. The third
// unit is read only once two have matched, so a shorter code is not read past its end.
int LeadingIndex(const char16_t* code) {
    for (int i = 0; i < (int)std::size(LEADING); ++i)
        if (code && code[0] == LEADING[i][0] && code[1] == LEADING[i][1] && !code[2]) return i;
    return -1;
}

// Stops at most units, so a full buffer without a terminator is not overrun; null counts as empty.
uint32_t Length(const char16_t* text, uint32_t most) {
    uint32_t n = 0;
    while (text && n < most && text[n]) ++n;
    return n;
}

}  // namespace

bool StoreAgeReached(uint32_t birthYear, uint32_t birthMonth, uint32_t birthDay, uint32_t year, uint32_t month,
                     uint32_t day) {
    if (birthYear > year) return false;
    // Born 2010-06-15 and asked on 2023-06-14, the years give 13, the birthday still ahead takes
    // one off, and 12 is refused; a day later 13 passes.
    uint32_t age = year - birthYear;
    if (month < birthMonth || (month == birthMonth && day < birthDay)) {
        // Guards the unsigned age against wrapping from 0 to a huge value that would pass.
        if (!age) return false;
        --age;
    }
    return age >= MIN_AGE;
}

void StoreTodayUtc(uint32_t* year, uint32_t* month, uint32_t* day) {
    // File time counts 100 ns from 1601-01-01; days from 1970-01-01 go through the civil
    // calendar's 400-year eras.
    constexpr uint64_t TICKS_PER_DAY = 864000000000ull, DAYS_1601_TO_1970 = 134774;
    // Adding 719468 counts the days from 1 March of year 0, which puts the leap day at the end of
    // a year. For 1970-01-01 days is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10: day 1,
    // month 1, year 369 + 1600 + 1 = 1970.
    const int64_t days = (int64_t)(TimeGetFileTime() / TICKS_PER_DAY) - (int64_t)DAYS_1601_TO_1970 + 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const uint32_t doe = (uint32_t)(days - era * 146097);
    const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year.
    const uint32_t mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = (uint32_t)(yoe + era * 400) + (*month <= 2 ? 1 : 0);
}

uint32_t StorePhoneClean(const char16_t* in, char16_t* out, bool* changed) {
    uint32_t digits = 0, kept = 0;
    *changed = false;
    const uint32_t units = Length(in, PHONE_UNITS);
    // kept never runs ahead of i. "12.34a" leaves "1234", returns 4 and sets changed.
    for (uint32_t i = 0; i < units; ++i) {
        const char16_t c = in[i];
        const bool digit = c >= u'0' && c <= u'9';
        if (digit || c == u' ' || c == u'(' || c == u')' || c == u'+' || c == u'-' || c == u'/' || c == u'X' ||
            c == u'\\' || c == u'x') {
            out[kept++] = c;
            digits += digit;
        } else {
            *changed = true;
        }
    }
    out[kept] = 0;
    return digits;
}

int StoreCountryAfter(const char16_t* codeA, const char16_t* nameA, const char16_t* codeB, const char16_t* nameB) {
    const int a = LeadingIndex(codeA), b = LeadingIndex(codeB);
    // A leading code sorts before any other, and two of them by index: US, 7, comes after CA, 1.
    if (a >= 0 || b >= 0) return b >= 0 && (a < 0 || a > b);
    for (uint32_t i = 0;; ++i) {
        const char16_t ca = nameA ? Fold(nameA[i]) : 0, cb = nameB ? Fold(nameB[i]) : 0;
        // A name that ends first yields 0 and sorts earlier, so "Niger" stands before "Nigeria".
        if (ca != cb) return ca > cb;
        if (!ca) return 0;
    }
}

bool StoreAccountNameValid(const char16_t* name) {
    // The length test comes first, so a null name is refused before name[0] is read.
    return Length(name, NAME_UNITS) >= NAME_MIN && IsAsciiLetter(name[0]);
}

bool StorePasswordValid(const char16_t* password, const char16_t* again) {
    const uint32_t length = Length(password, PASSWORD_UNITS);
    if (length < PASSWORD_MIN || !IsAsciiLetter(password[0])) return false;
    bool other = false;
    // The first unit is already known to be a letter, so "abcdefgh" fails and "abcdefg1" passes.
    for (uint32_t i = 1; i < length; ++i) other = other || !IsAsciiLetter(password[i]);
    if (!other) return false;
    // The confirmation must be the same text: a password differing in case is another one.
    for (uint32_t i = 0; i < PASSWORD_UNITS; ++i) {
        // A missing confirmation reads as empty and so fails against the password's first unit.
        const char16_t a = password[i], b = again ? again[i] : 0;
        if (a != b) return false;
        if (!a) break;
    }
    return true;
}

bool StoreEmailValid(const char16_t* email) {
    // The rule reads 8-bit text: anything past ASCII becomes a character it refuses.
    char narrow[EMAIL_UNITS + 1] = {};
    const uint32_t units = Length(email, EMAIL_UNITS);
    // narrow is one longer than the limit and starts zeroed, so 64 units still end in a
    // terminator.
    for (uint32_t i = 0; i < units; ++i) narrow[i] = email[i] < 0x80 ? (char)email[i] : '\x01';
    char16_t checked[EMAIL_UNITS + 1];
    return units && GmNameValidateEmail(checked, narrow, EMAIL_UNITS + 1, 0) == 0;
}

void StoreWipe(void* buffer, size_t bytes) {
    // Writes through a volatile pointer must be carried out even if the buffer is never read
    // again.
    volatile uint8_t* p = (volatile uint8_t*)buffer;
    while (bytes--) *p++ = 0;
}
