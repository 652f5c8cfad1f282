// Models made from other models or geometry: clones, merged ground-cover clusters and the
// procedural shapes.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelInternal.h"
#include "Engine/Gr/GrShape.h"
#include "Engine/Gr/GrTransform.h"

namespace {

constexpr uint32_t GEOSET_KEY = HandleKey('g', 'r', 'g', 'm');
// Merged vertices are addressed by 16-bit indices.
constexpr uint32_t MAX_MERGED_VERTICES = 0x10000;
// Texture-coordinate codes of a merged model, one nibble per set.
constexpr uint32_t TEXCOORD_CODE_TRANSLATION = 1;
constexpr uint32_t TEXCOORD_CODE_ZERO = 2;
// Eight nibbles fill the 32-bit flags word, so the largest shift used to read a code is 28.
constexpr uint32_t TEXCOORD_CODES = 8;

// Expects a new, zeroed submodel: pointers already in dst are overwritten without being released.
// modelId comes from the caller so that the copy names its own model and not the source.
void CopySubmodel(GrSubmodel* dst, const GrSubmodel& src, uint32_t modelId) {
    dst->modelId = modelId;
    dst->index = src.index;
    dst->dynamicGeometryId = src.dynamicGeometryId;
    dst->geosetId = src.geosetId;
    dst->sortOrder = src.sortOrder;
    dst->distance = src.distance;
    dst->shaderId = src.shaderId;
    dst->shaderFlags = src.shaderFlags;
    dst->collageId = src.collageId;
    dst->materialFlags = src.materialFlags;
    dst->frustumId = src.frustumId;
    dst->color = src.color;
    dst->lightZone[0] = src.lightZone[0];
    dst->lightZone[1] = src.lightZone[1];
    dst->worldBound = src.worldBound;
    dst->lightMask = src.lightMask;
    // The constants are copied by value in their stored order, which keeps the ascending keys
    // without another sort.
    dst->constants.SetCountExact(0);
    if (src.constants.Count()) dst->constants.AddN(src.constants.Ptr(), src.constants.Count());
    dst->dynamicGeometry = src.dynamicGeometry;
    dst->geoset = src.geoset;
    // Geometry is shared with the source, so each submodel holds its own reference. One of the two
    // pointers may be null; the material below is taken without a test and must be present.
    if (dst->dynamicGeometry) dst->dynamicGeometry->AddRef();
    if (dst->geoset) dst->geoset->AddRef();
    dst->material = src.material;
    GrMaterialAddRef(dst->material);
    dst->visible = src.visible;
}

void CopyMatrices(Array<GrMatrix>* dst, const Array<GrMatrix>& src) {
    dst->SetCountExact(0);
    if (src.Count()) dst->AddN(src.Ptr(), src.Count());
}

// Consumes the geoset handle: once the model has been created, the model's own reference keeps the
// geoset alive. The material handle stays open and remains the caller's.
HGrModel OneSubmodelModel(HGrGeoset geoset, HGrMaterial material) {
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    HandleClose(HandleOf(geoset));
    return model;
}

}  // namespace

// --- Clone ---------------------------------------------------------------------------------------

HGrModel GrModelClone(HGrModel model) {
    ASSERT(PropIsInteractive());
    GrModel* src = IGrModelFromHandle(model);
    // The tag, layer and render count are left as the new model has them. The render count in
    // particular belongs to queue entries, and the clone has none.
    GrModel* m = IGrModelNew(src->m_submodel.Count());
    IGrCombinerCopy(&m->m_combiner, &src->m_combiner);
    CopyMatrices(&m->m_bumpMatrices, src->m_bumpMatrices);
    CopyMatrices(&m->m_texMatrices, src->m_texMatrices);
    // Submodels keep their positions, so the ranges in the copied combiner still match them.
    for (uint32_t i = 0; i < src->m_submodel.Count(); ++i) CopySubmodel(m->m_submodel.At(i), src->m_submodel[i], m->m_id);
    // The frustum and light zones are shared, not duplicated; each non-null one gets a reference
    // for the clone.
    m->m_frustum = src->m_frustum;
    if (m->m_frustum) m->m_frustum->AddRef();
    m->m_lightZone = src->m_lightZone;
    if (m->m_lightZone) m->m_lightZone->AddRef();
    m->m_lightZone2 = src->m_lightZone2;
    if (m->m_lightZone2) m->m_lightZone2->AddRef();
    m->m_instanced = src->m_instanced;
    return IGrModelMakeHandle(m);
}

