/*
 * Builds bounds from a box, a point set or spheres, and answers overlap, cone, ray and frustum
 * queries about them. The constructors find the box first, take its midpoint as the centre, and
 * measure the sphere from that centre, so both shapes share it. The queries rely on that: cone and
 * ray tests use the sphere alone, the box test uses the box alone, and frustum culling uses the
 * sphere first and the box only for planes it could still decide. Nothing is kept between calls.
 */
#include "Engine/Gr/GrBound.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Base/Rtl/Err.h"

namespace {

constexpr float TOLERANCE = 1.0f;

float TableSqrt(float v) {
    MathSqrt(&v);
    return v;
}

// One covered extent is enough: radius 0.5 with extents (5, 1, 5) passes because 0.5 + 1 >= 1. A
// NaN radius fails all three comparisons, which is how bad input gets caught.
bool RadiusCoversAnExtent(const GrBound* b) {
    return b->m_sphereRadius + TOLERANCE >= b->m_boxExtent.x || b->m_sphereRadius + TOLERANCE >= b->m_boxExtent.y ||
           b->m_sphereRadius + TOLERANCE >= b->m_boxExtent.z;
}

void AssertRule(const GrBound* b) {
    ASSERT_TEXT(RadiusCoversAnExtent(b), "(m_sphereRadius + TOLERANCE >= m_boxExtent.x) || (m_sphereRadius + "
                                         "TOLERANCE >= m_boxExtent.y) || (m_sphereRadius + TOLERANCE >= "
                                         "m_boxExtent.z)");
}

float Dot(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float PlaneAt(const MathPlane& p, const MathVec3& c) { return p.nx * c.x + p.ny * c.y + p.nz * c.z + p.d; }

// v = centre - apex split into the part t along axis (0 when behind) and the rest w.
void Split(const GrBound* b, const MathVec3* apex, const MathVec3* axis, float* t, MathVec3* w) {
    MathVec3 v = {b->m_center.x - apex->x, b->m_center.y - apex->y, b->m_center.z - apex->z};
    *t = Dot(v, *axis);
    // Past the apex the distance is measured across the axis; behind it, to the apex itself. The
    // axis must have unit length, or t would be scaled and w would not be perpendicular.
    if (*t > 0) {
        *w = {v.x - *t * axis->x, v.y - *t * axis->y, v.z - *t * axis->z};
    } else {
        *t = 0;
        *w = v;
    }
}

}  // namespace

void GrBoundClear(GrBound* bound) { *bound = GrBound{}; }

void GrBoundFromBox(GrBound* bound, const MathVec3* min, const MathVec3* max) {
    bound->m_center = {(min->x + max->x) / 2, (min->y + max->y) / 2, (min->z + max->z) / 2};
    bound->m_boxExtent = {(max->x - min->x) / 2, (max->y - min->y) / 2, (max->z - min->z) / 2};
    // The length of the half diagonal: a box from (0, 0, 0) to (6, 8, 0) has extents (3, 4, 0) and
    // a radius of about 5.
    bound->m_sphereRadius = TableSqrt(Dot(bound->m_boxExtent, bound->m_boxExtent));
    AssertRule(bound);
}

void GrBoundFromPoints(GrBound* bound, uint32_t count, const void* points, uint32_t stride) {
    if (!count) {
        GrBoundClear(bound);
        return;
    }
    // Copying the bytes lets a point sit at any alignment, and the size_t product keeps large
    // offsets from wrapping at 32 bits.
    auto at = [&](uint32_t i) {
        MathVec3 p;
        memcpy(&p, (const uint8_t*)points + (size_t)i * stride, sizeof(p));
        return p;
    };
    MathVec3 lo = at(0), hi = lo;
    for (uint32_t i = 1; i < count; ++i) {
        MathVec3 p = at(i);
        lo = {MathMin(lo.x, p.x), MathMin(lo.y, p.y), MathMin(lo.z, p.z)};
        hi = {MathMax(hi.x, p.x), MathMax(hi.y, p.y), MathMax(hi.z, p.z)};
    }
    MathVec3 c = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    bound->m_center = c;
    bound->m_boxExtent = {hi.x - c.x, hi.y - c.y, hi.z - c.z};
    // Squared distances are compared, so one root at the end suffices. The sphere can be tighter
    // than the box corners: points (0,1,0), (4,1,0), (2,0,0) and (2,2,0) give a radius of 2, while
    // a corner lies about 2.24 away.
    float far = 0;
    for (uint32_t i = 0; i < count; ++i) {
        MathVec3 p = at(i);
        MathVec3 d = {p.x - c.x, p.y - c.y, p.z - c.z};
        far = MathMax(far, Dot(d, d));
    }
    bound->m_sphereRadius = TableSqrt(far);
    AssertRule(bound);
}

void GrBoundFromSpheres(GrBound* bound, uint32_t count, const float (*spheres)[4]) {
    ASSERT(count);
    MathVec3 lo = {spheres[0][0] - spheres[0][3], spheres[0][1] - spheres[0][3], spheres[0][2] - spheres[0][3]};
    MathVec3 hi = {spheres[0][0] + spheres[0][3], spheres[0][1] + spheres[0][3], spheres[0][2] + spheres[0][3]};
    for (uint32_t i = 1; i < count; ++i) {
        const float* s = spheres[i];
        lo = {MathMin(lo.x, s[0] - s[3]), MathMin(lo.y, s[1] - s[3]), MathMin(lo.z, s[2] - s[3])};
        hi = {MathMax(hi.x, s[0] + s[3]), MathMax(hi.y, s[1] + s[3]), MathMax(hi.z, s[2] + s[3])};
    }
    MathVec3 c = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    bound->m_center = c;
    bound->m_boxExtent = {hi.x - c.x, hi.y - c.y, hi.z - c.z};
    // This sphere encloses the box, not just the input spheres: a single sphere of radius 1 yields
    // a radius of about 1.73.
    bound->m_sphereRadius = TableSqrt(Dot(bound->m_boxExtent, bound->m_boxExtent));
    if (!RadiusCoversAnExtent(bound)) GrBoundClear(bound);
}

float GrBoundPlaneDistance(const GrBound* bound, const MathPlane* plane) { return PlaneAt(*plane, bound->m_center); }

uint32_t GrBoundOverlapsBox(const GrBound* bound, const MathVec3* min, const MathVec3* max) {
    const float c[3] = {bound->m_center.x, bound->m_center.y, bound->m_center.z};
    const float e[3] = {bound->m_boxExtent.x, bound->m_boxExtent.y, bound->m_boxExtent.z};
    const float lo[3] = {min->x, min->y, min->z};
    const float hi[3] = {max->x, max->y, max->z};
    // The overlap interval must have positive length on each axis, so [0, 2] against [2, 4] gives
    // 2 < 2 and returns 0.
    for (int a = 0; a < 3; ++a)
        if (!(MathMax(lo[a], c[a] - e[a]) < MathMin(hi[a], c[a] + e[a]))) return 0;
    return 1;
}

uint32_t GrBoundInCone(const GrBound* bound, const MathVec3* apex, const MathVec3* axis, float slope) {
    float t;
    MathVec3 w;
    Split(bound, apex, axis, &t, &w);
    // At distance t the cone is t * slope wide. With t 10, slope 0.5 and radius 1, a centre 6 off
    // the axis just counts, since 5 + 1 >= 6.
    return t * slope + bound->m_sphereRadius >= TableSqrt(Dot(w, w)) ? 1 : 0;
}

float GrBoundRayDistance(const GrBound* bound, const MathVec3* origin, const MathVec3* direction) {
    float t;
    MathVec3 w;
    Split(bound, origin, direction, &t, &w);
    float d2 = Dot(w, w);
    float r2 = bound->m_sphereRadius * bound->m_sphereRadius;
    if (r2 < d2) return std::numeric_limits<float>::infinity();
    // The root is half the chord the ray cuts: t 10, 3 off the ray and radius 5 give 10 - 4 = 6. A
    // start inside the sphere would give a negative value, hence the clamp.
    return MathMax(0.0f, t - TableSqrt(r2 - d2));
}

uint32_t GrBoundCullFrustum(const GrBound* bound, const MathPlane* frustum, float depthRange, uint32_t occluderCount,
                            const MathPlane* occluders, float* outDepth) {
    const MathVec3& c = bound->m_center;
    const float r = bound->m_sphereRadius;
    float minBoxDist = MathMin(bound->m_boxExtent.x, MathMin(bound->m_boxExtent.y, bound->m_boxExtent.z));
    ASSERT_TEXT(minBoxDist <= r, "minBoxDist <= m_sphereRadius");
    *outDepth = 0;
    bool marked[5] = {};
    float d4 = PlaneAt(frustum[4], c);
    if (d4 > r || d4 < -depthRange - r) return 0;
    // Along any unit normal a box reaches at least its smallest half size, so only a centre
    // farther outside than that can have its whole box outside. Other planes skip the box test.
    if (d4 > minBoxDist) marked[4] = true;
    for (int side = 0; side < 2; ++side) {
        float d = PlaneAt(frustum[side], c);
        if (d > r) return 0;
        if (d >= -r) {
            if (d > minBoxDist) marked[side] = true;
        } else {
            // The opposite side is tested only when the sphere is wholly inside this one. With r
            // 2, d 3 culls, d 1 straddles this side, and d -5 goes on to the plane facing it.
            float dp = PlaneAt(frustum[side + 2], c);
            if (dp > r) return 0;
            if (dp > minBoxDist) marked[side + 2] = true;
        }
    }
    const float ce[3] = {c.x, c.y, c.z};
    const float ex[3] = {bound->m_boxExtent.x, bound->m_boxExtent.y, bound->m_boxExtent.z};
    for (int k = 0; k < 5; ++k) {
        if (!marked[k]) continue;
        const float n[3] = {frustum[k].nx, frustum[k].ny, frustum[k].nz};
        float sum = frustum[k].d;
        // Picks the box corner lying deepest inside the plane; if even that one is outside, the
        // whole box is.
        for (int a = 0; a < 3; ++a) sum += n[a] * (n[a] > 0 ? ce[a] - ex[a] : ce[a] + ex[a]);
        if (sum > 0) return 0;
    }
    for (uint32_t o = 0; o < occluderCount; ++o) {
        const MathPlane* planes = occluders + o * 5;
        bool inside = true;
        for (int k = 0; k < 5 && inside; ++k) inside = PlaneAt(planes[k], c) <= -r;
        if (inside) return 0;
    }
    // The value falls linearly as the sphere moves away, and is 1 when d4 equals r. A NaN centre
    // fails every culling comparison above, so it arrives here and gets the small constant as its
    // depth.
    float depth = ((depthRange + d4 - r) * 0.9990234375f) / depthRange + 0.0009765625f;
    *outDepth = std::isnan(depth) ? 0.0009765625f : depth;
    return 1;
}
