// Test knob of the sound cache: a budget of the test's choosing instead of the one from
// the machine's memory.
#pragma once

#include <cstdint>

void SndCacheSetBudgetBytes(uint32_t bytes);
