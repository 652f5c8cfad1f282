// Ground cover: atlas packing, cluster fades, the choice of material with its one-time
// validation, and clusters built over a zone and queued for drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiShaderGenConst.h"
#include "Engine/Gr/Ddi/DdiShaderRegistry.h"
#include "Engine/Gr/Ddi/GrStageDef.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrMatShader.h"
#include "Engine/Gr/GrModelTypes.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnCluster.h"
#include "ZnTestKit.h"
#include "support/fakes/FakeZoneModel.h"

using namespace IZones;

namespace {

std::vector<std::u16string> s_log;
void Sink(uint32_t, const char16_t* text) { s_log.push_back(text); }

struct Packed {
    Coord2u atlas;
    std::vector<Coord2u> positions;
};

Packed Pack(const std::vector<Coord2u>& sizes) {
    Packed p{{}, std::vector<Coord2u>(sizes.size())};
    p.atlas = ZnAtlasPack((uint32_t)sizes.size(), sizes.data(), p.positions.data());
    return p;
}

}  // namespace

TEST(ZnAtlasTest, ThreeSquaresFillTwoHalvesOfA128Atlas) {
    const Packed p = Pack({{64, 64}, {64, 64}, {64, 64}});
    EXPECT_EQ(p.atlas.x, 128u);
    EXPECT_EQ(p.atlas.y, 128u);
    // Highest index first: the upper 128 x 64 half splits in two, the lower holds one.
    const uint32_t expected[3][2] = {{0, 64}, {64, 0}, {0, 0}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.positions[i].x, expected[i][0]) << i;
        EXPECT_EQ(p.positions[i].y, expected[i][1]) << i;
    }
}

TEST(ZnAtlasTest, MixedSizesNeverOverlapAndOddShapesTakeEightByEight) {
    struct Case {
        std::vector<Coord2u> sizes;
        Coord2u atlas;
    };
    const Case cases[] = {
        {{{16, 128}}, {16, 8}},                                  // too narrow: 8 x 8
        {{{1024, 1024}, {8, 8}}, {16, 8}},                       // too big: 8 x 8 too
        {{{128, 64}, {32, 32}, {16, 8}, {8, 8}, {64, 64}}, {128, 128}},
        {std::vector<Coord2u>(16, Coord2u{512, 512}), {2048, 2048}},  // exactly the budget
    };
    for (const Case& c : cases) {
        const Packed p = Pack(c.sizes);
        EXPECT_EQ(p.atlas.x, c.atlas.x);
        EXPECT_EQ(p.atlas.y, c.atlas.y);
        std::vector<Coord2u> placed = c.sizes;
        for (Coord2u& s : placed)
            if (s.x > 512 || s.y > 512 || s.x < s.y || s.x > 2 * s.y || s.y < 8) s = {8, 8};
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_LE(p.positions[i].x + placed[i].x, p.atlas.x) << i;
            EXPECT_LE(p.positions[i].y + placed[i].y, p.atlas.y) << i;
            for (size_t j = 0; j < i; ++j) {
                const bool apart = p.positions[i].x + placed[i].x <= p.positions[j].x ||
                                   p.positions[j].x + placed[j].x <= p.positions[i].x ||
                                   p.positions[i].y + placed[i].y <= p.positions[j].y ||
                                   p.positions[j].y + placed[j].y <= p.positions[i].y;
                EXPECT_TRUE(apart) << i << " and " << j;
            }
        }
    }
}

TEST(ZnAtlasTest, SeventeenLargeSpritesGoOverBudgetWithTheLog) {
    s_log.clear();
    LogAddSink(Sink);
    const Packed p = Pack(std::vector<Coord2u>(17, Coord2u{512, 512}));
    LogRemoveSink(Sink);
    EXPECT_EQ(p.atlas.x, 2048u);
    EXPECT_EQ(p.atlas.y, 2048u);
    for (const Coord2u& c : p.positions) EXPECT_EQ(c.x + c.y, 0u);
    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_NE(s_log[0].find(u"Maximum groundcover texture budget exceeded"), std::u16string::npos);
}

