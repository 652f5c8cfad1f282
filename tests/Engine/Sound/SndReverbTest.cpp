/*
 * Tests of reading reverb presets from a profile, blending them by source volume into one global
 * record and sending that record to the device, plus the sound environment's defaults, clamping
 * and fader. The fixture starts the mute device; a test loads presets, blends a list of sources,
 * then compares the global record with the lines the device logged. Taking the log empties it, so
 * a test takes it just before the step it watches.
 */
#include "Engine/Sound/SndReverb.h"

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDeviceTestHooks.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// Writes UTF-16 with a byte order mark, low byte first whatever the host's own order. Binary mode
// keeps the stream from changing line-end bytes, which would shift the two-byte units after them.
void WriteProfile(const std::string& path, const std::u16string& text) {
    std::u16string all = u"\xFEFF" + text;
    std::ofstream out(path, std::ios::binary);
    for (char16_t c : all) {
        out.put(char(c & 0xFF));
        out.put(char(c >> 8));
    }
}

SndReverbProps Defaults() {
    // The record sent while reverb is on and nothing was blended yet.
    SndApplyGlobalReverb(1);
    return *SndGetGlobalReverb();
}

// Reverb runs on the mute device so that what reaches a device can be read from its log.
class SndReverb : public testing::Test {
protected:
    void SetUp() override {
        SndSetDevice(SND_DEVICE_MUTE);
        SndInitialize(1);
        SndMuteLogEnable(true);
    }
    void TearDown() override {
        SndSetEaxEnabled(0);
        SndShutdown();
        SndSetDevice(SND_DEVICE_DEFAULT);
        SndMuteLogEnable(false);
    }
    void Load(const std::u16string& text) {
        WriteProfile(m_temp.Path("reverb.ini"), text);
        ASSERT_EQ(SndLoadReverbPresets(m_temp.Path16("reverb.ini").c_str()), 1);
    }
    CTempDir m_temp;
};

}  // namespace

TEST_F(SndReverb, PresetsTakeTheirKeysAndKeepDefaultsForTheRest) {
    Load(u"[cave]\r\nDecayTime = 2.5\r\n[hall]\r\nReflectionsPan = 0.5, 0, -0.5\r\nRoomEffect = -300\r\n"
         u"[wild]\r\nRoomEffect = 5000\r\n");
    ASSERT_EQ(SndGetReverbPresetCount(), 3u);
    // memcmp looks at every byte of the record, so the expected one starts as a copy of the
    // defaults and changes only the key that [cave] sets. 2.5 is exact in binary, so the parsed
    // value can match the literal bit for bit.
    SndReverbProps want = Defaults();
    want.decayTime = 2.5f;
    EXPECT_EQ(memcmp(SndGetReverbPreset(0), &want, sizeof(want)), 0);
    const SndReverbProps* hall = SndGetReverbPreset(1);
    EXPECT_EQ(hall->room, -300);
    EXPECT_FLOAT_EQ(hall->reflectionsPan[0], 0.5f);
    EXPECT_FLOAT_EQ(hall->reflectionsPan[1], 0.0f);
    EXPECT_FLOAT_EQ(hall->reflectionsPan[2], -0.5f);
    EXPECT_FLOAT_EQ(hall->reverbPan[0], 1.0f);
    EXPECT_EQ(SndGetReverbPreset(2)->room, 5000);  // kept as read; the blend clamps
    EXPECT_EQ(SndGetReverbPreset(3), nullptr);
}

TEST_F(SndReverb, AMissingFileIsLoggedAndGivesNoPresets) {
    CLogCapture log;
    EXPECT_EQ(SndLoadReverbPresets(m_temp.Path16("none.ini").c_str()), 0);
    EXPECT_TRUE(log.Contains("Sound: Failed to load eax init file"));
    EXPECT_EQ(SndGetReverbPresetCount(), 0u);
    EXPECT_EQ(SndLoadReverbPresets(nullptr), 0);
}

