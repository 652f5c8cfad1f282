/*
 * Tests big-number arithmetic by turning hex text into BigNum values, running one operation and
 * comparing the result as hex again. Products, divisions, powers and random numbers come from the
 * tables in CryptTestTable.h, while edge cases are written out in place. Many tests repeat an
 * operation with its output being one of its operands, since that has to give the same result. The
 * death tests at the end pin down the preconditions by the text of the assertion that fails.
 */
#include "Base/Crypt/BigNum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Crypt/CryptTestTable.h"

namespace {

// Numbers in the table are big-endian hex; a number's bytes are little-endian.
void BigFromHex(BigNum* number, const char* hex) {
    // Walks from the end of the text two digits at a time, so the least significant byte comes
    // first. With an odd number of digits the top one forms a byte alone: "10001" gives 01, 00,
    // 01.
    std::vector<uint8_t> bytes;
    for (size_t end = strlen(hex); end > 0;) {
        size_t start = end >= 2 ? end - 2 : 0;
        bytes.push_back((uint8_t)std::stoul(std::string(hex + start, end - start), nullptr, 16));
        end = start;
    }
    BigNumSetBytes(number, (uint32_t)bytes.size(), bytes.data());
}

// Only the top word is printed without padding. Lower words need all 8 digits, or the words 5 and
// 1 would read "15" instead of "100000005". Zero has no words and is handled first.
std::string BigToHex(const BigNum* number) {
    if (!number->Count()) return "0";
    std::string hex;
    char word[9];
    for (uint32_t w = number->Count(); w-- > 0;) {
        snprintf(word, sizeof(word), w == number->Count() - 1 ? "%x" : "%08x", (*number)[w]);
        hex += word;
    }
    return hex;
}

// A number is normalised: no zero top word.
bool BigIsNormal(const BigNum* number) { return !number->Count() || (*number)[number->Count() - 1]; }

}  // namespace

TEST(BigNum, BytesBecomeLittleEndianWords) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    BigNum n;
    BigNumInitBytes(&n, sizeof(bytes), bytes);
    ASSERT_EQ(n.Count(), 2u);
    EXPECT_EQ(n[0], 0x04030201u);
    EXPECT_EQ(n[1], 0x00000005u);
    uint32_t size = 0;
    const uint32_t* words = BigNumGetData(&n, &size);
    // The size is in bytes and covers whole words, so five input bytes report 8, with the unused
    // upper bytes of the last word being zero.
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(memcmp(words, "\x01\x02\x03\x04\x05\x00\x00\x00", 8), 0);
}

TEST(BigNum, LeadingZeroBytesDoNotCount) {
    const uint8_t zeros[16] = {};
    BigNum a, zero;
    BigNumInitBytes(&a, sizeof(zeros), zeros);
    BigNumInitU32(&zero, 0);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(BigNumCompare(&a, &zero), 0);
    // Nine bytes span three words, but only the lowest is nonzero, so one word remains.
    const uint8_t padded[] = {7, 0, 0, 0, 0, 0, 0, 0, 0};
    BigNumSetBytes(&a, sizeof(padded), padded);
    EXPECT_EQ(a.Count(), 1u);
    // A null pointer is allowed only together with a size of 0, and the result is zero.
    BigNumSetBytes(&a, 0, nullptr);
    EXPECT_EQ(a.Count(), 0u);
}

TEST(BigNum, CompareOrdersByValue) {
    struct CompareCase {
        const char* a;
        const char* b;
        int want;
    };
    // The pair ffffffff and 100000000 has the larger low word on the smaller number, so the word
    // count must decide first. With equal counts the top word decides, as in 200000000 against
    // 1ffffffff.
    const CompareCase cases[] = {
        {"0", "0", 0},
        {"1", "0", 1},
        {"ffffffff", "100000000", -1},
        {"100000001", "100000000", 1},
        {"5", "5", 0},
        {"200000000", "1ffffffff", 1},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        BigNum a, b;
        BigFromHex(&a, c.a);
        BigFromHex(&b, c.b);
        EXPECT_EQ(BigNumCompare(&a, &b), c.want);
        // Swapping the operands must flip the sign exactly; the result is -1, 0 or 1.
        EXPECT_EQ(BigNumCompare(&b, &a), -c.want);
    }
}

