#include "Mixer/MixFxFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "MixFxRig.h"

using namespace IMixer;

namespace {

constexpr double RATE = 48000;
constexpr uint32_t FRAMES = 24000, FROM = 12000;  // measured over the second quarter second

double Db(double ratio) { return 20 * log10(ratio); }

// |H| of a biquad b0..b2 over a0..a2 at `f`.
double BiquadMagnitude(const double b[3], const double a[3], double f) {
    std::complex<double> z1 = std::polar(1.0, -2 * M_PI * f / RATE), z2 = z1 * z1;
    return std::abs((b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2));
}

double MeasureGain(MixFxRig& rig, DSPI* unit, double f, int32_t channels = 1, int32_t channel = 0) {
    std::vector<float> out = rig.Run(unit, MixFxTone(f, RATE, FRAMES, channels), channels);
    return MixFxAmplitude(out, channels, channel, f, RATE, FROM, FRAMES) / 0.5;
}

}  // namespace

// The 24 dB/octave low-pass is two Butterworth sections through the bilinear transform: with
// the prewarped frequency W = tan(pi f / fs) / tan(pi fc / fs), each section is
// 1 / |1 - W^2 + j W d / Q| with d = 2 sin(pi/8) and 2 cos(pi/8).
TEST(MixFxFilter, LowpassFollowsTheButterworthMagnitude) {
    MixFxRig rig;
    struct Case {
        float cutoff, q;
        double f;
    } cases[] = {{5000, 1, 100},  {5000, 1, 2500},   {5000, 1, 5000}, {5000, 1, 8000},
                 {5000, 1, 12000}, {1000, 1, 2000},  {5000, 3, 4000}, {5000, 3, 5000}, {200, 2, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cutoff << " Hz Q " << c.q << " at " << c.f);
        DSPI* unit = rig.Unit(FX_TYPE_LOWPASS);
        rig.Set(unit, 0, c.cutoff);
        rig.Set(unit, 1, c.q);
        double w = tan(M_PI * c.f / RATE) / tan(M_PI * c.cutoff / RATE);
        double want = 1;
        for (double d : {2 * sin(M_PI / 8), 2 * cos(M_PI / 8)})
            want /= std::abs(std::complex<double>(1 - w * w, w * d / c.q));
        EXPECT_NEAR(Db(MeasureGain(rig, unit, c.f)), Db(want), 0.05);
    }
}

// The cookbook's high-pass has gain Q at its cutoff, none at DC and unity at half the rate.
TEST(MixFxFilter, HighpassFollowsTheCookbookMagnitude) {
    MixFxRig rig;
    struct Case {
        float cutoff, q;
        double f;
    } cases[] = {{5000, 1, 5000}, {5000, 4, 5000}, {5000, 1, 200}, {5000, 1, 20000}, {1000, 2, 600}, {1000, 1, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cutoff << " Hz Q " << c.q << " at " << c.f);
        DSPI* unit = rig.Unit(FX_TYPE_HIGHPASS);
        rig.Set(unit, 0, c.cutoff);
        rig.Set(unit, 1, c.q);
        double w0 = 2 * M_PI * c.cutoff / RATE, alpha = sin(w0) / (2 * c.q);
        double b[3] = {(1 + cos(w0)) / 2, -(1 + cos(w0)), (1 + cos(w0)) / 2};
        double a[3] = {1 + alpha, -2 * cos(w0), 1 - alpha};
        double want = BiquadMagnitude(b, a, c.f);
        if (c.f == c.cutoff) {
            EXPECT_NEAR(want, c.q, 1e-9);
        }
        EXPECT_NEAR(Db(MeasureGain(rig, unit, c.f)), Db(want), 0.05);
    }
}

