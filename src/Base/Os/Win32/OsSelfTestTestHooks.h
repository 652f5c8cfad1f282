// Test knobs of the hardware self-test. The test's state is process-wide: tests that call
// it run in a child process.
#pragma once

#include <cstdint>

struct OsSelfTestState {
    uint32_t page;       // 0 to 7
    uint32_t pass;       // at or above the pass count while the pages are being filled
    uint32_t stepsDone;  // the calibration totals
    uint32_t msSpent;
    bool failed;
};
void OsSelfTestGetState(OsSelfTestState* out);
// Replaces the calibration totals, so the next call's step count is known.
void OsSelfTestSetTotals(uint32_t stepsDone, uint32_t msSpent);
// The buffer's 8 pages one after another; null before the first call.
double* OsSelfTestGetBuffer();
// Compares against these seeds (one per pass; kept by pointer) instead of the built-in
// table; null restores the table.
void OsSelfTestSetExpectedSeeds(const uint32_t* seeds);
