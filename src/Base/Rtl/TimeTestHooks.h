// Test knob of the process clock.
#pragma once

#include <cstdint>

// The process clock (TimeGetMsRaw) reads ms while fake is set, the real clock again after.
void TimeTestSetProcessMs(bool fake, uint32_t ms);