TEST(BigNum, ShiftsAndBitRanges) {
    BigNum a, r;
    BigFromHex(&a, "80000001ffffffff");
    BigNumShiftLeft(&r, &a, 1);
    EXPECT_EQ(BigToHex(&r), "100000003fffffffe");
    BigNumShiftLeft(&r, &a, 31);
    EXPECT_EQ(BigToHex(&r), "40000000ffffffff80000000");
    BigNumShiftRight(&r, &a, 31);
    EXPECT_EQ(BigToHex(&r), "100000003");
    // Shift 0 is an edge case of its own: taking the bits carried from a neighbouring word would
    // mean shifting it by 32 - 0 = 32 places, which C++ leaves undefined for a 32-bit value.
    BigNumShiftLeft(&r, &a, 0);
    EXPECT_EQ(BigToHex(&r), "80000001ffffffff");
    BigNumShiftRight(&a, &a, 4);  // in place
    EXPECT_EQ(BigToHex(&a), "80000001fffffff");
    // Grows in place from 60 to 68 bits, so a third word is needed while the source is also the
    // destination.
    BigNumShiftLeft(&a, &a, 8);
    EXPECT_EQ(BigToHex(&a), "80000001fffffff00");

    // The arguments are the first bit and the number of bits, and the old value is replaced. 4 and
    // 8 set bits 4 to 11; 30 and 36 set bits 30 to 65, which touches three words. A count of 0
    // gives zero.
    BigNumSetBitRange(&r, 4, 8);
    EXPECT_EQ(BigToHex(&r), "ff0");
    BigNumSetBitRange(&r, 30, 36);
    EXPECT_EQ(BigToHex(&r), "3ffffffffc0000000");
    BigNumSetBitRange(&r, 64, 1);
    EXPECT_EQ(BigToHex(&r), "10000000000000000");
    BigNumSetBitRange(&r, 5, 0);
    EXPECT_EQ(r.Count(), 0u);
}

TEST(BigNum, ProductsMatchTable) {
    for (const BigNumMulCase& c : BIGNUM_MUL_CASES) {
        SCOPED_TRACE(std::string(c.a) + " * " + c.b);
        BigNum a, b, r;
        BigFromHex(&a, c.a);
        BigFromHex(&b, c.b);
        BigNumMul(&r, &a, &b);
        EXPECT_EQ(BigToHex(&r), c.product);
        EXPECT_TRUE(BigIsNormal(&r));
        BigNumMul(&r, &b, &a);
        EXPECT_EQ(BigToHex(&r), c.product);
        // The result may be either operand.
        BigNum a2, b2;
        // Copies are used because the call overwrites its operand, and a and b are still needed
        // for the second order.
        BigNumCopy(&a2, &a);
        BigNumCopy(&b2, &b);
        BigNumMul(&a2, &a2, &b);
        EXPECT_EQ(BigToHex(&a2), c.product);
        BigNumMul(&b2, &a, &b2);
        EXPECT_EQ(BigToHex(&b2), c.product);
    }
}

TEST(BigNum, SquaresMatchProducts) {
    for (const BigNumMulCase& c : BIGNUM_MUL_CASES) {
        SCOPED_TRACE(c.a);
        BigNum a, product, square;
        BigFromHex(&a, c.a);
        BigNumMul(&product, &a, &a);
        BigNumSquare(&square, &a);
        EXPECT_EQ(BigToHex(&square), BigToHex(&product));
        BigNumSquare(&a, &a);  // in place
        EXPECT_EQ(BigToHex(&a), BigToHex(&product));
        // The square above replaced a, so it is loaded again before the product with all three
        // arguments the same.
        BigFromHex(&a, c.a);
        BigNumMul(&a, &a, &a);  // all three the same object
        EXPECT_EQ(BigToHex(&a), BigToHex(&product));
    }
    BigNum zero, r;
    // The 9 is a stale value that must disappear; a multiplication that returned early on a zero
    // operand without clearing its result would leave it.
    BigNumSetU32(&r, 9);
    BigNumSquare(&r, &zero);
    EXPECT_EQ(r.Count(), 0u);
    BigNumSetU32(&r, 9);
    BigNumMul(&r, &r, &zero);
    EXPECT_EQ(r.Count(), 0u);
}

