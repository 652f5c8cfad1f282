/*
 * Checks the oscillator effect by the samples it produces: the shape and turning points of each
 * waveform, the range of its noise, the naming of its types and what a frequency change does to a
 * running square. Most tests feed it a constant input through Generate and look at single frames
 * or at the amplitude of one frequency. The last one connects the unit to the sound card and
 * measures the 16-bit output of the whole graph.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MixFxRig.h"

using namespace IMixer;

namespace {

// Runs the unit in blocks of 100 frames. The 128-frame phase cycle used below is no multiple of
// that, so a waveform comes out right only if its phase carries over from block to block.
std::vector<float> Generate(MixFxRig& rig, DSPI* unit, uint32_t frames, int32_t inChannels = 2) {
    std::vector<float> in((size_t)frames * inChannels, 0.25f);
    return rig.Run(unit, in, inChannels, 100);
}

}  // namespace

// 375 Hz at 48000: a phase step of exactly 1/128, 128 frames per phase cycle.
TEST(MixFxOscillator, WaveformsStartAndTurnWhereTheyShould) {
    MixFxRig rig(48000);
    const float step = 1.0f / 128;
    // The square changes sign at each phase wrap, so its cycle is 256 frames and 48000 / 256 =
    // 187.5 Hz. The triangle moves 1/64 a frame: it reaches 1 at frame 64, holds it at 65, and 128
    // frames later, at 193, is at -1.
    struct Case {
        int32_t type;
        std::vector<std::pair<uint32_t, float>> samples;  // frame, value
        double fundamental;  // Hz, 0: not measured
    } cases[] = {
        {0, {{0, 0}, {32, 1}, {64, 0}, {96, -1}}, 375},
        {1, {{0, 1}, {127, 1}, {128, -1}, {255, -1}, {256, 1}}, 187.5},  // half the set frequency
        {2, {{0, -1}, {64, 0}, {127, 1 - 2 * step}, {128, -1}}, 375},
        {3, {{0, 1}, {64, 0}, {128, 1}}, 375},
        // Rises by 2 steps a frame, turns at 1 without passing it (one frame held), falls to -1.
        {4, {{0, 0}, {1, 2 * step}, {2, 4 * step}, {64, 1}, {65, 1}, {66, 1 - 2 * step}, {193, -1}, {194, -1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DSPI* unit = rig.Unit(FX_TYPE_OSCILLATOR);
        rig.Set(unit, 0, (float)c.type);
        rig.Set(unit, 1, 375);
        std::vector<float> out = Generate(rig, unit, 48000);
        ASSERT_EQ(out.size(), 48000u);  // one channel, whatever arrives
        for (auto [frame, value] : c.samples) EXPECT_NEAR(out[frame], value, 1e-5) << frame;
        for (float v : out) ASSERT_LE(std::fabs(v), 1.0f);
        if (c.fundamental == 0) continue;
        // A full-scale saw has the smallest fundamental of the measured shapes, 2/pi or about
        // 0.64, hence the bound of 0.5. One and a half times the fundamental falls between
        // harmonics, where next to nothing may appear.
        EXPECT_GT(MixFxAmplitude(out, 1, 0, c.fundamental, 48000, 0, 48000), 0.5);
        EXPECT_LT(MixFxAmplitude(out, 1, 0, c.fundamental * 3 / 2, 48000, 0, 48000), 0.01);
    }
}

TEST(MixFxOscillator, NoiseStaysInItsRange) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_OSCILLATOR);
    rig.Set(unit, 0, 5);
    std::vector<float> out = Generate(rig, unit, 20000);
    // Each starts at the opposite end of the range, so the first sample replaces both.
    float low = 1, high = -1;
    for (float v : out) low = std::fmin(low, v), high = std::fmax(high, v);
    EXPECT_GE(low, -1.0f);
    EXPECT_LE(high, 1.0f - 1.0f / 16384);
    EXPECT_LT(low, -0.99f);
    EXPECT_GT(high, 0.99f);
}

TEST(MixFxOscillator, ATypeIsTruncatedAndNamed) {
    MixFxRig rig;
    DSPI* unit = rig.Unit(FX_TYPE_OSCILLATOR);
    const char* words[] = {"sine", "square", "saw up", "saw down", "triangle", "noise"};
    for (int32_t t = 0; t < 6; ++t) {
        // Adding 0.9 tells truncation from rounding: 3.9 must stay 3, "saw down", where rounding
        // would give 4. The last request, 5.9, reports 5.
        rig.Set(unit, 0, (float)t + 0.9f);
        float value = -1;
        char text[17] = {};
        EXPECT_EQ(unit->GetParam(0, &value, text, sizeof text), MIX_OK);
        EXPECT_EQ(value, (float)(t < 5 ? t : 5));
        EXPECT_STREQ(text, words[t < 5 ? t : 5]);
    }
}

// A change of frequency restarts the square at +1 and keeps its phase.
TEST(MixFxOscillator, AFrequencyChangeRestartsTheSquareHigh) {
    MixFxRig rig(48000);
    DSPI* unit = rig.Unit(FX_TYPE_OSCILLATOR);
    rig.Set(unit, 0, 1);
    rig.Set(unit, 1, 375);  // a step of 1/128
    std::vector<float> first = Generate(rig, unit, 150);
    // Frame 128 wraps the phase and flips the square, so frame 149 is low; after 150 frames the
    // phase stands at 150 - 128 = 22 steps.
    EXPECT_EQ(first[149], -1.0f);
    rig.Set(unit, 1, 750);  // a step of 1/64 from phase 22/128
    std::vector<float> next = Generate(rig, unit, 60);
    EXPECT_EQ(next[0], 1.0f);
    // From 22/128 the phase has 106/128 left, which is 53 steps of 1/64: frames 0 to 52 are high
    // and frame 53 is the first after the wrap.
    EXPECT_EQ(next[52], 1.0f);
    EXPECT_EQ(next[53], -1.0f);
}

// Inserted in the graph through the library, the oscillator sounds on every speaker.
TEST(MixFxOscillator, SoundsThroughTheGraph) {
    MixFxRig rig(48000);
    DSPI* unit = rig.Unit(FX_TYPE_OSCILLATOR);
    rig.Set(unit, 1, 1000);
    unit->m_flags |= DSPI_ACTIVE;
    ASSERT_EQ(rig.m_system->m_soundCard->Connect(unit, nullptr), MIX_OK);
    // The connection has to be carried out before the pull, or the output would not contain the
    // unit yet.
    rig.m_system->FlushRequests(true);
    std::vector<int16_t> pcm = MixTestPull(rig.m_system, 4800);
    std::vector<float> out(pcm.begin(), pcm.end());
    for (int32_t c = 0; c < 2; ++c) {
        // 4800 frames hold 100 whole cycles of 1000 Hz and 150 of 1500 Hz, so neither measurement
        // leaks into the other. Dividing by 32768 brings the 16-bit samples back to a full scale
        // of 1.
        double a = MixFxAmplitude(out, 2, c, 1000, 48000, 0, 4800) / 32768;
        EXPECT_GT(a, 0.3) << c;
        EXPECT_LT(MixFxAmplitude(out, 2, c, 1500, 48000, 0, 4800) / 32768, 0.01);
    }
}
