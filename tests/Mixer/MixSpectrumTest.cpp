// The spectrum against FFTW (single precision, the outside check): a known tone through
// every window, a constant, the count written, a history read across its wrap, and the
// caller's refusals.
#include "Mixer/MixSpectrum.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Mixer/MixDsp.h"

using namespace IMixer;

namespace {
// 2.5 |X_k| / N of the windowed signal, as the workspace scales its magnitudes.
std::vector<float> ReferenceMagnitudes(const std::vector<float>& signal, int window) {
    // A real transform of n samples yields n / 2 + 1 complex bins, which sets the size of the
    // output buffer; the returned vector leaves out the top two of them.
    const size_t n = signal.size();
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    // The plan is tied to these two buffers, so it has to exist before the execute call and both
    // must outlive it. FFTW_ESTIMATE picks a plan without running trial transforms.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d((int)n, in, out, FFTW_ESTIMATE);
    for (size_t i = 0; i < n; ++i) {
        // The phase divides by n, not n - 1, so the windows are periodic: the triangle is 0 at i =
        // 0, reaches 1 at i = n / 2 and does not return to 0 at the last sample.
        double w = (double)i / n, c1 = std::cos(2 * M_PI * w), c2 = std::cos(4 * M_PI * w), c3 = std::cos(6 * M_PI * w);
        double g = window == MIX_SPECTRUM_WINDOW_TRIANGLE         ? 1 - std::fabs(2 * w - 1)
                   : window == MIX_SPECTRUM_WINDOW_HAMMING        ? 0.54 - 0.46 * c1
                   : window == MIX_SPECTRUM_WINDOW_HANNING        ? 0.5 * (1 - c1)
                   : window == MIX_SPECTRUM_WINDOW_BLACKMAN       ? 0.42 - 0.5 * c1 + 0.08 * c2
                   : window == MIX_SPECTRUM_WINDOW_BLACKMANHARRIS ? 0.35875 - 0.48829 * c1 + 0.14128 * c2 - 0.01168 * c3
                                                                  : 1.0;
        in[i] = (float)(signal[i] * g);
    }
    fftwf_execute(plan);
    // For 1024 samples this holds 511 values, bins 0 to 510.
    std::vector<float> m(n / 2 - 1);
    // A tone of amplitude 0.3 on a whole bin has |X_k| = 0.3 n / 2 without a window, so it comes
    // out as 2.5 x 0.15 = 0.375; anything above 1 is clamped.
    for (size_t k = 0; k < m.size(); ++k) m[k] = std::fmin(1.0f, 2.5f * std::hypot(out[k][0], out[k][1]) / (float)n);
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
    return m;
}

// The offset of 0.05 puts energy in bin 0 as well, about 0.125 after scaling under the rectangle,
// so the comparison covers the constant part too.
std::vector<float> Tone(size_t n, double bin, float amplitude) {
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = amplitude * (float)std::sin(2 * M_PI * bin * i / n) + 0.05f;
    return s;
}

// A unit whose history ring the test fills (two interleaved channels).
struct HistoryUnit {
    DSPFilter unit;
    std::vector<float> ring;
    HistoryUnit(uint32_t frames, uint32_t position) : ring(frames * 2, 0.0f) {
        unit.m_history = ring.data();
        unit.m_historyLength = frames;
        unit.m_historyPosition = position;
    }
    // The unit only borrows the ring. Members are destroyed in reverse order, the vector before
    // the unit, so the pointer is cleared first and the unit's destructor never sees memory that
    // the vector owned.
    ~HistoryUnit() { unit.m_history = nullptr; }
};
}  // namespace

TEST(MixSpectrum, AToneMatchesFftwInEveryWindow) {
    for (uint32_t points : {1024u, 4096u}) {
        std::vector<float> signal = Tone(points, 37.0, 0.3f);
        for (int window = 0; window <= MIX_SPECTRUM_WINDOW_COUNT; ++window) {  // the count acts as the rectangle
            SCOPED_TRACE(testing::Message() << points << " points, window " << window);
            // A magnitude cannot be negative, so -1 marks a value that was not written.
            std::vector<float> got(points / 2, -1.0f);
            Spectrum& s = Spectrum::Get();
            EXPECT_EQ(s.Compute(signal.data(), 0, points, got.data(), points, 0, 1, window), MIX_OK);
            std::vector<float> want = ReferenceMagnitudes(signal, window == MIX_SPECTRUM_WINDOW_COUNT ? 0 : window);
            float worst = 0;
            for (size_t k = 0; k < want.size(); ++k) worst = std::fmax(worst, std::fabs(got[k] - want[k]));
            EXPECT_LT(worst, 2e-3f);
            EXPECT_EQ(got[points / 2 - 1], -1.0f);  // the last value asked for is not written
        }
    }
}