TEST(ZnClusterFadeTest, ClustersFadeOverTheLast768UnitsOfTheirDetailReach) {
    struct Case {
        uint32_t detail;
        float distance, alpha;
    };
    const Case cases[] = {{1, 0, 1},    {1, 1440, 1},    {1, 1824, 0.5f}, {1, 2208, 0},
                          {1, 2300, 0}, {2, 7200, 1},    {2, 7584, 0.5f}, {2, 7968, 0},
                          {3, 11424, 0.5f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ZnClusterFadeAlpha(c.detail, c.distance * c.distance), c.alpha, 1e-4f)
            << c.detail << " at " << c.distance;
}

class ZnClusterMaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        const uint32_t white = 0xFFFFFFFF;
        atlas = GrTextureCreateColor(&white);
        lightMap = GrTextureCreateColor(&white);
        map.shaderState = ZN_SHADER_UNTRIED;
        s_validations = 0;
    }
    void TearDown() override {
        HandleClose(HandleOf(atlas));
        HandleClose(HandleOf(lightMap));
    }
    // Makes a material for a fresh cluster and says whether it samples the light map.
    uint8_t Make(uint32_t caps, bool (*validate)(HGrMaterial), HGrTexture light, uint32_t variant = 0) {
        ChunkRecord cluster{};
        HGrMaterial m = ZnClusterMaterialCreateOn(&map, atlas, light, &cluster, variant, caps, validate);
        EXPECT_NE(m, nullptr);
        if (m) HandleClose(HandleOf(m));
        return cluster.flags;
    }
    static bool Reject(HGrMaterial) { return ++s_validations, false; }
    static bool Accept(HGrMaterial) { return ++s_validations, true; }

    static inline uint32_t s_validations = 0;
    ZoneMap map{};
    HGrTexture atlas = nullptr, lightMap = nullptr;
};

constexpr uint32_t CAPS_PROGRAMS = 0x2000000 | 0x8000, CAPS_NO_DATA = 0x200 | CAPS_PROGRAMS;

TEST_F(ZnClusterMaterialTest, ARejectedProgramFallsBackForGood) {
    EXPECT_EQ(Make(CAPS_NO_DATA, Reject, lightMap), 0u);
    EXPECT_EQ(s_validations, 1u);
    EXPECT_EQ(map.shaderState, 0u);
    EXPECT_EQ(Make(CAPS_NO_DATA, Accept, lightMap, 1), 0u);
    EXPECT_EQ(s_validations, 1u);
}

TEST_F(ZnClusterMaterialTest, AnAcceptedProgramIsValidatedOnce) {
    EXPECT_EQ(Make(CAPS_NO_DATA, Accept, lightMap, 1), CLUSTER_FLAG_MULTITEXTURED | CLUSTER_FLAG_VARIANT);
    EXPECT_EQ(map.shaderState, (uint32_t)ZN_SHADER_WORKS);
    EXPECT_EQ(Make(CAPS_NO_DATA, Reject, lightMap), CLUSTER_FLAG_MULTITEXTURED);
    EXPECT_EQ(s_validations, 1u);
}

TEST_F(ZnClusterMaterialTest, StoredDataServesWhenTheDeviceTakesIt) {
    // Without the light map, or without both program bits, only the atlas is drawn.
    EXPECT_EQ(Make(CAPS_PROGRAMS, Reject, nullptr), 0u);
    EXPECT_EQ(Make(0x8000, Reject, lightMap), 0u);
    EXPECT_EQ(Make(CAPS_PROGRAMS, Reject, lightMap, 1), CLUSTER_FLAG_MULTITEXTURED | CLUSTER_FLAG_VARIANT);
    EXPECT_EQ(s_validations, 0u);
    EXPECT_EQ(map.shaderState, (uint32_t)ZN_SHADER_UNTRIED);
    // Four variants, each its own data.
    EXPECT_NE(ZnCoverMaterialData(0, 0), ZnCoverMaterialData(1, 0));
    EXPECT_NE(ZnCoverMaterialData(0, 0), ZnCoverMaterialData(0, 1));
    EXPECT_NE(ZnCoverMaterialData(1, 1), ZnCoverMaterialData(0, 1));
}

