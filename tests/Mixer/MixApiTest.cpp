/*
 * Checks the result codes of the mixer's C interface: how many systems may live at once, which
 * settings init closes, and how a channel handle finds its slot. A handle holds the system index
 * from bit 28 up, the slot index in the twelve bits below and a generation in the low sixteen, and
 * the handle tests build such values by hand. Each system is released in the test that made it,
 * because live systems share a limited set of indices.
 */
#include "Mixer/Mixer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Mixer/MixChannel.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSystem.h"

using namespace IMixer;

namespace {
// A system on the non-real-time no-sound output: no device, no mixer thread.
HMixSystem MixTestSystem(int32_t channels, uint32_t flags = MIX_INIT_STREAM_FROM_UPDATE) {
    HMixSystem system = nullptr;
    EXPECT_EQ(MixSystemCreate(&system), MIX_OK);
    // The output has to be chosen between create and init: an initialised system answers this call
    // with MIX_ERR_ALREADY_INITIALISED.
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT), MIX_OK);
    EXPECT_EQ(MixSystemInit(system, channels, flags, nullptr), MIX_OK);
    return system;
}
}  // namespace

// Needs no other system alive at the start: the loop takes every index, so the next create must
// find none left.
TEST(MixApi, SixteenthSystemFailsAndAFreedIndexIsReused) {
    std::vector<HMixSystem> systems;
    for (int i = 0; i < MIX_MAX_SYSTEMS; ++i) {
        HMixSystem s = nullptr;
        ASSERT_EQ(MixSystemCreate(&s), MIX_OK);
        systems.push_back(s);
    }
    HMixSystem extra = (HMixSystem)&systems;  // must come back null
    EXPECT_EQ(MixSystemCreate(&extra), MIX_ERR_NO_MEMORY);
    EXPECT_EQ(extra, nullptr);
    // Read before the release, since the handle must not be followed afterwards.
    int32_t freed = systems[6]->m_index;
    EXPECT_EQ(MixSystemRelease(systems[6]), MIX_OK);
    ASSERT_EQ(MixSystemCreate(&systems[6]), MIX_OK);
    EXPECT_EQ(systems[6]->m_index, freed);
    for (HMixSystem s : systems) EXPECT_EQ(MixSystemRelease(s), MIX_OK);
    EXPECT_EQ(MixSystemRelease(systems[0]), MIX_ERR_BAD_HANDLE);  // no longer on the list
    EXPECT_EQ(MixSystemRelease(nullptr), MIX_ERR_BAD_HANDLE);
}

TEST(MixApi, SettingsThatShapeTheMixerComeBeforeInit) {
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    EXPECT_EQ(MixSystemSetDspBufferSize(system, 1024, 1), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixSystemSetDspBufferSize(system, 0, 4), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixSystemSetSoftwareChannels(system, -1), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixSystemUpdate(system), MIX_ERR_NOT_INITIALISED);
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT), MIX_OK);
    // A refused init leaves the system uninitialised, so the call below can still succeed with 16
    // channels.
    EXPECT_EQ(MixSystemInit(system, 4096, 0, nullptr), MIX_ERR_BAD_PARAM);
    ASSERT_EQ(MixSystemInit(system, 16, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK);
    uint32_t caps;
    int32_t lo, hi, mode;
    EXPECT_EQ(MixSystemSetSoftwareChannels(system, 32), MIX_ERR_ALREADY_INITIALISED);
    EXPECT_EQ(MixSystemSetDspBufferSize(system, 512, 4), MIX_ERR_ALREADY_INITIALISED);
    EXPECT_EQ(MixSystemSetSpeakerMode(system, MIX_SPEAKERMODE_5POINT1), MIX_ERR_ALREADY_INITIALISED);
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND), MIX_ERR_ALREADY_INITIALISED);
    EXPECT_EQ(MixSystemGetDriverCaps(system, 0, &caps, &lo, &hi, &mode), MIX_ERR_ALREADY_INITIALISED);
    EXPECT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

