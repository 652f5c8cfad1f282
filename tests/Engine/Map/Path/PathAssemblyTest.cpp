// The path build's input gathered from the pathing records and the start points, and the
// bloat of a whole Path chunk over a flat ground with walkable props: the checksum, the
// prop planes and the failures that end the bloat with a message.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/Rtl/Log.h"
#include "CntCodes.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathAssembly.h"
#include "Engine/Map/Path/PathData.h"
#include "support/fakes/FakePathSources.h"

namespace {

std::vector<std::string> s_log;
void Sink(uint32_t, const char16_t* text) {
    std::string line;
    for (const char16_t* c = text; *c; ++c) line += (char)*c;
    s_log.push_back(line);
}
bool Logged(const std::string& text) {
    for (const std::string& line : s_log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class PathAssemblyTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_log.clear();
        LogAddSink(Sink);
    }
    void TearDown() override { LogRemoveSink(Sink); }
};

TEST_F(PathAssemblyTest, StartPointsBecomeSnappedSeeds) {
    struct Case {
        float x, y;
        double sx, sy;
    };
    for (const Case& c : {Case{5.5f, -6.5f, 4, -4}, Case{3.4f, -3.4f, 0, 0}, Case{-2000, 2001.6f, -2000, 2000},
                          Case{130000, -130000, (double)(int16_t)32500 * 4, (double)(int16_t)-32500 * 4}}) {
        PathSeed seed;
        PathDataStartSeed(c.x, c.y, &seed);
        EXPECT_EQ(seed.x, c.sx) << c.x;
        EXPECT_EQ(seed.y, c.sy) << c.y;
        EXPECT_EQ(seed.map, 0u);
    }
}

TEST_F(PathAssemblyTest, RecordsBecomeSegmentsPortalsAndSeeds) {
    // Map 1: A below B, a portal edge from A to B crossing one way; a seed; then map 2's
    // first portal.
    const PathRecord records[] = {
        {0, 0, 0, 1, 4 | 8, 7, 0},       // A: portal edge A-B, direction A
        {0, 10, 0, 1, 0, 0, 0},          // B
        {10, 10, 0, 1, 2, 0, 0},         // breaks: no segment to the seed
        {5, 5, 0, 1, 1, 0, 0},           // a seed of map 1
        {20, 0, 0, 2, 4 | 0x10, 9, 1},   // map 2: its first portal
        {30, 0, 0, 2, 2, 0, 0},
        {40, 0, 0, 2, 0, 0, 0},          // a last record without a break reaches nothing
    };
    PathInput input;
    PathDataAddRecords(7, records, &input);
    ASSERT_EQ(input.segments.size(), 3u);
    // A-B: B is above, so the segment runs from B to A, reversed: flag 8 reads as 2.
    EXPECT_EQ(input.segments[0].start.y, 10.0);
    EXPECT_EQ(input.segments[0].end.y, 0.0);
    EXPECT_EQ(input.segments[0].portal, 0u);
    EXPECT_EQ(input.segments[1].portal, PATH_PORTAL_NONE);
    // Map 2's first portal counts from 0 again; on one height the segment starts at the
    // right end, (30, 0), so it is reversed too.
    EXPECT_EQ(input.segments[2].map, 2u);
    EXPECT_EQ(input.segments[2].portal, 0u);
    EXPECT_EQ(input.segments[2].start.x, 30.0);
    ASSERT_EQ(input.portals.size(), 2u);
    EXPECT_EQ(input.portals[0].flags, 2u);
    EXPECT_EQ(input.portals[0].portalId, 7u);
    EXPECT_EQ(input.portals[1].flags, 1u);
    EXPECT_EQ(input.portals[1].targetMap, 1u);
    ASSERT_EQ(input.seeds.size(), 1u);
    EXPECT_EQ(input.seeds[0].map, 1u);
}

TEST_F(PathAssemblyTest, DegenerateSegmentsAreDropped) {
    const PathRecord records[] = {{3, 4, 0, 0, 0, 0, 0}, {3, 4, 0, 0, 0, 0, 0}, {NAN, 9, 0, 0, 2, 0, 0}};
    PathInput input;
    PathDataAddRecords(3, records, &input);
    EXPECT_TRUE(input.segments.empty());
    EXPECT_TRUE(Logged("Degenerate pathing segment at (3, 4)"));
}

// A flat 32 x 32-sample ground (3072 units) centred on the origin.
FakePathTerrain Flat() {
    FakePathTerrain t;
    t.width = t.height = 32;
    t.heights.assign(32 * 32, 0.0f);
    return t;
}

std::vector<uint8_t> Stripped(std::vector<std::pair<float, float>> starts, uint32_t checksum) {
    CntBytes out;
    out.U32(0xEEFE704C);
    out.U8(12);
    out.U32(3);
    CntSubChunkBegin(CNT_STAGE_STRIP, 7, &out);
    out.U16((uint32_t)starts.size());
    for (auto [x, y] : starts) out.F32(x), out.F32(y);
    CntSubChunkBegin(CNT_STAGE_STRIP, 14, &out);
    out.U32(checksum);
    out.U8(0);
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, &out);
    return out.Data();
}

