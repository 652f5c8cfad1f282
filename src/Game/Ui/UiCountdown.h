// A seconds counter with an "mm:ss" text form, for the windows that count down to something
// (the reconnect dialog, the hide-UI control, the world map). Counters count up towards 0
// from a negative start; the text shows the whole seconds left. No state of its own; any
// thread that owns the counter.
#pragma once

#include <cstdint>

struct UiCountdown {
    float seconds = 0.0f;  // negative while counting towards 0
};

void UiCountdownSet(UiCountdown* counter, int32_t seconds);
// Adds seconds; *changed (may be null) tells whether the whole second moved.
void UiCountdownAdvance(UiCountdown* counter, float seconds, bool* changed);
int32_t UiCountdownSeconds(const UiCountdown* counter);  // floor of the counter
// Text 1130 with the minutes and the seconds of |floor| as two-digit strings (scratch).
const char16_t* UiCountdownText(const UiCountdown* counter);
