// The pose: the bones walk the world transform stack depth first, each sampled from its
// sequence (blended with the secondary slot or a bone override), and become the graphics
// model's transforms; action points, lights, emitters and streaks ride on them; the texture
// animations become its texture matrices.
//
// Graphics calls named otherwise elsewhere: the walk's push-then-climb of the world slot is
// GrTransformPopPush (a pop of the parent step followed by a push, the same state).

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Intern/MdlAnimKeys.h"
#include "Engine/Model/Intern/MdlImpostor.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Intern/MdlRecords.h"

namespace {

// Bone scales come from files: a key of 0 (a hidden bone) or below would stop the world
// transform's checks, so it becomes the least scale the transform takes.
constexpr float MODEL_MIN_BONE_SCALE = 1e-6f;

const float IDENTITY_QUAT[4] = {0, 0, 0, 1};

struct BoneLocal {
    float translation[3];
    float rotation[4];
    float scale[3];
    bool rotated, scaled;
};

// A bone's own transform at t: translation (the pivot plus its track), rotation, scale.
void Sample(const MdlBone& bone, int32_t t, BoneLocal* out) {
    float v[3] = {0, 0, 0};
    if (bone.translate.count) AnimKeyLerpVec3(bone.translate, t, v);
    for (int i = 0; i < 3; ++i) out->translation[i] = bone.pivot[i] + v[i];
    out->rotated = bone.rotate.count != 0;
    if (out->rotated) AnimKeySampleQuat(bone.rotate, t, out->rotation);
    out->scaled = bone.scale.count != 0;
    if (out->scaled) AnimKeyLerpVec3(bone.scale, t, out->scale);
}

// Both slots' samples of a bone mixed by w: a missing track adds nothing to the translation,
// the identity to the rotation and 1 to the scale.
void SampleBlended(const MdlBone& a, const MdlBone& b, int32_t ta, int32_t tb, float w, BoneLocal* out) {
    float va[3] = {0, 0, 0}, vb[3] = {0, 0, 0};
    if (a.translate.count) AnimKeyLerpVec3(a.translate, ta, va);
    if (b.translate.count) AnimKeyLerpVec3(b.translate, tb, vb);
    for (int i = 0; i < 3; ++i) out->translation[i] = a.pivot[i] + (1 - w) * va[i] + w * vb[i];
    out->rotated = a.rotate.count || b.rotate.count;
    if (out->rotated) {
        float qa[4], qb[4];
        if (a.rotate.count)
            AnimKeySampleQuat(a.rotate, ta, qa);
        else
            for (int i = 0; i < 4; ++i) qa[i] = IDENTITY_QUAT[i];
        if (b.rotate.count)
            AnimKeySampleQuat(b.rotate, tb, qb);
        else
            for (int i = 0; i < 4; ++i) qb[i] = IDENTITY_QUAT[i];
        QuatNlerp(qa, qb, w, out->rotation);
    }
    out->scaled = a.scale.count || b.scale.count;
    if (out->scaled) {
        float sa[3] = {1, 1, 1}, sb[3] = {1, 1, 1};
        if (a.scale.count) AnimKeyLerpVec3(a.scale, ta, sa);
        if (b.scale.count) AnimKeyLerpVec3(b.scale, tb, sb);
        for (int i = 0; i < 3; ++i) out->scale[i] = w * sb[i] + (1 - w) * sa[i];
    }
}

// A bone's scale as the world transform takes it.
MathVec3 BoneScale(const BoneLocal& local) {
    MathVec3 s = {local.scale[0], local.scale[1], local.scale[2]};
    for (float* c : {&s.x, &s.y, &s.z})
        if (!(*c > MODEL_MIN_BONE_SCALE)) *c = MODEL_MIN_BONE_SCALE;
    return s;
}

// Applies a bone's local transform to the world slot's current matrix. With foldPivot the
// move back by the pivot, which would follow the scale, goes into the rotation's rows
// (R S (x - p) + t = R S x + t - R S p): one matrix operation less for the many bones
// that carry nothing placed at their own origin.
void Apply(const MdlBone& bone, const BoneLocal& local, bool foldPivot) {
    if (local.rotated) {
        float rows[3][4];
        QuatToMatrix(local.rotation, local.translation, rows);
        if (foldPivot) {
            const MathVec3 s = local.scaled ? BoneScale(local) : MathVec3{1, 1, 1};
            const float p[3] = {s.x * bone.pivot[0], s.y * bone.pivot[1], s.z * bone.pivot[2]};
            for (int i = 0; i < 3; ++i) rows[i][3] -= rows[i][0] * p[0] + rows[i][1] * p[1] + rows[i][2] * p[2];
        }
        GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    } else {
        const MathVec3 t = {local.translation[0], local.translation[1], local.translation[2]};
        GrTransformTranslate(GR_TRANSFORM_WORLD, &t);
    }
    if (bone.flags & MDL_BONE_BILLBOARD) {
        // Faces the viewer: the accumulated rotation gives way to its scale alone.
        GrTransformStrip(GR_TRANSFORM_WORLD, 2);
        float rows[3][4];
        ModelViewBillboardRows((bone.flags & (1u << 31)) != 0, rows);  // bit 31: about the vertical only
        GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    }
    if (local.scaled) {
        const MathVec3 s = BoneScale(local);
        GrTransformScaleVector(GR_TRANSFORM_WORLD, &s);
    }
}

struct PoseCounters {
    uint32_t action = 0, emitter = 0, streak = 0, light = 0;
};

// The action points a bone carries: children, world positions and directions, and the
// emitters and streak emitters attached to each.
void UpdateActionPoints(CModel* model, uint32_t count, PoseCounters* n) {
    const ModelSkel* skel = model->m_skel;
    const ModelGeom* geom = model->m_geom;
    for (uint32_t c = 0; c < count; ++c, ++n->action) {
        // Bones of an animation file may name more points than the model has.
        if (n->action >= skel->m_actionPointCount || n->action >= model->m_actionPoints.Count()) continue;
        const MdlActionPoint& rec = skel->m_actionPointRecs[n->action];
        ModelActionPointState& state = model->m_actionPoints[n->action];
        const MathVec3 local = {rec.position[0], rec.position[1], rec.position[2]};
        for (uint32_t k = 0; state.children && k < state.children->Count(); ++k) {
            CModel* child = (*state.children)[k];
            if (child->m_flags & MODEL_FLAG_DETACHED_CHILD) {
                MathVec3 at = local, axes[2] = {{0, 1, 0}, {0, 0, -1}};
                GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &at);
                GrTransformVectors(GR_TRANSFORM_WORLD, false, 2, axes);
                const float position[3] = {at.x, at.y, at.z};
                const float forward[3] = {axes[0].x, axes[0].y, axes[0].z}, up[3] = {axes[1].x, axes[1].y, axes[1].z};
                for (int i = 0; i < 3; ++i) {
                    child->m_position[i] = position[i];
                    child->m_forward[i] = forward[i];
                    child->m_up[i] = up[i];
                }
                child->m_flags |= MODEL_FLAG_ORIENTED | MODEL_FLAG_ACTIVE;
                ImpostorSetPlacement(child->m_impostorId, position, forward, up);
            } else {
                GrTransformPush(GR_TRANSFORM_WORLD);
                GrTransformTranslate(GR_TRANSFORM_WORLD, &local);
                GrModelSetTransform(child->m_grModel, 0);
                GrTransformPop(GR_TRANSFORM_WORLD, 1);
                for (int i = 0; i < 3; ++i) child->m_position[i] = rec.position[i];
            }
        }
        MathVec3 world = local;
        GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &world);
        state.position[0] = world.x;
        state.position[1] = world.y;
        state.position[2] = world.z;
        state.key = rec.key;
        // Emitters and streak emitters are ordered by the action point that carries them.
        while (n->emitter < geom->m_emitterCount &&
               (IMdlU32(geom->m_emitters + (size_t)MDL_EMITTER_BYTES * n->emitter + MDL_EMITTER_ACTION_POINT) & 0xFF) ==
                   (n->action & 0xFF))
            ModelPlaceEmitter(model, n->emitter++);
        while (n->streak < geom->m_streakCount &&
               IMdlU32(geom->m_streaks + (size_t)MDL_STREAK_BYTES * n->streak + MDL_STREAK_POINT_A) == n->action)
            ModelPlaceStreak(model, n->streak++, &rec);
        MathVec3 direction = {0, 1, 0};
        GrTransformVectors(GR_TRANSFORM_WORLD, false, 1, &direction);
        state.direction[0] = direction.x;
        state.direction[1] = direction.y;
        state.direction[2] = direction.z;
    }
}

