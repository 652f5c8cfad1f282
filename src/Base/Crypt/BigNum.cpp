/*
 * Unsigned big-integer arithmetic on arrays of 32-bit words, lowest word first, where zero is a
 * count of 0. SetCount and Reserve provide zeroed room at a result's full width, the word loops
 * fill it, and Normalize then strips leading zero words, which comparison and division rely on.
 * BigNumDivMod scales its operands and leaves the long division to DivModNormalized, which
 * BigNumMod calls directly. Operations whose output would overwrite an operand still being read
 * work in a CTemp and copy the result out.
 */
#include "Base/Crypt/BigNum.h"

#include <algorithm>
#include <bit>

#include "Base/Crypt/BigNumInternal.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/MemClear.h"

// BigNumSetBytes and BigNumGetData pass the words as raw bytes without swapping.
static_assert(std::endian::native == std::endian::little, "the words are handed out as the little-endian byte form");

namespace {

// Counts below this keep a byte size of count * 4 within MAX_ALLOC and within 32 bits.
constexpr uint32_t BIGNUM_MAX_WORDS = MAX_ALLOC / sizeof(uint32_t);

// Mixed into the seed words on the first pass of BigNumRandom, so a seed of small values
// does not start the generator from small states. Only this process depends on it.
constexpr uint32_t BIGNUM_RANDOM_MIX = 0x5C3A96E1;

// Compares word strings that may carry leading zero words.
int BigNumCmpWords(const uint32_t* a, uint32_t aCount, const uint32_t* b, uint32_t bCount) {
    // A nonzero word above the other string's top decides at once. At most one of these two loops
    // runs, and both strings have equal counts afterwards.
    while (aCount > bCount)
        if (a[--aCount]) return 1;
    while (bCount > aCount)
        if (b[--bCount]) return -1;
    // From the top down, so the first differing word decides. Two empty strings compare equal.
    while (aCount--) {
        if (a[aCount] != b[aCount]) return a[aCount] < b[aCount] ? -1 : 1;
    }
    return 0;
}

// One step of the generator: the multiplier and divisor of the runtime's random numbers,
// kept to 31 bits.
uint32_t BigNumRandomStep(uint32_t x) { return (x / 44488 + x * 48271) & 0x7FFFFFFF; }

// r (count + bCount words, zero) += a x b.
void BigNumMulWords(uint32_t* r, const uint32_t* a, uint32_t aCount, const uint32_t* b, uint32_t bCount) {
    for (uint32_t i = 0; i < aCount; ++i) {
        uint64_t ai = a[i];
        // Skipping is sound because r[i + bCount] has not been written by an earlier row and is
        // still zero.
        if (!ai) continue;
        uint64_t carry = 0;
        for (uint32_t j = 0; j < bCount; ++j) {
            // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
            uint64_t t = ai * b[j] + r[i + j] + carry;
            r[i + j] = (uint32_t)t;
            carry = t >> 32;
        }
        r[i + bCount] = (uint32_t)carry;
    }
}

// r (2 x count words, zero) := a x a; every cross product once, then doubled.
void BigNumSquareWords(uint32_t* r, const uint32_t* a, uint32_t count) {
    for (uint32_t i = 0; i + 1 < count; ++i) {
        uint64_t ai = a[i];
        uint64_t carry = 0;
        for (uint32_t j = i + 1; j < count; ++j) {
            uint64_t t = ai * a[j] + r[i + j] + carry;
            r[i + j] = (uint32_t)t;
            carry = t >> 32;
        }
        r[i + count] = (uint32_t)carry;
    }
    // The cross sum is below a^2 / 2, so doubling it cannot carry out of the top word.
    for (uint32_t k = 2 * count - 1; k > 0; --k) r[k] = r[k] << 1 | r[k - 1] >> 31;
    r[0] <<= 1;
    // Adds the squares a[i]^2 on the diagonal, each covering words 2i and 2i + 1. For a = {3, 2}
    // the cross product 6 doubles to 12 in r[1], and the squares 9 and 4 land in r[0] and r[2],
    // giving {9, 12, 4, 0}.
    uint64_t carry = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t sq = (uint64_t)a[i] * a[i];
        uint64_t lo = (uint64_t)r[2 * i] + (uint32_t)sq + carry;
        r[2 * i] = (uint32_t)lo;
        uint64_t hi = (uint64_t)r[2 * i + 1] + (sq >> 32) + (lo >> 32);
        r[2 * i + 1] = (uint32_t)hi;
        carry = hi >> 32;
    }
}

}  // namespace

