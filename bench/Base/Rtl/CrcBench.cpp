// CRC-32 in each of its forms against zlib's crc32 and libdeflate's on the same buffers,
// with memcpy of the same bytes as the memory's own pace. "Crc32" is the form this
// processor picks (the 512-bit carry-less-multiply fold where it has one); the others
// force the 128-bit fold and the tables.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "Base/Rtl/Crc.h"
#include "Base/Rtl/CrcTestHooks.h"

static const std::vector<uint8_t>& CrcBenchData(size_t bytes) {
    static std::vector<uint8_t> data;
    if (data.size() < bytes) {
        std::mt19937 rng(7);
        data.resize(bytes);
        for (uint8_t& b : data) b = (uint8_t)rng();
    }
    return data;
}

static void CrcBenchForm(benchmark::State& state, uint32_t foldLimit) {
    const std::vector<uint8_t>& data = CrcBenchData((size_t)state.range(0));
    CrcTestLimitFold(foldLimit);
    for (auto _ : state) benchmark::DoNotOptimize(Crc32(0, data.data(), (size_t)state.range(0)));
    CrcTestLimitFold(512);
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

static void BM_Crc32(benchmark::State& state) { CrcBenchForm(state, 512); }
static void BM_Crc32Fold128(benchmark::State& state) { CrcBenchForm(state, 128); }
static void BM_Crc32Tables(benchmark::State& state) { CrcBenchForm(state, 0); }

static void BM_ZlibCrc32(benchmark::State& state) {
    const std::vector<uint8_t>& data = CrcBenchData((size_t)state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, data.data(), (uInt)state.range(0)));
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

static void BM_LibdeflateCrc32(benchmark::State& state) {
    const std::vector<uint8_t>& data = CrcBenchData((size_t)state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(libdeflate_crc32(0, data.data(), (size_t)state.range(0)));
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

static void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t>& data = CrcBenchData((size_t)state.range(0));
    std::vector<uint8_t> out((size_t)state.range(0));
    for (auto _ : state) {
        memcpy(out.data(), data.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

#define CRC_BENCH_SIZES ->Arg(1 << 10)->Arg(64 << 10)->Arg(16 << 20)
BENCHMARK(BM_Crc32) CRC_BENCH_SIZES;
BENCHMARK(BM_Crc32Fold128) CRC_BENCH_SIZES;
BENCHMARK(BM_Crc32Tables) CRC_BENCH_SIZES;
BENCHMARK(BM_ZlibCrc32) CRC_BENCH_SIZES;
BENCHMARK(BM_LibdeflateCrc32) CRC_BENCH_SIZES;
BENCHMARK(BM_Memcpy) CRC_BENCH_SIZES;
