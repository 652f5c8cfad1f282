// The OpenAL output's hardware voices over OpenAL Soft's loopback device: sounds created in
// hardware mode play on their own OpenAL sources, and what OpenAL renders of them is
// measured (level, length, pan, pitch, loops, pause, 3-D placement and distance gain, what
// updates place again), and what the voices and samples give back (wave data, spectrum, locks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/AudioMeasure.h"
#include "Mixer/MixOpenALRig.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSpectrum.h"

// After the output's header: OpenAL's own names are macros that would take over its enums.
#include <AL/al.h>

using namespace IMixer;

namespace {

constexpr uint32_t BLOCK = 1024;
constexpr uint32_t MODE_2D = MIX_MODE_OPEN_RAW | MIX_MODE_OPEN_MEMORY | MIX_MODE_HARDWARE | MIX_MODE_2D | MIX_MODE_LOOP_OFF;
constexpr uint32_t MODE_3D = MIX_MODE_OPEN_RAW | MIX_MODE_OPEN_MEMORY | MIX_MODE_HARDWARE | MIX_MODE_3D | MIX_MODE_LOOP_OFF;

// Interleaved 16-bit tones, one frequency per channel.
std::vector<int16_t> Tones(uint32_t frames, std::vector<double> hz, double amplitude = 0.5) {
    std::vector<int16_t> pcm(frames * hz.size());
    for (uint32_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < hz.size(); ++c)
            pcm[f * hz.size() + c] = (int16_t)std::lround(32767 * amplitude * std::sin(2 * M_PI * hz[c] * f / 44100.0));
    return pcm;
}

// The first and last frame of channel `channel` louder than `threshold` (16-bit steps).
struct Span {
    long m_first = -1, m_last = -1;
    long Length() const { return m_first < 0 ? 0 : m_last - m_first + 1; }
};
Span Heard(const std::vector<int16_t>& out, int channel, int threshold = 64) {
    Span s;
    for (size_t f = 0; f < out.size() / 2; ++f) {
        if (std::abs(out[f * 2 + channel]) <= threshold) continue;
        if (s.m_first < 0) s.m_first = (long)f;
        s.m_last = (long)f;
    }
    return s;
}

class MixOpenALVoice : public MixOpenALRig {
protected:
    void SetUp() override {
        Create();
        Init();
    }
    HMixSound Sound(const std::vector<int16_t>& pcm, int32_t channels, uint32_t mode) {
        return MixOpenALRig::Sound(pcm.data(), pcm.size(), channels, mode);
    }
    // Renders `blocks` blocks of the stereo device, updating the system before each.
    std::vector<int16_t> Render(int blocks) {
        std::vector<int16_t> all, block(BLOCK * 2);
        for (int i = 0; i < blocks; ++i) {
            EXPECT_EQ(MixSystemUpdate(m_system), MIX_OK);
            EXPECT_EQ(MixTestOpenALRender(m_system, block.data(), BLOCK), MIX_OK);
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }
    // The RMS level of `channel` of a looping mono tone on a plain OpenAL source placed as
    // given relative to the listener, in the output's own context: the level OpenAL itself
    // gives a sound there.
    double PlainSourceRms(const std::vector<int16_t>& tone, float x, float y, float z, int channel) {
        ALuint buffer = 0, source = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), (ALsizei)(tone.size() * 2), 44100);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, (ALint)buffer);
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
        alSourcef(source, AL_MAX_DISTANCE, 1.0f);
        alSource3f(source, AL_POSITION, x, y, z);
        alSourcePlay(source);
        std::vector<int16_t> out = Render(8);
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        return AudioRms(out.data() + 4096 * 2, 4096, 2, channel, 1.0 / 32768);  // past the start's ramp
    }
};

}  // namespace

