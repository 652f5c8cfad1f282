// The test archive's skinned character walks, and the walk's sound event is heard: the model
// engine starts the chime at the event's time, the sound system decodes it and the
// mixing-library device plays it into OpenAL Soft's loopback device, whose output the test
// measures.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "MdlTestKit.h"
#include "Mixer/MixerTestHooks.h"
#include "TvContentIds.h"
#include "support/AudioMeasure.h"

using namespace MdlTest;

namespace {

constexpr uint32_t RATE = 44100;
constexpr uint32_t BLOCK = 1024;
constexpr uint32_t WALK = 0x1D6A47B2;
int s_window;

// Updates the sound system and renders `blocks` blocks of the loopback device's output.
std::vector<int16_t> Render(uint32_t blocks) {
    std::vector<int16_t> out, block(BLOCK * 2);
    for (uint32_t i = 0; i < blocks; ++i) {
        SndUpdate();
        EXPECT_EQ(MixTestOpenALRender(SndMixDeviceSystem(), block.data(), BLOCK), MIX_OK);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(MdlSound, TheWalksSoundEventIsHeard) {
    BeInteractive();
    CContentArchive archive;
    MixTestSetOpenALLoopback(true);
    SndSetWindow(&s_window);
    SndSetDevice(SND_DEVICE_MIXER);
    SndInitialize(1);
    ASSERT_FALSE(SndIsNullDevice());
    const float listener[3] = {0, 0, -100}, facing[3] = {0, 1, 0};
    SndSetListener(listener, facing);

    const float origin[3] = {0, 0, 0};
    const uint32_t decoded = SndDecodeTestResultCount();
    HModel character =
        ModelCreateFromFile(CContentArchive::Path(TvContent::MODEL_CHARACTER).c_str(), origin, 0, nullptr);
    CModel* m = Object(character);
    ASSERT_TRUE(m->m_flags & MODEL_FLAG_READY);
    // The build started the chime bound to no sequence. Once its decode is done it is stopped,
    // so that what follows is the walk's own; the walk's chime then plays from the sound cache
    // at once, whenever the decode thread happens to finish.
    ASSERT_TRUE(SndDecodeTestWaitResults(decoded + 1, 60000));
    for (uint32_t i = 0; i < m->m_sounds.Count(); ++i) SndStop(m->m_sounds[i].sound, 0);
    Render(4);
    const std::vector<int16_t> quiet = Render(8);
    EXPECT_LT(AudioRms(quiet.data(), quiet.size() / 2, 2, 0, 1.0 / 32768), 0.001);

    // 0.25 s into the walk passes its sound event at 0.2 s.
    ModelPlaySequenceById(character, WALK, MODEL_PLAY_NO_BLEND);
    ModelFrameUpdate(0.25f);
    ModelUpdate(character, 0.25f, nullptr, 0);
    ASSERT_EQ(m->m_seqSounds.Count(), 1u);
    ASSERT_NE(m->m_seqSounds[0].sound, nullptr);
    Render(6);
    const std::vector<int16_t> heard = Render(10);
    const size_t frames = heard.size() / 2;
    // The chime's tone lies near (26 + 0.5) x 44100 / 1152 Hz.
    EXPECT_NEAR(AudioPeakFrequency(heard.data(), frames, 2, 0, RATE), 26.5 * 44100 / 1152, 25.0);
    EXPECT_GT(AudioRms(heard.data(), frames, 2, 0, 1.0 / 32768), 0.01);

    HandleClose(HandleOf(character));
    ModelReleaseUnused();
    SndShutdown();
    SndSetWindow(nullptr);
    MixTestSetOpenALLoopback(false);
}

}  // namespace
