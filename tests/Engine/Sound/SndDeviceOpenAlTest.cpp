#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndDeviceOpenAlTestHooks.h"

#include "Engine/Sound/Snd.h"

#include <gtest/gtest.h>

#include "support/AudioMeasure.h"
#include "support/LogCapture.h"

#include <AL/al.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t RATE = 44100;

WAVEFORMATEX Format(uint16_t channels, uint16_t bits, uint32_t rate = RATE) {
    WAVEFORMATEX f{};
    f.wFormatTag = 1;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = uint16_t(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.wBitsPerSample = bits;
    return f;
}

SndPlayInfo Info(uint32_t flags, int32_t volume = 0, float pan = 0) {
    SndPlayInfo info{};
    info.flags = flags;
    info.volume = volume;
    info.pan = pan;
    info.frequencyRatio = 1.0f;
    return info;
}

// The device over OpenAL Soft's loopback device: nothing plays until the test renders.
class SndOpenAl : public testing::Test {
protected:
    void SetUp() override {
        SndOpenAlTestUseLoopback(true);
        ASSERT_EQ(m_device->Initialize(), 1);
    }
    void TearDown() override {
        m_device->Shutdown();
        SndOpenAlTestUseLoopback(false);
    }
    std::vector<int16_t> Render(uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_TRUE(SndOpenAlTestRender(out.data(), frames));
        return out;
    }
    // Writes `bytes` bytes of a quiet ramp at `offset` of a streaming sound.
    void Refill(SndDeviceSound* sound, uint32_t offset, uint32_t bytes) {
        void *part1 = nullptr, *part2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        ASSERT_EQ(m_device->Lock(sound, offset, bytes, &part1, &bytes1, &part2, &bytes2), 1);
        memset(part1, 0x10, bytes1);
        if (part2) memset(part2, 0x10, bytes2);
        m_device->Unlock(sound, part1, bytes1, part2, bytes2, bytes);
    }
    CSndDevice* m_device = SndOpenAlDevice();
};

}  // namespace

TEST(SndOpenAlFormat, RefusesWhatOpenAlCannotPlay) {
    struct Case {
        uint16_t channels, bits;
        const char* message;
    };
    const Case CASES[] = {
        {1, 24, "COpenALDevice::CreateSound() failed (unsupported bitrate 24)"},
        {2, 32, "COpenALDevice::CreateSound() failed (unsupported bitrate 32)"},
        {6, 16, "COpenALDevice::CreateSound() failed (unsupported channel count 6)"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.message);
        CLogCapture log;
        WAVEFORMATEX format = Format(c.channels, c.bits);
        uint8_t data[64] = {};
        EXPECT_EQ(SndOpenAlDevice()->CreateSound(0, &format, sizeof(data), data), nullptr);
        EXPECT_EQ(SndOpenAlDevice()->CreateSound(SND_FLAG_STREAMING, &format, 1000, nullptr), nullptr);
        EXPECT_TRUE(log.Contains(c.message));
    }
}

// OpenAL Soft has no "EAXSetDirect": EFX stays unbound, and reverb and occlusion do nothing.
TEST(SndOpenAlStart, WithoutTheEaxEntryEfxStaysUnbound) {
    CLogCapture log;
    SndOpenAlTestUseLoopback(true);
    CSndDevice* device = SndOpenAlDevice();
    ASSERT_EQ(device->Initialize(), 1);
    EXPECT_EQ(device->GetEaxLevel(), 0);
    EXPECT_TRUE(log.Contains("OpenAL: failed to bind EFX function EAXSetDirect"));
    EXPECT_TRUE(log.Contains("OpenAL: EFX not supported on this device"));
    EXPECT_EQ(device->GetChannelCount2d(), 28);
    EXPECT_STRNE(device->GetDeviceName(), "Unknown Device");
    device->Shutdown();
    SndOpenAlTestUseLoopback(false);
}

