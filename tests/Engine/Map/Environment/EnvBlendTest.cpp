// The per-frame blend of the zones at the camera's target point, the fade between tagged
// records, and what the blend writes to the device.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Environment/EnvFrameTestHooks.h"
#include "EnvChunkKit.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Zone records over a map of 12288 units a side: tables hold a second entry whose values
// differ from the global record's in every group.
class EnvBlend : public ::testing::Test {
protected:
    // Adds entry 1 to each table; entry 0 is already there from the EnvChunk constructor. Fog
    // start (1000 against 5000) and cloud altitude (3000 against 1600) are what the tests use to
    // tell which record a value came from.
    void SetUp() override {
        m_chunk.tables[0].push_back(EnvChunk::Cloud(128, 0, 3000, 64, 128, 0xFFFF));
        m_chunk.tables[1].push_back({128, 0, 255, 0, 0, 0});
        m_chunk.tables[2].push_back(EnvChunk::Fog(0, 0x40, 0, 1000, 7000, 200, -600));
        m_chunk.tables[3].push_back({0, 0, 0, 128, 0, 0, 0, 0});
        m_chunk.tables[4].push_back({0xFF, 0xFF});
        m_chunk.tables[5].push_back(EnvChunk::Sky(0, 0xFFFF, 128, 0, true));
        m_chunk.tables[6].push_back(EnvChunk::Water(2, 50.0f, 0xFFFF, 0xFFFF));
        m_chunk.tables[7].push_back(EnvChunk::Wind(0, 0, 0, 128));
    }
    // May receive null: FadeSourcesAndRimsAddNothing destroys its environments itself and clears
    // the pointer.
    void TearDown() override { EnvDestroy(m_env); }
    // Zones given as (centre, inner, outer, indices): index 1 overrides, 0 does not.
    void Load() {
        // The chunk is serialised here, so zones, tags and polygons must be added before this call
        // to have any effect.
        std::vector<uint8_t> bytes = m_chunk.Bytes();
        std::u16string names = EnvNameList({u"n"});
        MapParams params = {{-6144, -6144, 6144, 6144}, 0, {}};
        m_env = EnvLoad(&params, (uint32_t)bytes.size(), bytes.data(), names.c_str(), nullptr, nullptr);
        ASSERT_NE(m_env, nullptr);
    }
    void Update(float x, float y, float dt = 0.0f) { EnvUpdate(m_env, nullptr, dt, {x, y, 0}, {1, 0, 0}); }
    // Puts one index in all eight groups. To override a single group, a test passes 0 and then
    // sets one slot of indices, such as 2 for fog or 7 for wind.
    static EnvChunkZone Zone(int32_t x, int32_t y, uint32_t inner, uint32_t outer, uint16_t all) {
        return {{all, all, all, all, all, all, all, all}, x, y, inner, outer};
    }
    const EnvParams& Out() const { return m_env->current; }
    const EnvParams& Global() const { return m_env->global.params; }

    EnvChunk m_chunk;
    Environment* m_env = nullptr;
};

// Compares group by group, because EnvParams also holds the centre, radius and override flags,
// which belong to the individual record.
void ExpectGroupsEqual(const EnvParams& a, const EnvParams& b) {
    EXPECT_TRUE(a.cloud == b.cloud);
    EXPECT_TRUE(a.post == b.post);
    EXPECT_TRUE(a.fog == b.fog);
    EXPECT_TRUE(a.light == b.light);
    EXPECT_EQ(a.auxTexture, b.auxTexture);
    EXPECT_TRUE(a.sky == b.sky);
    EXPECT_TRUE(a.water == b.water);
    EXPECT_TRUE(a.wind == b.wind);
}

// The key is the zone's index in the chunk, or -1 for the global record.
struct Sel {
    int32_t key;
    float weight;
};
void ExpectSelection(const Array<EnvSelection>& selection, std::vector<Sel> expected, const char* what) {
    // Must be an ASSERT: the loop below indexes expected by the selection's count.
    ASSERT_EQ(selection.Count(), expected.size()) << what;
    for (uint32_t i = 0; i < selection.Count(); ++i) {
        EXPECT_EQ(selection[i].key, expected[i].key) << what << " " << i;
        EXPECT_FLOAT_EQ(selection[i].weight, expected[i].weight) << what << " " << i;
    }
}

TEST_F(EnvBlend, NoZoneGivesTheGlobalRecord) {
    m_chunk.zones.push_back(Zone(3000, 3000, 0, 100, 1));
    Load();
    Update(0, 0);
    ExpectGroupsEqual(Out(), Global());
    ExpectSelection(m_env->cloudSelect, {{-1, 1.0f}}, "clouds");
    ExpectSelection(m_env->skySelect, {{-1, 1.0f}}, "sky");
}

