// One ambient scene end to end: the map's sound regions name two of the test archive's
// tones, the mixers start them through the sound system, and the mixing-library device
// renders into OpenAL Soft's loopback device, where the two tones are measured. The
// volumes are linear gains (the system's units are 20 log10 of them), so the heard levels
// stand as the blend weights do.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CntBytes.h"
#include "Engine/Map/Sound/MapSound.h"
#include "Engine/Map/Sound/MapSoundFrame.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Mixer/MixerTestHooks.h"
#include "TvContentIds.h"
#include "support/AudioMeasure.h"
#include "support/TestArchive.h"

namespace {

constexpr double RATE = 44100;
// The archive's tones sit at (line + 0.5) x 44100 / 1152 Hz: chime line 26, surf line 14.
constexpr double CHIME_HZ = 26.5 * 44100 / 1152;
constexpr double SURF_HZ = 14.5 * 44100 / 1152;
int s_window;

// The amplitude of one frequency in the left channel.
double Amplitude(const std::vector<int16_t>& stereo, double hz) {
    return AudioToneAmplitude(stereo.data(), stereo.size() / 2, 2, 0, hz, RATE, 1.0 / 32768.0);
}

std::vector<uint8_t> Chunk() {
    // Names: 0 chime, 1 surf. Region 0 (chime) and region 1 (surf), inner 100 and outer
    // 300 each: from the origin, chime at d^2 = 30000 weighs 0.75 and surf at d^2 = 70000
    // weighs 0.25; no default.
    CntBytes b;
    b.U32(0x6D736E64);
    b.U32(2);
    b.U8(0);
    b.U16(0xFFFF);
    b.U16(0xFFFF);
    b.U8(1);
    b.U16(2);
    const float chimeX = std::sqrt(30000.0f), surfX = -std::sqrt(70000.0f);
    for (auto [name, x] : {std::pair<uint16_t, float>{0, chimeX}, {1, surfX}}) {
        b.U16(name);
        b.U16(0xFFFF);
        b.F32(x);
        b.F32(0);
        b.U32(100);
        b.U32(300);
        b.U32(200);
    }
    b.U8(255);
    return b.Data();
}

TEST(MapSoundScene, TwoRegionsAreHeardAtTheirBlendWeights) {
    CTestArchive archive(TV_CONTENT_ARCHIVE);
    std::u16string names = CTestArchive::Path(TvContent::SOUND_CHIME) + u'\0' +
                           CTestArchive::Path(TvContent::SOUND_SURF) + u'\0' + u'\0';
    const std::vector<uint8_t> bytes = Chunk();
    const MapParams params{{-3072, -3072, 3072, 3072}, 0, {0, 0, 0, 0}};
    MapSoundSet* sound = MapSoundLoad(&params, (uint32_t)bytes.size(), bytes.data(), names.c_str());
    ASSERT_NE(sound, nullptr);

    MixTestSetOpenALLoopback(true);
    SndSetWindow(&s_window);
    SndSetDevice(SND_DEVICE_MIXER);
    SndInitialize(1);
    ASSERT_FALSE(SndIsNullDevice());
    const uint32_t results = SndDecodeTestResultCount();
    MapSoundUpdate(sound, {0, 0, 0});
    ASSERT_EQ(sound->blend.entries.size(), 2u);
    ASSERT_TRUE(SndDecodeTestWaitResults(results + 2, 60000));

    // A quarter of a second, taken after the first updates have started both voices (the
    // tones last half a second).
    std::vector<int16_t> out, block(1024 * 2);
    for (int i = 0; i < 16; ++i) {
        MapSoundUpdate(sound, {0, 0, 0});
        SndUpdate();
        ASSERT_EQ(MixTestOpenALRender(SndMixDeviceSystem(), block.data(), 1024), MIX_OK);
        if (i >= 5) out.insert(out.end(), block.begin(), block.end());
    }
    const double chime = Amplitude(out, CHIME_HZ), surf = Amplitude(out, SURF_HZ);
    EXPECT_GT(surf, 0.005);
    EXPECT_NEAR(chime / surf, 3.0, 0.45);
    // Nothing else of note: a frequency between the two is quiet.
    EXPECT_LT(Amplitude(out, 780.0), surf / 10);

    MapSoundFree(sound);
    SndShutdown();
    SndSetWindow(nullptr);
    MixTestSetOpenALLoopback(false);
}

}  // namespace
