// The transform stacks: one process-wide set of slots (projection, view, world, texture,
// bump) through which drawing code states its transforms, and the view frustum built from
// them. A slot owns a fixed array of matrix records and a push stack of saved record
// indices; no operation edits a record a push saved, so a pop only restores an index. The
// projection is shadowed by its inverse, kept by every projection operation, so screen
// points go back into the world without inverting a projection. No operation allocates
// but the first frustum builds. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatrix.h"

enum : uint32_t {
    GR_TRANSFORM_PROJECTION = 0,
    GR_TRANSFORM_VIEW = 1,
    GR_TRANSFORM_WORLD = 2,    // object to world; read by the geoset queries
    GR_TRANSFORM_TEXTURE = 3,  // texture-coordinate transforms
    GR_TRANSFORM_BUMP = 4,     // bump-environment matrices
    GR_TRANSFORMS
};

class GrFrustum;

// --- Slots -----------------------------------------------------------------------------------
// Every operation takes the slot first; a slot past the last is fatal, and where noted the
// view slot is refused ("transform != GR_TRANSFORM_VIEW"). 95 records a slot are usable: the
// operation that would take the 96th is fatal, as is the 30th outstanding push. Changing
// slot 0 or 1 (pushes and pops included, GrTransformSet excepted) drops the cached frustum.

void GrTransformIdentity(uint32_t transform);
// Copies the record; neither drops the frustum nor touches the inverse projection.
void GrTransformSet(uint32_t transform, const GrMatrix* matrix);
const GrMatrix* GrTransformGetCurrent(uint32_t transform);
void GrTransformPush(uint32_t transform);
// Back to the record current when the earliest of the popCount pushes was made.
void GrTransformPop(uint32_t transform, uint32_t popCount);
// As a pop of count followed by a push.
void GrTransformPopPush(uint32_t transform, uint32_t count);

// Products: current × M (M applies first).
// M given by rows, assumed orthonormal (the projection's inverse uses its transpose).
void GrTransformMultiply(uint32_t transform, const float row0[4], const float row1[4], const float row2[4]);
void GrTransformTranslate(uint32_t transform, const MathVec3* v);  // in place unless saved
// About a unit axis (|axis|² within 0.02 of 1); +π/2 about z maps x to -y.
void GrTransformRotate(uint32_t transform, float angle, const MathVec3* axis);
// Scales are checked (positive, below 10000, not the view) except on the texture slot;
// vectors also skip the checks on the bump slot, which takes mirrors and zero.
void GrTransformScale(uint32_t transform, float scale);
void GrTransformScaleVector(uint32_t transform, const MathVec3* scale);
void GrTransformScaleTranslate(uint32_t transform, const MathVec3* scale, const MathVec3* translate);
// Removes parts of the current record (GrMatrixStrip's mask), in place unless saved.
void GrTransformStrip(uint32_t transform, uint32_t mask);
// Pops one level, leaving inverse(current) × saved.
void GrTransformPopInverted(uint32_t transform);
// current × inverse(view); the view must be rigid or uniformly scaled.
void GrTransformMultiplyInverseView(uint32_t transform);
// Maps rectangle a onto rectangle b, scaled and offset; mode ≠ 0 offsets in proportion to
// depth (a perspective image shifted on screen). Not the view.
void GrTransformRemapRect(uint32_t transform, const MathRect* a, const MathRect* b, const MathVec2* offset,
                          const MathVec2* scale, uint32_t mode);
// In place through the current record, or back through it (the inverse projection on slot 0).
void GrTransformPoints(uint32_t transform, bool inverse, uint32_t count, MathVec3* points);
void GrTransformVectors(uint32_t transform, bool inverse, uint32_t count, MathVec3* vectors);

// --- Frustum -------------------------------------------------------------------------------

