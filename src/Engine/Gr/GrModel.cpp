// Model objects and submodels: creation, destruction, editing and the engine-side reads.
#include "Engine/Gr/GrModel.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrFrustumShare.h"
#include "Engine/Gr/GrLightInternal.h"
#include "Engine/Gr/GrModelInternal.h"
#include "Engine/Gr/GrTransform.h"

namespace {

// One key covers both kinds of geometry, so resolving a handle doesn't tell which it is; m_type
// does.
constexpr uint32_t GEOMETRY_KEY = HandleKey('g', 'r', 'g', 'm');

// The geometry behind a 'grgm' handle: a geoset (type 4) or dynamic geometry (type 2).
GrIdObject* ResolveGeometry(HGrGeoset handle) {
    CRefObj* object = HandleGet(HandleOf(handle), GEOMETRY_KEY);
    if (!object) return nullptr;
    GrIdObject* geometry = static_cast<GrIdObject*>(object);
    ASSERT_TEXT(geometry->m_type == DDI_ID_GEOSET || geometry->m_type == DDI_ID_GEOMETRY,
                "geometry->m_type == DDI_ID_GEOSET || geometry->m_type == DDI_ID_GEOMETRY");
    return geometry;
}

// The material behind a handle, or null when it resolves to nothing (callers assert with
// their own texts).
GrMaterial* MaterialOrNull(HGrMaterial material) {
    // The lookup under the key comes first, so the conversion runs only for a handle that
    // resolves.
    return HandleGet(HandleOf(material), GR_MATERIAL_KEY) ? IGrMaterialFromHandle(material) : nullptr;
}

void GrowZeroed(Array<GrMatrix>* matrices, uint32_t count) {
    // GrowCount takes the last index needed, not a count: a range of 3 asks for index 2. The test
    // for zero keeps count - 1 from wrapping to 0xFFFFFFFF.
    if (count) matrices->GrowCount(count - 1, true);
}

// Texture matrices cover every material's transform range; bump matrices those of the
// materials whose shader reads them. Never shrunk.
void SizeMatrixArrays(GrModel* model, GrSubmodel* sub) {
    // Reads sub->material and sub->shaderFlags, so IGrModelStoreMaterial has to run first.
    uint32_t range = GrMaterialGetTexTransformRange(sub->material);
    GrowZeroed(&model->m_texMatrices, range);
    if (sub->shaderFlags & GR_SHADER_USES_BUMP) GrowZeroed(&model->m_bumpMatrices, range);
}

// Guards the setters that drop an object the model refers to: geometry, material, frustum and
// light zone. Colour, visibility, constants and transforms are changed without this check.
void CheckNotQueued(const GrModel* model) { ASSERT_TEXT(model->m_renderRefCount == 0, "m_renderRefCount == 0"); }

GrSubmodel* SubmodelAt(GrModel* model, uint32_t index) {
    ASSERT_TEXT(index < model->m_submodel.Count(), "index < m_submodel.Count()");
    // The pointer leads into the model's own array, so it is borrowed and must not outlive the
    // model.
    return model->m_submodel.At(index);
}

}  // namespace

// --- Submodel parts ------------------------------------------------------------------------------

void IGrModelStoreGeometry(GrSubmodel* sub, GrIdObject* geometry) {
    // Takes a reference and overwrites the fields without releasing what they held, so a caller
    // replacing geometry has to keep the old pointers itself. Afterwards exactly one of geoset and
    // dynamicGeometry is set, and the other has a null pointer and DDI_INVALID_ID.
    geometry->AddRef();
    if (geometry->m_type == DDI_ID_GEOSET) {
        sub->geoset = static_cast<GrGeoset*>(geometry);
        sub->dynamicGeometry = nullptr;
        sub->geosetId = geometry->m_id;
        sub->dynamicGeometryId = DDI_INVALID_ID;
    } else {
        sub->dynamicGeometry = static_cast<CIGrGeometry*>(geometry);
        sub->geoset = nullptr;
        sub->dynamicGeometryId = geometry->m_id;
        sub->geosetId = DDI_INVALID_ID;
    }
}

