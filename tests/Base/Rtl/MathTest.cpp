/*
 * Exercises float rounding and conversion, bit positions, table-based approximations, vector and
 * segment geometry, smoothing and polygon tests. Many tests run a table of hand-worked cases and
 * use SCOPED_TRACE to name the row that failed. Results that floats hold exactly are compared with
 * EXPECT_EQ, others with a tolerance. The routines get their inputs and outputs from the caller;
 * only smoothing carries a state from step to step, in a struct the test owns.
 */
#include "Base/Rtl/Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct RoundCase {
    float val;
    int32_t round, floor, ceil;
};
// Halves go away from zero: -2.5 rounds to -3, while its floor is -3 and its ceiling -2. For
// 0.49999997f, adding 0.5 in float arithmetic already gives 1.0, so a plain floor(val + 0.5) would
// fail that row.
constexpr RoundCase ROUND_CASES[] = {
    {2.5f, 3, 2, 3},      {-2.5f, -3, -3, -2}, {0.5f, 1, 0, 1},  {-0.5f, -1, -1, 0},     {1.49f, 1, 1, 2},
    {-1.49f, -1, -2, -1}, {7.0f, 7, 7, 7},     {-0.0f, 0, 0, 0}, {0.49999997f, 0, 0, 1},  // the largest float below 0.5
                                                                                          // must not round up
};

TEST(Math, RoundsHalvesAwayFromZeroAndFloorsAndCeils) {
    for (const RoundCase& c : ROUND_CASES) {
        SCOPED_TRACE(c.val);
        EXPECT_EQ(MathRoundToInt(c.val), c.round);
        EXPECT_EQ(MathFloorToInt(c.val), c.floor);
        EXPECT_EQ(MathCeilToInt(c.val), c.ceil);
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign of a zero result is not checked
        // here.
        EXPECT_EQ(MathRound(c.val), (float)c.round);
        EXPECT_EQ(MathFloor(c.val), (float)c.floor);
        EXPECT_EQ(MathCeil(c.val), (float)c.ceil);
    }
}

TEST(Math, SignedConversionsOutOfRangeGiveTheIndefiniteValue) {
    // INT32_MIN stands for any input that does not fit, NaN included. It is also the correct
    // result for -2147483648.0f, so a caller cannot tell the two apart by the result.
    EXPECT_EQ(MathRoundToInt(3e9f), INT32_MIN);
    EXPECT_EQ(MathFloorToInt(-3e9f), INT32_MIN);
    EXPECT_EQ(MathCeilToInt(NAN), INT32_MIN);
    EXPECT_EQ(MathFloorToInt(-2147483648.0f), INT32_MIN);
    // Floats just below 2^31 are 128 apart, hence 2147483648 - 128 = 2147483520.
    EXPECT_EQ(MathFloorToInt(2147483520.0f), 2147483520);  // the largest float below 2^31
}

TEST(Math, UnsignedConversionsAcceptTheirLowestValues) {
    // Accepted although halves go away from zero elsewhere: the result is 0 and not -1.
    EXPECT_EQ(MathRoundToUnsigned(-0.5f), 0u);
    EXPECT_EQ(MathRoundToUnsigned(2.5f), 3u);
    EXPECT_EQ(MathFloorToUnsigned(0.0f), 0u);
    EXPECT_EQ(MathFloorToUnsigned(3.9f), 3u);
    EXPECT_EQ(MathCeilToUnsigned(-0.9f), 0u);
    EXPECT_EQ(MathCeilToUnsigned(3.1f), 4u);
    // Above INT32_MAX, so the conversion cannot go through a signed 32-bit integer.
    EXPECT_EQ(MathFloorToUnsigned(3e9f), 3000000000u);
    // Too large for 32 bits: the result stays at the maximum and does not wrap.
    EXPECT_EQ(MathFloorToUnsigned(1e10f), UINT32_MAX);
}

