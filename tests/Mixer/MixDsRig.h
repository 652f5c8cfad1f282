// What the DirectSound output's tests share: a stand-in machine with two cards and a
// microphone, systems over it, hardware sounds, and reading the stand-in's record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Mixer/MixOutputDs.h"
#include "Mixer/MixerTestHooks.h"
#include "Mixer/MixTestFiles.h"
#include "Platform/DSound/DSoundTestHooks.h"

const DsGuid MIX_DS_CARD1 = DsGuidMake(0xA0000001, 0x1, 0x2, 1, 1, 1, 1, 1, 1, 1, 1);
const DsGuid MIX_DS_CARD2 = DsGuidMake(0xA0000002, 0x1, 0x2, 2, 2, 2, 2, 2, 2, 2, 2);
const DsGuid MIX_DS_MIC = DsGuidMake(0xB0000001, 0x1, 0x2, 3, 3, 3, 3, 3, 3, 3, 3);

// Modes of hardware sounds: raw memory data, hardware, 2-D or 3-D, loop off.
constexpr uint32_t MIX_DS_HW_2D = 0x1829;
constexpr uint32_t MIX_DS_HW_3D = 0x1831;

inline DsTestMachine MixDsMachine() {
    DsTestMachine m;
    m.devices = {{"Primary Sound Driver", false, {}}, {"Card One", true, MIX_DS_CARD1}, {"Card Two", true, MIX_DS_CARD2}};
    m.captureDevices = {{"Primary Capture Driver", false, {}}, {"Microphone", true, MIX_DS_MIC}};
    return m;
}

// Installs `machine` for the test and removes it (and the system) afterwards.
class MixDsTest : public testing::Test {
protected:
    void SetUp() override {
        MixTestResetDsEaxSlots();
        DsTestInstall(MixDsMachine());
    }
    void TearDown() override {
        if (m_system) {
            EXPECT_EQ(MixSystemRelease(m_system), MIX_OK);
        }
        m_system = nullptr;
        DsTestUninstall();
    }
    // A system on the DirectSound output, initialised; its mixer thread runs one pass per
    // update. Null (with the result) when init fails.
    MIX_RESULT Open(uint32_t blockLength = 1024, int32_t blocks = 4, void* window = nullptr) {
        EXPECT_EQ(MixSystemCreate(&m_system), MIX_OK);
        EXPECT_EQ(MixSystemSetOutput(m_system, MIX_OUTPUT_DSOUND), MIX_OK);
        EXPECT_EQ(MixSystemSetDspBufferSize(m_system, blockLength, blocks), MIX_OK);
        MIX_RESULT r = MixSystemInit(m_system, 8, MIX_INIT_STREAM_FROM_UPDATE | MIX_INIT_MIXER_FROM_UPDATE, window);
        if (r != MIX_OK) {
            EXPECT_EQ(MixSystemRelease(m_system), MIX_OK);
            m_system = nullptr;
        }
        return r;
    }
    IMixer::MixOutputDescription& Desc() { return m_system->m_output->m_desc; }
    IMixer::MixOut State() { return &m_system->m_output->m_state; }
    IMixer::OutputDSound* Ds() { return IMixer::DsOf(State()); }

    HMixSound Sound(const void* data, uint32_t bytes, uint32_t mode, int32_t channels = 1,
                    uint32_t format = MIX_FORMAT_PCM16, int32_t rate = 44100, MIX_RESULT want = MIX_OK) {
        MixCreateSoundInfo info = MixTestRawInfo(bytes, channels, rate, format);
        HMixSound sound = nullptr;
        EXPECT_EQ(MixSystemCreateSound(m_system, (const char*)data, mode, &info, &sound), want);
        return sound;
    }
    // The first real voice of a playing channel.
    IMixer::ChannelDSound* Voice(HMixChannel channel) {
        IMixer::ChannelI* slot = nullptr;
        EXPECT_EQ(IMixer::MixValidateChannel(channel, &slot), MIX_OK);
        return slot && slot->m_realCount ? dynamic_cast<IMixer::ChannelDSound*>(slot->m_real[0]) : nullptr;
    }

    HMixSystem m_system = nullptr;
};

// The record lines that contain `needle`.
inline std::vector<std::string> MixDsCalls(const std::vector<std::string>& calls, const std::string& needle) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.find(needle) != std::string::npos) out.push_back(c);
    return out;
}

inline bool MixDsHas(const std::vector<std::string>& calls, const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}
