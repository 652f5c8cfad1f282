// The OpenAL output over OpenAL Soft's loopback device: what OpenAL renders is captured
// block by block, so the test hears exactly what a sound card would be given.
#include <gtest/gtest.h>

#include <vector>

#include "support/AudioMeasure.h"
#include "Mixer/MixOpenAL.h"
#include "Mixer/MixerTestHooks.h"
#include "Mixer/MixTestUnits.h"

using namespace IMixer;

namespace {
class MixOpenAL : public testing::Test {
protected:
    void SetUp() override {
        MixTestSetOpenALLoopback(true);
        ASSERT_EQ(MixSystemCreate(&m_system), MIX_OK);
        ASSERT_EQ(MixSystemSetOutput(m_system, MIX_OUTPUT_OPENAL), MIX_OK);
        int32_t drivers = 0;
        ASSERT_EQ(MixSystemGetDriverCount(m_system, &drivers), MIX_OK);
        ASSERT_GE(drivers, 1);
        ASSERT_EQ(MixSystemSetDspBufferSize(m_system, 1024, 4), MIX_OK);
        ASSERT_EQ(MixSystemInit(m_system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK);
    }
    void TearDown() override {
        if (m_system) {
            EXPECT_EQ(MixTestRelease(m_system), MIX_OK);
        }
        MixTestSetOpenALLoopback(false);
    }
    // Renders `blocks` blocks and keeps the last `keep` frames (16-bit stereo).
    std::vector<int16_t> Render(int blocks, uint32_t keep) {
        std::vector<int16_t> all;
        std::vector<int16_t> block(1024 * 2);
        for (int i = 0; i < blocks; ++i) {
            EXPECT_EQ(MixTestOpenALRender(m_system, block.data(), 1024), MIX_OK);
            all.insert(all.end(), block.begin(), block.end());
        }
        return std::vector<int16_t>(all.end() - keep * 2, all.end());
    }
    HMixSystem m_system = nullptr;
};
}  // namespace

TEST_F(MixOpenAL, MixedToneReachesOpenAL) {
    EXPECT_EQ(m_system->m_outputRate, 44100);  // OpenAL mixes at 44.1 kHz, 16-bit
    MixTestTone tone = {1000, 0.5, 44100, 0};
    ASSERT_EQ(m_system->m_masterGroup->m_head->QueueConnect(MixTestToneUnit(m_system, &tone), true, nullptr, nullptr),
              MIX_OK);
    std::vector<int16_t> out = Render(32, 16384);
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_NEAR(AudioPeakFrequency(out.data(), 16384, 2, channel, 44100.0), 1000.0, 2.0);
        // The mix is 0.5 x sqrt(0.5) per side; OpenAL plays it back as it was given.
        EXPECT_NEAR(AudioRms(out.data(), 16384, 2, channel, 1.0 / 32768), 0.25, 0.03);
    }
}

TEST_F(MixOpenAL, SilenceBeforeAnyToneAndSourcesForVoices) {
    std::vector<int16_t> out = Render(8, 4096);
    EXPECT_LT(AudioRms(out.data(), 4096, 2, 0), 1.0);  // OpenAL's dither: below one step
    int32_t hw2d = 0, hw3d = 0, total = 0;
    ASSERT_EQ(MixSystemGetHardwareChannels(m_system, &hw2d, &hw3d, &total), MIX_OK);
    EXPECT_EQ(hw2d, 6);  // eight sources without EAX, two of them carry the stereo mix
}

TEST_F(MixOpenAL, HardwareVoiceStreamsItsUnitIntoItsSource) {
    OutputOpenAL* output = (OutputOpenAL*)m_system->m_output;
    ChannelReal* voice = nullptr;
    int32_t found = 0;
    ASSERT_EQ(output->AllocateChannels(0, &voice, 1, &found), MIX_OK);
    MixTestTone tone = {440, 0.5, 44100, 0};
    ASSERT_EQ(voice->SetupDsp(MixTestToneUnit(m_system, &tone)), MIX_OK);
    EXPECT_EQ(((ChannelOpenAL*)voice)->m_sourceCount, 1);  // a mono unit holds one source
    ASSERT_EQ(voice->Start(), MIX_OK);
    std::vector<int16_t> out = Render(32, 16384);
    EXPECT_NEAR(AudioPeakFrequency(out.data(), 16384, 2, 0, 44100.0), 440.0, 2.0);
    EXPECT_GT(AudioRms(out.data(), 16384, 2, 0, 1.0 / 32768), 0.1);
    ASSERT_EQ(voice->Stop(true, true, false), MIX_OK);
    EXPECT_EQ(((ChannelOpenAL*)voice)->m_sourceCount, 0);
}
