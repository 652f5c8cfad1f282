// Population: seeds, slots, patterns, the coarser-level keep-out and the scale variation,
// seen through the placement export over a flat terrain.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>

#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnInternal.h"
#include "ZnTestKit.h"
#include "support/fakes/FakeZoneModel.h"

using namespace IZones;

namespace {

const MathRect s_rect{0, 0, 6144, 6144};

// A placement with its own copy of the model name, which the zones own.
struct Placed {
    std::u16string name;
    float position[3], forward[3], up[3], radius, scale;
};

std::vector<Placed> Copy(const Array<ZnPlacement>& out) {
    std::vector<Placed> v;
    for (uint32_t i = 0; i < out.Count(); ++i) {
        const ZnPlacement& p = out[i];
        Placed q{p.modelName, {}, {}, {}, p.radius, p.scale};
        std::memcpy(q.position, p.position, 36);
        v.push_back(q);
    }
    return v;
}

TkLayer Make(float radius, float keepOut, float density, float scale, uint8_t pattern, const std::u16string& name,
             uint32_t flags = 0) {
    return TkLayer{0, radius, keepOut, density, scale, pattern, {{1, flags, name}}};
}

class ZnPopTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeZoneModelReset();
        const FakeZoneModelBounds cylinder{1, 30, 200, 0};
        for (const char16_t* name : {u"tree", u"rock", u"bush", u"shrub"}) FakeZoneModelDeclare(name, 0, &cylinder, 1);
        terrain = TrnCreate(&s_rect, 0);
    }
    void TearDown() override {
        if (zones) ZnFree(zones);
        TrnDestroy(terrain);
    }
    void Load(std::vector<TkLayer> layers, uint8_t value = 7) {
        TkChunk c;
        c.defs.push_back({1, std::move(layers)});
        c.zones.push_back({1, value, 0, 32768, TkSquare(-100, -100, 7000, 7000), 0, {}});
        zones = TkLoad(s_rect, c);
        ASSERT_NE(zones, nullptr);
        ZnSetTerrain(zones, terrain);
    }
    // The placements of one cell, populated alone in export mode.
    std::vector<Placed> Cell(uint32_t level, int32_t x, int32_t y) {
        Array<ZnPlacement> out;
        LevelGrid& g = zones->map.levels[level];
        const IRect saved = g.active;
        g.active = {x, y, x + 1, y + 1};
        g.originX = x, g.originY = y, g.offsetX = g.offsetY = 0;
        ZnZoneSetSetPlacementExport(&zones->set, &out, 0);
        ZnMapFillRect(&zones->map, level, g.active);
        ZnZoneSetSetPlacementExport(&zones->set, nullptr, 0);
        ZnMapClearRect(&zones->map, level, g.active);
        g.active = saved;
        return Copy(out);
    }
    std::vector<Placed> All(uint32_t minLevel) {
        Array<ZnPlacement> out;
        ZnGetPlacements(zones, minLevel, 0, &out);
        return Copy(out);
    }
    static uint32_t Named(const std::vector<Placed>& v, const std::u16string& name) {
        uint32_t n = 0;
        for (const Placed& p : v) n += name == p.name;
        return n;
    }

    TrnTerrain* terrain = nullptr;
    ZnZones* zones = nullptr;
};

bool Same(const std::vector<Placed>& a, const std::vector<Placed>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(a[i].position, b[i].position, 4 * 11) || a[i].name != b[i].name) return false;
    return true;
}

}  // namespace

TEST(ZnNoiseTest, TheTableKeepsItsFirstRowAndStaysInRange) {
    const float first[6] = {0.0607f, 0.5044f, 0.0287f, 0.6449f, 0.9366f, 0.6452f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ZN_NOISE_TABLE[0][i], first[i]);
    for (const auto& row : ZN_NOISE_TABLE)
        for (float v : row) EXPECT_TRUE(v >= 0 && v < 1);
    // Interpolated between table cells: halfway along a row, and the cells themselves.
    EXPECT_FLOAT_EQ(ZnNoise(1, 0, 0.5f), (0.0607f + 0.5044f) / 2);
    EXPECT_FLOAT_EQ(ZnNoise(4, 0, 0.5f), 0.0287f);
    EXPECT_FLOAT_EQ(ZnNoise(128 + 6, 0, 0.125f), ZnNoise(6, 0, 0.125f));
}

