// The zone map's windows and slots, and the population that fills them, over a flat
// terrain with the model calls faked.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnInternal.h"
#include "ZnTestKit.h"
#include "support/fakes/FakeZoneModel.h"

using namespace IZones;

namespace {

// Moves an eye over a small map built in code and checks which cells each level keeps and what
// they hold. The fixture loads a chunk, sets the terrain and updates the zones; Expected works out
// each window on its own, and Snapshot reads back the props. Other tests write cells by hand to
// see how slots are packed and reused, export placements, and count the models made dark. TearDown
// frees the zones before the terrain and expects no live model, so a test that frees the zones
// itself has to clear the pointer.
const MathRect s_rect{0, 0, 12288, 12288};

// Each layer gets a single model, so a model name in the results is enough to tell which layer
// placed a prop.
TkLayer TkMake(float radius, float keepOut, float density, float scale, uint8_t pattern, const std::u16string& name,
               uint32_t flags = 0) {
    return TkLayer{0, radius, keepOut, density, scale, pattern, {{1, flags, name}}};
}

TkChunk OneZone(std::vector<TkLayer> layers, uint8_t value = 7) {
    TkChunk c;
    c.defs.push_back({1, std::move(layers)});
    c.zones.push_back({1, value, 0, 32768, TkSquare(100, 100, 12000, 12000), 0, {}});
    return c;
}

using PropKey = std::tuple<uint32_t, int32_t, int32_t, uint32_t, float, float, float, float>;

// Every prop of every active cell: level, cell, model index and position.
std::set<PropKey> Snapshot(ZoneMap* map) {
    // Being a set, it ignores the order in which props were made. Props with equal keys would
    // merge, so its size matches the number of props only while their keys differ.
    std::set<PropKey> out;
    for (uint32_t level = 0; level < ZONE_LEVEL_COUNT; ++level) {
        const IRect a = map->levels[level].active;
        for (int32_t y = a.y0; y < a.y1; ++y)
            for (int32_t x = a.x0; x < a.x1; ++x) {
                uint32_t count = 0;
                Prop* props = nullptr;
                ZnMapGetCell(map, level, x, y, &count, &props, nullptr);
                for (uint32_t i = 0; i < count; ++i)
                    out.insert({level, x, y, props[i].modelIndex, props[i].position[0], props[i].position[1],
                                props[i].position[2], props[i].forward[0]});
            }
    }
    return out;
}

uint32_t CountAt(const std::set<PropKey>& props, uint32_t level) {
    uint32_t n = 0;
    for (const PropKey& k : props) n += std::get<0>(k) == level;
    return n;
}

class ZnMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeZoneModelReset();
        const FakeZoneModelBounds cylinder{1, 30, 200, 0};
        for (const char16_t* name : {u"tree", u"rock", u"bush", u"shrub"}) FakeZoneModelDeclare(name, 0, &cylinder, 1);
        terrain = TrnCreate(&s_rect, 0);
        ASSERT_NE(terrain, nullptr);
    }
    void TearDown() override {
        // The zones were handed the terrain in Load, so they go first; the live count is read only
        // once both are gone.
        if (zones) ZnFree(zones);
        TrnDestroy(terrain);
        EXPECT_EQ(FakeZoneModelLive(), 0u);
    }
    // Overwrites the zones pointer without freeing what it held, so free earlier zones before a
    // second call. A failed assertion here returns from this helper only, not from the calling
    // test.
    void Load(const TkChunk& c) {
        zones = TkLoad(s_rect, c);
        ASSERT_NE(zones, nullptr);
        ZnSetTerrain(zones, terrain);
    }
    void Look(float x, float y) { ZnUpdate(zones, {x, y, -500}, {x + 100, y, 0}); }
    // The eye's 96-unit cell is halved once per level by the shift, which rounds down; level 0
    // instead snaps to multiples of four cells. At x = 3000 the cell is 31, so level 0 centres on
    // 28 and level 2 on 7. With detail 1 the level 0 half width is 24, giving 4 to 52 before the
    // clip to the map's own cells.
    IRect Expected(uint32_t level, float x, float y) {
        const int32_t cx = MathFloorToInt(x / 96), cy = MathFloorToInt(y / 96);
        const int32_t h = (int32_t)ZnMapHalf(level, zones->map.detail);
        const int32_t mx = level ? cx >> level : (cx >> 2) * 4, my = level ? cy >> level : (cy >> 2) * 4;
        const IRect& m = zones->map.levels[level].mapRect;
        return {std::max(mx - h, m.x0), std::max(my - h, m.y0), std::min(mx + h, m.x1), std::min(my + h, m.y1)};
    }
    void ExpectWindows(float x, float y) {
        for (uint32_t level = 0; level < ZONE_LEVEL_COUNT; ++level) {
            const IRect a = zones->map.levels[level].active, e = Expected(level, x, y);
            EXPECT_EQ(std::tie(a.x0, a.y0, a.x1, a.y1), std::tie(e.x0, e.y0, e.x1, e.y1)) << "level " << level;
        }
    }
    // Copies the array's elements, but the model names still belong to the zones, so use the
    // result before they are freed.
    std::vector<ZnPlacement> Placements(uint32_t minLevel) {
        Array<ZnPlacement> out;
        ZnGetPlacements(zones, minLevel, 0, &out);
        return std::vector<ZnPlacement>(out.Ptr(), out.Ptr() + out.Count());
    }

    TrnTerrain* terrain = nullptr;
    ZnZones* zones = nullptr;
};

}  // namespace

