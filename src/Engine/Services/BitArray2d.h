// The 2-D bit array behind the agent engine's occupancy bits: a chain of levels, each an
// array of 32-bit words, all levels holding the same word count once grown together. The
// array owns its levels. No lock: the owner serialises its use.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct BitArray2d;

// The words of level `level` (0 is the base). Fatal: a level that does not exist ("array").
Array<uint32_t>* BitArray2dGetLevel(BitArray2d* array, uint32_t level);
// Creates the missing levels up to `levels` in all, each with the base level's word count,
// zeroed.
void BitArray2dAddLevels(BitArray2d* array, uint32_t levels);
// Grows every level to hold word wordIndex; new words are 0.
void BitArray2dGrow(BitArray2d* array, uint32_t wordIndex);

struct BitArray2d {
    BitArray2d() = default;
    ~BitArray2d() { delete m_next; }
    BitArray2d(const BitArray2d&) = delete;
    BitArray2d& operator=(const BitArray2d&) = delete;

    Array<uint32_t> m_words;       // this level's
    BitArray2d* m_next = nullptr;  // the next level, owned
};
