// Geosets: the engine's static geometry. One vertex buffer in one vertex format, one list
// of 16-bit triangle indices, and the vertices divided into groups (stored group by group),
// each placed by its own matrix when drawn or queried. The data never changes in place:
// re-indexing builds a new record from a copy. Besides drawing (the back ends read a geoset
// by id), the CPU queries which triangles a ray, a cone or a cylinder along a direction
// reaches first. Creators run on the interactive thread; the queries share scratch arrays
// and are interactive-thread only too.
//
// Geoset data often comes from model, map and font files, so creation checks it: an index
// past the vertex count drops its triangle; a vertex naming a group past the group count,
// a group using no transform, more than GR_GEOSET_MAX_GROUP_TRANSFORMS or more than the
// transform list holds, or a transform index past GR_GEOSET_MAX_TRANSFORM_INDEX refuses the
// creation (null), each with a log line.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrId.h"

struct GrMatrix;
struct GrBound;
HANDLE_TYPE(HGrGeoset);  // access key 'grgm' (shared by all geometry handles)

constexpr uint32_t GR_GEOSET_ADOPT_INDICES = 0x1;   // the geoset frees the caller's MemAlloc block
constexpr uint32_t GR_GEOSET_ADOPT_VERTICES = 0x2;
constexpr uint32_t GR_GEOSET_MAX_GROUP_TRANSFORMS = 4;  // a group blends at most four
// A model sizes its transform tables by the highest index its geosets name: an index from
// a file is bounded so that it cannot size them past reason.
constexpr uint32_t GR_GEOSET_MAX_TRANSFORM_INDEX = 0xFFFF;

// --- Creation ------------------------------------------------------------------------------

HGrGeoset GrGeosetCreate(uint32_t vertexCount, uint32_t vertexFvf, const void* vertices, uint32_t indexCount,
                         const uint16_t* indices, uint32_t flags);
// groupTransformCounts: groupCount non-zero entries, or null for 1 each. transformIndices:
// max(groupCount, entryCount) entries, or null for zeros. groupCount 0 means 1; more than
// 1 needs GR_FVF_GROUP.
HGrGeoset GrGeosetCreateGrouped(uint32_t vertexCount, uint32_t vertexFvf, const void* vertices, uint32_t indexCount,
                                const uint16_t* indices, uint32_t groupCount, const uint32_t* groupTransformCounts,
                                uint32_t entryCount, const uint32_t* transformIndices, uint32_t flags);
// A copy of source's data with its own index list.
HGrGeoset GrGeosetCreateReindexed(HGrGeoset source, uint32_t indexCount, const uint16_t* indices, uint32_t flags);
// Replaces the data with a copy holding the new indices and vertex count (at most the
// buffer's); the groups past the count are dropped and the back ends told to rebuild.
void GrGeosetSetIndices(HGrGeoset geoset, uint32_t indexCount, const uint16_t* indices, uint32_t vertexCount,
                        uint32_t flags);

// --- Queries (through the world slot's current matrix) ---------------------------------------
// distance: in/out, only lowered; direction unit for world distances. 1 when lowered.
// Only triangles wound one way as seen along the direction count.

uint32_t GrGeosetIntersectCone(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float slope,
                               float* distance);
uint32_t GrGeosetIntersectCylinder(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                                   float* distance);
// Appends the three (untransformed) positions of every triangle the cylinder (radius ≠ 0)
// or ray (radius 0) reaches.
void GrGeosetCollectTriangles(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                              Array<MathVec3>* out);

// The collision queries of model instances. A sweep moves a disc of the radius (a point
// when 0) from the origin along the direction: 1 when it meets a triangle before *distance,
// which it lowers; the downward sweep is the one for ground heights, along (0, 0, 1).
uint32_t GrGeosetSweep(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                       float* distance);
uint32_t GrGeosetSweepDown(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                           float* distance);
// What GrGeosetCollect gathers: three untransformed positions per triangle found, and the
// index count of a triangle list over them (one index per point). Reused between queries.
struct GrGeosetCollection {
    Array<MathVec3> points;
    uint32_t indexCount = 0;
};
// Appends the triangles a downward sweep of the radius from the point reaches, however far
// below; returns the number of points added.
uint32_t GrGeosetCollect(HGrGeoset geoset, const MathVec3* point, GrGeosetCollection* result, float radius);

// --- Engine side (models, the combiner, fonts) ---------------------------------------------------