TEST_F(ZnMapTest, LevelWidthsAndRadiiFollowTheDetail) {
    const uint32_t widths1[5] = {48, 48, 40, 34, 22}, widths2[5] = {168, 94, 78, 66, 42};
    // Each radius is the half width less one cell, times the level's cell size of 96 doubled per
    // level. Level 2 at detail 1: (40 / 2 - 1) * 384 = 7296; level 0 at detail 2: (168 / 2 - 1) *
    // 96 = 7968.
    const float radii1[5] = {2208, 4416, 7296, 12288, 15360}, radii2[5] = {7968, 8832, 14592, 24576, 30720};
    for (uint32_t l = 0; l < 5; ++l) {
        EXPECT_EQ(2 * ZnMapHalf(l, 1), widths1[l]);
        EXPECT_EQ(2 * ZnMapHalf(l, 2), widths2[l]);
        EXPECT_EQ(ZnMapRadius(l, 1), radii1[l]);
        EXPECT_EQ(ZnMapRadius(l, 2), radii2[l]);
    }
}

TEST_F(ZnMapTest, TheFirstUpdateJumpsAndFillsEveryWindow) {
    Load(OneZone({TkMake(160, 0, 1, 0, 4, u"tree"), TkMake(20, 0, 1, 0, 4, u"bush")}));
    // Cleared first so that the 1 expected below can only come from following the eye.
    zones->map.m_propsInvalid = 0;
    ZnMapFollowEye(&zones->map, {3000, 3000, -500}, {3100, 3000, 0});
    EXPECT_EQ(zones->map.m_propsInvalid, 1u);
    ExpectWindows(3000, 3000);
    const std::set<PropKey> props = Snapshot(&zones->map);
    EXPECT_GT(CountAt(props, 4), 0u);
    EXPECT_GT(CountAt(props, 2), 0u);
    EXPECT_EQ(FakeZoneModelLive(), props.size());
}

TEST_F(ZnMapTest, AMoveOf33CellsRescrollsEveryLevel) {
    Load(OneZone({TkMake(160, 0, 1, 0, 4, u"tree")}));
    Look(480, 480);
    ExpectWindows(480, 480);
    // The eye goes from cell 5 to cell 38, which shifts even the coarsest centre, from 5 >> 4 = 0
    // to 38 >> 4 = 2.
    Look(480 + 33 * 96, 480);
    ExpectWindows(480 + 33 * 96, 480);
    // Small moves scroll only the levels whose own cell changed, to the same windows.
    Look(480 + 34 * 96, 500);
    ExpectWindows(480 + 34 * 96, 500);
    const std::set<PropKey> scrolled = Snapshot(&zones->map);
    // Builds every window afresh, so the match shows that scrolling leaves the same props as a
    // full population.
    ZnMapRefresh(&zones->map);
    EXPECT_EQ(Snapshot(&zones->map), scrolled);
}

TEST_F(ZnMapTest, WindowsAreClippedAtTheMapEdge) {
    Load(OneZone({TkMake(160, 0, 1, 0, 4, u"tree")}));
    // The eye is in cell 0 across and cell 127 down, of 128. At level 0 with detail 1 the window
    // would run from -24 across and to 124 + 24 = 148 down, so it is cut at 0 and 128.
    Look(10, 12200);
    for (uint32_t level = 0; level < ZONE_LEVEL_COUNT; ++level) {
        const IRect a = zones->map.levels[level].active, m = zones->map.levels[level].mapRect;
        EXPECT_EQ(a.x0, m.x0) << level;
        EXPECT_EQ(a.y1, m.y1) << level;
        EXPECT_LE(a.x1 - a.x0, zones->map.levels[level].width) << level;
    }
    ExpectWindows(10, 12200);
}