bool Bloat(const std::vector<uint8_t>& stripped, FakePathTerrain* terrain, FakePathProps* props,
           std::vector<uint8_t>* bytes) {
    MapParams params{};
    params.rect = {-1536, -1536, 1536, 1536};
    Array<uint8_t> out;
    FakePathZones zones;
    const bool ok = PathDataBloat(0, &params, 0, (uint32_t)stripped.size(), stripped.data(),
                                  FakePathTerrainHandle(terrain), props ? FakePathPropsHandle(props) : nullptr,
                                  FakePathZonesHandle(&zones), nullptr, nullptr, &out);
    bytes->assign(out.Ptr(), out.Ptr() + out.Count());
    return ok;
}

// A square walkable plane (group 1 of prop 3) with its seed.
FakePathProps Deck() {
    FakePathProps p;
    const float c[][2] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}};
    for (uint32_t i = 0; i < 5; ++i) p.vertices.push_back({c[i][0], c[i][1], -50, 1, i == 4 ? 2u : 0u, 0, 0});
    p.vertices.push_back({200, 200, -50, 1, 1, 0, 0});
    p.owners = {0, 3};
    return p;
}

TEST_F(PathAssemblyTest, AFlatMapWithADeckBuildsTwoMaps) {
    FakePathTerrain terrain = Flat();
    FakePathProps deck = Deck();
    std::vector<uint8_t> bloated;
    ASSERT_TRUE(Bloat(Stripped({{-1000, -1000}}, 0), &terrain, &deck, &bloated));
    const uint32_t guid[4] = {};
    PathState* path = PathDataImport(guid, (uint32_t)bloated.size(), bloated.data(), nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->staticData->map.size(), 2u);
    int32_t prop = 0, layer = 0;
    PathGetProp(path, 1, &prop, &layer);
    EXPECT_EQ(prop, 3);
    EXPECT_FALSE(PathDataIsCurrent(path));  // the stored checksum 0 differs
    PathFree(path);
}

TEST_F(PathAssemblyTest, FailuresEndTheBloatWithAMessage) {
    FakePathTerrain terrain = Flat();
    std::vector<uint8_t> bloated;
    // No start point: the flood reaches nothing.
    EXPECT_FALSE(Bloat(Stripped({}, 0), &terrain, nullptr, &bloated));
    EXPECT_TRUE(Logged("no start point lies on walkable ground"));
    EXPECT_FALSE(Bloat(Stripped({{200000, 0}}, 0), &terrain, nullptr, &bloated));
    EXPECT_TRUE(Logged("out of range"));
    // A prop plane (map 2) after an empty map 1.
    FakePathProps gap = Deck();
    for (PropsOutlineVertex& v : gap.vertices) v.group = 2;
    gap.owners = {0, 3, 3};
    s_log.clear();
    EXPECT_FALSE(Bloat(Stripped({{-1000, -1000}}, 0), &terrain, &gap, &bloated));
    EXPECT_TRUE(Logged("path map 1 has no pathing segment"));
    // More prop planes named than built.
    FakePathProps missing;
    missing.owners = {0, 3};
    EXPECT_FALSE(Bloat(Stripped({{-1000, -1000}}, 0), &terrain, &missing, &bloated));
    EXPECT_TRUE(Logged("This map has 2 pathable props but only 1 pathing maps were built."));
}

}  // namespace
