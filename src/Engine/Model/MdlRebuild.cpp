// The rebuild of an instance from its skeleton and part geometries: the old build's graphics
// objects go (every kind, so a second rebuild leaks none), the skeleton returns to the one it
// copies, the parts are combined into the emptied geometry and the instance is built again,
// keeping the children of action points that still exist.

#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

// Loads the parts and combines them into the model's geometry when everything they need is
// there: a skeleton with sequences, drawable content in every part, every animation file's
// skeleton with sequences.
void CombineGeometry(CModel* model, uint32_t count, const char16_t* const* names, int32_t* out) {
    std::vector<ModelGeom*> parts(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        ModelFileLoad(names[i], &parts[i], nullptr, nullptr);
        ModelDataAcquire(parts[i]);
    }
    ModelSkel* skel = model->m_skel;
    bool ready = skel->IsValid();
    for (uint32_t i = 0; i < skel->m_lineageCount; ++i)
        ready = ready && skel->m_lineage[i] && skel->m_lineage[i]->IsValid();
    for (ModelGeom* part : parts) ready = ready && ModelIsBuildable(part, skel);
    std::vector<int32_t> scratch;
    if (!out) {
        scratch.assign(count, 0);
        out = scratch.data();
    }
    if (ready) ModelCombineParts(model->m_geom, count, parts.data(), skel, model->m_blitTexs, out);
    for (ModelGeom* part : parts) ModelDataRelease(part, false);
}

}  // namespace

void ModelCreateCombined(HModel handle, uint32_t geomCount, const uint32_t* fileIds, int32_t* out) {
    ASSERT_TEXT(geomCount, "geomCount");
    ASSERT_TEXT(fileIds, "geomFileNames");
    std::vector<char16_t> paths(3ull * geomCount);
    std::vector<const char16_t*> names(geomCount);
    for (uint32_t i = 0; i < geomCount; ++i) {
        MakeArchiveFilePath(fileIds[i], &paths[3ull * i]);
        names[i] = &paths[3ull * i];
    }
    ModelCreateCombinedFromNames(handle, geomCount, names.data(), out);
}

void ModelCreateCombinedFromNames(HModel handle, uint32_t geomCount, const char16_t* const* geomFileNames,
                                  int32_t* out) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(geomCount, "geomCount");
    ASSERT_TEXT(geomFileNames, "geomFileNames");
    ModelSkel* skel = model->m_skel;
    ASSERT_TEXT((skel->m_skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED) || !skel->IsValid(),
                "(m_skel->m_skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED) || !m_skel->IsValid()");

    if (model->m_iOpaqueMtls) ModelMtlsRelease(model->m_geom, model->m_iOpaqueMtls);
    if (model->m_iTranslucentMtls) ModelMtlsRelease(model->m_geom, model->m_iTranslucentMtls);
    model->m_iOpaqueMtls = model->m_iTranslucentMtls = nullptr;
    ModelReleaseBuild(model);

    std::vector<uint32_t> keys(model->m_actionPoints.Count());
    for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = model->m_actionPoints[i].key;
    // Overrides are replayed by sequence id: the old skeleton's tables may go with the reset.
    struct Replay {
        uint32_t seqId, flags;
        float weight;
    };
    std::vector<Replay> overrides;
    for (uint32_t i = 0; i < model->m_boneOverrides.Count(); ++i) {
        const ModelBoneOverride& o = model->m_boneOverrides[i];
        overrides.push_back({o.slot.seq ? o.slot.seq->id : 0, o.slot.flags, o.weight});
    }
    model->m_boneOverrides.SetCount(0);

    ModelSkelResetToParent(skel);
    ModelGeomClear(model->m_geom);
    if (model->m_lodFlags & 0x10) model->m_flags &= ~MODEL_FLAG_MTLS_READY_AT_BUILD;
    model->m_lodFlags = (model->m_lodFlags & 0x8FFFFFF9) | 0x1;
    if (model->m_flags & MODEL_FLAG_COMBINED_MARK) model->m_geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_COMBINED;

    CombineGeometry(model, geomCount, geomFileNames, out);
    ModelBuild(model);
    GrModelSetLayer(model->m_grModel, 1);
    if (model->m_grEffectModel) GrModelSetLayer(model->m_grEffectModel, 1);

    // Children stay at the action points whose keys the new skeleton still has.
    Array<ModelActionPointState> old;
    old.Copy(model->m_actionPoints.Ptr(), model->m_actionPoints.Count());
    ASSERT_TEXT(old.Count() == keys.size(), "m_actionPoints");
    model->m_actionPoints.SetCountExact(skel->m_actionPointCount);
    for (uint32_t i = 0; i < skel->m_actionPointCount; ++i)
        model->m_actionPoints[i] = {
            {INFINITY, INFINITY, INFINITY}, {0, 0, 0}, 1, skel->m_actionPointRecs[i].key, nullptr};
    for (uint32_t i = 0; i < old.Count(); ++i) {
        if (!keys[i]) continue;
        for (uint32_t k = 0; k < model->m_actionPoints.Count(); ++k) {
            if (model->m_actionPoints[k].key != keys[i]) continue;
            model->m_actionPoints[k] = old[i];
            model->m_actionPoints[k].visible = 1;
            old[i].children = nullptr;
            break;
        }
    }
    for (uint32_t i = old.Count(); i-- > 0;) {
        if (!old[i].children) continue;
        for (uint32_t k = 0; k < old[i].children->Count(); ++k) {
            CModel* child = (*old[i].children)[k];
            child->m_flags &= ~MODEL_FLAG_LINKED;
            if (model->m_linkCount) --model->m_linkCount;
            child->Release();
        }
        delete old[i].children;
    }

    for (const Replay& o : overrides) ModelAddBoneOverrides(model, o.seqId, 0, o.weight, o.flags);
    model->m_visTrackMask = 0xFFFFFFFF;
    model->m_flags |= MODEL_FLAG_ACTIVE;
    if (model->m_appliedOpacity != 255) model->m_flags |= MODEL_FLAG_COLORS_DIRTY;
}
