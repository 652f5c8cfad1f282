// The process clocks of the executive. Any thread.
#pragma once

#include <cstdint>

// Process milliseconds. The first reading lies within 65536 ms below a signed or unsigned
// 32-bit wrap, so every user compares such times by signed difference.
uint32_t ExeTimeGetMs();
// UTC system time as a count of 100 ns units since 1601-01-01 (the file-time form).
uint64_t ExeTimeGetFileTime();
