// Bit arrays: growable arrays of 32-bit words. Bit n lives in word n / 32 at bit n % 32,
// least significant first; words past the count read as 0. Operations that can leave
// zero words at the end trim them, so the count is the number of words up to the last
// non-zero one. Not thread-safe: the owner serialises its use.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

class BitArray : public Array<uint32_t> {
public:
    bool Test(uint32_t bit) const {
        uint32_t word = bit / 32;
        return word < Count() && ((*this)[word] >> (bit % 32) & 1);
    }
    // Grows to bit / 32 + 1 words with zero fill when needed and sets the bit.
    void SetBit(uint32_t bit);
    // Clears the bit when its word exists; trims when that was the last word.
    void Clear(uint32_t bit);
    // The array becomes the given bytes (little-endian words), trimmed.
    void SetBytes(const void* source, uint32_t bytes);
    // ORs other's words in, growing to its word count.
    void Or(const BitArray& other);
    // The lowest set (clear) bit from word wordIndex on, as word * 32 + bit; the first word
    // is ANDed with firstWordMask, later words are taken whole. -1 when there is none in the
    // words present.
    int32_t FindSet(uint32_t wordIndex, uint32_t firstWordMask) const;
    int32_t FindClear(uint32_t wordIndex, uint32_t firstWordMask) const;
    // Writes the low `count` bits of value at bit `bitIndex` (count at most 32), growing with
    // zero words; trims when the field ends in the last word.
    void SetField(uint32_t bitIndex, uint32_t count, uint32_t value);
    // The count becomes the number of words up to the last non-zero word among the first
    // wordCount.
    void Trim(uint32_t wordCount);

private:
    void GrowZero(uint32_t words);
};