TEST_F(ZnPopTest, TheSameCellGivesTheSameProps) {
    Load({Make(30, 0, 0.8f, 0.3f, 0, u"rock"), Make(30, 0, 0.5f, 0, 0, u"shrub")});
    const std::vector<Placed> once = Cell(2, 5, 6);
    EXPECT_FALSE(once.empty());
    EXPECT_TRUE(Same(once, Cell(2, 5, 6)));
    EXPECT_FALSE(Same(once, Cell(2, 6, 5)));
}

TEST_F(ZnPopTest, LayersOfOneCellShareTheSeedAndTheSlots) {
    // A layer that never places leaves the next layer's draws as they were alone.
    Load({Make(30, 0, 0.6f, 0.2f, 0, u"rock")});
    const std::vector<Placed> alone = Cell(2, 3, 4);
    ZnFree(zones);
    Load({Make(30, 0, 0, 0, 0, u"tree"), Make(30, 0, 0.6f, 0.2f, 0, u"rock")});
    EXPECT_TRUE(Same(alone, Cell(2, 3, 4)));
    ZnFree(zones);
    // A layer that fills all five slots leaves none to the next.
    Load({Make(30, 0, 1, 0, 4, u"tree"), Make(30, 0, 1, 0, 4, u"rock")});
    const std::vector<Placed> full = Cell(2, 3, 4);
    EXPECT_EQ(full.size(), 5u);
    EXPECT_EQ(Named(full, u"rock"), 0u);
}

TEST_F(ZnPopTest, PatternFourPutsEachSlotAtItsCorner) {
    Load({Make(30, 0, 1, 0, 4, u"tree")});
    Layer& layer = zones->defs.m_defArray[1]->layers[0];
    ASSERT_EQ(layer.mipLevel, 2u);
    layer.radius = 0;
    const std::vector<Placed> v = Cell(2, 3, 4);
    ASSERT_EQ(v.size(), 5u);
    const float x0 = 3 * 384.0f, y0 = 4 * 384.0f;
    EXPECT_FLOAT_EQ(v[0].position[0], x0 + 0.6f * 384 + 153.6f);
    EXPECT_FLOAT_EQ(v[0].position[1], y0 + 0.8f * 384 + 153.6f);
    EXPECT_FLOAT_EQ(v[4].position[0], x0 + 0.2f * 384 + 153.6f);
    EXPECT_FLOAT_EQ(v[4].position[1], y0 + 153.6f);
    EXPECT_EQ(v[0].position[2], -100.0f);  // the terrain's height
}

TEST_F(ZnPopTest, PatternTwoPlacesNothingWhereTwiceTheNoisePassesOne) {
    Load({Make(30, 0, 1, 0, 2, u"tree")}, 5);
    uint32_t empty = 0, placed = 0;
    for (int32_t y = 1; y < 15; ++y) {
        for (int32_t x = 1; x < 15; ++x) {
            const float f = 2 * ZnNoise(x ^ 5, y ^ 5, 0.5f);
            const size_t n = Cell(2, x, y).size();
            if (f > 1) {
                EXPECT_EQ(n, 0u) << x << "," << y;
                ++empty;
            } else if (n) {
                ++placed;
            }
        }
    }
    EXPECT_GT(empty, 0u);
    EXPECT_GT(placed, 0u);
}