// The peaking equaliser's centre gain is the square of its gain parameter (its numerator and
// denominator carry it once each); far from the centre it is unity.
TEST(MixFxFilter, ParamEqPeaksAtItsCentre) {
    MixFxRig rig;
    struct Case {
        float center, octaves, gain;
        double f, want;
    } cases[] = {{1000, 1, 2, 1000, 4}, {1000, 1, 0.5f, 1000, 0.25}, {4000, 2, 3, 4000, 9},
                 {1000, 1, 2, 50, 1},   {1000, 0.2f, 2, 5000, 1},    {8000, 1, 1, 8000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.center << " Hz " << c.octaves << " oct x" << c.gain << " at " << c.f);
        DSPI* unit = rig.Unit(FX_TYPE_PARAMEQ);
        rig.Set(unit, 0, c.center);
        rig.Set(unit, 1, c.octaves);
        rig.Set(unit, 2, c.gain);
        EXPECT_NEAR(Db(MeasureGain(rig, unit, c.f)), Db(c.want), 0.1);
    }
}

// Two cascaded one-pole sections c / (1 - (1 - c) z^-1).
TEST(MixFxFilter, SimpleLowpassIsTwoOnePoles) {
    MixFxRig rig;
    for (float cutoff : {500.0f, 3000.0f}) {
        DSPI* unit = rig.Unit(FX_TYPE_LOWPASS_SIMPLE);
        rig.Set(unit, 0, cutoff);
        double dt = 1 / RATE, c = dt / (dt + 1 / (2 * M_PI * cutoff));
        for (double f : {100.0, 1000.0, 6000.0}) {
            SCOPED_TRACE(testing::Message() << cutoff << " at " << f);
            double one = c / std::abs(1.0 - (1 - c) * std::polar(1.0, -2 * M_PI * f / RATE));
            EXPECT_NEAR(Db(MeasureGain(rig, unit, f)), Db(one * one), 0.05);
        }
    }
    DSPI* open = rig.Unit(FX_TYPE_LOWPASS_SIMPLE);
    rig.Set(open, 0, 22000);
    std::vector<float> noise = MixFxNoise(2 * 999);
    EXPECT_EQ(rig.Run(open, noise, 2), noise);  // wide open: the block is copied
}

TEST(MixFxFilter, ItLowpassPassesDcAndCutsAboveItsCutoff) {
    MixFxRig rig(44100);
    for (float resonance : {1.0f, 60.0f, 127.0f}) {
        SCOPED_TRACE(resonance);
        DSPI* unit = rig.Unit(FX_TYPE_IT_LOWPASS);
        rig.Set(unit, 0, 1000);
        rig.Set(unit, 1, resonance);
        std::vector<float> dc(20000, 0.5f);
        EXPECT_NEAR(rig.Run(unit, dc, 1).back(), 0.5f, 1e-3);
        unit->ResetState();
        std::vector<float> out = rig.Run(unit, MixFxTone(8000, 44100, 22050), 1);
        EXPECT_LT(MixFxAmplitude(out, 1, 0, 8000, 44100, 11025, 22050) / 0.5, 0.05);
    }
    // Resonance lifts the cutoff region.
    DSPI* flat = rig.Unit(FX_TYPE_IT_LOWPASS);
    DSPI* peaked = rig.Unit(FX_TYPE_IT_LOWPASS);
    rig.Set(flat, 0, 1000);
    rig.Set(peaked, 0, 1000);
    rig.Set(peaked, 1, 127);
    std::vector<float> tone = MixFxTone(1000, 44100, 22050);
    double a = MixFxAmplitude(rig.Run(flat, tone, 1), 1, 0, 1000, 44100, 11025, 22050);
    double b = MixFxAmplitude(rig.Run(peaked, tone, 1), 1, 0, 1000, 44100, 11025, 22050);
    EXPECT_GT(b, 2 * a);
}

