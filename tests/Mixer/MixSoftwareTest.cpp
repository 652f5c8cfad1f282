// Software voices end to end: a sound played on the software mixer is resampled to the
// output rate, panned, and placed in 3-D with constant-power speaker gains; the reverb
// send levels follow their formulas; a DSP unit plays through the resampler unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/AudioMeasure.h"
#include "Mixer/MixChannel.h"
#include "Mixer/MixChannelSoftware.h"
#include "Mixer/MixConnection.h"
#include "Mixer/MixResampler.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSpectrum.h"
#include "Mixer/MixerTestHooks.h"
#include "MixTestFiles.h"
#include "MixTestUnits.h"

using namespace IMixer;

namespace {

HMixSound Sine(HMixSystem system, uint32_t mode, double hz, double amplitude, int32_t frames = 44100) {
    std::vector<int16_t> pcm((size_t)frames);
    for (int32_t i = 0; i < frames; ++i) pcm[(size_t)i] = (int16_t)std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / 44100.0));
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)frames * 2, 1);
    HMixSound sound = nullptr;
    EXPECT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), mode, &info, &sound), MIX_OK);
    return sound;
}

ChannelSoftware* Voice(HMixSystem system, HMixChannel handle) {
    ChannelI* c = nullptr;
    EXPECT_EQ(system->ValidateChannel(handle, &c), MIX_OK);
    if (!c || c->m_realCount < 1) return nullptr;
    return dynamic_cast<ChannelSoftware*>(c->m_real[0]);
}

// A system with four software voices on the silent output, whose mixer thread pulls blocks of
// 256 frames (woken by each update with MIX_INIT_MIXER_FROM_UPDATE); null when it fails.
HMixSystem SilentThreadedSystem(uint32_t initFlags) {
    HMixSystem system = nullptr;
    if (MixSystemCreate(&system) != MIX_OK) return nullptr;
    if (MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND) == MIX_OK && MixSystemSetDspBufferSize(system, 256, 4) == MIX_OK &&
        MixSystemSetSoftwareChannels(system, 4) == MIX_OK && MixSystemInit(system, 8, initFlags, nullptr) == MIX_OK)
        return system;
    MixSystemRelease(system);
    return nullptr;
}

// Front left and right gains of a mono voice's connection to its group.
std::pair<float, float> FrontGains(ChannelSoftware* voice) {
    float m[8 * 16] = {};
    voice->m_groupConnection->GetMatrix(m, 16);
    return {m[0], m[16]};
}

}  // namespace

// A 1 kHz sine at 44.1 kHz mixed at 48 kHz keeps its frequency and amplitude; panned to
// the centre, a mono voice gives each side sqrt(0.5) of it.
TEST(MixSoftware, ASoundIsResampledToTheOutputRate) {
    HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    ASSERT_EQ(system->m_outputRate, 48000);
    for (int32_t resampler : {1, 2, 3}) {
        SCOPED_TRACE(resampler);
        system->m_resampler = resampler;
        HMixSound sound = Sine(system, MIX_TEST_GAME_MODE, 1000, 0.5);
        HMixChannel channel = 0;
        ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
        ASSERT_NE(Voice(system, channel), nullptr);  // a software voice, not an emulated one
        std::vector<int16_t> out;
        for (int block = 0; block < 8; ++block) {
            std::vector<int16_t> b = MixTestPull(system, 1024);
            out.insert(out.end(), b.begin(), b.end());
        }
        const size_t frames = out.size() / 2;
        for (int side : {0, 1}) {
            EXPECT_NEAR(AudioPeakFrequency(out.data(), frames, 2, side, 48000.0), 1000.0, 1.0);
            // RMS of a sine of 0.5 is 0.3536; times sqrt(0.5) on each side: 0.25.
            EXPECT_NEAR(AudioRms(out.data(), frames, 2, side, 1.0 / 32768.0), 0.25, 0.0025);
        }
        EXPECT_EQ(MixChannelStop(channel), MIX_OK);
        EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    }
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

// A one-shot sound on a software voice ends with its data: the voice's wavetable finishes,
// the channel stops playing, and its position stays at the end; paused, nothing moves.
TEST(MixSoftware, AVoiceEndsWithItsSoundAndHoldsWhilePaused) {
    HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    HMixSound sound = Sine(system, MIX_TEST_GAME_MODE, 1000, 0.5, 4410);  // 0.1 s
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, true, &channel), MIX_OK);
    MixTestPull(system, 1024);
    uint32_t position = 99;
    ASSERT_EQ(MixChannelGetPosition(channel, &position, MIX_UNIT_PCM), MIX_OK);
    EXPECT_EQ(position, 0u);  // paused: not a frame played
    ASSERT_EQ(MixChannelSetPaused(channel, false), MIX_OK);
    MixTestPull(system, 1024);
    ASSERT_EQ(MixChannelGetPosition(channel, &position, MIX_UNIT_PCM), MIX_OK);
    EXPECT_EQ(position, (uint32_t)(1024 * 44100ull / 48000));  // 1024 output frames of 44.1 kHz data
    bool playing = false;
    ASSERT_EQ(MixChannelIsPlaying(channel, &playing), MIX_OK);
    EXPECT_TRUE(playing);
    for (int block = 0; block < 5; ++block) MixTestPull(system, 1024);
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_EQ(MixChannelIsPlaying(channel, &playing) == MIX_OK && playing, false);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

