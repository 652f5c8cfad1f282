/*
 * Checks the two reverbs by what they do to impulses, tones and noise. The first half drives
 * EffectSfxReverb, whose parameters mostly wait for the next Read, and once its SfxReverbCore
 * directly; the second half drives EffectReverb, a comb and all-pass reverb for two channels.
 * Fixtures create the effects outside any mixer system and call Read on plain buffers, so a test
 * controls block length, channel count and mask itself. Many tests turn the dry level down first,
 * because the direct signal would otherwise hide the reverberation being measured.
 */
#include "Mixer/MixFxReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace IMixer;

namespace {

constexpr int32_t RATE = 48000;
constexpr int32_t BLOCK = 1024;

// The effect as a unit holds it: zero-filled, released by hand.
struct SfxFixture {
    // The empty parentheses value-initialise the object, which gives the zero fill as long as the
    // class has no constructor of its own.
    std::unique_ptr<EffectSfxReverb> fx{new EffectSfxReverb()};
    explicit SfxFixture(int32_t block = BLOCK) { EXPECT_EQ(fx->Create(RATE, block), MIX_OK); }
    ~SfxFixture() { fx->Release(); }
    // The assertion returns only from Set when it fails; the calling test records the failure and
    // carries on.
    void Set(int32_t index, float value) { ASSERT_EQ(fx->SetParameter(index, value), MIX_OK); }
    float Get(int32_t index) {
        // NaN compares unequal to everything, so a getter that reports success without writing a
        // value still fails the caller's check.
        float v = NAN;
        EXPECT_EQ(fx->GetParameter(index, &v, nullptr), MIX_OK);
        return v;
    }
    // Runs `frames` frames of mono `in` in blocks of `block`.
    std::vector<float> Run(const std::vector<float>& in, int32_t block = BLOCK) {
        std::vector<float> out(in.size());
        for (size_t at = 0; at < in.size(); at += size_t(block)) {
            // The last block is cut to what is left, so input lengths need not be a multiple of
            // the block.
            const uint32_t n = uint32_t(std::min(in.size() - at, size_t(block)));
            EXPECT_EQ(fx->Read(in.data() + at, out.data() + at, n, 1, 0xFFFF), MIX_OK);
        }
        return out;
    }
};

// The time the energy left in `h` (Schroeder's backward sum) takes to fall 60 dB, taken
// from its slope between -15 and -35 dB (past the build-up while the taps still feed it).
double MeasureRt60(const std::vector<float>& h, int32_t rate) {
    // The extra last element stays 0 and starts the backward sum, so the loop needs no special
    // case for the final sample.
    std::vector<double> edc(h.size() + 1, 0.0);
    for (size_t i = h.size(); i-- > 0;) edc[i] = edc[i + 1] + double(h[i]) * double(h[i]);
    const double total = edc[0];
    double tStart = -1, tEnd = -1;
    for (size_t i = 0; i < h.size(); ++i) {
        const double db = 10 * std::log10(edc[i] / total);
        if (tStart < 0 && db <= -15) tStart = double(i) / rate;
        // The search stops at the first sample 35 dB down. An all-zero response makes db NaN, both
        // comparisons stay false and the function returns -1.
        if (tEnd < 0 && db <= -35) {
            tEnd = double(i) / rate;
            break;
        }
    }
    // The stretch from -15 to -35 dB is 20 dB, a third of 60. A one-second decay crosses it in
    // 0.333 s, which gives 1 again.
    return tEnd > 0 ? (tEnd - tStart) * 3 : -1;
}

}  // namespace

TEST(MixFxSfxReverb, DecayTimeMatchesTheImpulseResponse) {
    for (float decay : {0.5f, 1.0f, 2.5f}) {
        SCOPED_TRACE(decay);
        SfxFixture s;
        s.Set(SFX_PARAM_ROOM, 0);
        s.Set(SFX_PARAM_REVERB, 0);
        s.Set(SFX_PARAM_DECAY_TIME, decay);
        s.Set(SFX_PARAM_DECAY_HF_RATIO, 1);  // no extra loss above the reference
        // Takes the direct impulse down by 100 dB. At full level it would hold much of the energy
        // in sample 0 and shift the points where the sum crosses -15 and -35 dB.
        s.Set(SFX_PARAM_DRY_LEVEL, -10000);
        // The response must run well past the -35 dB point, since the backward sum bends down
        // early if the tail is cut short. For a decay of 1 s this is 1.9 s, or 91200 frames.
        std::vector<float> in(size_t(RATE * (1.6 * decay + 0.3)), 0.0f);
        in[0] = 1;
        const std::vector<float> h = s.Run(in);
        EXPECT_NEAR(MeasureRt60(h, RATE), decay, decay * 0.1);
    }
}