// Puts a voice into slot 3 by hand instead of playing a sound, so the test decides exactly when
// the generation moves on.
TEST(MixApi, ChannelHandlesTellStaleFromStolen) {
    HMixSystem system = MixTestSystem(8);
    ChannelI& slot = system->m_channels[3];
    ChannelReal* voice = nullptr;
    int32_t found = 0;
    ASSERT_EQ(system->m_emulatedOutput->AllocateChannels(0, &voice, 1, &found), MIX_OK);
    slot.m_real[0] = voice;
    slot.m_realCount = 1;
    voice->m_parent = &slot;

    HMixChannel first = slot.NewGeneration();
    voice->m_flags = CHANNELREAL_PLAYING;
    bool playing = false;
    EXPECT_EQ(MixChannelIsPlaying(first, &playing), MIX_OK);
    EXPECT_TRUE(playing);

    // A stop moves the slot's generation on by one and a new play by one more. If first carries n,
    // the slot is at n + 1 after the stop, a bad handle, and at n + 2 after the replay, a stolen
    // one.
    EXPECT_EQ(MixChannelStop(first), MIX_OK);
    // Set to true so that the check below proves a failing call clears its output.
    playing = true;
    EXPECT_EQ(MixChannelIsPlaying(first, &playing), MIX_ERR_BAD_HANDLE);  // stopped: one ahead
    EXPECT_FALSE(playing);

    EXPECT_EQ(slot.m_realCount, 0);  // the stop gave the voice back
    HMixChannel second = slot.NewGeneration();  // played again: two ahead
    slot.m_real[0] = voice;
    slot.m_realCount = 1;
    voice->m_flags = CHANNELREAL_PLAYING;
    EXPECT_NE(second, first);
    EXPECT_EQ(MixChannelIsPlaying(first, &playing), MIX_ERR_CHANNEL_STOLEN);
    EXPECT_EQ(MixChannelSetVolume(first, 0.5f), MIX_ERR_CHANNEL_STOLEN);
    EXPECT_EQ(MixChannelIsPlaying(second, &playing), MIX_OK);

    HMixChannel any = 0;
    ASSERT_EQ(MixSystemGetChannel(system, 3, &any), MIX_OK);
    EXPECT_EQ(any & 0xFFFF, 0u);
    EXPECT_EQ(MixChannelIsPlaying(any, &playing), MIX_OK);  // generation 0 reaches the slot
    EXPECT_TRUE(playing);
    EXPECT_EQ(MixSystemGetChannel(system, 8, &any), MIX_ERR_BAD_PARAM);

    uint32_t index = (uint32_t)system->m_index << 28;
    EXPECT_EQ(MixChannelIsPlaying(index | 8u << 16 | 1, &playing), MIX_ERR_BAD_HANDLE);  // past the slots
    EXPECT_EQ(MixChannelIsPlaying(3u << 16 | 1, &playing), MIX_ERR_BAD_HANDLE);          // system index 0
    // Picks the index after this system's, wrapping from MIX_MAX_SYSTEMS back to 1 and so never
    // giving 0. It belongs to no system as long as this is the only one alive.
    uint32_t unused = (uint32_t)(system->m_index % MIX_MAX_SYSTEMS + 1) << 28;
    EXPECT_EQ(MixChannelStop(unused | 3u << 16), MIX_ERR_BAD_HANDLE);

    HMixChannel fresh = 0;
    ASSERT_EQ(MixSystemGetChannel(system, 5, &fresh), MIX_OK);
    EXPECT_EQ(MixChannelSetVolume(fresh, 1.0f), MIX_ERR_BAD_HANDLE);  // never played: no voice
    // The voice was attached by hand, so it is detached by hand before the system goes.
    slot.m_realCount = 0;
    slot.m_real[0] = nullptr;
    voice->Stop(true, true, false);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

TEST(MixApi, GenerationsWrapPastZero) {
    HMixSystem system = MixTestSystem(1);
    ChannelI& slot = system->m_channels[0];
    // Sets the generation to its last value and keeps the slot bits. One more would give 0, which
    // matches whatever the slot holds, so the count has to skip to 1.
    slot.m_handle = (slot.m_handle & 0xFFFF0000u) | 0xFFFF;
    EXPECT_EQ(slot.NewGeneration() & 0xFFFF, 1u);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

TEST(MixApi, SystemWithoutChannelSlotsRefusesChannelHandles) {
    HMixSystem system = MixTestSystem(0);
    EXPECT_EQ(system->m_emulatedOutput, nullptr);
    bool playing = true;
    // Slot 0 with generation 1: init with no channels succeeds, but there is no slot to look up.
    EXPECT_EQ(MixChannelIsPlaying((uint32_t)system->m_index << 28 | 1, &playing), MIX_ERR_NOT_INITIALISED);
    EXPECT_FALSE(playing);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

TEST(MixApi, WithoutSoftwareMixingThereIsNoGraph) {
    HMixSystem system = MixTestSystem(4, MIX_INIT_STREAM_FROM_UPDATE | MIX_INIT_SOFTWARE_DISABLE);
    EXPECT_EQ(system->m_soundCard, nullptr);
    HMixSound sound = nullptr;
    EXPECT_EQ(MixSystemCreateSound(system, "a.wav", MIX_MODE_SOFTWARE, nullptr, &sound), MIX_ERR_NEEDS_SOFTWARE);
    EXPECT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

TEST(MixApi, ResultNamesCoverTheCodes) {
    EXPECT_STREQ(MixResultName(MIX_ERR_CHANNEL_STOLEN), "MIX_ERR_CHANNEL_STOLEN");
    EXPECT_STREQ(MixResultName(MIX_ERR_UNSUPPORTED), "MIX_ERR_UNSUPPORTED");
    EXPECT_STREQ(MixResultName(1), "?");
    EXPECT_STREQ(MixResultName(-5), "?");
}