// The texture animations into the model matrices 0 .. T-1 (transform slot 3).
void PoseTextures(CModel* model, float weight) {
    const ModelSkel* skel = model->m_skel;
    if (!skel->m_dualTrackCount) return;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    for (uint32_t n = 0; n < skel->m_dualTrackCount; ++n) {
        const MdlTexAnim& a = skel->m_dualTracks[n];
        int32_t t = model->m_seq.time;
        if (a.flags & MDL_TEX_ANIM_CLOCK) {
            // On the model clock, looping over the longer track.
            int32_t length = a.translate.count ? a.translate.times[a.translate.count - 1] : 0;
            if (a.scale.count && a.scale.times[a.scale.count - 1] > length) length = a.scale.times[a.scale.count - 1];
            t = length > 0 ? (int32_t)((((int64_t)g_modelTime % length) + length) % length) : 0;
        }
        const bool blend = !(a.flags & MDL_TEX_ANIM_CLOCK) && (int32_t)weight != 0;
        MathVec3 translation = {a.base[0], a.base[1], a.base[2]};
        float v[3], s[3] = {1, 1, 1};
        if (a.translate.count) {
            AnimKeyLerpVec3(a.translate, t, v);
            if (blend) {
                float v2[3];
                AnimKeyLerpVec3(a.translate, model->m_blendSeq.time, v2);
                for (int i = 0; i < 3; ++i) v[i] = weight * v2[i] + (1 - weight) * v[i];
            }
            translation = {a.base[0] + v[0], a.base[1] + v[1], a.base[2] + v[2]};
        }
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &translation);
        if (a.scale.count) {
            AnimKeyLerpVec3(a.scale, t, s);
            if (blend) {
                float s2[3];
                AnimKeyLerpVec3(a.scale, model->m_blendSeq.time, s2);
                for (int i = 0; i < 3; ++i) s[i] = weight * s2[i] + (1 - weight) * s[i];
            }
            const MathVec3 scale = {s[0], s[1], s[2]};
            GrTransformScaleVector(GR_TRANSFORM_TEXTURE, &scale);
        }
        const MathVec3 centre = {-0.5f, -0.5f, 0};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &centre);
        if (a.flags & MDL_TEX_ANIM_PROJECTED) {
            const MathVec3 half = {0.5f, 0.5f, 0}, flip = {0.5f, -0.5f, 1};
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, &half);
            GrTransformScaleVector(GR_TRANSFORM_TEXTURE, &flip);
        }
        GrModelSetMatrix(model->m_grModel, n);
    }
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

}  // namespace