TEST(MixFxFilter, ItLowpassCoefficientsAtTheirLimits) {
    // Resonance 127 at 22000 Hz of 44100: the damping term (1 - d2) w, about 2.73, is held at
    // 2, which keeps the filter stable with unit gain at DC.
    float g, fb0, fb1;
    FxItLowpassCoefficients(44100, 22000, 127, &g, &fb0, &fb1);
    double w = 2 * M_PI * 22000 / 44100, d2 = 2 * pow(10, -0.05 * 0.1875 * 127), e = 1 / (w * w);
    double d = (d2 - 2) / w, m = e + d + 1;
    EXPECT_NEAR(g, 1 / m, 1e-5);
    EXPECT_NEAR(fb0, (2 * e + d) / m, 1e-5);
    EXPECT_NEAR(fb1, -e / m, 1e-5);
    EXPECT_NEAR(g / (1 - fb0 - fb1), 1.0, 1e-5);
    // 1 Hz: the gain falls under 1e-5 and the poles land on the unit circle.
    FxItLowpassCoefficients(44100, 1, 1, &g, &fb0, &fb1);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(fb0, 2.0f);
    EXPECT_EQ(fb1, -1.0f);
    MixFxRig rig(44100);
    DSPI* unit = rig.Unit(FX_TYPE_IT_LOWPASS);
    rig.Set(unit, 0, 1);
    std::vector<float> out = rig.Run(unit, MixFxNoise(1000), 1);
    EXPECT_EQ(out, std::vector<float>(1000, 0.0f));
}

TEST(MixFxFilter, HighpassEdges) {
    MixFxRig rig(44100);
    std::vector<float> noise = MixFxNoise(2 * 777);
    DSPI* unit = rig.Unit(FX_TYPE_HIGHPASS);
    rig.Set(unit, 0, 22000);
    EXPECT_EQ(rig.Run(unit, noise, 2), std::vector<float>(noise.size(), 0.0f));
    rig.Set(unit, 0, 21999);
    std::vector<float> out = rig.Run(unit, noise, 2);
    EXPECT_NE(out, noise);
    EXPECT_NE(out[100], 0.0f);
    rig.Set(unit, 0, 1.5f);
    EXPECT_EQ(rig.Run(unit, noise, 2), noise);  // below 2 Hz: copied, no guard added
    // The cutoff is held below half the rate.
    rig.Set(unit, 0, 30000);
    float value = 0;
    EXPECT_EQ(unit->GetParam(0, &value, nullptr, 0), MIX_OK);
    EXPECT_FLOAT_EQ(value, 22000);  // the parameter's own maximum comes first at 44100
}

TEST(MixFxFilter, HighpassKeepsItsHistoryForSmallCutoffMoves) {
    MixFxRig rig;
    struct Case {
        float to;
        bool cleared;
    } cases[] = {{5999, false}, {6000, true}, {4001, false}, {4000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        DSPI* a = rig.Unit(FX_TYPE_HIGHPASS);
        DSPI* fresh = rig.Unit(FX_TYPE_HIGHPASS);
        std::vector<float> tone = MixFxTone(300, RATE, 512);
        rig.Run(a, tone, 1);
        rig.Set(a, 0, c.to);
        rig.Set(fresh, 0, c.to);
        std::vector<float> one(1, 0.25f);
        // With a cleared history the first output equals a fresh unit's.
        EXPECT_EQ(rig.Run(a, one, 1)[0] == rig.Run(fresh, one, 1)[0], c.cleared);
    }
}

TEST(MixFxFilter, ParamEqAppliesAChangeOnlyOnceAChannelIsActive) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_PARAMEQ);
    rig.Set(unit, 0, 1000);
    rig.Set(unit, 2, 2);
    unit->m_state.m_speakerMask = 0;
    std::vector<float> tone = MixFxTone(1000, RATE, FRAMES);
    EXPECT_EQ(rig.Run(unit, tone, 1), tone);
    unit->m_state.m_speakerMask = 0xFFFF;
    EXPECT_NEAR(MixFxAmplitude(rig.Run(unit, tone, 1), 1, 0, 1000, RATE, FROM, FRAMES) / 0.5, 4.0, 0.02);
}

// Requested values are what get-parameter reports; they reach the filter at the next block.
TEST(MixFxFilter, ParametersAreDeferredToTheNextBlock) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_LOWPASS);
    rig.Set(unit, 0, 300);
    float value = 0;
    char text[17] = {};
    EXPECT_EQ(unit->GetParam(0, &value, text, sizeof text), MIX_OK);
    EXPECT_FLOAT_EQ(value, 300);
    EXPECT_STREQ(text, "300.00");
    EXPECT_LT(MeasureGain(rig, unit, 3000), 0.001);
}
