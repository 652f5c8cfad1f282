#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Gr/GrCloud.h"
#include "MdlTestKit.h"

// Placement, the view stack and distance detail; and the animated effects that depend on
// them or on time: clouds stepped once per 5 ms, cloths' detail, visibility tracks.

using namespace MdlTest;

namespace {

using View = MdlTest::ModelFiles;

// The default axes give the identity placement; the scale multiplies the orientation only.
TEST(MdlView, DefaultAxesPlaceByPositionAlone) {
    const float p[3] = {1, 2, 3}, f[3] = {0, 1, 0}, u[3] = {0, 0, -1};
    float rows[3][4];
    ModelBuildPlacementMatrix(p, f, u, 2.0f, rows[0], rows[1], rows[2]);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[i][k], k == 3 ? p[i] : (i == k ? 2.0f : 0.0f)) << i << k;
}

// Squared lengths within 0.01 of 1 pass. The two-vector form replaces both vectors when
// either fails; the forward-only form keeps a bad forward.
TEST_F(View, OrientationVectorsMustBeUnitLength) {
    HModel h = CreateHandle(Quad());
    CModel* m = Object(h);
    const float at[3] = {5, 6, 7}, up[3] = {0, 0, -1};
    const float pass[3] = {0, std::sqrt(1.009f), 0}, fail[3] = {0, std::sqrt(1.011f), 0};
    ModelSetPosition(h, at, pass, up);
    EXPECT_EQ(m->m_forward[1], pass[1]);
    ModelSetPosition(h, at, fail, up);
    EXPECT_EQ(m->m_forward[1], 1.0f);
    const float badUp[3] = {0, 0, -2}, turned[3] = {1, 0, 0};
    ModelSetPosition(h, at, turned, badUp);
    EXPECT_EQ(m->m_forward[0], 0.0f);
    EXPECT_EQ(m->m_up[2], -1.0f);
    ModelSetPosition(h, at, fail);
    EXPECT_EQ(m->m_forward[1], fail[1]);
    EXPECT_TRUE(m->m_flags & MODEL_FLAG_ORIENTED);
    ModelSetPositionOnly(h, at);
    EXPECT_FALSE(m->m_flags & MODEL_FLAG_ORIENTED);
    EXPECT_EQ(m->m_position[2], 7.0f);
}

// Level 2 begins at a scaled squared distance of 250000 and level 4 at 1562500; a model
// twice the default size reaches them at twice the squared distance.
TEST(MdlView, DetailLevelsByScaledDistance) {
    const MdlCylinder standard = {36, 72, 0}, tall = {36, 144, 0};
    const struct {
        float d2;
        const MdlCylinder* c;
        uint32_t level;
    } cases[] = {{249999, &standard, 1}, {250000, &standard, 2}, {1562499, &standard, 2},
                 {1562500, &standard, 4}, {499999, &tall, 1},     {500000, &tall, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d2);
        EXPECT_EQ(ModelDistanceLevel(c.d2, *c.c), c.level);
    }
}

// Nine entries at most: eight pushes above the first succeed, the ninth is fatal, and the
// first entry is never popped.
TEST(MdlViewDeathTest, TheViewStackHoldsNineEntries) {
    for (int i = 0; i < 8; ++i) ModelViewPush();
    EXPECT_DEATH(ModelViewPush(), "s_modelView.Count\\(\\)<MODEL_VIEW_ABUSE");
    for (int i = 0; i < 8; ++i) ModelViewPop();
    EXPECT_DEATH(ModelViewPop(), "s_modelView.Count\\(\\)");
}

// A vertical view moves only the eye; the billboard rows stay.
TEST(MdlView, AVerticalViewKeepsTheBillboards) {
    ModelViewPush();
    ModelViewSet(0, 0, 0, 0, 1, 0);
    float before[3][4], after[3][4];
    ModelViewBillboardRows(false, before);
    ModelViewSet(10, 20, 30, 0, 0, 1);
    ModelViewBillboardRows(false, after);
    EXPECT_EQ(ModelViewEye()[1], 20.0f);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(after[i][k], before[i][k]);
    ModelViewPop();
}

// Crossing a threshold switches the geosets once; standing still switches nothing; the
// forced full detail brings a distant model back to level 1.
TEST_F(View, TheLevelFollowsTheDistance) {
    ModelViewPush();
    CModel* m = Create(Quad());
    m->m_position[1] = 1000;  // level 2 (scaled 1e6)
    m->m_flags &= ~MODEL_FLAG_ACTIVE;
    ModelSelectDistanceLod(m, 0);
    EXPECT_EQ(m->m_lodFlags & MODEL_LOD_LEVEL_MASK, 2u);
    EXPECT_TRUE(m->m_flags & MODEL_FLAG_ACTIVE);
    m->m_flags &= ~MODEL_FLAG_ACTIVE;
    ModelSelectDistanceLod(m, 0);
    EXPECT_FALSE(m->m_flags & MODEL_FLAG_ACTIVE);
    ModelSelectDistanceLod(m, MODEL_UPDATE_NO_LOD);
    EXPECT_EQ(m->m_lodFlags & MODEL_LOD_LEVEL_MASK, 2u);
    ModelForceFullDetail(1);
    ModelSelectDistanceLod(m, 0);
    EXPECT_EQ(m->m_lodFlags & MODEL_LOD_LEVEL_MASK, 1u);
    ModelForceFullDetail(0);
    ModelViewPop();
}

