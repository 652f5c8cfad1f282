// The WASAPI output over SDL's audio: SDL's disk driver plays the device in real time into
// a file, so the test hears exactly what the output queued, paced by the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Mixer/MixSystem.h"
#include "Mixer/MixerTestHooks.h"
#include "Mixer/MixTestFiles.h"
#include "Mixer/MixTestUnits.h"
#include "support/AudioMeasure.h"
#include "support/TempDir.h"

using namespace IMixer;

namespace {
// The test tone, also telling the test (on the timer thread) that the graph has taken it:
// a unit connected while the mixer runs joins the mix some blocks later.
std::atomic<bool> s_toneHeard{false};
MIX_RESULT HeardTone(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t length, int32_t inChannels,
                     int32_t outChannels) {
    s_toneHeard = true;
    return MixTestToneProcess(state, in, out, length, inChannels, outChannels);
}
}  // namespace

TEST(MixWasapi, TheDiskDriverPlaysEveryMixedBlockAtItsPlace) {
    CTempDir dir;
    const std::string file = dir.Path("device.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_WASAPI), MIX_OK);
    // 2048 x 8 frames: a third of a second of device buffer, so a loaded machine does not
    // starve the device between timer ticks.
    ASSERT_EQ(MixSystemSetDspBufferSize(system, 2048, 8), MIX_OK);
    int32_t count = 0;
    ASSERT_EQ(MixSystemGetDriverCount(system, &count), MIX_OK);
    ASSERT_EQ(count, 1);  // the disk driver's one device, listed once though it is also the default
    char name[128];
    uint8_t guid[16] = {};
    ASSERT_EQ(MixSystemGetDriverInfo(system, 0, name, sizeof name, guid), MIX_OK);
    EXPECT_EQ(std::string(name).find(" (disk)"), std::string(name).size() - 7) << name;
    EXPECT_NE(std::vector<uint8_t>(guid, guid + 16), std::vector<uint8_t>(16, 0));
    uint32_t caps = 0;
    int32_t minHz = 0, maxHz = 0, mode = 0;
    ASSERT_EQ(MixSystemGetDriverCaps(system, 0, &caps, &minHz, &maxHz, &mode), MIX_OK);
    EXPECT_EQ(caps, 0xF8u);
    EXPECT_EQ(minHz, 48000);
    EXPECT_EQ(maxHz, 48000);
    EXPECT_EQ(mode, MIX_SPEAKERMODE_STEREO);

    ASSERT_EQ(MixSystemInit(system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK);
    MixTestTone tone = {1000, 0.5, 48000, 0};
    DSPI* unit = MixTestToneUnit(system, &tone);
    unit->m_desc.m_process = HeardTone;
    ASSERT_EQ(system->m_masterGroup->m_head->QueueConnect(unit, true, nullptr, nullptr), MIX_OK);
    const uint32_t ring = 2048 * 8;
    uint64_t released = 0;
    while (!s_toneHeard) {
        released += 2048;
        ASSERT_EQ(MixTestWasapiWaitFrames(released), MIX_OK);
    }
    // A second of the tone, and the ring the device may still hold.
    ASSERT_EQ(MixTestWasapiWaitFrames(released + 48000 + ring), MIX_OK);
    uint32_t position = 0;
    ASSERT_EQ(system->m_output->m_desc.m_getPosition(&system->m_output->m_state, &position), MIX_OK);
    EXPECT_LT(position, ring);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / 4;  // 16-bit stereo
    ASSERT_GE(frames, 48000u);
    const int16_t* pcm = (const int16_t*)bytes.data();
    // The device plays silence from its open until the output starts it, then the primed
    // buffer and what was mixed before the tone joined; from the tone's first frame at least
    // a second of it was played, as the output's padding never exceeds the ring.
    size_t start = 0;
    while (start < frames && pcm[2 * start] == 0 && pcm[2 * start + 1] == 0) ++start;
    ASSERT_GE(start, ring);
    ASSERT_GE(frames - start, 48000u);
    // From there on every block carries the tone at its level: the output wrote each block
    // once, where the device would play it next. A loaded machine may let the device run dry
    // between ticks (it then plays silence and the output resumes behind it); such a window
    // holds a run of silent frames, never a weaker tone.
    size_t toneWindows = 0, run = 0, bestRun = 0, bestAt = start;
    for (size_t at = start; at + 2048 <= frames - 2048; at += 2048) {
        SCOPED_TRACE(at);
        size_t zeros = 0, longest = 0;
        for (size_t i = at; i < at + 2048; ++i) {
            zeros = pcm[2 * i] == 0 && pcm[2 * i + 1] == 0 ? zeros + 1 : 0;
            longest = std::max(longest, zeros);
        }
        if (longest >= 32) {  // the device ran dry here (or was already stopped)
            run = 0;
            continue;
        }
        ASSERT_NEAR(AudioRms(pcm + 2 * at, 2048, 2, 0, 1.0 / 32768), 0.25, 0.03);
        ++toneWindows;
        if (++run > bestRun && run <= 8) {
            bestRun = run;
            bestAt = at + 2048 - run * 2048;
        }
    }
    EXPECT_GE(toneWindows * 2048, 40960u);
    // The pitch over the longest stretch of tone (up to 16384 frames), within its resolution.
    ASSERT_GE(bestRun, 1u);
    const size_t length = bestRun * 2048;
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_NEAR(AudioPeakFrequency(pcm + 2 * bestAt, length, 2, channel, 48000.0), 1000.0, 48000.0 / (double)length);
    }
}

TEST(MixWasapi, RecordingAMonoSoundFromAStereoDeviceKeepsTheLeftChannel) {
    CTempDir dir;
    // What the disk driver's capture device "hears": left 1000, right -1000, for a second.
    const std::string input = dir.Path("microphone.raw");
    {
        std::vector<int16_t> frames(48000 * 2);
        for (size_t i = 0; i < frames.size(); i += 2) {
            frames[i] = 1000;
            frames[i + 1] = -1000;
        }
        std::ofstream out(input, std::ios::binary);
        out.write((const char*)frames.data(), (std::streamsize)(frames.size() * 2));
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.Path("device.raw").c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_WASAPI), MIX_OK);
    ASSERT_EQ(MixSystemInit(system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK);
    std::vector<int16_t> pcm(48000);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, 1, 48000);
    HMixSound sound = nullptr;
    ASSERT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), MIX_TEST_GAME_MODE, &info, &sound), MIX_OK);
    Output* output = system->m_output;
    MixOut state = &output->m_state;
    int32_t count = 0;
    ASSERT_EQ(output->m_desc.m_recordGetNumDrivers(state, &count), MIX_OK);
    ASSERT_EQ(count, 1);
    output->m_recording = true;  // the core's mark
    ASSERT_EQ(output->m_desc.m_recordStart(state, 0, sound, true), MIX_OK);
    EXPECT_EQ(output->m_recordLength, 24000u);  // 500 ms at the device's 48 kHz
    std::vector<int16_t> recorded(4800);
    ASSERT_EQ(MixTestWasapiWaitCaptured(system, 4800, recorded.data(), 4800 * 2), MIX_OK);
    // Every frame kept is the left channel's; none of the right's came through.
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), 1000), 4800) << recorded[0] << " " << recorded[1];
    ASSERT_EQ(output->m_desc.m_recordStop(state), MIX_OK);  // no tick runs from here
    output->m_recording = false;
    uint32_t position = 0;
    ASSERT_EQ(output->m_desc.m_recordGetPosition(state, &position), MIX_OK);
    EXPECT_GE(position, 4800u);
    EXPECT_EQ(output->m_desc.m_recordLock(state, 0, 4, nullptr, nullptr, nullptr, nullptr), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIOFILEIN");
}