TEST(BigNum, DivisionMatchesTable) {
    for (const BigNumDivCase& c : BIGNUM_DIV_CASES) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        BigNum a, b, q, r;
        BigFromHex(&a, c.a);
        BigFromHex(&b, c.b);
        // The remainder comes before the quotient in the argument list, and either may be null.
        BigNumDivMod(&a, &b, &r, &q);
        EXPECT_EQ(BigToHex(&q), c.quotient);
        EXPECT_EQ(BigToHex(&r), c.remainder);
        EXPECT_TRUE(BigIsNormal(&q) && BigIsNormal(&r));
        // Either output alone, and outputs that are the operands.
        BigNumSetU32(&r, 77);
        BigNumDivMod(&a, &b, nullptr, &q);
        EXPECT_EQ(BigToHex(&q), c.quotient);
        // 4d is the 77 stored above: with a null remainder, r must stay untouched.
        EXPECT_EQ(BigToHex(&r), "4d");
        BigNumDivMod(&a, &b, &r, nullptr);
        EXPECT_EQ(BigToHex(&r), c.remainder);
        BigNum a2, b2;
        BigNumCopy(&a2, &a);
        BigNumCopy(&b2, &b);
        // The outputs are swapped between this call and the next, so each operand is overwritten
        // once by the quotient and once by the remainder.
        BigNumDivMod(&a2, &b2, &b2, &a2);
        EXPECT_EQ(BigToHex(&a2), c.quotient);
        EXPECT_EQ(BigToHex(&b2), c.remainder);
        BigNumCopy(&a2, &a);
        BigNumCopy(&b2, &b);
        BigNumDivMod(&a2, &b2, &a2, &b2);
        EXPECT_EQ(BigToHex(&b2), c.quotient);
        EXPECT_EQ(BigToHex(&a2), c.remainder);
    }
}

TEST(BigNum, DivisionEdgeCases) {
    BigNum a, b, q, r;
    // 2^64 + 5 divided by 2^32 + 1.
    BigFromHex(&a, "10000000000000005");
    BigFromHex(&b, "100000001");
    BigNumDivMod(&a, &b, &r, &q);
    // (2^32 + 1) * (2^32 - 1) is 2^64 - 1, which leaves 6. The quotient is thus the largest value
    // one word can hold.
    EXPECT_EQ(BigToHex(&q), "ffffffff");
    EXPECT_EQ(BigToHex(&r), "6");
    // A divisor with its top bit set needs no scaling; the dividend below it is the remainder.
    BigFromHex(&b, "80000000000000000");
    // The dividend is 2^67 - 1 and the divisor 2^67. Both take three words, so the word count
    // alone cannot show that the quotient is 0.
    BigFromHex(&a, "7ffffffffffffffff");
    BigNumDivMod(&a, &b, &r, &q);
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(BigToHex(&r), "7ffffffffffffffff");
    // Zero divided by anything.
    BigNumSetU32(&a, 0);
    BigNumDivMod(&a, &b, &r, &q);
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(r.Count(), 0u);
}

TEST(BigNum, ModAgainstANormalisedDivisor) {
    for (const BigNumDivCase& c : BIGNUM_DIV_CASES) {
        BigNum a, b, r;
        BigFromHex(&a, c.a);
        BigFromHex(&b, c.b);
        // BigNumMod asserts that the top bit of the divisor's top word is set, so table rows
        // without it are skipped here; BigNumDivMod covers them.
        if (!((b[b.Count() - 1] >> 31) & 1)) continue;
        SCOPED_TRACE(std::string(c.a) + " mod " + c.b);
        BigNumMod(&r, &a, &b);
        EXPECT_EQ(BigToHex(&r), c.remainder);
        BigNumMod(&a, &a, &b);
        EXPECT_EQ(BigToHex(&a), c.remainder);
        // The previous call left the remainder in a, so the dividend is restored before the
        // divisor becomes the output.
        BigFromHex(&a, c.a);
        BigNumMod(&b, &a, &b);
        EXPECT_EQ(BigToHex(&b), c.remainder);
    }
}