void IGrModelReleaseGeometry(GrSubmodel* sub) {
    if (sub->geoset) sub->geoset->Release();
    if (sub->dynamicGeometry) sub->dynamicGeometry->Release();
    // Nulling the pointers makes a second call do nothing. The ids are left as they were.
    sub->geoset = nullptr;
    sub->dynamicGeometry = nullptr;
}

void IGrModelStoreMaterial(GrSubmodel* sub, GrMaterial* material) {
    // As with geometry, the previous material is overwritten without a release. The draw info is
    // stored in the submodel beside the pointer, so both have to change together through this
    // function.
    GrMaterialAddRef(material);
    sub->material = material;
    GrMaterialGetDrawInfo(material, &sub->shaderId, &sub->shaderFlags, &sub->collageId, &sub->materialFlags,
                          &sub->sortOrder);
}

GrModel* IGrModelNew(uint32_t submodelCount) {
    GrModel* model = new GrModel;
    GrIdObjectRegister(model, DDI_ID_MODEL);
    // This reference belongs to the creator, and IGrModelMakeHandle gives it up later. The
    // submodels are only allocated here; the caller still has to fill each one and build the
    // combiner.
    model->AddRef();
    model->m_submodel.SetCountExact(submodelCount);
    return model;
}

HGrModel IGrModelMakeHandle(GrModel* model) {
    ASSERT(PropIsInteractive());
    HGrModel handle = (HGrModel)HandleCreate(model, "HGrModel", GR_MODEL_KEY, nullptr, nullptr);
    // Drops the reference taken in IGrModelNew, leaving the handle to keep the model alive. Call
    // this once per model, and don't release that reference again afterwards.
    model->Release();
    return handle;
}

// --- Lifetime ------------------------------------------------------------------------------------

GrModel::GrModel() = default;

GrModel::~GrModel() {
    // Both counts must be back to 0 before destruction. The message goes out ahead of the
    // assertion so that the log names the model's tag.
    if (m_renderRefCount) {
        LogMsgA(2, "Model 0x%x closed while queued for render.\n", m_tag);
        ASSERT_TEXT(false, "Model closed while in render queue");
    }
    if (m_cachedCount) {
        LogMsgA(2, "Model 0x%x closed while cached.\n", m_tag);
        ASSERT_TEXT(false, "Model closed while cached");
    }
    // The decrement inside the test visits Count() - 1 down to 0 with an unsigned index, and does
    // nothing for an empty model.
    for (uint32_t i = m_submodel.Count(); i-- > 0;) {
        GrSubmodel* sub = m_submodel.At(i);
        GrMaterialRelease(sub->material);
        IGrModelReleaseGeometry(sub);
    }
    // The frustum goes back through GrFrustumRelease rather than a plain Release, here as in
    // SetFrustum.
    if (m_frustum) GrFrustumRelease(m_frustum);
    if (m_lightZone) m_lightZone->Release();
    if (m_lightZone2) m_lightZone2->Release();
}

// Takes its own references to the geometry and materials; the caller's stay with the caller. The
// returned model carries the creator's reference. The visible and colors arrays may each be null,
// which means every submodel is visible and coloured 0xFFFFFFFF.
GrModel* IGrModelCreateFromObjects(uint32_t count, GrIdObject* const* geometry, GrMaterial* const* materials,
                                   const uint32_t* visible, const uint32_t* colors) {
    GrModel* model = IGrModelNew(count);
    for (uint32_t i = 0; i < count; ++i) {
        GrSubmodel* sub = model->m_submodel.At(i);
        IGrModelStoreGeometry(sub, geometry[i]);
        IGrModelStoreMaterial(sub, materials[i]);
        sub->modelId = model->m_id;
        sub->index = i;
        sub->visible = visible ? visible[i] : 1;
        sub->color = colors ? colors[i] : 0xFFFFFFFF;
        sub->frustumId = DDI_INVALID_ID;
        // Runs once per submodel, so the arrays end at the largest range: materials with ranges 1
        // and 3 leave at least 3 texture matrices.
        SizeMatrixArrays(model, sub);
    }
    // Built last, because it reads the finished submodels as one array.
    IGrCombinerBuild(&model->m_combiner, model->m_submodel.Ptr(), count);
    return model;
}

