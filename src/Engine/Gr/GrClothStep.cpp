/*
 * Advances cloth by at most one fixed time step per call, then derives its bound and normals.
 * IGrClothUpdate waits for the step timer, follows the anchor transform, integrates the points of
 * the current detail level and then runs passes of springs, colliders and pins. Every level keeps
 * two position blocks that swap roles, and a point's velocity exists only as the difference
 * between them, so code that places points has to make both blocks equal to leave them at rest.
 * SetBound and ComputeNormals read the finished positions and therefore run last.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrClothInternal.h"

namespace {

// (1/30)²: the step's time squared, as the integration multiplies the force by it.
constexpr float STEP_SQUARED = 0.0011111113f;
// An anchor that moves farther than this between steps has been placed, not moved: the
// cloth follows it at rest instead of flying after it (40 units, squared).
constexpr float TELEPORT_DISTANCE_SQ = 1600.0f;
// One tolerance for time, scale and length, also used to keep divisors away from zero.
constexpr float EPSILON = 1e-8f;

inline MathVec3 Sub(const MathVec3& a, const MathVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float Dot(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline MathVec3 Translation(const GrMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// All detail levels are scaled, not just the current one, so m_lastScale holds for each of them.
// The factor is relative to the present lengths: going from scale 2 to scale 3 passes 1.5.
void ScaleRestLengths(CIGrCloth* cloth, float factor) {
    for (GrClothPoints& cps : cloth->m_cps)
        for (uint32_t i = 0; i < cps.m_springs.Count(); ++i) cps.m_springs[i].rest *= factor;
}

// One pass over the springs. The fast reciprocals keep divisions out of the inner loop:
// (r² + |d|²) / 2r is |d| when the spring is at rest and a smooth stand-in for it near rest,
// so no square root is needed either.
void RelaxSprings(GrClothPoints& cps) {
    MathVec3* p = cps.Current();
    const GrClothSpring* spring = cps.m_springs.Ptr();
    for (uint32_t s = 0, n = cps.m_springs.Count(); s < n; ++s, ++spring) {
        // References into the block: a spring sees the corrections made by the springs before it
        // in the same pass, so the result depends on their order.
        MathVec3& p0 = p[spring->index[0]];
        MathVec3& p1 = p[spring->index[1]];
        float r = spring->rest;
        MathVec3 d = Sub(p1, p0);
        float a = r * r + Dot(d, d);
        float recipTwoR = 2.0f * r;
        // The call replaces its argument with the reciprocal, so the variable holds 2r before it
        // and 1/2r after it.
        MathFastRecip(&recipTwoR);
        float estimate = a * recipTwoR;
        float recipA = a;
        MathFastRecip(&recipA);
        // About 1/|d|, which turns d into roughly a unit vector. With r = 2 and |d| = 3, a is 13,
        // the estimate 3.25, t about 0.31 and k about 0.19: each end moves about 0.58 and the
        // spring shrinks to about 1.85.
        float t = 2.0f * r * recipA;
        // At rest t is 1/r, so springs shorter than one unit reach this cap and are corrected more
        // softly.
        if (t > 1.0f) t = 1.0f;
        float k = 0.5f * t * (estimate - r);
        p0.x += k * d.x;
        p0.y += k * d.y;
        p0.z += k * d.z;
        p1.x -= k * d.x;
        p1.y -= k * d.y;
        p1.z -= k * d.z;
    }
}

// Pushes free points out of the colliders in list order. The first m_numLockedVerts points are
// skipped because the caller overwrites them with their targets anyway. A point moved by one
// collider can be moved again by a later one.
void ApplyColliders(CIGrCloth* cloth, GrClothPoints& cps, const GrClothPose* pose) {
    MathVec3* p = cps.Current();
    uint32_t first = cloth->m_numLockedVerts;
    uint32_t count = cps.m_count;
    for (uint32_t c = 0; c < cloth->m_colliders.Count(); ++c) {
        const GrClothCollider* curr = cloth->m_colliders.At(c);
        const GrMatrix* w = pose->modelTransform(pose->context, curr->transformIndex);
        MathVec3 centre;
        GrMatrixTransformPoint(w, &centre, &curr->position);
        MathVec3 axis;
        GrMatrixTransformVector(w, &axis, &curr->direction);
        float recipLength = Dot(axis, axis);
        // The transform may scale the direction, while the height and plane tests below need a
        // unit axis.
        MathFastRecipSqrt(&recipLength);
        axis = {axis.x * recipLength, axis.y * recipLength, axis.z * recipLength};
        // Under an uneven scale the largest one counts, so the shape stays round.
        float radius = curr->radius * GrMatrixGetMaxScale(w);
        float radiusSq = radius * radius;

        switch (curr->type) {
            case GR_CLOTH_COLLIDER_CYLINDER:
                for (uint32_t i = first; i < count; ++i) {
                    MathVec3 v = Sub(p[i], centre);
                    float h = Dot(axis, v);
                    if (h < 0.0f) continue;  // behind the cylinder's open end
                    MathVec3 q = {v.x - axis.x * h, v.y - axis.y * h, v.z - axis.z * h};
                    float qSq = Dot(q, q);
                    // With a zero radius this skips every point before the division by the radius
                    // is reached.
                    if (qSq >= radiusSq) continue;
                    // The same root-free length estimate as in RelaxSprings. It is not below the
                    // true distance, rounding aside, so a deep point lands short of the surface:
                    // radius 2 and distance 1 give 1.25, f = 1.6 and a new distance of 1.6. A
                    // further pass would bring that to about 1.95.
                    float f = radius / ((radiusSq + qSq) / (2.0f * radius) + EPSILON);
                    p[i] = {centre.x + axis.x * h + q.x * f, centre.y + axis.y * h + q.y * f,
                            centre.z + axis.z * h + q.z * f};
                }
                break;
            case GR_CLOTH_COLLIDER_PLANE: {
                // The plane goes through the centre with the axis as its normal; the radius plays
                // no part. With e = 5 and h = 3 a point moves 2 along the normal.
                float e = Dot(axis, centre);
                for (uint32_t i = first; i < count; ++i) {
                    float h = Dot(axis, p[i]);
                    if (h >= e) continue;
                    p[i].x += axis.x * (e - h);
                    p[i].y += axis.y * (e - h);
                    p[i].z += axis.z * (e - h);
                }
                break;
            }
            case GR_CLOTH_COLLIDER_SPHERE:
                for (uint32_t i = first; i < count; ++i) {
                    MathVec3 v = Sub(p[i], centre);
                    float vSq = Dot(v, v);
                    if (vSq >= radiusSq) continue;
                    // A point exactly at the centre has v = 0 and stays there, as it has no
                    // direction to leave by.
                    float f = radius / ((vSq + radiusSq) / (2.0f * radius) + EPSILON);
                    p[i] = {centre.x + v.x * f, centre.y + v.y * f, centre.z + v.z * f};
                }
                break;
            default: FATAL_SWITCH(curr->type);
        }
    }
}

// The box of the current positions, in the anchor's space. All eight corners are carried
// over: under a rotated anchor the two extreme corners alone need not stay extreme.
void SetBound(CIGrCloth* cloth, GrClothPoints& cps) {
    const float inf = std::numeric_limits<float>::infinity();
    MathVec3 lo = {inf, inf, inf};
    MathVec3 hi = {-inf, -inf, -inf};
    const MathVec3* p = cps.Current();
    for (uint32_t i = 0; i < cps.m_count; ++i) {
        if (p[i].x < lo.x) lo.x = p[i].x;
        if (p[i].y < lo.y) lo.y = p[i].y;
        if (p[i].z < lo.z) lo.z = p[i].z;
        if (p[i].x > hi.x) hi.x = p[i].x;
        if (p[i].y > hi.y) hi.y = p[i].y;
        if (p[i].z > hi.z) hi.z = p[i].z;
    }
    // Return before the corner loop: transforming infinite corners could produce NaN.
    if (cps.m_count == 0) {
        GrGeometrySetBox(cloth, &lo, &hi);  // infinite: cleared
        return;
    }
    MathVec3 outLo = {inf, inf, inf};
    MathVec3 outHi = {-inf, -inf, -inf};
    for (uint32_t corner = 0; corner < 8; ++corner) {
        MathVec3 q;
        // Each bit of corner picks the high or low side of one axis: corner 5 is hi.x, lo.y, hi.z.
        GrMatrixInvTransformPoint(&cloth->m_frame, &q, corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                  corner & 4 ? hi.z : lo.z);
        outLo = {std::fmin(outLo.x, q.x), std::fmin(outLo.y, q.y), std::fmin(outLo.z, q.z)};
        outHi = {std::fmax(outHi.x, q.x), std::fmax(outHi.y, q.y), std::fmax(outHi.z, q.z)};
    }
    GrGeometrySetBox(cloth, &outLo, &outHi);
}

// Sums the face normals around each point, after saving the last step's result. A point that no
// triangle uses ends with a zero normal.
void ComputeNormals(CIGrCloth* cloth, GrClothPoints& cps) {
    Array<MathVec3>& a = cloth->m_normals;
    Array<MathVec3>& b = cloth->m_normalsPrev;
    ASSERT(a.Count() == b.Count());
    // Exchange the contents (equal counts): the latest normals become the previous ones.
    for (uint32_t i = 0; i < a.Count(); ++i) {
        b[i] = a[i];
        a[i] = MathVec3{0, 0, 0};
    }
    const MathVec3* p = cps.Current();
    // Mirrored triangles have opposite face normals, so reading both halves would cancel the sums.
    // Of 12 such indices only the first 6 are read.
    const Array<uint16_t>& ib = cloth->m_ib[cloth->m_lodLevel];
    // Front faces only: indexed double-sided levels keep the mirrored triangles after them.
    uint32_t indexCount = cloth->m_doubleSided && cloth->Indexed(cloth->m_lodLevel) ? ib.Count() / 2 : ib.Count();
    MathVec3* n = a.Ptr();
    // Testing t + 2 leaves out an incomplete last triangle and also covers an empty list without
    // unsigned wraparound.
    for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
        uint32_t i0 = ib[t], i1 = ib[t + 1], i2 = ib[t + 2];
        MathVec3 e1 = Sub(p[i1], p[i0]);
        MathVec3 e2 = Sub(p[i2], p[i0]);
        // Not normalised: a larger triangle weighs more in its corners' normals.
        MathVec3 f = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        for (uint32_t i : {i0, i1, i2}) {
            n[i].x += f.x;
            n[i].y += f.y;
            n[i].z += f.z;
        }
    }
    if (cloth->m_flags & GR_CLOTH_NORMALIZE_NORMALS)
        for (uint32_t i = 0; i < a.Count(); ++i) IGrClothNormalize(&n[i]);
}

}  // namespace

// Approximate inverse square root: halving the negated float bits gives a first guess, and one
// weighted Newton-like step refines it. A squared length of 4 gives y0 = 0.5 and y = 0.5 exactly;
// 2 gives 0.75, refined to about 0.706 against the true 0.707. A zero vector stays zero, because
// the guess is large but finite.
void IGrClothNormalize(MathVec3* normal) {
    float l = Dot(*normal, *normal);
    float y0 = std::bit_cast<float>((0xBE800000u - std::bit_cast<uint32_t>(l)) >> 1);
    float y = y0 * (1.47f - 0.47f * l * y0 * y0);
    normal->x *= y;
    normal->y *= y;
    normal->z *= y;
}

// Entry 0 of m_vertGroups selects the transform that anchors the whole cloth, and entry i the one
// that holds locked point i, so the pose must cover every entry. Calls that fall between two steps
// change only the timer.
void IGrClothUpdate(CIGrCloth* cloth, float dt, uint32_t iterations, const GrClothPose* pose, const float forceIn[3],
                    float inertia) {
    if (!IGrClothIsEnabled()) return;
    if (dt < EPSILON && !cloth->m_firstUpdate) return;
    // A fixed step: never more than one per call, so a long frame drops time rather than
    // running a burst of steps.
    cloth->m_stepTimer -= dt;
    // If the timer is still below zero after a step is added, the frame was longer than a step; it
    // is set to 0 and the next call steps again.
    if (cloth->m_stepTimer > 0.0f) return;
    cloth->m_stepTimer += GR_CLOTH_STEP;
    if (cloth->m_stepTimer < 0.0f) cloth->m_stepTimer = 0.0f;
    // Inertia divides the push further down, where zero would give infinities.
    if (inertia == 0.0f) inertia = EPSILON;

    GrClothPoints& cps = cloth->m_cps[cloth->m_lodLevel];
    cloth->m_modelTag = pose->modelTag;
    const GrMatrix* t = pose->transforms;
    const Array<uint32_t>& groups = cloth->m_vertGroups;
    ASSERT_TEXT(groups.Count() > 0, "m_vertGroups.Count()");
    for (uint32_t i = 0; i < groups.Count(); ++i)
        ASSERT_TEXT(groups[i] < pose->transformCount, "m_vertGroups[i] < transformCount");
    const GrMatrix& anchor = t[groups[0]];

    bool teleport = false;
    // Setting m_lastScale here keeps the later scale comparison from scaling the rest lengths a
    // second time. With both frames equal to the anchor, the jump below is zero.
    if (cloth->m_firstUpdate) {
        cloth->m_frame = cloth->m_framePrev = anchor;
        cloth->m_lastScale = GrMatrixGetMaxScale(&anchor);
        if (cloth->m_lastScale != 1.0f) ScaleRestLengths(cloth, cloth->m_lastScale);
        // Model space into world space.
        MathVec3* previous = cps.Previous();
        MathVec3* current = cps.Current();
        for (uint32_t i = 0; i < cps.m_count; ++i) {
            GrMatrixTransformPoint(&anchor, &previous[i], &previous[i]);
            current[i] = previous[i];
        }
        cloth->m_firstUpdate = 0;
        teleport = true;
    }

    // Measured from the frame of the last step, not the last call. A move of 41 units gives 1681
    // and counts as placed.
    MathVec3 jump = Sub(Translation(anchor), Translation(cloth->m_frame));
    if (Dot(jump, jump) > TELEPORT_DISTANCE_SQ) {
        MathVec3* previous = cps.Previous();
        MathVec3* current = cps.Current();
        for (uint32_t i = 0; i < cps.m_count; ++i) {
            // Only the translation is carried over. Both blocks end up equal, so the old velocity
            // is gone.
            previous[i] = {previous[i].x + jump.x, previous[i].y + jump.y, previous[i].z + jump.z};
            current[i] = previous[i];
        }
        teleport = true;
        cloth->m_frame = cloth->m_framePrev = anchor;
    } else if (teleport) {
        cloth->m_frame = cloth->m_framePrev = anchor;
    } else {
        cloth->m_framePrev = cloth->m_frame;
        cloth->m_frame = anchor;
    }

    float scale = GrMatrixGetMaxScale(&anchor);
    if (std::fabs(scale - cloth->m_lastScale) > EPSILON) {
        ScaleRestLengths(cloth, scale / cloth->m_lastScale);
        cloth->m_lastScale = scale;
    }

    // The anchor's own motion pushes back on the cloth, so it trails behind.
    MathVec3 force = {forceIn[0], forceIn[1], forceIn[2]};
    MathVec3 v = Sub(Translation(cloth->m_frame), Translation(cloth->m_framePrev));
    float length = Dot(v, v);
    MathSqrt(&length);
    if (length > EPSILON && !teleport) {
        // The length cancels out below: the push is -v / GR_CLOTH_STEP / inertia, so doubling the
        // inertia halves it.
        float k = -length / GR_CLOTH_STEP / inertia;
        force.x += v.x / length * k;
        force.y += v.y / length * k;
        force.z += v.z / length * k;
    }

    uint32_t m_numLockedVerts = cloth->m_numLockedVerts;
    ASSERT(cloth->m_vertGroups.Count() >= m_numLockedVerts);

    // Verlet: the new positions overwrite the previous block, then the blocks swap roles.
    {
        MathVec3* current = cps.Current();
        MathVec3* previous = cps.Previous();
        MathVec3 a = {force.x * STEP_SQUARED, force.y * STEP_SQUARED, force.z * STEP_SQUARED};
        // With current 5, previous 4 and no force the new coordinate is 6: the last move repeats.
        // Overwriting in place works because each point reads only its own old values. Locked
        // points are moved too and put back by the passes.
        for (uint32_t i = 0; i < cps.m_count; ++i) {
            previous[i] = {2.0f * current[i].x - previous[i].x + a.x, 2.0f * current[i].y - previous[i].y + a.y,
                           2.0f * current[i].z - previous[i].z + a.z};
        }
        cps.m_current ^= 1;
    }

    // The targets are computed once and serve all passes.
    MathVec3* target = cps.m_lockedTarget.Ptr();
    for (uint32_t i = 0; i < m_numLockedVerts; ++i)
        GrMatrixTransformPoint(&t[groups[i]], &target[i], cps.m_lockedRest.At(i));

    // Pins come last in each pass, so neither springs nor colliders leave a locked point off its
    // target. They are applied only in here, so holding them takes at least one iteration.
    for (uint32_t pass = 0; pass < iterations; ++pass) {
        RelaxSprings(cps);
        ApplyColliders(cloth, cps, pose);
        if (m_numLockedVerts) memcpy(cps.Current(), target, (size_t)m_numLockedVerts * sizeof(MathVec3));
    }
    // Otherwise the corrections made by the passes would count as velocity in the next step.
    if (teleport) memcpy(cps.Previous(), cps.Current(), (size_t)cps.m_count * sizeof(MathVec3));

    SetBound(cloth, cps);
    ComputeNormals(cloth, cps);
}