uint32_t ModelTransformCount(HGrModel model) {
    return IGrModelFromHandle(model)->m_combiner.m_worldToCombined.Count();
}

const ModelSkel* ModelSeqSkeleton(const CModel* model, const MdlSeq* seq) {
    if (!seq || !seq->skeletonIndex) return model->m_skel;
    const uint32_t i = seq->skeletonIndex - 1;
    return i < model->m_skel->m_lineageCount ? model->m_skel->m_lineage[i] : nullptr;
}

void ModelPoseSkeleton(CModel* model, float weight) {
    const ModelSkel* skel1 = ModelSeqSkeleton(model, model->m_seq.seq);
    const ModelSkel* skel2 = weight != 0 ? ModelSeqSkeleton(model, model->m_blendSeq.seq) : skel1;
    ASSERT_TEXT(skel1 && skel2, "skel1&&skel2");
    PoseCounters n;
    uint32_t depth = 0, transform = 0, override = 0;
    const uint32_t transforms = ModelTransformCount(model->m_grModel);
    const uint32_t effectTransforms = model->m_grEffectModel ? ModelTransformCount(model->m_grEffectModel) : 0;
    const Array<ModelBoneOverride>& overrides = model->m_boneOverrides;
    for (uint32_t i = 0; i < skel1->m_geoAnimCount; ++i) {
        const MdlBone& bone = skel1->m_bones[i];
        // A composited skeleton not yet combined holds parent numbers there: no step climbs
        // past the walk's own first level.
        const uint32_t step = std::min(bone.flags & 0xFF, depth);
        GrTransformPopPush(GR_TRANSFORM_WORLD, step);
        depth = depth - step + 1;  // the load keeps every step within the depth reached
        BoneLocal local;
        // Action points and lights are placed before the move back by the pivot.
        const bool fold = !(bone.flags & (MDL_BONE_BILLBOARD | MDL_BONE_LIGHT | 0x1F00u));
        bool folded = false;
        if (override < overrides.Count() && overrides[override].bone == i) {
            for (; override < overrides.Count() && overrides[override].bone == i; ++override) {
                const ModelBoneOverride& o = overrides[override];
                const ModelSkel* skel = ModelSeqSkeleton(model, o.slot.seq);
                if (!skel || i >= skel->m_geoAnimCount) continue;
                SampleBlended(bone, skel->m_bones[i], model->m_seq.time, o.slot.time, o.weight, &local);
                Apply(bone, local, false);
            }
        } else {
            if (weight == 0 || i >= skel2->m_geoAnimCount)
                Sample(bone, model->m_seq.time, &local);
            else
                SampleBlended(bone, skel2->m_bones[i], model->m_seq.time, model->m_blendSeq.time, weight, &local);
            folded = fold && local.rotated;
            Apply(bone, local, folded);
        }
        if (bone.flags & MDL_BONE_LIGHT) {
            if (n.light < model->m_lights.Count()) ModelPlaceLight(model, n.light);
            ++n.light;
        }
        if (const uint32_t points = (bone.flags >> 8) & 0x1F) UpdateActionPoints(model, points, &n);
        if (!folded) {
            const MathVec3 pivot = {-bone.pivot[0], -bone.pivot[1], -bone.pivot[2]};
            GrTransformTranslate(GR_TRANSFORM_WORLD, &pivot);
        }
        if (!(bone.flags & MDL_BONE_AUXILIARY)) {
            // Bones past the transforms the components name (a bone that carries only action
            // points, a part of fewer bones) have nothing to place.
            if (transform < transforms) GrModelSetTransform(model->m_grModel, transform);
            if ((model->m_flags & MODEL_FLAG_EFFECT_MODEL_POSED) && transform < effectTransforms)
                GrModelSetTransform(model->m_grEffectModel, transform);
            ++transform;
        }
    }
    // Back to the world matrix the walk began from.
    if (depth) GrTransformPop(GR_TRANSFORM_WORLD, depth);
    PoseTextures(model, weight);
}
