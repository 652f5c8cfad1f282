// Agent shadows on their own, over recording neighbours (FakeAvShadow.h): who holds the
// pool's textures, the fades that hand them over, giants, strength by distance, the decal's
// sizing and a device that cannot render into textures.
#include <gtest/gtest.h>

#include <vector>

#include "Game/AgentView/AvShadow.h"
#include "Game/AgentView/AvShadowTestHooks.h"
#include "support/fakes/FakeAvShadow.h"

namespace {

const float ORIGIN[3] = {0, 0, 0};

class AvShadowTest : public ::testing::Test {
protected:
    void SetUp() override { FakeAvShadowReset(); }
    void TearDown() override {
        for (HShadow shadow : m_shadows) HandleClose(HandleOf(shadow));
        AvShadowStop();
    }

    void Start(uint32_t quality) {
        AvShadowSetQuality(quality);
        AvShadowStart();
    }
    // A model of scale x (first cylinder radius r0, height h; second radius r1).
    HModel Model(uint32_t id, float scale = 1, float r0 = 20, float h = 80, float r1 = 30) {
        HModel model = (HModel)(uintptr_t)(id * 16);
        FakeAvShadowModel& m = g_fakeAvShadow.models[model];
        m.scale = scale;
        m.cylinder[0][0] = r0;
        m.cylinder[0][2] = -h;
        m.cylinder[1][0] = r1;
        return model;
    }
    HShadow Create(HModel model, float x, bool focus = false) {
        const float p[3] = {x, 0, 0};
        m_shadows.push_back(AvShadowCreate(model, p, focus));
        return m_shadows.back();
    }
    AvShadowTestState State(HShadow shadow) {
        AvShadowTestState state;
        AvShadowTestGet(shadow, &state);
        return state;
    }
    uint32_t Draw(HShadow shadow, HModel model, float x, float elapsed, float distance = 0) {
        const float p[3] = {x, 0, 0};
        uint32_t rendered = 0;
        AvShadowDraw(shadow, model, p, 0, elapsed, distance, &rendered);
        return rendered;
    }

    std::vector<HShadow> m_shadows;
};

// Quality 2 has one texture: the nearer character takes it over from the farther one by a
// quarter second's fade out, then a quarter second's fade in; no pass runs meanwhile.
TEST_F(AvShadowTest, AtQualityTwoTheNearestTakesTheTextureOverWithQuarterSecondFades) {
    Start(2);
    EXPECT_EQ(AvShadowTestPoolSize(), 1u);
    HModel ma = Model(1), mb = Model(2);
    HShadow a = Create(ma, 300), b = Create(mb, 800);
    EXPECT_EQ(State(a).group, 0);
    EXPECT_EQ(State(b).group, -1);
    EXPECT_EQ(Draw(a, ma, 300, 0.02f), 1u);
    EXPECT_EQ(Draw(b, mb, 800, 0.02f), 0u);
    EXPECT_FALSE(FakeAvShadowDecalOf(State(a).decal)->circle);
    EXPECT_TRUE(FakeAvShadowDecalOf(State(b).decal)->circle);

    // B comes near, A goes away.
    Draw(a, ma, 900, 0.02f);
    Draw(b, mb, 100, 0.02f);
    AvShadowUpdateProximity(0.02f, ORIGIN);
    EXPECT_EQ(AvShadowTestTransitions(), 2u);
    EXPECT_TRUE(State(a).inTransition);
    EXPECT_FLOAT_EQ(State(b).fadeRate, 4);

    Draw(a, ma, 900, 0.125f);
    Draw(b, mb, 100, 0.125f);
    EXPECT_FLOAT_EQ(State(a).fade, 0.5f);
    AvShadowCompleteTransitions();
    AvShadowUpdateProximity(0.125f, ORIGIN);
    EXPECT_EQ(State(a).group, 0) << "half faded: still A's";
    EXPECT_EQ(AvShadowTestTransitions(), 2u);

    Draw(a, ma, 900, 0.125f);
    Draw(b, mb, 100, 0.125f);
    AvShadowCompleteTransitions();
    EXPECT_EQ(AvShadowTestTransitions(), 0u);
    EXPECT_EQ(State(a).group, -1);
    EXPECT_EQ(State(b).group, 0);
    EXPECT_FLOAT_EQ(State(b).fade, 0);
    EXPECT_FLOAT_EQ(State(b).fadeRate, -4);

    Draw(a, ma, 900, 0.125f);
    EXPECT_EQ(Draw(b, mb, 100, 0.125f), 1u);
    EXPECT_FLOAT_EQ(State(b).fade, 0.5f);
    EXPECT_EQ(FakeAvShadowDecalOf(State(b).decal)->colour[3], 96);
    Draw(b, mb, 100, 0.125f);
    EXPECT_FLOAT_EQ(State(b).fade, 1);
    EXPECT_FLOAT_EQ(State(b).fadeRate, 0);
    EXPECT_FALSE(FakeAvShadowDecalOf(State(b).decal)->circle);
    EXPECT_TRUE(FakeAvShadowDecalOf(State(a).decal)->circle);
    EXPECT_EQ(g_fakeAvShadow.renderedInto.back(), FakeAvShadowDecalOf(State(b).decal)->texture);

    // The focus agent's shadow takes the texture at once, however far it stands.
    HModel mc = Model(3);
    HShadow c = Create(mc, 2000, true);
    EXPECT_EQ(State(c).group, 0);
    EXPECT_EQ(State(b).group, -1);
    EXPECT_FLOAT_EQ(State(b).fade, 1);
    EXPECT_EQ(AvShadowTestTransitions(), 0u);
    AvShadowUpdateProximity(0.02f, ORIGIN);
    EXPECT_EQ(AvShadowTestTransitions(), 0u) << "the focus shadow stays first";
}

// A scaled first cylinder of radius 150 or height 200 makes a blob that no pass moves, even
// with textures free; the blob's radius is three quarters of the second cylinder's, at most 150.
TEST_F(AvShadowTest, GiantsGetBlobsThatNoPassMoves) {
    struct Case {
        float scale, r0, h, r1;
        bool giant;
        float blobRadius;
    } cases[] = {
        {1, 149, 80, 30, false, 0}, {1, 150, 80, 30, true, 22.5f},  {2, 75, 80, 30, true, 45},
        {1, 20, 199, 30, false, 0}, {1, 20, 200, 300, true, 150},    {4, 20, 50, 60, true, 150},
    };
    Start(4);
    uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " r0 " << c.r0 << " h " << c.h);
        HModel model = Model(id++, c.scale, c.r0, c.h, c.r1);
        HShadow shadow = Create(model, 10);
        AvShadowTestState s = State(shadow);
        EXPECT_EQ(s.group, c.giant ? -1 : 0);
        EXPECT_EQ(s.registered, !c.giant);
        if (c.giant) {
            EXPECT_FLOAT_EQ(FakeAvShadowDecalOf(s.decal)->radius, c.blobRadius);
        }
    }
    AvShadowUpdateProximity(0, ORIGIN);
    EXPECT_EQ(AvShadowTestTransitions(), 0u);
}