TEST(MixSpectrum, AConstantLandsInValueZeroAndMagnitudesStayBelowOne) {
    // The levels give 0.5, 0.5 again because a magnitude drops the sign, and 2.25 clamped to 1.
    for (float level : {0.2f, -0.2f, 0.9f}) {
        SCOPED_TRACE(level);
        std::vector<float> signal(128, level), got(64, -1.0f);
        Spectrum::Get().Compute(signal.data(), 0, 128, got.data(), 128, 0, 1, MIX_SPECTRUM_WINDOW_RECT);
        EXPECT_NEAR(got[0], std::fmin(1.0f, 2.5f * std::fabs(level)), 1e-5f);
        for (int k = 1; k < 63; ++k) EXPECT_NEAR(got[k], 0.0f, 5e-4f) << k;  // the table's step leaks a little
        EXPECT_EQ(got[63], -1.0f);                                           // 63 values for 128 points
    }
    // Amplitude 4 on bin 10 scales to 2.5 x 4 / 2 = 5, far enough above the limit that the clamped
    // value can be compared exactly.
    std::vector<float> loud = Tone(256, 10.0, 4.0f), got(128);
    Spectrum::Get().Compute(loud.data(), 0, 256, got.data(), 256, 0, 1, MIX_SPECTRUM_WINDOW_RECT);
    for (int k = 0; k < 127; ++k) EXPECT_LE(got[k], 1.0f);
    EXPECT_EQ(got[10], 1.0f);
}

TEST(MixSpectrum, TheHistoryIsReadAcrossItsWrapWithoutASeam) {
    const uint32_t frames = 2048, points = 1024;
    std::vector<float> tone = Tone(points, 21.0, 0.4f);
    // The newest 1024 frames end at position 300: 724 of them before the ring's end.
    HistoryUnit h(frames, 300);
    for (uint32_t i = 0; i < points; ++i) {
        // Adding the ring length first keeps the unsigned subtraction from going below zero. Here
        // i = 0 maps to frame 1324, i = 723 to 2047, i = 724 to 0 and the last to 299.
        uint32_t frame = (frames + 300 - points + i) % frames;
        h.ring[frame * 2 + 1] = tone[i];  // channel 1; channel 0 stays silent
    }
    std::vector<float> got(points / 2), straight(points / 2);
    ASSERT_EQ(SpectrumFromHistory(&h.unit, got.data(), points / 2, 1, 2, MIX_SPECTRUM_WINDOW_HANNING), MIX_OK);
    Spectrum::Get().Compute(tone.data(), 0, points, straight.data(), points, 0, 1, MIX_SPECTRUM_WINDOW_HANNING);
    // Both paths see the same samples and window, so the values must be identical, with no
    // tolerance. The last slot is skipped because the spectrum does not write it.
    for (uint32_t k = 0; k + 1 < points / 2; ++k) EXPECT_EQ(got[k], straight[k]) << k;
}

TEST(MixSpectrum, TheQueryRefusesCountsChannelsAndShortHistories) {
    HistoryUnit h(4096, 0);
    // Room for the largest count in the table, even though that one is refused.
    std::vector<float> out(16384);
    struct Case {
        int32_t count, channel, channels;
        MIX_RESULT result;
    };
    const Case cases[] = {
        {64, 0, 2, MIX_OK},
        {2048, 1, 2, MIX_OK},             // 128 and 4096 points
        {32, 0, 2, MIX_ERR_BAD_PARAM},    // 64 points
        {100, 0, 2, MIX_ERR_BAD_PARAM},   // not a power of two
        {4096, 0, 2, MIX_ERR_BAD_PARAM},  // 8192 points: more than the history holds
        {16384, 0, 2, MIX_ERR_BAD_PARAM},
        {0, 0, 2, MIX_ERR_BAD_PARAM},
        {64, 2, 2, MIX_ERR_BAD_PARAM},
        {64, -1, 2, MIX_ERR_BAD_PARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.channel);
        // Each count asks for twice as many points, which must fit in the 4096 frames of the
        // history.
        EXPECT_EQ(SpectrumFromHistory(&h.unit, out.data(), c.count, c.channel, c.channels, 0), c.result);
    }
    DSPFilter none;
    // The same arguments succeed in the first row above, so the refusal comes from the unit having
    // no history set.
    EXPECT_EQ(SpectrumFromHistory(&none, out.data(), 64, 0, 2, 0), MIX_ERR_BAD_PARAM);
}