TEST(MathDeathTest, UnsignedConversionsRejectNegatives) {
    // Each conversion has its own lower limit, the point down to which the result is still 0: -0.5
    // for rounding, 0 for floor, and anything above -1 for ceiling.
    EXPECT_DEATH(MathRoundToUnsigned(-0.6f), "Assertion: val >= -0.5f\n");
    EXPECT_DEATH(MathFloorToUnsigned(-0.1f), "Assertion: val >= 0\n");
    EXPECT_DEATH(MathCeilToUnsigned(-1.0f), "Assertion: val > -1\n");
    // NaN fails every ordered comparison, so the range check catches it with no test of its own.
    EXPECT_DEATH(MathFloorToUnsigned(NAN), "Assertion: val >= 0\n");
}

TEST(Math, BitPositions) {
    struct BitCase {
        uint32_t value, high, low;
    };
    // Zero has no set bit and gives 0 for the highest and 31 for the lowest, so callers have to
    // rule it out themselves. In 0x00F0F000 the upper group covers bits 20 to 23 and the lower one
    // bits 12 to 15, giving 23 and 12.
    const BitCase cases[] = {
        {0, 0, 31}, {1, 0, 0}, {8, 3, 3}, {0x80000000u, 31, 31}, {0x00F0F000u, 23, 12}, {0xFFFFFFFFu, 31, 0},
    };
    for (const BitCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MathHighBitPos(c.value), c.high);
        EXPECT_EQ(MathLowBitPos(c.value), c.low);
    }
    // Zero counts as a power of two here; a caller that needs a nonzero value has to check for it.
    EXPECT_TRUE(MathIsPow2(0));
    EXPECT_TRUE(MathIsPow2(64));
    EXPECT_FALSE(MathIsPow2(96));
}

// --- Approximations ----------------------------------------------------------------------

float Apply(void (*op)(float*), float v) {
    // The approximations overwrite their argument. Working on the by-value copy leaves the
    // caller's number intact for the error formulas.
    op(&v);
    return v;
}

TEST(Math, ApproximationsHitTheNamedValues) {
    // 2.0 lies at the low end of its bucket, and the table answers for the middle: 0.5 / (1 +
    // 0.5/256) is about 0.499.
    EXPECT_NEAR(Apply(MathFastRecip, 2.0f), 0.499f, 0.0005f);
    EXPECT_NEAR(Apply(MathFastRecip, -2.0f), -0.499f, 0.0005f);  // keeps the sign
    EXPECT_NEAR(Apply(MathSqrt, 4.0f), 2.0f, 0.008f);
    EXPECT_NEAR(Apply(MathFastRecipSqrt, 4.0f), 0.5f, 0.002f);
}

// Every table bucket, at both ends and the middle, under exponents of both parities: a
// fault in either half of a square-root table or in an exponent formula shows as an error
// far above 0.4 %.
TEST(Math, ApproximationsStayWithinTheirErrorEverywhere) {
    double worst[3] = {0, 0, 0};
    // A square root halves the exponent, and an odd one leaves a factor of √2 over, so both
    // parities have to be covered, on either side of zero.
    for (int exponent : {-100, -37, -2, -1, 0, 1, 2, 37, 100}) {
        for (uint32_t bucket = 0; bucket < 256; ++bucket) {
            for (float inBucket : {0.0f, 0.5f, 0.999f}) {
                // Bucket 128 at 0.5 with exponent 1 gives (1 + 128.5/256) · 2 = 3.00390625. The
                // position 0.999 stays just inside the bucket.
                float v = ldexpf(1.0f + ((float)bucket + inBucket) / 256.0f, exponent);
                double exactSqrt = std::sqrt((double)v);
                // These are relative errors, so one bound fits all exponents. They are computed in
                // double to keep the check's own rounding out of the result.
                double errors[3] = {
                    std::fabs(Apply(MathFastRecip, v) * (double)v - 1.0),
                    std::fabs(Apply(MathFastRecipSqrt, v) * exactSqrt - 1.0),
                    std::fabs(Apply(MathSqrt, v) / exactSqrt - 1.0),
                };
                for (int i = 0; i < 3; ++i) worst[i] = std::max(worst[i], errors[i]);
            }
        }
    }
    // A bucket is 1/256 wide, about 0.0039. A value taken at its middle is off by at most about
    // half of that, 0.00195, which fits under 0.0021.
    EXPECT_LT(worst[0], 0.0021);  // the reciprocal table holds bucket middles: half the error
    EXPECT_LT(worst[1], 0.004);
    EXPECT_LT(worst[2], 0.004);
}

