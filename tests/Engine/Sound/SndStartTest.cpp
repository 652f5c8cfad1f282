#include "Engine/Sound/Snd.h"

#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Engine/Sound/SndStartInternal.h"

#include "Base/Rtl/TimeTestHooks.h"
#include "Mixer/MixerTestHooks.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

int s_window;  // any non-null handle will do: the devices only need one to exist

// Every test starts from the state a fresh process has and leaves it there.
class SndStart : public testing::Test {
protected:
    void SetUp() override {
        MixTestSetOpenALLoopback(true);
        TimeTestSetProcessMs(true, m_now);
    }
    void TearDown() override {
        SndShutdown();
        SndSetDevice(SND_DEVICE_DEFAULT);
        SndSetHardware3d(0);
        SndSetForceStereo(0);
        SndSetQuality(2);
        SndSetWindow(nullptr);
        SndMuteLogEnable(false);
        TimeTestSetProcessMs(false, 0);
        MixTestSetOpenALLoopback(false);
    }
    void Advance(uint32_t ms) {
        m_now += ms;
        TimeTestSetProcessMs(true, m_now);
        SndUpdate();
    }
    uint32_t m_now = 50000;
};

}  // namespace

// Which device a start opens, from the setting the switches left and the voice mode the
// preferences made; and which one a restart opens.
TEST(SndDeviceChoice, FollowsTheSettingAndTheVoiceMode) {
    struct Case {
        int32_t setting;
        int voiceMode;
        CSndDevice* start;
        CSndDevice* restart;
    };
    const Case CASES[] = {
        {SND_DEVICE_DEFAULT, 2, SndMixDevice(), SndMixDevice()},  // no switch: software voices
        {SND_DEVICE_DEFAULT, 0, nullptr, nullptr},                // hardware 3-D wants DirectSound
        {SND_DEVICE_DEFAULT, 1, nullptr, nullptr},
        {SND_DEVICE_MIXER, 2, SndMixDevice(), SndMixDevice()},    // "qmix", "sndasio", "sndwinmm"
        {SND_DEVICE_MIXER, 0, SndMixDevice(), nullptr},
        {SND_DEVICE_DSOUND, 2, nullptr, nullptr},                 // "dsound": not in this build
        {SND_DEVICE_MUTE, 2, SndMuteDevice(), SndMuteDevice()},   // "mute", and a restart keeps it
        {SND_DEVICE_MUTE, 0, SndMuteDevice(), SndMuteDevice()},
        {SND_DEVICE_NULL, 2, SndNullDevice(), SndMixDevice()},    // "nosound" never restarts
        {SND_DEVICE_OPENAL, 2, SndOpenAlDevice(), SndOpenAlDevice()},  // the OpenAL preference
        {SND_DEVICE_OPENAL, 0, SndOpenAlDevice(), nullptr},       // a restart with hardware 3-D wants DirectSound
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.setting);
        SCOPED_TRACE(c.voiceMode);
        EXPECT_EQ(SndChooseStartDevice(c.setting, c.voiceMode), c.start);
        EXPECT_EQ(SndChooseRestartDevice(c.setting, c.voiceMode), c.restart);
    }
}

TEST_F(SndStart, NoSoundLeavesTheNullDeviceAndNeverRestarts) {
    SndSetDevice(SND_DEVICE_NULL);
    SndSetWindow(&s_window);
    SndInitialize(0);
    EXPECT_TRUE(SndIsNullDevice());
    SndSetForceStereo(1);  // would restart a real device
    EXPECT_TRUE(SndIsNullDevice());
}

TEST_F(SndStart, DefaultStartOpensTheMixingLibraryDevice) {
    SndSetWindow(&s_window);
    SndInitialize(1);
    EXPECT_EQ(SndGetDevice(), SndMixDevice());
    EXPECT_NE(SndMixDeviceSystem(), nullptr);
    EXPECT_EQ(SndGetVoiceMode(), 2);
    EXPECT_EQ(SndGetVoiceLimit(), 44);  // quality 2 with software voices
    Advance(16);  // the update drives the library
    SndShutdown();
    EXPECT_TRUE(SndIsNullDevice());
    EXPECT_EQ(SndMixDeviceSystem(), nullptr);
}