TEST_F(MixOpenALVoice, HardwareToneIsHeardWithItsLevelAndLength) {
    // A quarter of a second held whole, and a second decoded while it plays (its ring on a
    // hardware voice): both are heard to their last frame, as loud as OpenAL plays them. A
    // stream's end is found by the update after it, as on the software voices: until then
    // its ring plays on.
    struct Case {
        const char* m_name;
        uint32_t m_frames;
        uint32_t m_mode;
        int m_blocks;
        long m_overrun;
    };
    for (const Case& c : {Case{"sample", 11025, MODE_2D, 24, 0}, Case{"stream", 44100, MODE_2D | MIX_MODE_STREAM, 60, BLOCK}}) {
        SCOPED_TRACE(c.m_name);
        std::vector<int16_t> pcm = Tones(c.m_frames, {1000});  // a stream reads it while it plays
        HMixChannel channel = Play(Sound(pcm, 1, c.m_mode));
        ChannelOpenAL* voice = Voice(channel);
        ASSERT_NE(voice, nullptr);  // a hardware voice, not the software mixer's
        EXPECT_EQ(voice->m_sourceCount, 1);
        std::vector<int16_t> out = Render(c.m_blocks);
        for (int ch = 0; ch < 2; ++ch) {
            SCOPED_TRACE(ch);
            Span heard = Heard(out, ch);
            // The envelope's ends lie within one period of the tone's first and last peaks.
            EXPECT_GE(heard.Length(), (long)c.m_frames - 44);
            EXPECT_LE(heard.Length(), (long)c.m_frames + c.m_overrun + 44);
            std::vector<int16_t> middle(out.begin() + (heard.m_first + 2048) * 2, out.begin() + (heard.m_first + 6144) * 2);
            EXPECT_NEAR(AudioPeakFrequency(middle.data(), 4096, 2, ch, 44100.0), 1000.0, 2.0);
            // As loud as OpenAL plays the tone itself from straight ahead.
            double level = AudioRms(middle.data(), 4096, 2, ch, 1.0 / 32768);
            EXPECT_NEAR(level / PlainSourceRms(Tones(4410, {1000}), 0, 0, -1, ch), 1.0, 0.02);
        }
        // Its slot ended and handed its source back to the output.
        bool playing = true;
        EXPECT_EQ(MixChannelIsPlaying(channel, &playing), MIX_ERR_BAD_HANDLE);
        EXPECT_EQ(voice->m_sourceCount, 0);
    }
}

TEST_F(MixOpenALVoice, PlacementAndPitchOfTheStartHold) {
    struct Case {
        const char* m_name;
        std::vector<double> m_hz;  // one tone per channel of the sound
        float m_pan;
        float m_groupPitch;
        double m_left, m_right;  // the peak heard on each side
        double m_leftOverRight;  // at least this ratio of levels (0: no check)
    };
    const Case cases[] = {
        {"mono centre", {1000}, 0.0f, 1.0f, 1000, 1000, 0},
        {"mono panned left", {1000}, -1.0f, 1.0f, 1000, 1000, 2.0},
        {"stereo: a source 30 degrees either side", {440, 660}, 0.0f, 1.0f, 440, 660, 0},
        {"group pitch", {1000}, 0.0f, 2.0f, 2000, 2000, 0},
    };
    HMixChannelGroup master = nullptr;
    ASSERT_EQ(MixSystemGetMasterChannelGroup(m_system, &master), MIX_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        ASSERT_EQ(MixChannelGroupSetPitch(master, c.m_groupPitch), MIX_OK);
        const int32_t channels = (int32_t)c.m_hz.size();
        HMixSound sound = Sound(Tones(44100, c.m_hz), channels, (MODE_2D & ~MIX_MODE_LOOP_OFF) | MIX_MODE_LOOP_NORMAL);
        ASSERT_EQ(sound->SetPlaybackDefaults(44100, 1.0f, c.m_pan, 128), MIX_OK);
        HMixChannel channel = Play(sound);
        EXPECT_EQ(Voice(channel)->m_sourceCount, channels);
        std::vector<int16_t> out = Render(12);
        // The last 8192 of the 12288 frames, past the start.
        const int16_t* tail = out.data() + 4096 * 2;
        EXPECT_NEAR(AudioPeakFrequency(tail, 8192, 2, 0, 44100.0), c.m_left, 3.0);
        EXPECT_NEAR(AudioPeakFrequency(tail, 8192, 2, 1, 44100.0), c.m_right, 3.0);
        double left = AudioRms(tail, 8192, 2, 0), right = AudioRms(tail, 8192, 2, 1);
        if (c.m_leftOverRight > 0) EXPECT_GT(left, c.m_leftOverRight * right);
        else EXPECT_NEAR(left / right, 1.0, 0.05);
        ASSERT_EQ(MixChannelStop(channel), MIX_OK);
    }
}

