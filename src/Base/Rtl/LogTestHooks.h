// Test knobs of the log.
#pragma once

#include <cstdint>

// Replaces the millisecond clock of the throttle (null restores it).
void LogTestSetClock(uint32_t (*clock)());