//============================================================================================
// Storage
//============================================================================================

static void BigNumDropStorage(BigNum* number) {
    if (!number->m_words) return;
    MemClearBytes(number->m_words, (size_t)number->m_capacity * sizeof(uint32_t));
    if (!number->m_external) MemFree(number->m_words);
    number->m_words = nullptr;
    number->m_capacity = 0;
    number->m_external = false;
}

// Makes room without changing the value or count. New words above m_count are not cleared. Growth
// replaces the storage, so word pointers fetched earlier become invalid, and a number on external
// words moves to the heap.
void IBigNum::Reserve(BigNum* number, uint32_t capacity) {
    if (capacity <= number->m_capacity) return;
    ASSERT(capacity < BIGNUM_MAX_WORDS);
    uint32_t grown = ArrayGrow(capacity, number->m_capacity, &number->m_chunk);
    // The rounded-up size may reach the limit although the requested one does not, so fall back to
    // the exact request.
    if (grown >= BIGNUM_MAX_WORDS) grown = capacity;
    uint32_t* words = (uint32_t*)MEM_ALLOC((size_t)grown * sizeof(uint32_t));
    // Must come before BigNumDropStorage, which wipes the old words.
    if (number->m_count) MemCopy(words, number->m_words, (size_t)number->m_count * sizeof(uint32_t));
    BigNumDropStorage(number);
    number->m_words = words;
    number->m_capacity = grown;
}

// Words gained by growing are zeroed, even where the storage held old values. Setting m_count to 0
// first therefore yields an all-zero array, which the product and square loops need. Shrinking
// only lowers the count.
void IBigNum::SetCount(BigNum* number, uint32_t count) {
    if (count > number->m_count) {
        Reserve(number, count);
        MemZero(number->m_words + number->m_count, (size_t)(count - number->m_count) * sizeof(uint32_t));
    }
    number->m_count = count;
}

void IBigNum::Normalize(BigNum* number) {
    while (number->m_count && !number->m_words[number->m_count - 1]) --number->m_count;
}

// The caller keeps ownership of the words, which must outlive their use here, including the wipe
// when the number is freed, reinitialized or outgrows them.
void IBigNum::InitExternal(BigNum* number, uint32_t* words, uint32_t capacity) {
    BigNumInit(number);
    number->m_words = words;
    number->m_capacity = capacity;
    number->m_external = true;
}

// Releases existing storage first, so m_words must already be null or valid, with m_capacity and
// m_external matching it.
void BigNumInit(BigNum* number) {
    BigNumDropStorage(number);
    number->m_count = 0;
    number->m_chunk = 64;
}

void BigNumInitU32(BigNum* number, uint32_t value) {
    BigNumInit(number);
    BigNumSetU32(number, value);
}

void BigNumInitBytes(BigNum* number, uint32_t bytes, const void* data) {
    BigNumInit(number);
    BigNumSetBytes(number, bytes, data);
}

void BigNumFree(BigNum* number) {
    BigNumDropStorage(number);
    number->m_count = 0;
}

// The size is a multiple of 4, so the value 1 reports 4 bytes. Zero gives a null pointer and size
// 0. The pointer refers to the number's own words and lasts only until its storage is replaced or
// released.
const uint32_t* BigNumGetData(const BigNum* number, uint32_t* bytes) {
    if (bytes) *bytes = number->m_count * (uint32_t)sizeof(uint32_t);
    return number->m_count ? number->m_words : nullptr;
}

void BigNumSetU32(BigNum* number, uint32_t value) {
    number->m_count = 0;
    if (!value) return;
    IBigNum::SetCount(number, 1);
    number->m_words[0] = value;
}