// A voice's spectrum is its head's newest output: a 1 kHz sine mixed at 48 kHz peaks in
// the bin of 1 kHz (size 1024: 2048 frames, 23.4 Hz a bin).
TEST(MixSoftware, TheSpectrumOfAVoiceShowsWhatItPlayed) {
    HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    HMixSound sound = Sine(system, MIX_TEST_GAME_LOOP, 1000, 0.5, 4410);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    ChannelSoftware* voice = Voice(system, channel);
    ASSERT_NE(voice, nullptr);
    std::vector<float> bins(1024, -1.0f);
    // The first call starts the history; it holds silence until the mixer writes to it.
    ASSERT_EQ(voice->GetSpectrum(bins.data(), 1024, 0, MIX_SPECTRUM_WINDOW_HANNING), MIX_OK);
    EXPECT_LT(*std::max_element(bins.begin(), bins.end() - 1), 0.001f);
    for (int block = 0; block < 3; ++block) MixTestPull(system, 1024);
    ASSERT_EQ(voice->GetSpectrum(bins.data(), 1024, 0, MIX_SPECTRUM_WINDOW_HANNING), MIX_OK);
    size_t peak = (size_t)(std::max_element(bins.begin(), bins.end() - 1) - bins.begin());
    EXPECT_NEAR((double)peak * 48000.0 / 2048.0, 1000.0, 48000.0 / 2048.0);
    EXPECT_GT(bins[peak], 0.1f);
    EXPECT_LT(bins[peak * 3], bins[peak] * 0.01f);  // a sine has no harmonics
    EXPECT_EQ(bins[1023], -1.0f);  // the last value asked for is not written
    EXPECT_EQ(voice->GetSpectrum(bins.data(), 100, 0, 0), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(voice->GetSpectrum(bins.data(), 16384, 0, 0), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(voice->GetSpectrum(bins.data(), 1024, 1, 0), MIX_ERR_BAD_PARAM);  // a mono sound
    EXPECT_EQ(MixChannelStop(channel), MIX_OK);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

// With init flag 0x10 a voice's low-pass closes with its angle to the listener: open up to
// half the inner angle (90), at the minimum (4000 Hz) from half the outer angle (180).
TEST(MixSoftware, TheAngleFilterClosesTowardsTheBack) {
    struct Case {
        float angle, cutoff;
    };
    const Case cases[] = {
        {0, 22050}, {90, 22050}, {135, 13025}, {180, 4000}, {270, 22050}, {225, 13025},
    };
    for (uint32_t flags : {0u, (uint32_t)MIX_INIT_SOFTWARE_HRTF}) {
        HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE | flags, 1);
        ChannelReal* real = nullptr;
        ASSERT_EQ(system->m_softwareOutput->m_pool2d->GetChannel(0, &real), MIX_OK);
        ChannelSoftware* voice = dynamic_cast<ChannelSoftware*>(real);
        ASSERT_NE(voice, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << ", angle " << c.angle);
            voice->m_angle = c.angle;
            EXPECT_FLOAT_EQ(voice->Cutoff(), flags ? c.cutoff : 22050.0f);
        }
        EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    }
}

// Software voices change while the mixer thread pulls them: every setter reaches the units
// under the mix lock (this test is for the ThreadSanitizer run).
TEST(MixSoftware, VoicesChangeWhileTheMixerThreadPlaysThem) {
    HMixSystem system = SilentThreadedSystem(MIX_INIT_MIXER_FROM_UPDATE);
    ASSERT_NE(system, nullptr);
    HMixSound loop = Sine(system, MIX_TEST_GAME_LOOP, 1000, 0.5, 4410);
    HMixSound once = Sine(system, (MIX_TEST_GAME_MODE & ~MIX_MODE_2D) | MIX_MODE_3D, 500, 0.5, 2000);
    for (int round = 0; round < 10; ++round) {
        HMixChannel a = 0, b = 0;
        ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, loop, false, &a), MIX_OK);
        ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, once, false, &b), MIX_OK);
        for (int step = 0; step < 4; ++step) {
            MixChannelSetFrequency(a, 20000.0f + 10000.0f * (float)step);
            MixChannelSetPan(a, -1.0f + 0.5f * (float)step);
            MixChannelSetPaused(a, step == 2);
            MixChannelSetFrequency(b, step == 3 ? -44100.0f : 44100.0f);
            ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
            ASSERT_EQ(MixTestWaitMixerPass(system), MIX_OK);
            uint32_t position = 0;
            MixChannelGetPosition(a, &position, MIX_UNIT_PCM);
            bool playing = false;
            MixChannelIsPlaying(b, &playing);
        }
        MixChannelStop(a);
        MixChannelStop(b);
    }
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