TEST(MixFxSfxReverb, HighFrequencyRatioShortensTheTreble) {
    // With half the decay above 5 kHz, a 10 kHz tone dies faster than a 200 Hz tone.
    auto tailRatio = [](float hz) {
        // A new unit for each tone, so that no tail from the other frequency is left in the lines.
        SfxFixture s;
        s.Set(SFX_PARAM_ROOM, 0);
        s.Set(SFX_PARAM_DECAY_TIME, 1.5f);
        s.Set(SFX_PARAM_DECAY_HF_RATIO, 0.5f);
        s.Set(SFX_PARAM_DRY_LEVEL, -10000);
        std::vector<float> in(size_t(RATE), 0.0f);
        for (int32_t i = 0; i < RATE / 4; ++i) in[size_t(i)] = float(std::sin(2 * M_PI * hz * i / RATE));
        const std::vector<float> out = s.Run(in);
        double early = 0, late = 0;
        // The tone stops at a quarter second; the two windows start 0.25 and 0.75 s into the run.
        // Their ratio cancels any difference in how loudly the reverb answers each frequency.
        for (int32_t i = RATE / 4; i < RATE / 2; ++i) early += double(out[size_t(i)]) * out[size_t(i)];
        for (int32_t i = 3 * RATE / 4; i < RATE; ++i) late += double(out[size_t(i)]) * out[size_t(i)];
        return late / early;
    };
    // Over the half second between the windows a 1.5 s decay loses 20 dB and a 0.75 s decay 40 dB,
    // so the treble's ratio should fall far below half of the other.
    EXPECT_LT(tailRatio(10000), tailRatio(200) * 0.5);
}

struct SfxParamCase {
    int32_t index;
    float set;
    float applied;
};
constexpr SfxParamCase SFX_PARAM_CASES[] = {
    {SFX_PARAM_ROOM, -5000.5f, -5001},  // millibels round half away from zero
    {SFX_PARAM_REFLECTIONS, 2.5f, 3},
    {SFX_PARAM_REVERB, -2.5f, -3},
    {SFX_PARAM_ROOM_LF, -10.4f, -10},
    {SFX_PARAM_DECAY_TIME, 3.25f, 3.25f},  // plain fields stay as given
    {SFX_PARAM_DENSITY, 42.5f, 42.5f},
};

TEST(MixFxSfxReverb, ParametersApplyAtTheNextRead) {
    for (const SfxParamCase& c : SFX_PARAM_CASES) {
        SCOPED_TRACE(c.index);
        SfxFixture s;
        const float before = s.Get(c.index);
        s.Set(c.index, c.set);
        EXPECT_EQ(s.Get(c.index), before);  // not applied yet
        // The content is irrelevant; a Read has to happen for the waiting value to be taken over.
        s.Run(std::vector<float>(64, 0.0f));
        EXPECT_EQ(s.Get(c.index), c.applied);
    }
}

