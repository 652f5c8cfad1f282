/*
 * Creates and changes geosets: objects with an id that each point to a reference-counted
 * GrGeosetData with vertices, indices and group tables. NewData copies and checks the caller's
 * arrays, NewObject wraps the result, and MakeHandle or an added reference passes it on. The
 * contents of a wrapped record are not rewritten here: new indices go into a copy that is swapped
 * in, which lets instanced geosets share their source's record. When geosets are merged into a
 * caller's buffer, the vertices must be converted before missing texture sets are filled.
 */
#include "Engine/Gr/GrGeoset.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"

namespace {

constexpr uint32_t GEOSET_KEY = HandleKey('g', 'r', 'g', 'm');

// The arguments of every way to create a geoset, so that all pass the same checks in NewData. Null
// groupTransformCounts means one transform a group, null transformIndices means transform 0
// throughout.
struct CreateArgs {
    uint32_t vertexCount, vertexFvf;
    const void* vertices;
    uint32_t indexCount;
    const uint16_t* indices;
    uint32_t groupCount;
    const uint32_t* groupTransformCounts;
    uint32_t entryCount;
    const uint32_t* transformIndices;
    uint32_t flags;
};

// Keeps the triangles whose indices all lie below vertexCount (a trailing partial triangle
// likewise); the rest would read past the vertices when drawn or queried.
void StoreIndices(GrGeosetData* data, uint32_t indexCount, const uint16_t* indices, uint32_t vertexCount) {
    // The record may be a copy that still holds its source's indices.
    data->m_indices.SetCountExact(0);
    uint32_t dropped = 0;
    for (uint32_t i = 0; i < indexCount; i += 3) {
        // Seven indices are taken as 3, 3 and 1; the last piece is tested and kept or dropped by
        // itself. With 4 vertices, {0, 1, 2, 2, 1, 4} keeps only the first three.
        uint32_t n = indexCount - i < 3 ? indexCount - i : 3;
        bool good = true;
        for (uint32_t k = 0; k < n; ++k) good = good && indices[i + k] < vertexCount;
        if (good)
            data->m_indices.AddN(indices + i, n);
        else
            ++dropped;
    }
    if (dropped)
        LogMsgA(LOG_ERROR, "Geoset: %u triangles name vertices past the %u there are; dropped.\n", dropped,
                vertexCount);
}

// Adopted blocks are taken over: their contents copied and the block freed here.
void Adopt(const void* block, uint32_t bytes, bool adopt) {
    if (!adopt || !block) return;
    ASSERT_TEXT(MemSize(block) >= bytes, "m_alloc >= m_count");
    MemFree(const_cast<void*>(block));
}

// Returns a record without references, or null when the groups or transforms do not fit. Adopted
// blocks are freed before those checks, so the caller has lost them even when the result is null.
GrGeosetData* NewData(const CreateArgs& a) {
    ASSERT_TEXT((a.groupCount <= 1) || (a.vertexFvf & GR_FVF_GROUP), "(groupCount <= 1) || (vertexFvf & GR_FVF_GROUP)");
    ASSERT_TEXT(a.vertexFvf & GR_FVF_POSITION, "vertexFvf & GR_FVF_POSITION");
    GrGeosetData* data = new GrGeosetData;
    data->m_vertexFvf = a.vertexFvf;
    data->m_vertexCount = data->m_bufferVertexCount = a.vertexCount;
    data->m_vertexSize = IGrGeosetVertexSize(a.vertexFvf);
    uint32_t vertexBytes = a.vertexCount * data->m_vertexSize;
    data->m_vertexBytes.SetCountExact(vertexBytes);
    if (vertexBytes) memcpy(data->m_vertexBytes.Ptr(), a.vertices, vertexBytes);
    StoreIndices(data, a.indexCount, a.indices, a.vertexCount);
    // Only now, after both arrays have been copied, may the caller's blocks go.
    Adopt(a.vertices, vertexBytes, a.flags & GR_GEOSET_ADOPT_VERTICES);
    Adopt(a.indices, a.indexCount * 2, a.flags & GR_GEOSET_ADOPT_INDICES);

    uint32_t groupCount = a.groupCount ? a.groupCount : 1;
    data->m_groupCount = groupCount;
    data->m_groupVertexCount.SetCountExact(groupCount);
    MemZero(data->m_groupVertexCount.Ptr(), data->m_groupVertexCount.Bytes());
    if (a.vertexCount && (a.vertexFvf & GR_FVF_GROUP)) {
        // The position is required and 12 bytes long, so the group word is at offset 12.
        const uint8_t* at = data->m_vertexBytes.Ptr() + 12;
        for (uint32_t v = 0; v < a.vertexCount; ++v, at += data->m_vertexSize) {
            uint32_t group;
            memcpy(&group, at, 4);
            if (group >= groupCount) {
                LogMsgA(LOG_ERROR, "Geoset: vertex %u names group %u of %u; refused.\n", v, group, groupCount);
                // No reference has been taken yet, so the record is deleted directly instead of
                // released.
                delete data;
                return nullptr;
            }
            ++data->m_groupVertexCount[group];
        }
    } else {
        // Reached by formats without a group word and by an empty vertex list; both must come with
        // a single group.
        ASSERT(groupCount == 1);
        data->m_groupVertexCount[0] = a.vertexCount;
    }
    // A group follows one to four model transforms, listed group after group: a model's
    // combiner can blend no other counts and must not read past the list.
    uint32_t entries = groupCount > a.entryCount ? groupCount : a.entryCount;
    // Running total of the transforms the groups claim. Counts {2, 1} with 3 entries reach 3 and
    // pass; with 2 entries the second group goes past the list and the geoset is refused.
    uint64_t listed = 0;
    data->m_groupTransformCount.SetCountExact(groupCount);
    for (uint32_t g = 0; g < groupCount; ++g) {
        uint32_t count = a.groupTransformCounts ? a.groupTransformCounts[g] : 1;
        listed += count;
        if (count == 0 || count > GR_GEOSET_MAX_GROUP_TRANSFORMS || listed > entries) {
            LogMsgA(LOG_ERROR, "Geoset: group %u uses %u transforms (%u listed); refused.\n", g, count, entries);
            delete data;
            return nullptr;
        }
        data->m_groupTransformCount[g] = count;
    }
    data->m_groupTransformIndex.SetCountExact(entries);
    uint32_t highest = 0;
    for (uint32_t e = 0; e < entries; ++e) {
        // The list is read for entries elements, which is at least groupCount, so a caller's array
        // must be that long even when entryCount is smaller.
        uint32_t index = a.transformIndices ? a.transformIndices[e] : 0;
        if (index > GR_GEOSET_MAX_TRANSFORM_INDEX) {
            LogMsgA(LOG_ERROR, "Geoset: transform index %u past %u; refused.\n", index, GR_GEOSET_MAX_TRANSFORM_INDEX);
            delete data;
            return nullptr;
        }
        data->m_groupTransformIndex[e] = index;
        if (index > highest) highest = index;
    }
    // The size of the transform array a user must supply, not the number of different transforms:
    // indices {0, 3, 1} give 4.
    data->m_transformCount = highest + 1;
    return data;
}

// A deep copy without references of its own, so the caller can alter it while other geosets go on
// using the source.
GrGeosetData* CopyData(const GrGeosetData& src) {
    GrGeosetData* dst = new GrGeosetData;
    ASSERT(dst != &src);
    ASSERT_TEXT(dst->m_refCount.load() == 0, "dst->GetRefCount() == 0");
    if (src.m_indices.Count()) dst->m_indices.Copy(src.m_indices.Ptr(), src.m_indices.Count());
    dst->m_groupCount = src.m_groupCount;
    dst->m_vertexCount = src.m_vertexCount;
    if (src.m_vertexBytes.Count()) dst->m_vertexBytes.Copy(src.m_vertexBytes.Ptr(), src.m_vertexBytes.Count());
    if (src.m_groupVertexCount.Count()) dst->m_groupVertexCount.Copy(src.m_groupVertexCount.Ptr(), src.m_groupVertexCount.Count());
    if (src.m_groupTransformCount.Count()) dst->m_groupTransformCount.Copy(src.m_groupTransformCount.Ptr(), src.m_groupTransformCount.Count());
    if (src.m_groupTransformIndex.Count()) dst->m_groupTransformIndex.Copy(src.m_groupTransformIndex.Ptr(), src.m_groupTransformIndex.Count());
    dst->m_vertexFvf = src.m_vertexFvf;
    dst->m_bufferVertexCount = src.m_bufferVertexCount;
    dst->m_vertexSize = src.m_vertexSize;
    dst->m_transformCount = src.m_transformCount;
    return dst;
}

// Takes the geoset's reference on the data but none on the geoset itself. IGrGeosetCreate and
// IGrGeosetCreateInstanced add that one for their caller; the public path goes through MakeHandle
// instead.
GrGeoset* NewObject(GrGeosetData* data) {
    GrGeoset* geoset = new GrGeoset;
    GrIdObjectRegister(geoset, DDI_ID_GEOSET);
    data->AddRef();
    geoset->m_data = data;
    return geoset;
}

HGrGeoset MakeHandle(GrGeoset* geoset) {
    ASSERT(PropIsInteractive());
    return (HGrGeoset)HandleCreate(geoset, "HGrGeoset", GEOSET_KEY, nullptr, nullptr);
}

HGrGeoset CreatePublic(const CreateArgs& a) {
    GrGeosetData* data = NewData(a);
    if (!data) return nullptr;
    return MakeHandle(NewObject(data));
}

}  // namespace

