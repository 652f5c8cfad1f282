// The network diagnostics mode: tests the connections and writes a report.
#pragma once

#include <cstdint>

// Runs the diagnostics, writing their log to logPath; returns the dialog's result.
uint32_t DiagRun(const char16_t* logPath);
