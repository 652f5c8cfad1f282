// Channels over real voices: clamps, stealing and handles, the move between emulated and
// real voices, sound-group limits, rolloff, sync points, added units and the pools.
#include "Mixer/MixChannel.h"

#include <gtest/gtest.h>

#include <vector>

#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixTestFiles.h"

using namespace IMixer;

namespace {
// A real voice that plays until it is stopped and remembers what it was given: the
// software voices proper come with the software mixer.
class TestVoice : public ChannelReal3D {
public:
    // Keeps the gain in a field instead of passing it on, so the voice needs no mixer graph behind
    // it.
    MIX_RESULT SetVolume(float volume) override {
        m_volume = volume;
        return MIX_OK;
    }
    // Starts at -1, outside the range of 0 to 1, so a voice that was never given a volume differs
    // from a silent one.
    float m_volume = -1;
};

// Fills the software output's voice slots with test voices.
void GiveVoices(HMixSystem system) {
    // Call this before playing anything that should get a real voice. Tests that leave it out run
    // their channels on emulated voices.
    ChannelPool* pool = system->m_softwareOutput->m_pool2d;
    for (int32_t i = 0; i < pool->Count(); ++i) ASSERT_EQ(pool->SetChannel(i, MIX_NEW(TestVoice), nullptr), MIX_OK);
}

// Makes a sound from raw memory. A frame is two 16-bit samples, or 4 bytes, so 400 frames are
// described as 1600 bytes. The buffer holds 44100 frames, which is the most a caller may ask for.
HMixSound Tone(HMixSystem system, uint32_t mode = MIX_TEST_GAME_MODE, uint32_t frames = 44100) {
    // Static, so the samples outlive every sound made from them.
    static std::vector<int16_t> s_pcm(44100 * 2, 100);
    MixCreateSoundInfo info = MixTestRawInfo(frames * 4);
    HMixSound sound = nullptr;
    EXPECT_EQ(MixSystemCreateSound(system, (const char*)s_pcm.data(), mode, &info, &sound), MIX_OK);
    return sound;
}

// With MIX_CHANNEL_FREE the mixer picks the slot and may steal one; an explicit index takes that
// slot even while it plays.
HMixChannel Play(HMixSystem system, HMixSound sound, int32_t index = MIX_CHANNEL_FREE) {
    HMixChannel channel = 0;
    EXPECT_EQ(MixSystemPlaySound(system, index, sound, false, &channel), MIX_OK);
    return channel;
}

// Turns a handle into its slot for checks on internal fields. The handle must still be current, or
// the result is null. The pointer names the slot and not one play of it, so it stays the same when
// another sound takes the slot over.
ChannelI* Slot(HMixSystem system, HMixChannel handle) {
    ChannelI* c = nullptr;
    EXPECT_EQ(system->ValidateChannel(handle, &c), MIX_OK);
    return c;
}

// True while the channel runs on an emulated voice, which keeps time but makes no sound.
bool IsVirtual(HMixSystem system, HMixChannel handle) {
    bool v = false;
    EXPECT_EQ(Slot(system, handle)->IsVirtual(&v), MIX_OK);
    return v;
}

// Sounds are released before the system that made them.
void Release(HMixSystem system, std::vector<HMixSound> sounds) {
    for (HMixSound s : sounds) EXPECT_EQ(MixSoundRelease(s), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}
}  // namespace

// Values out of range are pulled to the nearest limit and still return MIX_OK. Errors are kept for
// calls that do not fit the sound or the speaker layout.
TEST(MixChannel, SettersClampSilently) {
    HMixSystem system = MixTestSoundSystem();
    HMixSound sound = Tone(system, MIX_TEST_GAME_LOOP);
    HMixChannel handle = Play(system, sound);
    ChannelI* c = Slot(system, handle);
    EXPECT_EQ(MixChannelSetVolume(handle, 1.5f), MIX_OK);
    EXPECT_EQ(c->m_volume, 1.0f);
    EXPECT_EQ(MixChannelSetPan(handle, -3.0f), MIX_OK);
    EXPECT_EQ(c->m_pan, -1.0f);
    // Speaker gains run from 0 to 5, so 7 becomes 5 and -1 becomes 0.
    const float mix[8] = {7, 0.5f, -1, 0, 0, 0, 0, 0};
    EXPECT_EQ(c->SetSpeakerMix(mix, true), MIX_OK);
    EXPECT_EQ(c->m_speakerMix[0], 5.0f);
    EXPECT_EQ(c->m_speakerMix[2], 0.0f);
    // The limit applies to the size of the frequency; a negative sign survives, as the next call
    // shows.
    EXPECT_EQ(MixChannelSetFrequency(handle, 2000000.0f), MIX_OK);
    EXPECT_EQ(c->m_frequency, 1000000.0f);
    EXPECT_EQ(MixChannelSetFrequency(handle, -44100.0f), MIX_OK);  // this voice plays backwards
    EXPECT_EQ(c->m_frequency, -44100.0f);
    MixVector at = {1, 2, 3};
    // The sound was made with a 2D mode, so both positional setters are refused.
    EXPECT_EQ(MixChannelSet3dAttributes(handle, &at, nullptr), MIX_ERR_NEEDS_3D);
    EXPECT_EQ(MixChannelSet3dMinMaxDistance(handle, 1, 2), MIX_ERR_NEEDS_3D);
    // Levels stop at 1, unlike the speaker mix above: the 2 comes back as 1.
    const float levels[2] = {0.5f, 2};
    EXPECT_EQ(c->SetSpeakerLevels(MIX_SPEAKER_FRONT_CENTER, levels, 2, true), MIX_ERR_SPEAKER_MISSING);  // stereo
    // The array holds two levels, so a count of 7 has to be turned down before the levels are
    // read.
    EXPECT_EQ(c->SetSpeakerLevels(MIX_SPEAKER_FRONT_RIGHT, levels, 7, true), MIX_ERR_TOO_MANY_CHANNELS);
    EXPECT_EQ(c->SetSpeakerLevels(MIX_SPEAKER_FRONT_RIGHT, levels, 2, true), MIX_OK);
    float back[2] = {};
    c->GetSpeakerLevels(MIX_SPEAKER_FRONT_RIGHT, back, 2);
    EXPECT_EQ(back[1], 1.0f);
    EXPECT_EQ(c->SetDelay(3, 0, 0), MIX_ERR_BAD_PARAM);
    Release(system, {sound});
}

TEST(MixChannel, StealingTakesTheLeastImportantSlotAndOldHandlesSaySo) {
    HMixSystem system = MixTestSoundSystem(2);
    HMixSound important = Tone(system), minor = Tone(system), next = Tone(system);
    // Set before the play, because a channel takes its priority from the sound when it starts.
    important->SetPlaybackDefaults(44100, 1, 0, 10);  // smaller priority numbers matter more
    HMixChannel a = Play(system, important);
    HMixChannel b = Play(system, minor);
    HMixChannel c = Play(system, next);  // both slots play: the least important goes
    // The shift binds tighter than the mask, so each side is the slot index from bits 16 to 27.
    // Equal values mean that c landed in the slot b had.
    EXPECT_EQ(c >> 16 & 0xFFF, b >> 16 & 0xFFF);
    bool playing = false;
    // Stealing counts as a stop and a new play, which puts the slot two generations past b.
    EXPECT_EQ(MixChannelIsPlaying(b, &playing), MIX_ERR_CHANNEL_STOLEN);
    EXPECT_EQ(MixChannelIsPlaying(a, &playing), MIX_OK);
    EXPECT_TRUE(playing);
    EXPECT_EQ(MixChannelStop(c), MIX_OK);
    EXPECT_EQ(MixChannelIsPlaying(c, &playing), MIX_ERR_BAD_HANDLE);  // stopped, not played again
    HMixChannel any = 0;
    // This handle carries generation 0 and so skips the generation check. The answer then comes
    // from the state of the slot itself.
    ASSERT_EQ(MixSystemGetChannel(system, (int32_t)(c >> 16 & 0xFFF), &any), MIX_OK);
    EXPECT_EQ(MixChannelIsPlaying(any, &playing), MIX_ERR_CHANNEL_STOLEN);  // stopped since it played
    // An explicit slot is taken whatever plays there.
    HMixChannel d = Play(system, next, (int32_t)(a >> 16 & 0xFFF));
    EXPECT_EQ(MixChannelIsPlaying(a, &playing), MIX_ERR_CHANNEL_STOLEN);
    EXPECT_EQ(MixChannelIsPlaying(d, &playing), MIX_OK);
    // The counts follow the slots: the only play of important was just replaced, and of the two
    // plays of next, c was stopped and d is running.
    EXPECT_EQ(important->m_playingCount, 0);
    EXPECT_EQ(next->m_playingCount, 1);
    // Starts at 7 to show that a refused play clears the handle. Index 5 is past the two slots.
    HMixChannel none = 7;
    EXPECT_EQ(MixSystemPlaySound(system, 5, next, false, &none), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(none, 0u);
    Release(system, {important, minor, next});

    // With no slots there is nothing to steal either, so even MIX_CHANNEL_FREE fails.
    HMixSystem empty = MixTestSoundSystem(0);
    HMixSound sound = Tone(empty);
    EXPECT_EQ(MixSystemPlaySound(empty, MIX_CHANNEL_FREE, sound, false, &none), MIX_ERR_NO_FREE_CHANNEL);
    Release(empty, {sound});
}

TEST(MixChannel, VirtualChannelsTakeRealVoicesAsTheyFree) {
    // Four slots share two real voices, so a third play gets a slot but no real voice.
    HMixSystem system = MixTestSoundSystem(4, MIX_INIT_STREAM_FROM_UPDATE, 2);
    GiveVoices(system);
    HMixSound sound = Tone(system, MIX_TEST_GAME_LOOP);
    // The declarators are initialised from left to right, so first and second get the two voices.
    HMixChannel first = Play(system, sound), second = Play(system, sound), third = Play(system, sound);
    EXPECT_FALSE(IsVirtual(system, first));
    EXPECT_FALSE(IsVirtual(system, second));
    EXPECT_TRUE(IsVirtual(system, third));  // no voice left: it keeps time on an emulated one
    ASSERT_EQ(Slot(system, third)->SetPosition(3000, MIX_UNIT_PCM), MIX_OK);
    // The stop frees a real voice at once, but third moves onto it only in the system update that
    // follows.
    EXPECT_EQ(MixChannelStop(first), MIX_OK);
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_FALSE(IsVirtual(system, third));
    uint32_t position = 0;
    ASSERT_EQ(MixChannelGetPosition(third, &position, MIX_UNIT_PCM), MIX_OK);
    // At least 3000 and not exactly, because the update may move the position on by the time that
    // has passed.
    EXPECT_GE(position, 3000u);  // it goes on from where it was
    bool playing = false;
    EXPECT_EQ(MixChannelIsPlaying(third, &playing), MIX_OK);  // the same handle throughout
    EXPECT_TRUE(playing);

    // A more important sound takes a voice from the least important real one.
    HMixSound loud = Tone(system, MIX_TEST_GAME_LOOP);
    // Priority 0 comes before the default one that second and third were started with.
    loud->SetPlaybackDefaults(44100, 1, 0, 0);
    HMixChannel urgent = Play(system, loud);
    // A new play does not push out a real voice by itself; the channels change places in the next
    // update.
    EXPECT_TRUE(IsVirtual(system, urgent));
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_FALSE(IsVirtual(system, urgent));
    // The two have equal priority, so the test asks only that exactly one is virtual and leaves
    // open which.
    EXPECT_NE(IsVirtual(system, second), IsVirtual(system, third));  // one of them gave its voice up
    Release(system, {sound, loud});
}

TEST(MixChannel, AQuietChannelGoesVirtualOnceAndKeepsItsPlace) {
    // MIX_INIT_VOL0_BECOMES_VIRTUAL is what sends a silent channel to an emulated voice. There is
    // a single real voice, so the way back depends on that one being free.
    HMixSystem system = MixTestSoundSystem(2, MIX_INIT_STREAM_FROM_UPDATE | MIX_INIT_VOL0_BECOMES_VIRTUAL, 1);
    GiveVoices(system);
    HMixSound sound = Tone(system, MIX_TEST_GAME_LOOP);
    HMixChannel handle = Play(system, sound);
    ChannelI* c = Slot(system, handle);
    ASSERT_FALSE(IsVirtual(system, handle));
    // Static because the callback is a plain function pointer, and a lambda that captures cannot
    // become one. It is cleared because statics keep their contents when the test is repeated in
    // one process.
    static std::vector<uint32_t> s_calls;
    s_calls.clear();
    c->SetCallback(MIX_CALLBACK_VIRTUAL, [](uint32_t, int32_t kind, void*, uint32_t value, uint32_t) -> MIX_RESULT {
        EXPECT_EQ(kind, MIX_CALLBACK_VIRTUAL);
        s_calls.push_back(value);
        return MIX_OK;
    }, nullptr);
    ASSERT_EQ(c->SetPosition(5000, MIX_UNIT_PCM), MIX_OK);
    // Going virtual happens inside the setter, without waiting for an update.
    EXPECT_EQ(MixChannelSetVolume(handle, 0.0f), MIX_OK);
    EXPECT_TRUE(IsVirtual(system, handle));
    // The channel is already virtual, so the same volume again must not report a second change.
    EXPECT_EQ(MixChannelSetVolume(handle, 0.0f), MIX_OK);
    EXPECT_EQ(s_calls, std::vector<uint32_t>{1});
    uint32_t position = 0;
    ASSERT_EQ(MixChannelGetPosition(handle, &position, MIX_UNIT_PCM), MIX_OK);
    // Exact here, because no update ran between setting the position and reading it.
    EXPECT_EQ(position, 5000u);
    // Audible again, it comes back to the free real voice at the next update.
    EXPECT_EQ(MixChannelSetVolume(handle, 1.0f), MIX_OK);
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_FALSE(IsVirtual(system, handle));
    // The callback's value is 1 on going virtual and 0 on coming back.
    EXPECT_EQ(s_calls, (std::vector<uint32_t>{1, 0}));
    Release(system, {sound});
}

TEST(MixChannel, SoundGroupsLimitWhatIsAudible) {
    struct Case {
        int32_t behaviour;
        MIX_RESULT result;
    };
    const Case cases[] = {{SOUNDGROUP_FAIL, MIX_ERR_MAX_AUDIBLE}, {SOUNDGROUP_MUTE, MIX_OK}, {SOUNDGROUP_STEAL_LOWEST, MIX_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        HMixSystem system = MixTestSoundSystem(8);
        SoundGroupI* group = nullptr;
        ASSERT_EQ(system->CreateSoundGroup("voices", &group), MIX_OK);
        // Limit and behaviour are set before the first play, because the group is asked each time
        // one of its sounds starts.
        group->m_maxAudible = 2;
        group->m_behaviour = c.behaviour;
        HMixSound sound = Tone(system), other = Tone(system);
        // The sound has to join before it plays for its channels to count towards this group's
        // limit of 2.
        ASSERT_EQ(sound->SetSoundGroup(group), MIX_OK);
        HMixChannel first = Play(system, sound), second = Play(system, sound);
        Play(system, other);  // another group's sound plays beside them
        int32_t playing = 0;
        // Three channels play at this point, but the one from other is outside the group.
        group->GetNumPlaying(&playing);
        EXPECT_EQ(playing, 2);
        HMixChannel third = 0;
        // Two are already audible, so this play is over the limit. Only SOUNDGROUP_FAIL reports
        // that; the other two behaviours return MIX_OK and differ in what happens to the channels.
        EXPECT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &third), c.result);
        bool stillPlaying = false;
        if (c.behaviour == SOUNDGROUP_MUTE) {
            float audibility = 1;
            Slot(system, third)->GetAudibility(&audibility, true);
            EXPECT_EQ(audibility, 0.0f);  // it plays, but starts at no gain
        }
        if (c.behaviour == SOUNDGROUP_STEAL_LOWEST) {
            EXPECT_EQ(third >> 16 & 0xFFF, second >> 16 & 0xFFF);  // the group's least important slot
            EXPECT_EQ(MixChannelIsPlaying(second, &stillPlaying), MIX_ERR_CHANNEL_STOLEN);
            EXPECT_EQ(MixChannelIsPlaying(first, &stillPlaying), MIX_OK);
        }
        // Both sounds go first, so the group has no member left when it is released.
        MixSoundRelease(sound);
        MixSoundRelease(other);
        group->Release();
        EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    }
}

TEST(MixChannel, RolloffTurnsDistanceIntoGain) {
    HMixSystem system = MixTestSoundSystem();
    // The 2D bit is taken out before the 3D one goes in, so the sound has just one kind.
    const uint32_t mode3d = (MIX_TEST_GAME_MODE & ~MIX_MODE_2D) | MIX_MODE_3D;
    // Each point is a distance in x and a volume in y, in order of rising distance. At 10 the
    // curve is a third of the way from 5 to 20, so the gain is 0.8 - 0.6 / 3 = 0.6.
    const MixVector points[] = {{0, 1, 0}, {5, 0.8f, 0}, {20, 0.2f, 0}};
    struct Case {
        uint32_t rolloff;
        float distance, gain;
    };
    const Case cases[] = {
        {MIX_MODE_3D_LOG_ROLLOFF, 10, 0.1f},          // minimum / distance
        {MIX_MODE_3D_LINEAR_ROLLOFF, 10, 90.0f / 99},  // (maximum - distance) / (maximum - minimum)
        {MIX_MODE_3D_LOG_ROLLOFF, 0.5f, 1.0f},        // inside the minimum
        {MIX_MODE_3D_LINEAR_ROLLOFF, 150, 0.0f},      // past the maximum
        {MIX_MODE_3D_CUSTOM_ROLLOFF, 10, 0.6f},       // between the points at 5 and 20
        {MIX_MODE_3D_CUSTOM_ROLLOFF, 30, 0.2f},       // past the last point: its volume
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rolloff << std::dec << " at " << c.distance);
        HMixSound sound = Tone(system, mode3d | c.rolloff);
        ASSERT_EQ(sound->SetRolloffPoints(points, 3), MIX_OK);
        HMixChannel handle = Play(system, sound);
        // These are the limits the formulas use: at distance 10, logarithmic rolloff gives 1 / 10
        // and linear gives (100 - 10) / (100 - 1).
        ASSERT_EQ(MixChannelSet3dMinMaxDistance(handle, 1, 100), MIX_OK);
        // The listener is at the origin, so the offset along z is the whole distance.
        MixVector at = {0, 0, c.distance};
        ASSERT_EQ(MixChannelSet3dAttributes(handle, &at, nullptr), MIX_OK);
        // The distance and its gain are read only after this update, which has to see the new
        // position.
        ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
        ChannelI* channel = Slot(system, handle);
        EXPECT_NEAR(channel->m_distanceGain, c.gain, 1e-6);
        EXPECT_NEAR(channel->m_distance, c.distance, 1e-5);
        MixSoundRelease(sound);
    }
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

TEST(MixChannel, SyncPointsFireInOrderAndAgainAfterALoop) {
    HMixSystem system = MixTestSoundSystem();
    HMixSound sound = Tone(system, MIX_TEST_GAME_LOOP, 400);
    // The later marker is added first on purpose. Points are numbered by position, so the one at
    // 100 reports 0 and the one at 300 reports 1.
    ASSERT_EQ(sound->AddMarker(300, MIX_UNIT_PCM, "late", nullptr), MIX_OK);
    ASSERT_EQ(sound->AddMarker(100, MIX_UNIT_PCM, "early", nullptr), MIX_OK);
    HMixChannel handle = Play(system, sound);
    ChannelI* c = Slot(system, handle);
    static std::vector<uint32_t> s_fired;
    s_fired.clear();
    c->SetCallback(MIX_CALLBACK_SYNC_POINT, [](uint32_t, int32_t, void*, uint32_t number, uint32_t) -> MIX_RESULT {
        s_fired.push_back(number);
        return MIX_OK;
    }, nullptr);
    ASSERT_EQ(MixChannelSetFrequency(handle, 1000.0f), MIX_OK);  // one frame per millisecond
    // The emulated voice moves by each update's elapsed time; an update reports the points
    // passed up to its start, so each step is followed by an update of no time.
    auto advance = [c](uint32_t ms) {
        // The first call moves the voice, and the second reports what that move passed.
        c->Update(ms);
        c->Update(0);
    };
    // From 0 to 150 passes only the point at 100.
    advance(150);
    EXPECT_EQ(s_fired, std::vector<uint32_t>{0});
    advance(200);  // 350
    EXPECT_EQ(s_fired, (std::vector<uint32_t>{0, 1}));
    advance(100);  // 450 loops to 50: nothing passed since
    EXPECT_EQ(s_fired, (std::vector<uint32_t>{0, 1}));
    advance(100);  // 150
    // After the loop the point at 100 is passed again and fires under its old number.
    EXPECT_EQ(s_fired, (std::vector<uint32_t>{0, 1, 0}));
    Release(system, {sound});
}

TEST(MixChannel, AddDspChainsFreeUnitsOnly) {
    HMixSystem system = MixTestSoundSystem();
    HMixSound sound = Tone(system);
    HMixChannel handle = Play(system, sound);
    ChannelI* c = Slot(system, handle);
    MIX_DSP_DESC desc = {};
    strcpy(desc.m_name, "effect");
    desc.m_version = 0x10100;
    DSPI* unit = nullptr;
    ASSERT_EQ(system->CreateDsp(&desc, &unit), MIX_OK);
    EXPECT_EQ(c->AddDsp(nullptr), MIX_ERR_BAD_PARAM);
    ASSERT_EQ(c->AddDsp(unit), MIX_OK);  // a unit in no chain is taken
    // Both flags are set as soon as AddDsp returns, before the graph itself has changed.
    EXPECT_EQ(unit->m_flags & (DSPI_ACTIVE | DSPI_CHAINED), DSPI_ACTIVE | DSPI_CHAINED);
    EXPECT_EQ(c->AddDsp(unit), MIX_ERR_DSP_CONNECTION);  // already in one
    // The new connection is queued, so it has to be flushed before the head's inputs can be read.
    ASSERT_EQ(system->FlushRequests(true), MIX_OK);
    DSPI* head = nullptr;
    ASSERT_EQ(c->GetDspHead(&head), MIX_OK);
    DSPI* input = nullptr;
    // The unit sits directly in front of the head, as its first input.
    ASSERT_EQ(head->InputAt(0, &input, nullptr, true), MIX_OK);
    EXPECT_EQ(input, unit);
    // The channel is stopped before the unit is destroyed, so nothing is playing through it when
    // it goes.
    EXPECT_EQ(MixChannelStop(handle), MIX_OK);
    unit->Destroy(true);
    Release(system, {sound});
}

TEST(MixChannel, PoolsHandOutAllOrNothing) {
    HMixSystem system = MixTestSoundSystem(2, MIX_INIT_STREAM_FROM_UPDATE, 4);
    GiveVoices(system);
    ChannelPool* pool = system->m_softwareOutput->m_pool2d;
    ChannelReal* got[8] = {};
    int32_t found = 0;
    // An index of -1 lets the pool choose. The count found is reported even on failure: 4 of the 5
    // asked for.
    EXPECT_EQ(pool->Allocate(got, -1, 5, &found, false), MIX_ERR_NO_FREE_CHANNEL);
    EXPECT_EQ(found, 4);
    for (int32_t i = 0; i < 4; ++i) {
        bool playing = true;
        pool->m_channels[i]->IsPlaying(&playing);
        EXPECT_FALSE(playing);  // all handed back
    }
    ASSERT_EQ(pool->Allocate(got, -1, 4, &found, false), MIX_OK);
    // Marks the voices as playing by hand, so that none counts as free in the calls below.
    for (int32_t i = 0; i < 4; ++i) got[i]->m_flags |= CHANNELREAL_PLAYING;
    EXPECT_EQ(pool->Allocate(got, 2, 1, &found, false), MIX_OK);  // by index: taken even while playing
    EXPECT_EQ(got[0], pool->m_channels[2]);
    EXPECT_EQ(pool->Allocate(got, 2, 2, &found, false), MIX_ERR_NO_FREE_CHANNEL);
    EXPECT_EQ(pool->Allocate(nullptr, -1, 1, &found, false), MIX_ERR_BAD_PARAM);
    // The flags were set by hand and are cleared the same way before the system is released.
    for (int32_t i = 0; i < 4; ++i) pool->m_channels[i]->m_flags = 0;
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

TEST(MixChannel, TheRealVoiceBaseKeepsItsOwnRules) {
    HMixSystem system = MixTestSoundSystem();
    HMixSound sound = Tone(system, MIX_TEST_GAME_MODE, 1000);
    // The base class is used directly and outside any pool, so its own rules show without an
    // override in the way.
    ChannelReal voice;
    voice.Init(0, system, nullptr, nullptr);
    voice.SetupSound(sound);
    voice.m_length = sound->m_length;
    // The second value is a length and not an end: 0 + 1000 just fits the 1000 frames, while 1 +
    // 1000 would run one past them.
    EXPECT_EQ(voice.SetLoopPoints(0, 1000), MIX_OK);
    EXPECT_EQ(voice.SetLoopPoints(1, 1000), MIX_ERR_BAD_PARAM);
    uint32_t position = 0;
    EXPECT_EQ(voice.GetPosition(&position, MIX_UNIT_SENTENCE_PCM), MIX_ERR_BAD_PARAM);  // no sentence
    // Too large a position is not an error. It stops at 1000, the length itself, and not at the
    // last frame, 999.
    EXPECT_EQ(voice.SetPosition(5000, MIX_UNIT_PCM), MIX_OK);
    voice.GetPosition(&position, MIX_UNIT_PCM);
    EXPECT_EQ(position, 1000u);  // kept within the sound
    bool playing = false;
    // Replaces the flags as a whole, so the reserved bit alone decides the answer.
    voice.m_flags = CHANNELREAL_RESERVED;
    voice.IsPlaying(&playing);
    EXPECT_TRUE(playing);  // reserved counts as playing before it starts
    // When both loop bits are given, the normal loop wins and the bidirectional bit is dropped.
    ASSERT_EQ(voice.SetMode(MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI), MIX_OK);
    EXPECT_EQ(voice.m_mode & (MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI), MIX_MODE_LOOP_NORMAL);
    voice.m_mode = MIX_MODE_HARDWARE | MIX_MODE_2D;
    // The call returns MIX_OK although the kind does not change.
    ASSERT_EQ(voice.SetMode(MIX_MODE_3D), MIX_OK);
    EXPECT_EQ(voice.m_mode & (MIX_MODE_2D | MIX_MODE_3D), MIX_MODE_2D);  // hardware keeps its kind
    Release(system, {sound});
}

TEST(MixChannel, ChannelsEndWithTheirSound) {
    HMixSystem system = MixTestSoundSystem();
    static int s_ends = 0;
    s_ends = 0;
    auto onEnd = [](uint32_t, int32_t kind, void*, uint32_t, uint32_t) -> MIX_RESULT {
        EXPECT_EQ(kind, MIX_CALLBACK_END);
        ++s_ends;
        return MIX_OK;
    };
    // A one-shot sound of 10 ms ends on its emulated voice, and the update frees its slot.
    HMixSound shot = Tone(system, MIX_TEST_GAME_MODE, 441);
    HMixChannel handle = Play(system, shot);
    ChannelI* c = Slot(system, handle);
    c->SetCallback(MIX_CALLBACK_END, onEnd, nullptr);
    // 5 ms is about 220 of the 441 frames, so the voice is still inside the sound.
    c->Update(5);
    bool playing = false;
    EXPECT_EQ(MixChannelIsPlaying(handle, &playing), MIX_OK);
    EXPECT_TRUE(playing);
    // Another 20 ms carries the voice past the end. The voice stops, but the slot keeps its
    // generation until the system update, so the handle still works and reports false.
    c->Update(20);
    EXPECT_EQ(MixChannelIsPlaying(handle, &playing), MIX_OK);
    EXPECT_FALSE(playing);
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_EQ(s_ends, 1);
    EXPECT_EQ(MixChannelIsPlaying(handle, &playing), MIX_ERR_BAD_HANDLE);  // the slot is free again
    EXPECT_EQ(shot->m_playingCount, 0);

    // A looping sound with no frames has no loop to go round: it ends too.
    const int16_t nothing[1] = {};
    // The length of zero bytes makes the sound empty; the pointer still refers to real memory.
    MixCreateSoundInfo info = MixTestRawInfo(0);
    HMixSound empty = nullptr;
    ASSERT_EQ(MixSystemCreateSound(system, (const char*)nothing, MIX_TEST_GAME_LOOP, &info, &empty), MIX_OK);
    handle = Play(system, empty);
    // Going round a loop of length zero would never use up the elapsed time, so the update has to
    // end the voice instead.
    Slot(system, handle)->Update(100);
    EXPECT_EQ(MixChannelIsPlaying(handle, &playing), MIX_OK);
    EXPECT_FALSE(playing);
    Release(system, {shot, empty});
}

TEST(MixChannel, TheEmulatedVoiceKeepsTimeAndEndsEveryUpdate) {
    struct Case {
        const char* m_name;
        uint32_t m_loop;  // loop mode bits
        float m_frequency;
        uint32_t m_position, m_elapsedMs;
        uint32_t m_wantPosition;
        // 0 means the voice runs forward and 1 backward.
        int32_t m_wantDirection;
        bool m_wantPlaying;
    };
    // The sound has 2000 frames; the loop is its first 1000, endless.
    const Case cases[] = {
        {"10 ms at 44100 Hz", MIX_MODE_LOOP_OFF, 44100, 0, 10, 441, 0, true},
        {"a one-shot reaching its end", MIX_MODE_LOOP_OFF, 44100, 1990, 10, 2000, 0, false},
        {"an endless loop goes round", MIX_MODE_LOOP_NORMAL, 44100, 990, 10, 431, 0, true},
        {"a bidirectional loop turns back", MIX_MODE_LOOP_BIDI, 44100, 990, 10, 990, 1, true},
        // No advance cannot take the voice back inside its loop: it stays for the next update.
        {"a bidirectional loop at its end, same millisecond", MIX_MODE_LOOP_BIDI, 44100, 1000, 0, 1000, 0, true},
        {"a bidirectional loop past its end below 1 Hz", MIX_MODE_LOOP_BIDI, 0.5f, 1200, 1000, 1200, 0, true},
    };
    HMixSystem system = MixTestSoundSystem();
    HMixSound sound = Tone(system, MIX_TEST_GAME_LOOP, 2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        HMixChannel handle = Play(system, sound);
        ChannelI* channel = Slot(system, handle);
        ASSERT_TRUE(IsVirtual(system, handle));
        // No real voices were handed out, so the first entry is the emulated voice.
        ChannelReal* voice = channel->m_real[0];
        ASSERT_EQ(MixChannelSetFrequency(handle, c.m_frequency), MIX_OK);
        // The fields are written straight into the voice, after the play has filled them in. This
        // sets states such as position 1200 behind a loop that ends at 1000.
        voice->m_mode = (voice->m_mode & ~(MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI)) | c.m_loop;
        voice->m_loopStart = 0;
        voice->m_loopLength = 1000;
        // -1 stands for a loop without end, so no case stops by running out of rounds.
        voice->m_loopCount = -1;
        voice->m_position = c.m_position;
        voice->m_direction = 0;
        // 10 ms at 44100 Hz is 441 frames. From 1990 that gives 2431, cut to 2000; from 990 it
        // gives 1431, less the loop's 1000 is 431. The bidirectional case also passes 1000 but
        // stays at 990 and only turns its direction. At 0.5 Hz a second is half a frame, which
        // rounds down to no move.
        ASSERT_EQ(voice->Update(c.m_elapsedMs), MIX_OK);
        EXPECT_EQ(voice->m_position, c.m_wantPosition);
        EXPECT_EQ(voice->m_direction, c.m_wantDirection);
        EXPECT_EQ((voice->m_flags & CHANNELREAL_PLAYING) != 0, c.m_wantPlaying);
        // Works for the one-shot that has ended too, because no system update has freed its slot
        // yet.
        EXPECT_EQ(MixChannelStop(handle), MIX_OK);
    }
    Release(system, {sound});
}