GrGeoset::~GrGeoset() {
    if (m_data) m_data->Release();
}

// For 0x305 this is 24 bytes of position and normal plus two sets of 8, so 40.
uint32_t IGrGeosetVertexSize(uint32_t fvf) { return GrFvfGetVertexSize(fvf & 0xFF) + 8 * GR_FVF_TEXCOORD_COUNT(fvf); }

// One group that follows transform 0: the null lists make NewData fill in a single entry with
// count 1 and index 0.
HGrGeoset GrGeosetCreate(uint32_t vertexCount, uint32_t vertexFvf, const void* vertices, uint32_t indexCount,
                         const uint16_t* indices, uint32_t flags) {
    return CreatePublic({vertexCount, vertexFvf, vertices, indexCount, indices, 1, nullptr, 0, nullptr, flags});
}

HGrGeoset GrGeosetCreateGrouped(uint32_t vertexCount, uint32_t vertexFvf, const void* vertices, uint32_t indexCount,
                                const uint16_t* indices, uint32_t groupCount, const uint32_t* groupTransformCounts,
                                uint32_t entryCount, const uint32_t* transformIndices, uint32_t flags) {
    return CreatePublic({vertexCount, vertexFvf, vertices, indexCount, indices, groupCount, groupTransformCounts,
                         entryCount, transformIndices, flags});
}

