// Links and inherited state: children linked at action points (each link holds a reference),
// the opacity that parents pass on and the material set it selects, and the small setters
// and queries of an instance that forward to the material, effect and texture code.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlImpostor.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Intern/MdlRecords.h"
#include "Engine/Model/Model.h"

namespace {

// Cleared on unlink: linked, release when done, detached, inherit sequence and opacity.
constexpr uint32_t MODEL_UNLINK_MASK = 0xFF771FFF;

// Returns the first point with this key, or null. The pointer leads into the model's own array, so
// it must not be kept across a change to that array.
ModelActionPointState* FindPoint(CModel* model, uint32_t key) {
    for (uint32_t i = 0; i < model->m_actionPoints.Count(); ++i)
        if (model->m_actionPoints[i].key == key) return &model->m_actionPoints[i];
    return nullptr;
}

// Takes the child out of the point's array; false when it is not there.
bool RemoveChild(ModelActionPointState* point, CModel* child) {
    // Moves later children down one place, so their order is kept. The reference and the parent's
    // m_linkCount are left to the caller.
    Array<CModel*>* children = point->children;
    if (!children) return false;
    for (uint32_t k = 0; k < children->Count(); ++k) {
        if ((*children)[k] != child) continue;
        for (uint32_t m = k + 1; m < children->Count(); ++m) (*children)[m - 1] = (*children)[m];
        children->SetCount(children->Count() - 1);
        return true;
    }
    return false;
}

}  // namespace

// --- Materials and opacity ---------------------------------------------------------------------

void ModelApplyMtls(CModel* model) {
    // The translucent set is used for an applied opacity of 0 to 254, unless the model is flagged
    // to keep its opaque materials. If the chosen set does not exist, the materials stay as they
    // are.
    const ModelMtls* set = (model->m_appliedOpacity < 255 && !(model->m_flags & MODEL_FLAG_KEEP_OPAQUE))
                               ? model->m_iTranslucentMtls
                               : model->m_iOpaqueMtls;
    if (!set) return;
    const ModelGeom* geom = model->m_geom;
    for (uint32_t i = 0; i < geom->m_geoCount; ++i) {
        const uint32_t index = geom->m_geoHdrs[i].materialIndex;
        ASSERT_TEXT(index < set->mtlCount && set->mtls[index], "mtls[mtlIndex]");
        GrModelSetMaterial(model->m_grModel, i, set->mtls[index]);
    }
    // Cloths come after the geometry and the emitter groups in the graphics model: with 3
    // geometries and 2 emitter groups, the first cloth is number 5. The emitter groups' own
    // materials are not touched here.
    const uint32_t firstCloth = geom->m_geoCount + geom->m_emitterGroupCount;
    for (uint32_t i = 0; i < model->m_iCloths.Count(); ++i) {
        const uint32_t index = IMdlU32(geom->m_clothHdrs[i] + MDL_CLOTH_MATERIAL);
        ASSERT_TEXT(index < set->mtlCount && set->mtls[index], "mtls[mtlIndex]");
        GrModelSetMaterial(model->m_grModel, firstCloth + i, set->mtls[index]);
    }
}

// Sets the opacity of a model and, through the links, of the children that inherit it. With
// requested true the value is also stored in m_opacity; otherwise only m_appliedOpacity changes. A
// model that is not ready ignores the call, and its children are not visited.
void ModelApplyOpacity(CModel* model, uint32_t value, bool requested) {
    if (!(model->m_flags & MODEL_FLAG_READY)) return;
    value &= 0xFF;
    if (requested) {
        // Asking for the value already stored ends the walk here, so nothing below this model is
        // visited.
        if (value == model->m_opacity) return;
        model->m_opacity = value;
    }
    if (value != model->m_appliedOpacity) {
        // Only a change to or from full opacity changes the material set.
        const bool swap = value == 255 || model->m_appliedOpacity == 255;
        // Stored before the swap, because ModelApplyMtls picks the set from this field.
        model->m_appliedOpacity = value;
        if (swap) ModelApplyMtls(model);
    }
    model->m_flags |= MODEL_FLAG_COLORS_DIRTY | MODEL_FLAG_ACTIVE;
    for (uint32_t i = 0; i < model->m_actionPoints.Count(); ++i) {
        const Array<CModel*>* children = model->m_actionPoints[i].children;
        for (uint32_t k = 0; children && k < children->Count(); ++k)
            if ((*children)[k]->m_flags & MODEL_FLAG_INHERIT_OPACITY) ModelApplyOpacity((*children)[k], value, requested);
    }
}

// --- Links -------------------------------------------------------------------------------------

