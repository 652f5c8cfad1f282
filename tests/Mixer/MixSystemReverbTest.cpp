// The system's reverbs: its two built-in reverbs and their units in the graph, voices that
// send into them, and the update's blend of zones into the ambient reverb.
#include "Mixer/MixReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Mixer/MixDsp.h"
#include "Mixer/MixSystem.h"
#include "Mixer/Mixer.h"
#include "MixTestFiles.h"
#include "MixTestUnits.h"

using namespace IMixer;

namespace {

MixReverbProperties Hall(int32_t instance = 0) {
    MixReverbProperties p = MIX_REVERB_OFF;
    p.m_instance = instance;
    p.m_environment = 0;
    p.m_room = 0;
    p.m_reverb = 0;
    p.m_decayTime = 1.5f;
    p.m_reflections = -10000;
    return p;
}

HMixSound ShortTone(HMixSystem system) {
    std::vector<int16_t> pcm(4410);  // 0.1 s of 1 kHz
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = (int16_t)std::lround(16000 * std::sin(2 * M_PI * 1000 * double(i) / 44100.0));
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, 1);
    HMixSound sound = nullptr;
    EXPECT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), MIX_TEST_GAME_MODE, &info, &sound), MIX_OK);
    return sound;
}

// The loudest sample of blocks `from` .. `to` - 1 (of 1024 frames) after the voice starts.
int32_t TailPeak(HMixSystem system, bool reverb, int32_t from, int32_t to) {
    if (reverb) {
        MixReverbProperties hall = Hall();
        EXPECT_EQ(system->SetReverbProperties(&hall, false), MIX_OK);
    }
    HMixSound sound = ShortTone(system);
    HMixChannel channel = 0;
    EXPECT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    int32_t peak = 0;
    for (int32_t block = 0; block < to; ++block) {
        std::vector<int16_t> out = MixTestPull(system, 1024);
        if (block == 8) {
            EXPECT_EQ(MixSystemUpdate(system), MIX_OK);  // the voice has ended by now
        }
        if (block < from) continue;
        for (int16_t s : out) peak = std::max(peak, std::abs((int32_t)s));
    }
    bool playing = true;
    EXPECT_EQ(MixChannelIsPlaying(channel, &playing) == MIX_OK && playing, false);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    return peak;
}

}  // namespace

TEST(MixSystemReverb, BuiltInReverbsRestUntilGivenAnEnvironment) {
    HMixSystem system = MixTestSoundSystem();
    for (ReverbI* reverb : {system->m_globalReverb, system->m_ambientReverb}) {
        ASSERT_NE(reverb, nullptr);
        DSPI* unit = reverb->m_instances[0].m_unit;
        ASSERT_NE(unit, nullptr);  // made at init, fed into the channel-group target
        EXPECT_EQ(unit->m_desc.m_typeId, REVERB_UNIT_TYPE);
        EXPECT_FALSE(unit->m_flags & DSPI_ACTIVE);  // no environment: it costs nothing
    }
    EXPECT_EQ(system->m_globalReverb->m_instances[2].m_unit, nullptr);
    MixReverbProperties hall = Hall(2);
    ASSERT_EQ(system->SetReverbProperties(&hall, false), MIX_OK);
    DSPI* unit = system->m_globalReverb->m_instances[2].m_unit;
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->m_flags & DSPI_ACTIVE);
    MixReverbProperties got = {};
    got.m_instance = 2;
    ASSERT_EQ(system->GetReverbProperties(&got), MIX_OK);
    EXPECT_EQ(got.m_decayTime, 1.5f);
    hall.m_instance = 4;
    EXPECT_EQ(system->SetReverbProperties(&hall, false), MIX_ERR_REVERB_INSTANCE);
    // A caller's ambient properties wake the ambient reverb even without an environment.
    MixReverbProperties ambient = MIX_REVERB_OFF;
    ASSERT_EQ(system->SetAmbientReverbProperties(&ambient, false), MIX_OK);
    EXPECT_TRUE(system->m_ambientReverb->m_instances[0].m_unit->m_flags & DSPI_ACTIVE);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

TEST(MixSystemReverb, AVoiceSoundsOnThroughTheGlobalReverb) {
    // A 0.1 s tone: without reverb the blocks from 0.3 s on are silent; with a 1.5 s hall
    // its tail is still clearly heard there.
    HMixSystem dry = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    EXPECT_EQ(TailPeak(dry, false, 14, 24), 0);
    EXPECT_EQ(MixSystemRelease(dry), MIX_OK);
    HMixSystem wet = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    EXPECT_GT(TailPeak(wet, true, 14, 24), 100);
    EXPECT_EQ(MixSystemRelease(wet), MIX_OK);
}

TEST(MixSystemReverb, UpdateBlendsZonesAtTheListenerIntoTheAmbientReverb) {
    struct Case {
        float distance;     // of the listener from the zone's centre
        float decay;        // the ambient reverb's decay after the update
    } cases[] = {{0, 3.0f}, {15, 1.5f}, {25, 0.1f}};  // half weight: half the zone's decay
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        HMixSystem system = MixTestSoundSystem();
        ReverbI* zone = nullptr;
        ASSERT_EQ(system->CreateReverb(REVERB_KIND_BLEND, &zone), MIX_OK);
        MixVector centre = {0, 0, 0};
        ASSERT_EQ(zone->Set3DAttributes(&centre, 10, 20), MIX_OK);
        MixReverbProperties p = Hall();
        p.m_room = -1000;
        p.m_decayTime = 3.0f;
        ASSERT_EQ(zone->SetProperties(&p), MIX_OK);
        MixReverbProperties off = MIX_REVERB_OFF;
        ASSERT_EQ(system->SetAmbientReverbProperties(&off, false), MIX_OK);
        system->m_listeners[0].m_position = {c.distance, 0, 0};
        ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
        MixReverbProperties got = {};
        ASSERT_EQ(system->GetAmbientReverbProperties(&got), MIX_OK);
        EXPECT_NEAR(got.m_decayTime, c.decay, 1e-5);
        if (c.distance == 0) {
            EXPECT_EQ(got.m_room, -1000);
        }
        ASSERT_EQ(system->ReverbRelease(zone), MIX_OK);
        EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    }
}

