// The zone map's drawing half: visible props queued from the bitmaps with varied animation
// rates, and the distance and see-through fades of a prop.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrShape.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnCluster.h"
#include "ZnTestKit.h"
#include "support/fakes/FakeZoneModel.h"

using namespace IZones;

namespace {

const MathRect s_rect{0, 0, 12288, 12288};

// Loads one zone whose only layer places the model "tree", so every queued prop is a tree. The
// models are fakes that record each update, and the tests read frame timing from those records.
class ZnDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fakes' records outlive a test, so they are cleared before this test declares its own
        // model.
        FakeZoneModelReset();
        const FakeZoneModelBounds cylinder{1, 30, 200, 0};
        FakeZoneModelDeclare(u"tree", 0, &cylinder, 1);
        terrain = TrnCreate(&s_rect, 0);
        TkChunk c;
        c.defs.push_back({1, {TkLayer{0, 40, 0, 0.5f, 0, 0, {{1, 0, u"tree"}}}}});
        c.zones.push_back({1, 7, 0, 32768, TkSquare(100, 100, 12000, 12000), 0, {}});
        zones = TkLoad(s_rect, c);
        ASSERT_NE(zones, nullptr);
        ZnSetTerrain(zones, terrain);
    }
    void TearDown() override {
        // A failed load leaves zones null, and TearDown still runs after a failed SetUp. The zones
        // point at the terrain, so they go first.
        if (zones) ZnFree(zones);
        TrnDestroy(terrain);
    }
    void Look(const TkBitmaps& vis) { ZnUpdate(zones, {3000, 3000, -500}, {3100, 3000, 0}, &vis.maps); }
    // Returns how many model updates this one call caused: earlier records are cleared first, and
    // the queued handles themselves are dropped. The stamp identifies the frame.
    uint32_t Queue(uint32_t list, float dt, uint32_t stamp) {
        FakeZoneModelClearUpdates();
        Array<HGrModel> models;
        ZnGetModels(zones, list, dt, 1, stamp, &models);
        return (uint32_t)FakeZoneModelUpdates().size();
    }
    TrnTerrain* terrain = nullptr;
    ZnZones* zones = nullptr;
};

}  // namespace

// A refresh makes the prop state invalid until the next ZnUpdate. Queuing in between must stop on
// the assertion rather than use stale props.
TEST_F(ZnDrawTest, QueuingWithoutAnUpdateSinceARefreshFails) {
    const TkBitmaps all(1);
    Look(all);
    ZnMapRefresh(&zones->map);
    Array<HGrModel> models;
    EXPECT_DEATH(ZnGetModels(zones, 0, 0.1f, 1, 1, &models), "!m_propsInvalid");
}

TEST_F(ZnDrawTest, PropsAreQueuedOncePerFrameWithVariedRates) {
    const TkBitmaps all(1);
    Look(all);
    const uint32_t queued = Queue(0, 0.1f, 7);
    ASSERT_GT(queued, 3u);
    // The rate cycles with stamp plus position. For stamp 7 the first prop gets (7 + 1 + 0) & 3 =
    // 0, so 0.1 s, the second 0.101 s, the third 0.099 s.
    const float factors[4] = {1.0f, 1.01f, 0.99f, 1.005f};
    for (uint32_t i = 0; i < queued; ++i) {
        EXPECT_FLOAT_EQ(FakeZoneModelUpdates()[i].seconds, 0.1f * factors[(7 + 1 + i) & 3]) << i;
        EXPECT_EQ(FakeZoneModelUpdates()[i].flags, 0u);
    }
    // The reflection of the same frame shows them again without advancing them, and takes
    // props beyond the normal view's reach too.
    EXPECT_GE(Queue(1, 0.1f, 7), queued);
    // Props already queued under stamp 7 must get zero seconds here; only those new to this list
    // advance, hence the total less queued.
    uint32_t advanced = 0;
    for (const FakeZoneModelUpdate& u : FakeZoneModelUpdates()) {
        EXPECT_EQ(u.flags, 2u);
        advanced += u.seconds != 0;
    }
    EXPECT_EQ(advanced, (uint32_t)FakeZoneModelUpdates().size() - queued);
    // A new stamp lets the same props advance again.
    EXPECT_EQ(Queue(0, 0.1f, 8), queued);
    EXPECT_NE(FakeZoneModelUpdates()[0].seconds, 0.0f);
}

TEST_F(ZnDrawTest, OnlyPropsUnderSetBitsAreQueued) {
    const TkBitmaps none(0);
    Look(none);
    EXPECT_EQ(Queue(0, 0.1f, 1), 0u);
    EXPECT_EQ(Queue(1, 0.1f, 1), 0u);
}