// The internal form without a handle: the caller owns one reference to the result, or gets null
// when the data was refused.
GrGeoset* IGrGeosetCreate(uint32_t vertexCount, uint32_t vertexFvf, const void* vertices, uint32_t indexCount,
                          const uint16_t* indices, uint32_t flags) {
    GrGeosetData* data = NewData({vertexCount, vertexFvf, vertices, indexCount, indices, 1, nullptr, 0, nullptr, flags});
    if (!data) return nullptr;
    GrGeoset* geoset = NewObject(data);
    geoset->AddRef();
    return geoset;
}

GrGeoset* IGrGeosetFromHandle(HGrGeoset geoset) {
    return static_cast<GrGeoset*>(GrIdResolveHandle(HandleOf(geoset), GEOSET_KEY, DDI_ID_GEOSET));
}

// The new geoset has its own copy of the vertices, and the source stays as it was. Indices are
// checked against the source's current vertex count, which GrGeosetSetIndices may have lowered.
HGrGeoset GrGeosetCreateReindexed(HGrGeoset source, uint32_t indexCount, const uint16_t* indices, uint32_t flags) {
    GrGeoset* sourcePtr = static_cast<GrGeoset*>(HandleGet(HandleOf(source), GEOSET_KEY));
    ASSERT(sourcePtr);
    GrGeosetData* data = CopyData(*sourcePtr->m_data);
    StoreIndices(data, indexCount, indices, data->m_vertexCount);
    Adopt(indices, indexCount * 2, flags & GR_GEOSET_ADOPT_INDICES);
    return MakeHandle(NewObject(data));
}