// Strength falls from 1000 units to the maximum distance (2500 at quality 4, else 1500):
// 2000 units at quality 4 is a third; at the maximum nothing is drawn.
TEST_F(AvShadowTest, StrengthFallsWithDistanceToTheQualitysMaximum) {
    struct Case {
        uint32_t quality;
        float distance;
        int alpha;  // -1: hidden; the strength of a black shadow under a mid-grey ambient
    } cases[] = {
        {4, 500, 191}, {4, 2000, 64}, {4, 2500, -1}, {3, 1250, 96}, {2, 1500, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << " at " << c.distance);
        Start(c.quality);
        EXPECT_FLOAT_EQ(AvShadowDistanceMax(), c.quality == 4 ? 2500.0f : 1500.0f);
        HModel model = Model(1);
        HShadow shadow = Create(model, 0);
        Draw(shadow, model, 0, 0.02f, c.distance);
        FakeAvShadowDecal* decal = FakeAvShadowDecalOf(State(shadow).decal);
        if (c.alpha < 0) {
            EXPECT_EQ(decal->shown, 0);
        } else {
            EXPECT_EQ(decal->shown, 1);
            EXPECT_EQ(decal->colour[3], c.alpha);
            EXPECT_EQ(decal->colour[0] | decal->colour[1] | decal->colour[2], 0);
        }
        HandleClose(HandleOf(shadow));
        m_shadows.clear();
        AvShadowStop();
    }
}

