/*
 * Drives the matrix stacks kept for each transform slot and checks what they leave, partly through
 * the public calls and partly by reading record and push indices inside a slot. A test starts with
 * an open device and freshly reset stacks, edits a slot, then compares its current matrix or
 * record index. The frustum is derived from the projection and view slots, so the later tests
 * change those first and fetch it afterwards. Its pointer and id then tell whether it was kept,
 * rebuilt or recycled.
 */
#include "Engine/Gr/GrTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Gr/GrFrustumShare.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "GrTestDevice.h"

// The transform stacks: record and push limits, copy-on-write, pops, the inverse
// projection, and the cached, recycled frustum and the frusta shared by value.

namespace {

using namespace GrTest;
using IGrTransform::Slot;

// The stacks outlive a test, so they are reset at both ends: after the device opens, and again
// before it closes. The record numbers in the tests count from that reset.
class GrTransformFixture : public testing::Test {
protected:
    void SetUp() override {
        m_device = NewDevice();
        IGrTransform::Reset();
    }
    void TearDown() override {
        IGrTransform::Reset();
        CloseDevice(m_device);
    }
    HGrDevice m_device = nullptr;
};

uint32_t Index(uint32_t slot) { return Slot(slot)->m_matrixIndex; }

// Rows of a 3 by 4 matrix that moves x by 1. After n multiplies m[0][3] is n, so the entry counts
// the products.
const float ROW0[4] = {1, 0, 0, 1}, ROW1[4] = {0, 1, 0, 0}, ROW2[4] = {0, 0, 1, 0};

void ExpectIdentity(const GrMatrix& m, float tolerance) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], i == j ? 1.0f : 0.0f, tolerance) << i << "," << j;
}

TEST_F(GrTransformFixture, NinetyFiveRecordsAreUsableAndTheNinetySixthIsFatal) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 1u);
    // A multiply takes a new record even when nothing is saved: 1 + 94 = 95.
    for (int i = 0; i < 94; ++i) GrTransformMultiply(GR_TRANSFORM_WORLD, ROW0, ROW1, ROW2);
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 95u);
    EXPECT_EQ(GrTransformGetCurrent(GR_TRANSFORM_WORLD)->m[0][3], 94);
    EXPECT_DEATH(GrTransformMultiply(GR_TRANSFORM_WORLD, ROW0, ROW1, ROW2), "m_matrixIndex != MATRIX_COUNT");
}

TEST_F(GrTransformFixture, TwentyNinePushesWorkAndTheThirtiethIsFatal) {
    for (int i = 0; i < 29; ++i) GrTransformPush(GR_TRANSFORM_TEXTURE);
    // A death test runs its statement in a child process, so the parent's stack still has its 29
    // levels afterwards.
    EXPECT_DEATH(GrTransformPush(GR_TRANSFORM_TEXTURE), "m_pushIndex != PUSH_COUNT");
    // WORLD was never pushed, so one level is already more than it has. TEXTURE has 29 levels, yet
    // a pop of 0 is refused too.
    EXPECT_DEATH(GrTransformPop(GR_TRANSFORM_WORLD, 1), "m_pushIndex >= popCount");
    EXPECT_DEATH(GrTransformPop(GR_TRANSFORM_TEXTURE, 0), "popCount");
    EXPECT_DEATH(GrTransformIdentity(GR_TRANSFORMS), "transform < GR_TRANSFORMS");
}

TEST_F(GrTransformFixture, ATranslateCopiesASavedRecordAndEditsOthersInPlace) {
    MathVec3 v = {1, 2, 3};
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &v);  // not saved: in place
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 1u);
    // The push saves record 1, so the next translate must write to record 2: z becomes 6 there,
    // while record 1 keeps 3 for the pop.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &v);  // saved: copied first
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 2u);
    EXPECT_EQ(GrTransformGetCurrent(GR_TRANSFORM_WORLD)->m[2][3], 6);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    EXPECT_EQ(GrTransformGetCurrent(GR_TRANSFORM_WORLD)->m[2][3], 3);
    // A rewind lands above the saved record and leaves it alone.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    EXPECT_EQ(GrTransformGetCurrent(GR_TRANSFORM_WORLD)->m[2][3], 3);
}

