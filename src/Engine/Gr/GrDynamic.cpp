/*
 * Sets up the state geometry objects share (id, bound, transform tables) and implements the
 * dynaset, a geometry whose vertices and indices the caller writes. A caller creates a dynaset,
 * locks and fills its arrays, then unlocks them, giving the box along with the vertices. The data
 * stays in the object until a back end asks for it by geometry id; DdiGeometryOutput then calls
 * the virtual Output, which copies it into the back end's buffers.
 */
#include "Engine/Gr/GrDynamic.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrTransform.h"

namespace {

constexpr uint32_t GEOMETRY_KEY = HandleKey('g', 'r', 'g', 'm');

// The cast is unchecked and relies on the id kind, under which both init functions below register
// their object.
CIGrGeometry* Geometry(uint32_t geometryId) {
    return static_cast<CIGrGeometry*>(GrIdResolve(DDI_ID_GEOMETRY, geometryId));
}

CIGrDynaset* Dynaset(HGrDynaset handle) {
    return static_cast<CIGrDynaset*>(GrIdResolveHandle(HandleOf(handle), GEOMETRY_KEY, DDI_ID_GEOMETRY));
}

// 12 for each vector field, 4 for group and colour, 8 for each set up to the highest.
uint32_t DynasetVertexSize(uint32_t fvf) {
    // Position, normal and diffuse with a set count of 2 give 12 + 12 + 4 + 16 = 44 bytes.
    uint32_t size = 0;
    for (uint32_t bit : {GR_FVF_POSITION, GR_FVF_NORMAL, GR_FVF_TANGENT, GR_FVF_BITANGENT, GR_FVF_TANGENT_FRAME})
        if (fvf & bit) size += 12;
    for (uint32_t bit : {GR_FVF_GROUP, GR_FVF_DIFFUSE})
        if (fvf & bit) size += 4;
    return size + 8 * GR_FVF_TEXCOORD_COUNT(fvf);
}

}  // namespace

void GrGeometryInit(CIGrGeometry* object, uint32_t transformIndex) {
    GrIdObjectRegister(object, DDI_ID_GEOMETRY);
    GrBoundClear(&object->m_bound);
    object->m_groupTransformCount.SetCountExact(0);
    object->m_groupTransformCount.Add(1);
    object->m_transformIndex.SetCountExact(0);
    object->m_transformIndex.Add(transformIndex);
    // One past the index used, so index 4 gives a range of 5.
    object->m_transformRange = transformIndex + 1;
    object->m_groupCount = 1;
}

void GrGeometryInitGroups(CIGrGeometry* object, uint32_t groupCount, const uint32_t* groupTransformCounts,
                          uint32_t transformCount, const uint32_t* transformIndices) {
    GrIdObjectRegister(object, DDI_ID_GEOMETRY);
    MathVec3 zero = {0, 0, 0};
    GrBoundFromBox(&object->m_bound, &zero, &zero);
    // Zero groups become one, so a groupTransformCounts that is not null needs at least one entry
    // even then.
    object->m_groupCount = groupCount ? groupCount : 1;
    object->m_groupTransformCount.SetCountExact(object->m_groupCount);
    for (uint32_t group = 0; group < object->m_groupCount; ++group) {
        uint32_t count = groupTransformCounts ? groupTransformCounts[group] : 1;
        ASSERT_TEXT(count, "m_groupTransformCount[group]");
        object->m_groupTransformCount[group] = count;
    }
    // Without a count table each group has one transform, so there must be at least one index per
    // group. Three groups with a transformCount of 0 and no tables get three indices of 0 and a
    // range of 1. A transformIndices that is not null must hold n entries, not just
    // transformCount.
    uint32_t n = object->m_groupCount > transformCount ? object->m_groupCount : transformCount;
    object->m_transformIndex.SetCountExact(n);
    uint32_t highest = 0;
    for (uint32_t i = 0; i < n; ++i) {
        object->m_transformIndex[i] = transformIndices ? transformIndices[i] : 0;
        if (object->m_transformIndex[i] > highest) highest = object->m_transformIndex[i];
    }
    object->m_transformRange = highest + 1;
}

void GrGeometrySetBox(CIGrGeometry* object, const MathVec3* min, const MathVec3* max) {
    // A box reaching past a million units on any side clears the bound instead of being stored.
    // The negated tests on max also catch NaN there, since every comparison with NaN is false.
    bool far = min->x < -1e6f || min->y < -1e6f || min->z < -1e6f || !(max->x <= 1e6f) || !(max->y <= 1e6f) ||
               !(max->z <= 1e6f);
    if (far)
        GrBoundClear(&object->m_bound);
    else
        GrBoundFromBox(&object->m_bound, min, max);
}

void GrGeometryClearBound(CIGrGeometry* object) { GrBoundClear(&object->m_bound); }

void GrGeometryGetGroupBounds(CIGrGeometry* object, GrBound* out) {
    // No bounds are kept per group: each gets a copy of the whole object's, and out needs room for
    // m_groupCount entries.
    for (uint32_t group = 0; group < object->m_groupCount; ++group) out[group] = object->m_bound;
}

