// Modular powers at the key exchange's size (a 512-bit modulus, a 512-bit exponent) against
// OpenSSL's BN_mod_exp: one with a full-size base (the server's public value) and one with
// a one-word base (the generator).
#include <benchmark/benchmark.h>
#include <openssl/bn.h>

#include <random>
#include <vector>

#include "Base/Crypt/BigNum.h"

namespace {

constexpr uint32_t BENCH_BYTES = 64;

struct PowModCase {
    std::vector<uint8_t> modulus, exponent, base;  // little-endian
};

const PowModCase& BenchCase(bool wordBase) {
    static PowModCase cases[2];
    PowModCase& c = cases[wordBase];
    if (c.modulus.empty()) {
        std::mt19937 rng(wordBase ? 5 : 3);
        c.modulus.resize(BENCH_BYTES);
        c.exponent.resize(BENCH_BYTES);
        c.base.resize(wordBase ? 4 : BENCH_BYTES);
        for (uint8_t& b : c.modulus) b = (uint8_t)rng();
        for (uint8_t& b : c.exponent) b = (uint8_t)rng();
        for (uint8_t& b : c.base) b = (uint8_t)rng();
        c.modulus[0] |= 1;                   // odd, as a prime modulus is
        c.modulus[BENCH_BYTES - 1] |= 0x80;  // full size
        c.base.back() &= 0x7F;               // below the modulus
    }
    return c;
}

BIGNUM* OpenSslFromLe(const std::vector<uint8_t>& le) { return BN_lebin2bn(le.data(), (int)le.size(), nullptr); }

void BM_BigNumPowMod(benchmark::State& state) {
    const PowModCase& c = BenchCase(state.range(0) != 0);
    BigNum modulus, exponent, base, result;
    BigNumInitBytes(&modulus, (uint32_t)c.modulus.size(), c.modulus.data());
    BigNumInitBytes(&exponent, (uint32_t)c.exponent.size(), c.exponent.data());
    BigNumInitBytes(&base, (uint32_t)c.base.size(), c.base.data());
    for (auto _ : state) {
        BigNumPowMod(&result, &base, &exponent, &modulus);
        benchmark::DoNotOptimize(result.m_words);
    }
}

void BM_OpenSslPowMod(benchmark::State& state) {
    const PowModCase& c = BenchCase(state.range(0) != 0);
    BIGNUM* modulus = OpenSslFromLe(c.modulus);
    BIGNUM* exponent = OpenSslFromLe(c.exponent);
    BIGNUM* base = OpenSslFromLe(c.base);
    BIGNUM* result = BN_new();
    BN_CTX* ctx = BN_CTX_new();
    for (auto _ : state) {
        BN_mod_exp(result, base, exponent, modulus, ctx);
        benchmark::DoNotOptimize(result);
    }
    BN_CTX_free(ctx);
    BN_free(result);
    BN_free(base);
    BN_free(exponent);
    BN_free(modulus);
}

}  // namespace

// Argument: 0 a full-size base, 1 a one-word base.
BENCHMARK(BM_BigNumPowMod)->Arg(0)->Arg(1);
BENCHMARK(BM_OpenSslPowMod)->Arg(0)->Arg(1);
