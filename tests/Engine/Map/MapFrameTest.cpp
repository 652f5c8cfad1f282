#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelTypes.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Environment/EnvFrameTestHooks.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapVisTestHooks.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/MapWaterTestHooks.h"
#include "Engine/Map/Occluders/Occluders.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Sound/Snd.h"
#include "MapWorldKit.h"
#include "support/fakes/FakeDdi.h"

// The map's frame over a recording graphics device: the sound listener, the camera cache
// the overlays watch, the reflection pass and the main pass's clear, and drawing the map
// from another camera. The environment's water answers and sky model come from its knobs.

using namespace MapTest;

namespace {

HGrModel EmptyModel() {
    uint32_t colour = 0xFF808080;
    HGrMaterial material = GrMaterialCreateColorSimple(&colour);
    const MathRect rect = {-1.0f, -1.0f, 1.0f, 1.0f};
    HGrModel model = GrModelCreateQuad(&rect, 0.0f, 0, material);
    HandleClose(HandleOf(material));
    return model;
}

class MapFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDdiReset();
        m_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        m_map = MakeCurrentMap(6144.0f);
        static GrGridSpan spans[400];
        for (GrGridSpan& s : spans) s = {-1000000, 1000000};
        MapVisTestSetSpans(spans);
        EnvFrameTestKnobs() = {};
        MapWaterTestReflections() = {};
        m_sky = EmptyModel();
    }
    void TearDown() override {
        EnvFrameTestKnobs() = {};
        MapVisTestSetSpans(nullptr);
        DropCurrentMap();
        HandleClose(HandleOf(m_sky));
        HandleClose(HandleOf(m_device));
        FakeDdiReset();
        MapSetPref(MAP_PREF_REFLECTIONS, 0);
    }
    MathVec3 Update(const MathVec3& eye, const MathVec3& target, const MathVec3& up = {0, 0, -1}) {
        MathVec3 dir;
        MapUpdate(0.016f, eye, target, up, &dir);
        return dir;
    }
    // Water over everything: every seen block is seen by the water pass too.
    void WaterEverywhere(uint32_t feedback, uint32_t flags) {
        EnvFrameKnobs& k = EnvFrameTestKnobs();
        k.waterLevel = 100000.0f;
        k.waterFeedback = feedback;
        k.waterFlags = flags;
        k.sky = m_sky;
    }

    HGrDevice m_device = nullptr;
    MapData* m_map = nullptr;
    HGrModel m_sky = nullptr;
    // The models of a list that are not the terrain's chunks, which the map draws and
    // reflects as well.
    template <typename List>
    std::vector<HGrModel> WithoutTerrain(const List& list, uint32_t count) {
        Array<HGrModel> terrain;
        if (m_map->terrain) TrnGetChunkModels(m_map->terrain, 0, &terrain);
        std::vector<HGrModel> out;
        for (uint32_t i = 0; i < count; ++i) {
            bool chunk = false;
            for (uint32_t k = 0; k < terrain.Count(); ++k) chunk = chunk || terrain[k] == list[i];
            if (!chunk) out.push_back(list[i]);
        }
        return out;
    }
};

TEST_F(MapFrameTest, ListenerStaysWithinReachOfTheTarget) {
    struct Case {
        float distance;
        float listenerX;
    };
    // The camera looks east from x = 0: within 360 units the listener is at the eye, beyond
    // it 360 units short of the target.
    const Case cases[] = {{100.0f, 0.0f}, {1000.0f, 640.0f}};
    for (const Case& c : cases) {
        MathVec3 dir = Update({0, 0, -500}, {c.distance, 0, -500});
        EXPECT_EQ(dir.x, 1.0f);
        const float* at = SndGetListenerPosition();
        EXPECT_NEAR(at[0], c.listenerX, 1e-3f) << c.distance;
        EXPECT_EQ(at[2], -500.0f);
        EXPECT_EQ(SndGetListenerFront()[0], 1.0f);
    }
    // Suspended, it stays at the eye.
    MapSuspend();
    Update({0, 0, -500}, {1000, 0, -500});
    EXPECT_EQ(SndGetListenerPosition()[0], 0.0f);
    MapResume();
}

