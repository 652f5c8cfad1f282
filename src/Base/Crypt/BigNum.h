// Unsigned integers of any length, made for the key exchange of the message connection:
// conversion from and to little-endian bytes, seeded random numbers and modular powers,
// over the arithmetic underneath (compare, shifts, product, square, division).
// A number is 32-bit words, least significant first, always normalised: the top word is
// not zero and zero has no words. Its words are wiped when they are dropped, since the
// numbers of a key exchange are secrets. A number is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Base/Rtl/Err.h"

struct BigNum;

// Setting up and releasing. Init* give a number that owns no words yet (any words it held
// are released first); BigNumFree releases them (never words the caller provided) and
// leaves zero. `data` is little-endian: byte 0 is the lowest byte of word 0.
void BigNumInit(BigNum* number);
void BigNumInitU32(BigNum* number, uint32_t value);
void BigNumInitBytes(BigNum* number, uint32_t bytes, const void* data);
void BigNumFree(BigNum* number);

// The words in memory, which on this little-endian target are the byte form, and their
// size: count x 4 bytes, so up to three high bytes may be zero. Null for zero.
const uint32_t* BigNumGetData(const BigNum* number, uint32_t* bytes);
void BigNumSetU32(BigNum* number, uint32_t value);
void BigNumSetBytes(BigNum* number, uint32_t bytes, const void* data);  // data null only for 0 bytes
void BigNumCopy(BigNum* result, const BigNum* a);

// -1, 0 or 1 as a is below, equal to or above b.
int BigNumCompare(const BigNum* a, const BigNum* b);

// Shifts by 0 to 31 bits; more is fatal ("b < 8 * sizeof(Val)").
void BigNumShiftLeft(BigNum* result, const BigNum* a, uint32_t bits);
void BigNumShiftRight(BigNum* result, const BigNum* a, uint32_t bits);
// result := (2^bitCount - 1) x 2^firstBit, bits firstBit to firstBit + bitCount - 1 set.
void BigNumSetBitRange(BigNum* result, uint32_t firstBit, uint32_t bitCount);

// Arithmetic. A result may be one of the operands.
void BigNumMul(BigNum* result, const BigNum* a, const BigNum* b);
void BigNumSquare(BigNum* result, const BigNum* a);
// quotient := a / b, remainder := a mod b; either output may be null and either may be a
// or b, but not both the same object ("instance != remainder"). A zero divisor is fatal
// ("b.Count() && b[b.Count() - 1]").
void BigNumDivMod(const BigNum* a, const BigNum* b, BigNum* remainder, BigNum* quotient);
// result := a mod b for a divisor whose top word has its high bit set; another divisor is
// fatal ("MathHighBitPos(b[b.Count() - 1]) == 8 * sizeof(Val) - 1").
void BigNumMod(BigNum* result, const BigNum* a, const BigNum* b);
// result := base^exponent mod modulus, in [0, modulus); a zero modulus is fatal. Only the
// result allocates.
void BigNumPowMod(BigNum* result, const BigNum* base, const BigNum* exponent, const BigNum* modulus);

// A number below 2^bits drawn from `seed`, a non-empty number that serves as the
// generator's state: it advances (and stays normalised) so the next draw differs. The seed
// must not be the result ("seed != this").
void BigNumRandom(BigNum* result, uint32_t bits, BigNum* seed);

// Word-level trims: BigNumTruncate keeps the low `count` words as they are; BigNumTrim
// keeps them and then drops leading zero words. A count above the current one is fatal.
void BigNumTruncate(BigNum* number, uint32_t count);
void BigNumTrim(BigNum* number, uint32_t count);

struct BigNum {
    BigNum() = default;
    BigNum(const BigNum&) = delete;
    BigNum& operator=(const BigNum&) = delete;
    ~BigNum() { BigNumFree(this); }

    uint32_t Count() const { return m_count; }
    uint32_t operator[](uint32_t index) const {
        ASSERT(index < m_count);
        return m_words[index];
    }

    uint32_t* m_words = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;     // significant words
    uint32_t m_chunk = 64;    // the growth step, as for arrays
    bool m_external = false;  // m_words is the caller's buffer and is never freed
};
