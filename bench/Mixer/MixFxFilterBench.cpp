// The 24 dB/octave Butterworth low-pass effect on stereo 48 kHz blocks of 1024 frames, run
// through its read callback as the mixer runs it (coefficient check, guard, history),
// against the floor: a plain loop of the same two second-order sections per channel, with
// the coefficients worked out once outside the loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Mixer/MixFxFilter.h"
#include "Mixer/MixFxFrame.h"
#include "Mixer/MixSystem.h"
#include "Mixer/Mixer.h"

using namespace IMixer;

namespace {

constexpr uint32_t FRAMES = 1024;
constexpr int32_t CHANNELS = 2;

std::vector<float> BenchBlock() {
    std::vector<float> v(FRAMES * CHANNELS);
    for (uint32_t f = 0; f < FRAMES; ++f)
        for (int32_t c = 0; c < CHANNELS; ++c)
            v[f * CHANNELS + c] = 0.4f * (float)std::sin(0.03 * f + c) + 0.2f * (float)std::sin(0.9 * f);
    return v;
}

void OursLowpass(benchmark::State& state) {
    HMixSystem system = nullptr;
    MixSystemCreate(&system);
    MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT);
    MixSystemInit(system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr);
    DSPI* unit = nullptr;
    if (system->CreateDspByType(FX_TYPE_LOWPASS, &unit) != MIX_OK) {
        state.SkipWithError("no low-pass effect");
        MixSystemRelease(system);
        return;
    }
    unit->SetParam(0, 2000);
    std::vector<float> in = BenchBlock(), out(in.size());
    for (auto _ : state) {
        unit->m_state.m_unit = unit;
        unit->m_desc.m_process(&unit->m_state, in.data(), out.data(), FRAMES, CHANNELS, CHANNELS);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * FRAMES);
    unit->Destroy(true);
    MixSystemRelease(system);
}

// Direct form I, two sections per channel: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
void PlainBiquadLoop(benchmark::State& state) {
    FxLowpassSection s[2];
    FxLowpassSections(48000, 2000, 1, s);
    struct Biquad {
        float b0, b1, b2, a1, a2;
    } q[2];
    for (int32_t k = 0; k < 2; ++k) {
        // The section's gain folded into its numerator.
        float g = s[k].m_gain;
        q[k] = {g, g * s[k].m_num1, g * s[k].m_num2, s[k].m_den1, s[k].m_den2};
    }
    float h[CHANNELS][2][4] = {};  // per channel and section: x1, x2, y1, y2
    std::vector<float> in = BenchBlock(), out(in.size());
    for (auto _ : state) {
        for (uint32_t f = 0; f < FRAMES; ++f)
            for (int32_t c = 0; c < CHANNELS; ++c) {
                float x = in[f * CHANNELS + c];
                for (int32_t k = 0; k < 2; ++k) {
                    float* m = h[c][k];
                    float y = q[k].b0 * x + q[k].b1 * m[0] + q[k].b2 * m[1] - q[k].a1 * m[2] - q[k].a2 * m[3];
                    m[1] = m[0];
                    m[0] = x;
                    m[3] = m[2];
                    m[2] = y;
                    x = y;
                }
                out[f * CHANNELS + c] = x;
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * FRAMES);
}

}  // namespace

BENCHMARK(OursLowpass);
BENCHMARK(PlainBiquadLoop);
BENCHMARK_MAIN();
