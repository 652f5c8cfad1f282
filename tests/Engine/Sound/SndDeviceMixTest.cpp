// The mixing-library device over the real library, whose OpenAL output renders into OpenAL
// Soft's loopback device: the test hears what a sound card would be given.
#include "Engine/Sound/SndDevice.h"

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDeviceTestHooks.h"

#include "Mixer/MixerTestHooks.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t RATE = 44100;
int s_window;

WAVEFORMATEX PcmFormat(uint16_t bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = 1;
    f.nChannels = 1;
    f.nSamplesPerSec = RATE;
    f.wBitsPerSample = bits;
    f.nBlockAlign = uint16_t(bits / 8);
    f.nAvgBytesPerSec = RATE * f.nBlockAlign;
    return f;
}

// One second of a sine at `hz` and half of full scale, as the wave format stores it: 16-bit
// signed, or 8-bit unsigned around 128.
std::vector<uint8_t> Sine(double hz, uint16_t bits) {
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < RATE; ++i) {
        double v = 0.5 * std::sin(2 * M_PI * hz * i / RATE);
        if (bits == 8) {
            data.push_back(uint8_t(128 + std::lround(v * 127)));
        } else {
            int16_t s = int16_t(std::lround(v * 32767));
            data.push_back(uint8_t(s & 0xff));
            data.push_back(uint8_t(uint16_t(s) >> 8));
        }
    }
    return data;
}

SndPlayInfo Info(uint32_t flags, int32_t volume) {
    SndPlayInfo info{};
    info.flags = flags;
    info.volume = volume;
    info.frequencyRatio = 1;
    return info;
}

class SndDeviceMix : public testing::Test {
protected:
    void SetUp() override {
        MixTestSetOpenALLoopback(true);
        SndSetWindow(&s_window);
        m_device = SndMixDevice();
        ASSERT_EQ(m_device->Initialize(), 1);
        m_device->Set3dSettings(1.5f, 0.3f, 40, 480);
    }
    void TearDown() override {
        m_device->Shutdown();
        SndSetWindow(nullptr);
        MixTestSetOpenALLoopback(false);
    }
    // Renders `blocks` blocks of 1024 frames and keeps the last `keep` frames (16-bit stereo).
    std::vector<int16_t> Render(int blocks, uint32_t keep) {
        std::vector<int16_t> all;
        std::vector<int16_t> block(1024 * 2);
        for (int i = 0; i < blocks; ++i) {
            m_device->Update();
            EXPECT_EQ(MixTestOpenALRender(SndMixDeviceSystem(), block.data(), 1024), MIX_OK);
            all.insert(all.end(), block.begin(), block.end());
        }
        return std::vector<int16_t>(all.end() - keep * 2, all.end());
    }
    CSndDevice* m_device = nullptr;
};

}  // namespace

// A looping buffer plays through to the card at its own pitch; 8-bit buffers stay 8-bit
// (passed as 16-bit they would play an octave low and as noise).
TEST_F(SndDeviceMix, PlaysBuffersOfBothWidthsThroughOpenAL) {
    for (uint16_t bits : {uint16_t(16), uint16_t(8)}) {
        SCOPED_TRACE(bits);
        WAVEFORMATEX format = PcmFormat(bits);
        std::vector<uint8_t> data = Sine(440, bits);
        SndDeviceSound* sound = m_device->CreateSound(SND_FLAG_LOOPING, &format, uint32_t(data.size()), data.data());
        ASSERT_NE(sound, nullptr);
        SndPlayInfo info = Info(SND_FLAG_LOOPING, 0);
        m_device->Play(&info, &format, sound);
        EXPECT_EQ(m_device->IsPlaying(sound), 1);
        std::vector<int16_t> out = Render(24, 16384);
        EXPECT_NEAR(AudioPeakFrequency(out.data(), 16384, 2, 0, RATE), 440.0, 3.0);
        // A centred mono sine of 0.5 reaches each side at 0.5 x sqrt(0.5): RMS 0.25.
        EXPECT_NEAR(AudioRms(out.data(), 16384, 2, 0, 1.0 / 32768), 0.25, 0.04);
        uint32_t position = 0;
        EXPECT_EQ(m_device->GetPlayPosition(sound, &position), 1);
        EXPECT_LT(position, uint32_t(data.size()));
        m_device->ReleaseSound(sound);
    }
}

