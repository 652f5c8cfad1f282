/*
 * Keeps a countdown as a float of seconds and shows it through its floor. Advancing, reading and
 * formatting all round the same way, so the changed flag goes with the text.
 */
#include "Game/Ui/UiCountdown.h"

#include <cmath>
#include <cstdlib>

#include "Engine/Text/Text.h"

namespace {

constexpr uint32_t UI_COUNTDOWN_TEXT = 1130;  // {str1 minutes, str2 seconds}
constexpr uint32_t UI_COUNTDOWN_MINUTE_CHARS = 5;

// At least two digits, at most `most` characters (the leading ones kept, as a cut print).
void TwoDigits(int64_t value, char16_t* out, uint32_t most) {
    char16_t digits[24];
    uint32_t count = 0;
    // Runs at least once, so 0 still gives a digit. Digits are collected from the last to the
    // first and written out reversed; 123456 with a limit of 5 becomes 12345.
    do {
        digits[count++] = (char16_t)(u'0' + value % 10);
        value /= 10;
    } while (value && count < 20);
    if (count < 2) digits[count++] = u'0';
    uint32_t n = 0;
    while (count && n < most) out[n++] = digits[--count];
    out[n] = 0;
}

}  // namespace

void UiCountdownSet(UiCountdown* counter, int32_t seconds) { counter->seconds = (float)seconds; }

void UiCountdownAdvance(UiCountdown* counter, float seconds, bool* changed) {
    // From -10 a step of 0.4 gives -9.6, whose floor is still -10; a further 0.7 gives -8.9 and
    // reports a change.
    const float before = std::floor(counter->seconds);
    counter->seconds += seconds;
    if (changed) *changed = std::floor(counter->seconds) != before;
}

int32_t UiCountdownSeconds(const UiCountdown* counter) { return (int32_t)std::floor(counter->seconds); }

const char16_t* UiCountdownText(const UiCountdown* counter) {
    // The floor is taken before the sign is dropped, so -64.5 becomes 65 and shows 01 and 05. A
    // counter just below 0 therefore still shows one second.
    const int64_t s = std::llabs((int64_t)std::floor((double)counter->seconds));
    char16_t minutes[UI_COUNTDOWN_MINUTE_CHARS + 1], secs[3];
    TwoDigits(s / 60, minutes, UI_COUNTDOWN_MINUTE_CHARS);
    TwoDigits(s % 60, secs, 2);
    return TextCodeFormat(UI_COUNTDOWN_TEXT, TEXT_PARAM_STR1, minutes, TEXT_PARAM_STR2, secs, TEXT_PARAM_END);
}
