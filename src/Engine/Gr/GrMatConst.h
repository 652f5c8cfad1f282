// Named material shader constants: the process-wide registry that gives each constant name
// ("waterFresnel", "skyHazeScale", ...) one small dense number, so a value a game module
// sets on the device by number reaches the register the shader program reads. Numbers are
// handed out in order of first registration and never reused; names are case-sensitive.
// Interactive thread only (the back ends call it while flushing, on that thread).
#pragma once

#include <cstdint>

// Query slot 24: the number of a name, registering it with `registers` 4-float registers
// when new. A known name asked with another register count keeps the smaller one, logged.
uint32_t DdiMatConstRegister(const char* name, uint32_t registers);
// For game modules: a one-register constant.
uint32_t GrMatConstRegister(const char* name);
// Query slot 25: the name of a number, or "" when none has it.
const char* DdiMatConstGetName(uint32_t index);
// The register count of a name; 0 when unknown.
uint32_t GrMatConstGetRegisters(const char* name);
