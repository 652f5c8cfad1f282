// Random numbers of the current context: a multiply-with-carry generator.
#pragma once

#include <cstdint>

// Seeds the current context's generator; a seed of 0 takes that seed's default.
void RandSeed(uint32_t seedA, uint32_t seedB);
uint32_t RandUnsigned();