TEST_F(SndStart, AStartWithoutAWindowTurnsSoundOff) {
    CLogCapture log;
    SndInitialize(1);
    EXPECT_TRUE(SndIsNullDevice());
    EXPECT_TRUE(log.Contains("Unable to initialize QMix."));
    EXPECT_TRUE(log.Contains("Sound failed to init"));
}

// The player's mute survives an option change that restarts the device.
TEST_F(SndStart, RestartKeepsTheMuteDevice) {
    SndSetDevice(SND_DEVICE_MUTE);
    SndMuteLogEnable(true);
    SndInitialize(1);
    ASSERT_EQ(SndGetDevice(), SndMuteDevice());
    SndMuteLogTake();
    SndSetForceStereo(1);
    EXPECT_EQ(SndGetDevice(), SndMuteDevice());
    std::vector<std::string> log;
    for (const std::string& line : SndMuteLogTake())
        if (line == "Shutdown" || line == "Initialize") log.push_back(line);
    EXPECT_EQ(log, (std::vector<std::string>{"Shutdown", "Initialize"}));
    SndSetForceStereo(1);  // unchanged: no restart
    for (const std::string& line : SndMuteLogTake()) EXPECT_NE(line, "Initialize");
}

TEST_F(SndStart, SettingsStoreKeepsOneValuePerKey) {
    EXPECT_EQ(SndGetValue(0x12345678), 0);
    SndSetValue(0x12345678, 5);
    SndSetValue(0x12345678, -7);
    EXPECT_EQ(SndGetValue(0x12345678), -7);
    SndSetMusicMode(2, 9);
    EXPECT_EQ(SndGetMusicMode(), 2);
    EXPECT_EQ(SndGetValue(SND_KEY_MUSIC_TRACK), 9);
    SndSetValue(SND_KEY_MUSIC_ZONE, 4);
    EXPECT_EQ(SndGetMusicZone(), 4);
    SndShutdown();  // frees every record
    EXPECT_EQ(SndGetValue(0x12345678), 0);
}

TEST_F(SndStart, CallbacksFireByKeyUntilUnregistered) {
    int fired = 0;
    SndRegisterCallback([](void* arg) { ++*static_cast<int*>(arg); }, 0xabc, &fired);
    SndInvokeCallback(0xabc);
    SndInvokeCallback(0xdef);
    EXPECT_EQ(fired, 1);
    SndUnregisterCallback(0xabc);
    SndInvokeCallback(0xabc);
    EXPECT_EQ(fired, 1);
}

// At quality 2 a move must pass 576 squared units or a turn the cosine 0.978 before the
// listener takes it; the moved flag is set either way.
TEST_F(SndStart, ListenerIgnoresSmallMovesAndTurns) {
    struct Case {
        float position[3];
        float front[3];
        bool taken;
    };
    const Case CASES[] = {
        {{20, 0, 0}, {0, 1, 0}, false},     // 400 squared units
        {{25, 0, 0}, {0, 1, 0}, true},      // 625
        {{0, 0, 0}, {0.1f, 0.995f, 0}, false},  // cosine 0.995
        {{0, 0, 0}, {0.5f, 0.866f, 0}, true},   // 30 degrees
        {{0, 0, 0}, {0, -1, 0}, false},     // turned right round: the absolute cosine is 1
    };
    const float origin[3] = {0, 0, 0};
    const float north[3] = {0, 1, 0};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.position[0]);
        SCOPED_TRACE(c.front[0]);
        SndSetListener(origin, north);
        SndSetListener(c.position, c.front);
        EXPECT_EQ(SndGetListenerPosition()[0] == c.position[0] && SndGetListenerFront()[0] == c.front[0] &&
                      SndGetListenerFront()[1] == c.front[1],
                  c.taken);
        EXPECT_TRUE(SndTakeListenerMoved());
    }
}

