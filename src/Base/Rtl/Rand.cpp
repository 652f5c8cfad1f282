#include "Base/Rtl/Rand.h"

// One generator for the process until contexts carry their own.
static uint32_t s_w = 0x1F12, s_z = 0x159A;

void RandSeed(uint32_t seedA, uint32_t seedB) {
    s_w = seedA ? seedA : 0x1F12;
    s_z = seedB ? seedB : 0x159A;
}

uint32_t RandUnsigned() {
    s_z = 36969 * (s_z & 0xFFFF) + (s_z >> 16);
    s_w = 18000 * (s_w & 0xFFFF) + (s_w >> 16);
    return (s_z << 16) + s_w;
}