void GrGeosetSetIndices(HGrGeoset geoset, uint32_t indexCount, const uint16_t* indices, uint32_t vertexCount,
                        uint32_t flags) {
    GrGeoset* ptr = IGrGeosetFromHandle(geoset);
    // The present record may be shared with instanced geosets, so the change is made on a copy.
    GrGeosetData* data = CopyData(*ptr->m_data);
    // vertexCount may shrink the used range and later widen it again, but not past the vertices
    // stored. m_bufferVertexCount keeps that limit.
    ASSERT_TEXT(vertexCount <= data->m_bufferVertexCount, "vertexCount <= m_bufferVertexCount");
    StoreIndices(data, indexCount, indices, vertexCount);
    Adopt(indices, indexCount * 2, flags & GR_GEOSET_ADOPT_INDICES);
    data->m_vertexCount = vertexCount;
    uint32_t groups = 0, sum = 0;
    // sum is the first vertex of group g, and a group counts while that start is not past
    // vertexCount. Groups of {4, 4, 4} with vertexCount 5 start at 0, 4 and 8, so two remain. The
    // walk covers the full table, so a larger count brings groups back; the first group starts at
    // 0 and so always counts.
    for (uint32_t g = 0; g < data->m_groupVertexCount.Count(); ++g) {
        if (sum <= vertexCount) ++groups;
        sum += data->m_groupVertexCount[g];
    }
    data->m_groupCount = groups;
    // The old record goes only after the new one is complete. An instanced geoset made earlier
    // still holds it and keeps the old indices.
    data->AddRef();
    ptr->m_data->Release();
    ptr->m_data = data;
    GrIdRelease(DDI_ID_GEOSET, ptr->m_id);
}

// Adds one geoset to a merged buffer and moves both bases on, so repeated calls pack geosets one
// behind the other. The caller must have room for all stored vertices and all indices.
void IGrGeosetAppend(GrGeoset* geoset, void* destVertices, uint32_t destFvf, uint16_t* destIndices,
                     uint32_t* vertexBase, uint32_t* indexBase, const GrMatrix* worldMatrix,
                     const GrMatrix* texMatrix) {
    const GrGeosetData& d = *geoset->m_data;
    // A world matrix forces the transform, so destFvf must then have no group. A grouped source
    // picks worldMatrix[group], so it needs one matrix for each group; with a null matrix, destFvf
    // must keep the source's group. All stored vertices are written, not just the used range.
    ConvertFvf(destVertices, *vertexBase, destFvf, d.m_vertexBytes.Ptr(), d.m_vertexFvf, d.m_bufferVertexCount,
               worldMatrix, worldMatrix != nullptr);
    // Only set 0 is transformed. texMatrix is read whenever the destination has texture sets and
    // must not be null then.
    if (GR_FVF_TEXCOORD_COUNT(destFvf))
        GrFvfTransformTexCoords(destVertices, *vertexBase, destFvf, 0, d.m_bufferVertexCount, texMatrix);
    // Uses the base from before this geoset is counted: with 100 vertices already there, index 5
    // becomes 105. The sum must fit 16 bits, so a merged buffer can address at most 65536
    // vertices.
    for (uint32_t i = 0; i < d.m_indices.Count(); ++i)
        destIndices[*indexBase + i] = (uint16_t)(d.m_indices[i] + *vertexBase);
    *vertexBase += d.m_bufferVertexCount;
    *indexBase += d.m_indices.Count();
}

