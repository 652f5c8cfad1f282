// The OpenAL output over OpenAL Soft's loopback device, for the tests of its hardware
// voices: a system on it (the mix advances only when a test renders), raw sounds released
// with it, and the voice a channel plays on.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Mixer/MixChannel.h"
#include "Mixer/MixOpenAL.h"
#include "Mixer/MixStream.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixTestFiles.h"
#include "Mixer/MixTestUnits.h"
#include "Mixer/MixerTestHooks.h"

class MixOpenALRig : public testing::Test {
protected:
    void TearDown() override { ReleaseAll(); }
    // A system on the loopback device with blocks of 1024 frames, four to a ring.
    void Create() {
        MixTestSetOpenALLoopback(true);
        ASSERT_EQ(MixSystemCreate(&m_system), MIX_OK);
        ASSERT_EQ(MixSystemSetOutput(m_system, MIX_OUTPUT_OPENAL), MIX_OK);
        ASSERT_EQ(MixSystemSetDspBufferSize(m_system, 1024, 4), MIX_OK);
    }
    void Init() { ASSERT_EQ(MixSystemInit(m_system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK); }
    void ReleaseAll() {
        for (HMixSound s : m_sounds) EXPECT_EQ(MixSoundRelease(s), MIX_OK);
        m_sounds.clear();
        if (m_system) {
            EXPECT_EQ(MixTestRelease(m_system), MIX_OK);
        }
        m_system = nullptr;
        MixTestSetOpenALLoopback(false);
    }
    // Raw 16-bit PCM at 44.1 kHz in `mode`.
    HMixSound Sound(const int16_t* pcm, size_t samples, int32_t channels, uint32_t mode) {
        MixCreateSoundInfo info = MixTestRawInfo((uint32_t)(samples * 2), channels);
        HMixSound sound = nullptr;
        EXPECT_EQ(MixSystemCreateSound(m_system, (const char*)pcm, mode, &info, &sound), MIX_OK);
        if (sound) m_sounds.push_back(sound);
        return sound;
    }
    HMixChannel Play(HMixSound sound, bool paused = false) {
        HMixChannel channel = 0;
        EXPECT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, paused, &channel), MIX_OK);
        return channel;
    }
    // The hardware voice the channel plays on (for a stream, the one playing its ring); null
    // when it plays on another kind.
    IMixer::ChannelOpenAL* Voice(HMixChannel handle) {
        IMixer::ChannelI* c = nullptr;
        EXPECT_EQ(m_system->ValidateChannel(handle, &c), MIX_OK);
        if (!c || !c->m_realCount) return nullptr;
        IMixer::ChannelReal* real = c->m_real[0];
        if (auto* stream = dynamic_cast<IMixer::ChannelStream*>(real)) real = stream->m_reals[0];
        return dynamic_cast<IMixer::ChannelOpenAL*>(real);
    }
    IMixer::OutputOpenAL* Output() { return (IMixer::OutputOpenAL*)m_system->m_output; }

    HMixSystem m_system = nullptr;
    std::vector<HMixSound> m_sounds;
};