TEST_F(SndOpenAl, LockSplitsAtTheRingEndAndUnlockQueuesEachPart) {
    WAVEFORMATEX format = Format(1, 16);
    SndDeviceSound* sound = m_device->CreateSound(SND_FLAG_STREAMING, &format, 1000, nullptr);
    ASSERT_NE(sound, nullptr);
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    ASSERT_EQ(m_device->Lock(sound, 900, 300, &part1, &bytes1, &part2, &bytes2), 1);
    EXPECT_EQ(bytes1, 100u);
    EXPECT_EQ(bytes2, 200u);
    EXPECT_EQ(static_cast<uint8_t*>(part1) - static_cast<uint8_t*>(part2), 900);  // part 2 is the ring start
    memset(part1, 0, bytes1);
    memset(part2, 0, bytes2);
    m_device->Unlock(sound, part1, bytes1, part2, bytes2, 250);
    EXPECT_EQ(SndOpenAlTestQueuedBytes(sound), (std::vector<uint32_t>{100, 150}));
    EXPECT_EQ(m_device->GetHardwareVoicesInUse(), 1);
    m_device->ReleaseSound(sound);
    EXPECT_EQ(m_device->GetHardwareVoicesInUse(), 0);
}

// Finished buffers count as consumed when the next refill takes them back; the play position
// is consumed bytes plus the source's offset, within the ring.
TEST_F(SndOpenAl, PlayPositionRunsOnAcrossRefills) {
    WAVEFORMATEX format = Format(1, 16);
    SndDeviceSound* sound = m_device->CreateSound(SND_FLAG_STREAMING, &format, 1000, nullptr);
    ASSERT_NE(sound, nullptr);
    Refill(sound, 0, 500);
    Refill(sound, 500, 500);
    SndPlayInfo info = Info(SND_FLAG_STREAMING);
    m_device->Play(&info, &format, sound);
    uint32_t offset = 0;
    for (int i = 0; i < 5; ++i) {  // each pass plays 250 frames (500 bytes) and refills them
        Render(250);
        Refill(sound, offset, 500);
        offset = (offset + 500) % 1000;
    }
    EXPECT_EQ(SndOpenAlTestConsumed(sound), 2500u);
    Render(150);
    uint32_t position = 0;
    EXPECT_EQ(m_device->GetPlayPosition(sound, &position), 1);
    EXPECT_EQ(position, 800u);
    EXPECT_EQ(m_device->IsPlaying(sound), 1);
    m_device->StopLooping(sound);  // stops at once
    EXPECT_EQ(m_device->IsPlaying(sound), 0);
    m_device->ReleaseSound(sound);
}

// An OpenAL error during a refill (here a part that is not whole frames) is logged and drops
// that refill; the stream goes on.
TEST_F(SndOpenAl, ARefillOpenAlRefusesIsLoggedAndDropped) {
    WAVEFORMATEX format = Format(1, 16);
    SndDeviceSound* sound = m_device->CreateSound(SND_FLAG_STREAMING, &format, 1000, nullptr);
    ASSERT_NE(sound, nullptr);
    CLogCapture log;
    Refill(sound, 900, 251);
    EXPECT_TRUE(log.Contains("alBufferData: result != AL_NO_ERROR, result = 0xa003"));
    EXPECT_TRUE(SndOpenAlTestQueuedBytes(sound).empty());
    Refill(sound, 0, 500);
    EXPECT_EQ(SndOpenAlTestQueuedBytes(sound), (std::vector<uint32_t>{500}));
    m_device->ReleaseSound(sound);
}

