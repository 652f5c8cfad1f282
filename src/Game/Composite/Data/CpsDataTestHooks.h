// Test knobs of the composite data index.
#pragma once

#include <cstdint>

// Replaces the index with the one parsed from these bytes; false (and an empty index) when
// they do not parse. What a load does between reading the file and its failure handling.
bool CpsDataTestParseIndex(const void* data, uint32_t bytes);
// Empties the index.
void CpsDataTestFree();
// Instead of ending the program, a load that fails calls this with the message (it must not
// return: a test throws from it). Null restores the exit.
typedef void (*CpsDataStopProc)(const char* message);
void CpsDataTestSetStop(CpsDataStopProc proc);