// A back end that draws program materials: it reads the material's vertex program as the
// device query offers it and binds its named constants from the engine's values, keeping
// what it bound.
struct ProgramDevice {
    static inline std::vector<uint32_t> s_bound;
    static bool Validate(HGrMaterial m) {
        uint32_t shaderId, traits, collageId, flags, sortOrder;
        GrMaterialGetDrawInfo(IGrMaterialFromHandle(m), &shaderId, &traits, &collageId, &flags, &sortOrder);
        GrStageDef stages[8] = {};
        uint32_t counts[4] = {8, 8, 8, 8}, rtMask = 0, isLast = 0;
        if (!DdiShaderGetPass(shaderId, 0, counts, stages, &traits, &rtMask, &isLast)) return false;
        const GrStageDef& closing = stages[counts[0] - 1];
        if (closing.program2Id < 0) return false;
        uint32_t bytes = 0, count = 0;
        const void* data = nullptr;
        const char* const* names = nullptr;
        DdiProgramGetVertexData((uint32_t)closing.program2Id, &bytes, &data, &count, &names);
        DdiShaderRegistryBuildListBindings(GrDeviceGetQueryTable(), count, names, &s_bound);
        return true;
    }
};

TEST_F(ZnClusterMaterialTest, TheProgramPathBindsTheEnginesValuesToItsRegisters) {
    ASSERT_EQ(Make(CAPS_NO_DATA, ProgramDevice::Validate, lightMap, 1),
              CLUSTER_FLAG_MULTITEXTURED | CLUSTER_FLAG_VARIANT);
    // The program reads the transform from c0-c3, the light map's rows from c8-c9 and the
    // cluster's fading colour from c10: each must come from the value the draw side feeds.
    const std::vector<uint32_t>& b = ProgramDevice::s_bound;
    auto registerOf = [&b](uint32_t kind) {
        for (size_t i = 0; i + 1 < b.size(); i += 2)
            if (b[i] == kind) return b[i + 1];
        return 0xFFFFFFFFu;
    };
    EXPECT_EQ(registerOf(DDI_CONST_WORLD_VIEW_PROJ), 0u | 4u << 16);
    EXPECT_EQ(registerOf(DDI_CONST_TEX_TRANS0), 8u | 2u << 16);
    EXPECT_EQ(registerOf(DDI_CONST_MODEL_COLOR), 10u | 1u << 16);
    EXPECT_EQ(registerOf(DDI_CONST_WORLD), 14u | 3u << 16);
    // The sway constants are the material constants the cluster sets by name.
    for (const char* name : {"znConst1", "znConst2", "znConst3", "znAfs"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(registerOf(DDI_CONST_KIND_COUNT + GrMatConstRegister(name)) & 0xFFFF0000u, 1u << 16);
    }
    EXPECT_EQ(registerOf(DDI_CONST_KIND_COUNT + GrMatConstRegister("znAfs")), 7u | 1u << 16);
}

TEST(ZnProgramConstants, ARowOutOfOrderIsLeftUnboundWithALogLine) {
    // A row that does not follow its kind's row before it cannot be fed, and says so.
    s_log.clear();
    LogAddSink(Sink);
    const char* const gap[] = {"grWorldViewProjT0", "znConst1", "grWorldViewProjT1"};
    std::vector<uint32_t> bound;
    DdiShaderRegistryBuildListBindings(GrDeviceGetQueryTable(), 3, gap, &bound);
    LogRemoveSink(Sink);
    ASSERT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[0], (uint32_t)DDI_CONST_WORLD_VIEW_PROJ);
    EXPECT_EQ(bound[1], 0u | 1u << 16);
    EXPECT_EQ(s_log.size(), 1u);
}