// The data must not lie in the number's own words, because SetCount zeroes them before the copy.
void BigNumSetBytes(BigNum* number, uint32_t bytes, const void* data) {
    ASSERT(data || !bytes);
    number->m_count = 0;
    if (!bytes) return;
    // Five bytes take (5 + 3) / 4 = 2 words; the three bytes not copied into stay zero. The 64-bit
    // sum keeps sizes near 2^32 from wrapping.
    IBigNum::SetCount(number, (uint32_t)(((uint64_t)bytes + 3) / 4));
    MemCopy(number->m_words, data, bytes);
    IBigNum::Normalize(number);
}

void BigNumCopy(BigNum* result, const BigNum* a) {
    if (result == a) return;
    IBigNum::Reserve(result, a->m_count);
    if (a->m_count) MemCopy(result->m_words, a->m_words, (size_t)a->m_count * sizeof(uint32_t));
    result->m_count = a->m_count;
}

// Keeps the low `count` words as they are, so leading zero words can remain; BigNumTrim also
// strips them.
void BigNumTruncate(BigNum* number, uint32_t count) {
    ASSERT_TEXT(count <= number->m_count, "count <= this->m_count");
    number->m_count = count;
}

void BigNumTrim(BigNum* number, uint32_t count) {
    ASSERT_TEXT(count <= number->m_count, "count <= Count()");
    number->m_count = count;
    IBigNum::Normalize(number);
}

//============================================================================================
// Compare and shifts
//============================================================================================

int BigNumCompare(const BigNum* a, const BigNum* b) {
    uint32_t thisCount = a->m_count;
    uint32_t compCount = b->m_count;
    ASSERT_TEXT(!thisCount || a->m_words[thisCount - 1], "!thisCount || (*this)[thisCount - 1]");
    ASSERT_TEXT(!compCount || b->m_words[compCount - 1], "!compCount || a[compCount - 1]");
    // Without leading zero words, the number with more words is the larger one.
    if (thisCount != compCount) return thisCount < compCount ? -1 : 1;
    return BigNumCmpWords(a->m_words, thisCount, b->m_words, compCount);
}

void BigNumShiftLeft(BigNum* result, const BigNum* a, uint32_t bits) {
    ASSERT_TEXT(bits < 32, "b < 8 * sizeof(Val)");
    // Handled apart because the word loop would shift by 32 - 0 = 32, which is undefined for a
    // 32-bit word.
    if (!bits) return BigNumCopy(result, a);
    uint32_t count = a->m_count;
    if (!count) {
        result->m_count = 0;
        return;
    }
    IBigNum::SetCount(result, count + 1);  // when result is a, a's words move with it
    const uint32_t* src = a->m_words;
    uint32_t* dst = result->m_words;
    // From the top down, so a result that is the operand reads each word before it is
    // overwritten.
    dst[count] = src[count - 1] >> (32 - bits);
    // Shifting {0x80000001} left by 4 gives dst[1] = 8 from the line above and dst[0] = 0x10
    // below.
    for (uint32_t i = count - 1; i > 0; --i) dst[i] = src[i] << bits | src[i - 1] >> (32 - bits);
    dst[0] = src[0] << bits;
    IBigNum::Normalize(result);
}

void BigNumShiftRight(BigNum* result, const BigNum* a, uint32_t bits) {
    ASSERT_TEXT(bits < 32, "b < 8 * sizeof(Val)");
    if (!bits) return BigNumCopy(result, a);
    uint32_t count = a->m_count;
    if (!count) {
        result->m_count = 0;
        return;
    }
    if (result != a) IBigNum::Reserve(result, count);
    const uint32_t* src = a->m_words;
    uint32_t* dst = result->m_words;
    // From the bottom up, so an in-place shift reads src[i + 1] before it is overwritten.
    for (uint32_t i = 0; i + 1 < count; ++i) dst[i] = src[i] >> bits | src[i + 1] << (32 - bits);
    dst[count - 1] = src[count - 1] >> bits;
    result->m_count = count;
    IBigNum::Normalize(result);
}

