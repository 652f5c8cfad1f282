// The wavetable unit over real software samples: loops, back-and-forth loops, backwards
// play and start/stop clocks, frame by frame; and the sample's loop tail, which a
// back-and-forth loop fills with the frames before the loop end mirrored whole.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Mixer/MixChannelReal.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixWaveTable.h"
#include "MixTestFiles.h"
#include "MixTestUnits.h"

using namespace IMixer;

namespace {

constexpr int32_t ZERO = -99999;  // a frame of silence in the expected lists

// A 16-bit sound whose sample k of frame i is k x 1000 + i + 1, so every value names its
// frame and channel and none is silence.
HMixSound RampSound(HMixSystem system, int32_t frames, int32_t channels) {
    std::vector<int16_t> pcm((size_t)frames * channels);
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t k = 0; k < channels; ++k) pcm[(size_t)i * channels + k] = (int16_t)(k * 1000 + i + 1);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, channels);
    HMixSound sound = nullptr;
    EXPECT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), MIX_TEST_GAME_MODE, &info, &sound), MIX_OK);
    return sound;
}

DSPWaveTable* Wave(HMixSystem system) {
    MIX_DSP_DESC desc = {};
    strcpy(desc.m_name, "test wavetable");
    desc.m_version = 0x10100;
    desc.m_category = MIX_DSP_CAT_WAVETABLE;
    DSPI* unit = nullptr;
    EXPECT_EQ(system->CreateDsp(&desc, &unit), MIX_OK);
    MixTestUnits().push_back(unit);
    DSPWaveTable* wave = static_cast<DSPWaveTable*>(unit);
    // At the output rate every step is one whole frame.
    wave->SetFrequency((float)system->m_outputRate);
    return wave;
}

// Channel 0 of `frames` pulled frames as the frame numbers they came from.
std::vector<int32_t> PullFrames(DSPWaveTable* wave, uint32_t frames, int32_t channel = 0) {
    std::vector<float> buffer(frames * 16);
    float* out = nullptr;
    int32_t channels = 0;
    uint32_t length = frames;
    EXPECT_EQ(wave->Pull(buffer.data(), &out, &length, 2, &channels, 2), MIX_OK);
    std::vector<int32_t> got;
    for (uint32_t i = 0; i < frames; ++i) {
        float v = out[i * (uint32_t)channels + (uint32_t)channel];
        got.push_back(v == 0.0f ? ZERO : (int32_t)std::lround(v * 32768.0f) - channel * 1000 - 1);
    }
    return got;
}

std::vector<int32_t> Frames(int32_t from, int32_t to) {  // from .. to inclusive, either way
    std::vector<int32_t> v;
    for (int32_t i = from;; i += from <= to ? 1 : -1) {
        v.push_back(i);
        if (i == to) break;
    }
    return v;
}

std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

}  // namespace

