// SHA-1, SHA-256 and RC4 against OpenSSL's libcrypto on the same buffers. The peers are
// OpenSSL's low-level calls (SHA1_Init/Update/Final and the like): its one-shot calls look
// the algorithm up on every call, which would flatter us on short messages.
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level calls are deprecated, not gone
#include <benchmark/benchmark.h>
#include <openssl/rc4.h>
#include <openssl/sha.h>

#include <random>
#include <vector>

#include "Base/Crypt/Crypt.h"

// The buffer only grows, so it may be longer than asked for: callers must take the length from
// state.range(0), not from data.size(). Growing refills it from the same seed, one byte per draw,
// so the first 64 bytes are the same at every size. It can also move the storage, so a reference
// from an earlier call must not be kept across a larger request.
static const std::vector<uint8_t>& CryptBenchData(size_t bytes) {
    static std::vector<uint8_t> data;
    if (data.size() < bytes) {
        std::mt19937 rng(11);
        data.resize(bytes);
        for (uint8_t& b : data) b = (uint8_t)rng();
    }
    return data;
}

static void BM_Sha1(benchmark::State& state) {
    const std::vector<uint8_t>& data = CryptBenchData((size_t)state.range(0));
    uint8_t digest[CRYPT_SHA1_DIGEST_BYTES];
    for (auto _ : state) {
        CryptHash(CRYPT_SHA1, digest, (uint32_t)state.range(0), data.data());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

static void BM_OpenSslSha1(benchmark::State& state) {
    const std::vector<uint8_t>& data = CryptBenchData((size_t)state.range(0));
    uint8_t digest[SHA_DIGEST_LENGTH];
    for (auto _ : state) {
        // The context is set up afresh inside the loop because CryptHash also takes a whole
        // message per call; both sides then pay for start and padding every time.
        SHA_CTX context;
        SHA1_Init(&context);
        SHA1_Update(&context, data.data(), (size_t)state.range(0));
        SHA1_Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

static void BM_Sha256(benchmark::State& state) {
    const std::vector<uint8_t>& data = CryptBenchData((size_t)state.range(0));
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    for (auto _ : state) {
        CryptHash(CRYPT_SHA256, digest, (uint32_t)state.range(0), data.data());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

static void BM_OpenSslSha256(benchmark::State& state) {
    const std::vector<uint8_t>& data = CryptBenchData((size_t)state.range(0));
    uint8_t digest[SHA256_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA256_CTX context;
        SHA256_Init(&context);
        SHA256_Update(&context, data.data(), (size_t)state.range(0));
        SHA256_Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

// Both RC4 benchmarks use this key, so they start from the same key schedule.
static const uint8_t RC4_BENCH_KEY[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

static void BM_Rc4(benchmark::State& state) {
    const std::vector<uint8_t>& data = CryptBenchData((size_t)state.range(0));
    // The key is made once, outside the loop, so key setup is not part of the figure; the OpenSSL
    // side does the same.
    HCryptKey key = CryptKeyCreate(CRYPT_RC4, sizeof(RC4_BENCH_KEY), RC4_BENCH_KEY);
    Array<uint8_t> out;
    for (auto _ : state) {
        CryptKeyProcess(key, (uint32_t)state.range(0), data.data(), &out);
        benchmark::DoNotOptimize(out.Ptr());
    }
    // The key handle is released only after the last iteration has used it.
    HandleClose(HandleOf(key));
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

static void BM_OpenSslRc4(benchmark::State& state) {
    const std::vector<uint8_t>& data = CryptBenchData((size_t)state.range(0));
    RC4_KEY key;
    RC4_set_key(&key, sizeof(RC4_BENCH_KEY), RC4_BENCH_KEY);
    std::vector<uint8_t> out((size_t)state.range(0));
    for (auto _ : state) {
        // RC4 advances the state in key, so each iteration continues the keystream instead of
        // repeating it. The output is as long as the input, which is why out has exactly that
        // size.
        RC4(&key, (size_t)state.range(0), data.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

// Sizes match within each pair so the rows can be compared. Small messages show the fixed cost:
// SHA-1 and SHA-256 append at least 9 bytes of padding and work in 64-byte blocks, so 64 bytes
// take 2 blocks, twice the data's own, while 64 KiB takes 1025 instead of 1024.
BENCHMARK(BM_Sha1)->Arg(64)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(BM_OpenSslSha1)->Arg(64)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(BM_Sha256)->Arg(64)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(BM_OpenSslSha256)->Arg(64)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(BM_Rc4)->Arg(64)->Arg(1 << 10)->Arg(64 << 10);
BENCHMARK(BM_OpenSslRc4)->Arg(64)->Arg(1 << 10)->Arg(64 << 10);