TEST_F(GrTransformFixture, PopOfSeveralLevelsAndPopPush) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    uint32_t saved[3];
    // The identity is record 1 and the multiplies take 2, 3 and 4, so saved becomes {2, 3, 4}.
    for (uint32_t& s : saved) {
        GrTransformMultiply(GR_TRANSFORM_WORLD, ROW0, ROW1, ROW2);
        s = Index(GR_TRANSFORM_WORLD);
        GrTransformPush(GR_TRANSFORM_WORLD);
    }
    GrTransformMultiply(GR_TRANSFORM_WORLD, ROW0, ROW1, ROW2);
    GrTransformPop(GR_TRANSFORM_WORLD, 2);  // back to what the second push saved
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), saved[1]);
    EXPECT_EQ(Slot(GR_TRANSFORM_WORLD)->m_pushIndex, 1u);

    GrTransformMultiply(GR_TRANSFORM_WORLD, ROW0, ROW1, ROW2);
    GrTransformPopPush(GR_TRANSFORM_WORLD, 1);  // the last push's record, same level
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), saved[0]);
    EXPECT_EQ(Slot(GR_TRANSFORM_WORLD)->m_pushIndex, 1u);
    // The shared rows move x alone, so z in the saved record is 0 and would become 1 if the
    // translate wrote into it.
    MathVec3 v = {0, 0, 1};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &v);  // the current one is saved: copied
    EXPECT_EQ(Slot(GR_TRANSFORM_WORLD)->m_matrix[saved[0]].m[2][3], 0);
}

TEST_F(GrTransformFixture, TheInverseProjectionFollowsEveryProjectionProduct) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 500, 1.6f, GR_PERSPECTIVE_VERTICAL);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    MathVec3 axis = {0, 0, 1}, scale = {2, 3, 4}, move = {5, -6, 7};
    GrTransformRotate(GR_TRANSFORM_PROJECTION, 0.3f, &axis);
    GrTransformScaleTranslate(GR_TRANSFORM_PROJECTION, &scale, &move);
    GrTransformTranslate(GR_TRANSFORM_PROJECTION, &move);
    MathRect a = {0, 0, 2, 2}, b = {1, 1, 5, 3};
    MathVec2 offset = {0.5f, 0.25f}, by = {1, 1};
    GrTransformRemapRect(GR_TRANSFORM_PROJECTION, &a, &b, &offset, &by, 1);
    // The first pass checks the product of all the edits, the second the plain perspective after
    // the pop. The second fails if the inverse stack is not popped along with the projection
    // stack.
    for (int level = 0; level < 2; ++level) {
        GrMatrix product;
        GrMatrixMultiply(&product, GrTransformGetCurrent(GR_TRANSFORM_PROJECTION),
                         &Slot(IGrTransform::INVERSE_PROJECTION)->m_matrix[Index(IGrTransform::INVERSE_PROJECTION)]);
        ExpectIdentity(product, 1e-4f);
        if (!level) GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
}