// --- Vectors -----------------------------------------------------------------------------

TEST(Math, NormalizeKeepsZeroVectors) {
    MathVec3 v = {3, 0, 4};
    MathNormalize3(&v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);

    // Dividing by a length of 0 would give NaN, which compares unequal to 0 and would fail the
    // checks below.
    MathVec3 zero = {0, 0, 0};
    MathNormalize3(&zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);

    // Starts nonzero so that a routine that skipped the write for a zero input would be noticed.
    MathVec2 dst = {5, 5};
    const MathVec2 zero2 = {0, 0};
    MathNormalize2Copy(&dst, &zero2);
    EXPECT_EQ(dst.x, 0.0f);
    EXPECT_EQ(dst.y, 0.0f);

    MathVec2 negZero = {-0.0f, -0.0f};  // no NaNs either
    MathNormalize2(&negZero);
    EXPECT_EQ(negZero.x, 0.0f);

    const MathVec2 v2 = {0, -2};
    MathNormalize2Copy(&dst, &v2);
    EXPECT_EQ(dst.x, 0.0f);
    EXPECT_EQ(dst.y, -1.0f);

    MathVec3 out;
    const MathVec3 w = {0, 2, 0};
    MathNormalize3Out(&out, &w);
    // This variant is held only to 0.004, the bound of the approximate square roots, while
    // MathNormalize3 above has to match to float precision.
    EXPECT_NEAR(out.y, 1.0f, 0.004f);
}

TEST(Math, ClosestPointOnSegmentClampsToTheEnds) {
    const MathVec3 a = {0, 0, 0}, b = {10, 0, 0};
    struct ClosestCase {
        MathVec3 point;
        float wantX;
    };
    // The projections fall at 1.5, -0.4 and 0.4 of the segment's length. The first two are clamped
    // to 1 and 0, giving x = 10 and x = 0; the third stays at x = 4.
    const ClosestCase cases[] = {{{15, 3, 0}, 10}, {{-4, 1, 1}, 0}, {{4, 5, -2}, 4}};
    for (const ClosestCase& c : cases) {
        SCOPED_TRACE(c.wantX);
        MathVec3 out;
        EXPECT_EQ(MathClosestPointOnSegment3(&out, &c.point, &a, &b), &out);
        EXPECT_FLOAT_EQ(out.x, c.wantX);
        EXPECT_EQ(out.y, 0.0f);
        EXPECT_EQ(out.z, 0.0f);
    }
}

TEST(Math, DistanceToSegmentClampsItsParameter) {
    const MathVec2 a = {0, 0}, b = {4, 0};
    struct DistCase {
        MathVec2 point;
        float distSq, t;
    };
    // (2, 3) projects to the middle, so only the height counts: 3² = 9. (-3, 4) is clamped to the
    // start and (7, 4) to the end, each 3 across and 4 up: 9 + 16 = 25.
    const DistCase cases[] = {{{2, 3}, 9, 0.5f}, {{-3, 4}, 25, 0}, {{7, 4}, 25, 1}};
    for (const DistCase& c : cases) {
        SCOPED_TRACE(c.distSq);
        float t = -1;
        EXPECT_FLOAT_EQ(MathDistSqPointSegment2Param(&c.point, &a, &b, &t), c.distSq);
        EXPECT_FLOAT_EQ(t, c.t);
        EXPECT_FLOAT_EQ(MathDistSqPointSegment2(&c.point, &a, &b), c.distSq);
    }
    const MathVec2 point = {3, 4};
    float t = -1;
    // Both ends are equal, so the squared length is 0 and cannot be divided by. The parameter is 0
    // and the distance is measured to `a`: 9 + 16 = 25.
    EXPECT_FLOAT_EQ(MathDistSqPointSegment2Param(&point, &a, &a, &t), 25.0f);  // a point segment
    EXPECT_EQ(t, 0.0f);
}