namespace {

const MathRect s_rect{0, 0, 12288, 12288};

class ZnClusterBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeZoneModelReset();
        terrain = TrnCreate(&s_rect, 0);
        TkChunk c;
        c.defs.push_back({1, {{0, 5, 12, 0.6f, 0.2f, 0, {{0.5f, 0, u"grass"}, {1, 0, u"fern"}}}}});
        c.coverIndices = {0, 1};
        c.coverCodes = {2, 5};
        c.zones.push_back({1, 7, 0, 32768, TkSquare(100, 100, 2000, 2000), 0, {}});
        zones = TkLoad(s_rect, c);
        ASSERT_NE(zones, nullptr);
        ZnSetTerrain(zones, terrain);
        ZnMapRefresh(&zones->map);
    }
    void TearDown() override {
        if (zones) ZnFree(zones);
        TrnDestroy(terrain);
    }
    TrnTerrain* terrain = nullptr;
    ZnZones* zones = nullptr;
};

}  // namespace

TEST_F(ZnClusterBuildTest, EachBlockOfCoverBecomesOneModelAtItsCentre) {
    ZoneMap* map = &zones->map;
    ASSERT_NE(map->atlas, nullptr);
    ASSERT_EQ(map->cover.Count(), 3u);  // entry 0 unused
    // 16 x 16 and 64 x 32 sprites: a 64 x 64 atlas, the wide one its lower half.
    const float fern[6] = {1, 0, 0, 0, 0.5f, 0.5f}, grass[6] = {0.25f, 0, 0, 0, 0.25f, 0};
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(map->cover[2].uRow[k], fern[k]) << k;
        EXPECT_FLOAT_EQ(map->cover[2].vRow[k], fern[3 + k]) << k;
        EXPECT_FLOAT_EQ(map->cover[1].uRow[k], grass[k]) << k;
        EXPECT_FLOAT_EQ(map->cover[1].vRow[k], grass[3 + k]) << k;
    }
    ZnUpdate(zones, {3000, 3000, -500}, {3100, 3000, 0});
    const IRect a = map->levels[0].active;
    uint32_t built = 0;
    for (int32_t y = a.y0; y < a.y1; y += 4) {
        for (int32_t x = a.x0; x < a.x1; x += 4) {
            const ChunkRecord* c = ZnMapClusterAt(map, x, y);
            ASSERT_NE(c, nullptr);
            if (!c->model) continue;
            ++built;
            EXPECT_FLOAT_EQ(c->centre[0], 96.0f * (float)(x & ~3) + 192) << x << "," << y;
            EXPECT_FLOAT_EQ(c->centre[1], 96.0f * (float)(y & ~3) + 192) << x << "," << y;
            EXPECT_EQ(c->alpha, 255);
            EXPECT_EQ(c->flags & CLUSTER_FLAG_MULTITEXTURED, 0);  // no light map: the atlas alone
        }
    }
    EXPECT_GT(built, 20u);
    // Blocks wholly outside the zone hold none.
    EXPECT_EQ(ZnMapClusterAt(map, 44, 44)->model, nullptr);
}

namespace {

// Per block of the level-0 window with a cluster: its centre and sprite count.
std::vector<std::array<float, 3>> Clusters(ZoneMap* map) {
    std::vector<std::array<float, 3>> out;
    const IRect a = map->levels[0].active;
    for (int32_t y = a.y0 & ~3; y < a.y1; y += 4)
        for (int32_t x = a.x0 & ~3; x < a.x1; x += 4) {
            const ChunkRecord* c = ZnMapClusterAt(map, std::max(x, a.x0), std::max(y, a.y0));
            if (!c->model) continue;
            GrModel* model = IGrModelFromHandle(c->model);
            uint32_t sprites = 0;
            for (uint32_t k = 0; k < model->m_submodel.Count(); ++k)
                sprites += IGrModelGetSubmodel(model, k)->geoset->m_instanceCount;
            out.push_back({c->centre[0], c->centre[1], (float)sprites});
        }
    return out;
}

}  // namespace

