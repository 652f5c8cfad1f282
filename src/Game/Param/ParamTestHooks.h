// Test knob: sets a number switch as if it had been given on the command line.
#pragma once

#include <cstdint>

void ParamTestSetValue(uint32_t value, uint32_t number);