TEST(Math, LineIntersectionSolvesBothParameters) {
    const MathVec2 p0 = {0, 0}, d0 = {4, 4}, p1 = {0, 4}, d1 = {2, -2};
    float t0 = 0, t1 = 0;
    ASSERT_TRUE(MathIntersectLines2(&p0, &d0, &p1, &d1, &t0, &t1));
    // (0, 0) + 0.5 · (4, 4) and (0, 4) + 1 · (2, -2) are the same point.
    EXPECT_FLOAT_EQ(t0, 0.5f);  // both reach (2, 2)
    EXPECT_FLOAT_EQ(t1, 1.0f);

    const MathVec2 parallel = {-8, -8};
    // With no solution the outputs must stay as they were; 42 shows any write.
    t0 = t1 = 42;
    EXPECT_FALSE(MathIntersectLines2(&p0, &d0, &p1, &parallel, &t0, &t1));
    EXPECT_EQ(t0, 42.0f);
    EXPECT_EQ(t1, 42.0f);
}

TEST(Math, SegmentsIntersectOnlyWithinBothSegments) {
    struct SegCase {
        const char* what;
        MathVec2 p0, d0, p1, d1;
        bool meet;
    };
    // Each segment is a start and a delta, not two end points. "Touching" meets at t0 = 1 and t1 =
    // 0.5, so the ends belong to the segment. "Short of the other" would need t0 = 2, and "beyond
    // the other's end" t1 = 2. The parallel pair shares its start point and still counts as not
    // meeting.
    const SegCase cases[] = {
        {"crossing", {0, 4}, {4, -4}, {0, 0}, {4, 4}, true},
        {"crossing, other direction", {4, 4}, {-4, -4}, {4, 0}, {-4, 4}, true},
        {"touching at an end", {0, 0}, {2, 0}, {2, -1}, {0, 2}, true},
        {"short of the other", {0, 0}, {1, 1}, {0, 4}, {4, -4}, false},
        {"beyond the other's end", {0, 0}, {4, 4}, {0, 4}, {1, -1}, false},
        {"parallel", {0, 0}, {4, 0}, {0, 0}, {-4, 0}, false},
    };
    for (const SegCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MathSegmentsIntersect2(&c.p0, &c.d0, &c.p1, &c.d1), c.meet);
    }
}

TEST(Math, CircleIntersections) {
    const MathCircle circle = {0, 0, 2};
    struct CircleCase {
        const char* what;
        MathVec2 start, delta;
        bool line, ray;
        float t0, t1;
    };
    // The parameters are in units of delta: from x = -4 with delta 8 the circle is entered at -2,
    // t = 0.25, and left at 2, t = 0.75. The line test accepts any t. The ray test also needs the
    // span from t0 to t1 to overlap 0 to 1, so -1 to 3 passes, while 2 to 3 and -1.5 to -0.5 do
    // not.
    const CircleCase cases[] = {
        {"through", {-4, 0}, {8, 0}, true, true, 0.25f, 0.75f},
        {"wholly inside", {-1, 0}, {1, 0}, true, true, -1.0f, 3.0f},
        {"short of it", {-10, 0}, {4, 0}, true, false, 2.0f, 3.0f},
        {"beyond it", {4, 0}, {4, 0}, true, false, -1.5f, -0.5f},
        {"leaving it", {1, 0}, {4, 0}, true, true, -0.75f, 0.25f},
        {"missing", {-4, 3}, {8, 0}, false, false, 0, 0},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.what);
        float t0 = 99, t1 = 99;
        EXPECT_EQ(MathIntersectLineCircle(&circle, &c.start, &c.delta, &t0, &t1), c.line);
        if (c.line) {
            EXPECT_FLOAT_EQ(t0, c.t0);
            EXPECT_FLOAT_EQ(t1, c.t1);
        }
        EXPECT_EQ(MathIntersectRayCircle(&circle, &c.start, &c.delta, &t0, &t1), c.ray);
    }
    // A zero delta has no direction, so the result is false even though the start lies inside the
    // circle.
    const MathVec2 start = {0, 0}, none = {0, 0};
    float t0, t1;
    EXPECT_FALSE(MathIntersectLineCircle(&circle, &start, &none, &t0, &t1));
}