// The frustum of the current projection and view, built when none is cached (a device must
// exist). The caller gets no reference: one that keeps the record adds one (AddRef) and
// later gives it back with GrFrustumRelease.
GrFrustum* GrTransformGetFrustum();
void GrFrustumRelease(GrFrustum* frustum);
// Occluder quads (4 corners each) for the current frustum: 5 planes a quad.
void GrTransformSetOccluders(uint32_t count, const MathVec3 (*quads)[4]);
void GrFrustumGetPlanes(const GrFrustum* frustum, const MathPlane** planes, const MathVec3** points);
void GrFrustumGetCullData(const GrFrustum* frustum, uint32_t* id, const MathPlane** planes, float* farDistance,
                          uint32_t* occluderPlaneCount, const MathPlane** occluderPlanes);
const GrMatrix* GrFrustumGetView(const GrFrustum* frustum);
// Empties the frustum cache; when the last device goes.
void GrTransformShutdown();
// The plane through a, b, c facing (c - b) × (a - b), the normal scaled by the approximate
// 1/|n|.
void GrPlaneFromPoints(MathPlane* out, const MathVec3* a, const MathVec3* b, const MathVec3* c);

// A snapshot of the camera: planes face out (inside is n·p + d <= 0). Points: 0 the eye (the
// near centre for an orthographic projection), 1 to 4 the far corners.
class GrFrustum : public GrIdObject {
public:
    ~GrFrustum() override;

    float m_farDistance = 0;
    GrMatrix m_view = {};
    GrMatrix m_projection = {};
    MathPlane m_planes[5] = {};
    MathVec3 m_points[5] = {};
    Array<MathPlane> m_occluders{16};
    GrFrustum* m_nextSpare = nullptr;
};

// --- Projections and camera ----------------------------------------------------------------
// Screen points are normalised device coordinates, -1 to 1. A perspective keeps clip w from
// 0 at the eye to 1 at depth; its near plane is depth/1024.

enum EGrPerspectiveType : uint32_t {
    GR_PERSPECTIVE_DIAGONAL = 0,  // aspect clamped to 1.777778 for the split
    GR_PERSPECTIVE_HORIZONTAL = 1,
    GR_PERSPECTIVE_VERTICAL = 2,
    GR_PERSPECTIVE_TYPES
};

// Not the view slot. rect: x0, y0, x1, y1 at distance depth.
void GrTransformPerspectiveRect(uint32_t transform, const MathRect* rect, float depth);
void GrTransformPerspective(uint32_t transform, float fov, float depth, float aspect, EGrPerspectiveType type);
// With the aspect of the current device's back buffer (1 when unknown).
void GrTransformPerspectiveDevice(uint32_t transform, float fov, float depth, EGrPerspectiveType type);
float GrTransformConvertFov(float fov, float aspect, EGrPerspectiveType from, EGrPerspectiveType to);
float IGrFovFromExtents(float fov, float b, float c);
void GrTransformOrtho(uint32_t transform, const MathRect* rect, float depth);
// |up| within 0.01 of 1 (fatal otherwise).
void GrTransformLookAt(uint32_t transform, const MathVec3* eye, const MathVec3* target, const MathVec3* up);
// The world point under a screen point on the near plane, or the far one.
void GrTransformUnproject(MathVec3* out, float x, float y, bool far);
// The unit world direction under a screen point.
void GrTransformScreenRay(MathVec3* out, float x, float y);
void GrTransformProjectPoint(MathVec2* out, const MathVec3* point);
// count vectors of 4 floats, in place, times the perspective 4x4 form of the projection.
void GrTransformProjectVectors(uint32_t count, float (*vectors)[4]);
void GrTransformGetHalfFovTangents(float out[2]);
void GrTransformGetViewProj4x4(float view[16], float projection[16]);
// 4x4 row-major forms for row vectors: W[i][j] = M[j][i], column 3 = (0, 0, 0, 1). The
// perspective form maps w = 1/1024 to depth 0 and w = 1 to depth 1.
void GrTransformOrthoTo4x4(const GrMatrix* projection, float out[16]);
void GrTransformPerspectiveTo4x4(const GrMatrix* projection, float out[16]);

// Device query slot 38: a frustum's view and projection in 4x4 form and its eye.
void DdiFrustumGetMatrices(uint32_t frustumId, float view[16], float projection[16], MathVec3* eye);