GrModel* IGrModelCreate(uint32_t count, const HGrGeoset* geometry, const HGrMaterial* materials,
                        const uint32_t* visible, const uint32_t* colors) {
    ASSERT(PropIsInteractive());
    ASSERT_TEXT(geometry, "geoset");
    ASSERT_TEXT(materials, "material");
    Array<GrIdObject*> geometryPtrs;
    Array<GrMaterial*> materialPtrs;
    geometryPtrs.SetCountExact(count);
    materialPtrs.SetCountExact(count);
    // All handles are resolved before a model exists, so a bad one asserts without leaving a
    // half-filled model behind.
    for (uint32_t i = 0; i < count; ++i) {
        geometryPtrs[i] = ResolveGeometry(geometry[i]);
        materialPtrs[i] = MaterialOrNull(materials[i]);
        ASSERT_TEXT(geometryPtrs[i] && materialPtrs[i], "result");
    }
    return IGrModelCreateFromObjects(count, geometryPtrs.Ptr(), materialPtrs.Ptr(), visible, colors);
}

HGrModel GrModelCreate(uint32_t count, const HGrGeoset* geometry, const HGrMaterial* materials,
                       const uint32_t* visible, const uint32_t* colors) {
    return IGrModelMakeHandle(IGrModelCreate(count, geometry, materials, visible, colors));
}

GrModel* IGrModelFromHandle(HGrModel model) {
    return static_cast<GrModel*>(GrIdResolveHandle(HandleOf(model), GR_MODEL_KEY, DDI_ID_MODEL));
}

// --- Geometry and material -----------------------------------------------------------------------

// The combiner's layout follows the geometry; the world transforms set so far survive.
// The new reference is taken first: the old and the new geometry may be one object.
static void ReplaceGeometry(GrSubmodel* sub, GrIdObject* geometry) {
    // IGrModelReleaseGeometry works on a submodel, so the old pointers are parked in a scratch one
    // before the store overwrites them.
    GrSubmodel old = {};
    old.geoset = sub->geoset;
    old.dynamicGeometry = sub->dynamicGeometry;
    IGrModelStoreGeometry(sub, geometry);
    IGrModelReleaseGeometry(&old);
}

static void RebuildKeepingTransforms(GrModel* model) {
    // Saving has to come before the rebuild and restoring after it, or the world transforms set so
    // far would be lost with the old layout.
    IGrCombinerSaveTransforms(&model->m_combiner);
    IGrCombinerBuild(&model->m_combiner, model->m_submodel.Ptr(), model->m_submodel.Count());
    IGrCombinerRestoreTransforms(&model->m_combiner);
    // The material setters end with this same call on the model's id, and the colour and
    // visibility setters don't make it. A new setter that swaps geometry or material should follow
    // the same pattern.
    GrIdRelease(DDI_ID_MODEL, model->m_id);
}

void GrModelSetGeometry(HGrModel model, uint32_t index, HGrGeoset geometry) {
    GrModel* m = IGrModelFromHandle(model);
    CheckNotQueued(m);
    GrIdObject* geometryPtr = ResolveGeometry(geometry);
    ASSERT_TEXT(geometryPtr, "geometryPtr");
    ReplaceGeometry(SubmodelAt(m, index), geometryPtr);
    RebuildKeepingTransforms(m);
}

void GrModelSetGeosets(HGrModel model, uint32_t count, const HGrGeoset* geometry) {
    GrModel* m = IGrModelFromHandle(model);
    CheckNotQueued(m);
    ASSERT_TEXT(count, "count");
    ASSERT_TEXT(geometry, "geoset");
    ASSERT_TEXT(count <= m->m_submodel.Count(), "count <= m_submodel.Count()");
    // Replaces the leading submodels only: with 5 submodels and a count of 2, submodels 2 to 4
    // keep their geometry. The combiner is rebuilt once after the loop rather than per submodel.
    for (uint32_t i = 0; i < count; ++i) {
        GrIdObject* geometryPtr = ResolveGeometry(geometry[i]);
        ASSERT_TEXT(geometryPtr, "geometryPtr");
        ReplaceGeometry(m->m_submodel.At(i), geometryPtr);
    }
    RebuildKeepingTransforms(m);
}

