// The extent of a drawable: a sphere and an axis-aligned box around one centre. Culling
// decides with the sphere and refines with the box only near a plane. Every length here
// uses the runtime's table-driven square root, so results match it, not exact roots.
// Pure functions on caller records: any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// All zero is empty. The constructors keep radius + 1 >= at least one extent.
struct GrBound {
    MathVec3 m_center;
    float m_sphereRadius;
    MathVec3 m_boxExtent;  // half sizes
};

// --- Construction ------------------------------------------------------------------------

void GrBoundClear(GrBound* bound);
// Fatal when the result breaks the radius/extent rule (a NaN coordinate does).
void GrBoundFromBox(GrBound* bound, const MathVec3* min, const MathVec3* max);
// count points, each `stride` bytes after the last (only x, y, z read); 0 points clear. The
// sphere is around the box centre, reaching the farthest point. Fatal as GrBoundFromBox.
void GrBoundFromPoints(GrBound* bound, uint32_t count, const void* points, uint32_t stride);
// Spheres {x, y, z, r}; count 0 is fatal ("count"). A result breaking the rule clears the
// bound instead (spheres come from model files).
void GrBoundFromSpheres(GrBound* bound, uint32_t count, const float (*spheres)[4]);

// --- Tests ---------------------------------------------------------------------------------

float GrBoundPlaneDistance(const GrBound* bound, const MathPlane* plane);
// 1 when the box overlaps [min, max] on every axis (strictly).
uint32_t GrBoundOverlapsBox(const GrBound* bound, const MathVec3* min, const MathVec3* max);
// 1 when the sphere reaches the cone from apex along the unit axis widening by slope.
uint32_t GrBoundInCone(const GrBound* bound, const MathVec3* apex, const MathVec3* axis, float slope);
// The ray's entry distance into the sphere: 0 from inside, +infinity when it misses.
float GrBoundRayDistance(const GrBound* bound, const MathVec3* origin, const MathVec3* direction);
// Frustum culling. frustum: 5 planes, sides 0-3 (0 faces 2, 1 faces 3), then the depth
// plane; outside is n·p + d > 0; the volume reaches depthRange behind plane 4. occluders:
// occluderCount records of 5 planes; a sphere wholly inside one is culled. Returns 0
// (culled) or 1 with *outDepth in (0, 1], larger when nearer. A sphere smaller than the
// smallest box extent is fatal ("minBoxDist <= m_sphereRadius").
uint32_t GrBoundCullFrustum(const GrBound* bound, const MathPlane* frustum, float depthRange, uint32_t occluderCount,
                            const MathPlane* occluders, float* outDepth);
