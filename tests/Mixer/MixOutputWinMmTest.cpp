// The WinMM output over the recording wave devices: what the device is told, the mix it
// plays from its looping header, and recording through the ring of 5 ms headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixerTestHooks.h"
#include "Mixer/MixTestFiles.h"
#include "Mixer/MixTestUnits.h"
#include "Platform/WinMm/WinMmTestHooks.h"
#include "support/AudioMeasure.h"

using namespace IMixer;

namespace {
bool AcceptsStereoUpTo16(const WinMmWaveFormat& f) { return f.channels <= 2 && f.bits <= 16; }
bool RefusesFloat(const WinMmWaveFormat& f) { return f.bits != 32; }

size_t CountCalls(const std::vector<std::string>& calls, const std::string& prefix) {
    return (size_t)std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; });
}

class MixWinMm : public testing::Test {
protected:
    void SetUp() override {
        WinMmTestReset();
        WinMmTestAddOut("Speakers of the test", nullptr);
        WinMmTestAddIn("Microphone of the test");
        MixTestInstallStandInOutputs(true);
        ASSERT_EQ(MixSystemCreate(&m_system), MIX_OK);
        ASSERT_EQ(MixSystemSetOutput(m_system, MIX_OUTPUT_WINMM), MIX_OK);
        MixTestInstallStandInOutputs(false);  // the registry is made with the first choice
        ASSERT_EQ(MixSystemSetDspBufferSize(m_system, 1024, 4), MIX_OK);
    }
    void TearDown() override {
        if (m_sound) {
            EXPECT_EQ(MixSoundRelease(m_sound), MIX_OK);
        }
        EXPECT_EQ(MixTestRelease(m_system), MIX_OK);
        WinMmTestReset();
    }
    MixOutputDescription& Desc() { return m_system->m_output->m_desc; }
    MixOut State() { return &m_system->m_output->m_state; }

    HMixSystem m_system = nullptr;
    HMixSound m_sound = nullptr;
};
}  // namespace

TEST_F(MixWinMm, TheMixRingLoopsOnTheDeviceAndIsRefilledBehindItsPosition) {
    ASSERT_EQ(MixSystemInit(m_system, 8, MIX_INIT_MIXER_FROM_UPDATE, nullptr), MIX_OK);
    std::vector<std::string> calls = WinMmTestCalls();
    // 48 kHz 16-bit stereo is plain PCM; one header over the whole ring of 4 x 1024 frames,
    // looping forever.
    const std::vector<std::string> opened = {"OutOpen 0 48000 2 16 tag 1",
                                             "OutPrepare 16384 flags 0xc loops 4294967295", "OutWrite"};
    EXPECT_EQ(calls, opened);

    MixTestTone tone = {1000, 0.5, 48000, 0};
    ASSERT_EQ(m_system->m_masterGroup->m_head->QueueConnect(MixTestToneUnit(m_system, &tone), true, nullptr, nullptr),
              MIX_OK);
    std::vector<uint8_t> heard;
    for (int block = 0; block < 12; ++block) {
        std::vector<uint8_t> played = WinMmTestPlay(4096);
        heard.insert(heard.end(), played.begin(), played.end());
        uint32_t frames = 0;
        ASSERT_EQ(Desc().m_getPosition(State(), &frames), MIX_OK);
        EXPECT_EQ(frames, (uint32_t)(block + 1) * 1024);  // bytes x 8 / 16 bits / 2 channels
        ASSERT_EQ(MixSystemUpdate(m_system), MIX_OK);
        ASSERT_EQ(MixTestWaitMixerPass(m_system), MIX_OK);
    }
    // The first pass round the ring plays what was there before any mix: silence.
    ASSERT_EQ(heard.size(), 12u * 4096u);
    const int16_t* pcm = (const int16_t*)heard.data();
    EXPECT_LT(AudioRms(pcm, 4096, 2, 0, 1.0 / 32768), 1e-6);
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        // From the second pass on, every block holds the mix (12 blocks of 1024 frames).
        const int16_t* late = pcm + 2 * 4096;
        EXPECT_NEAR(AudioPeakFrequency(late, 8192, 2, channel, 48000.0), 1000.0, 6.0);
        EXPECT_NEAR(AudioRms(late, 8192, 2, channel, 1.0 / 32768), 0.25, 0.03);
    }
}

