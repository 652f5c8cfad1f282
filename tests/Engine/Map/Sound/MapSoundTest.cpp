// Map sound regions: the chunk and its refusals, the interned names, and the two mixers as
// the listener moves, through a recording stand-in of the sound system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CntBytes.h"
#include "Engine/Map/Sound/MapSound.h"
#include "Engine/Map/Sound/MapSoundFrame.h"
#include "support/CallLog.h"
#include "support/fakes/FakeSndPlay.h"

namespace {

// These tests write map sound chunks field by field, load them and move a listener through the
// regions. Chunk makes the bytes, Load parses them, and the fixture's Make and At drive the two
// mixers: one blends the regions' first sounds, the other plays the second sound of the nearest
// region. The fake sound system logs each call and remembers volumes by name, and taking the log
// empties it, so a test takes it before the step it wants to see alone. Interned names are shared
// between sets, so the tests check that none is left once the sets are freed.
constexpr uint16_t NONE = 0xFFFF;
// Names 0-5.
const std::u16string NAMES(u"chime\0hum\0surf\0wind\0reed\0frog\0\0", 31);
const MapParams PARAMS{{-3072, -3072, 3072, 3072}, 0, {0, 0, 0, 0}};

// The fields follow the chunk's order. Both names are indices into NAMES or NONE, and the radii
// are plain distances, which the loader squares.
struct Region {
    uint16_t first, second;
    float x, y;
    uint32_t inner, outer, middle;
};

// The last three arguments default to values the loader accepts, so a refusal test can spoil one
// of them at a time. The region tag and count are written even when there are no regions.
std::vector<uint8_t> Chunk(uint16_t defaultFirst, uint16_t defaultSecond, const std::vector<Region>& regions,
                           uint32_t version = 2, uint8_t regionTag = 1, uint8_t endTag = 255) {
    CntBytes b;
    b.U32(0x6D736E64);
    b.U32(version);
    b.U8(0);
    b.U16(defaultFirst);
    b.U16(defaultSecond);
    b.U8(regionTag);
    b.U16((uint32_t)regions.size());
    for (const Region& r : regions) {
        b.U16(r.first);
        b.U16(r.second);
        b.F32(r.x);
        b.F32(r.y);
        b.U32(r.inner);
        b.U32(r.outer);
        b.U32(r.middle);
    }
    b.U8(endTag);
    return b.Data();
}

MapSoundSet* Load(const std::vector<uint8_t>& bytes) {
    // Only a pointer to the names is passed, so the list ends at the empty name after "frog".
    return MapSoundLoad(&PARAMS, (uint32_t)bytes.size(), bytes.data(), NAMES.c_str());
}

class MapSoundMix : public ::testing::Test {
protected:
    void SetUp() override {
        FakeSndPlayReset();
        CallLogTake();
    }
    // The counts are checked after the free, because freeing the set is what must stop its sounds
    // and release its names.
    void TearDown() override {
        if (m_sound) MapSoundFree(m_sound);
        EXPECT_EQ(FakeSndPlayLiveSounds(), 0u);
        EXPECT_EQ(MapSoundInternedCount(), 0u);
    }
    void Make(uint16_t first, uint16_t second, const std::vector<Region>& regions) {
        m_sound = Load(Chunk(first, second, regions));
        // A failed ASSERT leaves Make but not the test that called it.
        ASSERT_NE(m_sound, nullptr);
    }
    void At(float x, float y) { MapSoundUpdate(m_sound, {x, y, 0}); }
    MapSoundSet* m_sound = nullptr;
};

TEST(MapSoundChunk, RegionsKeepSquaredRadiiAndSharedNames) {
    MapSoundSet* sound = Load(Chunk(0, NONE,
                                    {{1, 2, -10, 20, 30, 90, 60},
                                     {1, NONE, 0, 0, 0, 90, 60},     // inner 0: skipped
                                     {1, NONE, 0, 0, 30, 90, 100},   // middle past outer: skipped
                                     {NONE, 3, 5, 5, 10, 10, 10}}));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->regions.size(), 2u);
    const MapSoundRegion& r = sound->regions[0];
    EXPECT_EQ(r.x, -10.0f);
    EXPECT_EQ(r.inner2, 900.0f);
    EXPECT_EQ(r.middle2, 3600.0f);
    EXPECT_EQ(r.outer2, 8100.0f);
    EXPECT_EQ(std::u16string(r.first), u"hum");
    EXPECT_EQ(std::u16string(sound->defaults.first), u"chime");
    EXPECT_EQ(sound->defaults.second, nullptr);
    EXPECT_EQ(sound->regions[1].first, nullptr);
    // One copy per name, letter case ignored.
    MapSoundSet* again = Load(Chunk(0, NONE, {{1, NONE, 0, 0, 1, 2, 2}}));
    // This compares pointers, not text: both sets must hold the same copy.
    EXPECT_EQ(again->regions[0].first, r.first);
    EXPECT_EQ(MapSoundIntern(u"HUM"), r.first);
    // Interning "HUM" took one more reference, which must be given back or the name would outlive
    // both sets. A null half of the pair is accepted.
    MapSoundReleasePair(r.first, nullptr);
    // The four are chime, hum, surf and wind. The second set added none.
    EXPECT_EQ(MapSoundInternedCount(), 4u);
    MapSoundFree(again);
    MapSoundFree(sound);
    EXPECT_EQ(MapSoundInternedCount(), 0u);
}