static void ReplaceMaterial(GrModel* model, GrSubmodel* sub, GrMaterial* material) {
    // The old pointer is kept and released only after the new reference is taken, so setting the
    // material a submodel already has can't free it in between.
    GrMaterial* old = sub->material;
    IGrModelStoreMaterial(sub, material);
    GrMaterialRelease(old);
    uint32_t range = GrMaterialGetTexTransformRange(material);
    GrowZeroed(&model->m_texMatrices, range);
    // Unlike SizeMatrixArrays, this grows the bump matrices whatever the shader flags say.
    GrowZeroed(&model->m_bumpMatrices, range);
}

static GrMaterial* ResolveMaterial(HGrMaterial material) {
    GrMaterial* materialPtr = MaterialOrNull(material);
    ASSERT_TEXT(materialPtr, "materialPtr");
    return materialPtr;
}

void GrModelSetMaterial(HGrModel model, uint32_t index, HGrMaterial material) {
    GrModel* m = IGrModelFromHandle(model);
    CheckNotQueued(m);
    ReplaceMaterial(m, SubmodelAt(m, index), ResolveMaterial(material));
    GrIdRelease(DDI_ID_MODEL, m->m_id);
}

void GrModelSetMaterialAll(HGrModel model, HGrMaterial material) {
    GrModel* m = IGrModelFromHandle(model);
    CheckNotQueued(m);
    GrMaterial* materialPtr = ResolveMaterial(material);
    // The handle is resolved once, but each submodel takes its own reference to the material,
    // matching the release per submodel in the destructor.
    for (uint32_t i = m->m_submodel.Count(); i-- > 0;) ReplaceMaterial(m, m->m_submodel.At(i), materialPtr);
    GrIdRelease(DDI_ID_MODEL, m->m_id);
}

// --- Colour, visibility, constants, tag, layer ---------------------------------------------------

void GrModelSetColor(HGrModel model, const uint32_t* color) {
    GrModel* m = IGrModelFromHandle(model);
    for (uint32_t i = 0; i < m->m_submodel.Count(); ++i) m->m_submodel[i].color = *color;
}

// Index 0 of an instanced model recolours every submodel, while index 2 changes only submodel 2. A
// model that isn't instanced changes just the one named.
void GrModelSetSubmodelColor(HGrModel model, uint32_t index, const uint32_t* color) {
    GrModel* m = IGrModelFromHandle(model);
    SubmodelAt(m, index)->color = *color;
    // An instanced model's submodels are its geosets' instances: they fade as one.
    if (m->m_instanced && index == 0)
        for (uint32_t i = 1; i < m->m_submodel.Count(); ++i) m->m_submodel[i].color = *color;
}

void GrModelSetAlpha(HGrModel model, uint32_t alpha) {
    GrModel* m = IGrModelFromHandle(model);
    for (uint32_t i = 0; i < m->m_submodel.Count(); ++i) {
        uint32_t& c = m->m_submodel[i].color;
        // Alpha is the top byte and the other three are kept: 0xFF102030 with alpha 0x80 becomes
        // 0x80102030. Higher bits of alpha are masked off, so 0x180 also counts as 0x80.
        c = (c & 0x00FFFFFF) | (alpha & 0xFF) << 24;
    }
}

void GrModelSetVisible(HGrModel model, uint32_t visible) {
    GrModel* m = IGrModelFromHandle(model);
    for (uint32_t i = 0; i < m->m_submodel.Count(); ++i) m->m_submodel[i].visible = visible;
}

void GrModelSetSubmodelVisible(HGrModel model, uint32_t index, uint32_t visible) {
    SubmodelAt(IGrModelFromHandle(model), index)->visible = visible;
}