// The mixer's own thread, on its period, carries out the drops that stopping voices queued
// and finishes the units whose sounds ended, while the caller's update asks every voice
// whether it still plays: the units' state flags are shared by the two threads without a
// common lock (this test is for the ThreadSanitizer run).
TEST(MixSoftware, VoicesAreAskedWhetherTheyPlayWhileTheMixerThreadFinishesThem) {
    HMixSystem system = SilentThreadedSystem(0);  // the mixer thread on its own period
    ASSERT_NE(system, nullptr);
    HMixSound once = Sine(system, MIX_TEST_GAME_MODE, 1000, 0.5, 64);
    for (int round = 0; round < 50; ++round) {
        HMixChannel a = 0, b = 0;
        ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, once, false, &a), MIX_OK);
        ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, once, false, &b), MIX_OK);
        for (int step = 0; step < 4; ++step) {
            ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
            bool playing = false;
            MixChannelIsPlaying(a, &playing);
        }
        MixChannelStop(b);
        ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    }
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

TEST(MixSoftware, MonoPanFollowsTheSquareRootLaw) {
    HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    HMixSound sound = Sine(system, MIX_TEST_GAME_MODE, 1000, 0.5, 4410);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, true, &channel), MIX_OK);
    ChannelSoftware* voice = Voice(system, channel);
    ASSERT_NE(voice, nullptr);
    struct Case {
        float pan, left, right;
    } cases[] = {{0, 0.70710678f, 0.70710678f}, {-1, 1, 0}, {1, 0, 1}, {0.5f, 0.5f, 0.8660254f}};
    for (const Case& c : cases) {
        ASSERT_EQ(MixChannelSetPan(channel, c.pan), MIX_OK);
        auto [left, right] = FrontGains(voice);
        EXPECT_NEAR(left, c.left, 1e-6) << c.pan;
        EXPECT_NEAR(right, c.right, 1e-6) << c.pan;
    }
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

TEST(MixSoftware, ReverbSendLevelsFollowTheirFormulas) {
    // Room -2000 mB is a factor of 0.1; C = (1 - 0.5) x 0.8 x start 0.9 x distance 0.5 x
    // group 0.6 x sound group 0.7 x volume 0.4.
    const float c = 0.5f * 0.8f * 0.9f * 0.5f * 0.6f * 0.7f * 0.4f;
    struct Case {
        int32_t kind;
        bool threeD, ambientSet;
        float floor, wet, expected;
    } cases[] = {
        {SEND_GLOBAL, false, false, 0, 0, 0.1f * 0.6f * 0.4f},  // 2-D: room x group x volume
        {SEND_GLOBAL, false, true, 0, 0, 0.1f * 0.6f * 0.4f},
        {SEND_GLOBAL, true, false, 0, 0, 0.1f * c},
        {SEND_GLOBAL, true, true, 0, 0, 0.0f},  // the ambient reverb takes 3-D voices
        {SEND_AMBIENT, true, false, 0, 0, 0.1f * c},
        {SEND_AMBIENT, false, false, 0, 0, 0.0f},
        {SEND_ZONE, true, false, 0.3f, 0.2f, 0.1f * 0.3f * c},
        {SEND_ZONE, true, false, 0.1f, 0.6f, 0.1f * 0.6f * c},
        {SEND_ZONE, false, false, 0.3f, 0.2f, 0.0f},
    };
    for (const Case& k : cases) {
        MixSendInputs in = {k.kind, k.threeD, k.ambientSet, -2000, 0.5f, 0.8f, 0.9f, 0.5f, 0.6f, 0.7f, 0.4f, k.floor, k.wet};
        EXPECT_NEAR(ChannelSoftwareSendLevel(in), k.expected, 1e-7) << k.kind << " " << k.threeD << " " << k.ambientSet;
    }
}

