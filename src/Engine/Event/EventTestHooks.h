// Test knobs of the event loop.
#pragma once

#include <cstdint>

typedef uint32_t (*EventTestClockMs)();
typedef uint64_t (*EventTestClockUs)();

// Replaces the process clocks the loop reads (the executive's milliseconds and the
// performance counter in microseconds); null restores the real ones. Set before any
// context exists.
void EventTestSetClock(EventTestClockMs ms, EventTestClockUs us);