TEST_F(MixOpenALVoice, LoopPointsAndCountShapeWhatIsHeard) {
    // 4410 frames looping over [1000, 3000) twice more: 1000 + 3 x 2000 + the last 1410.
    HMixSound sound = Sound(Tones(4410, {1000}), 1, (MODE_2D & ~MIX_MODE_LOOP_OFF) | MIX_MODE_LOOP_NORMAL);
    ASSERT_EQ(sound->SetLoopRange(1000, MIX_UNIT_PCM, 2999, MIX_UNIT_PCM), MIX_OK);
    ASSERT_EQ(sound->SetLoopCount(2), MIX_OK);
    HMixChannel channel = Play(sound);
    std::vector<int16_t> out = Render(16);
    EXPECT_NEAR(Heard(out, 0).Length(), 8410, 44);
    bool playing = true;
    EXPECT_EQ(MixChannelIsPlaying(channel, &playing), MIX_ERR_BAD_HANDLE);  // ended with its last loop
}

TEST_F(MixOpenALVoice, PauseHoldsThePositionAndResumeGoesOn) {
    HMixChannel channel = Play(Sound(Tones(44100 * 2, {1000}), 1, MODE_2D));
    std::vector<int16_t> heard = Render(8);
    uint32_t before = 0, paused = 0, resumed = 0;
    ASSERT_EQ(MixChannelSetPaused(channel, true), MIX_OK);
    ASSERT_EQ(MixChannelGetPosition(channel, &before, MIX_UNIT_PCM), MIX_OK);
    // The position is what was heard, not what the voice read ahead into its queue.
    EXPECT_NEAR((double)before, (double)(heard.size() / 2 - (size_t)Heard(heard, 0).m_first), 64.0);
    std::vector<int16_t> quiet = Render(8);
    ASSERT_EQ(MixChannelGetPosition(channel, &paused, MIX_UNIT_PCM), MIX_OK);
    EXPECT_EQ(paused, before);
    EXPECT_LT(AudioRms(quiet.data() + 1024 * 2, 7 * 1024, 2, 0), 1.0);  // the sources stopped where they were
    ASSERT_EQ(MixChannelSetPaused(channel, false), MIX_OK);
    std::vector<int16_t> again = Render(8);
    ASSERT_EQ(MixChannelGetPosition(channel, &resumed, MIX_UNIT_PCM), MIX_OK);
    // Eight blocks played on from where it stood.
    EXPECT_NEAR((double)resumed, (double)(before + 8 * BLOCK), 64.0);
    EXPECT_NEAR(AudioPeakFrequency(again.data() + 4096 * 2, 4096, 2, 0, 44100.0), 1000.0, 3.0);
    EXPECT_GT(AudioRms(again.data() + 4096 * 2, 4096, 2, 0, 1.0 / 32768), 0.1);
}

