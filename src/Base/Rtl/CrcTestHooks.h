// Test knobs of the CRC-32.
#pragma once

#include <cstdint>

// The widest carry-less-multiply fold the CRC may use: 512, 128, or 0 for the tables
// alone (default 512). A narrower limit than the processor offers lets a test or a
// benchmark run every form on one machine; a wider one than it has changes nothing.
void CrcTestLimitFold(uint32_t bits);
