// Test knobs of the credential store stand-in.
#pragma once

#include <cstdint>

// The bound on one Secret Service call (default 5000 ms).
void SecretTestSetTimeoutMs(uint32_t ms);