// A 3-D mono voice between the two front speakers of a stereo ring: gains of sqrt(1 - t)
// and sqrt(t) for a direction t of the way from one speaker to the next, so their squares
// always add up to one.
TEST(MixSoftware, SpeakerGainsFollowTheConstantPowerLaw) {
    HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    uint32_t mode = (MIX_TEST_GAME_MODE & ~MIX_MODE_2D) | MIX_MODE_3D;
    HMixSound sound = Sine(system, mode, 1000, 0.5, 4410);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, true, &channel), MIX_OK);
    ChannelSoftware* voice = Voice(system, channel);
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->m_mode & MIX_MODE_3D);
    // The stereo ring: front right at 90 degrees, front left at 270.
    struct Case {
        float x, z;
        float t;  // of the way from the first speaker of the pair to the second
        bool fromRight;
    } cases[] = {
        {0, 1, 0.5f, false},   // straight ahead: 270 -> 450 halfway
        {1, 1, 0.75f, false},  // 45 degrees
        {1, 0, 0.0f, true},    // on the right speaker
        {0, -1, 0.5f, true},   // behind: 90 -> 270 halfway
        {-1, 0, 0.0f, false},  // on the left speaker
        {-1, -2, (float)(MixVectorAngle(-1, -2) - 90) / 180.0f, true},
    };
    for (const Case& c : cases) {
        voice->m_parent->m_position3d[0] = c.x;
        voice->m_parent->m_position3d[2] = c.z;
        ASSERT_EQ(voice->Update3D(), MIX_OK);
        auto [left, right] = FrontGains(voice);
        float first = c.fromRight ? right : left, second = c.fromRight ? left : right;
        EXPECT_NEAR(first, std::sqrt(1 - c.t), 1e-5) << c.x << "," << c.z;
        EXPECT_NEAR(second, std::sqrt(c.t), 1e-5) << c.x << "," << c.z;
        EXPECT_NEAR(left * left + right * right, 1.0f, 1e-5);
    }
    // A source at the listener sounds from every speaker alike.
    voice->m_parent->m_position3d[0] = voice->m_parent->m_position3d[2] = 0;
    ASSERT_EQ(voice->Update3D(), MIX_OK);
    auto [left, right] = FrontGains(voice);
    EXPECT_NEAR(left, 1.4142135f / 2, 1e-6);
    EXPECT_NEAR(right, 1.4142135f / 2, 1e-6);
    // Spread turns the channels of a multichannel sound apart: two channels over 90
    // degrees straight ahead point 45 degrees left and right.
    EXPECT_FLOAT_EQ(PlacementSpreadOffset(0, 2) * 90.0f * -0.5f, 45.0f);
    EXPECT_FLOAT_EQ(PlacementSpreadOffset(1, 2) * 90.0f * -0.5f, -45.0f);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

// The input resampler brings a unit's blocks to the output rate: at the output rate its
// samples pass unchanged, at half the rate the tone sounds an octave down, and its start
// clock holds back exactly the frames before it.
TEST(MixSoftware, TheInputResamplerPlaysItsInputsAtItsFrequency) {
    HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    MixTestTone tone = {1000, 0.5, 48000, 0};
    DSPI* unit = MixTestToneUnit(system, &tone);
    MIX_DSP_DESC desc = {};
    strcpy(desc.m_name, "QMix Resampler Unit");
    desc.m_version = 0x10100;
    desc.m_category = MIX_DSP_CAT_RESAMPLER;
    DSPI* made = nullptr;
    ASSERT_EQ(system->CreateDsp(&desc, &made), MIX_OK);
    MixTestUnits().push_back(made);
    DSPInputResampler* resampler = static_cast<DSPInputResampler*>(made);
    ASSERT_EQ(resampler->ConnectInput(unit, nullptr), MIX_OK);
    ASSERT_EQ(system->m_masterGroup->m_head->Connect(resampler, nullptr), MIX_OK);
    resampler->m_flags |= DSPI_ACTIVE;
    resampler->SetFrequency(48000);
    auto pull = [&](int blocks) {
        std::vector<int16_t> out;
        for (int block = 0; block < blocks; ++block) {
            std::vector<int16_t> b = MixTestPull(system, 1024);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    };
    std::vector<int16_t> out = pull(8);
    EXPECT_NEAR(AudioPeakFrequency(out.data(), out.size() / 2, 2, 0, 48000.0), 1000.0, 1.0);
    EXPECT_NEAR(AudioRms(out.data(), out.size() / 2, 2, 0, 1.0 / 32768.0), 0.25, 0.003);
    for (int32_t setting : {1, 2, 3}) {
        SCOPED_TRACE(setting);
        system->m_resampler = setting;
        resampler->SetFrequency(24000);
        out = pull(8);
        EXPECT_NEAR(AudioPeakFrequency(out.data(), out.size() / 2, 2, 0, 48000.0), 500.0, 1.0);
        EXPECT_NEAR(AudioRms(out.data(), out.size() / 2, 2, 0, 1.0 / 32768.0), 0.25, 0.004);
    }
    OsCritEnter(system->m_mixLock);
    resampler->m_startClock = system->m_sampleClock.load() + 100;
    OsCritLeave(system->m_mixLock);
    out = pull(1);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(out[2 * i], 0) << i;
    EXPECT_NE(out[2 * 100 + 2], 0);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}
