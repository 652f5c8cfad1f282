#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MixFxRig.h"

using namespace IMixer;

namespace {

std::vector<float> Impulse(uint32_t frames, int32_t channels, float value = 1.0f) {
    std::vector<float> v((size_t)frames * channels, 0.0f);
    for (int32_t c = 0; c < channels; ++c) v[c] = value;
    return v;
}

// Frames of channel `c` whose magnitude passes `floor`, with their values.
std::vector<std::pair<uint32_t, float>> Peaks(const std::vector<float>& v, int32_t channels, int32_t c,
                                              float floor = 0.01f) {
    std::vector<std::pair<uint32_t, float>> peaks;
    for (size_t f = 0; f * channels < v.size(); ++f)
        if (std::fabs(v[f * channels + c]) > floor) peaks.push_back({(uint32_t)f, v[f * channels + c]});
    return peaks;
}

}  // namespace

// An impulse comes back every delay (whole frames of delay x rate / 1000), each time scaled by
// the decay, through the 16-bit history.
TEST(MixFxDelay, EchoRepeatsAnImpulseAtItsDelayWithItsDecay) {
    MixFxRig rig(44100);
    struct Case {
        float delay, decay, dry, wet;
        uint32_t length;
    } cases[] = {{100, 0.5f, 1, 1, 4410}, {1, 0.5f, 1, 1, 44}, {0.5f, 0.8f, 1, 1, 44}, {250, 0.25f, 0.5f, 0.75f, 11025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        DSPI* unit = rig.Unit(FX_TYPE_ECHO);
        rig.Set(unit, 0, c.delay);
        rig.Set(unit, 1, c.decay);
        rig.Set(unit, 3, c.dry);
        rig.Set(unit, 4, c.wet);
        std::vector<float> out = rig.Run(unit, Impulse(c.length * 3 + 10, 2), 2, 333);
        auto peaks = Peaks(out, 2, 1);
        ASSERT_EQ(peaks.size(), 4u);
        EXPECT_EQ(peaks[0].first, 0u);
        EXPECT_FLOAT_EQ(peaks[0].second, c.dry);
        for (uint32_t k = 1; k < 4; ++k) {
            EXPECT_EQ(peaks[k].first, k * c.length);
            EXPECT_NEAR(peaks[k].second, c.wet * pow(c.decay, k - 1), 3e-4);  // 16-bit steps
        }
    }
}

TEST(MixFxDelay, EchoPassesBlocksWiderThanItsHistory) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_ECHO);
    rig.Set(unit, 0, 10);
    rig.Set(unit, 2, 2);
    std::vector<float> noise = MixFxNoise(6 * 1000);
    EXPECT_EQ(rig.Run(unit, noise, 6), noise);
    // Cleared to follow the output (stereo), still too narrow for six.
    rig.Set(unit, 2, 0);
    EXPECT_EQ(rig.Run(unit, noise, 6), noise);
    rig.Set(unit, 2, 6);
    EXPECT_NE(rig.Run(unit, noise, 6), noise);
}

TEST(MixFxDelay, ItEchoDelaysEachOfTheFirstTwoChannels) {
    MixFxRig rig(48000);
    DSPI* unit = rig.Unit(FX_TYPE_IT_ECHO);
    rig.Set(unit, 2, 10);  // left: 480 frames
    rig.Set(unit, 3, 25);  // right: 1200 frames
    rig.Set(unit, 1, 50);
    rig.Set(unit, 0, 50);
    std::vector<float> in = Impulse(3000, 6);
    std::vector<float> out = rig.Run(unit, in, 6, 1000);
    struct Want {
        int32_t channel;
        std::vector<std::pair<uint32_t, float>> peaks;
    } wants[] = {{0, {{0, 0.5f}, {480, 0.5f}, {960, 0.25f}, {1440, 0.125f}, {1920, 0.0625f}}},
                 {1, {{0, 0.5f}, {1200, 0.5f}, {2400, 0.25f}}},
                 {2, {{0, 1.0f}}},
                 {5, {{0, 1.0f}}}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.channel);
        auto peaks = Peaks(out, 6, w.channel, 0.04f);
        ASSERT_EQ(peaks.size(), w.peaks.size());
        for (size_t k = 0; k < peaks.size(); ++k) {
            EXPECT_EQ(peaks[k].first, w.peaks[k].first);
            EXPECT_FLOAT_EQ(peaks[k].second, w.peaks[k].second);
        }
    }
}

// A line the pool cannot give leaves that side passing its channel, never a write through a
// missing line; the next change tries again.
TEST(MixFxDelay, ItEchoWithoutItsLinePassesThatSide) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_IT_ECHO);
    rig.Set(unit, 3, 10);
    rig.m_system->m_outputRate = 1 << 28;  // 2000 ms would need 2 GiB of floats
    EXPECT_EQ(unit->SetParam(2, 2000), MIX_ERR_NO_MEMORY);
    rig.m_system->m_outputRate = 48000;
    std::vector<float> in = Impulse(1000, 2);
    std::vector<float> out = rig.Run(unit, in, 2);
    auto left = Peaks(out, 2, 0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FLOAT_EQ(left[0].second, 1.0f);
    EXPECT_EQ(Peaks(out, 2, 1).size(), 3u);  // the right side still echoes: 0, 480, 960
    EXPECT_EQ(unit->SetParam(2, 10), MIX_OK);
    EXPECT_EQ(Peaks(rig.Run(unit, in, 2), 2, 0).size(), 3u);
}