class GrGeoset;
// As GrGeosetCreate: the object with one reference and no handle (null when refused).
GrGeoset* IGrGeosetCreate(uint32_t vertexCount, uint32_t vertexFvf, const void* vertices, uint32_t indexCount,
                          const uint16_t* indices, uint32_t flags);
GrGeoset* IGrGeosetFromHandle(HGrGeoset geoset);  // fatal when it resolves to nothing
// Cone (slope ≠ 0) or ray query with one matrix per group (model picking).
uint32_t IGrGeosetIntersect(GrGeoset* geoset, const GrMatrix* groupMatrices, const MathVec3* origin,
                            const MathVec3* direction, float slope, float* distance);
// Converts and appends the vertices (through worldMatrix when given) and the indices
// rebased on *vertexBase; advances both bases.
void IGrGeosetAppend(GrGeoset* geoset, void* destVertices, uint32_t destFvf, uint16_t* destIndices,
                     uint32_t* vertexBase, uint32_t* indexBase, const GrMatrix* worldMatrix, const GrMatrix* texMatrix);
// Fill (with value, or the mean of each vertex's x and y when null) or zero texture set k,
// when the geoset itself lacks it, in its buffer vertex count of destination vertices.
void IGrGeosetFillTexCoord(GrGeoset* geoset, void* destVertices, uint32_t destFvf, uint32_t stride,
                           const float* value, uint32_t texCoord);
void IGrGeosetClearTexCoord(GrGeoset* geoset, void* destVertices, uint32_t destFvf, uint32_t stride,
                            uint32_t texCoord);
void IGrGeosetGetGroupBounds(GrGeoset* geoset, GrBound* out);
void IGrGeosetGetGroupTransforms(GrGeoset* geoset, const uint32_t** groupTransformCounts,
                                 const uint32_t** transformIndices);
uint32_t IGrGeosetGetGroupCount(GrGeoset* geoset);
uint32_t IGrGeosetGetIndexCount(GrGeoset* geoset);
uint32_t IGrGeosetGetVertexCount(GrGeoset* geoset);
uint32_t IGrGeosetGetTransformCount(GrGeoset* geoset);
// Vertex bytes per vertex: texture sets counted up to the highest set bit.
uint32_t IGrGeosetVertexSize(uint32_t fvf);

// An instanced geoset: source's data (shared, one group only) drawn once per instance, each
// placed by its DDI_INSTANCE_FLOATS floats (DdiFvf.h: world rows side, forward, up, then the
// u and v rows of texture set 0), with texture-set codes for the sets the vertices lack.
// Back ends draw it in one instanced draw. Its bound covers every instance; the CPU queries
// (sweeps, picking) see the source's untransformed triangles. Null (logged) for a grouped
// source. One reference and no handle.
GrGeoset* IGrGeosetCreateInstanced(GrGeoset* source, uint32_t count, const float* rows, uint32_t codes);

// --- Device query slots 16, 17 and 44 ---------------------------------------------------------

void DdiGeosetGetData(uint32_t geosetId, uint32_t* indexCount, const uint16_t** indices, uint32_t* vertexCount);
void DdiGeosetGetBuffers(uint32_t geosetId, uint32_t* bufferVertexCount, const uint8_t** vertices,
                         uint32_t* vertexFvf);
// An instanced geoset's instance count, rows and texture-set codes; count 0 for a plain one.
void DdiGeosetGetInstances(uint32_t geosetId, uint32_t* count, const float** rows, uint32_t* codes);

// --- Records -------------------------------------------------------------------------------------

// Shared by the geosets made from it by copy; freed with its last reference.
class GrGeosetData : public CRefObj {
public:
    Array<uint16_t> m_indices;
    uint32_t m_groupCount = 1;
    uint32_t m_vertexCount = 0;  // in use by drawing and queries
    Array<uint8_t> m_vertexBytes;
    Array<uint32_t> m_groupVertexCount;
    Array<uint32_t> m_groupTransformCount;
    Array<uint32_t> m_groupTransformIndex;
    uint32_t m_vertexFvf = 0;
    uint32_t m_bufferVertexCount = 0;  // in m_vertexBytes
    uint32_t m_vertexSize = 0;
    uint32_t m_transformCount = 1;
};

class GrGeoset : public GrIdObject {
public:
    ~GrGeoset() override;
    GrGeosetData* m_data = nullptr;
    // Instanced geosets only (IGrGeosetCreateInstanced); a plain geoset has no instances.
    Array<float> m_instanceRows;
    uint32_t m_instanceCount = 0;
    uint32_t m_instanceCodes = 0;
    GrBound m_instanceBound{};
};
