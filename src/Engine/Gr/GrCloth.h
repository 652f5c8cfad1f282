// Cloth: capes, banners and skirts simulated on the CPU as point masses joined by springs,
// stepped at a fixed 30 Hz (at most one step per update) and drawn as dynamic geometry that
// interpolates between the two latest steps. Locked vertices follow the model's transforms;
// colliders (cylinder, plane, sphere) hang on model transforms; an optional second level
// holds fewer vertices for distant cloth. Interactive thread only: updates and the back
// ends' output share static scratch arrays.
//
// Every argument is the caller's invariant: the model code checks cloth data from files
// before it gets here, and a violation is fatal.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HGrCloth);  // access key 'grgm' (shared by all geometry handles)
HANDLE_TYPE(HGrModel);  // access key 'grmd'

// Creation flags.
constexpr uint32_t GR_CLOTH_DOUBLE_SIDED = 0x1;       // back faces drawn as a mirrored copy
constexpr uint32_t GR_CLOTH_NORMALIZE_NORMALS = 0x2;  // for back ends that do not normalise
constexpr uint32_t GR_CLOTH_SOFT_LOCK = 0x4;          // every vertex has a transform group

enum GrClothColliderType : uint32_t {
    GR_CLOTH_COLLIDER_CYLINDER,  // half-infinite: from position along direction
    GR_CLOTH_COLLIDER_PLANE,     // points stay on the side direction points to
    GR_CLOTH_COLLIDER_SPHERE,
    GR_CLOTH_COLLIDER_TYPES
};

// --- Building (in this order) --------------------------------------------------------------

// texSets (1 to 4) (u, v) pairs per vertex; input vertices are 12 + 8 texSets bytes: a
// position, then the pairs. The first lockedCount vertices are locked. vertGroups: a model
// transform index per locked vertex (per vertex with GR_CLOTH_SOFT_LOCK), null for zeros.
// The group arguments are those of GrGeometryInitGroups. Triangle indices must be below
// vertexCount. The caller closes the handle.
HGrCloth GrClothCreate(uint32_t texSets, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockedCount, const uint32_t* vertGroups, uint32_t groupCount,
                       const uint32_t* groupTransformCounts, uint32_t transformCount, const uint32_t* transformIndices,
                       uint32_t flags);
// Replaces level lod's springs (pairs of that level's vertices, rest lengths in model units).
// Before the first update, which scales them by the anchor's scale.
void GrClothSetSprings(HGrCloth cloth, uint32_t lod, uint32_t count, const uint16_t* pairs, const float* rest);
// Level 1: the first vertexCount vertices of level 0 (at least the locked ones) with their own
// triangles. Each level-0 vertex it lacks is rebuilt, when switching back, as the weighted sum
// of three level-1 vertices: weights and vertices hold 3 entries per missing vertex.
void GrClothAddLod(HGrCloth cloth, uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices,
                   const float* weights, const uint16_t* vertices);
// position and direction in the space of model transform transformIndex; the radius scales
// with it. Colliders serve both levels and move only free vertices.
void GrClothAddCollider(HGrCloth cloth, uint32_t type, uint32_t transformIndex, const float position[3],
                        const float direction[3], float radius);
// One weight per free level-0 vertex: 0 simulated, 1 skinned. Needs a cloth created with
// GR_CLOTH_SOFT_LOCK (a group for every vertex).
void GrClothSetSoftLock(HGrCloth cloth, uint32_t count, const float* weights);

// --- Every frame ---------------------------------------------------------------------------

// Level 0 or 1 (clamped to the levels there are); a change steps at the next update.
void GrClothSetLod(HGrCloth cloth, uint32_t lod);
// dt in seconds; iterations (the rigidness) relax the springs that often per step; the
// submodel's transforms place the locked vertices; force is an acceleration (units/s²),
// inertia divides the anchor's motion into a lag. The first update carries the cloth into
// the world through the anchor (the transform of vertex 0) and always steps.
void GrClothUpdate(HGrCloth cloth, float dt, uint32_t iterations, HGrModel model, uint32_t submodel,
                   const float force[3], float inertia);
// While off, updates do nothing and every cloth draws nothing. On at start.
void GrClothEnable(int on);