TEST_F(EnvBlend, TwoDeepZonesShareTheWholeWeight) {
    // Each zone weighs 0.75 at the origin: (100^2 - 50^2) / 100^2.
    m_chunk.zones.push_back(Zone(-50, 0, 0, 100, 1));
    m_chunk.zones.push_back(Zone(50, 0, 0, 100, 0));
    m_chunk.zones.back().indices[2] = 1;  // the second overrides only the fog
    Load();
    Update(0, 0);
    // The weights sum to 1.5, so each zone is scaled to 0.75 / 1.5 = 0.5 and nothing is left for
    // the global record. The second zone does not override clouds or sky, so its half is booked
    // under key -1.
    ExpectSelection(m_env->cloudSelect, {{0, 0.5f}, {-1, 0.5f}}, "clouds");
    ExpectSelection(m_env->skySelect, {{0, 0.5f}, {-1, 0.5f}}, "sky");
    // Fog: both zones carry entry 1, the global record adds nothing.
    EXPECT_EQ(Out().fog.fogStart, 1000.0f);
    EXPECT_EQ(Out().fog.fogColor, (EnvColor3{0, 0x40, 0}));
    // Wind: one zone's entry and the global record's group in equal parts.
    EXPECT_EQ(Out().wind.windSpeed, 250.0f);
    // The dominant zone gives the cloud group whole.
    EXPECT_EQ(Out().cloud.cloudAltitude, 3000.0f);
    // Water also comes whole from the dominant zone; a blend with the global level 0 would give
    // 25. At equal weights the first zone is the dominant one.
    EXPECT_EQ(Out().water.waterMode, 2u);
    EXPECT_EQ(Out().water.waterLevel, 50.0f);
}

TEST_F(EnvBlend, AShallowZoneBlendsWithTheGlobalRecord) {
    // Weight (100^2 - (85^2 + 30^2)) / (100^2 - 50^2) = 0.25, overriding only the fog.
    m_chunk.zones.push_back(Zone(0, 0, 50, 100, 0));
    m_chunk.zones.back().indices[2] = 1;
    Load();
    Update(85, 30);
    // A total weight below 1 is not scaled up; the global record fills the rest. That gives 250 +
    // 3750 = 4000 here and -150 - 750 = -900 for the haze.
    EXPECT_EQ(Out().fog.fogStart, 0.25f * 1000.0f + 0.75f * 5000.0f);
    EXPECT_EQ(Out().fog.hazeFar, 0.25f * -600.0f + 0.75f * -1000.0f);
    // In b, g, r order: 0.75 * 0x80 = 0x60, 0.25 * 0x40 + 0.75 * 0x80 = 0x70, and 0.75 * 0x60 =
    // 0x48.
    EXPECT_EQ(Out().fog.fogColor, (EnvColor3{0x60, 0x70, 0x48}));  // 0.25 zone + 0.75 global, each byte
    EXPECT_TRUE(Out().post == Global().post);
    EXPECT_TRUE(Out().light == Global().light);
    EXPECT_EQ(Out().cloud.cloudAltitude, Global().cloud.cloudAltitude);
    // The zone's 0.25 and the global record's 0.75 both fall under key -1 and merge into one
    // entry.
    ExpectSelection(m_env->cloudSelect, {{-1, 1.0f}}, "clouds");
}

