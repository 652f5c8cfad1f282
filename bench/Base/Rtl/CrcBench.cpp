// CRC-32 against zlib's crc32 on the same buffers.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "Base/Rtl/Crc.h"

static const std::vector<uint8_t>& CrcBenchData(size_t bytes) {
    static std::vector<uint8_t> data;
    if (data.size() < bytes) {
        std::mt19937 rng(7);
        data.resize(bytes);
        for (uint8_t& b : data) b = (uint8_t)rng();
    }
    return data;
}

static void BM_Crc32(benchmark::State& state) {
    const std::vector<uint8_t>& data = CrcBenchData((size_t)state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Crc32(0, data.data(), (size_t)state.range(0)));
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

static void BM_ZlibCrc32(benchmark::State& state) {
    const std::vector<uint8_t>& data = CrcBenchData((size_t)state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, data.data(), (uInt)state.range(0)));
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

BENCHMARK(BM_Crc32)->Arg(1 << 10)->Arg(64 << 10)->Arg(16 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(1 << 10)->Arg(64 << 10)->Arg(16 << 20);