// The first update of each map ends the device's scene once; the next ones leave it alone.
TEST_F(MapFrameTest, EachMapEndsTheDeviceSceneOnce) {
    const uint32_t count = GrDeviceGetResetCount(m_device);
    Update({1, 2, -300}, {50, 60, -100});
    EXPECT_EQ(GrDeviceGetResetCount(m_device), count + 1);
    Update({5, 2, -300}, {50, 60, -100});
    EXPECT_EQ(GrDeviceGetResetCount(m_device), count + 1);
    DropCurrentMap();
    m_map = MakeCurrentMap(6144.0f);
    Update({1, 2, -300}, {50, 60, -100});
    EXPECT_EQ(GrDeviceGetResetCount(m_device), count + 2);
}

TEST_F(MapFrameTest, OnlyAMovedCameraTellsTheOverlays) {
    Update({1, 2, -300}, {50, 60, -100});
    EXPECT_EQ(m_map->overlays.cameraChanged, 1u);
    EXPECT_EQ(m_map->camera[4], 60.0f);
    m_map->overlays.cameraChanged = 0;
    Update({1, 2, -300}, {50, 60, -100});
    EXPECT_EQ(m_map->overlays.cameraChanged, 0u);
    Update({1, 2, -300}, {50, 60, -100}, {0, 1, 0});
    EXPECT_EQ(m_map->overlays.cameraChanged, 1u);
    EXPECT_EQ(m_map->camera[7], 1.0f);
    EXPECT_EQ(m_map->frameCount, 3u);
}

TEST_F(MapFrameTest, ReflectionQualityChoosesWhatIsReflected) {
    WaterEverywhere(1, 0);
    HGrModel extra = EmptyModel();
    struct Case {
        uint32_t quality;
        size_t models;  // the extra model and the sky, or the sky alone
    };
    for (const Case& c : {Case{0, 1}, Case{2, 1}, Case{3, 2}}) {
        MapSetPref(MAP_PREF_REFLECTIONS, c.quality);
        Update({0, 0, -500}, {100, 0, -400});
        ASSERT_TRUE(m_map->renderFlags & MAP_RENDER_WATER);
        MapRenderReflection(0.016f, 1, &extra);
        const MapWaterReflectionRecord& r = MapWaterTestReflections();
        const std::vector<HGrModel> reflected = WithoutTerrain(r.lastModels, (uint32_t)r.lastModels.size());
        ASSERT_EQ(reflected.size(), c.models) << c.quality;
        EXPECT_EQ(reflected.back(), m_sky);
        EXPECT_EQ(m_map->renderModels.Count(), 0u);
    }
    EXPECT_EQ(MapWaterTestReflections().passes, 3u);
    HandleClose(HandleOf(extra));
}

TEST_F(MapFrameTest, NoWaterInViewDrawsNoReflectionAndAsksNoClear) {
    // Water far below everything, and a view that takes in none of the walls around the
    // small map, whose water-pass marks would count as water in view.
    EnvFrameTestKnobs().waterFeedback = 1;
    EnvFrameTestKnobs().waterLevel = -100000.0f;
    static GrGridSpan none[400] = {};
    MapVisTestSetSpans(none);
    Update({0, 0, -500}, {100, 0, -400});
    EXPECT_FALSE(m_map->renderFlags & MAP_RENDER_WATER);
    MapRenderReflection(0.016f, 0, nullptr);
    EXPECT_EQ(MapWaterTestReflections().passes, 0u);
    Array<HGrModel> models;
    uint32_t clear = 7, colour = 0;
    MapGatherModels(0.016f, &models, nullptr, &clear, &colour);
    EXPECT_EQ(clear, 0u);
    // With water in view the fog colour clears, opaque.
    static GrGridSpan all[400];
    for (GrGridSpan& span : all) span = {-1000000, 1000000};
    MapVisTestSetSpans(all);
    WaterEverywhere(1, 0);
    Update({0, 0, -500}, {100, 0, -400});
    models.SetCount(0);  // the first gather drew the default environment's sky dome
    MapGatherModels(0.016f, &models, nullptr, &clear, &colour);
    EXPECT_EQ(clear, 1u);
    EXPECT_EQ(colour, 0xFF608080u);  // the default environment's fog
    const std::vector<HGrModel> drawn = WithoutTerrain(models, models.Count());
    ASSERT_EQ(drawn.size(), 2u);  // the sky dome, then the water disc in view
    EXPECT_EQ(drawn[0], m_sky);
    EXPECT_EQ(drawn[1], m_map->water->model);
    EXPECT_NE(drawn[1], nullptr);
}

