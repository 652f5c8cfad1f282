/*
 * Steps a per-thread 32-bit state, wrapping on overflow, and returns bits 16 to 30.
 */
#include "Base/Rtl/RandCrt.h"

namespace {

thread_local uint32_t s_randCrtState = 1;

}  // namespace

void RandCrtSeed(uint32_t seed) { s_randCrtState = seed; }

uint32_t RandCrt() {
    s_randCrtState = s_randCrtState * 214013u + 2531011u;
    return (s_randCrtState >> 16) & RAND_CRT_MAX;
}
