#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MixFxRig.h"
#include "Mixer/MixKernels.h"

using namespace IMixer;

namespace {

float PeakOf(const std::vector<float>& v, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::fmax(peak, std::fabs(v[i]));
    return peak;
}

double Db(double x) { return 20 * log10(x); }

}  // namespace

// The compressor limits the peak envelope to its threshold: a tone 10 dB over it comes out at
// the threshold (with its make-up gain on top).
TEST(MixFxDynamics, CompressorHoldsATone10DbOverItsThresholdAtTheThreshold) {
    MixFxRig rig;
    struct Case {
        float threshold, makeUp;
    } cases[] = {{-20, 0}, {-30, 0}, {-20, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        DSPI* unit = rig.Unit(FX_TYPE_COMPRESSOR);
        rig.Set(unit, 0, c.threshold);
        rig.Set(unit, 3, c.makeUp);
        double amplitude = pow(10, (c.threshold + 10) / 20);
        std::vector<float> out = rig.Run(unit, MixFxTone(1000, 48000, 48000, 2, amplitude), 2);
        EXPECT_NEAR(Db(PeakOf(out, 48000, 96000) / amplitude), -10 + c.makeUp, 0.5);
    }
}

TEST(MixFxDynamics, CompressorLeavesQuietInputAlone) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_COMPRESSOR);
    std::vector<float> quiet = MixFxTone(440, 48000, 4800, 2, 0.5);
    EXPECT_EQ(rig.Run(unit, quiet, 2), quiet);
    // At 0 dB a tone over full scale lifts the gain state over 1 and is brought back to it.
    std::vector<float> loud = MixFxTone(440, 48000, 48000, 1, 2.0);
    EXPECT_NEAR(PeakOf(rig.Run(unit, loud, 1), 24000, 48000), 1.0f, 0.05f);
}

TEST(MixFxDynamics, NormalizerRaisesQuietMaterialToFullScale) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_NORMALIZE);
    rig.Set(unit, 0, 100);  // the peak falls by 1 in 100 ms
    std::vector<float> out = rig.Run(unit, MixFxTone(1000, 48000, 48000, 1, 0.2), 1);
    EXPECT_NEAR(out[12] / MixFxTone(1000, 48000, 13, 1, 0.2)[12], 1.0, 0.01);  // the first frames are hardly raised
    EXPECT_NEAR(PeakOf(out, 24000, 48000), 1.0f, 0.01f);
    // The gain stops at the lowest volume (x10 by default) and at the maximum amplification.
    struct Case {
        float lowest, maxAmp, amplitude, want;
    } cases[] = {{0.1f, 20, 0.02f, 0.2f}, {0, 20, 0.001f, 0.02f}, {0.5f, 100, 0.1f, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        DSPI* u = rig.Unit(FX_TYPE_NORMALIZE);
        rig.Set(u, 0, 0);
        rig.Set(u, 1, c.lowest);
        rig.Set(u, 2, c.maxAmp);
        EXPECT_NEAR(PeakOf(rig.Run(u, MixFxTone(1000, 48000, 4800, 1, c.amplitude), 1), 2400, 4800), c.want, 1e-3);
    }
}

// (1 + k) x / (k |x| + 1) is odd, rises with |x| and reaches 1 at 1: full scale stays full
// scale and nothing grows past (1 + k) / k.
TEST(MixFxDynamics, DistortionIsBoundedAndExactWithoutSse) {
    std::vector<float> in = MixFxNoise(8 * 1023);
    for (float& x : in) x *= 4;
    for (bool scalar : {true, false}) {
        SCOPED_TRACE(scalar);
        MixKernelsForceScalar(scalar);
        MixFxRig rig;
        for (float level : {0.0f, 0.5f, 0.9f, 1.0f}) {
            SCOPED_TRACE(level);
            DSPI* unit = rig.Unit(FX_TYPE_DISTORTION);
            rig.Set(unit, 0, level);
            double k = level >= 1 ? 19994.682 : 2.0 * level / (1 - level);
            std::vector<float> out = rig.Run(unit, in, 8, 333);
            double worst = 0;
            for (size_t i = 0; i < in.size(); ++i) {
                double exact = (1 + k) * in[i] / (k * std::fabs(in[i]) + 1);
                worst = std::fmax(worst, std::fabs(out[i] - exact) / std::fmax(std::fabs(exact), 1e-30));
                ASSERT_LE(std::fabs(out[i]), (k == 0 ? 4 : (1 + k) / k) * (1 + 1e-3)) << i;
            }
            EXPECT_LE(worst, scalar ? 1e-6 : 1.5 * pow(2, -12));
            if (scalar && level == 0) {
                EXPECT_EQ(out, in);
            }
        }
    }
    MixKernelsForceScalar(false);
}

// Filters and dynamics keep state for 16 channels; channels above pass unchanged.
TEST(MixFxDynamics, ChannelsPastSixteenPassUnchanged) {
    MixFxRig rig;
    std::vector<float> noise = MixFxNoise(18 * 500);
    for (int32_t type : {FX_TYPE_COMPRESSOR, FX_TYPE_NORMALIZE, FX_TYPE_DISTORTION, FX_TYPE_LOWPASS,
                         FX_TYPE_IT_LOWPASS, FX_TYPE_HIGHPASS, FX_TYPE_LOWPASS_SIMPLE, FX_TYPE_PARAMEQ}) {
        SCOPED_TRACE(type);
        DSPI* unit = rig.Unit(type);
        if (type == FX_TYPE_PARAMEQ) rig.Set(unit, 2, 2);
        if (type == FX_TYPE_COMPRESSOR) rig.Set(unit, 0, -30);
        std::vector<float> out = rig.Run(unit, noise, 18, 99);
        bool changed = false;
        for (size_t f = 0; f < 500; ++f) {
            for (int32_t c = 16; c < 18; ++c) ASSERT_EQ(out[f * 18 + c], noise[f * 18 + c]);
            changed |= out[f * 18 + 15] != noise[f * 18 + 15];
        }
        EXPECT_TRUE(changed);
    }
}
