// Test knobs of the preferences.
#pragma once

#include <cstdint>

// Replaces the millisecond clock that write delays are counted on (null restores the
// active context's clock).
void PrTestSetClock(uint32_t (*clock)());
// Lowers the largest account block (0 restores the network client's 2048 bytes).
void PrTestSetBlockLimit(uint32_t bytes);
