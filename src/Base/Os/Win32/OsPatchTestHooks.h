// Test knobs of the self-update hand-over.
#pragma once

#include <cstdint>

// Receives every program start in place of posix_spawn: the program and its arguments
// (argv[0] is the program); returns whether it "started". Null: the real start.
typedef bool (*OsPatchExecProc)(const char16_t* path, const char16_t* const* argv, uint32_t argc);
void OsPatchTestSetExecProc(OsPatchExecProc proc);
// The running executable's path in place of the real one (null: the real one).
void OsPatchTestSetExePath(const char16_t* path);