// Each source adds its linear volume's share of the distance from the minimum record to its
// preset; the sum is clamped to the limits and only four sources count.
TEST_F(SndReverb, BlendWeighsPresetsByVolume) {
    // Over the minimum record, with room -10000 and decay 0.1, preset a lies 8000 and 10 higher.
    // Half volume therefore adds 4000 and 5, the sums checked below.
    Load(u"[a]\r\nRoomEffect = -2000\r\nDecayTime = 10.1\r\n[b]\r\nRoomEffect = 0\r\n");
    SndSetEaxEnabled(1);
    SndMuteLogTake();

    SndReverbSource full[] = {{0, 0}};
    SndBlendReverbSources(full, 1);
    EXPECT_EQ(SndGetGlobalReverb()->room, -2000);
    EXPECT_NEAR(SndGetGlobalReverb()->decayTime, 10.1f, 1e-4);
    EXPECT_EQ(SndMuteLogTake(), std::vector<std::string>{"SetReverbEnvironment room=-2000"});

    SndReverbSource half[] = {{0, -602}};  // linear 0.5
    SndBlendReverbSources(half, 1);
    EXPECT_NEAR(SndGetGlobalReverb()->room, -10000 + 4000, 2);
    EXPECT_NEAR(SndGetGlobalReverb()->decayTime, 0.1f + 5.0f, 0.01f);

    SndReverbSource two[] = {{1, 0}, {1, 0}};  // 2 x 10000 above the minimum: clamped to 0
    SndBlendReverbSources(two, 2);
    EXPECT_EQ(SndGetGlobalReverb()->room, 0);

    // Four sources at -10000 units add next to nothing; were the fifth counted, its 10000 would
    // bring the room to 0.
    SndReverbSource five[] = {{0, -10000}, {0, -10000}, {0, -10000}, {0, -10000}, {1, 0}};
    SndBlendReverbSources(five, 5);  // the fifth, loud one does not count
    EXPECT_LT(SndGetGlobalReverb()->room, -9000);

    SndMuteLogTake();
    SndBlendReverbSources(five, 5);  // unchanged: nothing sent
    EXPECT_TRUE(SndMuteLogTake().empty());
}

TEST_F(SndReverb, DisabledReverbBlendsButSendsNothing) {
    Load(u"[a]\r\nRoomEffect = -2000\r\n");
    SndSetEaxEnabled(0);
    SndMuteLogTake();
    SndReverbSource full[] = {{0, 0}};
    SndBlendReverbSources(full, 1);
    EXPECT_EQ(SndGetGlobalReverb()->room, -2000);
    EXPECT_TRUE(SndMuteLogTake().empty());
    SndSetEaxEnabled(1);  // sends the default, not the blend
    EXPECT_EQ(SndMuteLogTake(), std::vector<std::string>{"SetReverbEnvironment room=-1000"});
    // Switching reverb off sends one last record, with the room at its -10000 minimum, instead of
    // leaving the device on the previous one.
    SndSetEaxEnabled(0);
    EXPECT_EQ(SndMuteLogTake(), std::vector<std::string>{"SetReverbEnvironment room=-10000"});
}

TEST(SndSoundEnv, DefaultsAndClampSkipTheUnusedValue) {
    SndSoundEnvProps env;
    SndInitSoundEnv(&env);
    EXPECT_EQ(env.occlusion, 0);
    EXPECT_FLOAT_EQ(env.occlusionRoomRatio, 1.5f);
    EXPECT_FLOAT_EQ(env.exclusionLFRatio, 1.0f);
    // Three values outside their limits are pulled back, 5000 to 1000, 10 to 0 and -1 to 0, while
    // the 99 in occlusionRoomRatio comes through untouched.
    env.direct = 5000;
    env.roomHF = 10;
    env.occlusionRoomRatio = 99.0f;
    env.obstructionLFRatio = -1.0f;
    SndClampSoundEnv(&env);
    EXPECT_EQ(env.direct, 1000);
    EXPECT_EQ(env.roomHF, 0);
    EXPECT_FLOAT_EQ(env.occlusionRoomRatio, 99.0f);
    EXPECT_FLOAT_EQ(env.obstructionLFRatio, 0.0f);
}

TEST_F(SndReverb, EnvironmentFaderCapsOcclusionUnits) {
    // A fade time of 0 is done at the next step. Half volume in hundredths of a decibel is 2000 *
    // log10(0.5), about -602.
    SndFadeEnvironment(0.5f, 0);
    SndStepEnvironment();
    EXPECT_EQ(SndGetEnvironmentUnits(), -602);
    SndFadeEnvironment(1.0f, 0);
    SndStepEnvironment();
    EXPECT_EQ(SndGetEnvironmentUnits(), 0);
}
