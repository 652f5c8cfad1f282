#include "Engine/Sound/SndDecode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "SndPlayTestSupport.h"
#include "support/TempDir.h"

namespace {

// A file opened and locked as the cache does, for tasks that read it.
struct LockedFile {
    LockedFile(const CTempDir& temp, const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(temp.Path(name), std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
        file = FileOpen(temp.Path16(name).c_str(), FILE_OPEN_READ, nullptr);
        data = FileLockData(file, &size);
    }
    ~LockedFile() {
        FileUnlockData(file, data);
        HandleClose(HandleOf(file));
    }
    HFile file;
    const void* data;
    uint32_t size = 0;
};

// Starts a device sound as the playing side does.
void SndInfoPlay(SndDeviceSound* sound, const WAVEFORMATEX* format) {
    SndPlayInfo info = {};
    info.flags = SND_FLAG_STREAMING;
    SndMuteDevice()->Play(&info, format, sound);
}

class SndDecode : public testing::Test {
protected:
    void SetUp() override { SndTestStart(); }
    void TearDown() override { SndTestStop(); }

    // Waits for the task's result and polls it once.
    int Finish(HDecodeTask* task, SndDeviceSound** sound, uint32_t* bytes, WAVEFORMATEX* format) {
        EXPECT_TRUE(SndDecodeTestWaitResults(++m_results, 60000));
        return SndDecodePoll(task, sound, bytes, format);
    }

    uint32_t m_results = SndDecodeTestResultCount();
    uint32_t m_finished = SndDecodeTestFinishedCount();
    CTempDir m_temp;
};

// 22050 Hz mono: 576 samples, 1152 bytes a frame.
constexpr uint32_t FRAME = 1152;

TEST_F(SndDecode, WholeFileBecomesOneDeviceSound) {
    LockedFile f(m_temp, "a.mp3", SndTestMp3(1, 22050, 20));
    HDecodeTask task = SndDecodeStartFile(f.file, f.data, f.size, 0x10);
    SndDeviceSound* sound;
    uint32_t bytes;
    WAVEFORMATEX format;
    ASSERT_EQ(Finish(&task, &sound, &bytes, &format), 1);
    EXPECT_EQ(task, nullptr);  // a whole-file task's handle is closed by the poll that ends it
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(bytes, 20 * FRAME);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.nChannels, 1u);
    SndMuteDevice()->ReleaseSound(sound);
    ASSERT_TRUE(SndDecodeTestWaitFinished(m_finished + 1, 60000));
    SndTestUpdate(200);  // the sweep lets the task go with its reference
    EXPECT_EQ(SndTestLog(), (std::vector<std::string>{
                                    "CreateSound #1 flags=0x00000010 bytes=23040 rate=22050 channels=1 bits=16",
                                    "AddRefSound #1",
                                    "ReleaseSound #1",
                                    "ReleaseSound #1, freed",
                                }));
}

struct TrimCase {
    uint32_t head, tail, bytes;  // bytes after trimming 10 frames (11520 bytes)
};
constexpr TrimCase TRIM_CASES[] = {
    {1152, 0, 11520 - 2304},  // sample values, two bytes each
    {0, 100, 11520 - 200},
    {6000, 0, 0},       // more than the file holds: nothing left, no sound
    {100, 0xFFFFFFFF, 0},  // a tail past the end leaves nothing either
    {0, 0, 11520},
};

TEST_F(SndDecode, TrimHeaderCutsClampedToTheOutput) {
    for (const TrimCase& c : TRIM_CASES) {
        SCOPED_TRACE(std::to_string(c.head) + " " + std::to_string(c.tail));
        LockedFile f(m_temp, "t" + std::to_string(&c - TRIM_CASES) + ".mp3", SndTestTrimmed(c.head, c.tail, SndTestMp3(1, 22050, 10)));
        HDecodeTask task = SndDecodeStartFile(f.file, f.data, f.size, 0);
        SndDeviceSound* sound;
        uint32_t bytes;
        WAVEFORMATEX format;
        ASSERT_EQ(Finish(&task, &sound, &bytes, &format), 1);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(sound != nullptr, c.bytes != 0);
        if (sound) SndMuteDevice()->ReleaseSound(sound);
        SndTestUpdate(200);
    }
}

TEST_F(SndDecode, DataThatDoesNotOpenEndsWithoutSound) {
    LockedFile f(m_temp, "bad.mp3", std::vector<uint8_t>(64, 0x55));
    HDecodeTask task = SndDecodeStartFile(f.file, f.data, f.size, 0);
    SndDeviceSound* sound;
    uint32_t bytes;
    WAVEFORMATEX format;
    ASSERT_EQ(Finish(&task, &sound, &bytes, &format), 1);
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(task, nullptr);
    SndTestUpdate(200);
    EXPECT_TRUE(SndTestLog().empty());
}

TEST_F(SndDecode, ClosedTaskFinishesAndTheSweepReleasesItsSound) {
    LockedFile f(m_temp, "a.mp3", SndTestMp3(1, 22050, 40));
    HDecodeTask task = SndDecodeStartFile(f.file, f.data, f.size, 0);
    HandleClose(HandleOf(task));
    ASSERT_TRUE(SndDecodeTestWaitFinished(m_finished + 1, 60000));
    EXPECT_EQ(SndMuteLiveSoundCount(), 1u);
    SndTestUpdate(200);
    EXPECT_EQ(SndMuteLiveSoundCount(), 0u);
}

TEST_F(SndDecode, StreamStartsWithItsBufferFilledAndSilenceAfterTheData) {
    // 2 frames of data in a buffer of 152 frames: the rest is silence.
    LockedFile f(m_temp, "s.mp3", SndTestMp3(1, 22050, 2));
    HDecodeTask task = SndDecodeStartFile(f.file, f.data, f.size, SND_FLAG_STREAMING);
    SndDeviceSound* sound;
    uint32_t bytes;
    WAVEFORMATEX format;
    ASSERT_EQ(Finish(&task, &sound, &bytes, &format), 1);
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(task, nullptr);  // the stream goes on until its owner lets it go
    EXPECT_EQ(bytes, 152 * FRAME);
    std::vector<std::string> log = SndTestLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "CreateSound #1 flags=0x40000000 bytes=175104 rate=22050 channels=1 bits=16");
    EXPECT_EQ(log[1], "Lock #1 bytes=175104");
    EXPECT_EQ(log[2], "Unlock #1 written=175104");
    HandleClose(HandleOf(task));
    SndMuteDevice()->ReleaseSound(sound);
}