// --- Merged ----------------------------------------------------------------------------------------

HGrModel GrModelCreateMerged(uint32_t count, const HGrGeoset* geosets, HGrMaterial material,
                             const float (*xWorldTransform)[4], const float (*yWorldTransform)[4],
                             const float (*zWorldTransform)[4], const float (*xTextureTransform)[3],
                             const float (*yTextureTransform)[3], uint32_t texCoordFlags) {
    // Works in two passes: the first resolves the geosets and adds up their sizes so that a
    // refusal comes before any vertex is written, the second appends each geoset with its own
    // transforms into buffers of exactly that size.
    ASSERT(PropIsInteractive());
    ASSERT_TEXT(geosets, "geoset");
    ASSERT_TEXT(xWorldTransform, "xWorldTransform");
    ASSERT_TEXT(yWorldTransform, "yWorldTransform");
    ASSERT_TEXT(zWorldTransform, "zWorldTransform");
    ASSERT_TEXT(xTextureTransform, "xTextureTransform");
    ASSERT_TEXT(yTextureTransform, "yTextureTransform");
    GrMaterial* materialPtr = IGrMaterialFromHandle(material);

    // Geosets come from map data: a grouped one or a merge past 16-bit indices is refused.
    Array<GrGeoset*> sources;
    sources.SetCountExact(count);
    // The sums are 64-bit so that a long list cannot wrap around and slip under the limit tested
    // below.
    uint64_t vertexCount = 0, indexCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        GrGeoset* g = static_cast<GrGeoset*>(GrIdResolveHandle(HandleOf(geosets[i]), GEOSET_KEY, DDI_ID_GEOSET));
        ASSERT_TEXT(g, "geoset");
        // Each source gets one world matrix in the merge, which leaves no way to place several
        // groups separately.
        if (IGrGeosetGetGroupCount(g) > 1) {
            LogMsgA(LOG_ERROR, "Merged model: geoset %u has %u groups; refused.\n", i, IGrGeosetGetGroupCount(g));
            return nullptr;
        }
        sources[i] = g;
        // Has to be the same count by which IGrGeosetAppend advances vertexOffset; the assertion
        // after the append loop checks this.
        vertexCount += g->m_data->m_bufferVertexCount;
        indexCount += IGrGeosetGetIndexCount(g);
    }
    // Exactly 65536 vertices still pass, because the highest index is then 65535, the largest
    // 16-bit value.
    if (vertexCount > MAX_MERGED_VERTICES) {
        // The log format takes a 32-bit value, so a larger total is shown as the 32-bit maximum.
        uint32_t shown = vertexCount > 0xFFFFFFFF ? 0xFFFFFFFF : (uint32_t)vertexCount;
        LogMsgA(LOG_ERROR, "Merged model: %u vertices exceed 16-bit indices; refused.\n", shown);
        return nullptr;
    }

    // One past the highest set with a nonzero code. Flags of 0x200 have a code only in nibble 2,
    // which gives 3.
    uint32_t codeSets = 0;
    for (uint32_t k = 0; k < TEXCOORD_CODES; ++k)
        if ((texCoordFlags >> (4 * k)) & 0xF) codeSets = k + 1;
    uint32_t texSets = GrMaterialGetTexArrayRange(materialPtr);
    // The vertex format must hold every set a code refers to, even one the material does not use.
    // With codeSets 3 and a material range of 2, the merged vertices get 3 sets.
    if (codeSets > texSets) texSets = codeSets;
    uint32_t fvf, vertexSize;
    GrFvfForTexCoords(true, texSets, 1, &fvf, &vertexSize);

    Array<uint8_t> vertices;
    Array<uint16_t> indices;
    vertices.SetCountExact((uint32_t)vertexCount * vertexSize);
    // Zeroed first so that any vertex bytes the append does not write have a defined value.
    if (vertices.Count()) MemZero(vertices.Ptr(), vertices.Bytes());
    indices.SetCountExact((uint32_t)indexCount);
    uint32_t vertexOffset = 0, indexOffset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        GrMatrix world, texture;
        GrMatrixFromRows(&world, xWorldTransform[i], yWorldTransform[i], zWorldTransform[i]);
        GrMatrixFromTexRows(&texture, xTextureTransform[i], yTextureTransform[i]);
        // Taken before the append, which moves vertexOffset past this geoset; the code loop below
        // needs its first vertex. At offset 24 with 32-byte vertices, the region starts at byte
        // 768.
        uint8_t* region = vertices.Ptr() + (size_t)vertexOffset * vertexSize;
        IGrGeosetAppend(sources[i], vertices.Ptr(), fvf, indices.Ptr(), &vertexOffset, &indexOffset, &world, &texture);
        // Runs after the append so that a code has the last word on its set. Flags of 0x21 fill
        // set 0 with the translation and clear set 1; a zero nibble below codeSets leaves its set
        // alone.
        for (uint32_t k = 0; k < codeSets; ++k) {
            uint32_t code = (texCoordFlags >> (4 * k)) & 0xF;
            if (code == TEXCOORD_CODE_TRANSLATION) {
                // Column 3 holds the translation, so every vertex of this geoset gets the same
                // pair. A geoset placed at (12, 7, 3) gets (12, 7).
                float value[2] = {world.m[0][3], world.m[1][3]};
                IGrGeosetFillTexCoord(sources[i], region, fvf, vertexSize, value, k);
            } else if (code == TEXCOORD_CODE_ZERO) {
                IGrGeosetClearTexCoord(sources[i], region, fvf, vertexSize, k);
            }
        }
    }
    // A mismatch would mean that the buffers were overrun or left partly unfilled.
    ASSERT_TEXT(vertexOffset == vertexCount, "vertexOffset == vertexCount");
    ASSERT_TEXT(indexOffset == indexCount, "indexOffset == indexCount");

    GrGeoset* merged = IGrGeosetCreate((uint32_t)vertexCount, fvf, vertices.Ptr(), (uint32_t)indexCount,
                                       indices.Ptr(), 0);
    if (!merged) return nullptr;
    GrIdObject* geometry = merged;
    GrModel* model = IGrModelCreateFromObjects(1, &geometry, &materialPtr, nullptr, nullptr);
    // The model has taken its own reference, so dropping the creator's leaves the model as the
    // owner.
    merged->Release();
    return IGrModelMakeHandle(model);
}

