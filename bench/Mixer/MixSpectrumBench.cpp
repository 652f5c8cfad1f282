// The spectrum's FFT against KissFFT (float, complex in and out) at 1024 and 4096 points:
// first the transform alone, then the whole query as a channel asks it (window, transform,
// magnitudes) against KissFFT's real transform with the same window and magnitudes. The
// peer's window is computed once outside the loop, as ours is kept from one query of a size
// to the next (it used to be recomputed every round, which flattered us).
#include <benchmark/benchmark.h>
#include <kissfft/kiss_fft.h>
#include <kissfft/kiss_fftr.h>

#include <cmath>
#include <vector>

#include "Mixer/MixSpectrum.h"

using namespace IMixer;

namespace {
std::vector<float> BenchSignal(uint32_t points) {
    std::vector<float> s(points);
    for (uint32_t i = 0; i < points; ++i) s[i] = 0.3f * (float)std::sin(0.05 * i) + 0.1f * (float)std::sin(1.3 * i);
    return s;
}

void OursTransform(benchmark::State& state) {
    uint32_t points = (uint32_t)state.range(0);
    int32_t n = 0;
    while ((1u << n) < points) ++n;
    std::vector<float> signal = BenchSignal(points);
    Spectrum& s = Spectrum::Get();
    for (auto _ : state) {
        for (uint32_t i = 0; i < points; ++i) s.m_work[i] = {signal[i], 0.0f};
        s.Transform(n);
        benchmark::DoNotOptimize(s.m_work[1].m_re);
    }
}

void KissTransform(benchmark::State& state) {
    uint32_t points = (uint32_t)state.range(0);
    std::vector<float> signal = BenchSignal(points);
    kiss_fft_cfg cfg = kiss_fft_alloc((int)points, 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> in(points), out(points);
    for (auto _ : state) {
        for (uint32_t i = 0; i < points; ++i) in[i] = {signal[i], 0.0f};
        kiss_fft(cfg, in.data(), out.data());
        benchmark::DoNotOptimize(out[1].r);
    }
    kiss_fft_free(cfg);
}

void OursQuery(benchmark::State& state) {
    uint32_t points = (uint32_t)state.range(0);
    std::vector<float> signal = BenchSignal(points), values(points / 2);
    Spectrum& s = Spectrum::Get();
    for (auto _ : state) {
        s.Compute(signal.data(), 0, points, values.data(), points, 0, 1, MIX_SPECTRUM_WINDOW_HANNING);
        benchmark::DoNotOptimize(values[1]);
    }
}

void KissQuery(benchmark::State& state) {
    uint32_t points = (uint32_t)state.range(0);
    std::vector<float> signal = BenchSignal(points), window(points), windowed(points), values(points / 2);
    for (uint32_t i = 0; i < points; ++i) window[i] = 0.5f * (1.0f - std::cos(6.2831853f * (float)i / (float)points));
    kiss_fftr_cfg cfg = kiss_fftr_alloc((int)points, 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> out(points / 2 + 1);
    for (auto _ : state) {
        for (uint32_t i = 0; i < points; ++i) windowed[i] = signal[i] * window[i] / (float)points;
        kiss_fftr(cfg, windowed.data(), out.data());
        for (uint32_t k = 0; k + 1 < points / 2; ++k)
            values[k] = std::fmin(1.0f, 2.5f * std::hypot(out[k].r, out[k].i));
        benchmark::DoNotOptimize(values[1]);
    }
    kiss_fftr_free(cfg);
}
}  // namespace

BENCHMARK(OursTransform)->Arg(1024)->Arg(4096);
BENCHMARK(KissTransform)->Arg(1024)->Arg(4096);
BENCHMARK(OursQuery)->Arg(1024)->Arg(4096);
BENCHMARK(KissQuery)->Arg(1024)->Arg(4096);