// A projected decal grows at once by a 10-unit margin, but shrinks only after 500 frames
// without growth, to the largest size seen in them. Its rectangle stretches towards +x by
// the height's shadow (cos / sin of the sun's elevation, 45 degrees here).
TEST_F(AvShadowTest, TheDecalShrinksOnlyAfterFiveHundredFramesWithoutGrowth) {
    Start(2);
    HModel model = Model(1, 1, 20, 80);
    HShadow shadow = Create(model, 0);
    EXPECT_FLOAT_EQ(State(shadow).extent[0], 30);
    EXPECT_FLOAT_EQ(State(shadow).extent[1], 90);
    const MathRect rect = FakeAvShadowDecalOf(State(shadow).decal)->rect;
    EXPECT_FLOAT_EQ(rect.x0, -30);
    EXPECT_FLOAT_EQ(rect.y1, 30);
    EXPECT_NEAR(rect.x1, 30 + 90, 1e-3);

    g_fakeAvShadow.models[model].scale = 0.5f;
    for (int frame = 1; frame < 500; ++frame) Draw(shadow, model, 0, 0.02f);
    EXPECT_FLOAT_EQ(State(shadow).extent[0], 30) << "499 frames";
    Draw(shadow, model, 0, 0.02f);
    EXPECT_FLOAT_EQ(State(shadow).extent[0], 10);
    EXPECT_FLOAT_EQ(State(shadow).extent[1], 40);
    EXPECT_NEAR(FakeAvShadowDecalOf(State(shadow).decal)->rect.x1, 10 + 40, 1e-3);

    g_fakeAvShadow.models[model].scale = 2;
    Draw(shadow, model, 0, 0.02f);
    EXPECT_FLOAT_EQ(State(shadow).extent[0], 50);
    EXPECT_FLOAT_EQ(State(shadow).extent[1], 170);
}

// The decal is sized from the pose being drawn, not from the file's cylinder: a figure
// whose pose reaches 45 units out and stands 120 high (its cylinder says 20 and 80) gets a
// decal of half-width 55 and height 130; the size test of a giant still reads the cylinder.
TEST_F(AvShadowTest, TheDecalFollowsTheBoundsOfThePose) {
    Start(2);
    HModel model = Model(1, 1, 20, 80);
    g_fakeAvShadow.models[model].pose[0] = 45;
    g_fakeAvShadow.models[model].pose[1] = 120;
    HShadow shadow = Create(model, 0);
    EXPECT_FLOAT_EQ(State(shadow).extent[0], 55);
    EXPECT_FLOAT_EQ(State(shadow).extent[1], 130);
    EXPECT_EQ(Draw(shadow, model, 0, 0.02f), 1u);
    // A pose past the limits is held to them: 150 out, 200 high.
    g_fakeAvShadow.models[model].pose[0] = 400;
    g_fakeAvShadow.models[model].pose[1] = 900;
    Draw(shadow, model, 0, 0.02f);
    EXPECT_FLOAT_EQ(State(shadow).extent[0], 160);
    EXPECT_FLOAT_EQ(State(shadow).extent[1], 210);
}

// Without render-to-texture support (or without a device) every shadow is a blob at any
// quality, the focus shadow too, and no texture is ever made or drawn into.
TEST_F(AvShadowTest, WithoutRenderTargetsEveryShadowIsABlob) {
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device without the capability" : "no device");
        FakeAvShadowReset();
        g_fakeAvShadow.device = device;
        g_fakeAvShadow.caps = device ? 0x2008000 : 0;
        for (uint32_t quality : {4u, 3u}) {
            Start(quality);
            EXPECT_EQ(AvShadowTestPoolSize(), 0u);
            HModel ma = Model(1), mb = Model(2);
            HShadow a = Create(ma, 0, true), b = Create(mb, 50);
            AvShadowUpdateProximity(0, ORIGIN);
            EXPECT_EQ(Draw(a, ma, 0, 0.02f), 0u);
            EXPECT_EQ(State(a).group, -1);
            EXPECT_EQ(State(b).group, -1);
            EXPECT_TRUE(FakeAvShadowDecalOf(State(a).decal)->circle);
            EXPECT_EQ(AvShadowTestTransitions(), 0u);
            for (HShadow shadow : m_shadows) HandleClose(HandleOf(shadow));
            m_shadows.clear();
            AvShadowStop();
        }
        EXPECT_EQ(g_fakeAvShadow.targetsMade, 0u);
        EXPECT_EQ(g_fakeAvShadow.renders, 0u);
    }
}

// A quality change while running rebuilds the pool and turns every shadow into a blob until
// the next pass hands the new textures out.
TEST_F(AvShadowTest, AQualityChangeRebuildsThePoolAndTheNextPassHandsItOut) {
    Start(2);
    HModel ma = Model(1), mb = Model(2);
    HShadow a = Create(ma, 10), b = Create(mb, 20);
    EXPECT_EQ(State(a).group, 0);
    AvShadowSetQuality(3);
    EXPECT_EQ(AvShadowTestPoolSize(), 9u);
    EXPECT_EQ(State(a).group, -1);
    AvShadowUpdateProximity(0, ORIGIN);
    for (int i = 0; i < 13; ++i) {
        Draw(a, ma, 10, 0.02f);
        Draw(b, mb, 20, 0.02f);
    }
    AvShadowCompleteTransitions();
    EXPECT_EQ(State(a).group, 0);
    EXPECT_EQ(State(b).group, 0);
    EXPECT_NE(State(a).texture, State(b).texture);
    EXPECT_EQ(AvShadowGetQuality(), 3u);
}

}  // namespace
