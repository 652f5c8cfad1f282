// The model tick and the per-model update: the clock, the housekeeping of shared data, the
// quick path of models that do not move, and the animation step (sequences, readiness and
// fade-in, queueing, the pose, the effects and the linked children).

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Intern/MdlImpostor.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Intern/MdlPreload.h"
#include "Engine/Model/Model.h"

// Advances the model clock once a frame and carries models through their update. ModelFrameUpdate
// moves the clock and runs the purges, while ModelUpdateObject sends a model down the impostor
// path, the queue-only path for one at rest, or ModelAnimate. That steps the sequences, settles
// the opacity, queues, poses and then recurses into linked children. The world transform slot is
// shared state: the pose starts from the matrix it holds, so the caller places it first. With a
// null grModels, ModelAnimate advances time but neither poses nor queues.
int32_t g_modelTime;

namespace {

constexpr int64_t MODEL_PURGE_TICKS = 1000000;  // ten seconds between purges of unused data
constexpr int32_t MODEL_FADE_TICKS = 40000;     // 0.4 s of fade-in once the materials are ready
constexpr uint32_t MODEL_CLASS_ALWAYS_UPDATE = 0x4;  // skeleton class: updated at hidden action points
constexpr uint32_t MODEL_CLASS_EMITTERS = 0xF2;      // skeleton classes hidden with the emitters
constexpr uint32_t MODEL_CLASS_AT_POSITION = 0x40;   // linked child placed at the parent's position
constexpr uint32_t MODEL_CLASS_AT_PLACEMENT = 0x80;  // ... or at its whole placement

int64_t s_purgeTicks;
// A nesting count, not a switch: while it is nonzero ModelUpdateObject bypasses the impostor path,
// so each push needs its matching pop.
int32_t s_forceAnimate;

// The applied opacity decides, not the requested one, so a change of opacity must be applied
// before this call. The effect model is queued even at opacity 0.
void Queue(CModel* model, Array<HGrModel>* grModels) {
    if (model->m_appliedOpacity) grModels->Add(model->m_grModel);
    if (model->m_grEffectModel) grModels->Add(model->m_grEffectModel);
}

// The world slot becomes the placement of a model: its whole placement, or only its
// position.
void PlaceWorld(const CModel* model, bool oriented) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    if (oriented) {
        float rows[3][4];
        ModelPlacementRows(model->m_position, model->m_forward, model->m_up, rows);
        GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    } else {
        const MathVec3 at = {model->m_position[0], model->m_position[1], model->m_position[2]};
        GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    }
}

