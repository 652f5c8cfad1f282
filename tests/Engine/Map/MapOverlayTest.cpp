#include "Engine/Map/MapOverlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "MapWorldKit.h"
#include "support/fakes/FakeDdi.h"

// Overlays on a map whose terrain gives no triangles under a shape yet: what is rebuilt
// when, shapes and their texture mapping, the layer animation and the parameter rules.

using namespace MapTest;

namespace {

class MapOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDdiReset();
        m_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        m_map = MakeCurrentMap(6144.0f);
        for (HGrTexture& t : m_textures)
            t = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, {4, 4}, 1, GR_TEXTURE_FORCE_MIP_LEVELS);
    }
    void TearDown() override {
        for (HMapOverlay o : m_overlays) HandleClose(HandleOf(o));
        EXPECT_EQ(m_map->overlays.head, nullptr);
        DropCurrentMap();
        for (HGrTexture t : m_textures) HandleClose(HandleOf(t));
        HandleClose(HandleOf(m_device));
        FakeDdiReset();
    }
    HMapOverlay Circle(float radius, uint32_t layers = 1, const uint32_t* flags = nullptr) {
        m_overlays.push_back(MapCreateOverlayCircle(radius, layers, m_textures, flags));
        return m_overlays.back();
    }
    HMapOverlay Rect(const MathRect& rect) {
        m_overlays.push_back(MapCreateOverlayRect(rect, 1, m_textures, nullptr));
        return m_overlays.back();
    }
    MapOverlayState State(HMapOverlay o) {
        MapOverlayState s;
        MapOverlayGetState(o, &s);
        return s;
    }
    void Frame(float dt = 0.1f) {
        Array<HGrModel> models;
        MapOverlayListUpdate(&m_map->overlays, m_map, dt, &models);
        EXPECT_EQ(models.Count(), 0u);  // no triangles under any overlay yet
    }

    HGrDevice m_device = nullptr;
    MapData* m_map = nullptr;
    HGrTexture m_textures[2] = {};
    std::vector<HMapOverlay> m_overlays;
};

TEST_F(MapOverlayTest, ShapesAndTheirTextureScales) {
    MapOverlayState s = State(Circle(0.3f));
    EXPECT_EQ(s.halfSize, 1.0f);
    EXPECT_EQ(s.rect.x0, -1.0f);
    EXPECT_EQ(s.rect.y1, 1.0f);
    EXPECT_EQ(s.texScale[0], 0.5f);
    EXPECT_TRUE(s.flags & MAP_OVERLAY_CIRCLE);
    // A thin rectangle is widened to one unit.
    s = State(Rect({10.0f, 0.0f, 10.5f, 4.0f}));
    EXPECT_EQ(s.rect.x1, 11.0f);
    EXPECT_EQ(s.texScale[0], 1.0f);
    EXPECT_EQ(s.texScale[1], -0.25f);
    EXPECT_FLOAT_EQ(s.halfSize, 0.5f * sqrtf(17.0f));
    EXPECT_FALSE(s.flags & MAP_OVERLAY_CIRCLE);
    EXPECT_DEATH(MapCreateOverlayRect({1, 1, 1, 5}, 1, m_textures, nullptr), "!MathRectIsEmpty\\(rect\\)");
}

TEST_F(MapOverlayTest, OnlyChangesAndCameraMovesRebuild) {
    HMapOverlay o = Circle(50.0f);
    MapOverlaySetPosition(o, 100.0f, 200.0f, 0, 0, 0.0f, 1.0f);
    EXPECT_TRUE(State(o).flags & MAP_OVERLAY_DIRTY);
    Frame();
    EXPECT_EQ(State(o).rebuilds, 1u);
    // The same position and rotation again: not dirty, not rebuilt.
    MapOverlaySetPosition(o, 100.0f, 200.0f, 0, 0, 0.0f, 1.0f);
    EXPECT_FALSE(State(o).flags & MAP_OVERLAY_DIRTY);
    Frame();
    EXPECT_EQ(State(o).rebuilds, 1u);
    // A moved camera rebuilds every drawn overlay once.
    m_map->overlays.cameraChanged = 1;
    Frame();
    EXPECT_EQ(State(o).rebuilds, 2u);
    EXPECT_EQ(m_map->overlays.cameraChanged, 0u);
    // Alpha 0: neither rebuilt nor drawn, even when dirty, until the alpha returns.
    MapOverlaySetAlpha(o, 0);
    MapOverlaySetScale(o, 0.5f);
    Frame();
    EXPECT_EQ(State(o).rebuilds, 2u);
    EXPECT_TRUE(State(o).flags & MAP_OVERLAY_DIRTY);
    EXPECT_EQ(State(o).scale, 2.0f);
    MapOverlaySetAlpha(o, 200);
    Frame();
    EXPECT_EQ(State(o).rebuilds, 3u);
}