// Level 2 switches the cloths to their reduced mode once; without level-of-detail updates
// their mode stays.
TEST_F(View, ClothsFollowTheDetailLevelOnce) {
    // A quad with one cloth (two locked vertices, two free) after its geoset.
    const CntModel quad = Quad();
    Effects e;
    e.cloths = Cloth(0);
    e.clothCount = 1;
    CntRiff riff = Expanded(quad);
    riff.Add(4000, Lay(quad, e));
    const float origin[3] = {0, 0, 0};
    m_models.push_back(ModelCreateFromFile(WriteFile(m_dir, "cloth.mdl", riff.Write()).c_str(), origin, 0, nullptr));
    CModel* m = Object(m_models.back());
    ASSERT_EQ(m->m_iCloths.Count(), 1u);
    m->m_lodFlags = (m->m_lodFlags & ~MODEL_LOD_LEVEL_MASK) | 2;
    ModelStepCloths(m, 1000, false);
    EXPECT_FALSE(m->m_lodFlags & MODEL_LOD_CLOTHS_REDUCED);
    ModelStepCloths(m, 1000, true);
    EXPECT_TRUE(m->m_lodFlags & MODEL_LOD_CLOTHS_REDUCED);
    ModelStepCloths(m, 1000, true);
    EXPECT_TRUE(m->m_lodFlags & MODEL_LOD_CLOTHS_REDUCED);
    m->m_lodFlags = (m->m_lodFlags & ~MODEL_LOD_LEVEL_MASK) | 1;
    ModelStepCloths(m, 1000, true);
    EXPECT_FALSE(m->m_lodFlags & MODEL_LOD_CLOTHS_REDUCED);
}

// Two frames of 3 ms update the clouds once, with the 6 ms both made.
TEST_F(View, CloudsStepOncePerFiveMilliseconds) {
    CntModel d = Quad();
    CntEmitterGroup g;
    g.lifetime[0] = g.lifetime[1] = 10;
    g.emitters = {CntEmitter{}};
    d.geometry.emitterGroups = {g};
    d.skeleton.actionPoints = {CntActionPoint{1, {0, 0, 0}, 0, 0}};
    d.skeleton.tracks[0].boneFlags = 1u << 8;
    CModel* m = Create(d);
    ASSERT_EQ(m->m_emitters.Count(), 1u);
    const CIGrCloud* cloud = IGrCloudFromHandle(m->m_emitters[0].cloud);
    EXPECT_EQ(ModelUpdateEmitters(m, 300), 1u);
    EXPECT_EQ(m->m_emitterTime, 300);
    EXPECT_EQ(cloud->m_particleArray.Count(), 0u);
    EXPECT_EQ(ModelUpdateEmitters(m, 300), 1u);
    EXPECT_EQ(m->m_emitterTime, 0);
    ASSERT_GT(cloud->m_particleArray.Count(), 0u);
    EXPECT_NEAR(cloud->m_particleArray[0].age, 0.006f, 1e-6f);
}

// A visibility track whose enable bit is cleared hides its objects once and then leaves
// them alone.
TEST_F(View, AClearedVisibilityTrackHidesOnce) {
    CntModel d = Quad();
    d.skeleton.visTracks = {CntVisTrack{5, 1, {0, 50000}}};
    d.geometry.visObjectLists = {{CntVisObject{0, 0}}};
    CModel* m = Create(d);
    GrModel* gr = IGrModelFromHandle(m->m_grModel);
    ModelUpdateVisibility(m);
    EXPECT_EQ(IGrModelGetSubmodel(gr, 0)->visible, 1u);
    m->m_visTrackMask &= ~(1u << 5);
    ModelUpdateVisibility(m);
    EXPECT_EQ(IGrModelGetSubmodel(gr, 0)->visible, 0u);
    GrModelSetSubmodelVisible(m->m_grModel, 0, 1);
    ModelUpdateVisibility(m);
    EXPECT_EQ(IGrModelGetSubmodel(gr, 0)->visible, 1u);
}

// An animated camera at the primary slot's time: keyed tracks interpolate, a track without
// keys gives the base value.
TEST_F(View, CamerasSampleAtTheSequencesTime) {
    CModel* m = Create(Quad());
    CntBytes c;
    c.U32(0);
    for (float v : {1.0f, 2.0f, 3.0f}) c.F32(v);        // base position
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f}) c.F32(v);  // base rotation
    c.F32(0.5f);                                        // base value
    c.U32(2);  // position keys
    c.U32(0);
    c.U32(0);
    c.U32(0);
    c.U32(100000);
    for (float v : {0.0f, -300.0f, -150.0f, 100.0f, -300.0f, -150.0f}) c.F32(v);
    m->m_seq.time = 25000;
    float position[3], rotation[4], value;
    ModelSampleCamera(m, c.Data().data(), position, rotation, &value);
    EXPECT_FLOAT_EQ(position[0], 25.0f);
    EXPECT_FLOAT_EQ(position[1], -300.0f);
    EXPECT_EQ(rotation[3], 1.0f);
    EXPECT_EQ(value, 0.5f);
}

}  // namespace
