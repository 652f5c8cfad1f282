// Graphics models: what the device draws. A model is an ordered list of submodels, each one
// geometry object (a geoset or dynamic geometry) with one material, plus what places and
// tints them: world transforms combined per geometry group (GrModelCombiner.h), texture and
// bump matrix arrays, a colour and a visible flag per submodel, a render layer, a frustum
// and a light zone. The module hands the device's drawing code the visible submodels of
// each queued model sorted into the material sort groups, answers ray and cone picking,
// and serves the back ends' model queries. Interactive thread only (creators check it);
// reference counts of what a model holds are atomic, its own counters are plain.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrModelCombiner.h"
#include "Engine/Gr/GrModelTypes.h"

HANDLE_TYPE(HGrModel);      // access key 'grmd'

class GrModel;
struct GrSubmodel;
class GrFrustum;
class CIGrGeometry;

// --- Creation --------------------------------------------------------------------------------
// Argument errors (null arrays, handles that do not resolve) are fatal. The caller closes
// the handle (HandleClose); the model keeps references of its own to what it was given.

// count submodels in order: geometry[i] (a geoset or dynamic geometry handle, key 'grgm')
// with materials[i]; visible (null: all 1) and colors (ARGB, null: all 0xFFFFFFFF).
HGrModel GrModelCreate(uint32_t count, const HGrGeoset* geometry, const HGrMaterial* materials,
                       const uint32_t* visible, const uint32_t* colors);
// As GrModelCreate, the object with one reference and no handle.
GrModel* IGrModelCreate(uint32_t count, const HGrGeoset* geometry, const HGrMaterial* materials,
                        const uint32_t* visible, const uint32_t* colors);
// One submodel whose geoset merges count geosets (each of at most one group), each through
// its world rows (4 floats) and texture rows (3 floats). texCoordFlags holds a 4-bit code
// per texture set k (bits 4k..4k+3): 1 fills it with the geoset's (x, y) translation, 2
// with zeros. Null when a geoset has more than one group or the merge exceeds 16-bit
// indices (logged).
HGrModel GrModelCreateMerged(uint32_t count, const HGrGeoset* geosets, HGrMaterial material,
                             const float (*xWorldTransform)[4], const float (*yWorldTransform)[4],
                             const float (*zWorldTransform)[4], const float (*xTextureTransform)[3],
                             const float (*yTextureTransform)[3], uint32_t texCoordFlags);
// count instances, each drawing geosets[i] through its own basis and position (side,
// forward and up rows: the axis's x, y, z and one position component) and atlas transform
// (u and v rows: three floats each), all with one material. flags 0 or
// GR_INSTANCED_VARIANT (texture set 1 zeros, set 2 the instance's x, y, where the geoset
// lacks them). One submodel per distinct geoset, an instanced geoset drawn in one instanced
// draw; setting submodel 0's colour sets them all. Null (logged) when a geoset has more than
// one group.
constexpr uint32_t GR_INSTANCED_VARIANT = 0x120;
HGrModel GrModelCreateInstanced(uint32_t count, const HGrGeoset* geosets, HGrMaterial material,
                                const float (*sideRows)[4], const float (*forwardRows)[4], const float (*upRows)[4],
                                const float (*uRows)[3], const float (*vRows)[3], uint32_t flags);
// Shares geometry, materials, frustum and light zone; copies transforms, matrices, colours
// and constants. Tag 0, layer 0, not cached, not queued.
HGrModel GrModelClone(HGrModel model);
// Procedural shapes (GrShape.h) as one-submodel models with that material.
HGrModel GrModelCreateCylinder(float centreX, float centreY, float radius, const float zRange[2], uint32_t segments,
                               HGrMaterial material);
HGrModel GrModelCreateDisc(const MathVec3* centre, float radius, uint32_t segments, uint32_t textureMode,
                           HGrMaterial material);
HGrModel GrModelCreateQuad(const MathRect* rect, float z, uint32_t textureMode, HGrMaterial material);

// --- Editing -----------------------------------------------------------------------------------
// Geometry, material, frustum and light-zone changes are fatal while the model is queued
// ("m_renderRefCount == 0"). An index past the submodels is fatal.

