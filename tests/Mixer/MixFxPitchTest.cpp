#include "Mixer/MixFxPitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace IMixer;

namespace {

constexpr int32_t RATE = 48000;

struct PitchFixture {
    std::unique_ptr<EffectPitchShifter> fx{new EffectPitchShifter()};
    explicit PitchFixture(int32_t outputChannels = 2) {
        EXPECT_EQ(fx->Create(), MIX_OK);
        EXPECT_EQ(fx->ApplyDefaults(RATE, outputChannels), MIX_OK);
    }
    ~PitchFixture() { fx->Release(); }
    void Set(int32_t index, float value, int32_t outputChannels = 2) {
        ASSERT_EQ(fx->SetParameter(index, value, RATE, outputChannels), MIX_OK);
    }
    float Get(int32_t index) {
        float v = NAN;
        EXPECT_EQ(fx->GetParameter(index, &v, nullptr), MIX_OK);
        return v;
    }
    // Mono, in blocks of `block` frames.
    std::vector<float> Run(const std::vector<float>& in, uint32_t block) {
        std::vector<float> out(in.size());
        for (size_t at = 0; at < in.size(); at += block) {
            const uint32_t n = uint32_t(std::min(in.size() - at, size_t(block)));
            EXPECT_EQ(fx->Read(in.data() + at, out.data() + at, n, 1, 0xFFFF), MIX_OK);
        }
        return out;
    }
};

std::vector<float> Tone(double hz, size_t frames, float amplitude = 0.5f) {
    std::vector<float> v(frames);
    for (size_t i = 0; i < frames; ++i) v[i] = amplitude * float(std::sin(2 * M_PI * hz * double(i) / RATE));
    return v;
}

// Power of `v` at `hz` (a single-bin DFT over the whole span).
double PowerAt(const float* v, size_t count, double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i) {
        const double a = 2 * M_PI * hz * double(i) / RATE;
        re += v[i] * std::cos(a);
        im -= v[i] * std::sin(a);
    }
    return re * re + im * im;
}

// The strongest frequency between 100 Hz and 2 kHz, to a quarter hertz.
double PeakHz(const float* v, size_t count) {
    double best = 0, bestHz = 0;
    for (double hz = 100; hz <= 2000; hz += 10) {
        const double p = PowerAt(v, count, hz);
        if (p > best) best = p, bestHz = hz;
    }
    for (double hz = bestHz - 10; hz <= bestHz + 10; hz += 0.25) {
        const double p = PowerAt(v, count, hz);
        if (p > best) best = p, bestHz = hz;
    }
    return bestHz;
}

}  // namespace

TEST(MixFxPitchShifter, OctaveUpDoublesTheFrequencyAtEveryFrameSize) {
    for (int32_t fft : {256, 512, 1024, 2048, 4096}) {
        SCOPED_TRACE(fft);
        PitchFixture p;
        p.Set(PITCH_PARAM_FFT_SIZE, float(fft));
        p.Set(PITCH_PARAM_PITCH, 2.0f);
        const std::vector<float> out = p.Run(Tone(440, size_t(RATE)), 1024);
        // Half a second of steady output, well past the 3/4-frame lag.
        EXPECT_NEAR(PeakHz(out.data() + RATE / 4, size_t(RATE / 2)), 880.0, 880.0 * 0.005);
    }
}

TEST(MixFxPitchShifter, UnityPitchDelaysByAFrameLessOneSample) {
    // A tone burst over a faint floor (so no block is skipped as silent). A sample enters
    // the last place of a frame and leaves once it has moved through the whole frame, so
    // the burst's energy comes out centred N - 1 frames later (the FIFO offset alone,
    // N - N/4, would be a quarter frame short of that).
    std::vector<float> in(32000, 0.001f);
    const std::vector<float> tone = Tone(440, 4800);
    for (size_t i = 0; i < tone.size(); ++i) in[4800 + i] += tone[i];
    auto centre = [](const std::vector<float>& v) {
        double sum = 0, moment = 0;
        for (size_t i = 0; i < v.size(); ++i) sum += double(v[i]) * v[i], moment += double(i) * v[i] * v[i];
        return moment / sum;
    };
    for (int32_t fft : {256, 1024, 4096}) {
        SCOPED_TRACE(fft);
        PitchFixture p;
        p.Set(PITCH_PARAM_FFT_SIZE, float(fft));
        const std::vector<float> out = p.Run(in, 480);
        EXPECT_NEAR(centre(out) - centre(in), fft - 1, 16.0);
    }
}

struct PitchParamCase {
    int32_t index;
    float set, reported;
};
constexpr PitchParamCase PITCH_PARAM_CASES[] = {
    {PITCH_PARAM_OVERLAP, 8, 4},  // the only overlap built
    {PITCH_PARAM_FFT_SIZE, 300, 512},
    {PITCH_PARAM_FFT_SIZE, 256, 256},
    {PITCH_PARAM_FFT_SIZE, 5000, 4096},
    {PITCH_PARAM_PITCH, 0, 1},
    {PITCH_PARAM_MAX_CHANNELS, 3.7f, 3},
};

TEST(MixFxPitchShifter, ParametersSnapToWhatIsBuilt) {
    for (const PitchParamCase& c : PITCH_PARAM_CASES) {
        SCOPED_TRACE(c.set);
        PitchFixture p;
        p.Set(c.index, c.set);
        EXPECT_EQ(p.Get(c.index), c.reported);
    }
    PitchFixture p;
    char text[32];
    float v;
    ASSERT_EQ(p.fx->GetParameter(PITCH_PARAM_PITCH, &v, text), MIX_OK);
    EXPECT_STREQ(text, "1.00");
    ASSERT_EQ(p.fx->GetParameter(PITCH_PARAM_FFT_SIZE, &v, text), MIX_OK);
    EXPECT_STREQ(text, "1024");
}

TEST(MixFxPitchShifter, SilentBlockOutputsSilenceAndKeepsTheState) {
    const std::vector<float> tone = Tone(300, 4800);
    PitchFixture a, b;
    a.Set(PITCH_PARAM_PITCH, 1.5f);
    b.Set(PITCH_PARAM_PITCH, 1.5f);
    a.Run(tone, 4800);
    b.Run(tone, 4800);
    const std::vector<float> quiet = b.Run(std::vector<float>(960, 0.0001f / 960), 960);
    for (float x : quiet) EXPECT_EQ(x, 0.0f);
    // After the quiet block b carries on exactly where a does.
    EXPECT_EQ(a.Run(tone, 4800), b.Run(tone, 4800));
}

TEST(MixFxPitchShifter, MoreChannelsThanKeptPassUnchanged) {
    PitchFixture p;
    p.Set(PITCH_PARAM_MAX_CHANNELS, 2);
    p.Set(PITCH_PARAM_PITCH, 2);
    std::vector<float> in(4 * 2048), out(in.size());
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(std::sin(double(i) * 0.01));
    ASSERT_EQ(p.fx->Read(in.data(), out.data(), 2048, 4, 0xFFFF), MIX_OK);
    EXPECT_EQ(out, in);
}