TEST_F(MixWinMm, DeviceFailuresBecomeTheOutputsResults) {
    struct FailCase {
        const char* call;
        uint32_t result;
        MIX_RESULT want;
    };
    const FailCase cases[] = {
        {"OutOpen", WINMM_ERR_BAD_FORMAT, MIX_ERR_FORMAT},
        {"OutOpen", WINMM_ERR_ALLOCATED, MIX_ERR_OUTPUT_BUSY},
        {"OutOpen", WINMM_ERR_BAD_DEVICE, MIX_ERR_OUTPUT_INIT},
        {"OutPrepare", WINMM_ERR_NO_MEMORY, MIX_ERR_OUTPUT_BUFFER},
        {"OutWrite", WINMM_ERR_ERROR, MIX_ERR_OUTPUT_DRIVER},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " " << c.result);
        WinMmTestReset();
        WinMmTestAddOut("Speakers of the test", nullptr);
        WinMmTestFail(c.call, c.result);
        EXPECT_EQ(MixSystemInit(m_system, 8, MIX_INIT_MIXER_FROM_UPDATE, nullptr), c.want);
        // Nothing stays open: once the device works again, so does the output.
        WinMmTestFail(c.call, WINMM_OK);
        EXPECT_EQ(MixSystemInit(m_system, 8, MIX_INIT_MIXER_FROM_UPDATE, nullptr), MIX_OK);
    }
}

TEST_F(MixWinMm, CapabilitiesFollowTheFormatsTheDeviceOpens) {
    struct CapsCase {
        bool (*accepts)(const WinMmWaveFormat&);
        uint32_t caps;
    };
    const CapsCase cases[] = {
        {nullptr, 0xFC},
        {AcceptsStereoUpTo16, 0x18},
        {RefusesFloat, 0x3C},  // no 0x80 and no 32-bit 0x40, still 16-bit stereo 0x10
    };
    for (const CapsCase& c : cases) {
        SCOPED_TRACE(c.caps);
        WinMmTestReset();
        WinMmTestAddOut("A device with a product name of 31", c.accepts);
        uint32_t caps = 0;
        ASSERT_EQ(Desc().m_getDriverCaps(State(), 0, &caps), MIX_OK);
        EXPECT_EQ(caps, c.caps);
        // Every probe is closed at once.
        std::vector<std::string> calls = WinMmTestCalls();
        EXPECT_EQ(CountCalls(calls, "OutOpen"), 6u);
    }
    char name[8];
    ASSERT_EQ(Desc().m_getDriverName(State(), 0, name, sizeof name), MIX_OK);
    EXPECT_STREQ(name, "A devic");  // cut to the buffer, and terminated
}