void GrModelSetSubmodelConstant(HGrModel model, uint32_t index, uint32_t key, const float value[4]) {
    // The table stays sorted by key without duplicates, which the binary search relies on. The
    // search ends with lo at the first key not below the wanted one, or at Count() when there is
    // none.
    Array<GrModelConstant>& table = SubmodelAt(IGrModelFromHandle(model), index)->constants;
    uint32_t lo = 0, hi = table.Count();
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (table[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    // With keys 2, 5, 9 and a new key 7, lo ends at 2; the table grows to four entries, 9 moves to
    // slot 3 and 7 takes slot 2. A key already present keeps its slot and gets only a new value.
    if (lo == table.Count() || table[lo].key != key) {
        table.New();
        // Shifts from the back so that no entry is overwritten before it has been moved.
        for (uint32_t i = table.Count() - 1; i > lo; --i) table[i] = table[i - 1];
        table[lo].key = key;
    }
    for (int k = 0; k < 4; ++k) table[lo].value[k] = value[k];
}

void GrModelSetTag(HGrModel model, uint32_t tag) { IGrModelFromHandle(model)->m_tag = tag; }

void GrModelSetLayer(HGrModel model, uint32_t layer) { IGrModelSetLayer(IGrModelFromHandle(model), layer); }

void IGrModelSetLayer(GrModel* model, uint32_t layer) { model->m_layer = layer; }

// --- Frustum and light zone ----------------------------------------------------------------------

static void SetFrustum(GrModel* model, GrFrustum* frustum) {
    CheckNotQueued(model);
    // The new reference comes before the old release, because both may be the same frustum.
    frustum->AddRef();
    if (model->m_frustum) GrFrustumRelease(model->m_frustum);
    model->m_frustum = frustum;
}

void GrModelSetFrustum(HGrModel model) { SetFrustum(IGrModelFromHandle(model), GrTransformGetFrustum()); }

void GrModelsSetFrustum(uint32_t count, const HGrModel* models) {
    if (!count) return;
    // Fetched once so that all the models hold the same frustum.
    GrFrustum* frustum = GrTransformGetFrustum();
    for (uint32_t i = 0; i < count; ++i) SetFrustum(IGrModelFromHandle(models[i]), frustum);
}

void GrModelsSetSharedFrustum(uint32_t count, const HGrModel* models) {
    // An empty list has to leave here, since models[0] is read next.
    if (!count) return;
    // A model built again where it was still holds the record it needs.
    GrFrustum* frustum = GrTransformGetSharedFrustum(IGrModelFromHandle(models[0])->m_frustum);
    for (uint32_t i = 0; i < count; ++i) SetFrustum(IGrModelFromHandle(models[i]), frustum);
}

void IGrModelsSetLightZone(uint32_t count, GrModel* const* models, CRefObj* zone) {
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = models[i];
        CheckNotQueued(m);
        // Each model holds its own reference to the zone, and a null zone simply clears the old
        // one. Adding before releasing covers a model that is given the zone it already has.
        if (zone) zone->AddRef();
        if (m->m_lightZone) m->m_lightZone->Release();
        m->m_lightZone = zone;
    }
}

void GrModelsSetLightZone(uint32_t count, const HGrModel* models, HGrLightZone zone) {
    CRefObj* zonePtr = nullptr;
    // A null handle is a valid request to clear the zone; a handle that is given but doesn't
    // resolve is an error.
    if (zone) {
        zonePtr = HandleGet(HandleOf(zone), GR_LIGHT_ZONE_KEY);
        ASSERT_TEXT(zonePtr, "zonePtr");
    }
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = IGrModelFromHandle(models[i]);
        IGrModelsSetLightZone(1, &m, zonePtr);
    }
}

void GrModelsSetCurrentLightZone(uint32_t count, const HGrModel* models) {
    CRefObj* zone = IGrLightZoneGetCurrent();
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = IGrModelFromHandle(models[i]);
        IGrModelsSetLightZone(1, &m, zone);
    }
}

// --- Transforms and matrices ---------------------------------------------------------------------

void GrModelSetTransform(HGrModel model, uint32_t index) {
    GrModel* m = IGrModelFromHandle(model);
    // Captures the current world transform at the time of the call; later changes to the transform
    // stack don't reach the model until this is called again. The index is the combiner's world
    // index, as in IGrModelGetCombinedMatrix, and isn't checked against the submodel count.
    IGrCombinerSetTransform(&m->m_combiner, index, GrTransformGetCurrent(GR_TRANSFORM_WORLD), m->m_tag);
}

void IGrModelResetTransform(GrModel* model, uint32_t index) { IGrCombinerResetTransform(&model->m_combiner, index); }

void GrModelLoadTransform(HGrModel model, uint32_t index) {
    GrModel* m = IGrModelFromHandle(model);
    // The way back from GrModelSetTransform: the stored matrix becomes the current world
    // transform.
    GrTransformSet(GR_TRANSFORM_WORLD, IGrCombinerGetTransform(&m->m_combiner, index));
}