// Sets the number to bitCount one bits starting at firstBit, all others zero. No Normalize is
// needed, as the top word holds the last set bit.
void BigNumSetBitRange(BigNum* result, uint32_t firstBit, uint32_t bitCount) {
    result->m_count = 0;
    if (!bitCount) return;
    uint64_t end = (uint64_t)firstBit + bitCount;
    uint64_t words = (end + 31) / 32;
    ASSERT(words < BIGNUM_MAX_WORDS);
    IBigNum::SetCount(result, (uint32_t)words);
    for (uint32_t w = firstBit / 32; w < words; ++w) {
        uint64_t lo = std::max<uint64_t>(firstBit, 32 * (uint64_t)w);
        uint64_t hi = std::min<uint64_t>(end, 32 * (uint64_t)w + 32);
        // In 64 bits, since a fully covered word shifts by 32. For firstBit 28 and bitCount 8,
        // word 0 gets 0xF << 28 = 0xF0000000 and word 1 gets 0xF.
        uint64_t mask = ((uint64_t)1 << (hi - lo)) - 1;
        result->m_words[w] = (uint32_t)(mask << (lo - 32 * (uint64_t)w));
    }
}

//============================================================================================
// Product and square
//============================================================================================

static void BigNumMulInto(BigNum* result, const BigNum* a, const BigNum* b) {
    result->m_count = 0;
    IBigNum::SetCount(result, a->m_count + b->m_count);
    BigNumMulWords(result->m_words, a->m_words, a->m_count, b->m_words, b->m_count);
    IBigNum::Normalize(result);
}

void BigNumMul(BigNum* result, const BigNum* a, const BigNum* b) {
    if (!a->m_count || !b->m_count) {
        result->m_count = 0;
        return;
    }
    if (result != a && result != b) return BigNumMulInto(result, a, b);
    IBigNum::CTemp product;
    BigNumMulInto(product.Get(), a, b);
    BigNumCopy(result, product.Get());
}

static void BigNumSquareInto(BigNum* result, const BigNum* a) {
    result->m_count = 0;
    IBigNum::SetCount(result, 2 * a->m_count);
    BigNumSquareWords(result->m_words, a->m_words, a->m_count);
    IBigNum::Normalize(result);
}

void BigNumSquare(BigNum* result, const BigNum* a) {
    if (!a->m_count) {
        result->m_count = 0;
        return;
    }
    if (result != a) return BigNumSquareInto(result, a);
    IBigNum::CTemp square;
    BigNumSquareInto(square.Get(), a);
    BigNumCopy(result, square.Get());
}

//============================================================================================
// Division
//============================================================================================

void IBigNum::DivModNormalized(BigNum* rem, const BigNum* divisor, BigNum* quotient) {
    uint32_t n = divisor->m_count;
    ASSERT_TEXT(n && divisor->m_words[n - 1] >> 31, "MathHighBitPos(b[b.Count() - 1]) == 8 * sizeof(Val) - 1");
    if (quotient) quotient->m_count = 0;
    if (BigNumCompare(rem, divisor) < 0) return;
    uint32_t m = rem->m_count;
    if (quotient) SetCount(quotient, m - n + 1);
    SetCount(rem, m + 1);  // a zero word above the top keeps the two-word estimate in range
    // Fetched after SetCount, which may have moved rem's words.
    uint32_t* r = rem->m_words;
    const uint32_t* d = divisor->m_words;
    // The estimate divides by the top word plus one, so it never exceeds the true quotient
    // word and falls short by at most a few; the loop below makes up the difference.
    uint64_t t = (uint64_t)d[n - 1] + 1;
    for (uint32_t j = m - n + 1; j-- > 0;) {
        uint64_t high = r[j + n];
        // Each round leaves the remainder window below the divisor, so the next top word is at
        // most d[n - 1]. This bound also makes the estimate fit in 32 bits.
        ASSERT(high < t);
        uint32_t q = (uint32_t)(((high << 32) | r[j + n - 1]) / t);
        if (q) {
            uint64_t carry = 0, borrow = 0;
            for (uint32_t k = 0; k < n; ++k) {
                uint64_t p = (uint64_t)q * d[k] + carry;
                carry = p >> 32;
                uint64_t diff = (uint64_t)r[j + k] - (uint32_t)p - borrow;
                r[j + k] = (uint32_t)diff;
                // A negative difference wraps in 64 bits and sets bit 63, which becomes the
                // borrow.
                borrow = diff >> 63;
            }
            r[j + n] = (uint32_t)(r[j + n] - carry - borrow);
        }
        // Dividing 0x80000000 by 0x80000000 estimates 0x80000000 / 0x80000001 = 0; one subtraction
        // here makes q 1 and the remainder 0.
        while (BigNumCmpWords(r + j, n + 1, d, n) >= 0) {
            uint64_t borrow = 0;
            for (uint32_t k = 0; k < n; ++k) {
                uint64_t diff = (uint64_t)r[j + k] - d[k] - borrow;
                r[j + k] = (uint32_t)diff;
                borrow = diff >> 63;
            }
            r[j + n] = (uint32_t)(r[j + n] - borrow);
            ++q;
        }
        if (quotient) quotient->m_words[j] = q;
    }
    Normalize(rem);
    if (quotient) Normalize(quotient);
}