TEST(MapSoundChunk, RefusedChunksLeaveNoNameBehind) {
    std::vector<uint8_t> cut = Chunk(0, NONE, {{1, NONE, 0, 0, 1, 3, 2}});
    // The cut takes the end tag and the last byte of the region's middle radius.
    cut.resize(cut.size() - 2);  // into the region
    std::vector<uint8_t> badSignature = Chunk(0, NONE, {});
    badSignature[3] = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"signature", badSignature},
        {"version 1", Chunk(0, NONE, {}, 1)},
        {"region tag", Chunk(0, NONE, {}, 2, 2)},
        {"end tag", Chunk(0, NONE, {}, 2, 1, 0)},
        {"a region past the end", cut},
        {"default name past the names", Chunk(6, NONE, {})},
        {"region name past the names", Chunk(0, 1, {{1, 6, 0, 0, 1, 3, 2}})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.bytes), nullptr) << c.what;
        // Index 6 is one past the last name. In the final case the default and the region's first
        // name are good and only the second is bad, and still no name may stay interned.
        EXPECT_EQ(MapSoundInternedCount(), 0u) << c.what;
    }
}

TEST_F(MapSoundMix, InsideOneInnerRadiusItsSoundPlaysAloneAtFullVolume) {
    Make(0, NONE, {{1, NONE, 1000, 0, 100, 300, 200}});
    At(1000, 50);
    // The whole log is compared, so it also shows that the default, chime, isn't started when a
    // region weighs 1.
    EXPECT_EQ(CallLogText(CallLogTake()), "SndPlay(hum,0)\nSndSetVolume(hum,1)\n");
}

TEST_F(MapSoundMix, BlendVolumesAreNormalisedWhenTheWeightsPassOne) {
    // Each region 0.8: d^2 = 26000 between inner 100 and outer 300.
    Make(0, NONE, {{1, NONE, 140, 80, 100, 300, 200}, {2, NONE, -140, -80, 100, 300, 200}});
    // Each weight is (90000 - 26000) / (90000 - 10000) = 0.8. They add up to 1.6, so each is
    // divided by that and gives 0.5.
    At(0, 0);
    EXPECT_NEAR(FakeSndPlayVolume("hum"), 0.5f, 1e-6f);
    EXPECT_NEAR(FakeSndPlayVolume("surf"), 0.5f, 1e-6f);
    // The regions leave no share, so the default isn't started and the fake answers -1 rather than
    // 0.
    EXPECT_EQ(FakeSndPlayVolume("chime"), -1.0f);
}

TEST_F(MapSoundMix, TheDefaultFillsWhatTheRegionsLeave) {
    // Three regions at 0.3 each: d^2 = 66000 between inner 100 and outer 300.
    const float d = sqrtf(66000.0f);
    Make(0, NONE, {{1, NONE, d, 0, 100, 300, 200}, {2, NONE, 0, d, 100, 300, 200}, {3, NONE, -d, 0, 100, 300, 200}});
    At(0, 0);
    // Each region weighs (90000 - 66000) / 80000 = 0.3. The sum of 0.9 is below 1, so the weights
    // stay as they are and the default takes the remaining 0.1.
    EXPECT_NEAR(FakeSndPlayVolume("chime"), 0.1f, 1e-5f);
    EXPECT_NEAR(FakeSndPlayVolume("hum"), 0.3f, 1e-5f);
}

