/*
 * Edits and searches bits held in 32-bit words. The writing methods call GrowZero before they
 * touch a word, so new words start at 0, and those that can leave zero words at the end finish
 * with Trim. Both searches run through FindBit.
 */
#include "Base/Rtl/BitArray.h"

// Never shrinks: SetBytes needs its own SetCount after this to drop surplus words.
void BitArray::GrowZero(uint32_t words) {
    uint32_t oldCount = Count();
    if (words <= oldCount) return;
    SetCount(words);
    MemZero(Ptr() + oldCount, (size_t)(words - oldCount) * sizeof(uint32_t));
}

void BitArray::Trim(uint32_t wordCount) {
    if (wordCount > Count()) wordCount = Count();
    while (wordCount && !(*this)[wordCount - 1]) --wordCount;
    SetCount(wordCount);
}

void BitArray::SetBit(uint32_t bit) {
    GrowZero(bit / 32 + 1);
    (*this)[bit / 32] |= 1u << (bit % 32);
}

void BitArray::Clear(uint32_t bit) {
    uint32_t word = bit / 32;
    if (word >= Count()) return;
    uint32_t& w = (*this)[word];
    w &= ~(1u << (bit % 32));
    // The word just became 0, so trimming to word drops it along with any zero words directly
    // below.
    if (!w && word == Count() - 1) Trim(word);
}

void BitArray::SetBytes(const void* source, uint32_t bytes) {
    // Rounds up in 64 bits, as bytes * 8 would overflow 32 bits from 0x20000000 bytes on. 5 bytes
    // give (40 + 31) / 32 = 2 words.
    uint32_t words = (uint32_t)(((uint64_t)bytes * 8 + 31) / 32);
    GrowZero(words);
    SetCount(words);
    ASSERT(Bytes() >= bytes);
    // The bytes replace the contents: a last word the bytes only partly fill keeps
    // nothing of what it held before.
    if (words) (*this)[words - 1] = 0;
    MemCopy(Ptr(), source, bytes);
    Trim(words);
}

void BitArray::Or(const BitArray& other) {
    GrowZero(other.Count());
    for (uint32_t i = 0; i < other.Count(); ++i) (*this)[i] |= other[i];
    Trim(Count());
}

static int32_t FindBit(const uint32_t* words, uint32_t count, uint32_t wordIndex, uint32_t firstWordMask,
                       uint32_t invert) {
    for (uint32_t i = wordIndex; i < count; ++i) {
        uint32_t w = words[i] ^ invert;
        // The mask comes after the inversion, so in FindClear too its 1 bits mark the positions to
        // consider.
        if (i == wordIndex) w &= firstWordMask;
        if (w) return (int32_t)(i * 32 + (uint32_t)__builtin_ctz(w));
    }
    return -1;
}

int32_t BitArray::FindSet(uint32_t wordIndex, uint32_t firstWordMask) const {
    return FindBit(Ptr(), Count(), wordIndex, firstWordMask, 0);
}

int32_t BitArray::FindClear(uint32_t wordIndex, uint32_t firstWordMask) const {
    return FindBit(Ptr(), Count(), wordIndex, firstWordMask, 0xFFFFFFFF);
}

void BitArray::SetField(uint32_t bitIndex, uint32_t count, uint32_t value) {
    ASSERT(count <= 8 * sizeof(unsigned));
    ASSERT((count == 8 * sizeof(value)) || !(value >> count));
    if (!count) return;
    // Bit 30 with count 5 ends at bit 34, so lastWord is 1: 2 bits go to the top of word 0 and 3
    // to the bottom of word 1.
    uint32_t lastWord = (uint32_t)(((uint64_t)bitIndex + count - 1) / 32);
    GrowZero(lastWord + 1);
    uint32_t word = bitIndex / 32;
    uint32_t shift = bitIndex % 32;
    // The piece in the first word, then the rest in the next one.
    uint32_t first = count < 32 - shift ? count : 32 - shift;
    // Shifting a 32-bit value by 32 is undefined, hence the separate full mask.
    uint32_t mask = first == 32 ? 0xFFFFFFFF : ((1u << first) - 1);
    (*this)[word] = ((*this)[word] & ~(mask << shift)) | ((value & mask) << shift);
    if (first < count) {
        uint32_t rest = count - first;
        uint32_t restMask = (1u << rest) - 1;
        (*this)[word + 1] = ((*this)[word + 1] & ~restMask) | (value >> first);
    }
    if (lastWord == Count() - 1) Trim(Count());
}