// The fraction of free voices drifts towards what the queue leaves free: up at most 0.03 and
// down at most 0.5 per second, and not at all within 0.1 of its goal.
TEST_F(SndStart, FreeVoiceFractionMovesSlowly) {
    SndStepFreeVoiceFraction(0, 1000);
    ASSERT_FLOAT_EQ(SndGetFreeVoiceFraction(), 1.0f);
    int limit = SndGetVoiceLimit();
    SndStepFreeVoiceFraction(uint32_t(limit), 1000);  // every voice used: falls 0.5
    EXPECT_NEAR(SndGetFreeVoiceFraction(), 0.5f, 1e-5);
    SndStepFreeVoiceFraction(uint32_t(limit), 200);
    EXPECT_NEAR(SndGetFreeVoiceFraction(), 0.4f, 1e-5);
    SndStepFreeVoiceFraction(uint32_t(limit) * 6 / 10, 1000);  // goal about 0.4: inside the band
    EXPECT_NEAR(SndGetFreeVoiceFraction(), 0.4f, 1e-5);
    SndStepFreeVoiceFraction(0, 1000);  // rises 0.03 a second
    EXPECT_NEAR(SndGetFreeVoiceFraction(), 0.43f, 1e-5);
    while (SndGetFreeVoiceFraction() < 0.9f) SndStepFreeVoiceFraction(0, 1000);
    SndStepFreeVoiceFraction(0, 1000);  // within 0.1 of 1.0 it stays
    float settled = SndGetFreeVoiceFraction();
    SndStepFreeVoiceFraction(0, 1000);
    EXPECT_FLOAT_EQ(SndGetFreeVoiceFraction(), settled);
}

TEST_F(SndStart, AStallCountsTwoHundredMilliseconds) {
    SndSetDevice(SND_DEVICE_MUTE);
    SndInitialize(1);
    Advance(16);
    EXPECT_EQ(SndGetElapsed(), 16u);
    Advance(5000);
    EXPECT_EQ(SndGetElapsed(), 200u);
    EXPECT_EQ(SndGetNow(), m_now);
}

// A type's volume is its fader's value plus its own level; a fade moves linearly in linear
// volume and lands on the target times the master scale.
TEST_F(SndStart, TypeVolumesAndFaders) {
    SndSetDevice(SND_DEVICE_MUTE);
    SndInitialize(1);
    Advance(100);
    EXPECT_EQ(SndGetTypeVolumeUnits(1), -193);  // the default 0.8, fader at full
    SndSetTypeVolume(1, 1.0f);
    EXPECT_EQ(SndGetTypeVolumeUnits(1), 0);
    SndFadeTypeVolume(1, 0.5f, 400);
    Advance(200);  // halfway: 0.75
    EXPECT_EQ(SndGetTypeVolumeUnits(1), SndVolumeToUnits(0.75f));
    Advance(200);
    Advance(100);  // past the end: the target, and the fader rests
    EXPECT_EQ(SndGetTypeVolumeUnits(1), SndVolumeToUnits(0.5f));
    SndSetMasterVolume(0.5f);
    Advance(100);
    EXPECT_EQ(SndGetTypeVolumeUnits(1), SndVolumeToUnits(0.25f));
    EXPECT_EQ(SndGetTypeVolumeUnits(2), SndVolumeToUnits(0.5f) - 193);
    EXPECT_NEAR(SndGetTypeVolume(2), 0.8f, 0.001f);
    SndSetMasterVolume(1.0f);
    SndSetTypeVolume(1, 0.8f);
    Advance(100);
}

TEST(SndStartDeathTest, BadTypesAndRolloffsAreFatal) {
    EXPECT_DEATH(SndSetTypeVolume(5, 0.5f), "arrsize\\(s_volume\\)");
    EXPECT_DEATH(SndFadeTypeVolume(1, 1.5f, 10), "scale >= 0.0f && scale <= 1.0f");
    EXPECT_DEATH(SndSet3dSettings(11.0f, 0.3f, 40, 480), "rolloff <= 10");
}