namespace {

// The offset of set k counting every set below it (the geoset's own size rule).
uint32_t SetOffset(uint32_t fvf, uint32_t k) { return GrFvfGetVertexSize(fvf & 0x7F) + 8 * k; }

// Gives every vertex the same pair in a set the geoset lacks: value if there is one, else the mean
// position if asked, else zeros. destVertices is this geoset's first vertex in the buffer, not the
// start of the buffer.
void WriteTexCoord(GrGeoset* geoset, void* destVertices, uint32_t destFvf, uint32_t stride, const float* value,
                   uint32_t texCoord, bool mean) {
    const GrGeosetData& d = *geoset->m_data;
    // The geoset brought this set itself and ConvertFvf has written it, so it must not be
    // overwritten.
    if (GR_FVF_TEXCOORD_COUNT(d.m_vertexFvf) > texCoord) return;
    uint32_t texCount = GR_FVF_TEXCOORD_COUNT(destFvf);
    ASSERT(texCoord < texCount);
    uint8_t* first = (uint8_t*)destVertices;
    float pair[2] = {0, 0};
    if (value) {
        pair[0] = value[0];
        pair[1] = value[1];
    } else if (mean && d.m_bufferVertexCount) {
        // The centre of the vertices' x and y.
        const uint8_t* at = first;
        // The positions are read from the destination, so ConvertFvf must have run and any world
        // matrix is already in them. Corners (0,0), (2,0), (2,2) and (0,2) give the pair (1, 1).
        for (uint32_t v = 0; v < d.m_bufferVertexCount; ++v, at += stride) {
            float xy[2];
            memcpy(xy, at, 8);
            pair[0] += xy[0];
            pair[1] += xy[1];
        }
        pair[0] /= (float)d.m_bufferVertexCount;
        pair[1] /= (float)d.m_bufferVertexCount;
    }
    // For destFvf 0x305 and texCoord 1 the pair goes to byte 24 + 8 = 32 of each vertex.
    uint32_t offset = SetOffset(destFvf, texCoord);
    uint8_t* at = first;
    for (uint32_t v = 0; v < d.m_bufferVertexCount; ++v, at += stride) memcpy(at + offset, pair, 8);
}

}  // namespace

void IGrGeosetFillTexCoord(GrGeoset* geoset, void* destVertices, uint32_t destFvf, uint32_t stride,
                           const float* value, uint32_t texCoord) {
    WriteTexCoord(geoset, destVertices, destFvf, stride, value, texCoord, true);
}

// With no value and no mean the pair keeps its initial zeros.
void IGrGeosetClearTexCoord(GrGeoset* geoset, void* destVertices, uint32_t destFvf, uint32_t stride,
                            uint32_t texCoord) {
    WriteTexCoord(geoset, destVertices, destFvf, stride, nullptr, texCoord, false);
}

// Writes one bound for each group, so out needs IGrGeosetGetGroupCount elements; an instanced
// geoset writes a single one around all its instances.
void IGrGeosetGetGroupBounds(GrGeoset* geoset, GrBound* out) {
    if (geoset->m_instanceCount) {
        out[0] = geoset->m_instanceBound;
        return;
    }
    const GrGeosetData& d = *geoset->m_data;
    const uint8_t* at = d.m_vertexBytes.Ptr();
    // Each group is taken as one run of vertices right behind the previous group's, so vertices
    // must be stored in group order. With counts {4, 6}, group 1 covers vertices 4 to 9.
    for (uint32_t g = 0; g < d.m_groupCount; ++g) {
        uint32_t n = d.m_groupVertexCount[g];
        GrBoundFromPoints(&out[g], n, at, d.m_vertexSize);
        at += (size_t)n * d.m_vertexSize;
    }
}

// Both pointers lead into the geoset's record and hold only while that record does;
// GrGeosetSetIndices may end it.
void IGrGeosetGetGroupTransforms(GrGeoset* geoset, const uint32_t** groupTransformCounts,
                                 const uint32_t** transformIndices) {
    *groupTransformCounts = geoset->m_data->m_groupTransformCount.Ptr();
    *transformIndices = geoset->m_data->m_groupTransformIndex.Ptr();
}

uint32_t IGrGeosetGetGroupCount(GrGeoset* geoset) { return geoset->m_data->m_groupCount; }
uint32_t IGrGeosetGetIndexCount(GrGeoset* geoset) { return geoset->m_data->m_indices.Count(); }
// The used range, which can be smaller than the stored m_bufferVertexCount after
// GrGeosetSetIndices.
uint32_t IGrGeosetGetVertexCount(GrGeoset* geoset) { return geoset->m_data->m_vertexCount; }
uint32_t IGrGeosetGetTransformCount(GrGeoset* geoset) { return geoset->m_data->m_transformCount; }