// --- Procedural shapes -----------------------------------------------------------------------------

HGrModel GrModelCreateCylinder(float centreX, float centreY, float radius, const float zRange[2], uint32_t segments,
                               HGrMaterial material) {
    return OneSubmodelModel(GrGeosetCreateCylinder(centreX, centreY, radius, zRange, segments), material);
}

HGrModel GrModelCreateDisc(const MathVec3* centre, float radius, uint32_t segments, uint32_t textureMode,
                           HGrMaterial material) {
    // Fewer than three segments cannot enclose an area.
    ASSERT_TEXT(segments >= 3, "rings >= 3");
    ASSERT_TEXT(HandleGet(HandleOf(material), GR_MATERIAL_KEY), "materialPtr");
    Array<GrShapeVertex> vertices;
    Array<uint16_t> indices;
    IGrShape::BuildDisc(*centre, radius, segments, textureMode, &vertices, &indices);
    HGrGeoset geoset =
        GrGeosetCreate(vertices.Count(), GR_SHAPE_FVF, vertices.Ptr(), indices.Count(), indices.Ptr(), 0);
    return OneSubmodelModel(geoset, material);
}

HGrModel GrModelCreateQuad(const MathRect* rect, float z, uint32_t textureMode, HGrMaterial material) {
    return OneSubmodelModel(GrGeosetCreateQuad(rect, z, textureMode), material);
}