// Pan places a non-positional source on an arc of -30..+30 degrees in front of the listener.
TEST_F(SndOpenAl, PanPlacesTheSourceOnAnArc) {
    WAVEFORMATEX format = Format(1, 16);
    std::vector<int16_t> data(1000, 0);
    SndDeviceSound* sound = m_device->CreateSound(0, &format, uint32_t(data.size() * 2), data.data());
    ASSERT_NE(sound, nullptr);
    SndPlayInfo info = Info(SND_FLAG_PAN, 0, 0.0f);
    m_device->Play(&info, &format, sound);
    struct Case {
        float pan, x, z;
    };
    const Case CASES[] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.5f, 0.866025f}, {-1.0f, -0.5f, 0.866025f}};
    ALuint source = SndOpenAlTestSource(sound);
    ASSERT_NE(source, 0u);
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.pan);
        m_device->SetPan(sound, c.pan);
        float x = 9, y = 9, z = 9;
        alGetSource3f(source, AL_POSITION, &x, &y, &z);
        EXPECT_NEAR(x, c.x, 1e-5);
        EXPECT_NEAR(y, 0.0f, 1e-6);
        EXPECT_NEAR(z, c.z, 1e-5);
    }
    ALint relative = 0;
    alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(relative, AL_TRUE);
    m_device->ReleaseSound(sound);
}

// A quarter second of 1 kHz plays for its length at the level its volume asks, on its own
// and through a duplicate 6 dB quieter.
TEST_F(SndOpenAl, RendersAStaticSoundAtItsLevelForItsLength) {
    constexpr uint32_t FRAMES = RATE / 4;
    std::vector<int16_t> tone(FRAMES);
    for (uint32_t i = 0; i < FRAMES; ++i) tone[i] = int16_t(16000 * std::sin(2 * M_PI * 1000.0 * i / RATE));
    WAVEFORMATEX format = Format(1, 16);
    SndDeviceSound* sound = m_device->CreateSound(0, &format, FRAMES * 2, tone.data());
    ASSERT_NE(sound, nullptr);

    auto measure = [&](SndDeviceSound* s, int32_t volume, double* rms, uint32_t* length) {
        SndPlayInfo info = Info(0, volume);
        m_device->Play(&info, &format, s);
        std::vector<int16_t> out = Render(FRAMES * 2);
        EXPECT_NEAR(AudioPeakFrequency(out.data() + 2048, 8192, 2, 0, RATE), 1000.0, 5.0);
        *rms = AudioRms(out.data() + 2048, FRAMES - 4096, 2, 0);
        *length = 0;
        for (uint32_t f = 0; f < FRAMES * 2; ++f)
            if (std::abs(out[f * 2]) > 200 || std::abs(out[f * 2 + 1]) > 200) *length = f + 1;
        EXPECT_EQ(m_device->IsPlaying(s), 0);
    };
    double loud = 0, quiet = 0;
    uint32_t loudLength = 0, quietLength = 0;
    measure(sound, 0, &loud, &loudLength);
    SndDeviceSound* copy = m_device->DuplicateSound(sound);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(m_device->GetHardwareVoicesInUse(), 2);
    m_device->ReleaseSound(sound);  // the duplicate keeps the sample
    measure(copy, -600, &quiet, &quietLength);
    m_device->ReleaseSound(copy);

    // A centred mono source reaches each side at about 0.7 of its level.
    EXPECT_GT(loud, 16000 / std::sqrt(2.0) * 0.5);
    EXPECT_LT(loud, 16000 / std::sqrt(2.0) * 1.1);
    EXPECT_NEAR(quiet / loud, std::pow(10.0, -600 / 2000.0), 0.02);
    EXPECT_NEAR(double(loudLength), FRAMES, 64);
    EXPECT_NEAR(double(quietLength), FRAMES, 64);
}

// The OpenAL setting starts this device; its reverb setting reaches the device, which has no
// EFX to send it to.
TEST(SndOpenAlStart, TheOpenAlSettingStartsTheDevice) {
    SndOpenAlTestUseLoopback(true);
    SndSetDevice(SND_DEVICE_OPENAL);
    SndInitialize(1);
    EXPECT_EQ(SndGetDevice(), SndOpenAlDevice());
    EXPECT_STREQ(SndGetDeviceLabel(), "OpenAL");
    SndUpdate();
    EXPECT_EQ(SndGetDevice(), SndOpenAlDevice());  // no device error
    SndShutdown();
    EXPECT_TRUE(SndIsNullDevice());
    SndSetDevice(SND_DEVICE_DEFAULT);
    SndOpenAlTestUseLoopback(false);
}
