// Resampling 44.1 kHz stereo to 48 kHz: our linear and cubic kernels against
// libsamplerate (linear and sinc-fastest) and speexdsp's resampler (quality 0 and its
// default, 4). One second of input per iteration; items are output frames.
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <speex/speex_resampler.h>

#include <cmath>
#include <vector>

#include "Mixer/MixResample.h"
#include "Mixer/MixerTypes.h"

using namespace IMixer;

namespace {

// Converts the same second of stereo tone with each resampler, restarting from the beginning in
// every iteration. All of them read one shared source that is built on first use, in float and
// 16-bit forms, with silent padding around it. Ours goes through the general kernels, which take a
// format and a channel count, while Family calls the 16-bit stereo routines directly. The two
// libraries keep state between calls, so their loops clear it each time, where ours only set the
// position back to zero.
constexpr int IN_RATE = 44100, OUT_RATE = 48000;
constexpr uint32_t IN_FRAMES = 44100, OUT_FRAMES = 48000;
// The output advances 44100 / 48000 = 0.91875 input frames at a time, so the last output frame,
// 47999, falls at about 44099.08. Interpolating there needs frame 44100, one past the tone, which
// is why the data cannot end at IN_FRAMES.
constexpr uint32_t PAD = 8;  // frames on either side the kernels may read

struct BenchSource {
    std::vector<float> m_float;
    std::vector<int16_t> m_pcm16;
    // Both vectors start zeroed, so the padding left unwritten by the loop is silence. Each holds
    // (44100 + 16) * 2 = 88232 values.
    BenchSource() : m_float((IN_FRAMES + 2 * PAD) * 2), m_pcm16((IN_FRAMES + 2 * PAD) * 2) {
        for (uint32_t i = 0; i < IN_FRAMES; ++i) {
            for (int k = 0; k < 2; ++k) {
                // 440 Hz on the left and 550 Hz on the right, so the two channels carry different
                // data.
                double v = 0.4 * std::sin(2 * M_PI * (440.0 + 110 * k) * i / IN_RATE);
                m_float[(PAD + i) * 2 + k] = (float)v;
                m_pcm16[(PAD + i) * 2 + k] = (int16_t)std::lround(v * 32767);
            }
        }
    }
};

// Built on the first call and then shared. Callers fetch it before their timed loop, so the cost
// of making the tone is not measured.
const BenchSource& Source() {
    static const BenchSource s_source;
    return s_source;
}

void Ours(benchmark::State& state, ResampleKernel kernel, bool pcm16) {
    const BenchSource& s = Source();
    std::vector<float> out(OUT_FRAMES * 2);
    const uint64_t speed = ResampleSpeed(IN_RATE, OUT_RATE);
    // Skips 2 * PAD = 16 values, that is 8 stereo frames, to land on the tone's first frame with
    // padding still readable before it. The pointer loses its type here, so the format passed to
    // the kernel must agree with the same pcm16 flag.
    const void* data = pcm16 ? (const void*)(s.m_pcm16.data() + 2 * PAD) : (const void*)(s.m_float.data() + 2 * PAD);
    for (auto _ : state) {
        // Passed by address, so it is set anew for each iteration; carrying it over could start
        // the next pass beyond the source.
        uint64_t position = 0;
        kernel(out.data(), OUT_FRAMES, data, pcm16 ? MIX_FORMAT_PCM16 : MIX_FORMAT_PCMFLOAT, &position, speed, 2);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * OUT_FRAMES);
}

void BM_OursLinearFloat(benchmark::State& state) { Ours(state, ResampleLinear, false); }
void BM_OursLinearPcm16(benchmark::State& state) { Ours(state, ResampleLinear, true); }
// The 16-bit linear kernels of each family directly, without the selection point.
void Family(benchmark::State& state, void (*kernel)(float*, uint32_t, const int16_t*, uint64_t*, uint64_t)) {
    const BenchSource& s = Source();
    std::vector<float> out(OUT_FRAMES * 2);
    const uint64_t speed = ResampleSpeed(IN_RATE, OUT_RATE);
    // Same work as in Ours, but these functions fix the sample type and the two channels in their
    // signature, so neither is passed.
    for (auto _ : state) {
        uint64_t position = 0;
        kernel(out.data(), OUT_FRAMES, s.m_pcm16.data() + 2 * PAD, &position, speed);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * OUT_FRAMES);
}
void BM_OursLinearPcm16Scalar(benchmark::State& state) { Family(state, ResampleLinearStereo16Scalar); }
void BM_OursLinearPcm16FourWide(benchmark::State& state) { Family(state, ResampleLinearStereo16Sse); }

void BM_OursCubicFloat(benchmark::State& state) { Ours(state, ResampleCubic, false); }
void BM_OursCubicPcm16(benchmark::State& state) { Ours(state, ResampleCubic, true); }

void LibSamplerate(benchmark::State& state, int converter) {
    const BenchSource& s = Source();
    int error = 0;
    SRC_STATE* src = src_new(converter, 2, &error);
    if (!src) {
        state.SkipWithError(src_strerror(error));
        return;
    }
    // The 64 extra values are room for 32 more stereo frames, matching the output limit given
    // below.
    std::vector<float> out(OUT_FRAMES * 2 + 64);
    for (auto _ : state) {
        // Drops the history of the previous pass, so that each iteration converts the second as a
        // fresh stream.
        src_reset(src);
        SRC_DATA d = {};
        d.data_in = s.m_float.data() + 2 * PAD;
        d.input_frames = IN_FRAMES;
        d.data_out = out.data();
        // Counted in frames, like input_frames. The allowance above 48000 lets the input, not the
        // output space, end the conversion.
        d.output_frames = OUT_FRAMES + 32;
        // Output over input, about 1.0884, which is the inverse of the step our kernels take
        // through the source.
        d.src_ratio = (double)OUT_RATE / IN_RATE;
        // Zero says more input may follow, so the converter need not flush the frames it is still
        // holding.
        d.end_of_input = 0;
        src_process(src, &d);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * OUT_FRAMES);
    src_delete(src);
}

void BM_LibSamplerateLinear(benchmark::State& state) { LibSamplerate(state, SRC_LINEAR); }
void BM_LibSamplerateSincFastest(benchmark::State& state) { LibSamplerate(state, SRC_SINC_FASTEST); }

void Speex(benchmark::State& state, int quality) {
    const BenchSource& s = Source();
    int error = 0;
    SpeexResamplerState* r = speex_resampler_init(2, IN_RATE, OUT_RATE, quality, &error);
    if (!r) {
        state.SkipWithError(speex_resampler_strerror(error));
        return;
    }
    std::vector<float> out(OUT_FRAMES * 2 + 64);
    for (auto _ : state) {
        speex_resampler_reset_mem(r);
        // Both are frames per channel and are overwritten with the amounts consumed and produced,
        // so they have to be set again before every call.
        spx_uint32_t in = IN_FRAMES, produced = OUT_FRAMES + 32;
        speex_resampler_process_interleaved_float(r, s.m_float.data() + 2 * PAD, &in, out.data(), &produced);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The nominal 48000 frames, as for the other resamplers, so the item rates share one basis.
    state.SetItemsProcessed((int64_t)state.iterations() * OUT_FRAMES);
    speex_resampler_destroy(r);
}

void BM_SpeexQuality0(benchmark::State& state) { Speex(state, 0); }
void BM_SpeexQualityDefault(benchmark::State& state) { Speex(state, SPEEX_RESAMPLER_QUALITY_DEFAULT); }

}  // namespace

BENCHMARK(BM_OursLinearFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursLinearPcm16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursLinearPcm16Scalar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursLinearPcm16FourWide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursCubicFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursCubicPcm16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibSamplerateLinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibSamplerateSincFastest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeexQuality0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeexQualityDefault)->Unit(benchmark::kMicrosecond);