TEST_F(EnvBlend, FadeSourcesAndRimsAddNothing) {
    struct Case {
        const char* what;
        EnvChunkZone zone;
        uint8_t tagFlags;
        float x;
        std::vector<Sel> clouds;
        float cloudAltitude;  // from the dominant record
    };
    const Case cases[] = {
        {"a fade source at the centre", Zone(0, 0, 0, 100, 1), 1, 0, {{-1, 1.0f}}, 1600},
        {"a tagged zone at the centre", Zone(0, 0, 0, 100, 1), 0, 0, {{0, 1.0f}}, 3000},
        // On the outer circle: weight 0, yet counted, so it still dominates the clouds (the
        // cloud layers then hold the selection heaviest first).
        {"on the outer circle", Zone(0, 0, 0, 100, 1), 0, 100, {{-1, 1.0f}, {0, 0.0f}}, 3000},
        // Equal radii: 0 on the rim rather than 0 / 0.
        {"equal radii on the rim", Zone(0, 0, 100, 100, 1), 0, 100, {{-1, 1.0f}, {0, 0.0f}}, 3000},
        {"just outside", Zone(0, 0, 0, 100, 1), 0, 101, {{-1, 1.0f}}, 1600},
    };
    for (const Case& c : cases) {
        // SetUp appends to the tables, so each pass starts from a fresh chunk; otherwise entries
        // would pile up from case to case.
        m_chunk = EnvChunk();
        SetUp();
        m_chunk.zones = {c.zone};
        // Tag 7 names zone 0; flag value 1 makes that zone a fade source, which the blend skips.
        m_chunk.tags = {{7, 0, c.tagFlags}};
        Load();
        Update(c.x, 0);
        ExpectSelection(m_env->cloudSelect, c.clouds, c.what);
        EXPECT_EQ(Out().cloud.cloudAltitude, c.cloudAltitude) << c.what;
        // Fog is a weighted mix, so a zone of weight 0 leaves it at the global 5000 even where
        // that zone dominates the clouds.
        EXPECT_EQ(Out().fog.fogStart, c.clouds[0].key == 0 && c.clouds[0].weight == 1.0f ? 1000.0f : 5000.0f) << c.what;
        EnvDestroy(m_env);
        m_env = nullptr;
    }
}

TEST_F(EnvBlend, PolygonZonesWeighByTheDistanceToTheirEdge) {
    m_chunk.zones.push_back(Zone(0, 0, 100, 0, 1));  // blend distance 100
    // A square of 2000 units a side, attached to zone 0 by its leading index.
    m_chunk.polygons.push_back({0, {-1000, -1000, 1000, -1000, 1000, 1000, -1000, 1000}});
    Load();
    const EnvRecord* zone = m_env->envArray[0];
    struct Case {
        MathVec2 p;
        bool inside;
        float weight;
    };
    // The weight is the squared ratio of edge distance to blend distance, capped at 1: at x = 950
    // the edge is 50 away, giving (50 / 100)^2 = 0.25, and at y = -995 it is 5 away, giving
    // 0.0025.
    const Case cases[] = {
        {{0, 0}, true, 1.0f}, {{950, 0}, true, 0.25f}, {{0, -995}, true, 0.0025f}, {{1010, 0}, false, 0}};
    for (const Case& c : cases) {
        // Starts at a value no weight can have, so a call that reports inside without writing the
        // weight fails the check.
        float w = -1;
        EXPECT_EQ(EnvZoneWeight(c.p, zone, &w), c.inside) << c.p.x << "," << c.p.y;
        if (c.inside) {
            EXPECT_FLOAT_EQ(w, c.weight) << c.p.x << "," << c.p.y;
        }
    }
}

TEST_F(EnvBlend, WindRunsOnlyWithGustsOrAChange) {
    m_chunk.zones.push_back(Zone(0, 0, 0, 100, 0));
    m_chunk.zones.back().indices[7] = 1;
    Load();
    // EnvWindTime takes no environment, so the test measures from the current reading instead of
    // assuming zero.
    float start = EnvWindTime();
    Update(3000, 3000, 0.5f);  // global wind, unchanged and without gusts
    EXPECT_EQ(EnvWindTime(), start);
    Update(0, 0, 0.5f);  // the zone's speed: a change
    EXPECT_EQ(EnvWindTime(), start + 0.5f);
    EXPECT_EQ(EnvGetWindStrength(m_env), 500.0f / 800.0f);
    // The same wind as in the previous update and a gust byte of 0, so the clock holds although
    // half a second passes.
    Update(0, 0, 0.5f);
    EXPECT_EQ(EnvWindTime(), start + 0.5f);
}