TEST_F(MixWinMm, RecordingKeepsNinetyNineOfAHundredFiveMillisecondBlocksQueued) {
    ASSERT_EQ(MixSystemInit(m_system, 8, MIX_INIT_MIXER_FROM_UPDATE, nullptr), MIX_OK);
    std::vector<int16_t> pcm(44100 * 2);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, 2, 44100);
    ASSERT_EQ(MixSystemCreateSound(m_system, (const char*)pcm.data(), MIX_TEST_GAME_MODE, &info, &m_sound), MIX_OK);
    ASSERT_EQ(Desc().m_recordStart(State(), 0, m_sound, true), MIX_OK);
    std::vector<std::string> calls = WinMmTestCalls();
    EXPECT_EQ(CountCalls(calls, "InOpen 0 44100 2 16 tag 65534"), 1u);  // always extensible
    EXPECT_EQ(CountCalls(calls, "InAdd"), 99u);
    EXPECT_EQ(m_system->m_output->m_recordLength, 22000u);  // 220 frames x 100

    // Block i is filled with the value i; the record thread requeues the block before it.
    for (int block = 0; block < 150; ++block) WinMmTestRecordBlock((uint8_t)block);
    WinMmTestWaitQueued(99);
    uint32_t frames = 0;
    ASSERT_EQ(Desc().m_recordGetPosition(State(), &frames), MIX_OK);
    EXPECT_EQ(frames, 50u * 220u);
    calls = WinMmTestCalls();
    std::vector<std::string> adds;
    for (const std::string& c : calls)
        if (c.compare(0, 5, "InAdd") == 0) adds.push_back(c);
    ASSERT_EQ(adds.size(), 99u + 150u);
    EXPECT_EQ(adds[99], "InAdd 99");  // block 0 filled: the one before it, 99, goes back
    EXPECT_EQ(adds[100], "InAdd 0");

    // The last block filled (149, header 49) holds its bytes at block 49 of the ring.
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    ASSERT_EQ(Desc().m_recordLock(State(), 49 * 880, 880, &p1, &p2, &l1, &l2), MIX_OK);
    ASSERT_EQ(l1, 880u);
    EXPECT_EQ(((const uint8_t*)p1)[0], 149);
    EXPECT_EQ(((const uint8_t*)p1)[879], 149);
    // The ring ends at 100 x 880 bytes.
    EXPECT_EQ(Desc().m_recordLock(State(), 88000, 4, &p1, &p2, &l1, &l2), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(l1 + l2, 0u);
    ASSERT_EQ(Desc().m_recordLock(State(), 87120, 1760, &p1, &p2, &l1, &l2), MIX_OK);
    EXPECT_EQ(l1, 880u);
    EXPECT_EQ(l2, 880u);

    ASSERT_EQ(Desc().m_recordStop(State()), MIX_OK);
    calls = WinMmTestCalls();
    EXPECT_EQ(calls.back(), "InClose");
    EXPECT_EQ(Desc().m_recordGetPosition(State(), &frames), MIX_ERR_INTERNAL);
}

TEST_F(MixWinMm, ARecordingThatCannotStartLeavesNothingOpen) {
    ASSERT_EQ(MixSystemInit(m_system, 8, MIX_INIT_MIXER_FROM_UPDATE, nullptr), MIX_OK);
    std::vector<int16_t> pcm(4410 * 2);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, 2, 44100);
    ASSERT_EQ(MixSystemCreateSound(m_system, (const char*)pcm.data(), MIX_TEST_GAME_MODE, &info, &m_sound), MIX_OK);
    EXPECT_EQ(Desc().m_recordStart(State(), 0, nullptr, true), MIX_ERR_BAD_PARAM);
    struct FailCase {
        const char* call;
        uint32_t result;
        MIX_RESULT want;
    };
    const FailCase cases[] = {
        {"InOpen", WINMM_ERR_ALLOCATED, MIX_ERR_OUTPUT_BUSY},
        {"InOpen", WINMM_ERR_BAD_FORMAT, MIX_ERR_OUTPUT_FORMAT},
        {"InOpen", WINMM_ERR_ERROR, MIX_ERR_OUTPUT_BUFFER},
        {"InAdd", WINMM_ERR_ERROR, MIX_ERR_OUTPUT_BUFFER},
        {"InStart", WINMM_ERR_ERROR, MIX_ERR_RECORD},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.call);
        WinMmTestReset();
        WinMmTestAddIn("Microphone of the test");
        WinMmTestFail(c.call, c.result);
        EXPECT_EQ(Desc().m_recordStart(State(), 0, m_sound, false), c.want);
        // A second device open works: the first was closed.
        WinMmTestReset();
        WinMmTestAddIn("Microphone of the test");
        ASSERT_EQ(Desc().m_recordStart(State(), 0, m_sound, false), MIX_OK);
        ASSERT_EQ(Desc().m_recordStop(State()), MIX_OK);
    }
}