void GrModelSetGeometry(HGrModel model, uint32_t index, HGrGeoset geometry);
void GrModelSetGeosets(HGrModel model, uint32_t count, const HGrGeoset* geometry);  // submodels 0..count-1
void GrModelSetMaterial(HGrModel model, uint32_t index, HGrMaterial material);
void GrModelSetMaterialAll(HGrModel model, HGrMaterial material);
void GrModelSetColor(HGrModel model, const uint32_t* color);  // ARGB
void GrModelSetSubmodelColor(HGrModel model, uint32_t index, const uint32_t* color);
void GrModelSetAlpha(HGrModel model, uint32_t alpha);  // the top byte of every colour
void GrModelSetVisible(HGrModel model, uint32_t visible);
void GrModelSetSubmodelVisible(HGrModel model, uint32_t index, uint32_t visible);
// Sets the constant of that key, or inserts it in key order.
void GrModelSetSubmodelConstant(HGrModel model, uint32_t index, uint32_t key, const float value[4]);
void GrModelSetTag(HGrModel model, uint32_t tag);  // printed in the model's error messages
// Drawn only by passes whose layer mask has bit `layer`. Layers 0 to 8 keep triangle sums;
// a layer of 32 or more is never drawn.
void GrModelSetLayer(HGrModel model, uint32_t layer);
void IGrModelSetLayer(GrModel* model, uint32_t layer);
// The current frustum (GrTransformGetFrustum) for one model or several (one shared record).
void GrModelSetFrustum(HGrModel model);
void GrModelsSetFrustum(uint32_t count, const HGrModel* models);
// Attach a light zone, or detach with null.
void GrModelsSetLightZone(uint32_t count, const HGrModel* models, HGrLightZone zone);
// Attach the current light zone (none when no zone is current).
void GrModelsSetCurrentLightZone(uint32_t count, const HGrModel* models);
// zone: the light module's zone object (a CRefObj), or null.
void IGrModelsSetLightZone(uint32_t count, GrModel* const* models, CRefObj* zone);

// --- Transforms and matrices -------------------------------------------------------------------

// World transform index = the current matrix of the world slot (GrModelCombiner.h rules).
void GrModelSetTransform(HGrModel model, uint32_t index);
void IGrModelResetTransform(GrModel* model, uint32_t index);
// The world slot's current matrix = the combined matrix holding world transform index.
void GrModelLoadTransform(HGrModel model, uint32_t index);
// Texture matrix / bump matrix index = the current matrix of the texture / bump slot; the
// array grows as needed, new entries zero.
void GrModelSetMatrix(HGrModel model, uint32_t index);
void GrModelSetBumpMatrix(HGrModel model, uint32_t index);

// --- Picking -----------------------------------------------------------------------------------

// Against the visible geoset submodels, last to first. direction must be a unit vector
// (|len² - 1| <= 0.02, else fatal); slope 0 is a thin ray, else a cone widening by slope per
// unit. *distance is lowered on a closer hit. flags 0x1 skips submodels whose shader says
// so (GR_SHADER_NO_PICK). Nonzero when something was hit.
uint32_t GrModelIntersectRay(HGrModel model, const MathVec3* origin, const MathVec3* direction, float slope,
                             float* distance, uint32_t flags);
constexpr uint32_t GR_MODEL_PICK_SKIP_MARKED = 0x1;

// The reach of count models' group spheres (radius 0 skipped) around point: *outRadius =
// the largest r + horizontal distance to point (0 when none); outZRange = lowest z - r and
// highest z + r (+inf, -inf when none).
void GrModelsGetExtent(uint32_t count, const HGrModel* models, const MathVec3* point, float* outRadius,
                       float outZRange[2]);

// --- Drawing (the device's draw operation and frame caches) -----------------------------------

// Drawing caches that hold the models; a model cached is fatal to close.
void GrModelsAddCacheRef(uint32_t count, const HGrModel* models);
void GrModelsReleaseCacheRef(uint32_t count, const HGrModel* models);