TEST_F(MapSoundMix, ARegionWithoutFalloffWeighsOneInsideAndNothingOnItsEdge) {
    // With inner equal to outer the falloff's divisor, outer^2 - inner^2, is 0, so the weight
    // can't come from the usual formula.
    Make(0, NONE, {{1, NONE, 100, 0, 100, 100, 100}});
    At(0, 0);  // exactly on the edge: d^2 = inner^2 = outer^2
    EXPECT_EQ(FakeSndPlayVolume("hum"), 0.0f);
    EXPECT_EQ(FakeSndPlayVolume("chime"), 1.0f);
    At(100, 10);
    EXPECT_EQ(FakeSndPlayVolume("hum"), 1.0f);
}

TEST_F(MapSoundMix, AtMostFourSoundsPlayPerMixer) {
    Make(NONE, NONE, {{0, NONE, 0, 0, 10, 20, 15}, {1, NONE, 0, 0, 10, 20, 15}, {2, NONE, 0, 0, 10, 20, 15},
                      {3, NONE, 0, 0, 10, 20, 15}, {4, NONE, 0, 0, 10, 20, 15}});
    At(0, 0);
    // All five regions weigh 1 at their shared centre. None has a second sound and there are no
    // defaults, so the four sounds belong to one mixer, each at 1 / 4.
    EXPECT_EQ(FakeSndPlayLiveSounds(), 4u);
    EXPECT_EQ(FakeSndPlayVolume("hum"), 0.25f);
}

TEST_F(MapSoundMix, LeavingTheMiddleRadiusHandsTheNearestMixerToTheSecondDefault) {
    Make(NONE, 2, {{NONE, 3, 0, 0, 100, 300, 200}});
    At(0, 0);
    EXPECT_EQ(CallLogText(CallLogTake()), "SndPlay(wind,3)\nSndSetVolume(wind,1)\n");
    At(150, 0);  // between inner and middle: (200^2 - 150^2) / (200^2 - 100^2)
    EXPECT_NEAR(FakeSndPlayVolume("wind"), 17500.0f / 30000.0f, 1e-6f);
    CallLogTake();
    At(250, 0);  // between middle and outer
    // The stop comes first in the log, before the default is started.
    EXPECT_EQ(CallLogTake()[0], "SndStop(wind,1000)");
    // From the middle radius outwards the default rises from 0 to 1: here 22500 / 50000 = 0.45.
    EXPECT_NEAR(FakeSndPlayVolume("surf"), (62500.0f - 40000.0f) / 50000.0f, 1e-6f);
    At(1000, 0);  // no candidate: the default at full weight
    EXPECT_EQ(FakeSndPlayVolume("surf"), 1.0f);
}

TEST_F(MapSoundMix, CinematicModeStopsTheNearestMixerOnly) {
    Make(NONE, NONE, {{1, 3, 0, 0, 100, 300, 200}});
    At(0, 0);
    CallLogTake();
    MapSoundSetEnabled(m_sound, 0, 1);
    EXPECT_EQ(CallLogText(CallLogTake()), "SndStop(wind,500)\n");
    // While it is off, an update still sets hum's volume but starts nothing in the other mixer.
    At(0, 0);
    EXPECT_EQ(CallLogText(CallLogTake()), "SndSetVolume(hum,1)\n");
    MapSoundSetEnabled(m_sound, 1, 1);
    At(0, 0);
    // Wind was stopped, so it has to be started again. Hum kept playing and only gets its volume.
    EXPECT_EQ(CallLogText(CallLogTake()), "SndSetVolume(hum,1)\nSndPlay(wind,3)\nSndSetVolume(wind,1)\n");
}

TEST_F(MapSoundMix, ASoundThatFailsToStartIsNotRetried) {
    g_fakeSndPlay.refuse = "hum";
    Make(0, NONE, {{1, NONE, 0, 0, 100, 300, 200}});
    At(0, 0);
    // Both positions are inside the inner radius, so the second update wants the same sound again
    // and must remember that it failed.
    At(10, 0);
    std::vector<std::string> calls = CallLogTake();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SndPlay(hum,0)"), 1);
}

}  // namespace