namespace {

// One big prop half-way between the eye at the origin and the target at (1000, 0), with a
// box model standing where it is.
class ZnSeeThroughTest : public ::testing::Test {
protected:
    // Sets by hand just the fields the opacity update needs, with no zone loaded; the rest stay
    // zero, so see-through starts enabled.
    void SetUp() override {
        FakeZoneModelReset();
        map.detail = 1;
        map.eye = {0, 0, 50};
        map.target = {1000, 0, 50};
        map.viewDir = {1, 0, 0};
        map.eyeDistance = 1000;
        info.height = 100;
        layer.distance = 2000;
        layer.viewDistances = &view;
        layer.records = &record;
        record = &info;
        prop.model = (uintptr_t)ModelCreateFromFile(u"tree", nullptr, 0, nullptr);
        prop.mipLevel = 2;
        prop.position[0] = 500;
        prop.layer = &layer;
        // This is the blocking timer in seconds: it runs down while the prop blocks the view, and
        // fading starts once it is used up.
        prop.fade = 1.5f;
        prop.opacity = 1;
        const uint32_t white = 0xFFFFFFFF;
        HGrTexture t = GrTextureCreateColor(&white);
        const uint32_t op = 7;
        HGrMaterial m = GrMaterialCreate(1, &t, &op, nullptr, nullptr, nullptr, 0, 1);
        // The corners are already world coordinates, so the model gets an identity transform. The
        // eye's ray along x at height 50 enters the box at x = 450.
        const MathVec3 lo{450, -50, -100}, hi{550, 50, 100};
        HGrGeoset shape = GrGeosetCreateBox(&lo, &hi);
        blocker = GrModelCreate(1, &shape, &m, nullptr, nullptr);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetTransform(blocker, 0);
        HandleClose(HandleOf(shape));
        HandleClose(HandleOf(m));
        HandleClose(HandleOf(t));
    }
    void TearDown() override {
        HandleClose(HandleOf(blocker));
        HandleClose(HandleOf(reinterpret_cast<HModel>(prop.model)));
    }
    // One frame of dt with the box queued (or nothing queued).
    void Step(float dt, bool queued = true) {
        // Confirms that the box really lies on the line of sight within 1000 units, so that a
        // queued box means a blocked view. A failure here leaves only Step, not the calling test.
        float d = 1000;
        ASSERT_TRUE(GrModelIntersectRay(blocker, &map.eye, &map.viewDir, 0, &d, 0));
        ZnPropUpdateOpacity(&map, &prop, dt, queued ? 1 : 0, &blocker);
    }

    ZoneMap map{};
    ModelInfo info{};
    Layer layer{};
    float view = INFINITY;
    const void* record = nullptr;
    Prop prop{};
    HGrModel blocker = nullptr;
};

}  // namespace

TEST_F(ZnSeeThroughTest, ABlockingPropWaitsThenFadesAndComesBackAfterStayingClear) {
    // An eighth of a second is exact in binary, so twelve steps bring the timer from 1.5 to
    // exactly 0.
    const float dt = 0.125f;
    for (uint32_t i = 0; i < 12; ++i) Step(dt);  // 1.5 s of blocking: still fully shown
    EXPECT_EQ(prop.fade, 0.0f);
    EXPECT_EQ(prop.opacity, 1.0f);
    Step(dt);
    EXPECT_FLOAT_EQ(prop.opacity, 0.75f);  // 2 per second
    // Three more steps of 0.25 would reach 0, but the fade stops at 0.2, which the model receives
    // as 0.2 * 255 = 51.
    for (uint32_t i = 0; i < 3; ++i) Step(dt);
    EXPECT_FLOAT_EQ(prop.opacity, 0.2f);
    EXPECT_EQ(FakeZoneModelOpacity(reinterpret_cast<HModel>(prop.model)), 51u);
    // While the view is clear the timer counts up from 0 instead, and the opacity holds until it
    // has reached 0.5.
    for (uint32_t i = 0; i < 4; ++i) Step(dt, false);  // 0.5 s clear before it returns
    EXPECT_FLOAT_EQ(prop.opacity, 0.2f);
    EXPECT_FLOAT_EQ(prop.fade, 0.5f);
    Step(dt, false);
    EXPECT_FLOAT_EQ(prop.opacity, 0.7f);  // 4 per second
    // 0.7 + 0.5 is capped at 1, and full opacity also restores the 1.5 s wait for the next
    // blocking.
    Step(dt, false);
    EXPECT_EQ(prop.opacity, 1.0f);
    EXPECT_EQ(prop.fade, 1.5f);
    EXPECT_EQ(FakeZoneModelOpacity(reinterpret_cast<HModel>(prop.model)), 255u);
}

TEST_F(ZnSeeThroughTest, OnlyBigPropsOfLevelsTwoToFourInsideTheirFadeStartBlock) {
    struct Case {
        const char* what;
        uint8_t level;
        float height, fadeStart;
        uint32_t disabled, modelFlag;
        float opacity;  // after one step from timer 0, opacity 1 (0.5 for level 1)
    };
    // Each row changes one condition of the first, apart from the height row at level 4. Blocking
    // gives 1 - 2 * 0.125 = 0.75. Past the fade start the distance fade applies instead: at 500
    // units with a start of 400 and an end of 7296, about 0.986.
    const Case cases[] = {
        {"blocking", 2, 100, 2000, 0, 0, 0.75f},
        {"level 1", 1, 100, 2000, 0, 0, 1},
        {"height 36", 2, 36, 2000, 0, 0, 1},
        {"just above 36", 4, 36.5f, 2000, 0, 0, 0.75f},
        {"see-through off", 2, 100, 2000, 1, 0, 1},
        {"model flag set", 2, 100, 2000, 0, 1, 1},
        {"at the fade start", 2, 100, 500, 0, 0, 0.75f},
        {"past the fade start", 2, 100, 400, 0, 0, (7296.0f - 500) / (7296.0f - 400)},
    };
    for (const Case& c : cases) {
        prop.mipLevel = c.level;
        info.height = c.height;
        info.flag = c.modelFlag;
        layer.distance = c.fadeStart;
        map.seeThroughDisabled = c.disabled;
        // With the wait already used up, a single step is enough to show whether the prop fades.
        prop.fade = 0;
        // Level 1 starts half faded, so ending at 1 shows that the step restores it rather than
        // leaving it alone.
        prop.opacity = c.level == 1 ? 0.5f : 1;
        Step(0.125f);
        EXPECT_NEAR(prop.opacity, c.opacity, 1e-3f) << c.what;  // the distance's root is approximate
    }
}