TEST_F(ZnMapTest, FreedSlotBlocksAreReusedBeforeThePoolGrows) {
    Load(TkChunk{});
    ZoneMap* map = &zones->map;
    LevelGrid& g = map->levels[1];
    // The window is set by hand over an empty chunk, so the pools hold only what this test puts
    // there.
    g.active = {0, 0, 4, 4};
    Prop props[2] = {};
    const int32_t flags[5] = {1, 0, 1, 0, 0};
    ZnMapSetCell(map, 1, 0, 0, 2, flags, props);
    ZnMapSetCell(map, 1, 1, 0, 2, flags, props);
    EXPECT_EQ(map->pools[1].Count(), 4u);
    uint32_t count = 0, mask = 0;
    Prop* first = nullptr;
    ZnMapGetCell(map, 1, 1, 0, &count, &first, &mask);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(mask, 5u);
    EXPECT_EQ(first, map->pools[1].At(2));
    // The word packs three things: the first slot in the low 24 bits, the five flag bits above it,
    // and the count in the top three. Flags 1, 0, 1 give mask 5, so this cell is 0x45000002. A
    // filled cell whose block starts at slot 0 still differs from an empty one, since its count is
    // not zero.
    EXPECT_EQ(*ZnMapCellAt(&g, 1, 0), 2u | (5u | 2u << 5) << 24);
    ZnMapClearRect(map, 1, {0, 0, 1, 1});
    EXPECT_EQ(*ZnMapCellAt(&g, 0, 0), 0u);
    // Pools are kept per block size. The cleared cell's pair at slot 0 is handed out again, the
    // next pair extends the pool from slot 4, and a block of three starts at 0 in a pool of its
    // own.
    EXPECT_EQ(ZnMapAllocSlots(map, 2), 0u);
    EXPECT_EQ(ZnMapAllocSlots(map, 2), 4u);
    EXPECT_EQ(ZnMapAllocSlots(map, 3), 0u);
    g.active = {0, 0, 0, 0};
}

TEST_F(ZnMapTest, ExportLeavesTheWindowsAsTheyWereAndAsksForARebuild) {
    // Densities below 1 and a varied scale make the results depend on the random draws, so the
    // repeat below tests those too.
    Load(OneZone({TkMake(160, 0, 0.8f, 0.5f, 0, u"tree"), TkMake(50, 0, 0.7f, 0, 0, u"rock"),
                  TkMake(10, 0, 0.5f, 0, 1, u"bush")}));
    Look(1000, 5000);
    const std::set<PropKey> before = Snapshot(&zones->map);
    const IRect active = zones->map.levels[2].active;
    const uint32_t live = FakeZoneModelLive();
    zones->map.m_propsInvalid = 0;
    const std::vector<ZnPlacement> first = Placements(1);
    EXPECT_EQ(zones->map.m_propsInvalid, 1u);
    EXPECT_EQ(Snapshot(&zones->map), before);
    EXPECT_EQ(zones->map.levels[2].active.x0, active.x0);
    EXPECT_EQ(FakeZoneModelLive(), live);
    // The whole map, more than the windows hold, and the same every time.
    EXPECT_GT(first.size(), before.size());
    const std::vector<ZnPlacement> second = Placements(1);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(std::memcmp(&first[i].position, &second[i].position, 4 * 11), 0) << i;
    // From level 2 the level-1 props are left out.
    const std::vector<ZnPlacement> coarse = Placements(2);
    EXPECT_LT(coarse.size(), first.size());
    for (const ZnPlacement& p : coarse) EXPECT_NE(std::u16string(p.modelName), u"bush");
}

// Props of radius up to 76.8 on ground in full shadow (the light map's alpha 255 where the
// prop stands) are made with the dark creation flag; a larger prop, or any prop where no
// light map has come yet, is made as it is.
TEST_F(ZnMapTest, SmallPropsOnGroundInFullShadowAreMadeDark) {
    struct Case {
        float radius;
        bool shadowed;
        bool dark;
    };
    const Case cases[] = {{76.8f, true, true}, {77.0f, true, false}, {76.8f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << (c.shadowed ? " in shadow" : " unlit"));
        TrnDestroy(terrain);
        terrain = TrnCreate(&s_rect, 0);
        ASSERT_NE(terrain, nullptr);
        if (c.shadowed) {
            const uint32_t black = 0xFF000000;  // alpha 255: no light at all
            // Every chunk gets this light map, because the shadowed case expects all the props
            // made, wherever they stand, to be dark.
            HGrTexture lightMap = GrTextureCreateColor(&black);
            for (uint32_t y = 0; y < terrain->chunkDims[1]; ++y)
                for (uint32_t x = 0; x < terrain->chunkDims[0]; ++x) {
                    const uint32_t coord[2] = {x, y};
                    TrnChunk* chunk = TrnChunkGetOrCreate(&terrain->chunkMgr, coord);
                    chunk->coord[0] = x, chunk->coord[1] = y;
                    TrnChunkSetHandle(chunk, TRN_CHUNK_LIGHT_MAP, HandleOf(lightMap));
                }
            HandleClose(HandleOf(lightMap));
        }
        // The fake's counters run on through all the cases, as only SetUp resets them, so each
        // case looks at the difference.
        const uint32_t created = FakeZoneModelCreated(), dark = FakeZoneModelCreatedDark();
        // Only the layer's radius changes between cases; the fake model's bounds stay the same, so
        // the limit is tested on the layer's value.
        Load(OneZone({TkMake(c.radius, 0, 1, 0, 4, u"tree")}));
        Look(3000, 3000);
        const uint32_t made = FakeZoneModelCreated() - created;
        EXPECT_GT(made, 0u);
        EXPECT_EQ(FakeZoneModelCreatedDark() - dark, c.dark ? made : 0u);
        // Freed inside the loop because the next case destroys the terrain first thing; the
        // cleared pointer keeps TearDown from freeing the zones again.
        ZnFree(zones);
        zones = nullptr;
    }
}