TEST(MixFxSfxReverb, DryLevelTakesEffectAtOnceAndTexts) {
    SfxFixture s;
    s.Set(SFX_PARAM_DRY_LEVEL, -10000);
    EXPECT_EQ(s.Get(SFX_PARAM_DRY_LEVEL), -10000);
    // -10000 millibels are -100 dB, and 10^(-100/20) = 1e-5. No Read comes between the call and
    // this check, unlike for the parameters in the table above.
    EXPECT_NEAR(s.fx->m_dryGain.load(), 1e-5, 1e-10);  // never exactly 0
    char text[32];
    float v;
    ASSERT_EQ(s.fx->GetParameter(SFX_PARAM_ROOM, &v, text), MIX_OK);
    EXPECT_STREQ(text, "-10000");
    ASSERT_EQ(s.fx->GetParameter(SFX_PARAM_DECAY_TIME, &v, text), MIX_OK);
    EXPECT_STREQ(text, "1.000000");
    EXPECT_EQ(s.fx->SetParameter(15, 0), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(s.fx->GetParameter(15, &v, text), MIX_ERR_BAD_PARAM);
}

TEST(MixFxSfxReverb, ReflectDelayZeroIsOneSampleTap) {
    SfxFixture s;
    s.Set(SFX_PARAM_REFLECTIONS_DELAY, 0);
    // Silent frames only make a Read happen, which turns the requested delay into the tap position
    // checked next.
    s.Run(std::vector<float>(16, 0.0f));
    EXPECT_EQ(s.fx->m_core.m_tapDelay[0], 1);
}

TEST(MixFxSfxReverb, RoomRolloffChangesNothingHeard) {
    std::vector<float> in(4096);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1, 1);
    for (float& x : in) x = noise(rng);
    SfxFixture a, b;
    // Room is raised in both units from its default of -10000, so that the wet path is loud enough
    // for a difference to reach the output.
    for (SfxFixture* s : {&a, &b}) s->Set(SFX_PARAM_ROOM, 0);
    b.Set(SFX_PARAM_ROOM_ROLLOFF, 7);
    EXPECT_EQ(a.Run(in), b.Run(in));
}

TEST(MixFxSfxReverb, GoingInactiveClearsTheTailOnce) {
    SfxFixture s;
    s.Set(SFX_PARAM_ROOM, 0);
    s.Set(SFX_PARAM_DRY_LEVEL, -10000);
    std::vector<float> impulse(BLOCK, 0.0f), out(BLOCK);
    impulse[0] = 1;
    s.Run(impulse);
    std::vector<float> noise(BLOCK, 0.25f);
    // Mask 0 turns the channel off for this one block. The default decay is one second and a block
    // lasts about 21 ms, so without the clearing the impulse would still be ringing when the
    // channel is active again.
    ASSERT_EQ(s.fx->Read(noise.data(), out.data(), BLOCK, 1, 0), MIX_OK);
    EXPECT_EQ(out, noise);  // inactive: passes unchanged
    const std::vector<float> after = s.Run(std::vector<float>(BLOCK, 0.0f));
    float peak = 0;
    for (float x : after) peak = std::max(peak, std::fabs(x));
    EXPECT_LT(peak, 1e-9f);  // silence in, nothing left of the impulse out
}

TEST(MixFxSfxReverb, CoreDryZeroAndChannelsBeyondEight) {
    // A fresh core has no wet level yet: what leaves is the dry path alone.
    std::unique_ptr<SfxReverbCore> core(new SfxReverbCore());
    ASSERT_EQ(core->Init(RATE), 0);
    ASSERT_TRUE(core->SetWorkBuffer(BLOCK));
    // Filled with -1 so that a sample Process leaves unwritten cannot pass for silence.
    std::vector<float> in(size_t(9) * 64, 0.5f), out(in.size(), -1.0f);
    core->Process(in.data(), out.data(), 1, 64, 0, 1);
    for (int32_t j = 0; j < 64; ++j) EXPECT_EQ(out[size_t(j)], 0.0f);  // not even the guard
    // Nine channels have no groups of lines: each hears its dry signal only.
    core->m_reverbGain.m_target = 1;
    // Both wet gains are opened before the nine-channel call; with them at zero the output would
    // equal the input for any channel count and the check would prove nothing.
    core->m_reflectionsGain.m_target = 1;
    core->Process(in.data(), out.data(), 9, 64, 1, 0x1FF);
    EXPECT_EQ(out, in);
    core->Release();
}

TEST(MixFxSfxReverb, WorkBufferCoversBlocksLongerThanTheDefault) {
    SfxFixture s(4096);
    EXPECT_EQ(s.fx->m_core.m_monoCapacity, 4096);
    ASSERT_EQ(s.fx->Reset(), MIX_OK);
    // A reset that fell back to a default size would leave the 4096-frame Read below without
    // enough work space.
    EXPECT_EQ(s.fx->m_core.m_monoCapacity, 4096);  // reset keeps room for the block
    s.Set(SFX_PARAM_ROOM, 0);
    std::vector<float> in(4096, 0.1f);
    const std::vector<float> out = s.Run(in, 4096);
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
}

