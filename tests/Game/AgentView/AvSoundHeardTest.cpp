// An agent sound heard end to end: the effect sound that takes script parameters is held
// until they are set, then committed; the cache reads its archive file, the client's
// decoder decodes it and the mixing-library device renders it into OpenAL Soft's loopback
// device, where the test listens.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Game/AgentView/AvSound.h"
#include "Mixer/MixerTestHooks.h"
#include "support/AudioMeasure.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

constexpr uint32_t RATE = 44100;
int s_window;

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// A second of a 660 Hz sine at half of full scale, 16-bit mono, as MP3 (lame).
std::vector<uint8_t> ToneMp3(const CTempDir& dir) {
    std::string data;
    for (uint32_t i = 0; i < RATE; ++i)
        PutLe(data, uint16_t(int16_t(std::lround(0.5 * 32767 * std::sin(2 * M_PI * 660.0 * i / RATE)))), 2);
    std::string wav = "RIFF";
    PutLe(wav, uint32_t(36 + data.size()), 4);
    wav += "WAVEfmt ";
    for (uint32_t v : {16u, 1u | (1u << 16), RATE, RATE * 2, 2u | (16u << 16)}) PutLe(wav, v, 4);
    wav += "data";
    PutLe(wav, uint32_t(data.size()), 4);
    std::ofstream(dir.Path("tone.wav"), std::ios::binary) << wav << data;
    std::string err;
    if (RunProgram({"lame", "--quiet", "-t", "-b", "128", "-m", "m", dir.Path("tone.wav"), dir.Path("tone.mp3")}, &err,
                   STDERR_FILENO) != 0) {
        ADD_FAILURE() << "lame failed: " << err;
        return {};
    }
    std::ifstream in(dir.Path("tone.mp3"), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(AvSoundHeard, HeldEffectSoundPlaysOnceCommitted) {
    CTempDir temp;
    std::vector<uint8_t> mp3 = ToneMp3(temp);
    ASSERT_FALSE(mp3.empty());
    uint32_t error = 0;
    HArchive archive = ArchiveOpen(temp.Path16("Sound.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(archive, nullptr) << error;
    HFile file = FileOpenInArchive(archive, AV_SOUND_EFFECT_PARAMS_FILE, 0, FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr) << error;
    FileWrite(file, mp3.data(), uint32_t(mp3.size()));
    HandleClose(HandleOf(file));
    ArchiveSetDefault(archive);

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
    for (int i = 0; i < 30; ++i) {
        SndUpdate();
        ASSERT_EQ(MixTestOpenALRender(SndMixDeviceSystem(), block.data(), 1024), MIX_OK);
        if (i >= 8) out.insert(out.end(), block.begin(), block.end());
    }
    size_t frames = out.size() / 2;
    EXPECT_NEAR(AudioPeakFrequency(out.data(), frames, 2, 0, RATE), 660.0, 5.0);
    EXPECT_GT(AudioRms(out.data(), frames, 2, 0, 1.0 / 32768) + AudioRms(out.data(), frames, 2, 1, 1.0 / 32768), 0.05);

    AvSoundShutdown();
    SndShutdown();
    SndSetWindow(nullptr);
    MixTestSetOpenALLoopback(false);
    ArchiveSetDefault(nullptr);
    HandleClose(HandleOf(archive));
}

}  // namespace
