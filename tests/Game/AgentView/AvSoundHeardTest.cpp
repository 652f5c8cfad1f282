// An agent sound heard end to end: the effect sound that takes script parameters is held
// until they are set, then committed; the cache reads its file from the test archive (a
// steady tone near 708 Hz), the client's decoder decodes it and the mixing-library device
// renders it into OpenAL Soft's loopback device, where the test listens.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Game/AgentView/AvSound.h"
#include "Mixer/MixerTestHooks.h"
#include "support/AudioMeasure.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t RATE = 44100;
constexpr double TONE = 18.5 * 44100 / 1152;
int s_window;

TEST(AvSoundHeard, HeldEffectSoundPlaysOnceCommitted) {
    CTestArchive archive(TV_CONTENT_ARCHIVE);
    MixTestSetOpenALLoopback(true);
    SndSetWindow(&s_window);
    SndSetDevice(SND_DEVICE_MIXER);
    SndInitialize(1);
    ASSERT_FALSE(SndIsNullDevice());
    const float here[3] = {0, 0, 0}, front[3] = {0, 1, 0};
    SndSetListener(here, front);
    AvSoundInit();
    uint32_t results = SndDecodeTestResultCount();
    AvSoundPlayEffectParams(3, 0x24, 7, here, true);
    ASSERT_TRUE(SndDecodeTestWaitResults(results + 1, 60000));

    std::vector<int16_t> out;
    std::vector<int16_t> block(1024 * 2);
    for (int i = 0; i < 12; ++i) {
        SndUpdate();
        ASSERT_EQ(MixTestOpenALRender(SndMixDeviceSystem(), block.data(), 1024), MIX_OK);
        if (i >= 2) out.insert(out.end(), block.begin(), block.end());
    }
    size_t frames = out.size() / 2;
    EXPECT_NEAR(AudioPeakFrequency(out.data(), frames, 2, 0, RATE), TONE, 10.0);
    EXPECT_GT(AudioRms(out.data(), frames, 2, 0, 1.0 / 32768) + AudioRms(out.data(), frames, 2, 1, 1.0 / 32768), 0.05);

    AvSoundShutdown();
    SndShutdown();
    SndSetWindow(nullptr);
    MixTestSetOpenALLoopback(false);
}

}  // namespace
