// Decoding 1M key times of the stored skeletons' delta-delta code against
// streamvbyte_delta_decode on the same times (steadily growing, with jitter). Before timing,
// both decoders' output is checked against the times. The peer is the library the build
// finds: Debian's package is compiled without its SIMD decoder, which the label says, so
// the ratio is against its scalar code unless a SIMD build is installed in its place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <streamvbytedelta.h>

#include "CntCodes.h"
#include "Engine/Model/Intern/MdlDecomp.h"

namespace {

constexpr uint32_t COUNT = 1000000;

std::vector<uint32_t> Times() {
    std::mt19937 random(7);
    std::vector<uint32_t> times(COUNT);
    uint32_t t = 0;
    for (uint32_t& v : times) {
        t += 3333 + random() % 200;
        v = t;
    }
    return times;
}

void Check(const std::vector<uint32_t>& out, const char* who) {
    if (out == Times()) return;
    std::fprintf(stderr, "%s decodes other times than were coded\n", who);
    abort();
}

void BM_DeltaDeltaDecode(benchmark::State& state) {
    CntBytes bytes;
    CntDeltaDeltaEncode(Times(), &bytes);
    const std::vector<uint8_t> data = bytes.Data();
    std::vector<uint32_t> out(COUNT);
    MdlCursor check = {data.data(), data.data() + data.size()};
    if (!ExpandUnsignedDeltaDeltaVLEToDword(&check, out.data(), COUNT)) abort();
    Check(out, "ours");
    for (auto _ : state) {
        MdlCursor c = {data.data(), data.data() + data.size()};
        benchmark::DoNotOptimize(ExpandUnsignedDeltaDeltaVLEToDword(&c, out.data(), COUNT));
    }
    state.counters["bytes"] = (double)data.size();
    state.SetLabel("ours: delta-delta code, two passes (SSE2 sums)");
}

void BM_StreamVByteDeltaDecode(benchmark::State& state) {
    const std::vector<uint32_t> times = Times();
    std::vector<uint8_t> data(COUNT * 5 + 64);
    data.resize(streamvbyte_delta_encode(times.data(), COUNT, data.data(), 0));
    data.resize(data.size() + 64);
    std::vector<uint32_t> out(COUNT);
    streamvbyte_delta_decode(data.data(), out.data(), COUNT, 0);
    Check(out, "streamvbyte");
    for (auto _ : state) benchmark::DoNotOptimize(streamvbyte_delta_decode(data.data(), out.data(), COUNT, 0));
    state.counters["bytes"] = (double)data.size() - 64;
    state.SetLabel(TV_STREAMVBYTE_SIMD ? "streamvbyte, SIMD decoder" : "streamvbyte, scalar build (no SIMD decoder)");
}

}  // namespace

BENCHMARK(BM_DeltaDeltaDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamVByteDeltaDecode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
