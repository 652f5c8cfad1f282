// Random numbers: the current context's generator (a multiply-with-carry pair, so a
// context can run deterministically) and CRandom, a stand-alone generator for code that
// needs its own stream. A context's generator belongs to the thread running the context;
// a CRandom to its owner.
#pragma once

#include <cstdint>

// Seeds the current context's generator; a seed of 0 takes that seed's default.
void RandSeed(uint32_t seedA, uint32_t seedB);
uint32_t RandUnsigned();
uint32_t RandRange(uint32_t min, uint32_t max);  // min <= value < max; max must exceed min
float RandFloat();                               // [0, 1)
float RandRangeFloat(float min, float max);

// The Park-Miller form: state × 48271 mod (2^31 − 1), computed in 32 bits.
class CRandom {
public:
    void Seed(uint32_t seed);  // 0 seeds 123459876
    uint32_t Next();
    float NextFloat();                               // next state × 2^-31
    uint32_t NextRange(uint32_t min, uint32_t max);  // min <= value <= max

    uint32_t m_seed = 0;
    uint32_t m_state = 0;
};