TEST_F(EnvBlend, FadeCopiesTheSourceGroupsIntoTheTarget) {
    m_chunk.zones.push_back(Zone(2000, 0, 0, 100, 1));
    m_chunk.zones.push_back(Zone(-2000, 0, 0, 300, 0));
    // Tag 1 is zone 0, flagged as a fade source; tag 2 is zone 1; tag 3 uses index 0xFFFF to name
    // the global record.
    m_chunk.tags = {{1, 0, 1}, {2, 1, 0}, {3, 0xFFFF, 0}};
    Load();
    // The arguments are target tag, then source tag. The target's parameters hold the source's
    // values straight away, without an update and despite the 3 second duration.
    EnvFade(m_env, 2, 1, 3.0f);
    const EnvRecord* target = m_env->envArray[1];
    EXPECT_EQ(target->params.fog.fogStart, 1000.0f);
    EXPECT_EQ(target->params.centre.x, -2000.0f);  // where the zone lies stays its own
    EXPECT_EQ(target->params.outerRadiusSq, 90000.0f);
    EXPECT_EQ(target->params.overrideFlags, 0u);
    // An untagged target is the global record.
    EnvFade(m_env, 99, 1, 0.0f);
    EXPECT_EQ(Global().fog.fogStart, 1000.0f);
    EXPECT_EQ(Global().overrideFlags, 0xFFFFFFFFu);
    // A source naming the global record, or no record, is refused.
    EnvParams before = Global();
    // Tag 3 as a source resolves to the global record and is refused; in the next call it is a
    // valid target, but no record carries tag 42.
    EnvFade(m_env, 2, 3, 0.0f);
    EnvFade(m_env, 3, 42, 0.0f);
    ExpectGroupsEqual(Global(), before);
    // The origin lies outside both zones, so the blend shows the global record with the fog copied
    // into it above.
    Update(0, 0);
    EXPECT_EQ(Out().fog.fogStart, 1000.0f);
}

TEST_F(EnvBlend, AccessorsAndTheViewDistance) {
    Load();
    Update(0, 0);
    // Packed with red highest: the fog entry's bytes b 0x80, g 0x80, r 0x60 become 0x608080 under
    // a zero top byte.
    EXPECT_EQ(EnvGetFogColor(m_env), 0x00608080u);
    EXPECT_EQ(EnvGetWaterMode(m_env), 1u);
    EXPECT_EQ(EnvGetWaterFlags(m_env), 7u);
    EnvLightGroup light;
    EnvGetLightGroup(m_env, &light);
    EXPECT_EQ(light.lightColour, 0xFFFFFF80u);
    EXPECT_EQ(light.dualColour, 0xFFC8C8FFu);
    EXPECT_EQ(light.lightIntensity, 204.0f / 256.0f);
    // The chunk's light angle byte is 32, and 32 / 256 of a full turn is PI / 4.
    EXPECT_FLOAT_EQ(light.lightAngle, PI / 4);
    struct Case {
        float scale;
        float distance;
    };
    // The base is the global fog end, 15000. A scale of 0.01 gives 1500 and not 150, and above 1
    // the distance grows faster than the scale.
    for (Case c : {Case{1.0f, 15000.0f}, Case{1.55f, 15000.0f * 2.05f}, Case{0.5f, 7500.0f}, Case{0.01f, 1500.0f}}) {
        EnvSetFogScale(c.scale);
        Update(0, 0);
        EXPECT_FLOAT_EQ(EnvGetViewDistance(m_env), c.distance) << c.scale;
    }
    // The scale is set without an environment and outlives this one, so it is put back for the
    // tests that follow.
    EnvSetFogScale(1.0f);
}

TEST(EnvWaterBlock, CarriesTheLevelAndTheTextureNames) {
    struct Case {
        uint16_t name0, name1;
        const char16_t *pattern, *perturbation;
    };
    const Case cases[] = {
        {0, 1, u"pattern.dds", u"bump.dds"},
        {0xFFFF, 1, nullptr, u"bump.dds"},  // no name: none, the water's black pattern
    };
    for (const Case& c : cases) {
        EnvChunk chunk;
        // Replaces entry 0, which the global record points at, so no zone is needed to bring these
        // names into the blend.
        chunk.tables[6][0] = EnvChunk::Water(1, 25.0f, c.name0, c.name1);
        std::vector<uint8_t> bytes = chunk.Bytes();
        std::u16string names = EnvNameList({u"pattern.dds", u"bump.dds"});
        MapParams params = {{-6144, -6144, 6144, 6144}, 0, {}};
        Environment* e = EnvLoad(&params, (uint32_t)bytes.size(), bytes.data(), names.c_str(), nullptr, nullptr);
        ASSERT_NE(e, nullptr);
        EnvUpdate(e, nullptr, 0.0f, {0, 0, 0}, {1, 0, 0});
        EnvWaterBlock block;
        uint8_t sun[3];
        EnvGetWaterBlock(e, &block, sun);
        EXPECT_EQ(block.level, 25.0f);
        // A null name is compared as "-", since a u16string cannot be built from a null pointer;
        // real names compare by content.
        EXPECT_EQ(block.pattern ? std::u16string(block.pattern) : u"-", c.pattern ? c.pattern : u"-");
        EXPECT_EQ(block.perturbation ? std::u16string(block.perturbation) : u"-",
                  c.perturbation ? c.perturbation : u"-");
        EnvDestroy(e);
    }
}

}  // namespace