TEST(Math, PlaneThroughThreePoints) {
    const MathVec3 a = {0, 0, 5}, b = {1, 0, 5}, c = {1, 1, 5};
    MathPlane plane;
    MathPlaneFromPoints(&plane, &a, &b, &c);
    // (c - b) × (a - b) = (0, 1, 0) × (-1, 0, 0) = (0, 0, 1).
    EXPECT_FLOAT_EQ(plane.nx, 0.0f);
    EXPECT_FLOAT_EQ(plane.ny, 0.0f);
    EXPECT_FLOAT_EQ(plane.nz, 1.0f);
    // The plane is n · p + d = 0, so d = -(0, 0, 1) · (0, 0, 5) = -5.
    EXPECT_FLOAT_EQ(plane.d, -5.0f);

    const MathVec3 d = {2, 0, 5};
    // Points on one line give no normal. The plane comes out as zeros, not as NaN, and a caller
    // can test for that.
    MathPlaneFromPoints(&plane, &a, &b, &d);  // collinear
    EXPECT_EQ(plane.nx, 0.0f);
    EXPECT_EQ(plane.nz, 0.0f);
    EXPECT_EQ(plane.d, 0.0f);
}

TEST(Math, SmallRoutines) {
    float one = 1, two = 2, nan = NAN;
    EXPECT_EQ(MathMax(one, two), 2.0f);
    EXPECT_EQ(MathMin(one, two), 1.0f);
    EXPECT_TRUE(std::isnan(MathMax(one, nan)));  // NaN compares false: b
    // The second argument wins whenever the comparison is false, so swapping the arguments changes
    // the result when one is NaN.
    EXPECT_EQ(MathMin(nan, two), 2.0f);

    MathVec3 a = {1, 2, 3};
    const MathVec3 b = {4, 5, 6};
    MathVec3 cross;
    Vec3Cross(&cross, &a, &b);
    EXPECT_EQ(cross.x, -3.0f);
    EXPECT_EQ(cross.y, 6.0f);
    EXPECT_EQ(cross.z, -3.0f);
    // All components of `a` have to be read before the first is written; otherwise y and z would
    // be computed from the new x.
    Vec3Cross(&a, &a, &b);  // output over an input
    EXPECT_EQ(a.x, -3.0f);
    EXPECT_EQ(a.y, 6.0f);
    EXPECT_EQ(a.z, -3.0f);

    const MathRect rect = {1, 2, 4, 8};
    MathVec2 size;
    MathRectGetSize(&size, &rect);
    EXPECT_EQ(size.x, 3.0f);
    EXPECT_EQ(size.y, 6.0f);
    // The order is low x, low y, high x, high y. Here 4 exceeds 1, so the size would be negative.
    const MathRect flipped = {4, 2, 1, 8};
    EXPECT_DEATH(MathRectGetSize(&size, &flipped), "Assertion: MathRectIsValid\\(rect\\)\n");
}

