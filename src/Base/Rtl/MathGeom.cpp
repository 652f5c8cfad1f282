// Vectors, intersections, planes, rectangles, smoothing and polygons.
#include "Base/Rtl/Math.h"

#include <cmath>

#include "Base/Rtl/Err.h"

namespace {

float MathDot2(const MathVec2& a, const MathVec2& b) { return a.x * b.x + a.y * b.y; }
float MathDot3(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The smoothing factor shared by both axes of a step: 1 / e^x to third order, x = 2·dt / T.
float MathSmoothFactor(float smoothTime, float dt, float* omega) {
    *omega = 2.0f / smoothTime;
    // With a smoothTime of 0.5 and dt of 0.125, omega is 4 and x is 0.5; the factor is then 1 /
    // 1.6458 = 0.6076, against an exact e^-0.5 of 0.6065.
    float x = *omega * dt;
    return 1.0f / (1.0f + x + 0.5f * x * x + 0.16666667f * x * x * x);
}

// Both results depend on the old value and velocity, so diff and temp are taken before either is
// written. With omega 4, f 0.6076, dt 0.125, value 0, target 10 and velocity 0, diff is -10 and
// temp is -5, giving value 0.886 and velocity 12.15.
void MathSmoothAxis(float omega, float f, float dt, float* value, float target, float* velocity) {
    float diff = *value - target;
    float temp = dt * (*velocity + omega * diff);
    *value = target + f * (diff + temp);
    *velocity = f * (*velocity - omega * temp);
}

}  // namespace

// --- Vectors -----------------------------------------------------------------------------

void MathNormalize2(MathVec2* v) { MathNormalize2Copy(v, v); }
void MathNormalize3(MathVec3* v) { MathNormalize3Copy(v, v); }

void MathNormalize2Copy(MathVec2* dst, const MathVec2* src) {
    // A zero length (zero components, or squares too small for a float) would make NaNs.
    float length = sqrtf(MathDot2(*src, *src));
    if (length == 0.0f) {
        *dst = *src;
        return;
    }
    *dst = {src->x / length, src->y / length};
}

// dst may be src: the braced list is built in full before it is assigned, so no component is read
// after being overwritten.
void MathNormalize3Copy(MathVec3* dst, const MathVec3* src) {
    float length = sqrtf(MathDot3(*src, *src));
    if (length == 0.0f) {
        *dst = *src;
        return;
    }
    *dst = {src->x / length, src->y / length, src->z / length};
}

MathVec3* MathNormalize3Out(MathVec3* out, const MathVec3* v) {
    float scale = MathDot3(*v, *v);
    // Turns the squared length into the scale in place, without a square root or division. For a
    // zero vector the table yields a large finite number, so the products are still 0.
    MathFastRecipSqrt(&scale);
    *out = {v->x * scale, v->y * scale, v->z * scale};
    return out;
}

MathVec3* MathClosestPointOnSegment3(MathVec3* out, const MathVec3* point, const MathVec3* a, const MathVec3* b) {
    MathVec3 d = {b->x - a->x, b->y - a->y, b->z - a->z};
    MathVec3 toPoint = {point->x - a->x, point->y - a->y, point->z - a->z};
    float t = MathDot3(d, toPoint);
    float lengthSq = MathDot3(d, d);
    // t is still multiplied by the squared length, so both ends are decided without dividing, and
    // a segment of length 0 leaves here with t = 0. For a = (0,0,0), b = (4,0,0) and point
    // (1,3,0), t is 4 of 16, so s is 0.25 and the result is (1,0,0).
    if (t <= 0.0f) {
        *out = *a;
    } else if (t >= lengthSq) {
        *out = *b;
    } else {
        float s = t / lengthSq;
        *out = {a->x + d.x * s, a->y + d.y * s, a->z + d.z * s};
    }
    return out;
}

float MathDistSqPointSegment2Param(const MathVec2* point, const MathVec2* a, const MathVec2* b, float* t) {
    MathVec2 d = {b->x - a->x, b->y - a->y};
    MathVec2 toPoint = {point->x - a->x, point->y - a->y};
    float lengthSq = MathDot2(d, d);
    float s = lengthSq == 0.0f ? 0.0f : MathDot2(toPoint, d) / lengthSq;
    // The negated test also turns a NaN into 0. For the segment (0,0)-(4,0) and point (6,3), s is
    // 24 / 16 = 1.5, cut to 1, and the squared distance is 4 + 9 = 13.
    if (!(s > 0.0f)) s = 0.0f;
    else if (s > 1.0f) s = 1.0f;
    *t = s;
    MathVec2 off = {point->x - (a->x + s * d.x), point->y - (a->y + s * d.y)};
    return MathDot2(off, off);
}

float MathDistSqPointSegment2(const MathVec2* point, const MathVec2* a, const MathVec2* b) {
    float t;
    return MathDistSqPointSegment2Param(point, a, b, &t);
}

// --- Intersections -----------------------------------------------------------------------

bool MathIntersectLines2(const MathVec2* p0, const MathVec2* d0, const MathVec2* p1, const MathVec2* d1, float* t0,
                         float* t1) {
    // The cross product of the directions, 0 when they are parallel or one is zero. For p0 =
    // (0,0), d0 = (2,0), p1 = (1,-1), d1 = (0,4) it is 8, giving t0 = 4 / 8 and t1 = 2 / 8, which
    // both name the point (1,0).
    float den = d1->y * d0->x - d1->x * d0->y;
    if (den == 0.0f) return false;
    float dy = p0->y - p1->y;
    float dx = p0->x - p1->x;
    *t0 = (d1->x * dy - d1->y * dx) / den;
    *t1 = (dy * d0->x - dx * d0->y) / den;
    return true;
}

bool MathSegmentsIntersect2(const MathVec2* p0, const MathVec2* d0, const MathVec2* p1, const MathVec2* d1) {
    float den = d1->y * d0->x - d1->x * d0->y;
    float dy = p0->y - p1->y;
    float dx = p0->x - p1->x;
    float num0 = d1->x * dy - d1->y * dx;
    float num1 = dy * d0->x - dx * d0->y;
    // t = num / den lies in [0, 1] when num has den's sign and no larger a magnitude.
    if (den > 0.0f) return num0 >= 0.0f && num0 <= den && num1 >= 0.0f && num1 <= den;
    // A negative den reverses the comparisons: num0 = -4 with den = -8 stands for t0 = 0.5.
    // Touching at an end point counts as meeting.
    if (den < 0.0f) return num0 <= 0.0f && num0 >= den && num1 <= 0.0f && num1 >= den;
    return false;
}

bool MathIntersectLineCircle(const MathCircle* circle, const MathVec2* start, const MathVec2* delta, float* t0,
                             float* t1) {
    MathVec2 f = {start->x - circle->x, start->y - circle->y};
    float a = MathDot2(*delta, *delta);
    // A zero delta has no direction and would divide by 0 below; it reports no meeting even when
    // start lies inside the circle.
    if (a == 0.0f) return false;
    // b carries the opposite sign of the usual linear term, so the roots are (b ± sqrt(disc)) /
    // 2a. For a unit circle at the origin, start (-2,0) and delta (4,0): a = 16, b = 16, c = 3,
    // disc = 64, so t0 = 0.25 and t1 = 0.75.
    float b = -2.0f * MathDot2(*delta, f);
    float c = MathDot2(f, f) - circle->radius * circle->radius;
    float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return false;
    float twoA = 2.0f * a;
    float mid = b / twoA;
    float half = sqrtf(disc) / twoA;
    *t0 = mid - half;
    *t1 = mid + half;
    return true;
}

bool MathIntersectRayCircle(const MathCircle* circle, const MathVec2* start, const MathVec2* delta, float* t0,
                            float* t1) {
    if (!MathIntersectLineCircle(circle, start, delta, t0, t1)) return false;
    if (*t0 >= 0.0f && *t0 <= 1.0f) return true;
    if (*t1 >= 0.0f && *t1 <= 1.0f) return true;
    return *t0 < 0.0f && *t1 > 1.0f;  // the whole segment lies inside
}

MathPlane* MathPlaneFromPoints(MathPlane* out, const MathVec3* a, const MathVec3* b, const MathVec3* c) {
    MathVec3 cb, ab, n;
    // Each subtraction returns its own output pointer, which feeds the cross product. Swapping a
    // and c turns the plane to face the other way.
    Vec3Cross(&n, MathVec3Sub(&cb, c, b), MathVec3Sub(&ab, a, b));
    float length = sqrtf(MathDot3(n, n));
    if (length == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    // The normal must have unit length before d is derived from it, or the two would be on
    // different scales.
    n = {n.x / length, n.y / length, n.z / length};
    *out = {n.x, n.y, n.z, -MathDot3(n, *a)};
    return out;
}

// --- Small routines ----------------------------------------------------------------------

float MathMax(const float& a, const float& b) { return b < a ? a : b; }
float MathMin(const float& a, const float& b) { return b > a ? a : b; }

MathVec2* MathVec2Mul(MathVec2* out, const MathVec2* a, const MathVec2* b) {
    *out = {a->x * b->x, a->y * b->y};
    return out;
}

MathVec3* MathVec3Sub(MathVec3* out, const MathVec3* a, const MathVec3* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
    return out;
}

// All six inputs are read before out is written, so out may be a or b.
MathVec3* Vec3Cross(MathVec3* out, const MathVec3* a, const MathVec3* b) {
    *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    return out;
}

// Zero width or height is valid, and so is a NaN coordinate, since its comparisons are false.
bool MathRectIsValid(const MathRect* rect) { return !(rect->x1 < rect->x0 || rect->y1 < rect->y0); }

MathVec2* MathRectGetSize(MathVec2* out, const MathRect* rect) {
    ASSERT(MathRectIsValid(rect));
    *out = {rect->x1 - rect->x0, rect->y1 - rect->y0};
    return out;
}

void MathSmoothDamp(MathSmoothState* state, float dt) {
    float omega;
    float f = MathSmoothFactor(state->smoothTime, dt, &omega);
    MathSmoothAxis(omega, f, dt, &state->value, state->target, &state->velocity);
}

// Both axes share one smoothTime and dt, so the factor is computed once and each axis then moves
// independently.
void MathSmoothDamp2d(MathSmoothState2d* state, float dt) {
    float omega;
    float f = MathSmoothFactor(state->smoothTime, dt, &omega);
    MathSmoothAxis(omega, f, dt, &state->value.x, state->target.x, &state->velocity.x);
    MathSmoothAxis(omega, f, dt, &state->value.y, state->target.y, &state->velocity.y);
}

// --- Polygons ----------------------------------------------------------------------------

bool MathPointInPolygon2(const MathVec2* point, const MathVec2* points, uint32_t count) {
    int32_t winding = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const MathVec2& a = points[i];
        // The last point joins back to the first. A single point forms an edge to itself, which
        // matches neither range below.
        const MathVec2& b = points[i + 1 < count ? i + 1 : 0];
        float cross = (b.x - a.x) * (point->y - a.y) - (point->x - a.x) * (b.y - a.y);
        // The cross product counts after truncation to an integer, so only magnitudes of 1
        // and more have a sign; comparing keeps huge values from overflowing the integer.
        if (a.y <= point->y && point->y < b.y) {
            // Each range includes its lower end only, so a vertex shared by two rising edges
            // counts once and horizontal edges never count. In the square (0,0), (10,0), (10,10),
            // (0,10), point (5,5) has cross 50 on the right edge, which adds 1; the left edge also
            // gives 50, which is not negative, so winding ends at 1.
            if (cross >= 1.0f) ++winding;
        } else if (b.y <= point->y && point->y < a.y) {
            if (cross <= -1.0f) --winding;
        }
    }
    return winding != 0;
}

void MathPolygonCentre(const MathVec2* points, uint32_t count, MathVec2* centre, float* radiusSq) {
    *centre = {0.0f, 0.0f};
    *radiusSq = 0.0f;
    // The outputs are already zeroed, so an empty polygon returns before the division by count.
    if (!count) return;
    MathVec2 sum = {0.0f, 0.0f};
    for (uint32_t i = 0; i < count; ++i) sum = {sum.x + points[i].x, sum.y + points[i].y};
    *centre = {sum.x / (float)count, sum.y / (float)count};
    // A second pass is needed because distances are measured from the finished mean. Corners
    // (0,0), (4,0), (4,2), (0,2) give centre (2,1) and radiusSq 5.
    for (uint32_t i = 0; i < count; ++i) {
        MathVec2 off = {points[i].x - centre->x, points[i].y - centre->y};
        float distSq = MathDot2(off, off);
        if (distSq > *radiusSq) *radiusSq = distSq;
    }
}