TEST_F(ZnClusterBuildTest, ScrollingKeepsTheClustersARefreshWouldMake) {
    ZnUpdate(zones, {600, 600, -500}, {700, 600, 0});
    for (const MathVec2& step : {MathVec2{500, 0}, MathVec2{0, 800}, MathVec2{-300, -300}}) {
        const MathVec3 eye{zones->map.eye.x + step.x, zones->map.eye.y + step.y, -500};
        ZnUpdate(zones, eye, {eye.x + 100, eye.y, 0});
        const auto scrolled = Clusters(&zones->map);
        EXPECT_GT(scrolled.size(), 4u);
        ZnMapRefresh(&zones->map);
        EXPECT_EQ(Clusters(&zones->map), scrolled) << eye.x << "," << eye.y;
    }
}

namespace {

// A light map of one colour whose alpha names the chunk it was given to.
void GiveLightMap(TrnTerrain* terrain, uint32_t chunkX, uint32_t chunkY, uint32_t alpha) {
    const uint32_t chunkCoord[2] = {chunkX, chunkY};
    TrnChunk* chunk = TrnChunkGetOrCreate(&terrain->chunkMgr, chunkCoord);
    const uint32_t colour = alpha << 24 | 0x808080;
    HGrTexture map = GrTextureCreateColor(&colour);
    TrnChunkSetHandle(chunk, TRN_CHUNK_LIGHT_MAP, HandleOf(map));
    HandleClose(HandleOf(map));
}

// The alpha of the light map a tile borrows, -1 for none.
int32_t LightMapAlpha(ZoneMap* map, int32_t column, int32_t row) {
    HGrTexture got = ZnMapLightMap(map, column, row);
    if (!got) return -1;
    const int32_t alpha = (int32_t)GrTextureSampleAlpha(got, 0.5f, 0.5f, 0);
    HandleClose(HandleOf(got));
    return alpha;
}

}  // namespace

TEST_F(ZnClusterBuildTest, ATileBorrowsTheLightMapOfTheTerrainChunkUnderIt) {
    ZoneMap* map = &zones->map;
    GiveLightMap(terrain, 0, 0, 0x20);
    GiveLightMap(terrain, 1, 0, 0x60);
    GiveLightMap(terrain, 3, 3, 0xA0);
    // Tiles count columns from the west edge and rows from the north edge, as chunks do.
    const struct {
        int32_t column, row, alpha;
    } cases[] = {
        {0, 0, 0x20},   {31, 31, 0x20}, {32, 0, 0x60}, {63, 31, 0x60}, {127, 127, 0xA0},
        {64, 64, -1},   // a chunk without a light map
        {128, 0, -1},   {0, 128, -1},   {-1, 0, -1},   {0, -1, -1},  // off the terrain
    };
    for (const auto& c : cases) EXPECT_EQ(LightMapAlpha(map, c.column, c.row), c.alpha) << c.column << "," << c.row;

    // A terrain one chunk east of the zones' rectangle: tiles meet its cells by world place.
    const MathRect east{3072, 0, 3072 + 12288, 12288};
    TrnTerrain* shifted = TrnCreate(&east, 0);
    GiveLightMap(shifted, 0, 0, 0x40);
    ZnSetTerrain(zones, shifted);
    EXPECT_EQ(LightMapAlpha(map, 0, 0), -1);
    EXPECT_EQ(LightMapAlpha(map, 32, 0), 0x40);
    EXPECT_EQ(LightMapAlpha(map, 63, 31), 0x40);
    ZnSetTerrain(zones, terrain);
    TrnDestroy(shifted);

    ZnSetTerrain(zones, nullptr);
    EXPECT_EQ(LightMapAlpha(map, 0, 0), -1);
    ZnSetTerrain(zones, terrain);
}