constexpr uint32_t GR_LAYER_SUMS = 9;  // layers with triangle sums on a device
// Queue flags (the draw operation's flag bits 1 to 3).
constexpr uint32_t GR_QUEUE_ONLY_SORT_16 = 0x2;  // only sort group 16; without it never 16
constexpr uint32_t GR_QUEUE_ONLY_OPAQUE = 0x4;   // only sort groups 1 to 3
constexpr uint32_t GR_QUEUE_NO_OPAQUE = 0x8;     // never sort groups 1 to 3
// What queuing adds to the device's statistics (performance counters 12, 13, 10, 11, 1).
struct GrModelQueueStats {
    uint32_t triangles;
    uint32_t vertices;
    uint32_t submodels;
    uint32_t submodelsQueued;
    uint32_t matrices;  // texture matrices plus world transforms
};
// Queues the model on device deviceId (counted until the row is released, whatever is
// drawn) and appends its visible, drawable, unculled submodels that the flags admit to
// sortGroups[sortOrder] (GR_SORTS arrays), with their distance set. layerTriangles: the
// device's GR_LAYER_SUMS sums. stats is added to. The model needs a frustum ("m_frustum").
// detailLevel: the device's texture detail level, which a caller queuing many models reads
// once (GR_QUEUE_DEVICE_DETAIL: read from the device here).
constexpr uint32_t GR_QUEUE_DEVICE_DETAIL = 0xFFFFFFFF;
void GrModelRenderQueueAdd(uint32_t deviceId, GrModel* model, float* layerTriangles, uint32_t layerMask,
                           uint32_t queueFlags, Array<GrSubmodel*>* sortGroups, GrModelQueueStats* stats,
                           uint32_t detailLevel = GR_QUEUE_DEVICE_DETAIL);
// Un-queues every model of the device's row; an unknown device id does nothing.
void GrModelRenderQueueRelease(uint32_t deviceId);
// A hint for a caller about to queue models a few at a time: starts fetching from memory
// what queuing them reads, so it is there when they are queued. GR_PREFETCH_MODELS asks for
// the model records; GR_PREFETCH_PARTS, given a while after, for what they point to (their
// submodels, frustum, materials and geosets). Changes nothing; the models must be alive.
constexpr uint32_t GR_PREFETCH_MODELS = 0;
constexpr uint32_t GR_PREFETCH_PARTS = 1;
void GrModelsPrefetch(uint32_t count, const HGrModel* models, uint32_t what);

// --- Engine side -------------------------------------------------------------------------------

GrModel* IGrModelFromHandle(HGrModel model);  // fatal for none
uint32_t IGrModelGetTag(GrModel* model);
uint32_t IGrModelGetSubmodelCount(GrModel* model);
GrSubmodel* IGrModelGetSubmodel(GrModel* model, uint32_t index);
// Dynamic geometry, else the geoset.
GrIdObject* IGrModelGetSubmodelGeometry(GrModel* model, uint32_t index);
void IGrModelGetTextureMatrices(GrModel* model, uint32_t* count, const GrMatrix** matrices);
void IGrModelGetBumpMatrices(GrModel* model, uint32_t* count, const GrMatrix** matrices);
// A submodel's group matrices (as combined: no update runs).
void IGrModelGetSubmodelTransforms(GrModel* model, uint32_t index, uint32_t* count, GrMatrix** matrices);
const GrMatrix* IGrModelGetCombinedMatrix(GrModel* model, uint32_t worldIndex);
// The groups' transformed spheres, after an update when something changed.
void IGrModelGetTransformedBounds(GrModel* model, uint32_t* count, const GrSphere** spheres);

// --- Query slots (GrDdi.h) ---------------------------------------------------------------------
// Arrays are written into a scratch array of each query, valid until it runs again.

uint32_t DdiModelGetTag(uint32_t modelId);                                                   // 19
void DdiFrustumGetDepthRows(uint32_t frustumId, uint32_t modelId, uint32_t submodel, const float** rows);  // 39
void DdiModelGetSubmodelMatrix(uint32_t modelId, uint32_t submodel, const GrMatrix** matrices);          // 40
void DdiModelGetSubmodelMatrices4x4(uint32_t modelId, uint32_t submodel, uint32_t* count,
                                    const float** matrices);  // 41
// 42: per stage (index -1: left as the last call wrote it) the 2x2 bump matrix (m00, m10,
// m01, m11) of bump matrix (index & 0xFF).
void DdiModelGetBumpMatrices(uint32_t modelId, uint32_t count, const uint32_t* stageIndices, const float** out);
// 43: per stage the 4x4 texture transform of texture matrix (index & 0xFF): plain with a
// non-zero stage flag, else the 2-D form.
void DdiModelGetTextureMatrices(uint32_t modelId, uint32_t count, const uint32_t* stageIndices,
                                const uint32_t* stageFlags, const float** out);
// Not a slot (the back ends call it directly): 12 floats a group matrix.
void DdiModelGetSubmodelMatrices(uint32_t modelId, uint32_t submodel, uint32_t* count, const float** matrices);
