// Clocks: real time as a 64-bit count of 100 ns units since 1601-01-01 UTC (the file-time
// form stored in files and sent to peers). Any thread.
#pragma once

#include <cstdint>

uint64_t TimeGetFileTime();

// The process's millisecond clock. It starts near a 32-bit wrap, so times compare by
// signed difference.
uint32_t TimeGetMs();