TEST(ZnCoverSpritesTest, SpriteFilesBringTheirGeosetTextureAndFlagsAndMissingOnesThePlaceholder) {
    FakeZoneModelReset();
    // grass and clover share one texture file (alpha 0x80 all over); fern has no file.
    FakeZoneModelDeclareSprite(u"grass", u"leaves", 0x8000FF00, {16, 16}, 0x3);
    FakeZoneModelDeclareSprite(u"clover", u"leaves", 0x8000FF00, {16, 16}, 0x2);
    TrnTerrain* terrain = TrnCreate(&s_rect, 0);
    TkChunk c;
    c.defs.push_back({1, {{0, 5, 12, 0.6f, 0.2f, 0, {{0.3f, 0, u"grass"}, {0.6f, 0, u"fern"}, {1, 0, u"clover"}}}}});
    c.coverIndices = {0, 1, 2};
    c.coverCodes = {2, 5, 2};
    c.zones.push_back({1, 7, 0, 32768, TkSquare(100, 100, 2000, 2000), 0, {}});
    ZnZones* zones = TkLoad(s_rect, c);
    ASSERT_NE(zones, nullptr);
    ZnSetTerrain(zones, terrain);
    ZnMapRefresh(&zones->map);
    ZoneMap* map = &zones->map;
    ASSERT_EQ(map->cover.Count(), 4u);
    const CoverEntry &grass = map->cover[1], &fern = map->cover[2], &clover = map->cover[3];
    // Two textures in the atlas: the shared 16 x 16 one and fern's white 64 x 32.
    const Coord2u sizes[2] = {{16, 16}, {64, 32}};
    Coord2u positions[2];
    const Coord2u atlas = ZnAtlasPack(2, sizes, positions);
    const float grassRows[6] = {16.0f / atlas.x, 0, (float)positions[0].x / atlas.x,
                                0, 16.0f / atlas.y, (float)positions[0].y / atlas.y};
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(grass.uRow[k], grassRows[k]) << k;
        EXPECT_FLOAT_EQ(grass.vRow[k], grassRows[3 + k]) << k;
        EXPECT_EQ(clover.uRow[k], grass.uRow[k]) << k;
        EXPECT_EQ(clover.vRow[k], grass.vRow[k]) << k;
    }
    EXPECT_FLOAT_EQ(fern.uRow[0], 64.0f / atlas.x);
    EXPECT_FLOAT_EQ(fern.uRow[2], (float)positions[1].x / atlas.x);
    EXPECT_EQ(IGrGeosetGetVertexCount(IGrGeosetFromHandle(grass.geoset)), 3u);  // the file's sprite
    EXPECT_EQ(IGrGeosetGetVertexCount(IGrGeosetFromHandle(fern.geoset)), 4u);   // the placeholder
    EXPECT_EQ(grass.clusterFlags, 0x3u);
    EXPECT_EQ(clover.clusterFlags, 0x2u);
    EXPECT_EQ(fern.clusterFlags, 0u);
    // The file's picture went into the atlas at its place (DXT3 keeps four bits of alpha).
    const float cu = ((float)positions[0].x + 8) / atlas.x, cv = ((float)positions[0].y + 8) / atlas.y;
    EXPECT_EQ(GrTextureSampleAlpha(map->atlas, cu, cv, 0), 0x88u);
    const float fu = ((float)positions[1].x + 32) / atlas.x, fv = ((float)positions[1].y + 16) / atlas.y;
    EXPECT_EQ(GrTextureSampleAlpha(map->atlas, fu, fv, 0), 0xFFu);
    ZnFree(zones);
    TrnDestroy(terrain);
}