TEST_F(GrTransformFixture, ScaleChecksDependOnTheSlot) {
    MathVec3 mirror = {-1, 1, 1}, nearly = {1, 1, 1.005f};
    // A mirrored axis is accepted for TEXTURE, while WORLD needs positive factors and VIEW refuses
    // even a uniform scale.
    GrTransformScaleVector(GR_TRANSFORM_TEXTURE, &mirror);
    EXPECT_DEATH(GrTransformScaleVector(GR_TRANSFORM_WORLD, &mirror), "scale.x > 0");
    EXPECT_DEATH(GrTransformScale(GR_TRANSFORM_VIEW, 2), "transform != GR_TRANSFORM_VIEW");
    GrTransformScaleVector(GR_TRANSFORM_WORLD, &nearly);
    EXPECT_EQ(GrTransformGetCurrent(GR_TRANSFORM_WORLD)->flags, GR_MATRIX_SCALE);
    MathVec3 axis = {0, 0, 1}, x = {1, 0, 0};
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformRotate(GR_TRANSFORM_WORLD, 1.5707964f, &axis);
    // A quarter turn takes (1, 0, 0) to (0, -1, 0). The result stays in x, so the later call with
    // true starts from there and has to bring it back.
    GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &x);
    EXPECT_NEAR(x.x, 0, 1e-6f);
    EXPECT_NEAR(x.y, -1, 1e-6f);
    GrTransformPoints(GR_TRANSFORM_WORLD, true, 1, &x);
    EXPECT_NEAR(x.x, 1, 1e-6f);
    MathVec3 longAxis = {0, 0, 1.1f};
    EXPECT_DEATH(GrTransformRotate(GR_TRANSFORM_WORLD, 1, &longAxis), "fabs\\(magSq - 1.0f\\) < 0.02f");
}

TEST_F(GrTransformFixture, TheFrustumIsRebuiltOnlyAfterProjectionOrViewChange) {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 100, 1, GR_PERSPECTIVE_VERTICAL);
    GrFrustum* first = GrTransformGetFrustum();
    uint32_t id = first->m_id;
    EXPECT_EQ(GrTransformGetFrustum(), first);
    MathVec3 v = {1, 1, 1};
    for (uint32_t slot : {GR_TRANSFORM_WORLD, GR_TRANSFORM_TEXTURE, GR_TRANSFORM_BUMP}) GrTransformTranslate(slot, &v);
    EXPECT_EQ(GrTransformGetFrustum(), first);
    EXPECT_EQ(first->m_id, id);

    first->AddRef();  // a model holding it
    // A push changes no matrix value, yet it is enough to have the current frustum rebuilt. The
    // reference held on the first one keeps it from being reused, so a second object is needed.
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrFrustum* second = GrTransformGetFrustum();
    EXPECT_NE(second, first);
    EXPECT_EQ(first->m_id, id);  // held: still registered under its id
    EXPECT_NE(second->m_id, id);
    GrFrustumRelease(first);  // the model lets go: recycled
    // Reading first after the release works because the record is kept as a spare and not freed.
    EXPECT_EQ(first->m_id, DDI_INVALID_ID);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrFrustum* third = GrTransformGetFrustum();
    EXPECT_EQ(third, first);  // the spare comes back with a new id
    EXPECT_NE(third->m_id, DDI_INVALID_ID);
}

// A user interface's viewports: an orthographic projection of a rect and a view moved to a
// frame's origin.
void SetViewport(float x0, float x1, float originX) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // Maps x0 to -1 and x1 to 1. For 0 to 100 the scale is 0.02 and the offset -1, so 100 gives
    // 0.02 x 100 - 1 = 1.
    const MathVec3 scale = {2.0f / (x1 - x0), 0.02f, 1.0f / 1024}, translate = {-(x0 + x1) / (x1 - x0), -1, 0};
    GrTransformScaleTranslate(GR_TRANSFORM_PROJECTION, &scale, &translate);
    const MathVec3 origin = {originX, 0, 1};
    GrTransformTranslate(GR_TRANSFORM_VIEW, &origin);
}

