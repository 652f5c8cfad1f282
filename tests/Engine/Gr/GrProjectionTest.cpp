/*
 * Checks the matrices that the camera functions build, first against hand-worked numbers and then
 * against GLM. A perspective is stored as the inverse half width, half height and depth of its far
 * rectangle, and is turned into a 4x4 form only for the back ends. The transforms are shared
 * global state, so the fixture resets them on both sides of a test, and a test sets the projection
 * and view before it projects or unprojects a point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "GrTestDevice.h"

// Projections and the camera: the numbers the engine fixes, the screen mappings, and
// agreement with GLM's left-handed, zero-to-one depth forms.

namespace {

using namespace GrTest;

constexpr float PI = 3.14159265f;
// This is far / (far - near) with near = far / 1024, which is 1 / (1 - 1/1024) whatever the depth.
constexpr float K = 1024.0f / 1023.0f;

class GrProjectionFixture : public testing::Test {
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

// Looks up the current matrix at each call, so checks made after a new GrTransformPerspective read
// the new values.
const GrMatrix& Projection() { return *GrTransformGetCurrent(GR_TRANSFORM_PROJECTION); }

TEST_F(GrProjectionFixture, HorizontalFieldOfViewGivesTheRectangle) {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, PI / 2, 100, 2, GR_PERSPECTIVE_HORIZONTAL);
    // Rectangle (-100, -50, 100, 50) at depth 100.
    EXPECT_NEAR(Projection().m[0][0], 0.01f, 1e-8f);
    // The half width is 100 * tan(45 degrees) = 100 and the aspect of 2 makes the half height 50,
    // hence 1/100 and 1/50. The third diagonal entry is 1/depth.
    EXPECT_NEAR(Projection().m[1][1], 0.02f, 1e-8f);
    EXPECT_FLOAT_EQ(Projection().m[2][2], 0.01f);
    EXPECT_EQ(Projection().flags, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);  // centred: no shear
    // Spans x from 0 to 2, so its centre lies at x = 1, off the view axis. The projection then has
    // to slant, which the shear flag records.
    MathRect offCentre = {0, -1, 2, 1};
    GrTransformPerspectiveRect(GR_TRANSFORM_WORLD, &offCentre, 10);
    EXPECT_TRUE(GrTransformGetCurrent(GR_TRANSFORM_WORLD)->flags & GR_MATRIX_SHEAR);
    EXPECT_DEATH(GrTransformPerspectiveRect(GR_TRANSFORM_VIEW, &offCentre, 10), "transform != GR_TRANSFORM_VIEW");
}

// The aspect is capped at 1.777778 when the diagonal is split into height and width, but the width
// still uses the real aspect. At aspect 2 the half height is 54.63 / 2.04 = 26.78 and the half
// width 53.57, so the true diagonal comes out longer than the angle asked for.
TEST_F(GrProjectionFixture, DiagonalFieldOfViewClampsWideScreens) {
    const float t = std::tan(0.5f);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 100, 2, GR_PERSPECTIVE_DIAGONAL);
    float halfH = 100 * t / std::sqrt(1.777778f * 1.777778f + 1);
    EXPECT_NEAR(Projection().m[1][1], 1 / halfH, 1e-6f);
    EXPECT_NEAR(Projection().m[0][0], 1 / (2 * halfH), 1e-6f);
    // Clears the wide case's projection so that nothing of it can carry over into the next one.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 100, 1.5f, GR_PERSPECTIVE_DIAGONAL);
    // An aspect of 1.5 is below the cap, so inverting the two scales must give back a half
    // diagonal of exactly 100 * tan(0.5), about 54.63.
    float halfW = 1 / Projection().m[0][0], halfH2 = 1 / Projection().m[1][1];
    EXPECT_NEAR(std::sqrt(halfW * halfW + halfH2 * halfH2), 100 * t, 1e-3f);  // diagonal = 2 depth t
    EXPECT_DEATH(GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1, 100, 1, (EGrPerspectiveType)3),
                 "EGrPerspectiveType");
}

TEST(GrProjection, FieldOfViewConversions) {
    // Equal types must return the angle bit for bit, so this compares exactly; the conversions
    // below go through a tangent and need a tolerance.
    EXPECT_EQ(GrTransformConvertFov(0.7f, 1.3f, GR_PERSPECTIVE_HORIZONTAL, GR_PERSPECTIVE_HORIZONTAL), 0.7f);
    EXPECT_NEAR(GrTransformConvertFov(0.7f, 1, GR_PERSPECTIVE_VERTICAL, GR_PERSPECTIVE_HORIZONTAL), 0.7f, 1e-6f);
    // Vertical to horizontal widens by the aspect; and back.
    float h = GrTransformConvertFov(1.0f, 2, GR_PERSPECTIVE_VERTICAL, GR_PERSPECTIVE_HORIZONTAL);
    // The aspect scales the tangent of the half angle, not the angle: 2 * 0.5463 = 1.0926, which
    // makes h about 1.659 and not 2.
    EXPECT_NEAR(std::tan(h / 2), 2 * std::tan(0.5f), 1e-5f);
    EXPECT_NEAR(GrTransformConvertFov(h, 2, GR_PERSPECTIVE_HORIZONTAL, GR_PERSPECTIVE_VERTICAL), 1.0f, 1e-5f);
    float d = GrTransformConvertFov(1.0f, 2, GR_PERSPECTIVE_VERTICAL, GR_PERSPECTIVE_DIAGONAL);
    // The factor is sqrt(2 * 2 + 1). The aspect of 2 is used as it is here, without the cap that
    // GrTransformPerspective applies to diagonal fields.
    EXPECT_NEAR(std::tan(d / 2), std::sqrt(5.0f) * std::tan(0.5f), 1e-5f);
}

TEST(GrProjection, ThePerspective4x4PutsTheNearPlaneAtOneOver1024) {
    GrMatrix p = {{{0.02f, 0, 0, 0}, {0, 0.02f, 0, 0}, {0, 0, 0.01f, 0}}, GR_MATRIX_SCALE};
    float w[16];
    GrTransformPerspectiveTo4x4(&p, w);
    // This entry copies z into w, which causes the perspective divide. With depth 100, z =
    // 100/1024 maps to 0, and z = 100 maps to 100 / 100 = 1. The x scale is 0.02 * 100 = 2 to make
    // up for that divide.
    EXPECT_EQ(w[2 * 4 + 3], 1);
    EXPECT_FLOAT_EQ(w[2 * 4 + 2], K);
    EXPECT_FLOAT_EQ(w[3 * 4 + 2], -(1.0f / 1024) * K * 100);
    EXPECT_FLOAT_EQ(w[0], 2);
    EXPECT_EQ(w[15], 0);
    GrMatrix ortho = p;
    float o[16];
    GrTransformOrthoTo4x4(&ortho, o);
    // Without a divide the stored 1/depth is already right: z from 0 to 100 maps to 0 to 1, and w
    // stays 1.
    EXPECT_EQ(o[2 * 4 + 2], 0.01f);
    EXPECT_EQ(o[15], 1);
}

TEST_F(GrProjectionFixture, UnprojectAndScreenRaysGoBackThroughTheCamera) {
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 200, 1.5f, GR_PERSPECTIVE_VERTICAL);
    MathVec3 near;
    GrTransformUnproject(&near, 0, 0, false);
    EXPECT_NEAR(near.x, 0, 1e-6f);
    EXPECT_NEAR(near.z, 200.0f / 1024, 1e-5f);

    MathVec3 eye = {5, 6, 7}, target = {5, 6, 17}, up = {0, 1, 0};
    // Looks along +z from z = 7, so the far plane at depth 200 lies at world z = 207. The target's
    // distance of 10 sets only the direction.
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    MathVec3 far;
    GrTransformUnproject(&far, 1, 0, true);
    EXPECT_NEAR(far.z, 207, 1e-3f);  // on the far plane
    MathVec2 screen;
    GrTransformProjectPoint(&screen, &far);
    EXPECT_NEAR(screen.x, 1, 1e-5f);
    EXPECT_NEAR(screen.y, 0, 1e-5f);
    MathVec3 ray;
    GrTransformScreenRay(&ray, 0, 0);
    EXPECT_NEAR(ray.z, 1, 5e-3f);  // unit within the approximate 1/sqrt
    // The length of up may be off by less than 0.01: 1.02 is refused and 1.005 accepted. The
    // accepted call has no check of its own, as returning at all is the result wanted.
    MathVec3 bent = {0, 1.02f, 0};
    EXPECT_DEATH(GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &bent), "fabs\\(upMag - 1.0f\\) < 0.01f");
    MathVec3 slightly = {0, 1.005f, 0};
    GrTransformLookAt(GR_TRANSFORM_WORLD, &eye, &target, &slightly);
}

TEST_F(GrProjectionFixture, LookAtAlongZIsTheIdentityRotation) {
    MathVec3 eye = {0, 0, 0}, target = {0, 0, 3}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    const GrMatrix& v = *GrTransformGetCurrent(GR_TRANSFORM_VIEW);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(v.m[i][j], i == j ? 1.0f : 0.0f);
    // The flag tells how the matrix was built, not what it holds: look-at marks a rotation even
    // when the values are those of the identity.
    EXPECT_EQ(v.flags, GR_MATRIX_ROTATION);
}

struct CameraCase {
    glm::vec3 eye, target;
    float fov, aspect, depth;
};
// None of these cameras looks straight along the up vector (0, 1, 0), which would leave look-at
// without a sideways axis.
const CameraCase CAMERA_CASES[] = {
    {{0, 0, 0}, {0, 0, 10}, 1.0f, 1.0f, 100},
    {{3, -2, 5}, {-4, 1, 9}, 0.8f, 1.777778f, 2500},
    {{100, 50, -20}, {90, 40, 10}, 1.3f, 1.25f, 800},
};

// The engine's view and projection, in the 4x4 form the back ends take, are GLM's
// left-handed look-at and zero-to-one perspective with the near plane at depth/1024.
TEST_F(GrProjectionFixture, CameraFormsAgreeWithGlmLeftHanded) {
    for (const CameraCase& c : CAMERA_CASES) {
        SCOPED_TRACE(c.depth);
        IGrTransform::Reset();
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, c.fov, c.depth, c.aspect, GR_PERSPECTIVE_VERTICAL);
        MathVec3 eye = {c.eye.x, c.eye.y, c.eye.z}, target = {c.target.x, c.target.y, c.target.z}, up = {0, 1, 0};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        float view[16], projection[16];
        GrTransformGetViewProj4x4(view, projection);
        glm::mat4 glmView = glm::lookAtLH(c.eye, c.target, glm::vec3(0, 1, 0));
        glm::mat4 glmProjection = glm::perspectiveLH_ZO(c.fov, c.aspect, c.depth / 1024, c.depth);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // GLM indexes by column and the engine's array by row, but the engine multiplies
                // row vectors, so the entries line up without a transpose. The tolerance is
                // relative for entries above 1 and absolute below: an entry of 50 may differ by
                // 5e-4.
                float scale = std::fabs(glmView[i][j]) > 1 ? std::fabs(glmView[i][j]) : 1;
                EXPECT_NEAR(view[i * 4 + j], glmView[i][j], 1e-5f * scale) << i << "," << j;
                scale = std::fabs(glmProjection[i][j]) > 1 ? std::fabs(glmProjection[i][j]) : 1;
                EXPECT_NEAR(projection[i * 4 + j], glmProjection[i][j], 1e-5f * scale) << i << "," << j;
            }
        // Unproject agrees with GLM's for the near-plane point under a screen point.
        MathVec3 ours;
        GrTransformUnproject(&ours, 0.25f, -0.5f, false);
        // GLM wants window coordinates in a 0 to 1 viewport, so each screen value becomes (s + 1)
        // / 2: 0.25 gives 0.625 and -0.5 gives 0.25. Window depth 0 is the near plane.
        glm::vec3 theirs = glm::unProjectZO(glm::vec3(0.625f, 0.25f, 0.0f), glmView, glmProjection,
                                            glm::vec4(0, 0, 1, 1));
        EXPECT_NEAR(ours.x, theirs.x, 1e-3f);
        EXPECT_NEAR(ours.y, theirs.y, 1e-3f);
        EXPECT_NEAR(ours.z, theirs.z, 1e-3f);
    }
}

}  // namespace