bool ModelLinkObject(CModel* parent, uint32_t key, CModel* child, uint32_t flags) {
    // A child can hang from one parent at a time, so it must be unlinked before it is linked
    // elsewhere.
    if (child->m_flags & MODEL_FLAG_LINKED) {
        LogMsgA(LOG_ERROR, "ModelLink(): Trying to link model that is already linked");
        return false;
    }
    // The point is looked up before anything is changed, so an unknown key leaves parent and child
    // untouched.
    ModelActionPointState* point = FindPoint(parent, key);
    if (!point) return false;
    uint32_t playFlags = MODEL_SEQ_NO_BLEND;
    if (flags & MODEL_LINK_RELEASE_WHEN_DONE) {
        // A child that never became ready would never report itself done: it is refused, so
        // the tree keeps no link that nothing can end.
        if (!(child->m_flags & MODEL_FLAG_READY)) {
            LogMsg(LOG_ERROR, u"Model %s: invalid model file cannot be linked", child->m_skel->m_name);
            return false;
        }
        child->m_flags |= MODEL_FLAG_RELEASE_WHEN_DONE;
        // Played once rather than repeated, so the sequence comes to an end and the child can be
        // released.
        playFlags = MODEL_SEQ_NO_BLEND | MODEL_SEQ_ONCE;
    }
    if (!point->children) point->children = new Array<CModel*>(64);
    point->children->Add(child);
    child->m_flags |= MODEL_FLAG_LINKED;
    ++parent->m_linkCount;
    // The link's own reference, given back by ModelUnlinkObject. The caller keeps its own.
    child->AddRef();
    if (flags & MODEL_LINK_ALWAYS_UPDATE) child->m_flags |= MODEL_FLAG_ALWAYS_UPDATE;
    if (!(flags & MODEL_LINK_NO_OPACITY)) {
        child->m_flags |= MODEL_FLAG_INHERIT_OPACITY;
        // The child takes the opacity requested of the parent, not the one applied to it, and its
        // own m_opacity is overwritten if it is ready.
        ModelApplyOpacity(child, parent->m_opacity, true);
    }
    if (!(flags & MODEL_LINK_NO_SEQUENCE)) {
        child->m_flags |= MODEL_FLAG_INHERIT_SEQUENCE;
        // Sequences are matched by id, since parent and child may have different skeletons.
        // Nothing is played if the parent has no sequence running or the child's skeleton has
        // none.
        if (parent->m_seq.seq && child->m_skel->m_seqCount)
            ModelPlaySequenceObject(child, ModelFindSequence(child->m_skel, parent->m_seq.seq->id), playFlags);
    }
    if (flags & MODEL_LINK_DETACHED) child->m_flags |= MODEL_FLAG_DETACHED_CHILD;
    ModelBindChildEmitters(parent, child, true);
    parent->m_flags |= MODEL_FLAG_ACTIVE;
    // Passed on at the moment of linking; a parent that gains the flag later does not hand it down
    // from here.
    if (parent->m_flags & MODEL_FLAG_FULL_DETAIL) child->m_flags |= MODEL_FLAG_FULL_DETAIL;
    return true;
}

// Undoes ModelLinkObject in reverse. Unless the child is linked and found at this very point, the
// call returns without changing anything.
void ModelUnlinkObject(CModel* parent, CModel* child, uint32_t actionPointKey) {
    if (!(child->m_flags & MODEL_FLAG_LINKED)) return;
    ModelActionPointState* point = FindPoint(parent, actionPointKey);
    if (!point || !point->children) return;
    bool present = false;
    for (uint32_t k = 0; k < point->children->Count(); ++k) present |= (*point->children)[k] == child;
    if (!present) return;
    // Done while the child is still in the point's array, which is why its presence is checked by
    // a separate loop beforehand.
    ModelBindChildEmitters(parent, child, false);
    RemoveChild(point, child);
    // The opacity taken from the parent is not reset, so the child keeps it after the link is
    // gone.
    child->m_flags = (child->m_flags & MODEL_UNLINK_MASK) | MODEL_FLAG_ACTIVE;
    ASSERT(parent->m_linkCount);
    --parent->m_linkCount;
    // Comes last, since it may drop the final reference, after which the child must not be used.
    child->Release();
}

bool ModelLink(HModel parent, uint32_t key, HModel child, uint32_t flags) {
    CModel* p = ModelFromHandle(HandleOf(parent));
    ASSERT_TEXT(child, "iLink");
    return ModelLinkObject(p, key, ModelFromHandle(HandleOf(child)), flags);
}

// Key and child change places in the inner call, which takes the child first.
void ModelUnlink(HModel parent, uint32_t key, HModel child) {
    CModel* p = ModelFromHandle(HandleOf(parent));
    ASSERT_TEXT(child, "iLink");
    ModelUnlinkObject(p, ModelFromHandle(HandleOf(child)), key);
}

// --- Setters and queries -------------------------------------------------------------------------

void ModelSetOpacity(HModel handle, uint32_t opacity) {
    ModelApplyOpacity(ModelFromHandle(HandleOf(handle)), opacity & 0xFF, true);
}

void ModelSetLayer(HModel handle, uint32_t layer) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    GrModelSetLayer(model->m_grModel, layer);
    // The effect model is a separate graphics model, so it needs the layer as well, if there is
    // one.
    if (model->m_grEffectModel) GrModelSetLayer(model->m_grEffectModel, layer);
}