TEST(MixFxSfxReverb, DensityChangeCrossFadesWithoutAJump) {
    // A steady tone through the reverb: a block where only the density changes must not
    // step harder than the tone itself does from sample to sample.
    SfxFixture s;
    s.Set(SFX_PARAM_ROOM, 0);
    s.Set(SFX_PARAM_DRY_LEVEL, -10000);
    std::vector<float> in(size_t(BLOCK) * 40);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(std::sin(2 * M_PI * 100 * double(i) / RATE));
    std::vector<float> out(in.size());
    float steady = 0, across = 0;
    for (size_t b = 0; b < 40; ++b) {
        // Blocks 20 to 29 give the reference, after the reverb has had 20 blocks to build up.
        // Block 30 is the only one in which the density changes.
        if (b == 30) s.Set(SFX_PARAM_DENSITY, 10);
        const size_t at = b * BLOCK;
        ASSERT_EQ(s.fx->Read(in.data() + at, out.data() + at, BLOCK, 1, 1), MIX_OK);
        // Starts at the second sample, so every step is measured inside one block and out[i - 1]
        // stays in range for the first block.
        for (size_t i = at + 1; i < at + BLOCK; ++i) {
            const float step = std::fabs(out[i] - out[i - 1]);
            if (b >= 20 && b < 30) steady = std::max(steady, step);
            if (b == 30) across = std::max(across, step);
        }
    }
    EXPECT_LT(across, steady * 2);
}

namespace {

struct CombFixture {
    std::unique_ptr<EffectReverb> fx{new EffectReverb()};
    CombFixture() { fx->Create(); }
    float Get(int32_t index, char* text = nullptr) {
        float v = NAN;
        EXPECT_EQ(fx->GetParameter(index, &v, text), MIX_OK);
        return v;
    }
};

// The same seed gives the same samples on every run, so a failure can be repeated.
std::vector<float> Noise(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> v(count);
    for (float& x : v) x = dist(rng);
    return v;
}

// On interleaved stereo a stride of 2 measures the left channel alone.
double Rms(const float* v, size_t count, size_t stride) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += double(v[i * stride]) * v[i * stride];
    return std::sqrt(sum / double(count));
}

}  // namespace

struct CombParamCase {
    int32_t index;
    float set, reported;
    const char* text;
};
constexpr CombParamCase COMB_PARAM_CASES[] = {
    {COMB_PARAM_WET, 0.33f, 0.33f, "0.33"},
    {COMB_PARAM_ROOMSIZE, 1.5f, 1.0f, "1.00"},  // the effect's own clamp: stored as 0.98
    {COMB_PARAM_DAMP, -1.0f, 0.0f, "0.00"},
    {COMB_PARAM_DRY, NAN, 0.0f, "0.00"},
    {COMB_PARAM_MODE, 0.5f, 1.0f, "FREEZE"},
    {COMB_PARAM_MODE, 0.49f, 0.0f, "NORMAL"},
};

TEST(MixFxCombReverb, ParametersClampScaleAndReport) {
    for (const CombParamCase& c : COMB_PARAM_CASES) {
        SCOPED_TRACE(c.text);
        CombFixture f;
        ASSERT_EQ(f.fx->SetParameter(c.index, c.set), MIX_OK);
        char text[32] = {};
        // Compared with a tolerance because some values are stored scaled and divided back when
        // read: a room size of 1 is kept as 0.98.
        EXPECT_NEAR(f.Get(c.index, text), c.reported, 1e-6);
        EXPECT_STREQ(text, c.text);
    }
    CombFixture f;
    EXPECT_NEAR(f.fx->m_core.m_wet1, 0.99f, 1e-6);  // wet 0.33 x 3 at full width
    EXPECT_EQ(f.fx->SetParameter(9, 1), MIX_OK);    // unknown: ignored
}

TEST(MixFxCombReverb, WidthCrossFeedsTheSides) {
    const std::vector<float> in = Noise(2 * 8192, 3);
    for (float width : {0.0f, 1.0f}) {
        SCOPED_TRACE(width);
        CombFixture f;
        // The two input channels carry different noise, so any dry signal would make the sides
        // differ even at width 0.
        f.fx->SetParameter(COMB_PARAM_DRY, 0);
        f.fx->SetParameter(COMB_PARAM_WIDTH, width);
        std::vector<float> out(in.size());
        ASSERT_EQ(f.fx->Read(in.data(), out.data(), 8192, 2, 0xFFFF), MIX_OK);
        double diff = 0;
        for (size_t i = 0; i < 8192; ++i) diff += std::fabs(out[2 * i] - out[2 * i + 1]);
        if (width == 0) {
            // With equal gains each side receives the same mix of the two halves, so the samples
            // match exactly. At full width the second gain is 0 and each side hears only its own
            // half.
            EXPECT_EQ(f.fx->m_core.m_wet1, f.fx->m_core.m_wet2);
            EXPECT_EQ(diff, 0.0);  // both sides hear both halves alike
        } else {
            EXPECT_EQ(f.fx->m_core.m_wet2, 0.0f);
            EXPECT_GT(diff, 1.0);  // the 23-sample spread keeps the sides apart
        }
    }
}