// Hands out the record's own index array, not a copy, so it must be fetched again after
// GrGeosetSetIndices. The vertex count is the used range; DdiGeosetGetBuffers gives the stored
// one.
void DdiGeosetGetData(uint32_t geosetId, uint32_t* indexCount, const uint16_t** indices, uint32_t* vertexCount) {
    const GrGeosetData& d = *static_cast<GrGeoset*>(GrIdResolve(DDI_ID_GEOSET, geosetId))->m_data;
    *indexCount = d.m_indices.Count();
    *indices = d.m_indices.Ptr();
    *vertexCount = d.m_vertexCount;
}

void DdiGeosetGetBuffers(uint32_t geosetId, uint32_t* bufferVertexCount, const uint8_t** vertices,
                         uint32_t* vertexFvf) {
    const GrGeosetData& d = *static_cast<GrGeoset*>(GrIdResolve(DDI_ID_GEOSET, geosetId))->m_data;
    *bufferVertexCount = d.m_bufferVertexCount;
    *vertices = d.m_vertexBytes.Ptr();
    *vertexFvf = d.m_vertexFvf;
}

// The result shares the source's record through a reference of its own, so no vertices are copied
// and the source may be released first. The caller owns one reference to the result.
GrGeoset* IGrGeosetCreateInstanced(GrGeoset* source, uint32_t count, const float* rows, uint32_t codes) {
    ASSERT_TEXT(count, "count");
    ASSERT_TEXT(rows, "rows");
    ASSERT_TEXT(!source->m_instanceCount, "!source->m_instanceCount");
    // m_instanceBound is a single box for the whole geoset, which leaves no place for bounds by
    // group.
    if (source->m_data->m_groupCount > 1) {
        LogMsgA(LOG_ERROR, "Instanced geoset: the source has %u groups; refused.\n", source->m_data->m_groupCount);
        return nullptr;
    }
    GrGeoset* geoset = NewObject(source->m_data);
    geoset->AddRef();
    // The rows are copied, so the caller's array is needed only during this call.
    geoset->m_instanceRows.AddN(rows, count * DDI_INSTANCE_FLOATS);
    geoset->m_instanceCount = count;
    geoset->m_instanceCodes = codes;
    // The bound of every instance: the source box's corners placed by each instance's rows.
    GrBound box;
    // One box is enough room: the source is not instanced and has a single group.
    IGrGeosetGetGroupBounds(source, &box);
    Array<MathVec3> corners;
    corners.SetCountExact(8 * count);
    for (uint32_t i = 0; i < count; ++i) {
        const float* r = rows + (size_t)i * DDI_INSTANCE_FLOATS;
        // The bits of c choose the side on x, y and z: c = 5 is the corner at +x, -y, +z.
        for (uint32_t c = 0; c < 8; ++c) {
            const float p[3] = {box.m_center.x + (c & 1 ? box.m_boxExtent.x : -box.m_boxExtent.x),
                                box.m_center.y + (c & 2 ? box.m_boxExtent.y : -box.m_boxExtent.y),
                                box.m_center.z + (c & 4 ? box.m_boxExtent.z : -box.m_boxExtent.z)};
            float out[3];
            for (uint32_t k = 0; k < 3; ++k) {
                const float* row = r + 4 * k;
                // The fourth number of a row is the translation: the row {2, 0, 0, 5} moves x = -1
                // and x = 1 to 3 and 7.
                out[k] = row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + row[3];
            }
            corners[8 * i + c] = {out[0], out[1], out[2]};
        }
    }
    // Placing a box by such rows keeps it within the hull of its placed corners, so eight points
    // an instance stand in for all its vertices.
    GrBoundFromPoints(&geoset->m_instanceBound, corners.Count(), corners.Ptr(), sizeof(MathVec3));
    return geoset;
}

// A count of 0 marks a geoset without instances. The rows belong to the geoset and hold
// DDI_INSTANCE_FLOATS floats for each instance.
void DdiGeosetGetInstances(uint32_t geosetId, uint32_t* count, const float** rows, uint32_t* codes) {
    const GrGeoset* g = static_cast<GrGeoset*>(GrIdResolve(DDI_ID_GEOSET, geosetId));
    *count = g->m_instanceCount;
    *rows = g->m_instanceRows.Ptr();
    *codes = g->m_instanceCodes;
}