TEST_F(MixOpenALVoice, ThreeDSourceToTheRightIsLouderOnTheRight) {
    struct Case {
        const char* m_name;
        MixVector m_listener;
        MixVector m_forward;
        MixVector m_at;
        uint32_t m_mode;
    };
    // A head-relative voice is placed in the world by the listener's frame (its sources are
    // never source-relative): 5 to the right stays to the right however the listener turns.
    const Case cases[] = {
        {"world-relative", {0, 0, 0}, {0, 0, 1}, {5, 0, 0}, 0},
        {"away from the origin", {50, 0, 20}, {0, 0, 1}, {55, 0, 20}, 0},
        {"turned to the right", {50, 0, 20}, {1, 0, 0}, {50, 0, 15}, 0},
        {"head-relative, listener away from the origin", {50, 0, 20}, {0, 0, 1}, {5, 0, 0}, MIX_MODE_3D_HEAD_RELATIVE},
        {"head-relative, listener turned", {50, 0, 20}, {1, 0, 0}, {5, 0, 0}, MIX_MODE_3D_HEAD_RELATIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        const MixVector up = {0, 1, 0};
        ASSERT_EQ(MixSystemSet3dListener(m_system, 0, &c.m_listener, nullptr, &c.m_forward, &up), MIX_OK);
        HMixSound sound = Sound(Tones(44100, {1000}), 1, (MODE_3D & ~MIX_MODE_LOOP_OFF) | MIX_MODE_LOOP_NORMAL | c.m_mode);
        HMixChannel channel = Play(sound);
        ASSERT_EQ(MixChannelSet3dAttributes(channel, &c.m_at, nullptr), MIX_OK);
        ChannelOpenAL* voice = Voice(channel);
        ASSERT_NE(voice, nullptr);
        ALint relative = -1;
        alGetSourcei(voice->m_sources[0]->m_name, AL_SOURCE_RELATIVE, &relative);
        EXPECT_EQ(relative, AL_FALSE);
        std::vector<int16_t> out = Render(10);
        const int16_t* tail = out.data() + 4096 * 2;
        EXPECT_GT(AudioRms(tail, 4096, 2, 1), 2.0 * AudioRms(tail, 4096, 2, 0));
        ASSERT_EQ(MixChannelStop(channel), MIX_OK);
    }
}

TEST_F(MixOpenALVoice, DistanceGainFollowsTheRolloff) {
    // Straight ahead, so only the distance changes the level. OpenAL's inverse rolloff is
    // min / (min + rolloff x (d - min)); the core's linear and custom rolloffs reach the
    // device through the gain once an update has placed the voice again, and follow the
    // channel when it moves while the listener stands still.
    static const MixVector s_points[2] = {{1, 1, 0}, {9, 0.2f, 0}};
    struct Case {
        const char* m_name;
        uint32_t m_rolloff;
        float m_distance;
        double m_gain;
    };
    const Case cases[] = {
        {"inverse, twice the minimum", 0, 2, 0.5},
        {"inverse, four times the minimum", 0, 4, 0.25},
        {"linear, halfway", MIX_MODE_3D_LINEAR_ROLLOFF, 6, 0.5},
        {"linear, a tenth", MIX_MODE_3D_LINEAR_ROLLOFF, 10, 0.1},
        {"custom, halfway between its points", MIX_MODE_3D_CUSTOM_ROLLOFF, 5, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        HMixSound sound = Sound(Tones(44100, {1000}), 1, (MODE_3D & ~MIX_MODE_LOOP_OFF) | MIX_MODE_LOOP_NORMAL | c.m_rolloff);
        ASSERT_EQ(sound->SetRolloffPoints(s_points, 2), MIX_OK);
        HMixChannel channel = Play(sound);
        ASSERT_EQ(MixChannelSet3dMinMaxDistance(channel, 1, 11), MIX_OK);
        double level[2];
        for (int step = 0; step < 2; ++step) {
            MixVector at = {0, 0, step == 0 ? 1.0f : c.m_distance};
            ASSERT_EQ(MixChannelSet3dAttributes(channel, &at, nullptr), MIX_OK);
            std::vector<int16_t> out = Render(8);
            level[step] = AudioRms(out.data() + 4096 * 2, 4096, 2, 0);
        }
        EXPECT_NEAR(level[1] / level[0], c.m_gain, 0.02);
        ASSERT_EQ(MixChannelStop(channel), MIX_OK);
    }
}

TEST_F(MixOpenALVoice, UpdatesPlaceAgainWhatTheDeviceCannotFollow) {
    // Only a listener moves: OpenAL follows one listener under inverse rolloff by itself, but
    // with several listeners the voice stands at the distance of the nearest, and under the
    // core's own rolloffs its gain carries the attenuation, so the update must place such
    // voices again. The channel itself never moves.
    struct Case {
        const char* m_name;
        int32_t m_listeners;
        uint32_t m_rolloff;
        MixVector m_mover[2];  // the last listener before and after it moves
        double m_gain;         // the level after over the level before
    };
    const Case cases[] = {
        // The nearest distance goes from 4 (the first listener's) to 1 (the second's).
        {"two listeners, inverse", 2, 0, {{0, 0, 20}, {0, 0, 5}}, 4.0},
        // 6 of 1..11 is half the level; at 1 the whole.
        {"one listener, linear", 1, MIX_MODE_3D_LINEAR_ROLLOFF, {{0, 0, -2}, {0, 0, 3}}, 2.0},
    };
    const MixVector forward = {0, 0, 1}, up = {0, 1, 0}, origin = {0, 0, 0}, at = {0, 0, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        m_system->m_listenerCount = c.m_listeners;
        ASSERT_EQ(MixSystemSet3dListener(m_system, 0, &origin, nullptr, &forward, &up), MIX_OK);
        ASSERT_EQ(MixSystemSet3dListener(m_system, c.m_listeners - 1, &c.m_mover[0], nullptr, &forward, &up), MIX_OK);
        HMixSound sound = Sound(Tones(44100, {1000}), 1, (MODE_3D & ~MIX_MODE_LOOP_OFF) | MIX_MODE_LOOP_NORMAL | c.m_rolloff);
        HMixChannel channel = Play(sound);
        ASSERT_EQ(MixChannelSet3dMinMaxDistance(channel, 1, 11), MIX_OK);
        ASSERT_EQ(MixChannelSet3dAttributes(channel, &at, nullptr), MIX_OK);
        std::vector<int16_t> before = Render(8);
        ASSERT_EQ(MixSystemSet3dListener(m_system, c.m_listeners - 1, &c.m_mover[1], nullptr, &forward, &up), MIX_OK);
        std::vector<int16_t> after = Render(8);
        // Straight ahead or behind: both sides alike; the left one is measured.
        EXPECT_NEAR(AudioRms(after.data() + 4096 * 2, 4096, 2, 0) / AudioRms(before.data() + 4096 * 2, 4096, 2, 0),
                    c.m_gain, 0.04 * c.m_gain);
        ASSERT_EQ(MixChannelStop(channel), MIX_OK);
    }
}

TEST_F(MixOpenALVoice, WaveDataAndSpectrumShowEachChannelOfTheSound) {
    // A stereo sound holds two sources; the voice's head keeps what it rendered of each
    // channel, sample for sample the sound's own.
    const std::vector<double> hz = {440, 1500};
    std::vector<int16_t> pcm = Tones(44100, hz);
    HMixSound sound = Sound(pcm, 2, (MODE_2D & ~MIX_MODE_LOOP_OFF) | MIX_MODE_LOOP_NORMAL);
    HMixChannel channel = Play(sound);
    ChannelOpenAL* voice = Voice(channel);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->m_sourceCount, 2);
    std::vector<float> wave(2048), bins(1024);
    ASSERT_EQ(voice->GetWaveData(wave.data(), 2048, 0), MIX_OK);  // starts the history
    Render(24);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(voice->GetWaveData(wave.data(), 2048, ch), MIX_OK);
        // Find where in the sound the newest frames lie, then compare the whole run.
        size_t start = 0;
        bool found = false;
        for (size_t f = 0; f + wave.size() <= pcm.size() / 2 && !found; ++f) {
            found = true;
            for (size_t k = 0; k < 8 && found; ++k) found = std::fabs(wave[k] - pcm[(f + k) * 2 + ch] / 32768.0f) < 1e-6f;
            if (found) start = f;
        }
        ASSERT_TRUE(found);
        for (size_t k = 0; k < wave.size(); ++k) ASSERT_NEAR(wave[k], pcm[(start + k) * 2 + ch] / 32768.0f, 1e-6f) << k;
        ASSERT_EQ(voice->GetSpectrum(bins.data(), 1024, ch, MIX_SPECTRUM_WINDOW_HANNING), MIX_OK);
        size_t peak = (size_t)(std::max_element(bins.begin(), bins.end() - 1) - bins.begin());
        EXPECT_NEAR((double)peak * 44100.0 / 2048.0, hz[ch], 44100.0 / 2048.0);
    }
    EXPECT_EQ(voice->GetWaveData(wave.data(), 16, 2), MIX_ERR_BAD_PARAM);  // the sound has two channels
    EXPECT_EQ(voice->GetSpectrum(bins.data(), 100, 0, 0), MIX_ERR_BAD_PARAM);
}