TEST(MixFxDelay, ChorusWithoutSweepDelaysByItsDelay) {
    MixFxRig rig(48000);
    struct Case {
        float delay;
        uint32_t frames;
    } cases[] = {{10, 480}, {0, 2}, {100, 4800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        DSPI* unit = rig.Unit(FX_TYPE_CHORUS);
        rig.Set(unit, 0, 0);
        rig.Set(unit, 2, 0);
        rig.Set(unit, 3, 0);
        rig.Set(unit, 6, 0);
        rig.Set(unit, 1, 1);
        rig.Set(unit, 4, c.delay);
        std::vector<float> out = rig.Run(unit, Impulse(c.frames + 100, 1, 0.5f), 1, 77);
        auto peaks = Peaks(out, 1, 0);
        ASSERT_GE(peaks.size(), 1u);
        EXPECT_EQ(peaks[0].first, c.frames);
        EXPECT_NEAR(peaks[0].second, 0.5f, 1e-4);
    }
}

// The sweeps read inside the ring and its guard frame; with every level at its top and a full
// scale input the output stays within the sum of the levels.
TEST(MixFxDelay, ChorusAndFlangeSweepWithinTheirRing) {
    MixFxRig rig;
    std::vector<float> noise = MixFxNoise(2 * 48000);
    DSPI* chorus = rig.Unit(FX_TYPE_CHORUS);
    for (int32_t i : {0, 1, 2, 3, 6}) rig.Set(chorus, i, 1);
    rig.Set(chorus, 5, 20);
    rig.Set(chorus, 4, 100);
    for (float x : rig.Run(chorus, noise, 2, 511)) ASSERT_LE(std::fabs(x), 4.0f + 1e-4f);
    DSPI* flange = rig.Unit(FX_TYPE_FLANGE);
    rig.Set(flange, 0, 1);
    rig.Set(flange, 1, 1);
    rig.Set(flange, 3, 20);
    for (float x : rig.Run(flange, noise, 2, 511)) ASSERT_LE(std::fabs(x), 2.0f + 1e-4f);
    // The swept copy moves through the tone's period: the sum swings between cancelling and
    // adding up over one sweep.
    DSPI* slow = rig.Unit(FX_TYPE_FLANGE);
    rig.Set(slow, 3, 1);
    std::vector<float> out = rig.Run(slow, MixFxTone(1000, 48000, 48000), 1);
    double low = 1, high = 0;
    for (uint32_t w = 960; w + 480 <= 48000; w += 480) {
        double a = MixFxAmplitude(out, 1, 0, 1000, 48000, w, w + 480) / 0.5;
        low = std::fmin(low, a);
        high = std::fmax(high, a);
    }
    EXPECT_LT(low, 0.3);
    EXPECT_GT(high, 0.9);
}

TEST(MixFxDelay, FlangeStoresFullScaleAsTheLargest16BitValue) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_FLANGE);
    rig.Set(unit, 0, 0);
    rig.Set(unit, 1, 1);
    rig.Set(unit, 3, 0);
    std::vector<float> ones(2000, 1.0f);
    EXPECT_FLOAT_EQ(rig.Run(unit, ones, 1).back(), 32767.0f / 32768.0f);
}

// The history was sized for the system's widest block; a block wider than that passes.
TEST(MixFxDelay, ChorusPassesBlocksItsHistoryCannotHold) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_CHORUS);
    rig.Set(unit, 4, 100);
    std::vector<float> noise = MixFxNoise(16 * 700);
    EXPECT_EQ(rig.Run(unit, noise, 16), noise);
    rig.Set(unit, 4, 5);  // a ring this short holds 16 channels
    EXPECT_NE(rig.Run(unit, noise, 16), noise);
}

// A channel turning inactive passes, and turning active again starts from a silent history.
TEST(MixFxDelay, AChannelThatChangesStateStartsSilent) {
    MixFxRig rig;
    for (int32_t type : {FX_TYPE_ECHO, FX_TYPE_IT_ECHO, FX_TYPE_CHORUS}) {
        SCOPED_TRACE(type);
        DSPI* unit = rig.Unit(type);
        if (type == FX_TYPE_ECHO) rig.Set(unit, 0, 10);
        if (type == FX_TYPE_IT_ECHO) rig.Set(unit, 2, 10), rig.Set(unit, 3, 10);
        if (type == FX_TYPE_CHORUS) rig.Set(unit, 4, 10), rig.Set(unit, 6, 0), rig.Set(unit, 0, 0);
        std::vector<float> loud(2 * 2000, 0.8f), quiet(2 * 2000, 0.0f);
        rig.Run(unit, loud, 2);
        unit->m_state.m_speakerMask = 0xFFFE;
        EXPECT_EQ(rig.Run(unit, loud, 2)[0], 0.8f);
        unit->m_state.m_speakerMask = 0xFFFF;
        std::vector<float> out = rig.Run(unit, quiet, 2);
        for (size_t f = 0; f < 2000; ++f) ASSERT_EQ(out[2 * f], 0.0f) << f;
        EXPECT_NE(Peaks(out, 2, 1).size(), 0u);  // the other channel kept its history
    }
}
