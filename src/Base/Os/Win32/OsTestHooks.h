// Test knobs of the operating-system layer.
#pragma once

#include <cstdint>

// Replaces the captured process command line (the text is copied).
void OsTestSetCommandLine(const char16_t* commandLine);

// The single-instance guard: how long a later start waits for the running instance's
// window (default 60000 ms), and a proc the running instance calls on its listener
// thread after it answered a later start.
void OsTestSetSingleInstanceWaitMs(uint32_t ms);
void OsTestSetSingleInstanceAskProc(void (*proc)(bool raised));