TEST_F(ZnPopTest, FinerLevelsKeepOutOfCoarserPropsOnly) {
    // One layer per level from 4 down to 1; a huge keep-out at one level thins every finer
    // level and leaves that level and the coarser ones as they were.
    auto counts = [&](float keepOut3, float keepOut2) {
        Load({Make(160, 0, 1, 0, 0, u"tree"), Make(60, keepOut3, 1, 0, 0, u"rock"),
              Make(30, keepOut2, 1, 0, 0, u"shrub"), Make(15, 0, 1, 0, 0, u"bush")});
        const std::vector<Placed> v = All(1);
        std::vector<uint32_t> n = {Named(v, u"tree"), Named(v, u"rock"), Named(v, u"shrub"), Named(v, u"bush")};
        ZnFree(zones);
        zones = nullptr;
        return n;
    };
    const std::vector<uint32_t> open = counts(0, 0), rock = counts(100000, 0), shrub = counts(0, 100000);
    for (uint32_t n : open) EXPECT_GT(n, 0u);
    EXPECT_EQ(rock[0], open[0]);
    EXPECT_EQ(rock[1], open[1]);
    EXPECT_LT(rock[2], open[2]);
    EXPECT_LT(rock[3], open[3]);
    EXPECT_EQ(shrub[0], open[0]);
    EXPECT_EQ(shrub[1], open[1]);
    EXPECT_EQ(shrub[2], open[2]);
    EXPECT_LT(shrub[3], open[3]);
}

TEST_F(ZnPopTest, ScalesVaryInStepsWithinTheirRange) {
    Load({Make(30, 0, 1, 0.5f, 0, u"tree"), Make(20, 0, 1, 0.5f, 0, u"rock", 0x800)});
    const std::vector<Placed> v = All(1);
    float lo[2] = {10, 10}, hi[2] = {0, 0};
    for (const Placed& p : v) {
        const int k = p.name == u"rock";
        lo[k] = std::fmin(lo[k], p.scale);
        hi[k] = std::fmax(hi[k], p.scale);
        EXPECT_NEAR(p.scale / 0.004f, std::round(p.scale / 0.004f), 1e-3f);
        EXPECT_FLOAT_EQ(p.radius, 30 * p.scale);
    }
    EXPECT_GE(lo[0], 0.5f);
    EXPECT_LT(hi[0], 1.5f);
    EXPECT_GT(hi[0], 1.1f);
    EXPECT_GE(lo[1], 0.5f);
    EXPECT_LT(hi[1], 1.0f);
}

TEST_F(ZnPopTest, UnregisteredGroundCoverPlacesNothing) {
    Load({Make(5, 0, 1, 0, 4, u"moss")});
    EXPECT_TRUE(Cell(0, 10, 10).empty());
    uint32_t count = 1;
    Prop* props = nullptr;
    LevelGrid& g = zones->map.levels[0];
    g.active = {10, 10, 11, 11};
    g.originX = 10, g.originY = 10, g.offsetX = g.offsetY = 0;
    ZnMapFillRect(&zones->map, 0, g.active);
    ZnMapGetCell(&zones->map, 0, 10, 10, &count, &props, nullptr);
    EXPECT_EQ(count, 0u);
    g.active = {0, 0, 0, 0};
}

TEST_F(ZnPopTest, PlacementTestReadsTileFlagsHeightsAndSlope) {
    Load({Make(30, 0, 1, 0, 4, u"tree")});
    const struct {
        std::vector<uint32_t> tileFlags;  // per tile type; the flat terrain is all type 0
        float altitude;
        uint32_t modelFlags;
        uint32_t result;
    } cases[] = {
        {{0}, 0, 0, 0},        {{0}, -100, 0, 2},      // ground not 16 above the zone's altitude
        {{0}, -100, 0x1, 0},                           // altitude not tested
        {{0}, 0, 0x40, 2},                             // ground must lie below the zone's altitude
        {{0}, -200, 0x80, 0},  {{0}, -200, 0x100, 2},  // and 120 below it
        {{0}, -300, 0x100, 0}, {{0x2}, 0, 0, 2},       // the tile type blocks placements
        {{0x2}, 0, 0x200, 0},  {{0}, 0, 0x400, 2},     // the tile type must carry flag 0x40
        {{0x40}, 0, 0x400, 0}, {{}, 0, 0, 2},          // a tile type past the table skips the candidate
        {{0}, 0, 0x10, 0},                             // flat ground is gentle
        {{0}, 0, 0x8, 2},                              // and never steep
    };
    for (const auto& c : cases) {
        TrnMapSetTileSurfaces(&terrain->mapMgr, (uint32_t)c.tileFlags.size(), c.tileFlags.data());
        MathVec3 normal{0, 0, 0};
        EXPECT_EQ(ZnPlacementTest(&zones->set, {1000, 1000}, 30, c.altitude, c.modelFlags, &normal), c.result)
            << c.tileFlags.size() << " " << c.altitude << " " << c.modelFlags;
    }
    MathVec3 normal{0, 0, 0};
    EXPECT_EQ(ZnPlacementTest(&zones->set, {6144, 1000}, 30, 0, 0, &normal), 2u);  // off the map
}