static void StoreSlotMatrix(Array<GrMatrix>* matrices, uint32_t index, uint32_t slot) {
    // Here the index itself is the last one needed, so writing index 4 into an array of 2 grows it
    // to 5. The skipped entries 2 and 3 are zeroed matrices, not identities, until they are set.
    matrices->GrowCount(index, true);
    (*matrices)[index] = *GrTransformGetCurrent(slot);
}

void GrModelSetMatrix(HGrModel model, uint32_t index) {
    StoreSlotMatrix(&IGrModelFromHandle(model)->m_texMatrices, index, GR_TRANSFORM_TEXTURE);
}

void GrModelSetBumpMatrix(HGrModel model, uint32_t index) {
    StoreSlotMatrix(&IGrModelFromHandle(model)->m_bumpMatrices, index, GR_TRANSFORM_BUMP);
}

// --- Drawing caches ------------------------------------------------------------------------------

void GrModelsAddCacheRef(uint32_t count, const HGrModel* models) {
    // Counts per occurrence, so a model listed twice needs two releases. The destructor asserts if
    // any are still outstanding.
    for (uint32_t i = 0; i < count; ++i) ++IGrModelFromHandle(models[i])->m_cachedCount;
}

void GrModelsReleaseCacheRef(uint32_t count, const HGrModel* models) {
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = IGrModelFromHandle(models[i]);
        // The count is checked first because decrementing from 0 would take it below what was
        // added.
        ASSERT_TEXT(m->m_cachedCount, "m_cachedCount");
        --m->m_cachedCount;
    }
}

// --- Engine-side reads ---------------------------------------------------------------------------

uint32_t IGrModelGetTag(GrModel* model) { return model->m_tag; }

uint32_t IGrModelGetSubmodelCount(GrModel* model) { return model->m_submodel.Count(); }

GrSubmodel* IGrModelGetSubmodel(GrModel* model, uint32_t index) { return SubmodelAt(model, index); }

GrIdObject* IGrModelGetSubmodelGeometry(GrModel* model, uint32_t index) {
    GrSubmodel* sub = SubmodelAt(model, index);
    // IGrModelStoreGeometry leaves only one of the two pointers set, so the order of the tests
    // doesn't decide the answer. The result is borrowed, with no reference added.
    if (sub->dynamicGeometry) return sub->dynamicGeometry;
    return sub->geoset;
}

// Hands out the array's own storage. Setting a matrix or material may grow the array, so fetch the
// pointer and count again after such a call.
void IGrModelGetTextureMatrices(GrModel* model, uint32_t* count, const GrMatrix** matrices) {
    *count = model->m_texMatrices.Count();
    *matrices = model->m_texMatrices.Ptr();
}

void IGrModelGetBumpMatrices(GrModel* model, uint32_t* count, const GrMatrix** matrices) {
    *count = model->m_bumpMatrices.Count();
    *matrices = model->m_bumpMatrices.Ptr();
}

void IGrModelGetSubmodelTransforms(GrModel* model, uint32_t index, uint32_t* count, GrMatrix** matrices) {
    IGrCombinerGetSubmodelTransforms(&model->m_combiner, index, count, matrices);
}

const GrMatrix* IGrModelGetCombinedMatrix(GrModel* model, uint32_t worldIndex) {
    return IGrCombinerGetTransform(&model->m_combiner, worldIndex);
}

void IGrModelGetTransformedBounds(GrModel* model, uint32_t* count, const GrSphere** spheres) {
    // The bounds are brought up to date before the pointer is taken; reading the combiner's array
    // directly could return those from before the last change.
    IGrModelUpdate(model);
    *count = model->m_combiner.m_combinedTransformedBound.Count();
    *spheres = model->m_combiner.m_combinedTransformedBound.Ptr();
}

void IGrModelUpdate(GrModel* model) {
    GrCombiner& c = model->m_combiner;
    // A clean combiner is skipped, unless m_dynasetToBound has entries: such a model is updated on
    // every call, even when nothing marked it dirty.
    if (c.m_combinedDirty || c.m_dynasetToBound.Count())
        IGrCombinerUpdate(&c, model->m_submodel.Ptr(), model->m_submodel.Count(), model->m_tag);
}