TEST(BigNum, PowersMatchTable) {
    for (const BigNumPowCase& c : BIGNUM_POW_CASES) {
        SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent + " mod " + c.modulus);
        BigNum base, exponent, modulus, r;
        BigFromHex(&base, c.base);
        BigFromHex(&exponent, c.exponent);
        BigFromHex(&modulus, c.modulus);
        BigNumPowMod(&r, &base, &exponent, &modulus);
        EXPECT_EQ(BigToHex(&r), c.result);
        EXPECT_TRUE(BigIsNormal(&r));
        // The result may be any operand.
        BigNum* operands[] = {&base, &exponent, &modulus};
        // Fresh copies in each round keep one round's result out of the next. The output is then
        // the copy that corresponds to the chosen operand, so base, exponent and modulus are each
        // overwritten once.
        for (BigNum* alias : operands) {
            BigNum b2, e2, m2;
            BigNumCopy(&b2, &base);
            BigNumCopy(&e2, &exponent);
            BigNumCopy(&m2, &modulus);
            BigNum* out = alias == &base ? &b2 : alias == &exponent ? &e2 : &m2;
            BigNumPowMod(out, &b2, &e2, &m2);
            EXPECT_EQ(BigToHex(out), c.result);
        }
    }
}

TEST(BigNum, PowerEdgeCases) {
    BigNum base, exponent, modulus, r, reduced, r2;
    BigFromHex(&modulus, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    BigFromHex(&base, "1234567890abcdef1234567890abcdef1234567890abcdef1234567890abcdef1234567890abcdef");
    // Exponent 0 gives 1.
    BigNumPowMod(&r, &base, &exponent, &modulus);
    EXPECT_EQ(BigToHex(&r), "1");
    // A base above the modulus acts as its remainder.
    BigFromHex(&exponent, "10001");
    BigNumPowMod(&r, &base, &exponent, &modulus);
    // The base has 320 bits and the modulus 256. Only the remainder is wanted, so the quotient is
    // null.
    BigNumDivMod(&base, &modulus, &reduced, nullptr);
    BigNumPowMod(&r2, &reduced, &exponent, &modulus);
    EXPECT_EQ(BigToHex(&r), BigToHex(&r2));
    // Modulus 1 leaves nothing, even for exponent 0.
    BigNumSetU32(&modulus, 1);
    BigNumSetU32(&exponent, 0);
    BigNumPowMod(&r, &base, &exponent, &modulus);
    EXPECT_EQ(r.Count(), 0u);
}

TEST(BigNum, RandomMatchesTable) {
    for (const BigNumRandomCase& c : BIGNUM_RANDOM_CASES) {
        SCOPED_TRACE(c.bits);
        BigNum seed, r;
        BigFromHex(&seed, c.seed);
        BigNumRandom(&r, c.bits, &seed);
        EXPECT_EQ(BigToHex(&r), c.value);
        // The seed is an output too: callers that draw several numbers depend on its new value, so
        // the table fixes it as well as the result.
        EXPECT_EQ(BigToHex(&seed), c.seedAfter);
        EXPECT_LE(r.Count(), (c.bits + 31) / 32);
    }
}

TEST(BigNum, RandomAdvancesItsSeed) {
    // 512 bits from a 5-word seed: 16 words, and the seed rotated by 16 mod 5 = 1 word.
    BigNum seed, first, second;
    BigFromHex(&seed, "1111111122222222333333334444444455555555");
    BigNumRandom(&first, 512, &seed);
    // An upper bound rather than an exact count, because zero words at the top are dropped from
    // the result.
    EXPECT_LE(first.Count(), 16u);
    EXPECT_EQ(seed.Count(), 5u);
    BigNumRandom(&second, 512, &seed);
    EXPECT_NE(BigToHex(&first), BigToHex(&second));
    // 33 bits: the second word holds at most bit 0.
    BigNumRandom(&first, 33, &seed);
    EXPECT_LE(first.Count(), 2u);
    // With 33 bits, a second word exists only if bit 32 came out as 1; otherwise it is trimmed
    // away.
    if (first.Count() == 2) {
        EXPECT_EQ(first[1], 1u);
    }
}

TEST(BigNum, FreeLeavesZeroAndInitReleases) {
    BigNum n;
    BigFromHex(&n, "123456789abcdef0123456789");
    BigNumFree(&n);
    EXPECT_EQ(n.Count(), 0u);
    // After freeing, no word storage is left, and the size pointer may be null when the size is
    // not wanted.
    EXPECT_EQ(BigNumGetData(&n, nullptr), nullptr);
    BigFromHex(&n, "123456789abcdef0123456789");
    BigNumInitU32(&n, 42);  // releases the old words first
    EXPECT_EQ(BigToHex(&n), "2a");
    // Both calls take a word count no larger than the current one, here 1; the death tests below
    // show that a larger count asserts.
    BigNumTrim(&n, 1);
    BigNumTruncate(&n, 0);
    EXPECT_EQ(n.Count(), 0u);
}

// EXPECT_DEATH runs its statement in a child process, so a stays 5 and b stays 3 from one check to
// the next. The patterns contain the assertion's source text, including its variable names, so
// rewording an assertion in the library means updating it here.
TEST(BigNumDeathTest, ChecksItsArguments) {
    BigNum a, b, zero;
    BigNumSetU32(&a, 5);
    BigNumSetU32(&b, 3);
    EXPECT_DEATH(BigNumDivMod(&a, &zero, &b, nullptr), "Assertion: b.Count\\(\\) && b\\[b.Count\\(\\) - 1\\]\n");
    EXPECT_DEATH(BigNumDivMod(&a, &b, &a, &a), "Assertion: instance != remainder\n");
    // The divisor is 3, whose top bit is clear, so the check for a normalised divisor fails.
    EXPECT_DEATH(BigNumMod(&a, &a, &b),
                 "Assertion: MathHighBitPos\\(b\\[b.Count\\(\\) - 1\\]\\) == 8 \\* sizeof\\(Val\\) - 1\n");
    EXPECT_DEATH(BigNumShiftLeft(&a, &b, 32), "Assertion: b < 8 \\* sizeof\\(Val\\)\n");
    EXPECT_DEATH(BigNumRandom(&a, 32, &a), "Assertion: seed != this\n");
    EXPECT_DEATH(BigNumSetBytes(&a, 4, nullptr), "Assertion: data \\|\\| !bytes\n");
    EXPECT_DEATH(BigNumTruncate(&a, 2), "Assertion: count <= this->m_count\n");
    EXPECT_DEATH(BigNumTrim(&a, 2), "Assertion: count <= Count\\(\\)\n");
    EXPECT_DEATH(a[1], "Assertion: index < m_count\n");
    // A zero modulus stops at the same assertion as a zero divisor in BigNumDivMod.
    EXPECT_DEATH(BigNumPowMod(&a, &b, &b, &zero), "Assertion: b.Count\\(\\) && b\\[b.Count\\(\\) - 1\\]\n");
    // A number whose top word is zero is not normalised.
    BigNumSetBytes(&a, 8, "\x01\x00\x00\x00\x02\x00\x00\x00");
    // The word is cleared directly because setting the number through its bytes would trim the
    // zero. The two comparisons then put the broken number on each side, as each operand has its
    // own assertion.
    a.m_words[1] = 0;
    EXPECT_DEATH(BigNumCompare(&a, &b), "Assertion: !thisCount \\|\\| \\(\\*this\\)\\[thisCount - 1\\]\n");
    EXPECT_DEATH(BigNumCompare(&b, &a), "Assertion: !compCount \\|\\| a\\[compCount - 1\\]\n");
}