TEST(MixWaveTable, LoopsBouncesAndBackwardsPlayFrameByFrame) {
    HMixSystem system = MixTestSoundSystem();
    HMixSound sound = RampSound(system, 40, 1);
    // The sample's loop over frames 10..14 for the tail the kernels read past the loop end.
    ASSERT_EQ(sound->SetLoopRange(10, MIX_UNIT_PCM, 14, MIX_UNIT_PCM), MIX_OK);
    const std::vector<int32_t> zeros(8, ZERO);
    struct Case {
        const char* name;
        uint32_t mode;
        int32_t loopCount;
        uint32_t start;
        bool backwards;
        std::vector<int32_t> expected;
    } cases[] = {
        {"one shot ends with zeros", MIX_MODE_LOOP_OFF, -1, 0, false, Join({Frames(0, 39), zeros})},
        {"loop count 2 plays the loop three times", MIX_MODE_LOOP_NORMAL, 2, 0, false,
         Join({Frames(0, 14), Frames(10, 14), Frames(10, 14), Frames(15, 39), zeros})},
        // Forwards the run stops on the loop end and reads the tail there (the last frame
        // mirrored); backwards it stops short of the loop start.
        {"ping-pong turns at both ends", MIX_MODE_LOOP_BIDI, -1, 0, false,
         Join({Frames(0, 14), {14}, Frames(14, 11), Frames(10, 14), {14}, Frames(14, 11), Frames(10, 14)})},
        {"backwards to frame 0", MIX_MODE_LOOP_OFF, -1, 30, true, Join({Frames(30, 1), zeros})},
        {"backwards through a loop", MIX_MODE_LOOP_NORMAL, 1, 20, true,
         Join({Frames(20, 11), Frames(15, 1), zeros})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the bouncing case reads the tail; the others read the sound's own frames.
        sound->SetMode(c.mode == MIX_MODE_LOOP_BIDI ? MIX_MODE_LOOP_BIDI : MIX_MODE_LOOP_OFF);
        DSPWaveTable* wave = Wave(system);
        ChannelReal voice;
        voice.m_mode = c.mode;
        voice.m_loopStart = 10;
        voice.m_loopLength = 5;
        voice.m_loopCount = c.loopCount;
        wave->Attach(&voice, sound);
        if (c.backwards) wave->SetFrequency(-(float)system->m_outputRate);
        ASSERT_EQ(wave->SetPosition(c.start), MIX_OK);
        std::vector<int32_t> got = PullFrames(wave, (uint32_t)c.expected.size());
        EXPECT_EQ(got, c.expected);
        bool finished = (wave->m_flags & DSPI_FINISHED) != 0;
        EXPECT_EQ(finished, c.expected.back() == ZERO);
        if (c.mode == MIX_MODE_LOOP_NORMAL && !c.backwards) {
            EXPECT_EQ((int32_t)voice.m_loopCount, 0);
        }
    }
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

// Start and stop clocks count frames of the system's sample clock, exactly.
TEST(MixWaveTable, StartAndStopClocksAreExactToTheFrame) {
    HMixSystem system = MixTestSoundSystem();
    HMixSound sound = RampSound(system, 100, 2);
    DSPWaveTable* wave = Wave(system);
    ChannelReal voice;
    voice.m_mode = MIX_MODE_LOOP_OFF;
    wave->Attach(&voice, sound);
    uint64_t now = system->m_sampleClock.load();
    wave->m_startClock = now + 5;
    wave->m_stopClock = now + 20;
    std::vector<int32_t> expected = Join({std::vector<int32_t>(5, ZERO), Frames(0, 14), std::vector<int32_t>(10, ZERO)});
    EXPECT_EQ(PullFrames(wave, 30, 1), expected);  // the second channel keeps its own samples
    EXPECT_TRUE(wave->m_flags & DSPI_FINISHED);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

// The tail after a back-and-forth loop's end mirrors the frames before it whole; the old
// element-wise mirror moved samples between channels of multi-channel data.
TEST(MixWaveTable, PingPongTailMirrorsWholeFrames) {
    HMixSystem system = MixTestSoundSystem();
    for (int32_t channels : {1, 2, 3}) {
        SCOPED_TRACE(channels);
        HMixSound sound = RampSound(system, 40, channels);
        SampleSoftware* sample = static_cast<SampleSoftware*>(sound);
        ASSERT_EQ(sound->SetLoopRange(10, MIX_UNIT_PCM, 14, MIX_UNIT_PCM), MIX_OK);
        auto frameAt = [&](int32_t frame, int32_t k) {
            return (int32_t)((const int16_t*)sample->m_data)[frame * channels + k];
        };
        struct Case {
            uint32_t mode;
            int32_t tail[4];
        } cases[] = {
            {MIX_MODE_LOOP_BIDI, {14, 13, 12, 11}},
            {MIX_MODE_LOOP_NORMAL, {10, 11, 12, 13}},
            {MIX_MODE_LOOP_OFF, {15, 16, 17, 18}},  // the sound's own frames come back
        };
        for (const Case& c : cases) {
            ASSERT_EQ(sound->SetMode(c.mode), MIX_OK);
            for (int32_t j = 0; j < 4; ++j)
                for (int32_t k = 0; k < channels; ++k) EXPECT_EQ(frameAt(15 + j, k), k * 1000 + c.tail[j] + 1) << c.mode;
        }
        // A lock that reaches the tail sees the sound's own frames; the unlock writes the
        // tail again.
        ASSERT_EQ(sound->SetMode(MIX_MODE_LOOP_BIDI), MIX_OK);
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        ASSERT_EQ(MixSoundLock(sound, 14 * 2 * channels, 4 * channels, &p1, &p2, &l1, &l2), MIX_OK);
        EXPECT_EQ(((const int16_t*)p1)[channels], 16);
        ASSERT_EQ(MixSoundUnlock(sound, p1, p2, l1, l2), MIX_OK);
        EXPECT_EQ(frameAt(15, channels - 1), (channels - 1) * 1000 + 15);
        // A lock from the end of the data has nothing to give.
        p1 = p2 = &l1;
        l1 = l2 = 7;
        EXPECT_EQ(MixSoundLock(sound, 40 * 2 * channels, 2, &p1, &p2, &l1, &l2), MIX_ERR_BAD_PARAM);
        EXPECT_EQ(p1, nullptr);
        EXPECT_EQ(p2, nullptr);
        EXPECT_EQ(l1 + l2, 0u);
        EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    }
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}
