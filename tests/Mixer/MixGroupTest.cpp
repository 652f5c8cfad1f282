// Channel groups: volumes multiplied down the tree, pause and mute inherited without
// touching a group's own flags, the release that hands channels and subgroups to the
// master group, and the refusals (the master group, a loop).
#include "Mixer/MixGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/AudioMeasure.h"
#include "Mixer/MixChannel.h"
#include "Mixer/MixChannelReal.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixTestFiles.h"
#include "MixTestUnits.h"

using namespace IMixer;

namespace {
// A voice that plays until stopped and keeps the last volume it was given.
class GroupTestVoice : public ChannelReal3D {
public:
    MIX_RESULT SetVolume(float volume) override {
        m_volume = volume;
        return MIX_OK;
    }
    float m_volume = -1;
};

class MixGroup : public testing::Test {
protected:
    void SetUp() override {
        m_system = MixTestSoundSystem(4, MIX_INIT_STREAM_FROM_UPDATE, 4);
        ChannelPool* pool = m_system->m_softwareOutput->m_pool2d;
        for (int32_t i = 0; i < pool->Count(); ++i)
            ASSERT_EQ(pool->SetChannel(i, MIX_NEW(GroupTestVoice), nullptr), MIX_OK);
        static std::vector<int16_t> s_pcm(8000, 100);
        MixCreateSoundInfo info = MixTestRawInfo(16000);
        ASSERT_EQ(MixSystemCreateSound(m_system, (const char*)s_pcm.data(), MIX_TEST_GAME_LOOP, &info, &m_sound),
                  MIX_OK);
    }
    void TearDown() override {
        MixSoundRelease(m_sound);
        EXPECT_EQ(MixSystemRelease(m_system), MIX_OK);
    }
    ChannelI* PlayIn(ChannelGroupI* group) {
        HMixChannel handle = 0;
        EXPECT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, m_sound, false, &handle), MIX_OK);
        ChannelI* c = nullptr;
        EXPECT_EQ(m_system->ValidateChannel(handle, &c), MIX_OK);
        EXPECT_EQ(c->SetChannelGroup(group, true), MIX_OK);
        return c;
    }
    ChannelGroupI* Group(const char* name) {
        ChannelGroupI* g = nullptr;
        EXPECT_EQ(m_system->CreateChannelGroup(name, &g), MIX_OK);
        return g;
    }
    static float Audibility(ChannelI* c) {
        float a = -1;
        EXPECT_EQ(c->GetAudibility(&a, false), MIX_OK);
        return a;
    }
    static bool VoicePaused(ChannelI* c) { return (c->m_real[0]->m_flags & CHANNELREAL_PAUSED) != 0; }
    static float VoiceVolume(ChannelI* c) { return ((GroupTestVoice*)c->m_real[0])->m_volume; }

    HMixSystem m_system = nullptr;
    HMixSound m_sound = nullptr;
};
}  // namespace

TEST_F(MixGroup, VolumePauseAndMuteReachEveryChannelBelow) {
    ChannelGroupI *parent = Group("parent"), *child = Group("child");
    ASSERT_EQ(parent->AddGroup(child), MIX_OK);
    ChannelI* c = PlayIn(child);
    ASSERT_EQ(parent->SetVolume(0.5f), MIX_OK);
    ASSERT_EQ(child->SetVolume(0.5f), MIX_OK);
    EXPECT_FLOAT_EQ(child->m_effectiveVolume, 0.25f);
    EXPECT_FLOAT_EQ(Audibility(c), 0.25f);
    ASSERT_EQ(parent->SetPitch(2.0f), MIX_OK);
    ASSERT_EQ(child->SetPitch(0.5f), MIX_OK);
    EXPECT_FLOAT_EQ(child->m_effectivePitch, 1.0f);

    ASSERT_EQ(parent->ApplyPaused(true, true), MIX_OK);
    EXPECT_TRUE(VoicePaused(c));
    EXPECT_FALSE(child->m_paused);  // inherited, not its own
    EXPECT_FALSE(c->m_flags & CHANNEL_PAUSED);
    // A group added under a paused parent: its channels behave as paused at once.
    ChannelGroupI* late = Group("late");
    ChannelI* d = PlayIn(late);
    EXPECT_FALSE(VoicePaused(d));
    ASSERT_EQ(parent->AddGroup(late), MIX_OK);
    EXPECT_TRUE(VoicePaused(d));
    EXPECT_FALSE(late->m_paused);
    ASSERT_EQ(parent->ApplyPaused(false, true), MIX_OK);
    EXPECT_FALSE(VoicePaused(c));
    EXPECT_FALSE(VoicePaused(d));

    ASSERT_EQ(parent->ApplyMute(true, true), MIX_OK);
    EXPECT_EQ(VoiceVolume(c), 0.0f);
    EXPECT_FALSE(c->m_flags & CHANNEL_MUTED);
    ASSERT_EQ(parent->ApplyMute(false, true), MIX_OK);
    EXPECT_EQ(VoiceVolume(c), 1.0f);
}

