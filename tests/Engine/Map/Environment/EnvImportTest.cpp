// The environment chunk: what a record reads from each table, what makes the chunk unusable,
// and the shared name table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "Engine/Map/Environment/EnvApi.h"
#include "EnvChunkKit.h"

namespace {

// Checks how a serialized environment chunk becomes an Environment, and which chunks are refused.
// Each import test starts from a chunk, mostly built by the kit and altered for the case, turns it
// into bytes and passes them to EnvImport with a list of names. A refusal shows as a null
// environment, while a success is read back through the global record, the zones in envArray, the
// tags and the outlines. Texture names sit in a table shared between environments, so several
// tests also count references before and after destruction. The last two tests cover an
// environment created without a chunk and one read from a fixture file.
constexpr float PI = std::numbers::pi_v<float>;

// Owns one imported environment for a scope, so an ASSERT that returns early still destroys it.
// The chunk's bytes die with the constructor and a default name list soon after, so what the tests
// read later must be held by the environment itself.
struct Imported {
    Environment* environment;
    explicit Imported(const EnvChunk& chunk, const std::u16string& names = EnvNameList({u"a", u"b", u"c"})) {
        std::vector<uint8_t> bytes = chunk.Bytes();
        environment = EnvImport((uint32_t)bytes.size(), bytes.data(), names.c_str());
    }
    // After a refused import this passes null, which EnvDestroy has to accept.
    ~Imported() { EnvDestroy(environment); }
};

// Each case spoils a fresh chunk in one respect. The default name list has three entries, so name
// index 3 is the first one out of range.
TEST(EnvImport, RefusesBrokenData) {
    struct Case {
        const char* what;
        std::function<void(EnvChunk&)> breakIt;
    };
    const Case cases[] = {
        {"signature", [](EnvChunk& c) { c.signature = 0x92991031; }},
        {"version", [](EnvChunk& c) { c.version = 15; }},
        {"no end tag", [](EnvChunk& c) { c.endTag = false; }},
        {"table index past its table", [](EnvChunk& c) { c.global[2] = 1; }},
        {"zone index past its table",
         [](EnvChunk& c) {
             // The last of the eight indices selects from table 7, the wind. That table holds only
             // entry 0 here, so index 1 is just past it.
             c.zones.push_back({{0, 0, 0, 0, 0, 0, 0, 1}, 0, 0, 1, 2});
         }},
        {"name index past the list", [](EnvChunk& c) { c.tables[0][0] = EnvChunk::Cloud(1, 1, 1, 1, 1, 3); }},
        {"water mode 4", [](EnvChunk& c) { c.tables[6][0] = EnvChunk::Water(4, 0, 0xFFFF, 0xFFFF); }},
        {"tag naming no record",
         [](EnvChunk& c) {
             // Tag 7 points at zone 0 while the chunk has no zones. Only 0xFFFF would name the
             // global record instead.
             c.tags.push_back({7, 0, 0});
         }},
        {"outline of no record",
         [](EnvChunk& c) {
             c.polygons.push_back({0, {0, 0, 1, 0, 1, 1}});
         }},
        {"outline with a NaN",
         [](EnvChunk& c) {
             // The zone gives the outline a record to belong to, leaving the NaN as the only
             // reason to refuse.
             c.zones.push_back({{}, 0, 0, 0, 0});
             c.polygons.push_back({0, {0, 0, NAN, 0, 1, 1}});
         }},
        // Revision 0 has 15-byte sky entries: a 16-byte one throws every later tag off.
        {"sky entries of the other revision", [](EnvChunk& c) { c.revision = 0; }},
    };
    for (const Case& c : cases) {
        EnvChunk chunk;
        c.breakIt(chunk);
        Imported imported(chunk);
        EXPECT_EQ(imported.environment, nullptr) << c.what;
    }
    // Every cut of a good chunk short of its end, and misplaced sub-chunks (tables swapped).
    EnvChunk good;
    // With a zone, a tag and an outline present, the cuts below also fall inside the optional
    // parts.
    good.zones.push_back({{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 10, 20});
    good.tags.push_back({5, 0, 0});
    good.polygons.push_back({0, {0, 0, 100, 0, 100, 100}});
    std::vector<uint8_t> bytes = good.Bytes();
    std::u16string names = EnvNameList({u"a"});
    // Only the size passed in shrinks, from an empty chunk upward; the buffer behind it stays
    // whole. The importer therefore has to go by the size, not by what it finds in memory.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Environment* e = EnvImport((uint32_t)cut, bytes.data(), names.c_str());
        EXPECT_EQ(e, nullptr) << cut;
        EnvDestroy(e);
    }
    // The uncut chunk imports, which proves that the refusals above came from the cuts.
    Environment* whole = EnvImport((uint32_t)bytes.size(), bytes.data(), names.c_str());
    EXPECT_NE(whole, nullptr);
    EnvDestroy(whole);
    // The first sub-chunk's tag is at byte 8. Three bytes ahead of the entries and one 10-byte
    // cloud entry put the next tag at 21.
    std::swap(bytes[8], bytes[8 + 3 + 10]);  // tag 0 where tag 1 belongs, and the reverse
    Environment* swapped = EnvImport((uint32_t)bytes.size(), bytes.data(), names.c_str());
    EXPECT_EQ(swapped, nullptr);
}

TEST(EnvImport, SkyHazeBiasOnlyFromRevisionOne) {
    for (uint16_t revision : {0, 1}) {
        EnvChunk chunk;
        chunk.revision = revision;
        // Bytes are fractions of 256: 128 gives the dome scale 0.5, 64 the haze range 0.25 and 32
        // the bias 0.125. Index 0xFFFF is accepted though the list has three names, unlike index 3
        // above.
        chunk.tables[5][0] = EnvChunk::Sky(128, 0xFFFF, 64, 32, revision != 0);
        chunk.tables[5].push_back(EnvChunk::Sky(0, 0xFFFF, 0, 96, revision != 0));
        chunk.zones.push_back({{0, 0, 0, 0, 0, 1, 0, 0}, 0, 0, 0, 1});
        Imported imported(chunk);
        ASSERT_NE(imported.environment, nullptr) << revision;
        EXPECT_EQ(imported.environment->global.params.sky.skyHazeBias, revision ? 0.125f : 0.0f);
        EXPECT_EQ(imported.environment->envArray[0]->params.sky.skyHazeBias, revision ? 0.375f : 0.0f);
        EXPECT_EQ(imported.environment->global.params.sky.skyHazeRange, 0.25f);
        EXPECT_EQ(imported.environment->global.params.sky.skyCloudDomeScale, 0.5f);
    }
}

TEST(EnvImport, ValuesAsTheTablesHoldThem) {
    EnvChunk chunk;
    // Opacity is 128 / 256 = 0.5, terrain fade 64 / 256 = 0.25 and speed 32 / 256 = 0.125. Scale
    // runs from 1 upward, so 255 gives about 15.94.
    chunk.tables[0].push_back(EnvChunk::Cloud(128, 64, 0xFFFFFFFF, 255, 32, 1));
    // The start lies above the signed 32-bit range and the haze near is negative, so the two must
    // be read with different signedness.
    chunk.tables[2].push_back(EnvChunk::Fog(1, 2, 3, 4000000000u, 10, -5, 7));
    // Angles count 256 steps to a full turn, so 64 is a quarter turn. Speed is in steps of 1000 /
    // 256, which makes 128 come out as 500.
    chunk.tables[7].push_back(EnvChunk::Wind(64, 64, 128, 128));
    chunk.tables[7].push_back(EnvChunk::Wind(192, 65, 0, 255));
    chunk.global[0] = 1;
    chunk.global[2] = 1;
    chunk.global[7] = 1;
    chunk.lightAngle = 64;
    // Only the wind index is non-zero, so wind is the only group this zone overrides.
    chunk.zones.push_back({{0, 0, 0, 0, 0, 0, 0, 2}, -300, 400, 3, 0x10000});
    Imported imported(chunk);
    ASSERT_NE(imported.environment, nullptr);
    const EnvParams& g = imported.environment->global.params;
    EXPECT_EQ(g.overrideFlags, 0xFFFFFFFFu);
    // The literal rounds to 2^32 as a float, the same value the converted altitude takes.
    EXPECT_EQ(g.cloud.cloudAltitude, 4294967295.0f);  // unsigned, not -1
    EXPECT_EQ(g.cloud.cloudOpacity, 0.5f);
    EXPECT_EQ(g.cloud.cloudTerrainFade, 0.25f);
    EXPECT_EQ(g.cloud.cloudScale, 1.0f + 255.0f * 15.0f / 256.0f);
    EXPECT_EQ(g.cloud.cloudSpeed, 0.125f);
    EXPECT_EQ(std::u16string(g.cloud.cloudTexture), u"b");
    EXPECT_EQ(g.fog.fogColor, (EnvColor3{1, 2, 3}));
    EXPECT_EQ(g.fog.fogStart, 4000000000.0f);
    EXPECT_EQ(g.fog.hazeNear, -5.0f);
    EXPECT_EQ(g.fog.hazeFar, 7.0f);
    EXPECT_FLOAT_EQ(g.light.lightAngle, PI / 2);
    EXPECT_FLOAT_EQ(g.wind.windAzimuth, PI / 2);
    EXPECT_FLOAT_EQ(g.wind.windElevation, PI / 2);  // 64 is exactly pi / 2 and stays
    EXPECT_EQ(g.wind.windGust, 0.5f);
    EXPECT_EQ(g.wind.windSpeed, 500.0f);
    const EnvRecord* z = imported.environment->envArray[0];
    EXPECT_EQ(z->params.overrideFlags, (uint32_t)ENV_OVERRIDE_WIND);
    // Past a quarter turn a full turn is subtracted: 65 steps are about 1.595, stored as about
    // -4.688.
    EXPECT_FLOAT_EQ(z->params.wind.windElevation, 65.0f * 2 * PI / 256 - 2 * PI);
    EXPECT_EQ(z->params.wind.windSpeed, 255.0f * 1000.0f / 256.0f);
    // Entry 0 of the other tables fills the groups though it overrides nothing, and the
    // light angle stays the global record's.
    EXPECT_EQ(z->params.cloud.cloudAltitude, 1600.0f);
    EXPECT_FLOAT_EQ(z->params.light.lightAngle, PI / 2);
    EXPECT_EQ(z->params.centre.x, -300.0f);
    EXPECT_EQ(z->params.centre.y, 400.0f);
    EXPECT_EQ(z->params.innerRadiusSq, 9.0f);
    // Radii are kept squared. 65536 squared is 2^32, which would wrap to 0 in 32-bit integer
    // arithmetic.
    EXPECT_EQ(z->params.outerRadiusSq, 4294967296.0f);
    EXPECT_EQ(z->index, 0);
}

TEST(EnvImport, TagsOutlinesAndOptionalTag12) {
    EnvChunk chunk;
    chunk.zones.push_back({{0, 0, 1, 0, 0, 0, 0, 0}, 0, 0, 5, 10});
    chunk.zones.push_back({{0, 0, 1, 0, 0, 0, 0, 0}, 0, 0, 20, 0});
    chunk.tables[2].push_back(EnvChunk::Fog(0, 0, 0, 1, 2, 0, 0));
    // A tag holds its id, a record index and flags. Index 0xFFFF attaches it to the global record,
    // whose tag then reports UINT32_MAX.
    chunk.tags = {{100, 0xFFFF, 0}, {101, 1, 3}};
    {
        Imported noOutlines(chunk);  // tag 11 straight followed by the end tag
        ASSERT_NE(noOutlines.environment, nullptr);
        EXPECT_TRUE(noOutlines.environment->envArray[1]->polygon.Count() == 0);
    }
    // An outline gives the record index, then x and y for each corner. This one belongs to zone 1,
    // whose own outer radius is 0.
    chunk.polygons.push_back({1, {0, 0, 400, 0, 400, 200, 0, 200}});
    Imported imported(chunk);
    ASSERT_NE(imported.environment, nullptr);
    Environment* e = imported.environment;
    EnvTag* global = EnvTagFind(e, 100);
    EnvTag* zone = EnvTagFind(e, 101);
    ASSERT_TRUE(global && zone);
    EXPECT_EQ(e->global.tag, global);
    EXPECT_EQ(global->index, UINT32_MAX);
    EXPECT_EQ(e->envArray[1]->tag, zone);
    EXPECT_EQ(zone->index, 1u);
    EXPECT_EQ(zone->flags, ENV_TAG_FADE_SOURCE);  // only bit 0 is kept
    EXPECT_EQ(EnvTagFind(e, 102), nullptr);
    const EnvRecord* outlined = e->envArray[1];
    ASSERT_EQ(outlined->polygon.Count(), 4u);
    EXPECT_EQ(outlined->params.centre.x, 200.0f);
    EXPECT_EQ(outlined->params.centre.y, 100.0f);
    // The outline replaces centre and outer radius: from (200, 100) to a corner is 200² + 100² =
    // 50000. The inner value is still 20² = 400.
    EXPECT_EQ(outlined->params.outerRadiusSq, 50000.0f);
    EXPECT_EQ(outlined->params.innerRadiusSq, 400.0f);  // the blend distance stays the record's
}

TEST(EnvImport, NamesShareOneNodeWhateverTheirCase) {
    EnvChunk chunk;
    chunk.tables[0].push_back(EnvChunk::Cloud(1, 1, 1, 1, 1, 0));
    chunk.tables[0].push_back(EnvChunk::Cloud(1, 1, 1, 1, 1, 1));
    chunk.zones.push_back({{1, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 1});
    chunk.zones.push_back({{2, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 1});
    std::u16string names = EnvNameList({u"Sky\\Clouds.dds", u"SKY\\clouds.DDS"});
    {
        Imported imported(chunk, names);
        ASSERT_NE(imported.environment, nullptr);
        const char16_t* a = imported.environment->envArray[0]->params.cloud.cloudTexture;
        const char16_t* b = imported.environment->envArray[1]->params.cloud.cloudTexture;
        // Equal names share one pointer, so comparing addresses is enough to compare names.
        EXPECT_EQ(a, b);
        EXPECT_NE(a, names.c_str());  // a copy of its own, not the chunk's
        // One reference per zone; the lookup ignores case as well.
        EXPECT_EQ(EnvNameRefCount(u"sky\\clouds.dds"), 2u);
    }
    EXPECT_EQ(EnvNameRefCount(u"sky\\clouds.dds"), 0u);
}

TEST(EnvImport, FailedImportsLeaveNoNameBehind) {
    EnvChunk chunk;
    // The global record and the first zone both use cloud entry 0, so the name can already be
    // referenced when the second zone's wind index 9 fails. The failed import must give back what
    // it took.
    chunk.tables[0][0] = EnvChunk::Cloud(1, 1, 1, 1, 1, 0);
    chunk.zones.push_back({{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 1});
    chunk.zones.push_back({{0, 0, 0, 0, 0, 0, 0, 9}, 0, 0, 0, 1});  // fails after the first zone
    Imported imported(chunk, EnvNameList({u"orphan"}));
    EXPECT_EQ(imported.environment, nullptr);
    EXPECT_EQ(EnvNameRefCount(u"orphan"), 0u);
}

TEST(EnvCreate, AnEmptyMapHasTheDefaultsAndNothingElse) {
    MapParams params = {{-1000, -1000, 1000, 1000}, 0, {}};
    Environment* e = EnvCreate(&params);
    EXPECT_EQ(e->envArray.Count(), 0u);
    EXPECT_EQ(e->tags.Head(), nullptr);
    const EnvParams& g = e->global.params;
    // Like an imported global record, the default one has every override bit set.
    EXPECT_EQ(g.overrideFlags, 0xFFFFFFFFu);
    EXPECT_EQ(g.fog.fogColor, (EnvColor3{0x80, 0x80, 0x60}));
    EXPECT_EQ(g.light.lightColor, (EnvColor3{0x80, 0xFF, 0xFF}));
    EXPECT_EQ(g.water.waterMode, 1u);
    EXPECT_EQ(g.water.waterFlags, 7u);
    EXPECT_EQ(g.water.waterColor0, 0xC080B0D0u);
    EXPECT_EQ(g.cloud.cloudAltitude, 1600.0f);
    EXPECT_EQ(g.cloud.cloudTexture, nullptr);
    EnvDestroy(e);
}

}  // namespace

namespace {

// The fuzz corpus's copy of the test archive's fixture environment.
TEST(EnvImport, TheFixtureChunk) {
    FILE* file = std::fopen(TV_ENV_CORPUS "/fixture", "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes(4096);
    // The buffer shrinks to the bytes actually read, because its size is what the importer is
    // told. A file over 4096 bytes would arrive cut short.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    // Three names, each ended by a zero; the literal's own terminator adds the second zero at the
    // end.
    Environment* e = EnvImport((uint32_t)bytes.size(), bytes.data(), u"a\0B\0A\0");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->envArray.Count(), 2u);
    EXPECT_EQ(e->envArray[0]->params.overrideFlags,
              (uint32_t)(ENV_OVERRIDE_CLOUDS | ENV_OVERRIDE_POST | ENV_OVERRIDE_FOG | ENV_OVERRIDE_WIND));
    EXPECT_EQ(e->envArray[1]->polygon.Count(), 4u);
    EXPECT_EQ(e->envArray[1]->params.centre.x, 1500.0f);
    EXPECT_EQ(EnvTagFind(e, 100)->index, UINT32_MAX);
    // "A" and "a" are one name: whichever came first is the text of both.
    EXPECT_EQ(e->global.params.water.waterTexture0, e->global.params.cloud.cloudTexture);
    EXPECT_EQ(std::u16string(e->global.params.water.waterTexture0), u"a");
    EnvDestroy(e);
}

}  // namespace