void GrGeometryGetTransformTables(CIGrGeometry* object, const uint32_t** outCounts, const uint32_t** outIndices) {
    *outCounts = object->m_groupTransformCount.Ptr();
    *outIndices = object->m_transformIndex.Ptr();
}

uint32_t DdiGeometryGetFvf(uint32_t geometryId) { return Geometry(geometryId)->GetVertexFvf(); }
uint32_t DdiGeometryGetIndexCount(uint32_t geometryId) { return Geometry(geometryId)->GetIndexCount(); }
uint32_t DdiGeometryGetVertexCount(uint32_t geometryId) { return Geometry(geometryId)->GetVertexCount(); }

void DdiGeometryOutput(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount,
                       uint16_t* indexDest, uint32_t geometryId, uint32_t frustumId, const GrMatrix* transforms,
                       uint32_t* outTransformed, uint32_t extra) {
    CIGrGeometry* geometry = Geometry(geometryId);
    const GrFrustum* frustum = static_cast<const GrFrustum*>(GrIdResolve(DDI_ID_FRUSTUM, frustumId));
    // The counts are passed on unchecked; it is up to the geometry's own Output to compare them
    // with what it holds.
    geometry->Output(vertexCount, vertexDest, destFvf, indexCount, indexDest, transforms, frustum, outTransformed,
                     extra);
}

HGrDynaset GrDynasetCreate(uint32_t fvf, uint32_t transformIndex) {
    CIGrDynaset* dynaset = new CIGrDynaset;
    GrGeometryInit(dynaset, transformIndex);
    dynaset->m_vertexFvf = fvf;
    // Fixed here from the format, as every later vertex lock sizes its buffer with it.
    dynaset->m_vertexSize = DynasetVertexSize(fvf);
    ASSERT(PropIsInteractive());
    return (HGrDynaset)HandleCreate(dynaset, "HGrDynaset", GEOMETRY_KEY, nullptr, nullptr);
}

uint8_t* GrDynasetLockVertices(HGrDynaset handle, uint32_t count) {
    CIGrDynaset* d = Dynaset(handle);
    ASSERT_TEXT(!d->m_verticesLocked, "!m_verticesLocked");
    d->m_verticesLocked = 1;
    d->m_vertexCount = count;
    // 100 vertices of 24 bytes make 2400 bytes. The returned pointer is into this array, so a
    // later lock may move it.
    d->m_vertexData.SetCount(count * d->m_vertexSize);
    return d->m_vertexData.Ptr();
}

void GrDynasetUnlockVertices(HGrDynaset handle, const MathVec3* min, const MathVec3* max) {
    CIGrDynaset* d = Dynaset(handle);
    ASSERT_TEXT(d->m_verticesLocked, "m_verticesLocked");
    d->m_verticesLocked = 0;
    // The box is taken from the caller as given; the vertices are not scanned, so it must enclose
    // what was written.
    GrGeometrySetBox(d, min, max);
}

uint16_t* GrDynasetLockIndices(HGrDynaset handle, uint32_t count) {
    CIGrDynaset* d = Dynaset(handle);
    ASSERT_TEXT(!d->m_indicesLocked, "!m_indicesLocked");
    // Separate from the vertex lock, so both arrays may be locked at once and unlocked in either
    // order.
    d->m_indicesLocked = 1;
    d->m_index.SetCount(count);
    return d->m_index.Ptr();
}

void GrDynasetUnlockIndices(HGrDynaset handle) {
    CIGrDynaset* d = Dynaset(handle);
    ASSERT_TEXT(d->m_indicesLocked, "m_indicesLocked");
    d->m_indicesLocked = 0;
}

void GrDynasetSetIndices(HGrDynaset handle, uint32_t count, const uint16_t* indices) {
    CIGrDynaset* d = Dynaset(handle);
    // Replaces the whole list without touching the lock flag; a count of zero frees the storage
    // and never reads indices.
    if (count)
        d->m_index.Copy(indices, count);
    else
        d->m_index.Free();
}

void CIGrDynaset::Output(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount,
                         uint16_t* indexDest, const GrMatrix*, const GrFrustum*, uint32_t* outTransformed, uint32_t) {
    // The vertices are copied as raw bytes with no conversion, so the requested format and both
    // counts must match the stored ones exactly.
    ASSERT_TEXT(destFvf == m_vertexFvf, "vertexFvf == m_vertexFvf");
    ASSERT_TEXT(indexCount == m_index.Count(), "indexCount == m_index.Count()");
    ASSERT_TEXT(vertexCount == m_vertexCount, "vertexCount == m_vertexCount");
    // The array is counted in bytes, which the vertex lock made m_vertexCount times m_vertexSize.
    // The transforms and frustum are ignored, and the 0 stored below reports that nothing was
    // transformed.
    if (m_vertexData.Count()) memcpy(vertexDest, m_vertexData.Ptr(), m_vertexData.Count());
    if (indexCount) memcpy(indexDest, m_index.Ptr(), (size_t)indexCount * 2);
    *outTransformed = 0;
}