TEST_F(MixOpenALVoice, LoopingTurnedOffEndsTheSoundAtItsEnd) {
    HMixSound sound = Sound(Tones(4410, {1000}), 1, (MODE_2D & ~MIX_MODE_LOOP_OFF) | MIX_MODE_LOOP_NORMAL);
    HMixChannel channel = Play(sound);
    Render(8);  // looped past its end more than once
    IMixer::ChannelI* c = nullptr;
    ASSERT_EQ(m_system->ValidateChannel(channel, &c), MIX_OK);
    ASSERT_EQ(c->SetMode(MIX_MODE_LOOP_OFF), MIX_OK);
    std::vector<int16_t> out = Render(16);
    // At most one more pass of the sound and the blocks queued ahead of it, then silence.
    Span heard = Heard(out, 0);
    EXPECT_LE(heard.m_last, 4410 + 4 * (long)BLOCK + 44);
    bool playing = true;
    EXPECT_EQ(MixChannelIsPlaying(channel, &playing), MIX_ERR_BAD_HANDLE);
}

TEST_F(MixOpenALVoice, SamplesAreTheOutputsOwnAndLockAsTheSoundsData) {
    // 100 frames looping over [20, 60): the frames after the loop end hold the loop's start
    // while it plays, but a lock there reads the sound's own.
    std::vector<int16_t> pcm(100);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (int16_t)(1000 + i);
    HMixSound sound = Sound(pcm, 1, (MODE_2D & ~MIX_MODE_LOOP_OFF) | MIX_MODE_LOOP_NORMAL);
    EXPECT_NE(dynamic_cast<SampleOpenAL*>(sound), nullptr);
    ASSERT_EQ(sound->SetLoopRange(20, MIX_UNIT_PCM, 59, MIX_UNIT_PCM), MIX_OK);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    ASSERT_EQ(MixSoundLock(sound, 60 * 2, 8, &p1, &p2, &l1, &l2), MIX_OK);
    ASSERT_EQ(l1, 8u);
    EXPECT_EQ(std::vector<int16_t>((int16_t*)p1, (int16_t*)p1 + 4), std::vector<int16_t>(pcm.begin() + 60, pcm.begin() + 64));
    ASSERT_EQ(MixSoundUnlock(sound, p1, p2, l1, l2), MIX_OK);
    // From the last frame on past the end: the rest comes from the start.
    ASSERT_EQ(MixSoundLock(sound, 99 * 2, 6, &p1, &p2, &l1, &l2), MIX_OK);
    EXPECT_EQ(l1, 2u);
    EXPECT_EQ(l2, 4u);
    EXPECT_EQ(p2, (void*)((char*)p1 - 99 * 2));
    ASSERT_EQ(MixSoundUnlock(sound, p1, p2, l1, l2), MIX_OK);
    EXPECT_EQ(MixSoundLock(sound, 100 * 2, 2, &p1, &p2, &l1, &l2), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(l1, 0u);
}