// Volumes are clamped to -10000..0 hundredths of a decibel before they become gains.
TEST_F(SndDeviceMix, VolumeBecomesGainWithinItsRange) {
    struct Case {
        int32_t volume;
        double rms;
    };
    const Case CASES[] = {{0, 0.25}, {500, 0.25}, {-2000, 0.025}, {-12000, 0.0}};
    WAVEFORMATEX format = PcmFormat(16);
    std::vector<uint8_t> data = Sine(1000, 16);
    SndDeviceSound* sound = m_device->CreateSound(SND_FLAG_LOOPING, &format, uint32_t(data.size()), data.data());
    SndPlayInfo info = Info(SND_FLAG_LOOPING, 0);
    m_device->Play(&info, &format, sound);
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.volume);
        m_device->SetVolume(sound, c.volume);
        std::vector<int16_t> out = Render(16, 8192);
        EXPECT_NEAR(AudioRms(out.data(), 8192, 2, 1, 1.0 / 32768), c.rms, c.rms * 0.15 + 0.001);
    }
    m_device->ReleaseSound(sound);
}

// A buffer that never got a channel must not steer whatever plays in channel slot 0.
TEST_F(SndDeviceMix, ABufferWithoutAChannelTouchesNoOtherSound) {
    WAVEFORMATEX format = PcmFormat(16);
    std::vector<uint8_t> data = Sine(440, 16);
    SndDeviceSound* playing = m_device->CreateSound(SND_FLAG_LOOPING, &format, uint32_t(data.size()), data.data());
    SndDeviceSound* idle = m_device->CreateSound(0, &format, uint32_t(data.size()), data.data());
    SndPlayInfo info = Info(SND_FLAG_LOOPING, 0);
    m_device->Play(&info, &format, playing);
    m_device->SetVolume(idle, -10000);
    m_device->SetPan(idle, 1.0f);
    m_device->StopLooping(idle);
    EXPECT_EQ(m_device->IsPlaying(idle), 0);
    uint32_t position = 0;
    EXPECT_EQ(m_device->GetPlayPosition(idle, &position), 0);
    std::vector<int16_t> out = Render(16, 8192);
    EXPECT_NEAR(AudioRms(out.data(), 8192, 2, 0, 1.0 / 32768), 0.25, 0.04);
    m_device->ReleaseSound(idle);
    m_device->ReleaseSound(playing);
}

// A stream is made without data, refilled through Lock/Unlock while it loops, and after
// StopLooping plays to its end and stops.
TEST_F(SndDeviceMix, StreamRefillsAndRunsOut) {
    WAVEFORMATEX format = PcmFormat(16);
    const uint32_t bytes = RATE / 4 * 2;  // a quarter-second ring
    SndDeviceSound* stream = m_device->CreateSound(SND_FLAG_STREAMING, &format, bytes, nullptr);
    ASSERT_NE(stream, nullptr);
    std::vector<uint8_t> tone = Sine(660, 16);
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    ASSERT_EQ(m_device->Lock(stream, 0, bytes, &part1, &bytes1, &part2, &bytes2), 1);
    ASSERT_EQ(bytes1 + bytes2, bytes);
    memcpy(part1, tone.data(), bytes1);
    if (part2) memcpy(part2, tone.data() + bytes1, bytes2);
    m_device->Unlock(stream, part1, bytes1, part2, bytes2, bytes);
    SndPlayInfo info = Info(SND_FLAG_STREAMING, 0);
    m_device->Play(&info, &format, stream);
    std::vector<int16_t> out = Render(24, 8192);  // beyond one ring: it loops
    EXPECT_EQ(m_device->IsPlaying(stream), 1);
    EXPECT_GT(AudioRms(out.data(), 8192, 2, 0, 1.0 / 32768), 0.1);
    m_device->StopLooping(stream);
    Render(24, 1024);
    EXPECT_EQ(m_device->IsPlaying(stream), 0);
    m_device->ReleaseSound(stream);
}

