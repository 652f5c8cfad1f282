#include "Engine/Gr/GrCloth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/GrClothInternal.h"
#include "GrModelTestKit.h"

// Cloth: the fixed step, teleports, scaling, springs, colliders, levels of detail and what
// the back ends are handed. Most tests drive the step with plain transform arrays; one goes
// through a model.

namespace {

using namespace GrTest;

struct ClothVertex {
    float x, y, z, u, v;
};

const float NO_FORCE[3] = {0, 0, 0};

class GrClothFixture : public GrModelFixture {
protected:
    void SetUp() override {
        GrModelFixture::SetUp();
        GrClothEnable(1);
        GrMatrixIdentity(&m_identity);
        m_transforms.assign(2, m_identity);
        m_collider = m_identity;
    }
    void TearDown() override {
        GrClothEnable(1);
        GrModelFixture::TearDown();
    }
    HGrCloth Cloth(const std::vector<MathVec3>& p, uint32_t locked, const std::vector<uint16_t>& idx = {},
                   uint32_t flags = 0) {
        std::vector<ClothVertex> v;
        for (size_t i = 0; i < p.size(); ++i) v.push_back({p[i].x, p[i].y, p[i].z, (float)i, 0.5f});
        return Keep(GrClothCreate(1, (uint32_t)v.size(), v.data(), (uint32_t)idx.size(), idx.data(), locked, nullptr, 0,
                                  nullptr, 0, nullptr, flags));
    }
    // The anchor (transform 0) translated by t and scaled by s.
    void Anchor(MathVec3 t, float s = 1.0f) {
        const float r0[4] = {s, 0, 0, t.x}, r1[4] = {0, s, 0, t.y}, r2[4] = {0, 0, s, t.z};
        GrMatrixFromRows(&m_transforms[0], r0, r1, r2);
    }
    void Step(HGrCloth cloth, float dt, uint32_t iterations = 0, const float force[3] = NO_FORCE,
              float inertia = 1.0f) {
        GrClothPose pose = {7, m_transforms.data(), (uint32_t)m_transforms.size(), ColliderTransform, this};
        IGrClothUpdate(IGrClothFromHandle(cloth), dt, iterations, &pose, force, inertia);
    }
    static const GrMatrix* ColliderTransform(void* self, uint32_t) { return &((GrClothFixture*)self)->m_collider; }
    static MathVec3 At(HGrCloth cloth, uint32_t i) {
        CIGrCloth* c = IGrClothFromHandle(cloth);
        return c->m_cps[c->m_lodLevel].Current()[i];
    }
    static MathVec3 Before(HGrCloth cloth, uint32_t i) {
        CIGrCloth* c = IGrClothFromHandle(cloth);
        return c->m_cps[c->m_lodLevel].Previous()[i];
    }