TEST_F(MapFrameTest, RenderViewPutsTheFrameBack) {
    WaterEverywhere(1, 7);
    Update({10, 20, -300}, {100, 20, -200});
    float before[9];
    for (uint32_t i = 0; i < 9; ++i) before[i] = m_map->camera[i];
    uint32_t frames = m_map->frameCount;
    HGrTexture target = GrTextureCreateRenderTarget({64, 64}, false);
    MapRenderView({-500, -500, -900}, {0, 0, -100}, {0, 0, -1}, target);
    HandleClose(HandleOf(target));
    EXPECT_EQ(m_map->renderModels.Count(), 0u);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(m_map->camera[i], before[i]) << i;
    // Its own update and the one that puts the components back.
    EXPECT_EQ(m_map->frameCount, frames + 2);
    EXPECT_TRUE(m_map->updateFlags & MAP_UPDATE_RAN);
}

TEST_F(MapFrameTest, OccluderQuadsNearTheEyeFeedTheCulling) {
    const MathVec3 nearQuad[4] = {{-200, 500, 0}, {200, 500, 0}, {200, 500, -400}, {-200, 500, -400}};
    const MathVec3 nearTriangle[3] = {{-200, 900, 0}, {200, 900, 0}, {0, 900, -400}};
    MathVec3 farQuad[4];
    for (uint32_t i = 0; i < 4; ++i) farQuad[i] = {nearQuad[i].x + 30000, nearQuad[i].y, nearQuad[i].z};
    OccludersAdd(m_map->occluders, nearQuad, 4, 1);
    OccludersAdd(m_map->occluders, nearTriangle, 3, 2);
    OccludersAdd(m_map->occluders, farQuad, 4, 3);
    Update({0, 0, -200}, {0, 1000, -200});
    // An extra model takes the frustum the map culls with.
    Array<HGrModel> models, extra;
    extra.Add(EmptyModel());
    uint32_t clear = 0, colour = 0;
    MapGatherModels(0.016f, &models, &extra, &clear, &colour);
    // The near quad alone: its own plane and one through the eye per edge. The triangle is
    // no quad and the far one is out of reach.
    uint32_t id = 0, planeCount = 0;
    const MathPlane *planes = nullptr, *occluderPlanes = nullptr;
    float far = 0.0f;
    const GrFrustum* frustum = IGrModelFromHandle(extra[0])->m_frustum;
    ASSERT_NE(frustum, nullptr);
    GrFrustumGetCullData(frustum, &id, &planes, &far, &planeCount, &occluderPlanes);
    ASSERT_EQ(planeCount, 5u);
    EXPECT_NEAR(fabsf(occluderPlanes[0].ny), 1.0f, 1e-3f);  // the quad's own plane, y = 500
    HandleClose(HandleOf(extra[0]));
}

}  // namespace

namespace {

TEST_F(MapFrameTest, TerrainOverlayTogglesThePathMap) {
    MapToggleTerrainOverlay();
    EXPECT_EQ(m_map->terrainOverlayShown, 1u);
    EXPECT_NE(TrnGetOverlayTexture(m_map->terrain), nullptr);
    EXPECT_EQ(TrnGetDisplayMode(m_map->terrain), 1u);
    MapToggleTerrainOverlay();
    EXPECT_EQ(m_map->terrainOverlayShown, 0u);
    EXPECT_EQ(TrnGetDisplayMode(m_map->terrain), 0u);
}

}  // namespace