TEST_F(SndDecode, ShortStreamPlaysOutOnceItsBufferIsRewritten) {
    // 2 frames of data in a ring of 175104 bytes (44100 bytes a second), not looping.
    LockedFile f(m_temp, "s.mp3", SndTestMp3(1, 22050, 2));
    HDecodeTask task = SndDecodeStartFile(f.file, f.data, f.size, SND_FLAG_STREAMING);
    SndDeviceSound* sound;
    uint32_t bytes;
    WAVEFORMATEX format;
    ASSERT_EQ(Finish(&task, &sound, &bytes, &format), 1);
    SndInfoPlay(sound, &format);
    SndTestLog();
    auto advance = [](uint32_t ms) {
        g_sndTest.elapsed = ms;  // the mute device moves its play cursor by the elapsed time
        static const float ORIGIN[3] = {0, 0, 0};
        SndMuteDevice()->SetListener(ORIGIN, ORIGIN);
    };
    advance(3945);  // cursor at 173974: the fill writes silence up to 172800
    ASSERT_TRUE(SndDecodeTestWaitPasses(SndDecodeTestPassCount() + 2, 60000));
    EXPECT_EQ(SndTestLog(), (std::vector<std::string>{"Lock #1 bytes=172800", "Unlock #1 written=172800"}));
    advance(94);  // cursor wrapped to 3015: this fill reaches the ring's end
    ASSERT_TRUE(SndDecodeTestWaitFinished(m_finished + 1, 60000));
    EXPECT_EQ(SndTestLog(), (std::vector<std::string>{"Lock #1 bytes=4608", "Unlock #1 written=4608", "StopLooping #1"}));
    HandleClose(HandleOf(task));
    SndMuteDevice()->ReleaseSound(sound);
}

TEST_F(SndDecode, ZeroMsFadeIsSilentAtOnce) {
    WAVEFORMATEX format = {1, 1, 22050, 44100, 2, 16, 0};
    SndDeviceSound* sound = SndMuteDevice()->CreateSound(0, &format, 1000, nullptr);
    SndStartFade(sound, 0, -500);
    SndMuteDevice()->ReleaseSound(sound);  // the fade holds its own reference
    ASSERT_TRUE(SndDecodeTestWaitFinished(++m_finished, 60000));
    SndTestUpdate(200);
    EXPECT_EQ(SndTestLog(), (std::vector<std::string>{
                                    "CreateSound #1 flags=0x00000000 bytes=1000 rate=22050 channels=1 bits=16",
                                    "AddRefSound #1",
                                    "ReleaseSound #1",
                                    "SetVolume #1 -10000",
                                    "ReleaseSound #1, freed",
                                }));
}

TEST(SndDecodeTrim, ReadsTheHeaderOnlyWhenWhole) {
    uint32_t head, tail;
    std::vector<uint8_t> trimmed = SndTestTrimmed(1152, 7, {});
    EXPECT_TRUE(SndDecodeReadTrim(trimmed.data(), 11, &head, &tail));
    EXPECT_EQ(head, 1152u);
    EXPECT_EQ(tail, 7u);
    EXPECT_FALSE(SndDecodeReadTrim(trimmed.data(), 10, &head, &tail));  // too short to hold one
    trimmed[2] = 'Q';
    EXPECT_FALSE(SndDecodeReadTrim(trimmed.data(), 11, &head, &tail));
}

}  // namespace