// A new overlay is built on its first frame even where it was created, at (0, 0), and then
// not again until something changes.
TEST_F(MapOverlayTest, ANewOverlayIsBuiltOnItsFirstFrameWithoutMoving) {
    HMapOverlay circle = Circle(20.0f);
    HMapOverlay rect = Rect({-5.0f, -5.0f, 5.0f, 5.0f});
    for (HMapOverlay o : {circle, rect}) EXPECT_TRUE(State(o).flags & MAP_OVERLAY_DIRTY);
    Frame();
    Frame();
    for (HMapOverlay o : {circle, rect}) {
        EXPECT_EQ(State(o).rebuilds, 1u);
        EXPECT_FALSE(State(o).flags & MAP_OVERLAY_DIRTY);
    }
}

TEST_F(MapOverlayTest, ClockRunsWhileOverlaysExist) {
    Frame(0.5f);
    EXPECT_EQ(m_map->overlays.clock, 0.0);
    Circle(5.0f);
    Frame(0.5f);
    Frame(0.25f);
    EXPECT_EQ(m_map->overlays.clock, 0.75);
    HandleClose(HandleOf(m_overlays.back()));
    m_overlays.pop_back();
    Frame(0.5f);
    EXPECT_EQ(m_map->overlays.clock, 0.0);
}

TEST_F(MapOverlayTest, LayerRowsMapTheShapeOntoTheTexture) {
    const uint32_t flags[2] = {MAP_OVERLAY_LAYER_PULSE_ALPHA | MAP_OVERLAY_LAYER_PULSE_SCALE, MAP_OVERLAY_LAYER_SPIN};
    HMapOverlay o = Circle(10.0f, 2, flags);
    MapOverlaySetPosition(o, 100.0f, 50.0f, 0, 0, 0.0f, 1.0f);
    float r0[4], r1[4];
    uint32_t alpha = 0;
    auto uv = [&](float x, float y, float* u, float* v) {
        *u = r0[0] * x + r0[1] * y + r0[3];
        *v = r1[0] * x + r1[1] * y + r1[3];
    };
    // At clock 0 the alpha pulse is at its lowest (depth 0.5: half the alpha) and the size
    // pulse at its widest (g = 2 / (2 - 2 x 0.1)).
    MapOverlayLayerRows(o, 0, 0.0, r0, r1, &alpha);
    EXPECT_EQ(alpha, 128u);
    float u, v;
    uv(100.0f, 50.0f, &u, &v);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    uv(110.0f, 60.0f, &u, &v);
    EXPECT_NEAR(u, 0.5f + 0.5f / 0.9f, 1e-5f);
    EXPECT_NEAR(v, 0.5f + 0.5f / 0.9f, 1e-5f);
    // Half a period of the alpha pulse (frequency 0.5) later it is back at full alpha.
    MapOverlayLayerRows(o, 0, 1.0, r0, r1, &alpha);
    EXPECT_EQ(alpha, 255u);
    // The spinning layer at clock 0: (s, c) = (cos 0, sin 0), a quarter turn.
    MapOverlayLayerRows(o, 1, 0.0, r0, r1, &alpha);
    uv(110.0f, 50.0f, &u, &v);
    EXPECT_NEAR(u, 0.5f, 1e-5f);
    EXPECT_NEAR(v, 1.0f, 1e-5f);
}

TEST_F(MapOverlayTest, AlphaPulsingLayersMustPulseAlike) {
    const uint32_t flags[2] = {MAP_OVERLAY_LAYER_PULSE_ALPHA, MAP_OVERLAY_LAYER_PULSE_ALPHA};
    HMapOverlay o = Circle(10.0f, 2, flags);
    const MapOverlayParam same[] = {{0, 0, 0.7f}, {1, 0, 0.7f}};
    MapOverlaySetParams(o, 2, same);
    const MapOverlayParam other[] = {{1, 2, 3.0f}};
    EXPECT_DEATH(MapOverlaySetParams(o, 1, other), "validated");
    const MapOverlayParam deep[] = {{0, 0, 1.5f}, {1, 0, 1.5f}};
    EXPECT_DEATH(MapOverlaySetParams(o, 2, deep), "validated");
    const MapOverlayParam badLayer[] = {{2, 0, 0.5f}};
    EXPECT_DEATH(MapOverlaySetParams(o, 1, badLayer), "ptr->layerIndex < m_layerArray.Count\\(\\)");
}

TEST_F(MapOverlayTest, HandlesShowHideAndLayerTextures) {
    HMapOverlay o = Circle(4.0f);
    MapOverlayHide(o);
    EXPECT_TRUE(State(o).flags & MAP_OVERLAY_HIDDEN);
    MapOverlayShow(o);
    EXPECT_FALSE(State(o).flags & MAP_OVERLAY_HIDDEN);
    MapOverlaySetLayerTexture(o, 0, m_textures[1]);
    HGrTexture t = MapOverlayGetLayerTexture(o, 0);
    const uint32_t key = HandleKey('g', 'r', 't', 'x');
    EXPECT_EQ(HandleGet(HandleOf(t), key), HandleGet(HandleOf(m_textures[1]), key));
    HandleClose(HandleOf(t));
    EXPECT_TRUE(State(o).flags & MAP_OVERLAY_DIRTY);
    EXPECT_DEATH(MapOverlaySetScale(o, 1.5f), "scale <= 1.0f");
}

}  // namespace