TEST_F(MixGroup, ReleaseHandsChannelsAndSubgroupsToTheMaster) {
    ChannelGroupI* master = m_system->m_masterGroup;
    EXPECT_EQ(master->ReleaseByCaller(), MIX_ERR_BAD_HANDLE);
    EXPECT_EQ(m_system->m_masterGroup, master);

    ChannelGroupI *parent = Group("parent"), *child = Group("child");
    ASSERT_EQ(parent->AddGroup(child), MIX_OK);
    EXPECT_EQ(child->AddGroup(parent), MIX_ERR_BAD_PARAM);  // a loop
    EXPECT_EQ(child->AddGroup(child), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(parent->AddGroup(nullptr), MIX_ERR_BAD_PARAM);
    ChannelI* c = PlayIn(parent);
    ASSERT_EQ(parent->SetVolume(0.5f), MIX_OK);
    ASSERT_EQ(child->SetVolume(0.5f), MIX_OK);
    ASSERT_EQ(parent->ReleaseByCaller(), MIX_OK);
    EXPECT_EQ(c->m_group, master);
    EXPECT_FLOAT_EQ(Audibility(c), 1.0f);
    bool playing = false;
    EXPECT_EQ(c->IsPlaying(&playing), MIX_OK);
    EXPECT_TRUE(playing);
    EXPECT_EQ(child->m_parent, master);
    EXPECT_FLOAT_EQ(child->m_effectiveVolume, 0.5f);
    // The subgroup's unit now feeds the master's.
    int32_t inputs = 0;
    ASSERT_EQ(child->m_head->OutputCount(&inputs, true), MIX_OK);
    EXPECT_EQ(inputs, 1);
    DSPI* out = nullptr;
    ASSERT_EQ(child->m_head->OutputAt(0, &out, nullptr, true), MIX_OK);
    EXPECT_EQ(out, master->m_head);
}

// Through the entry points, on the software mixer: what a listener hears of a 1 kHz sine
// in a group under a group.
TEST(MixGroupCalls, GroupsShapeWhatIsHeard) {
    HMixSystem system = MixTestSoundSystem(4, MIX_INIT_STREAM_FROM_UPDATE, 4);
    std::vector<int16_t> pcm(44100);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (int16_t)std::lround(0.5 * 32767 * std::sin(2 * M_PI * 1000 * (double)i / 44100));
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, 1);
    HMixSound sound = nullptr;
    ASSERT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), MIX_TEST_GAME_LOOP, &info, &sound), MIX_OK);
    HMixChannelGroup master = nullptr, parent = nullptr, child = nullptr;
    ASSERT_EQ(MixSystemGetMasterChannelGroup(system, &master), MIX_OK);
    ASSERT_EQ(MixSystemCreateChannelGroup(system, "parent", &parent), MIX_OK);
    ASSERT_EQ(MixSystemCreateChannelGroup(system, "child", &child), MIX_OK);
    ASSERT_EQ(MixChannelGroupAddGroup(parent, child), MIX_OK);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    ASSERT_EQ(MixChannelSetChannelGroup(channel, child), MIX_OK);
    // Levels ramp to a new value over one block: the block after a change is let pass.
    auto hear = [&](double* hz) {
        MixTestPull(system, 1024);
        std::vector<int16_t> out;
        for (int block = 0; block < 4; ++block) {
            std::vector<int16_t> b = MixTestPull(system, 1024);
            out.insert(out.end(), b.begin(), b.end());
        }
        if (hz) *hz = AudioPeakFrequency(out.data(), 4096, 2, 0, 48000.0);
        return AudioRms(out.data(), 4096, 2, 0, 1.0 / 32768.0);
    };
    double hz = 0;
    EXPECT_NEAR(hear(&hz), 0.25, 0.003);  // 0.5 x sqrt(0.5) x sqrt(0.5)
    EXPECT_NEAR(hz, 1000.0, 12.0);
    ASSERT_EQ(MixChannelGroupSetVolume(parent, 0.5f), MIX_OK);
    ASSERT_EQ(MixChannelGroupSetVolume(child, 0.5f), MIX_OK);
    EXPECT_NEAR(hear(nullptr), 0.0625, 0.002);
    ASSERT_EQ(MixChannelGroupSetPitch(parent, 2.0f), MIX_OK);
    EXPECT_NEAR(hear(&hz), 0.0625, 0.002);
    EXPECT_NEAR(hz, 2000.0, 12.0);
    ASSERT_EQ(MixChannelGroupSetPaused(parent, true), MIX_OK);
    EXPECT_EQ(hear(nullptr), 0.0);
    ASSERT_EQ(MixChannelGroupSetPaused(parent, false), MIX_OK);
    ASSERT_EQ(MixChannelGroupSetMute(child, true), MIX_OK);
    EXPECT_EQ(hear(nullptr), 0.0);
    ASSERT_EQ(MixChannelGroupSetMute(child, false), MIX_OK);
    // Released, the parent hands the child (volume 0.5) to the master group.
    ASSERT_EQ(MixChannelGroupRelease(parent), MIX_OK);
    ASSERT_EQ(MixChannelGroupSetPitch(child, 1.0f), MIX_OK);
    EXPECT_NEAR(hear(&hz), 0.125, 0.002);
    EXPECT_NEAR(hz, 1000.0, 12.0);

    EXPECT_EQ(MixChannelGroupRelease(master), MIX_ERR_BAD_HANDLE);
    EXPECT_EQ(MixChannelGroupAddGroup(child, child), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixChannelGroupSetVolume(nullptr, 1.0f), MIX_ERR_BAD_HANDLE);
    EXPECT_EQ(MixSystemCreateChannelGroup(system, "x", nullptr), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixChannelStop(channel), MIX_OK);
    EXPECT_EQ(MixChannelSetChannelGroup(channel, child), MIX_ERR_BAD_HANDLE);  // a stopped handle
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}