TEST_F(GrTransformFixture, ASharedFrustumServesTheSameValuesOnlyAndKeepsItsId) {
    SetViewport(0, 100, 10);
    GrFrustum* shared = GrTransformGetSharedFrustum(nullptr);
    uint32_t id = shared->m_id;
    EXPECT_NE(shared, GrTransformGetFrustum());  // never the current record
    shared->AddRef();                            // a model holding it
    struct Case {
        const char* name;
        float x0, x1, originX;
        bool same;
    };
    const Case cases[] = {
        {"same values set again", 0, 100, 10, true},
        {"moved origin", 0, 100, 11, false},
        {"wider viewport", 0, 101, 10, false},
        {"shifted viewport", 1, 101, 10, false},
    };
    for (const Case& c : cases) {
        // The shifted viewport is as wide as the first, so its scale is equal and just the offset
        // differs: -102 / 100 = -1.02 instead of -1.
        SetViewport(c.x0, c.x1, c.originX);
        GrFrustum* f = GrTransformGetSharedFrustum(nullptr);
        EXPECT_EQ(f == shared, c.same) << c.name;
        EXPECT_EQ(f->m_id == id, c.same) << c.name;
        // The planes are compared byte for byte, so a shared record must match a newly built one
        // exactly, not merely closely.
        GrFrustum* fresh = GrTransformGetFrustum();  // what is built from these values
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(memcmp(&f->m_planes[k], &fresh->m_planes[k], sizeof(MathPlane)), 0) << c.name << " " << k;
    }
    // Pushing changes no value; the record outlives its last holder for a while, id and all.
    GrFrustumRelease(shared);
    SetViewport(0, 100, 10);
    GrTransformPush(GR_TRANSFORM_VIEW);
    EXPECT_EQ(GrTransformGetSharedFrustum(nullptr), shared);
    EXPECT_EQ(shared->m_id, id);
    // A hint of the same values that is not a shared record (the current one) is not taken.
    EXPECT_EQ(GrTransformGetSharedFrustum(GrTransformGetFrustum()), shared);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

TEST_F(GrTransformFixture, FrustumPlanesFaceOutAndOccludersAddFivePlanesAQuad) {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 100, 1, GR_PERSPECTIVE_VERTICAL);
    MathVec3 eye = {10, 20, 30}, target = {10, 20, 40}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    GrFrustum* f = GrTransformGetFrustum();
    // The first point is the eye. The far distance stops 1/1024 short of the requested 100, at
    // about 99.9.
    EXPECT_NEAR(f->m_points[0].z, 30, 1e-4f);
    EXPECT_NEAR(f->m_farDistance, 100 - 100.0f / 1024, 1e-3f);
    // Signed distance from a plane: negative inside, as the normals point out of the frustum.
    auto side = [&](const MathVec3& p, int k) {
        const MathPlane& n = f->m_planes[k];
        return n.nx * p.x + n.ny * p.y + n.nz * p.z + n.d;
    };
    const MathVec3 inside = {10, 20, 80}, behind = {10, 20, 20}, beyond = {10, 20, 140}, aside = {200, 20, 80};
    for (int k = 0; k < 5; ++k) EXPECT_LT(side(inside, k), 0) << k;
    // A positive sum proves that at least one of the four side planes leaves the point out,
    // without naming which.
    EXPECT_GT(side(behind, 0) + side(behind, 1) + side(behind, 2) + side(behind, 3), 0);
    EXPECT_GT(side(beyond, 4), 0);
    EXPECT_GT(MathMax(side(aside, 0), side(aside, 2)), 0);

    GrTransformSetOccluders(0, nullptr);
    EXPECT_EQ(f->m_occluders.Count(), 0u);
    const MathVec3 quads[2][4] = {{{0, 0, 60}, {20, 0, 60}, {20, 40, 60}, {0, 40, 60}},
                                  {{0, 0, 70}, {0, 40, 70}, {20, 40, 70}, {20, 0, 70}}};
    // The planes go into f, which is still the current frustum: 2 x 5 = 10. A quad's own plane
    // comes first of its five, so the two lie at 0 and 5.
    GrTransformSetOccluders(2, quads);
    EXPECT_EQ(f->m_occluders.Count(), 10u);
    // The eye lies on the positive side of each quad plane, whichever way the quad winds.
    EXPECT_GT(f->m_occluders[0].nx * 10 + f->m_occluders[0].ny * 20 + f->m_occluders[0].nz * 30 + f->m_occluders[0].d, 0);
    EXPECT_GT(f->m_occluders[5].nx * 10 + f->m_occluders[5].ny * 20 + f->m_occluders[5].nz * 30 + f->m_occluders[5].d, 0);
}

}  // namespace