// Either output may be null. For 7 / 3, s is 30: 7 * 2^30 over 0xC0000000 gives quotient 2 and
// remainder 2^30, which shifts back to 1.
void BigNumDivMod(const BigNum* a, const BigNum* b, BigNum* remainder, BigNum* quotient) {
    ASSERT_TEXT(b->m_count && b->m_words[b->m_count - 1], "b.Count() && b[b.Count() - 1]");
    ASSERT_TEXT(!remainder || remainder != quotient, "instance != remainder");
    // Scaling both by 2^s leaves the quotient as it is and the remainder scaled by 2^s.
    uint32_t s = (uint32_t)std::countl_zero(b->m_words[b->m_count - 1]);
    IBigNum::CTemp rem, divisor, q;
    BigNumShiftLeft(rem.Get(), a, s);
    BigNumShiftLeft(divisor.Get(), b, s);
    IBigNum::DivModNormalized(rem.Get(), divisor.Get(), quotient ? q.Get() : nullptr);
    // The operands were copied, so the outputs may be any of them.
    if (quotient) BigNumCopy(quotient, q.Get());
    if (remainder) BigNumShiftRight(remainder, rem.Get(), s);
}

// Does no scaling, so b must already have bit 31 of its top word set, unlike in BigNumDivMod.
void BigNumMod(BigNum* result, const BigNum* a, const BigNum* b) {
    // Copying a into the result would destroy the divisor here, so the work goes through a
    // temporary.
    if (result == b) {
        IBigNum::CTemp rem;
        BigNumCopy(rem.Get(), a);
        IBigNum::DivModNormalized(rem.Get(), b, nullptr);
        BigNumCopy(result, rem.Get());
        return;
    }
    BigNumCopy(result, a);
    IBigNum::DivModNormalized(result, b, nullptr);
}

//============================================================================================
// Random numbers
//============================================================================================

void BigNumRandom(BigNum* result, uint32_t bits, BigNum* seed) {
    ASSERT_TEXT(seed != result, "seed != this");
    uint32_t k = seed->m_count;
    ASSERT_TEXT(k, "seed->Count()");
    uint32_t words = (uint32_t)(((uint64_t)bits + 31) / 32);
    result->m_count = 0;
    IBigNum::SetCount(result, words);
    uint32_t* out = result->m_words;
    uint32_t* state = seed->m_words;
    uint32_t j = 0;
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t x = state[j];
        if (i == j) x ^= BIGNUM_RANDOM_MIX;  // the first pass over the seed
        x = BigNumRandomStep(x);
        // Each output word takes the low 16 bits of two successive steps, as a step yields only 31
        // bits.
        uint32_t low = x & 0xFFFF;
        x = BigNumRandomStep(x);
        out[i] = (x & 0xFFFF) << 16 | low;
        state[j] = x;
        if (++j == k) j = 0;
    }
    // For 40 bits, the second word keeps its low 8. The condition also avoids indexing out[-1]
    // when no words were asked for.
    if (bits % 32) out[words - 1] &= (1u << (bits % 32)) - 1;
    IBigNum::Normalize(result);
    // The next draw starts where this one stopped.
    if (j) std::rotate(state, state + j, state + k);
    IBigNum::Normalize(seed);
}
