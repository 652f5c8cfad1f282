// The test archive's fixture map: its Zones chunk bloats and imports, and its windows
// populate the same way every time.

#include <gtest/gtest.h>

#include "../MapTestKit.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnInternal.h"
#include "support/fakes/FakeZoneModel.h"

using namespace IZones;

namespace {

// Takes the test archive's zone chunk from stripped bytes to populated windows and checks that the
// outcome is repeatable. The chunk is bloated, loaded over this rectangle, given a terrain and
// updated for one eye position, after which Snapshot flattens every window into a list. One test
// repeats the refresh and the export and expects equal results; the other empties the partition in
// between, so that gathering by partition is held against scanning. The terrain is set before the
// first update because population reads it, and the zones are freed before the terrain they were
// given.
const MathRect s_rect{-3072, -3072, 3072, 3072};
// The chunk's dependency names, in the order of the definitions' models.
const char16_t s_names[] = u"cover\0grass_tuft\0prop\0crate\0prop\0prop\0";

// Keeps the order of cells and of slots within a cell, so comparing two results also catches props
// that swapped places. Only x and y of a position are recorded. The counts array needs an entry
// for every level, and each entry is zeroed before its level is counted.
std::vector<std::tuple<uint32_t, int32_t, int32_t, float, float>> Snapshot(ZoneMap* map, uint32_t counts[5]) {
    std::vector<std::tuple<uint32_t, int32_t, int32_t, float, float>> out;
    for (uint32_t level = 0; level < ZONE_LEVEL_COUNT; ++level) {
        counts[level] = 0;
        const IRect a = map->levels[level].active;
        for (int32_t y = a.y0; y < a.y1; ++y)
            for (int32_t x = a.x0; x < a.x1; ++x) {
                uint32_t count = 0;
                Prop* props = nullptr;
                ZnMapGetCell(map, level, x, y, &count, &props, nullptr);
                counts[level] += count;
                for (uint32_t i = 0; i < count; ++i)
                    out.emplace_back(level, x, y, props[i].position[0], props[i].position[1]);
            }
    }
    return out;
}

}  // namespace

TEST(ZnFixtureTest, TheTestMapsZonesBloatImportAndPopulateTheSameTwice) {
    const MapTest::Bytes stripped = MapTest::Chunk(MapTest::StrippedMap(), MapTest::Id(3, 1));
    ASSERT_FALSE(stripped.empty());
    FakeZoneModelReset();
    const FakeZoneModelBounds prop[2] = {{0, 40, 120, 0}, {1, 40, 120, 0}};
    FakeZoneModelDeclare(u"prop", 0, prop, 2);
    MapBloatState state{};
    state.params.rect = s_rect;
    Array<uint8_t> bloated;
    ASSERT_TRUE(ZnBloat(&state, 0, (uint32_t)stripped.size(), stripped.data(), &bloated));
    MapParams params{};
    params.rect = s_rect;
    ZnZones* zones = ZnLoad(&params, 0, bloated.Count(), bloated.Ptr(), s_names);
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->set.zones.Count(), 2u);
    // The second zone crosses the map's west and north edges: gridded only inside.
    const Zone* edge = zones->set.zones[1];
    // The map reaches 3072 units either way from the origin, so bounds of -16 and 16 at its edges
    // mean 3072 / 16 = 192 units a cell.
    EXPECT_EQ(edge->cx0, -16);
    EXPECT_EQ(edge->cy1, 16);
    TrnTerrain* terrain = TrnCreate(&s_rect, 0);
    ZnSetTerrain(zones, terrain);
    ZnUpdate(zones, {0, 0, -1000}, {0, 100, 0});
    uint32_t counts[5], again[5];
    const auto first = Snapshot(&zones->map, counts);
    // Gives the comparisons below their weight: two empty windows would also match.
    for (uint32_t level : {0u, 1u, 2u, 3u, 4u}) EXPECT_GT(counts[level], 0u) << level;
    ZnMapRefresh(&zones->map);
    EXPECT_EQ(Snapshot(&zones->map, again), first);
    Array<ZnPlacement> a, b;
    ZnGetPlacements(zones, 2, 1, &a);
    ZnGetPlacements(zones, 2, 1, &b);
    ASSERT_GT(a.Count(), 0u);
    ASSERT_EQ(a.Count(), b.Count());
    EXPECT_EQ(std::memcmp(a.Ptr(), b.Ptr(), a.Count() * sizeof(ZnPlacement)), 0);
    // Taken after both exports, so it also shows that exporting leaves the props in the windows as
    // they were.
    EXPECT_EQ(Snapshot(&zones->map, again), first);
    ZnFree(zones);
    TrnDestroy(terrain);
    EXPECT_EQ(FakeZoneModelLive(), 0u);
}

// The fixture map's zones are gathered through the partition; scanning every zone's bounds
// instead gives the same windows of props and the same placements.
TEST(ZnFixtureTest, ThePartitionGathersWhatTheScanGathers) {
    const MapTest::Bytes stripped = MapTest::Chunk(MapTest::StrippedMap(), MapTest::Id(3, 1));
    FakeZoneModelReset();
    const FakeZoneModelBounds prop[2] = {{0, 40, 120, 0}, {1, 40, 120, 0}};
    FakeZoneModelDeclare(u"prop", 0, prop, 2);
    MapBloatState state{};
    state.params.rect = s_rect;
    Array<uint8_t> bloated;
    ASSERT_TRUE(ZnBloat(&state, 0, (uint32_t)stripped.size(), stripped.data(), &bloated));
    MapParams params{};
    params.rect = s_rect;
    ZnZones* zones = ZnLoad(&params, 0, bloated.Count(), bloated.Ptr(), s_names);
    ASSERT_NE(zones, nullptr);
    // Without a partition the first pass would scan as well, and the test would compare the scan
    // with itself.
    ASSERT_TRUE(zones->set.partition.m_created);
    TrnTerrain* terrain = TrnCreate(&s_rect, 0);
    ZnSetTerrain(zones, terrain);
    ZnUpdate(zones, {0, 0, -1000}, {0, 100, 0});
    uint32_t counts[5], again[5];
    const auto filed = Snapshot(&zones->map, counts);
    Array<ZnPlacement> a, b;
    ZnGetPlacements(zones, 1, 0, &a);
    PartitionInit(&zones->set.partition);  // every zone leaves it: population scans
    // The windows still hold the props gathered through the partition; without this rebuild the
    // next snapshot would only read those back.
    ZnMapRefresh(&zones->map);
    EXPECT_EQ(Snapshot(&zones->map, again), filed);
    for (uint32_t level = 1; level < 5; ++level) EXPECT_EQ(again[level], counts[level]) << level;
    ZnGetPlacements(zones, 1, 0, &b);
    ASSERT_GT(a.Count(), 0u);
    ASSERT_EQ(a.Count(), b.Count());
    // The 44 bytes are the eleven floats from position on, which must agree to the bit.
    for (uint32_t i = 0; i < a.Count(); ++i) EXPECT_EQ(std::memcmp(a[i].position, b[i].position, 44), 0) << i;
    ZnFree(zones);
    TrnDestroy(terrain);
    EXPECT_EQ(FakeZoneModelLive(), 0u);
}