TEST(MixSystemReverb, UpdateWeighsA3DVoiceIntoEachZoneByItsPosition) {
    HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    ReverbI* zone = nullptr;
    ASSERT_EQ(system->CreateReverb(REVERB_KIND_SENDS, &zone), MIX_OK);
    MixVector centre = {100, 0, 0};
    ASSERT_EQ(zone->Set3DAttributes(&centre, 10, 20), MIX_OK);
    std::vector<int16_t> pcm(44100, 1000);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, 1);
    HMixSound sound = nullptr;
    ASSERT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), MIX_TEST_GAME_MODE | MIX_MODE_3D, &info, &sound),
              MIX_OK);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    ChannelI* c = nullptr;
    ASSERT_EQ(system->ValidateChannel(channel, &c), MIX_OK);
    ASSERT_TRUE(c->Is3D());
    const struct {
        float x;
        float wet;
    } cases[] = {{115, (float)std::pow(10.0, -1.5)}, {105, 1.0f}, {130, 0.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x);
        c->m_position3d[0] = k.x;
        ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
        float wet = -1;
        ASSERT_EQ(zone->GetChannelWetLevel(0, c->m_index, &wet), MIX_OK);
        EXPECT_NEAR(wet, k.wet, 1e-6);
        ASSERT_EQ(system->m_ambientReverb->GetChannelWetLevel(0, c->m_index, &wet), MIX_OK);
        EXPECT_EQ(wet, 1.0f);
    }
    EXPECT_EQ(MixChannelStop(channel), MIX_OK);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    ASSERT_EQ(system->ReverbRelease(zone), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}

// Walls between the listener and a zone's centre lower the zone in the ambient blend, and
// walls between a voice and a zone's centre lower the voice's send, each by the walls'
// reverb occlusion.
TEST(MixSystemReverb, WallsLowerZonesByTheirReverbOcclusion) {
    HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 4);
    // A double-sided square across the x axis, half occluding reverb.
    const MixVector square[4] = {{0, -2, -2}, {0, 2, -2}, {0, 2, 2}, {0, -2, 2}};
    auto wallAt = [&](float x) {
        HMixGeometry wall = nullptr;
        EXPECT_EQ(MixSystemCreateGeometry(system, &wall), MIX_OK);
        EXPECT_EQ(MixGeometryAddPolygon(wall, 0.0f, 0.5f, true, 4, square, nullptr), MIX_OK);
        MixVector at = {x, 0, 0};
        EXPECT_EQ(MixGeometrySetPosition(wall, &at), MIX_OK);
        return wall;
    };

    // The ambient blend: the listener 5 units from a blending zone's centre (full weight),
    // a wall between them: half the weight, half the zone's decay.
    ReverbI* blend = nullptr;
    ASSERT_EQ(system->CreateReverb(REVERB_KIND_BLEND, &blend), MIX_OK);
    MixVector origin = {0, 0, 0};
    ASSERT_EQ(blend->Set3DAttributes(&origin, 10, 20), MIX_OK);
    MixReverbProperties p = Hall();
    p.m_decayTime = 3.0f;
    ASSERT_EQ(blend->SetProperties(&p), MIX_OK);
    MixReverbProperties off = MIX_REVERB_OFF;
    ASSERT_EQ(system->SetAmbientReverbProperties(&off, false), MIX_OK);
    system->m_listeners[0].m_position = {5, 0, 0};
    HMixGeometry first = wallAt(2.5f);
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    MixReverbProperties got = {};
    ASSERT_EQ(system->GetAmbientReverbProperties(&got), MIX_OK);
    EXPECT_NEAR(got.m_decayTime, 1.5f, 1e-5);
    ASSERT_EQ(system->ReverbRelease(blend), MIX_OK);

    // The sends: a 3-D voice 5 units from a sending zone's centre (full gain), a wall
    // between them.
    ReverbI* sends = nullptr;
    ASSERT_EQ(system->CreateReverb(REVERB_KIND_SENDS, &sends), MIX_OK);
    MixVector centre = {100, 0, 0};
    ASSERT_EQ(sends->Set3DAttributes(&centre, 10, 20), MIX_OK);
    HMixGeometry second = wallAt(102.5f);
    std::vector<int16_t> pcm(44100, 1000);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, 1);
    HMixSound sound = nullptr;
    ASSERT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), MIX_TEST_GAME_MODE | MIX_MODE_3D, &info, &sound),
              MIX_OK);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    ChannelI* c = nullptr;
    ASSERT_EQ(system->ValidateChannel(channel, &c), MIX_OK);
    c->m_position3d[0] = 105;
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    float wet = -1;
    ASSERT_EQ(sends->GetChannelWetLevel(0, c->m_index, &wet), MIX_OK);
    EXPECT_NEAR(wet, 0.5f, 1e-6);

    EXPECT_EQ(MixChannelStop(channel), MIX_OK);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    ASSERT_EQ(system->ReverbRelease(sends), MIX_OK);
    EXPECT_EQ(MixGeometryRelease(first), MIX_OK);
    EXPECT_EQ(MixGeometryRelease(second), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}
