// The C runtime's rand(): a per-thread linear congruential generator whose 15-bit results
// the effects divide by RAND_CRT_MAX. It is ours rather than the C library's so that every
// platform draws the same sequence (glibc's rand has another formula and range). Each
// thread has its own state, seeded 1 until the thread seeds it.
#pragma once

#include <cstdint>

const uint32_t RAND_CRT_MAX = 32767;

// Any thread; affects only the calling thread's sequence.
void RandCrtSeed(uint32_t seed);
// 0 to RAND_CRT_MAX: state = state × 214013 + 2531011, result = bits 16 to 30 of the state.
uint32_t RandCrt();