TEST(Math, SmoothDampSettlesOnTheTargetWithoutOvershoot) {
    // The fields are smoothing time, value, target and velocity. The divisor 1.490667 is 1 + x +
    // x²/2 + x³/6 at x = 0.4, and the first step lands near 0.608.
    MathSmoothState state = {0.5f, 0.0f, 10.0f, 0.0f};
    MathSmoothDamp(&state, 0.1f);
    // w = 4, x = 0.4, f = 1 / 1.490667, temp = 0.1 · (0 + 4 · -10) = -4.
    EXPECT_NEAR(state.value, 10.0f + (-10.0f - 4.0f) / 1.4906667f, 1e-5f);
    EXPECT_NEAR(state.velocity, 16.0f / 1.4906667f, 1e-5f);
    float last = state.value;
    for (int i = 0; i < 100; ++i) {
        MathSmoothDamp(&state, 0.1f);
        // The value may only rise and never pass the target. The hundred steps cover 10 time
        // units, twenty times the smoothing time.
        EXPECT_GE(state.value, last);
        EXPECT_LE(state.value, 10.0f);
        last = state.value;
    }
    EXPECT_NEAR(state.value, 10.0f, 1e-3f);

    // The y axis starts on its target at rest and has to stay there exactly, while x repeats the
    // one-dimensional case.
    MathSmoothState2d state2 = {0.5f, {0, 10}, {10, 10}, {0, 0}};
    MathSmoothDamp2d(&state2, 0.1f);
    MathSmoothState axis = {0.5f, 0.0f, 10.0f, 0.0f};
    MathSmoothDamp(&axis, 0.1f);
    EXPECT_EQ(state2.value.x, axis.value);  // each axis as the 1-D step
    EXPECT_EQ(state2.velocity.x, axis.velocity);
    EXPECT_EQ(state2.value.y, 10.0f);
    EXPECT_EQ(state2.velocity.y, 0.0f);
}

// --- Polygons ----------------------------------------------------------------------------

TEST(Math, PointInPolygonCountsWinding) {
    const MathVec2 square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const MathVec2 squareCw[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // Twice around the same square: winding 2, still inside.
    const MathVec2 twice[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct PolyCase {
        const char* what;
        const MathVec2* points;
        uint32_t count;
        MathVec2 point;
        bool inside;
    };
    // Any nonzero winding counts as inside, so direction and repetition do not matter. For (9.95,
    // 5) the edge from (10, 0) to (10, 10) gives 10 · 0.05 = 0.5, which is below 1, so a point
    // this close to the edge reads as outside.
    const PolyCase cases[] = {
        {"inside", square, 4, {5, 5}, true},
        {"outside", square, 4, {15, 5}, false},
        {"inside, clockwise", squareCw, 4, {5, 5}, true},
        {"walked twice", twice, 8, {5, 5}, true},
        {"under a cross product of 1", square, 4, {9.95f, 5}, false},
        {"no points", square, 0, {5, 5}, false},
        {"huge coordinates", square, 4, {5, 5e9f}, false},
    };
    for (const PolyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MathPointInPolygon2(&c.point, c.points, c.count), c.inside);
    }
    const MathVec2 huge[] = {{-1e9f, -1e9f}, {1e9f, -1e9f}, {1e9f, 1e9f}, {-1e9f, 1e9f}};
    const MathVec2 origin = {0, 0};
    EXPECT_TRUE(MathPointInPolygon2(&origin, huge, 4));  // cross products far past 2^31
}

TEST(Math, PolygonCentreAndRadius) {
    const MathVec2 points[] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    MathVec2 centre;
    float radiusSq;
    MathPolygonCentre(points, 4, &centre, &radiusSq);
    EXPECT_EQ(centre.x, 2.0f);
    EXPECT_EQ(centre.y, 1.0f);
    // From the centre (2, 1) each corner is 2 across and 1 up: 4 + 1 = 5. The radius is returned
    // squared.
    EXPECT_EQ(radiusSq, 5.0f);
    // With no points there is nothing to divide by; the centre and the radius are set to 0.
    MathPolygonCentre(points, 0, &centre, &radiusSq);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(radiusSq, 0.0f);
}

}  // namespace
