// Test knobs of the network diagnostics.
#pragma once

#include <cstdint>

namespace IDiag {
struct DiagText;
}

// Runs in place of every child process the tests would start: receives the argument
// vector (terminated by null) and writes what the process would print with DiagTestWrite;
// returns its exit code. It may wait for the cancel with DiagTestWaitCancel. Null restores
// real processes. Set before the tests start.
typedef int32_t (*DiagTestRunner)(const char* const* argv, IDiag::DiagText* out);
void DiagTestSetRunner(DiagTestRunner runner);
void DiagTestWrite(IDiag::DiagText* out, const char* text);
// Waits up to timeoutMs for the running tests to be cancelled; true once they are.
bool DiagTestWaitCancel(uint32_t timeoutMs);

// The hosts of the address, connectivity and route tests, "name" or "name:port" (the port
// replaces the lookup's default: the address query connects to it; the connectivity test
// always tries 6112 and 80). Null restores the built-in names. Set before the tests start;
// the texts must outlive them.
void DiagTestSetHosts(const char16_t* addressServer, const char16_t* const servers[4], const char16_t* traceHost);
