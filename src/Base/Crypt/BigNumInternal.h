// Storage and division core shared by the big-integer files.
#pragma once

#include <cstdint>

#include "Base/Crypt/BigNum.h"

namespace IBigNum {

// Room for `capacity` words; the words below the count are kept. Storage that is left is
// wiped (and freed unless it was the caller's).
void Reserve(BigNum* number, uint32_t capacity);
// Sets the count, zeroing the words it adds; the number may be left with a zero top word.
void SetCount(BigNum* number, uint32_t count);
// Drops leading zero words.
void Normalize(BigNum* number);
// Makes `words` the storage of an empty number; it is never freed, only wiped.
void InitExternal(BigNum* number, uint32_t* words, uint32_t capacity);

// The division core for a divisor whose top bit is set: `rem` holds the dividend and
// becomes the remainder; `quotient` (null when unwanted) receives the quotient. Neither
// may be the divisor.
void DivModNormalized(BigNum* rem, const BigNum* divisor, BigNum* quotient);

// Words for the temporaries below: a key-exchange number doubled and then some, so the
// handshake's numbers never reach the heap.
constexpr uint32_t TEMP_WORDS = 136;

// A temporary number over stack words. It moves to the heap only when they do not suffice,
// and wipes what it held when it goes.
class CTemp {
public:
    CTemp() { InitExternal(&m_num, m_words, TEMP_WORDS); }
    CTemp(const CTemp&) = delete;
    CTemp& operator=(const CTemp&) = delete;
    ~CTemp() { BigNumFree(&m_num); }

    BigNum* operator->() { return &m_num; }
    BigNum* Get() { return &m_num; }

private:
    uint32_t m_words[TEMP_WORDS];
    BigNum m_num;
};

}  // namespace IBigNum
