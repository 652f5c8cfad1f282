/*
 * Builds bounds from boxes, points and spheres and checks them against rays, cones, boxes,
 * frustums and occluders. A bound pairs a box (centre and half extents) with a sphere about the
 * same centre. Radii come from an approximate table root, so expected values are computed through
 * the same root and compared exactly where possible. For planes, a positive distance means
 * outside.
 */
#include "Engine/Gr/GrBound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Bounds: construction with the table-driven root, and the frustum, occluder, ray and cone
// tests.

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// MathSqrt works in place, so this wraps it for use in expressions. An exact root would not match:
// the table gives about 3.0104 for 9.
float TableSqrt(float v) {
    MathSqrt(&v);
    return v;
}

GrBound Box(MathVec3 lo, MathVec3 hi) {
    GrBound b;
    GrBoundFromBox(&b, &lo, &hi);
    return b;
}

// A box frustum: |x| <= 10, |y| <= 10, the depth plane at z = 0 facing -z, 100 deep.
const MathPlane FRUSTUM[5] = {
    {1, 0, 0, -10}, {0, 1, 0, -10}, {-1, 0, 0, -10}, {0, -1, 0, -10}, {0, 0, -1, 0},
};

TEST(GrBound, BoxesAndPointsUseTheTableRoot) {
    GrBound b = Box({0, 0, 0}, {2, 4, 4});
    EXPECT_EQ(b.m_center.x, 1);
    EXPECT_EQ(b.m_center.z, 2);
    EXPECT_EQ(b.m_boxExtent.y, 2);
    EXPECT_EQ(b.m_sphereRadius, TableSqrt(9));
    EXPECT_NEAR(b.m_sphereRadius, 3.0104f, 1e-4f);

    const MathVec3 one = {5, 6, 7};
    GrBoundFromPoints(&b, 1, &one, 12);
    EXPECT_EQ(b.m_center.y, 6);
    EXPECT_EQ(b.m_boxExtent.x, 0);
    EXPECT_EQ(b.m_sphereRadius, TableSqrt(0));  // tiny, not 0
    EXPECT_GT(b.m_sphereRadius, 0);

    // Strided points: the sphere sits at the box centre and reaches the farthest point.
    const float points[3][4] = {{0, 0, 0, 99}, {4, 0, 0, 99}, {1, 1, 0, 99}};
    // The stride of 16 skips the 99 after each point. The box runs from (0, 0, 0) to (4, 1, 0),
    // and the farthest points lie 2 and 0.5 from its centre, squared 4.25.
    GrBoundFromPoints(&b, 3, points, 16);
    EXPECT_EQ(b.m_center.x, 2);
    EXPECT_EQ(b.m_center.y, 0.5f);
    EXPECT_EQ(b.m_sphereRadius, TableSqrt(4.25f));
    GrBoundFromPoints(&b, 0, nullptr, 12);
    EXPECT_EQ(b.m_sphereRadius, 0);
}

TEST(GrBound, SpheresGiveTheHalfDiagonalAndABrokenResultClears) {
    const float spheres[2][4] = {{0, 0, 0, 1}, {4, 0, 0, 1}};
    GrBound b;
    // The spheres span -1 to 5 in x and -1 to 1 in y and z, so the half extents are 3, 1, 1 and
    // the radius is the root of 11.
    GrBoundFromSpheres(&b, 2, spheres);
    EXPECT_EQ(b.m_center.x, 2);
    EXPECT_EQ(b.m_boxExtent.x, 3);
    EXPECT_EQ(b.m_sphereRadius, TableSqrt(11));
    const float nan[1][4] = {{0, 0, 0, std::nanf("")}};
    GrBoundFromSpheres(&b, 1, nan);
    EXPECT_EQ(b.m_sphereRadius, 0);
    EXPECT_EQ(b.m_center.x, 0);
    EXPECT_DEATH(GrBoundFromSpheres(&b, 0, spheres), "count");
    const float nanf = std::nanf("");
    MathVec3 lo = {0, 0, 0}, hi = {nanf, nanf, nanf};
    // A NaN box is fatal, unlike the NaN sphere above, which yields a cleared bound.
    EXPECT_DEATH(GrBoundFromBox(&b, &lo, &hi), "m_sphereRadius \\+ TOLERANCE");
}

TEST(GrBound, RaysConesAndBoxes) {
    GrBound b = Box({9, -1, -1}, {11, 1, 1});  // centre (10, 0, 0)
    MathVec3 origin = {0, 0, 0}, x = {1, 0, 0}, back = {-1, 0, 0};
    // The centre lies on the ray, so the entry point is one radius before 10. The radius is
    // squared and rooted again because the table root does not give back exactly the same number.
    EXPECT_FLOAT_EQ(GrBoundRayDistance(&b, &origin, &x), 10 - TableSqrt(b.m_sphereRadius * b.m_sphereRadius));
    EXPECT_EQ(GrBoundRayDistance(&b, &origin, &back), INF);  // wholly behind
    MathVec3 inside = {10, 0, 0.5f};
    EXPECT_EQ(GrBoundRayDistance(&b, &inside, &x), 0);

    MathVec3 y = {0, 1, 0};
    EXPECT_EQ(GrBoundInCone(&b, &origin, &y, 0.5f), 0);  // 10 to the side, reach at t = 0 is r
    EXPECT_EQ(GrBoundInCone(&b, &origin, &x, 0.0f), 1);
    MathVec3 offAxis = {0, 5, 0};
    EXPECT_EQ(GrBoundInCone(&b, &offAxis, &x, 0.4f), 1);  // 10 · 0.4 + 1.73 reaches 5
    // The reach is 10 · 0.3 + 1.73 = 4.73, just short of the 5 to the axis.
    EXPECT_EQ(GrBoundInCone(&b, &offAxis, &x, 0.3f), 0);

    MathVec3 lo = {11, -5, -5}, hi = {20, 5, 5};
    EXPECT_EQ(GrBoundOverlapsBox(&b, &lo, &hi), 0);  // touching is not overlapping
    lo.x = 10.5f;
    EXPECT_EQ(GrBoundOverlapsBox(&b, &lo, &hi), 1);
}