// Duplicates share the library sound and play on channels of their own; the sample lives
// until the last of them is released.
TEST_F(SndDeviceMix, DuplicatesPlayTheSameSampleIndependently) {
    WAVEFORMATEX format = PcmFormat(16);
    std::vector<uint8_t> data = Sine(440, 16);
    SndDeviceSound* first = m_device->CreateSound(SND_FLAG_LOOPING, &format, uint32_t(data.size()), data.data());
    SndDeviceSound* second = m_device->DuplicateSound(first);
    ASSERT_NE(second, first);
    SndPlayInfo info = Info(SND_FLAG_LOOPING, 0);
    m_device->Play(&info, &format, second);
    m_device->ReleaseSound(first);
    std::vector<int16_t> out = Render(16, 8192);
    EXPECT_NEAR(AudioPeakFrequency(out.data(), 8192, 2, 0, RATE), 440.0, 6.0);
    EXPECT_EQ(m_device->IsPlaying(second), 1);
    m_device->ReleaseSound(second);
}

TEST_F(SndDeviceMix, NamesAndCountsComeFromTheLibrary) {
    EXPECT_LT(strlen(m_device->GetDeviceName()), 48u);
    EXPECT_STREQ(m_device->GetVendorName(), "Unknown Vendor");
    EXPECT_GT(m_device->GetChannelCount2d(), 0);
    EXPECT_EQ(m_device->HasDeviceError(), 0);
}

TEST(SndMixOpenMode, FollowsThePlayFlags) {
    struct Case {
        uint32_t flags;
        uint32_t mode;
    };
    const Case CASES[] = {
        {0, 0x1849},                                          // 2-D, plays once
        {SND_FLAG_LOOPING, 0x184A},
        {SND_FLAG_STREAMING, 0x184A},
        {SND_FLAG_TIMEOUT, 0x184A},
        {SND_FLAG_3D | SND_FLAG_LOOPING, 0x81852},            // 3-D, world-relative
        {SND_FLAG_3D | SND_FLAG_PAN | SND_FLAG_FREQUENCY, 0x81851},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(SndMixOpenMode(c.flags), c.mode);
    }
}

// The device's name is that of the driver that reports the primary driver's exact caps; its
// EAX level is capped by the limit, while the report names the kind the driver has.
TEST(SndMixMatchPrimary, FindsTheDeviceBehindThePrimaryDriver) {
    const SndMixDriver listed[] = {
        {"Primary Sound Driver", 0x400, 100, 200000, 5},
        {"Other Card", 0x400, 100, 200000, 2},   // another speaker mode
        {"Real Card", 0x400, 100, 200000, 5},
        {"Twin Card", 0x400, 100, 200000, 5},    // the first match wins
    };
    char name[48] = "unchanged";
    int kind = -1, level = -1;
    ASSERT_TRUE(SndMixMatchPrimary(listed, 4, 3, name, &kind, &level));
    EXPECT_STREQ(name, "Real Card");
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(level, 3);
    EXPECT_STREQ(SndMixEaxKindName(kind), "EAX 4");

    // Before the primary is listed, a driver matches the stereo reference with no caps.
    const SndMixDriver plain[] = {{"Plain", 0, 0, 0, 2}, {"Primary Sound Driver", 0x100, 1, 2, 5}};
    ASSERT_TRUE(SndMixMatchPrimary(plain, 2, 3, name, &kind, &level));
    EXPECT_STREQ(name, "Plain");
    EXPECT_EQ(level, 0);

    const SndMixDriver alone[] = {{"Primary Sound Driver", 0x200, 1, 2, 5}, {"Else", 0x200, 1, 2, 6}};
    strcpy(name, "unchanged");
    EXPECT_FALSE(SndMixMatchPrimary(alone, 2, 3, name, &kind, &level));
    EXPECT_STREQ(name, "unchanged");

    // A driver name of 47 characters or more is cut to 47.
    SndMixDriver longName[] = {{"", 0, 0, 0, 2}};
    memset(longName[0].name, 'x', 100);
    ASSERT_TRUE(SndMixMatchPrimary(longName, 1, 3, name, &kind, &level));
    EXPECT_EQ(strlen(name), 47u);
}