// Population gathers a cell's zones through the partition; without one it looks at every
// zone's bounds. A generated map of 96 x 96 level-4 cells with 1,500 zones of all sizes
// (squares and stars, some across the map's edges) gives the same props, in the same order,
// both ways.
TEST(ZnPopPartition, ALargeMapPopulatesAsTheScanDoes) {
    FakeZoneModelReset();
    const FakeZoneModelBounds cylinder{1, 30, 200, 0};
    for (const char16_t* name : {u"tree", u"rock", u"shrub"}) FakeZoneModelDeclare(name, 0, &cylinder, 1);
    const MathRect rect{0, 0, 96 * 1536, 96 * 1536};
    TkChunk c;
    c.defs.push_back({1,
                      {Make(160, 200, 0.7f, 0.2f, 0, u"tree"), Make(60, 80, 0.6f, 0, 1, u"rock"),
                       Make(30, 40, 0.5f, 0, 2, u"shrub")}});
    std::mt19937 rng(181);
    std::uniform_real_distribution<float> at(-2000, rect.x1 + 2000), size(200, 6000), unit(0, 1);
    for (uint32_t k = 0; k < 1500; ++k) {
        const float x = at(rng), y = at(rng), r = size(rng);
        std::vector<MathVec2> v;
        if (k % 3) {
            v = TkSquare(x, y, x + r, y + r * (0.5f + unit(rng)));
        } else {
            for (uint32_t i = 0; i < 24; ++i) {
                const float a = -6.2831853f * (float)i / 24, s = r * (0.4f + 0.6f * unit(rng));
                v.push_back({x + s * std::cos(a), y + s * std::sin(a)});
            }
        }
        c.zones.push_back({1, (uint8_t)k, 0, 32768, v, 0, {}});
    }
    ZnZones* zones = TkLoad(rect, c);
    ASSERT_NE(zones, nullptr);
    ASSERT_TRUE(zones->set.partition.m_created);
    TrnTerrain* terrain = TrnCreate(&rect, 0);
    ZnSetTerrain(zones, terrain);
    Array<ZnPlacement> filed, scanned;
    ZnGetPlacements(zones, 2, 0, &filed);
    const std::vector<Placed> byPartition = Copy(filed);
    PartitionInit(&zones->set.partition);  // every zone leaves it: population scans
    ZnGetPlacements(zones, 2, 0, &scanned);
    EXPECT_GT(byPartition.size(), 10000u);
    EXPECT_TRUE(Same(byPartition, Copy(scanned)));
    ZnFree(zones);
    TrnDestroy(terrain);
}

// A rectangle of 256 partition cells or more a side has no partition: its zones are scanned.
TEST(ZnPopPartition, AMapTooWideForThePartitionScans) {
    FakeZoneModelReset();
    const MathRect wide{0, 0, 8192 * 96, 32 * 96};
    TkChunk c;
    c.defs.push_back({1, {}});
    c.zones.push_back({1, 1, 0, 32768, TkSquare(100, 100, 900, 900), 0, {}});
    ZnZones* zones = TkLoad(wide, c);
    ASSERT_NE(zones, nullptr);
    EXPECT_FALSE(zones->set.partition.m_created);
    ZnPartitionCollectZones(&zones->set, 0, 1);
    EXPECT_EQ(zones->set.m_reusableZoneArray.Count(), 1u);
    zones->set.m_reusableZoneArray.SetCount(0);
    ZnFree(zones);
}
