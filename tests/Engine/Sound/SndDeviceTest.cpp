/*
 * Checks the null and mute sound devices through the CSndDevice interface, with no audio hardware.
 * The null device must refuse work and leave out-parameters untouched, while the mute device keeps
 * real records of sounds and moves their play positions by time. Position tests follow one path:
 * CSndClock fakes the process clock and runs SndUpdate, SetListener then steps the playing sounds,
 * and GetPlayPosition and IsPlaying show the result. The mute device is shared by the tests, so
 * each one releases its sounds and compares live counts with the count it started from.
 */
#include "Engine/Sound/SndDevice.h"

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Engine/Sound/SndReverb.h"

#include "Base/Rtl/TimeTestHooks.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Derives the block and byte rates from the other fields, so the block size must be set before the
// byte rate that multiplies it. For example 22,050 Hz, mono, 16 bits gives 2 bytes a block and
// 44,100 bytes a second.
WAVEFORMATEX Format(uint32_t rate, uint16_t channels, uint16_t bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = 1;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = uint16_t(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// A format whose byte rate is given directly (the mute device reads only that).
WAVEFORMATEX ByteRate(uint32_t bytesPerSecond) {
    WAVEFORMATEX f = Format(bytesPerSecond / 2, 1, 16);
    // Halving an odd rate loses a byte: 4,001 gives 2,000 Hz and so 4,000 bytes a second. Writing
    // the field again keeps the exact value asked for.
    f.nAvgBytesPerSec = bytesPerSecond;
    return f;
}

// Runs one sound update `ms` after the previous one, on the faked process clock.
class CSndClock {
public:
    // The first update on the faked clock sets the base that the next Advance is measured from.
    // Make the clock before creating a sound, so the jump from the earlier time to the faked one
    // falls before the sound exists.
    CSndClock() {
        TimeTestSetProcessMs(true, m_now);
        SndUpdate();
    }
    // Hands the process clock back, so a faked time does not leak into later tests, even when an
    // ASSERT leaves the test early.
    ~CSndClock() { TimeTestSetProcessMs(false, 0); }
    void Advance(uint32_t ms) {
        m_now += ms;
        TimeTestSetProcessMs(true, m_now);
        SndUpdate();
    }

private:
    uint32_t m_now = 100000;
};

// One fixed listener serves all the calls: the tests need SetListener for the step it gives the
// mute sounds, not for where the listener stands.
const float ORIGIN[3] = {0, 0, 0};
const float FRONT[3] = {0, 1, 0};

SndPlayInfo PlayInfo(uint32_t flags, int32_t volume) {
    SndPlayInfo info{};
    info.flags = flags;
    info.volume = volume;
    // The zeroed struct would leave a ratio of 0; 1 means the sound's own rate.
    info.frequencyRatio = 1;
    return info;
}

}  // namespace

TEST(SndNullDevice, DoesNothingAndReturnsZero) {
    CSndDevice* device = SndNullDevice();
    WAVEFORMATEX format = Format(22050, 1, 16);
    EXPECT_EQ(device->CreateSound(0, &format, 1000, nullptr), nullptr);
    EXPECT_STREQ(device->GetDeviceName(), "Unknown Device");
    EXPECT_STREQ(device->GetVendorName(), "Unknown Vendor");
    // The out-parameters start with recognisable values, so a device that wrote even a zero would
    // be caught.
    uint32_t position = 1234;
    EXPECT_EQ(device->GetPlayPosition(nullptr, &position), 0);
    EXPECT_EQ(position, 1234u);  // out-parameters are left alone
    void* part = &position;
    EXPECT_EQ(device->Lock(nullptr, 0, 16, &part, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(part, &position);
    EXPECT_EQ(device->Initialize(), 0);
}

// Positions move by the update's elapsed time times the byte rate; a one-shot rests on its
// last byte when it ends, a loop wraps.
TEST(SndMuteDevice, PlayPositionFollowsTheSoundClock) {
    struct Case {
        uint32_t flags;
        uint32_t updates;
        uint32_t wantPosition;
        int wantPlaying;
    };
    // At 4,000 bytes a second each 200 ms update moves 800 bytes through a 1,000 byte buffer. Two
    // updates make 1,600: the one-shot stops at 999, and the loop goes on at 600.
    const Case CASES[] = {
        {0, 1, 800, 1},
        {0, 2, 999, 0},
        {SND_FLAG_LOOPING, 2, 600, 1},        // 1,600 mod 1,000
        {SND_FLAG_TIMEOUT, 2, 600, 1},        // a time-out counts as looping
        {SND_FLAG_STREAMING, 3, 400, 1},      // 2,400 mod 1,000
    };
    CSndDevice* device = SndMuteDevice();
    ASSERT_EQ(device->Initialize(), 1);
    WAVEFORMATEX format = ByteRate(4000);
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.flags);
        SCOPED_TRACE(c.updates);
        CSndClock clock;
        SndDeviceSound* sound = device->CreateSound(c.flags, &format, 1000, nullptr);
        ASSERT_NE(sound, nullptr);
        // Creating a sound does not start it; it stays idle until Play.
        EXPECT_EQ(device->IsPlaying(sound), 0);
        SndPlayInfo info = PlayInfo(c.flags, 0);
        device->Play(&info, &format, sound);
        for (uint32_t i = 0; i < c.updates; ++i) {
            clock.Advance(200);
            // Advance only sets the elapsed time; the sounds take their step here, so the two
            // calls come in pairs and in this order.
            device->SetListener(ORIGIN, FRONT);
        }
        uint32_t position = 0;
        EXPECT_EQ(device->GetPlayPosition(sound, &position), 1);
        EXPECT_EQ(position, c.wantPosition);
        EXPECT_EQ(device->IsPlaying(sound), c.wantPlaying);
        device->ReleaseSound(sound);
    }
    device->Shutdown();
}

TEST(SndMuteDevice, StopLoopingLetsAStreamRunOut) {
    CSndDevice* device = SndMuteDevice();
    WAVEFORMATEX format = ByteRate(4000);
    CSndClock clock;
    SndDeviceSound* sound = device->CreateSound(SND_FLAG_STREAMING, &format, 1000, nullptr);
    SndPlayInfo info = PlayInfo(SND_FLAG_STREAMING, 0);
    device->Play(&info, &format, sound);
    // The stream is not cut off: it plays to the end of its buffer without wrapping. 800 of 1,000
    // bytes are played after the first update, and the second passes the end.
    device->StopLooping(sound);
    clock.Advance(200);
    device->SetListener(ORIGIN, FRONT);
    EXPECT_EQ(device->IsPlaying(sound), 1);
    clock.Advance(200);
    device->SetListener(ORIGIN, FRONT);
    EXPECT_EQ(device->IsPlaying(sound), 0);
    device->ReleaseSound(sound);
}

// A stall of seconds counts as 200 ms.
TEST(SndMuteDevice, ALongStallMovesAtMostTwoHundredMilliseconds) {
    CSndDevice* device = SndMuteDevice();
    WAVEFORMATEX format = ByteRate(4000);
    CSndClock clock;
    // The buffer is large enough that neither an end nor a wrap can hide the limit: a full 5,000
    // ms would move 20,000 bytes, the limited 200 ms moves 800.
    SndDeviceSound* sound = device->CreateSound(0, &format, 100000, nullptr);
    SndPlayInfo info = PlayInfo(0, 0);
    device->Play(&info, &format, sound);
    clock.Advance(5000);
    device->SetListener(ORIGIN, FRONT);
    uint32_t position = 0;
    device->GetPlayPosition(sound, &position);
    EXPECT_EQ(position, 800u);
    device->ReleaseSound(sound);
}

// An empty buffer must neither divide by zero nor rest on byte -1.
TEST(SndMuteDevice, EmptyBuffersEndCleanly) {
    CSndDevice* device = SndMuteDevice();
    WAVEFORMATEX format = ByteRate(4000);
    CSndClock clock;
    SndDeviceSound* once = device->CreateSound(0, &format, 0, nullptr);
    SndDeviceSound* loop = device->CreateSound(SND_FLAG_LOOPING, &format, 0, nullptr);
    SndPlayInfo info = PlayInfo(0, 0);
    device->Play(&info, &format, once);
    device->Play(&info, &format, loop);
    clock.Advance(100);
    device->SetListener(ORIGIN, FRONT);
    // Starts away from 0, so the first check proves that the device wrote the position.
    uint32_t position = 7;
    device->GetPlayPosition(once, &position);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(device->IsPlaying(once), 0);
    device->GetPlayPosition(loop, &position);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(device->IsPlaying(loop), 0);
    device->ReleaseSound(once);
    device->ReleaseSound(loop);
}

TEST(SndMuteDevice, DuplicatesShareOneRecordUntilTheLastRelease) {
    CSndDevice* device = SndMuteDevice();
    WAVEFORMATEX format = ByteRate(4000);
    // Counts are compared with this value, since the live list belongs to the device and not to
    // the test.
    uint32_t before = SndMuteLiveSoundCount();
    SndDeviceSound* sound = device->CreateSound(0, &format, 1000, nullptr);
    SndDeviceSound* copy = device->DuplicateSound(sound);
    EXPECT_EQ(copy, sound);
    SndPlayInfo info = PlayInfo(0, 0);
    device->Play(&info, &format, copy);
    // Gives up one of two references. The record must stay live and playing for the copy, which is
    // the same pointer; only the second release frees it.
    device->ReleaseSound(sound);
    EXPECT_EQ(SndMuteLiveSoundCount(), before + 1);
    EXPECT_EQ(device->IsPlaying(copy), 1);
    device->ReleaseSound(copy);
    EXPECT_EQ(SndMuteLiveSoundCount(), before);
}

TEST(SndMuteDevice, LockHandsOutOneScratchRegion) {
    CSndDevice* device = SndMuteDevice();
    WAVEFORMATEX format = ByteRate(4000);
    SndDeviceSound* sound = device->CreateSound(SND_FLAG_STREAMING, &format, 8000000, nullptr);
    void* part1 = nullptr;
    // The second part starts non-null with 99 bytes, so the checks below prove that Lock clears
    // both. The region comes in one piece, whatever the offset.
    void* part2 = &format;
    uint32_t bytes1 = 0, bytes2 = 99;
    ASSERT_EQ(device->Lock(sound, 123, 6000000, &part1, &bytes1, &part2, &bytes2), 1);
    EXPECT_NE(part1, nullptr);
    EXPECT_EQ(bytes1, 6000000u);
    EXPECT_EQ(part2, nullptr);
    EXPECT_EQ(bytes2, 0u);
    static_cast<uint8_t*>(part1)[6000000 - 1] = 1;  // the whole region is writable
    device->Unlock(sound, part1, bytes1, part2, bytes2, bytes1);
    // Unlocked, the next lock is allowed again.
    ASSERT_EQ(device->Lock(sound, 0, 16, &part1, nullptr, nullptr, nullptr), 1);
    device->Unlock(sound, part1, 16, nullptr, 0, 16);
    device->ReleaseSound(sound);
}

TEST(SndMuteDeviceDeathTest, MisuseIsFatal) {
    CSndDevice* device = SndMuteDevice();
    WAVEFORMATEX format = ByteRate(4000);
    // The statement runs in a child process, so the held lock and the unreleased sound do not
    // reach the tests that follow. The expected text is the failed assertion's condition: first a
    // second Lock while one is held, then an Unlock with none held.
    EXPECT_DEATH(
        {
            SndDeviceSound* sound = device->CreateSound(0, &format, 100, nullptr);
            void* part = nullptr;
            device->Lock(sound, 0, 10, &part, nullptr, nullptr, nullptr);
            device->Lock(sound, 0, 10, &part, nullptr, nullptr, nullptr);
        },
        "!s_bufferLocked");
    EXPECT_DEATH(
        {
            SndDeviceSound* sound = device->CreateSound(0, &format, 100, nullptr);
            device->Unlock(sound, nullptr, 0, nullptr, 0, 0);
        },
        "s_bufferLocked");
}

TEST(SndMuteDevice, LogRecordsWhatTheLayersAboveAsked) {
    CSndDevice* device = SndMuteDevice();
    // Recording must be on before CreateSound, or the first expected line would be missing.
    SndMuteLogEnable(true);
    WAVEFORMATEX format = Format(22050, 1, 16);
    SndDeviceSound* sound = device->CreateSound(0x410, &format, 1000, nullptr);
    // The id is asked for, not assumed, so the expected lines do not depend on how many sounds
    // were made before. The duplicate logs under the same id.
    uint32_t id = SndMuteSoundId(sound);
    SndDeviceSound* copy = device->DuplicateSound(sound);
    SndPlayInfo info = PlayInfo(0x410, -193);
    device->Play(&info, &format, copy);
    device->SetVolume(copy, -300);
    device->SetPan(copy, -0.5f);
    device->SetFrequency(copy, 11025);
    const float where[3] = {1, 2, 3};
    device->SetPosition3d(copy, where);
    SndSoundEnvProps env;
    SndInitSoundEnv(&env);
    env.occlusion = -500;
    device->SetSoundEnvironment(copy, &env);
    device->Set3dSettings(1.5f, 0.3f, 40, 480);
    device->IsPlaying(copy);  // queries are not recorded
    device->ReleaseSound(copy);
    device->ReleaseSound(sound);
    std::vector<std::string> want = {
        "CreateSound #" + std::to_string(id) + " flags=0x00000410 bytes=1000 rate=22050 channels=1 bits=16",
        "DuplicateSound #" + std::to_string(id),
        "Play #" + std::to_string(id) + " flags=0x00000410 volume=-193",
        "SetVolume #" + std::to_string(id) + " -300",
        "SetPan #" + std::to_string(id) + " -0.50",
        "SetFrequency #" + std::to_string(id) + " 11025",
        "SetPosition3d #" + std::to_string(id) + " 1.0 2.0 3.0",
        "SetSoundEnvironment #" + std::to_string(id) + " occlusion=-500",
        "Set3dSettings 1.50 0.30 40.0 480.0",
        "ReleaseSound #" + std::to_string(id),
        "ReleaseSound #" + std::to_string(id) + ", freed",
    };
    // Compares the whole list, so order matters and an extra line, such as one for IsPlaying,
    // would fail. Only the last release adds "freed".
    EXPECT_EQ(SndMuteLogTake(), want);
    SndMuteLogEnable(false);
}

// The decode thread makes and drops buffers while the interactive thread's update walks the
// live list: the list is guarded (TSan checks this test).
TEST(SndMuteDevice, LiveListSurvivesTwoThreads) {
    CSndDevice* device = SndMuteDevice();
    WAVEFORMATEX format = ByteRate(4000);
    uint32_t before = SndMuteLiveSoundCount();
    std::thread decoder([&] {
        for (int i = 0; i < 2000; ++i) {
            SndDeviceSound* sound = device->CreateSound(SND_FLAG_STREAMING, &format, 1000, nullptr);
            void* part = nullptr;
            uint32_t bytes = 0;
            // Only this thread locks, because the device allows one lock at a time and a second
            // would be fatal.
            device->Lock(sound, 0, 256, &part, &bytes, nullptr, nullptr);
            device->Unlock(sound, part, bytes, nullptr, 0, bytes);
            device->ReleaseSound(sound);
        }
    });
    SndDeviceSound* mine = device->CreateSound(SND_FLAG_LOOPING, &format, 1000, nullptr);
    SndPlayInfo info = PlayInfo(SND_FLAG_LOOPING, 0);
    device->Play(&info, &format, mine);
    for (int i = 0; i < 2000; ++i) {
        device->SetListener(ORIGIN, FRONT);
        // The position is read but not checked, as no clock is faked here; the call is there to
        // run beside the decoder.
        uint32_t position = 0;
        device->GetPlayPosition(mine, &position);
    }
    // The thread uses this function's locals by reference, and the final count is settled only
    // once it has ended.
    decoder.join();
    device->ReleaseSound(mine);
    EXPECT_EQ(SndMuteLiveSoundCount(), before);
}