    GrMatrix m_identity;
    std::vector<GrMatrix> m_transforms;
    GrMatrix m_collider;
};

void ExpectNear(const MathVec3& got, const MathVec3& want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

float Distance(const MathVec3& a, const MathVec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A locked vertex far from the action, and one free vertex at p.
const std::vector<MathVec3> ONE_FREE(MathVec3 p) { return {{100, 100, 100}, p}; }

}  // namespace

// --- The fixed step ----------------------------------------------------------------------------

TEST_F(GrClothFixture, StepsAtMostOncePerCallAtThirtyHertz) {
    HGrCloth cloth = Cloth(ONE_FREE({0, 0, 0}), 1);
    CIGrCloth* c = IGrClothFromHandle(cloth);
    const float gravity[3] = {0, 0, -900};
    struct StepCase {
        float dt;
        float timerAfter;
        bool steps;
    };
    const StepCase CASES[] = {
        {0.02f, 0.0133333f, true}, {0.02f, 0.0266667f, true}, {0.02f, 0.0066667f, false},
        {0.5f, 0.0f, true},   // a long frame still steps once; the rest of the time is dropped
        {0.0f, 0.0f, false},  // no time, no step once the first is done
    };
    for (const StepCase& s : CASES) {
        SCOPED_TRACE(s.dt);
        float before = At(cloth, 1).z;
        Step(cloth, s.dt, 0, gravity);
        EXPECT_NEAR(c->m_stepTimer, s.timerAfter, 1e-6f);
        EXPECT_EQ(At(cloth, 1).z != before, s.steps);
    }
}

TEST_F(GrClothFixture, FirstUpdateCarriesRestPositionsIntoTheWorld) {
    HGrCloth cloth = Cloth({{0, 0, 0}, {1, 2, 3}}, 1);
    Anchor({10, 0, 0});
    Step(cloth, 0.0f);  // dt 0: the first update steps all the same
    ExpectNear(At(cloth, 1), {11, 2, 3}, 1e-5f);
    ExpectNear(Before(cloth, 1), {11, 2, 3}, 1e-5f);  // at rest
    CIGrCloth* c = IGrClothFromHandle(cloth);
    EXPECT_EQ(c->m_frame.m[0][3], 10.0f);
    EXPECT_EQ(c->m_framePrev.m[0][3], 10.0f);
    EXPECT_EQ(c->m_modelTag, 7u);
}

// Above 40 units the anchor was placed: the cloth follows at rest. Below, the move is
// simulated and the cloth lags: force -= 30 × jump / inertia.
TEST_F(GrClothFixture, FarJumpsTeleportNearOnesDragTheCloth) {
    struct JumpCase {
        float jump;
        float inertia;
        float wantX;  // the free vertex after the step
    };
    const JumpCase CASES[] = {
        {50.0f, 1.0f, 50.0f},
        {39.0f, 1.0f, -30.0f * 39.0f * 0.0011111113f},
        {39.0f, 2.0f, -15.0f * 39.0f * 0.0011111113f},
    };
    for (const JumpCase& j : CASES) {
        SCOPED_TRACE(j.jump);
        HGrCloth cloth = Cloth(ONE_FREE({0, 0, 0}), 1);
        Anchor({0, 0, 0});
        Step(cloth, 0.0f);
        Anchor({j.jump, 0, 0});
        Step(cloth, GR_CLOTH_STEP, 0, NO_FORCE, j.inertia);
        EXPECT_NEAR(At(cloth, 1).x, j.wantX, 1e-3f);
        if (j.jump > 40.0f) ExpectNear(Before(cloth, 1), At(cloth, 1), 0.0f);  // no velocity
    }
}

TEST_F(GrClothFixture, AnchorScaleScalesRestLengthsOfBothLevels) {
    const std::vector<MathVec3> p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    HGrCloth cloth = Cloth(p, 1);
    const uint16_t pairs[] = {0, 1, 1, 2};
    const float rest[] = {1.0f, 1.5f};
    GrClothSetSprings(cloth, 0, 2, pairs, rest);
    const uint16_t lod[] = {0, 1, 1, 0};
    const float weights[] = {0, 2, 0};
    const uint16_t from[] = {0, 1, 0};
    GrClothAddLod(cloth, 2, 0, nullptr, weights, from);
    GrClothSetSprings(cloth, 1, 1, lod, rest);
    CIGrCloth* c = IGrClothFromHandle(cloth);

    Step(cloth, 0.0f);  // scale 1: unchanged
    EXPECT_EQ(c->m_cps[0].m_springs[1].rest, 1.5f);
    // The scale is measured with the table square root, so "doubled" is within its error.
    const float TOLERANCE = 0.01f;
    Anchor({0, 0, 0}, 2.0f);
    Step(cloth, GR_CLOTH_STEP);
    EXPECT_NEAR(c->m_cps[0].m_springs[0].rest, 2.0f, 2.0f * TOLERANCE);
    EXPECT_NEAR(c->m_cps[0].m_springs[1].rest, 3.0f, 3.0f * TOLERANCE);
    EXPECT_NEAR(c->m_cps[1].m_springs[0].rest, 2.0f, 2.0f * TOLERANCE);
    Anchor({0, 0, 0}, 1.0f);
    Step(cloth, GR_CLOTH_STEP);
    EXPECT_NEAR(c->m_cps[0].m_springs[1].rest, 1.5f, 1e-5f);
}

TEST_F(GrClothFixture, NormalisationIsTheOneRefinementApproximation) {
    struct NormalCase {
        MathVec3 in, want;
        float tolerance;
    };
    const NormalCase CASES[] = {
        {{0, 0, 2}, {0, 0, 1}, 0.0f},  // squared length a power of 4: exact
        {{3, 0, 4}, {0.5979f, 0, 0.7972f}, 1e-4f},
    };
    for (const NormalCase& n : CASES) {
        MathVec3 v = n.in;
        IGrClothNormalize(&v);
        ExpectNear(v, n.want, n.tolerance);
    }
}

// The bound is the box of the cloth in the anchor's space, also when the anchor turns it:
// a quarter turn about z must not swap the box's corners into an inverted box.
TEST_F(GrClothFixture, BoundIsTakenInTheAnchorsSpace) {
    HGrCloth cloth = Cloth({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 1);
    const float r0[4] = {0, -1, 0, 0}, r1[4] = {1, 0, 0, 0}, r2[4] = {0, 0, 1, 0};
    GrMatrixFromRows(&m_transforms[0], r0, r1, r2);
    Step(cloth, 0.0f);
    const GrBound& b = IGrClothFromHandle(cloth)->m_bound;
    ExpectNear(b.m_center, {1.0f, 0.5f, 0.0f}, 1e-5f);
    ExpectNear(b.m_boxExtent, {1.0f, 0.5f, 0.0f}, 1e-5f);
}

// --- Springs and colliders -------------------------------------------------------------------

TEST_F(GrClothFixture, SpringsPullAndPushTowardsTheirRestLength) {
    for (float start : {2.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(start);
        HGrCloth cloth = Cloth({{0, 0, 0}, {start, 0, 0}}, 1);
        const uint16_t pair[] = {0, 1};
        const float rest[] = {1.0f};
        GrClothSetSprings(cloth, 0, 1, pair, rest);
        Step(cloth, 0.0f, 30);
        // The locked end stays; the free one ends near the rest length.
        ExpectNear(At(cloth, 0), {0, 0, 0}, 0.0f);
        EXPECT_NEAR(At(cloth, 1).x, 1.0f, 0.02f);
        EXPECT_EQ(At(cloth, 1).y, 0.0f);
    }
}

TEST_F(GrClothFixture, SpringsAreSortedAndBoundsChecked) {
    HGrCloth cloth = Cloth({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1);
    const uint16_t pairs[] = {2, 1, 0, 2, 0, 1, 1, 2};
    const float rest[] = {1, 2, 3, 4};
    GrClothSetSprings(cloth, 0, 4, pairs, rest);
    const Array<GrClothSpring>& s = IGrClothFromHandle(cloth)->m_cps[0].m_springs;
    const uint32_t WANT[4][2] = {{0, 1}, {0, 2}, {1, 2}, {2, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].index[0], WANT[i][0]);
        EXPECT_EQ(s[i].index[1], WANT[i][1]);
    }
    EXPECT_EQ(s[0].rest, 3.0f);
    const uint16_t bad[] = {0, 3};
    EXPECT_DEATH(GrClothSetSprings(cloth, 0, 1, bad, rest), "curr->index\\[1\\] < m_count");
}

// Each collider pushes a free point inside it out by R / ((R² + d²) / 2R): from 0.5 to 0.8 for
// R = 1; a point on the surface or outside is left alone.
TEST_F(GrClothFixture, CollidersPushFreePointsOut) {
    struct ColliderCase {
        const char* name;
        uint32_t type;
        MathVec3 direction;
        float scale;  // of the collider's transform
        MathVec3 point, want;
    };
    const ColliderCase CASES[] = {
        {"sphere inside", GR_CLOTH_COLLIDER_SPHERE, {0, 0, 1}, 1, {0.5f, 0, 0}, {0.8f, 0, 0}},
        {"sphere surface", GR_CLOTH_COLLIDER_SPHERE, {0, 0, 1}, 1, {0, 1, 0}, {0, 1, 0}},
        {"sphere scaled", GR_CLOTH_COLLIDER_SPHERE, {0, 0, 1}, 2, {1, 0, 0}, {1.6f, 0, 0}},
        {"cylinder inside", GR_CLOTH_COLLIDER_CYLINDER, {0, 0, 5}, 1, {0.5f, 0, 2}, {0.8f, 0, 2}},
        {"cylinder behind", GR_CLOTH_COLLIDER_CYLINDER, {0, 0, 5}, 1, {0.5f, 0, -1}, {0.5f, 0, -1}},
        {"plane below", GR_CLOTH_COLLIDER_PLANE, {0, 0, 3}, 1, {1, 2, -0.5f}, {1, 2, 0}},
        {"plane above", GR_CLOTH_COLLIDER_PLANE, {0, 0, 3}, 1, {1, 2, 0.25f}, {1, 2, 0.25f}},
    };
    for (const ColliderCase& k : CASES) {
        SCOPED_TRACE(k.name);
        const float r0[4] = {k.scale, 0, 0, 0}, r1[4] = {0, k.scale, 0, 0}, r2[4] = {0, 0, k.scale, 0};
        GrMatrixFromRows(&m_collider, r0, r1, r2);
        HGrCloth cloth = Cloth(ONE_FREE(k.point), 1);
        const float position[3] = {0, 0, 0};
        const float direction[3] = {k.direction.x, k.direction.y, k.direction.z};
        GrClothAddCollider(cloth, k.type, 3, position, direction, 1.0f);
        Step(cloth, 0.0f, 1);
        // The axis is normalised and the radius scaled through table approximations.
        ExpectNear(At(cloth, 1), k.want, 0.01f);
        ExpectNear(At(cloth, 0), {100, 100, 100}, 0.0f);  // locked: never moved by colliders
    }
    HGrCloth cloth = Cloth(ONE_FREE({0, 0, 0}), 1);
    const float zero[3] = {0, 0, 0};
    GrClothAddCollider(cloth, GR_CLOTH_COLLIDER_TYPES, 0, zero, zero, 1.0f);
    EXPECT_DEATH(Step(cloth, 0.0f, 1), "No valid case for switch variable 'curr->type'");
}

// --- Levels of detail ----------------------------------------------------------------------------

TEST_F(GrClothFixture, LevelOneDropsVerticesAndSwitchingBackRebuildsThem) {
    HGrCloth cloth = Cloth({{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {9, 9, 9}}, 1, {0, 1, 2, 1, 3, 2});
    CIGrCloth* c = IGrClothFromHandle(cloth);
    GrClothSetLod(cloth, 5);  // no level 1 yet: nothing changes
    EXPECT_EQ(c->m_lodLevel, 0u);
    const uint16_t tri[] = {0, 1, 2};
    const float weights[] = {0.5f, 0.25f, 0.25f};  // vertex 3 from vertices 1, 2, 0
    const uint16_t from[] = {1, 2, 0};
    GrClothAddLod(cloth, 3, 3, tri, weights, from);
    EXPECT_DEATH(GrClothAddLod(cloth, 3, 3, tri, weights, from), "m_numLodLevels == 1");
    Step(cloth, 0.0f);

    GrClothSetLod(cloth, 1);
    EXPECT_EQ(c->m_lodLevel, 1u);
    EXPECT_EQ(c->m_stepTimer, 0.0f);  // the next update steps at once
    EXPECT_EQ(c->GetVertexCount(), 3u);
    EXPECT_EQ(c->GetIndexCount(), 3u);
    ExpectNear(At(cloth, 2), {0, 4, 0}, 0.0f);
    c->m_cps[1].Current()[1] = {4, 0, 0};  // as if simulated there

    GrClothSetLod(cloth, 0);
    EXPECT_EQ(c->GetVertexCount(), 4u);
    ExpectNear(At(cloth, 1), {4, 0, 0}, 0.0f);
    ExpectNear(At(cloth, 3), {2, 1, 0}, 1e-6f);  // 0.5 (4,0,0) + 0.25 (0,4,0) + 0.25 (0,0,0)
    ExpectNear(Before(cloth, 3), {2, 1, 0}, 1e-6f);
}

// --- Drawing -----------------------------------------------------------------------------------

// Ten vertices and four triangles, double-sided: twenty vertices, the back copy with negated
// normals, and the four triangles reversed onto it.
TEST_F(GrClothFixture, DoubleSidedDrawsAMirroredCopy) {
    std::vector<MathVec3> p;
    for (int i = 0; i < 10; ++i) p.push_back({(float)(i % 5), (float)(i / 5), 0});
    const std::vector<uint16_t> idx = {0, 1, 5, 1, 6, 5, 1, 2, 6, 2, 7, 6};
    HGrCloth cloth = Cloth(p, 1, idx, GR_CLOTH_DOUBLE_SIDED | GR_CLOTH_NORMALIZE_NORMALS);
    CIGrCloth* c = IGrClothFromHandle(cloth);
    Step(cloth, 0.0f);
    Step(cloth, GR_CLOTH_STEP);  // right after it the draw shows the first step's normals
    ASSERT_EQ(c->GetVertexCount(), 20u);
    ASSERT_EQ(c->GetIndexCount(), 24u);
    EXPECT_EQ(c->GetVertexFvf(), 0x105u);  // position, normal, one set

    std::vector<float> v(20 * 8);
    uint16_t indices[24];
    uint32_t transformed = 0;
    c->Output(20, v.data(), 0x105, 24, indices, m_transforms.data(), nullptr, &transformed, 0);
    EXPECT_EQ(transformed, 1u);
    for (int t = 0; t < 12; ++t) EXPECT_EQ(indices[t], idx[t]);
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(indices[12 + 3 * t], idx[3 * t + 2] + 10);
        EXPECT_EQ(indices[12 + 3 * t + 1], idx[3 * t + 1] + 10);
        EXPECT_EQ(indices[12 + 3 * t + 2], idx[3 * t] + 10);
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const float* front = &v[i * 8];
        const float* back = &v[(i + 10) * 8];
        EXPECT_EQ(front[0], p[i].x);
        EXPECT_EQ(back[1], p[i].y);
        for (int k = 3; k < 6; ++k) EXPECT_EQ(back[k], -front[k]);
        EXPECT_EQ(front[6], (float)i);  // the vertex's own (u, v)
        EXPECT_EQ(back[7], 0.5f);
    }
    // Vertex 1 is used by three front triangles, all facing +z.
    EXPECT_NEAR(v[1 * 8 + 5], 1.0f, 0.01f);
}

// 16-bit indices reach 65536 vertices: a double-sided cloth of 32768 vertices is still indexed
// (its mirrored copy ends on index 65535); one more vertex and both sides come as their
// triangles' own vertices, the back triangles reversed with negated normals.
TEST_F(GrClothFixture, DoubleSidedPastSixteenBitIndicesIsDrawnWithoutIndices) {
    for (uint32_t count : {32768u, 32769u}) {
        SCOPED_TRACE(count);
        std::vector<MathVec3> p;
        for (uint32_t i = 0; i < count; ++i) p.push_back({(float)(i % 256), (float)(i / 256), 0});
        const uint16_t last = (uint16_t)(count - 1);
        const std::vector<uint16_t> idx = {0, 1, 256, last, (uint16_t)(last - 256), (uint16_t)(last - 255)};
        HGrCloth cloth = Cloth(p, 1, idx, GR_CLOTH_DOUBLE_SIDED | GR_CLOTH_NORMALIZE_NORMALS);
        CIGrCloth* c = IGrClothFromHandle(cloth);
        Step(cloth, 0.0f);
        Step(cloth, GR_CLOTH_STEP);
        const uint32_t floats = 8;  // position, normal, one (u, v) pair
        uint32_t transformed = 0;
        if (count == 32768) {
            ASSERT_EQ(c->GetVertexCount(), 65536u);
            ASSERT_EQ(c->GetIndexCount(), 12u);
            std::vector<float> v((size_t)65536 * floats);
            uint16_t indices[12];
            c->Output(65536, v.data(), 0x105, 12, indices, m_transforms.data(), nullptr, &transformed, 0);
            EXPECT_EQ(indices[11], 65535u);  // the back of the second triangle ends on its first corner
            continue;
        }
        ASSERT_EQ(c->GetIndexCount(), 0u);
        ASSERT_EQ(c->GetVertexCount(), 12u);
        std::vector<float> v(12 * floats);
        c->Output(12, v.data(), 0x105, 0, nullptr, m_transforms.data(), nullptr, &transformed, 0);
        for (uint32_t k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            const float* front = &v[k * floats];
            const float* back = &v[(6 + k) * floats];
            const uint32_t i = idx[k];
            const uint32_t j = idx[k / 3 * 3 + 2 - k % 3];  // the reversed corner
            EXPECT_EQ(front[0], p[i].x);
            EXPECT_EQ(front[1], p[i].y);
            EXPECT_EQ(front[6], (float)i);
            EXPECT_EQ(back[0], p[j].x);
            EXPECT_EQ(back[1], p[j].y);
            EXPECT_EQ(back[6], (float)j);
            EXPECT_NEAR(front[5], 1.0f, 0.01f);  // both triangles face +z (32769 = 128 rows and one)
            EXPECT_NEAR(back[5], -1.0f, 0.01f);
        }
    }
}

// Locked vertices are skinned from their rest positions; free ones are the simulation brought
// to this draw's transforms (here moved by 5 since the step).
TEST_F(GrClothFixture, OutputPlacesLockedAndFreeVertices) {
    HGrCloth cloth = Cloth({{0, 0, 0}, {1, 0, 0}}, 1);
    CIGrCloth* c = IGrClothFromHandle(cloth);
    Step(cloth, 0.0f);
    c->m_stepTimer = GR_CLOTH_STEP;  // right after a step: t = 0, the latest positions
    std::vector<GrMatrix> draw = m_transforms;
    const float r0[4] = {1, 0, 0, 5}, r1[4] = {0, 1, 0, 0}, r2[4] = {0, 0, 1, 0};
    GrMatrixFromRows(&draw[0], r0, r1, r2);
    float v[2 * 8];
    uint32_t transformed = 0;
    c->Output(2, v, 0x105, 0, nullptr, draw.data(), nullptr, &transformed, 0);
    EXPECT_EQ(v[0], 5.0f);  // locked: transform 0 × rest (0, 0, 0)
    EXPECT_EQ(v[8], 6.0f);  // free: re-attached to the moved anchor
    EXPECT_DEATH(c->Output(2, v, 0x10F, 0, nullptr, draw.data(), nullptr, &transformed, 0), "vertexFvf == m_fvf");
}

// Soft lock pulls each free vertex from its simulated place towards its skinned one.
TEST_F(GrClothFixture, SoftLockBlendsFreeVerticesTowardsTheSkin) {
    HGrCloth cloth = Cloth({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1, {}, GR_CLOTH_SOFT_LOCK);
    EXPECT_DEATH(GrClothSetSoftLock(cloth, 1, nullptr),
                 "count == m_cps\\[0\\].GetPositionCount\\(\\) - m_numLockedVerts");
    const float weights[2] = {0.5f, 1.0f};
    GrClothSetSoftLock(cloth, 2, weights);
    CIGrCloth* c = IGrClothFromHandle(cloth);
    Step(cloth, 0.0f);
    c->m_stepTimer = GR_CLOTH_STEP;
    c->m_cps[0].Current()[1] = c->m_cps[0].Previous()[1] = {1, 3, 0};  // as if blown aside
    c->m_cps[0].Current()[2] = c->m_cps[0].Previous()[2] = {2, 3, 0};
    float v[3 * 8];
    uint32_t transformed = 0;
    c->Output(3, v, 0x105, 0, nullptr, m_transforms.data(), nullptr, &transformed, 0);
    EXPECT_FLOAT_EQ(v[8 + 1], 1.5f);   // halfway back
    EXPECT_FLOAT_EQ(v[16 + 1], 0.0f);  // fully skinned
    EXPECT_FLOAT_EQ(v[16], 2.0f);
}

TEST_F(GrClothFixture, SwitchedOffNothingStepsOrDraws) {
    HGrCloth cloth = Cloth(ONE_FREE({0, 0, 0}), 1, {0, 1, 1});
    CIGrCloth* c = IGrClothFromHandle(cloth);
    GrClothEnable(0);
    Step(cloth, 0.5f);
    EXPECT_EQ(c->m_firstUpdate, 1u);
    EXPECT_EQ(c->m_stepTimer, 0.0f);
    EXPECT_EQ(c->GetVertexCount(), 0u);
    EXPECT_EQ(c->GetIndexCount(), 0u);
    GrClothEnable(1);
    EXPECT_EQ(c->GetVertexCount(), 2u);
    EXPECT_EQ(c->GetIndexCount(), 3u);
}

// Through a model: the submodel's transforms place the cloth, the tag is the model's.
TEST_F(GrClothFixture, UpdateReadsTheModelsTransforms) {
    HGrCloth cloth = Cloth({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, {0, 1, 2});
    HGrModel model = Model((HGrGeoset)cloth, Material(2));
    Place(model, 0, {3, 4, 5});
    GrModelSetTag(model, 0x1234);
    GrClothUpdate(cloth, 0.0f, 1, model, 0, NO_FORCE, 1.0f);
    CIGrCloth* c = IGrClothFromHandle(cloth);
    EXPECT_EQ(c->SpareQuery(), 0x1234u);
    ExpectNear(At(cloth, 1), {4, 4, 5}, 1e-5f);
    ExpectNear(At(cloth, 0), {3, 4, 5}, 1e-5f);
    EXPECT_NEAR(c->m_bound.m_boxExtent.x, 0.5f, 1e-5f);  // in the anchor's space
    EXPECT_NEAR(c->m_bound.m_center.x, 0.5f, 1e-5f);
    EXPECT_LT(Distance(At(cloth, 2), {3, 5, 5}), 1e-5f);
}
