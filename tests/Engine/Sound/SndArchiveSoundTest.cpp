// A sound the game names by its archive file id, end to end: the MP3 file (made by lame at
// test time) is read from the data archive by the cache, decoded by the client's own
// decoder on the decode thread, and played by the mixing-library device, whose OpenAL
// output renders into OpenAL Soft's loopback device: the test hears what a sound card
// would be given.
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Mixer/MixerTestHooks.h"
#include "support/AudioMeasure.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

constexpr uint32_t RATE = 44100;
constexpr uint32_t SOUND_FILE_ID = 0x51A7;
int s_window;

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// Two seconds of a 440 Hz sine at half of full scale, 16-bit mono.
std::string SineWav() {
    std::string data;
    for (uint32_t i = 0; i < 2 * RATE; ++i) {
        int16_t s = int16_t(std::lround(0.5 * 32767 * std::sin(2 * M_PI * 440.0 * i / RATE)));
        PutLe(data, uint16_t(s), 2);
    }
    std::string wav = "RIFF";
    PutLe(wav, uint32_t(36 + data.size()), 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // PCM
    PutLe(wav, 1, 2);  // mono
    PutLe(wav, RATE, 4);
    PutLe(wav, RATE * 2, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, uint32_t(data.size()), 4);
    return wav + data;
}

std::vector<uint8_t> EncodeMp3(const CTempDir& dir) {
    std::ofstream(dir.Path("tone.wav"), std::ios::binary) << SineWav();
    std::string err;
    if (RunProgram({"lame", "--quiet", "-t", "-b", "128", "-m", "m", dir.Path("tone.wav"), dir.Path("tone.mp3")}, &err,
                   STDERR_FILENO) != 0) {
        ADD_FAILURE() << "lame failed: " << err;
        return {};
    }
    std::ifstream in(dir.Path("tone.mp3"), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(SndArchiveSound, AnArchiveMp3PlaysThroughTheMixingLibraryDevice) {
    CTempDir temp;
    std::vector<uint8_t> mp3 = EncodeMp3(temp);
    ASSERT_FALSE(mp3.empty());

    uint32_t error = 0;
    HArchive archive = ArchiveOpen(temp.Path16("Sound.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(archive, nullptr) << error;
    HFile file = FileOpenInArchive(archive, SOUND_FILE_ID, 0, FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr) << error;
    FileWrite(file, mp3.data(), uint32_t(mp3.size()));
    HandleClose(HandleOf(file));
    ArchiveSetDefault(archive);
    char16_t name[3];
    MakeArchiveFilePath(SOUND_FILE_ID, name);

    MixTestSetOpenALLoopback(true);
    SndSetWindow(&s_window);
    SndSetDevice(SND_DEVICE_MIXER);
    SndInitialize(1);
    ASSERT_FALSE(SndIsNullDevice());
    uint32_t results = SndDecodeTestResultCount();
    HSound sound = SndPlay(name, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(SndDecodeTestWaitResults(results + 1, 60000));

    // Half a second of output, taken after the first update has started the voice.
    std::vector<int16_t> out;
    std::vector<int16_t> block(1024 * 2);
    for (int i = 0; i < 30; ++i) {
        SndUpdate();
        ASSERT_EQ(MixTestOpenALRender(SndMixDeviceSystem(), block.data(), 1024), MIX_OK);
        if (i >= 8) out.insert(out.end(), block.begin(), block.end());
    }
    size_t frames = out.size() / 2;
    EXPECT_TRUE(SndIsPlaying(sound));
    EXPECT_NEAR(AudioPeakFrequency(out.data(), frames, 2, 0, RATE), 440.0, 5.0);
    EXPECT_NEAR(AudioPeakFrequency(out.data(), frames, 2, 1, RATE), 440.0, 5.0);
    // Heard on both sides; the exact level follows the default category's volume.
    EXPECT_GT(AudioRms(out.data(), frames, 2, 0, 1.0 / 32768), 0.05);
    EXPECT_GT(AudioRms(out.data(), frames, 2, 1, 1.0 / 32768), 0.05);

    HandleClose(HandleOf(sound));
    SndShutdown();
    SndSetWindow(nullptr);
    MixTestSetOpenALLoopback(false);
    ArchiveSetDefault(nullptr);
    HandleClose(HandleOf(archive));
}

}  // namespace