TEST(MixFxCombReverb, FreezeHoldsTheTailAndReleaseLetsItDecay) {
    CombFixture f;
    f.fx->SetParameter(COMB_PARAM_DRY, 0);
    const size_t n = 48000;
    std::vector<float> in = Noise(2 * n, 5), out(2 * n), silence(2 * n, 0.0f), loud = Noise(2 * n, 6);
    ASSERT_EQ(f.fx->Read(in.data(), out.data(), uint32_t(n), 2, 0xFFFF), MIX_OK);
    // Frozen only after a second of noise has filled the lines: freezing an empty reverb would
    // hold silence.
    f.fx->SetParameter(COMB_PARAM_MODE, 1);
    std::vector<double> levels;
    for (int32_t second = 0; second < 5; ++second) {
        // Input is shut out while frozen, however loud.
        ASSERT_EQ(f.fx->Read(loud.data(), out.data(), uint32_t(n), 2, 0xFFFF), MIX_OK);
        levels.push_back(Rms(out.data(), n, 2));
    }
    // Comes before the comparison below, which five silent blocks would also pass.
    ASSERT_GT(levels[0], 0.01);
    for (double level : levels) EXPECT_NEAR(level, levels[0], levels[0] * 0.01);
    f.fx->SetParameter(COMB_PARAM_MODE, 0);
    for (int32_t second = 0; second < 3; ++second)
        ASSERT_EQ(f.fx->Read(silence.data(), out.data(), uint32_t(n), 2, 0xFFFF), MIX_OK);
    // Each Read overwrites out, so this measures only the third second of silence.
    EXPECT_LT(Rms(out.data(), n, 2), levels[0] * 0.01);
}

TEST(MixFxCombReverb, OnlyTheFirstTwoChannelsReverberate) {
    CombFixture f;
    const std::vector<float> in = Noise(4 * 2048, 8);
    std::vector<float> out(in.size());
    ASSERT_EQ(f.fx->Read(in.data(), out.data(), 2048, 4, 0xFFFF), MIX_OK);
    bool changed = false;
    for (size_t i = 0; i < 2048; ++i) {
        EXPECT_EQ(out[4 * i + 2], in[4 * i + 2]);
        EXPECT_EQ(out[4 * i + 3], in[4 * i + 3]);
        // Collected over the whole block, since single samples may happen to match; one difference
        // in the first channel is enough.
        changed |= out[4 * i] != in[4 * i];
    }
    EXPECT_TRUE(changed);
}

TEST(MixFxCombReverb, OneChannelStaysInsideItsChannel) {
    // The mono block is exactly its frames: nothing may be read or written past it.
    CombFixture f;
    f.fx->SetParameter(COMB_PARAM_DRY, 0);
    // Arrays of exactly 333 floats put any access past the block outside the allocation, where a
    // memory checker can report it.
    std::unique_ptr<float[]> in(new float[333]), out(new float[333]);
    for (int32_t i = 0; i < 333; ++i) in[size_t(i)] = i == 0 ? 1.0f : 0.0f;
    std::vector<float> seen;
    // Eight blocks give 2664 frames, enough for the window of 1000 that starts at frame 1116.
    for (int32_t block = 0; block < 8; ++block) {
        ASSERT_EQ(f.fx->Read(in.get(), out.get(), 333, 1, 0xFFFF), MIX_OK);
        seen.insert(seen.end(), out.get(), out.get() + 333);
        // Cleared after the first block so that the impulse enters once and later output is purely
        // the reverb's.
        in[0] = 0;
    }
    // The impulse comes back from the shortest comb (1116 samples) through the all-passes.
    EXPECT_GT(Rms(seen.data() + 1116, 1000, 1), 1e-4);
}