struct CullCase {
    const char* name;
    MathVec3 lo, hi;
    uint32_t visible;
};
// The first plane measures x - 10. For the box just outside, the centre is at 0.6 and the half
// extent is 0.4, leaving 0.2 outside, though the sphere of radius about 7 crosses the plane. For
// the one just inside, 0.45 - 0.55 is negative, so it stays visible.
const CullCase CULL_CASES[] = {
    {"inside", {-1, -1, 10}, {1, 1, 12}, 1},
    {"beyond a side", {12, -1, 10}, {14, 1, 12}, 0},
    {"beyond the opposite side", {-14, -1, 10}, {-12, 1, 12}, 0},
    {"in front of the depth plane", {-1, -1, -5}, {1, 1, -3}, 0},
    {"past the depth range", {-1, -1, 103}, {1, 1, 105}, 0},
    // The sphere straddles x = 10 by more than the smallest extent; the box decides.
    {"box just outside", {10.2f, -5, 0}, {11, 5, 10}, 0},
    {"box just inside", {9.9f, -5, 0}, {11, 5, 10}, 1},
};

TEST(GrBound, FrustumCullingDecidesWithTheSphereAndRefinesWithTheBox) {
    for (const CullCase& c : CULL_CASES) {
        SCOPED_TRACE(c.name);
        GrBound b = Box(c.lo, c.hi);
        // Starts at a value the cull never gives, so the 0 expected for a culled bound must have
        // been written.
        float depth = -1;
        EXPECT_EQ(GrBoundCullFrustum(&b, FRUSTUM, 100, 0, nullptr, &depth), c.visible);
        if (!c.visible) {
            EXPECT_EQ(depth, 0);
            continue;
        }
        float d4 = -b.m_center.z;
        // The factors are 1023/1024 and 1/1024, which map a share of 0 to 1 onto 1/1024 to 1. A
        // visible bound at the far end thus stays above the 0 of a culled one. The comparison is
        // exact, so the order of operations matters.
        EXPECT_EQ(depth, ((100 + d4 - b.m_sphereRadius) * 0.9990234375f) / 100 + 0.0009765625f);
    }
}

TEST(GrBound, DepthIsLargerWhenNearerAndANaNBecomesTheFloor) {
    GrBound near = Box({-1, -1, 1}, {1, 1, 3}), far = Box({-1, -1, 80}, {1, 1, 82});
    float dNear, dFar;
    ASSERT_EQ(GrBoundCullFrustum(&near, FRUSTUM, 100, 0, nullptr, &dNear), 1u);
    ASSERT_EQ(GrBoundCullFrustum(&far, FRUSTUM, 100, 0, nullptr, &dFar), 1u);
    EXPECT_GT(dNear, dFar);
    EXPECT_LE(dNear, 1.0f);
    float d;
    EXPECT_EQ(GrBoundCullFrustum(&near, FRUSTUM, INF, 0, nullptr, &d), 1u);  // inf / inf
    EXPECT_EQ(d, 0.0009765625f);
}

TEST(GrBound, ASphereInsideAnOccluderIsCulled) {
    GrBound b = Box({-1, -1, 10}, {1, 1, 12});
    // An occluder is five planes, and the sphere is hidden when it lies behind all of them by its
    // radius. Here the centre is 3 behind each side and 6 behind the last plane, with a radius of
    // about 1.73. The second occluder covers x from 20 to 30 and misses it.
    const MathPlane around[5] = {{1, 0, 0, -3}, {-1, 0, 0, -3}, {0, 1, 0, -3}, {0, -1, 0, -3}, {0, 0, -1, 5}};
    const MathPlane beside[5] = {{1, 0, 0, -30}, {-1, 0, 0, 20}, {0, 1, 0, -3}, {0, -1, 0, -3}, {0, 0, -1, 5}};
    float depth;
    EXPECT_EQ(GrBoundCullFrustum(&b, FRUSTUM, 100, 1, around, &depth), 0u);
    EXPECT_EQ(GrBoundCullFrustum(&b, FRUSTUM, 100, 1, beside, &depth), 1u);
}

TEST(GrBound, ASphereSmallerThanItsBoxIsFatal) {
    // Written out directly because Box would give a radius that encloses the extents. Here the
    // smallest extent, 1, exceeds the radius of 0.5.
    GrBound b = {{0, 0, 10}, 0.5f, {1, 1, 1}};
    float depth;
    EXPECT_DEATH(GrBoundCullFrustum(&b, FRUSTUM, 100, 0, nullptr, &depth), "minBoxDist <= m_sphereRadius");
}

}  // namespace