// Moves the child's transform 0 from the action point to the parent's own place; with both class
// bits set, the whole placement wins. The push and pop leave the world slot unchanged.
void SetChildTransform(CModel* parent, CModel* child) {
    const uint32_t classFlags = child->m_skel->m_classFlags;
    if (!(classFlags & (MODEL_CLASS_AT_POSITION | MODEL_CLASS_AT_PLACEMENT))) return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    PlaceWorld(parent, classFlags & MODEL_CLASS_AT_PLACEMENT);
    GrModelSetTransform(child->m_grModel, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// The children of every action point, in order; a finished release-when-done child is
// unlinked. True when a child still moves.
bool AnimateChildren(CModel* model, int32_t ticks, Array<HGrModel>* grModels, uint32_t updateFlags) {
    uint32_t results = 0;
    for (uint32_t i = 0; i < model->m_actionPoints.Count(); ++i) {
        ModelActionPointState& point = model->m_actionPoints[i];
        for (uint32_t k = 0; point.children && k < point.children->Count(); ++k) {
            CModel* child = (*point.children)[k];
            if (!point.visible && !(child->m_flags & MODEL_FLAG_ALWAYS_UPDATE) &&
                !(child->m_skel->m_classFlags & MODEL_CLASS_ALWAYS_UPDATE))
                continue;
            // The pose writes a detached child's position and axes directly, so it is not stepped
            // from here.
            if (child->m_flags & MODEL_FLAG_DETACHED_CHILD) continue;
            uint32_t flags = updateFlags;
            if ((updateFlags & MODEL_UPDATE_HIDE_EMITTERS) && (child->m_skel->m_classFlags & MODEL_CLASS_EMITTERS))
                flags |= MODEL_UPDATE_NO_QUEUE;
            // The pose stored the action point's matrix here earlier in the same ModelAnimate
            // call; loading it gives the child its starting matrix.
            GrModelLoadTransform(child->m_grModel, 0);
            if (child->m_scale != 1.0f) GrTransformScale(GR_TRANSFORM_WORLD, child->m_scale);
            for (int c = 0; c < 3; ++c) child->m_position[c] = model->m_position[c];
            SetChildTransform(model, child);
            ModelSelectDistanceLod(child, flags);
            const uint32_t queued = grModels ? grModels->Count() : 0;
            const uint32_t result = ModelAnimate(child, ticks, grModels, flags);
            // ModelAnimate returns a finished child before its queueing step; the assertion checks
            // that nothing was queued for a child about to be unlinked.
            if ((child->m_flags & MODEL_FLAG_RELEASE_WHEN_DONE) && !(result & MODEL_FLAG_ACTIVE)) {
                ASSERT_TEXT(!grModels || queued == grModels->Count(), "oldQueueCount==grModels->Count()");
                ModelUnlinkObject(model, child, point.key);
                // At k = 0 the unsigned decrement wraps, and the loop's increment brings it back
                // to 0.
                --k;  // the next child moved into this place
                continue;
            }
            results |= result;
        }
    }
    return results & MODEL_FLAGS_MOVING;
}

}  // namespace

// Saturates at the int32 limits and turns NaN into 0, since casting such floats to an integer is
// undefined. Values in range are truncated toward zero.
int32_t ModelTicksFromSeconds(float seconds) {
    const float ticks = seconds * (float)MODEL_TICKS_PER_SECOND;
    if (ticks >= 2147483648.0f) return INT32_MAX;
    if (ticks <= -2147483648.0f) return INT32_MIN;
    return ticks == ticks ? (int32_t)ticks : 0;
}

// The side axis is forward cross up, so parallel or zero vectors collapse it. Forward (0, 1, 0)
// with up (0, 0, -1) gives the side (-1, 0, 0), and the sign changes then make the rotation part
// the identity.
void ModelPlacementRows(const float p[3], const float f[3], const float u[3], float rows[3][4]) {
    const float r[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
    const float* axes[3] = {r, f, u};
    for (int i = 0; i < 3; ++i) {
        rows[i][0] = -axes[i][0];
        rows[i][1] = axes[i][1];
        rows[i][2] = -axes[i][2];
        rows[i][3] = p[i];
    }
}

void ModelSetWorldTransform(CModel* model, bool storeAsTransform0) {
    PlaceWorld(model, model->m_flags & MODEL_FLAG_ORIENTED);
    if (model->m_scale != 1.0f) GrTransformScale(GR_TRANSFORM_WORLD, model->m_scale);
    if (!storeAsTransform0) return;
    GrModelSetTransform(model->m_grModel, 0);
    if (model->m_grEffectModel) GrModelSetTransform(model->m_grEffectModel, 0);
}

void ModelFrameUpdate(float seconds) {
    ImpostorFrameUpdate(g_modelTime);
    const int32_t ticks = ModelTicksFromSeconds(seconds);
    // Added as unsigned so that the clock wraps instead of overflowing a signed integer; ages must
    // be taken by unsigned subtraction too, as the fade-in does.
    g_modelTime = (int32_t)((uint32_t)g_modelTime + (uint32_t)ticks);
    ModelPreloadUpdate();
    s_purgeTicks += ticks;
    // The count restarts at zero and drops the excess, so one very long frame causes a single
    // purge.
    if (s_purgeTicks >= MODEL_PURGE_TICKS) {
        s_purgeTicks = 0;
        ModelPurgeUnused();
    }
    ModelMtlsPurge(ticks);
}

int32_t ModelForceAnimate(int push) {
    const int32_t step = push ? 1 : -1;
    s_forceAnimate += step;
    return step;
}

void ModelUpdate(HModel handle, float seconds, Array<HGrModel>* models, uint32_t flags) {
    ModelUpdateObject(ModelFromHandle(HandleOf(handle)), ModelTicksFromSeconds(seconds), models, flags);
}

// Steps and poses nothing, so the transforms stored earlier are drawn again. Children at hidden
// points are left out with everything linked below them.
void ModelQueueUnanimated(CModel* model, Array<HGrModel>* grModels) {
    Queue(model, grModels);
    if (!(model->m_flags & MODEL_FLAG_READY) || !model->m_linkCount) return;
    for (uint32_t i = 0; i < model->m_actionPoints.Count(); ++i) {
        const ModelActionPointState& point = model->m_actionPoints[i];
        if (!point.visible || !point.children) continue;
        for (uint32_t k = 0; k < point.children->Count(); ++k) ModelQueueUnanimated((*point.children)[k], grModels);
    }
}

void ModelUpdateObject(CModel* model, int32_t ticks, Array<HGrModel>* grModels, uint32_t updateFlags) {
    if ((model->m_flags & MODEL_FLAG_IMPOSTOR) && ImpostorsEnabled()) {
        // With the impostor path bypassed, a pending opacity is applied at once and control goes
        // on to the full model.
        if (s_forceAnimate) {
            if (model->m_opacity != model->m_appliedOpacity) ModelApplyOpacity(model, model->m_opacity, false);
        } else if (ModelUpdateImpostor(model, grModels, updateFlags)) {
            return;
        }
    }
    ModelSelectDistanceLod(model, updateFlags);
    if (!(model->m_flags & MODEL_FLAGS_MOVING)) {
        if (grModels) ModelQueueUnanimated(model, grModels);
        return;
    }
    if (grModels) ModelSetWorldTransform(model, true);
    ModelAnimate(model, ticks, grModels, updateFlags);
}

uint32_t ModelAnimate(CModel* model, int32_t ticks, Array<HGrModel>* grModels, uint32_t updateFlags) {
    // Runs ahead of the readiness test, so sounds are updated even for a model that is otherwise
    // at rest.
    if (model->m_flags & MODEL_FLAG_SOUNDS_PLAYING) ModelUpdateSounds(model);
    const uint32_t flags = model->m_flags;
    if (!(flags & MODEL_FLAG_READY) || !(flags & (MODEL_FLAG_ANIMATED | MODEL_FLAG_ACTIVE))) {
        if (grModels) {
            GrModelSetTransform(model->m_grModel, 0);
            Queue(model, grModels);
        }
        return model->m_flags;
    }
    // Activity is earned anew in each drawn step: living emitters of a release-when-done model or
    // moving children set it again below. Without a queue the children are not visited, so the
    // flag is kept.
    if (grModels) model->m_flags &= ~MODEL_FLAG_ACTIVE;
    const float weight = ModelAdvanceSequences(model, ticks);
    if ((model->m_flags & MODEL_FLAG_RELEASE_WHEN_DONE) && !(model->m_flags & MODEL_FLAG_ACTIVE)) {
        if (ModelGetEmitterLifeObject(model, true) == 0) return model->m_flags;
        model->m_flags |= MODEL_FLAG_ACTIVE;
    }
    if (!grModels) return model->m_flags;

    // Materials ready at the first check show at full opacity at once. Otherwise the pending bit
    // is set, and the fade starts from the time they become ready.
    if (!(model->m_lodFlags & MODEL_LOD_MTLS_READY)) {
        const bool ready = ModelMtlsAreReady(model);
        model->m_flags |= MODEL_FLAG_MTLS_READY_AT_BUILD;
        if (ready) {
            model->m_fadeStart = g_modelTime;
            model->m_lodFlags |= MODEL_LOD_MTLS_READY;
        } else {
            model->m_lodFlags |= MODEL_LOD_FADE_PENDING;
        }
    }
    if (model->m_fadeStart && (model->m_lodFlags & MODEL_LOD_FADE_PENDING)) {
        float o = (float)model->m_opacity / 255;
        const int32_t since = (int32_t)((uint32_t)g_modelTime - (uint32_t)model->m_fadeStart);
        if (since < MODEL_FADE_TICKS)
            o = o * (float)since / MODEL_FADE_TICKS;
        else
            model->m_lodFlags &= ~MODEL_LOD_FADE_PENDING;
        // At opacity 255 and 10000 ticks into the fade, o is 0.25 and 63.75 is truncated to 63.
        ModelApplyOpacity(model, o > 0 ? (uint32_t)(255 * o) : 0, false);
    } else if (model->m_opacity != model->m_appliedOpacity &&
               (!model->m_impostorId || ImpostorGetFade(model->m_impostorId) == -1)) {
        ModelApplyOpacity(model, model->m_opacity, false);
    }
    if (!(updateFlags & MODEL_UPDATE_NO_QUEUE) && (model->m_lodFlags & MODEL_LOD_MTLS_READY)) Queue(model, grModels);

    // Must come before AnimateChildren, which loads the child transforms that the pose stores. It
    // runs even when the model was not queued.
    ModelPoseSkeleton(model, weight);
    model->m_flags |= MODEL_FLAG_POSED;
    ModelUpdateColors(model);
    ModelUpdateMtlConstants(model);
    ModelUpdateVisibility(model);
    if (ModelUpdateEmitters(model, ticks))
        model->m_flags |= MODEL_FLAG_EMITTING;
    else
        model->m_flags &= ~MODEL_FLAG_EMITTING;
    ModelStepCloths(model, ticks, !(updateFlags & MODEL_UPDATE_NO_LOD));
    ModelUpdateLightning(model, ticks);
    ModelUpdateStreaks(model, ticks);
    ModelUpdateLightTracks(model, model->m_seq.time);
    // A moving child keeps its parent active, so the parent is not taken for one at rest and goes
    // on stepping the child.
    if (model->m_linkCount && AnimateChildren(model, ticks, grModels, updateFlags)) model->m_flags |= MODEL_FLAG_ACTIVE;
    return model->m_flags;
}