void ModelEffectAdd(HModel handle, uint32_t id) { ModelEffectInsert(ModelFromHandle(HandleOf(handle)), id); }
void ModelEffectRemove(HModel handle, uint32_t id) { ModelEffectErase(ModelFromHandle(HandleOf(handle)), id); }

void ModelSetBlitTexture(HModel handle, uint32_t blitTexId, HGrTexture texture) {
    ModelSetBlitTextureInternal(ModelFromHandle(HandleOf(handle)), blitTexId, texture);
}

// Either output pointer may be null. The handles given out are duplicates that the caller has to
// close, and null is written where there is no texture. The source comes from m_blitSrcTexs2,
// whereas ModelUpdateBlitTexture copies from m_blitSrcTexs.
void ModelGetTexture(HModel handle, uint32_t blitTexId, HGrTexture* modelTexture, HGrTexture* sourceTexture) {
    const CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(blitTexId < MODEL_NUM_TEX_BLITIDS, "blitTexId < MODEL_NUM_TEX_BLITIDS");
    const HGrTexture mine = model->m_blitTexs[blitTexId], source = model->m_geom->m_blitSrcTexs2[blitTexId];
    if (modelTexture) *modelTexture = mine ? (HGrTexture)HandleDup(HandleOf(mine)) : nullptr;
    if (sourceTexture) *sourceTexture = source ? (HGrTexture)HandleDup(HandleOf(source)) : nullptr;
}

void ModelUpdateBlitTexture(HModel handle, uint32_t blitTexId) {
    const CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(blitTexId < MODEL_NUM_TEX_BLITIDS, "blitTexId < MODEL_NUM_TEX_BLITIDS");
    const HGrTexture mine = model->m_blitTexs[blitTexId], source = model->m_geom->m_blitSrcTexs[blitTexId];
    // Copies the source over the model's own texture; if either is absent, nothing happens.
    if (mine && source) GrTextureBlt(mine, {0, 0}, source, 0);
}

// Not a recursion: the inner call passes a CModel pointer and so picks the other overload.
void ModelSetMtlView(HModel handle, uint32_t mode) { ModelSetMtlView(ModelFromHandle(HandleOf(handle)), mode); }

void ModelSetParam(HModel handle, uint32_t index, const float value[4]) {
    ModelSetParamInternal(ModelFromHandle(HandleOf(handle)), index, value);
}

void ModelSetEffectModel(HModel handle, uint32_t type) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    // Stored first, because the rebuild is given nothing but the model.
    model->m_effectModelType = type;
    ModelEffectModelRebuild(model);
}

// Has no effect unless the skeleton supports impostors and the model is ready. A distance of 0
// selects the skeleton's own value, and an infinite one turns the impostor off.
void ModelSetImpostorDistance(HModel handle, float distance) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    if (!(model->m_skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR) || !(model->m_flags & MODEL_FLAG_READY))
        return;
    if (distance == 0) distance = model->m_skel->m_impostorDist;
    // Squares the distance but keeps its sign: 10 gives 100 and -10 gives -100.
    model->m_impostorDistSq = distance * std::fabs(distance);
    if (distance >= INFINITY) {
        model->m_flags = (model->m_flags & ~MODEL_FLAG_IMPOSTOR) | MODEL_FLAG_ACTIVE;
    } else if (model->m_impostorId) {
        // Any finite distance turns the impostor back on, provided the model has one; id 0 means
        // it has none.
        model->m_flags |= MODEL_FLAG_IMPOSTOR;
    }
}

// Stored as a signed square, like the impostor distance: 50 becomes 2500 and -50 becomes -2500.
// ModelGetViewDistanceSq returns this square, not the distance that was set.
void ModelSetViewDistance(HModel handle, float distance) {
    ModelFromHandle(HandleOf(handle))->m_viewDistSq = distance * std::fabs(distance);
}
float ModelGetViewDistanceSq(HModel handle) { return ModelFromHandle(HandleOf(handle))->m_viewDistSq; }
void ModelSetTextureMode(HModel handle, uint32_t mode) { ModelFromHandle(HandleOf(handle))->m_textureMode = mode; }
uint32_t ModelGetTextureMode(HModel handle) { return ModelFromHandle(HandleOf(handle))->m_textureMode; }
void ModelSetVisValue(HModel handle, uint32_t value) { ModelFromHandle(HandleOf(handle))->m_visValue = value; }
uint32_t ModelGetVisValue(HModel handle) { return ModelFromHandle(HandleOf(handle))->m_visValue; }

// The masked bit is turned into a bool by the return type, so any nonzero result reads as true
// wherever the flag sits in the word.
bool ModelIsReady(HModel handle) { return ModelFromHandle(HandleOf(handle))->m_flags & MODEL_FLAG_READY; }
bool ModelIsPosed(HModel handle) { return ModelFromHandle(HandleOf(handle))->m_flags & MODEL_FLAG_POSED; }
