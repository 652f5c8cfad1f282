// A prop's model: made on the first frame the prop is seen, with the prop's texture, the
// post-processing surface it shows, its colour or effect, its sequence and the current
// visualisation; the per-frame animation of the two view lists; and the model queries.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/PostProc/PostProc.h"

namespace {

// The size of the slot array handed to ModelCreateFromFile; the next three constants are indexes
// into it. PROPS_POST_SURFACE is no slot but the argument for PostProcGetSurface.
constexpr uint32_t PROPS_BLIT_SLOTS = 6;
constexpr uint32_t PROPS_BLIT_TEXTURE = 3;
constexpr uint32_t PROPS_BLIT_CUBE_MAP = 4;
constexpr uint32_t PROPS_BLIT_SURFACE = 5;
constexpr uint32_t PROPS_POST_SURFACE = 6;
constexpr uint32_t PROPS_RENDER_LAYER = 3;
constexpr uint32_t PROPS_MODEL_FILE_NO_FADE = 0x40;
constexpr uint32_t PROPS_SECOND_PASS_UPDATE = 2;
// Step factors for the main pass, dealt out in turn along the visible list, so neighbouring props
// advance by slightly different amounts. Their average is 1.03.
const float PROPS_ANIMATION_FACTORS[7] = {1.0f, 1.04f, 1.01f, 1.05f, 1.02f, 1.06f, 1.03f};

// Takes null, so callers can pass unused slots and textures that were not found.
void CloseHandle(void* handle) {
    if (handle) HandleClose(HandleOf(handle));
}

// The texture the look is blitted into: slot 2 (flag 1) when the model has one, else slot 1.
HGrTexture LookTexture(HModel model, uint32_t* flag) {
    HGrTexture texture = nullptr;
    ModelGetTexture(model, 2, &texture, nullptr);
    *flag = 1;
    if (!texture) {
        ModelGetTexture(model, 1, &texture, nullptr);
        *flag = 0;
    }
    // Blitted afresh before the caller paints, so a new look never lands on top of the old one.
    // The caller has to close the returned handle.
    if (texture) ModelUpdateBlitTexture(model, *flag ? 2 : 1);
    return texture;
}

// Mode 5 alone uses texture mode 2, so leaving it must reset the texture mode to 0. When both the
// old and the new mode are 5, the reset is followed at once by setting 2 again.
void SetVis(const PropsSet* props, const IProps::Prop* prop, uint32_t previousMode) {
    if (previousMode == 5) ModelSetTextureMode(prop->model, 0);
    if (props->visMode == 5) ModelSetTextureMode(prop->model, 2);
    ModelSetVisValue(prop->model, PropsVisValue(props->visMode, prop->flags));
}

}  // namespace

// An effect wins over a colour. Index 0 means none in both tables, so their first entry is never
// read here. Without a model nothing happens: PropsCreateModel calls this again once there is one.
void PropsApplyLook(const PropsSet* props, IProps::Prop* prop) {
    if (!prop->model || (!prop->effect && !prop->colour)) return;
    uint32_t flag;
    HGrTexture texture = LookTexture(prop->model, &flag);
    if (!texture) return;
    if (prop->effect) {
        const PropsEffect& effect = props->effects[prop->effect];
        // With a null callback the texture stays as the fresh blit left it.
        if (effect.callback) effect.callback(texture, effect.userData, flag);
    } else {
        const float* v = props->colours[prop->colour].values;
        GrTextureAdjustColor(texture, v[0], v[1], v[2], v[3], v[4]);
    }
    CloseHandle(texture);
}

void PropsRestoreLook(const PropsSet* props, IProps::Prop* prop) {
    if (!prop->model) return;
    if (prop->effect || prop->colour) {
        PropsApplyLook(props, prop);
        return;
    }
    // Neither effect nor colour is left, so LookTexture is called just for its blit, which wipes
    // what was painted before.
    uint32_t flag;
    CloseHandle(LookTexture(prop->model, &flag));
}

// Does nothing when the prop already has its model, so PropsAnimate can call it for each listed
// prop on each frame.
void PropsCreateModel(PropsSet* props, IProps::Prop* prop) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(prop && prop->modelData, "prop->modelData");
    if (prop->model) return;
    HGrTexture slots[PROPS_BLIT_SLOTS] = {};
    if (!prop->texture.empty()) slots[PROPS_BLIT_TEXTURE] = GrTextureCreateFromFile(prop->texture.c_str(), 0);
    if ((prop->flags & PROPS_FLAG_CUBE_MAP) && props->cubeMapSource) {
        // The cube map is borrowed and the file texture above is owned. Duplicating the borrowed
        // handles lets the loop further down close all slots alike.
        HGrTexture cube = props->cubeMapSource(props->cubeMapUser, prop->position);
        if (cube) slots[PROPS_BLIT_CUBE_MAP] = (HGrTexture)HandleDup(HandleOf(cube));
    }
    if (prop->flags & PROPS_FLAG_POST_SURFACE) {
        HGrTexture surface = PostProcGetSurface(PROPS_POST_SURFACE);
        if (surface) slots[PROPS_BLIT_SURFACE] = (HGrTexture)HandleDup(HandleOf(surface));
    }
    IProps::ModelData* data = prop->modelData;
    // The flag is moved to the bit the model expects: 0x08 << 3 = 0x40.
    prop->model = ModelCreateFromFile(data->name.c_str(), prop->position, (prop->flags & PROPS_FLAG_MODEL_40) << 3,
                                      slots);
    // The sequence may have been chosen before the model existed; PropsPlaySequence stores it on
    // the prop for this moment.
    ModelPlaySequenceById(prop->model, prop->sequenceId, prop->sequenceFlags);
    PropsApplyLook(props, prop);
    if (prop->flags & (PROPS_FLAG_ALWAYS_VISIBLE | PROPS_FLAG_KEYED)) ModelSetViewDistance(prop->model, INFINITY);
    SetVis(props, prop, props->visMode);
    for (HGrTexture slot : slots) CloseHandle(slot);
    // The model data is shared, so only the first prop of a model reads the cylinder and the file
    // flags. The read comes before ModelSetScale: the stored radius must be free of this prop's
    // scale, which is multiplied in below. A radius of 50 at scale 2 is filed as 100.
    if (!(data->flags & PROPS_MODEL_CYLINDER_READ)) {
        ModelGetCylinder(prop->model, 0, &data->radius, &data->top, &data->bottom);
        data->flags |= PROPS_MODEL_CYLINDER_READ;
        if (ModelGetFileFlags(prop->model) & PROPS_MODEL_FILE_NO_FADE) data->flags |= PROPS_MODEL_NO_FADE;
    }
    ModelSetPosition(prop->model, prop->position, prop->forward, prop->up);
    if (prop->scale != 1.0f) ModelSetScale(prop->model, prop->scale);
    // Re-filed with the model's real radius; always-visible props stay out of the partition,
    // where they would be listed a second time.
    if (!(prop->flags & PROPS_FLAG_ALWAYS_VISIBLE) && props->partition.m_created) {
        const MathVec2 at = {prop->position[0], prop->position[1]};
        PartitionInsertPoint(&props->partition, prop, &at, data->radius * prop->scale);
    }
    ModelSetLayer(prop->model, PROPS_RENDER_LAYER);
}

// To be called after props->visMode has changed, with the old mode as the argument. Props without
// a model pick up the mode when theirs is made.
void PropsApplyVisMode(const PropsSet* props, uint32_t previousMode) {
    for (const IProps::Prop* prop : props->propArray)
        if (prop && prop->model) SetVis(props, prop, previousMode);
}

void PropsAnimate(PropsSet* props, uint32_t secondPass, float seconds, uint32_t frameStamp, Array<HGrModel>* models,
                  Array<HGrModel>* second) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(models, "models");
    PropsView& view = props->view;
    HGrTexture surface = PostProcGetSurface(PROPS_POST_SURFACE);
    // The surface handle can change between frames. The new one goes to every such prop that has a
    // model, not just the listed ones, or a prop coming back into view would show the old surface.
    if (surface != view.postSurface) {
        view.postSurface = surface;
        for (IProps::Prop* prop : props->propArray)
            if (prop && prop->model && (prop->flags & PROPS_FLAG_POST_SURFACE))
                ModelSetBlitTexture(prop->model, PROPS_BLIT_SURFACE, surface);
    }
    if (secondPass) {
        for (IProps::Prop* prop : view.secondPass) {
            PropsCreateModel(props, prop);
            // Whichever pass meets the prop first in a frame advances its time; the other sees the
            // same stamp and steps by 0. This pass leaves the generation and the graphics model
            // slices alone, so ray tests still use those of the main pass.
            ModelUpdate(prop->model, prop->animStamp != frameStamp ? seconds : 0.0f, models, PROPS_SECOND_PASS_UPDATE);
            prop->animStamp = frameStamp;
        }
        return;
    }
    // Raised before the list is rebuilt, so slices from earlier frames no longer count as current
    // in PropsTestModels.
    const uint32_t generation = ++props->frameGeneration;
    props->grModels.SetCount(0);
    // Stamp 12 starts at 12 % 7 = 5: the first prop steps by 1.06, the second by 1.03, the third
    // by 1.0. Over seven consecutive stamps a prop that keeps its place in the list gets each
    // factor once.
    uint32_t factor = frameStamp % 7;
    for (IProps::Prop* prop : view.visible) {
        PropsCreateModel(props, prop);
        // The prop's slice of grModels starts here, and its length is what ModelUpdate adds.
        prop->grIndex = props->grModels.Count();
        const float step = prop->animStamp != frameStamp ? seconds * PROPS_ANIMATION_FACTORS[factor] : 0.0f;
        ModelUpdate(prop->model, step, &props->grModels, 0);
        prop->grCount = props->grModels.Count() - prop->grIndex;
        prop->animStamp = frameStamp;
        prop->frameGeneration = generation;
        // Must follow the slice and generation updates above, because the opacity test shoots a
        // ray at this prop's current graphics models.
        PropsUpdateOpacity(props, seconds, prop);
        factor = factor == 6 ? 0 : factor + 1;
        for (uint32_t i = 0; i < prop->grCount; ++i) {
            HGrModel gr = props->grModels[prop->grIndex + i];
            models->Add(gr);
            if (second && (prop->flags & PROPS_FLAG_POST_SURFACE)) second->Add(gr);
        }
    }
}

int PropsTestModels(const PropsSet* props, uint32_t index, const MathVec3* origin, const MathVec3* direction,
                    float* distance) {
    const IProps::Prop* prop = PropsGetProp(props, index);
    // The slice indexes are valid only if the prop was updated in the latest main pass; otherwise
    // they would point into a list that has since been refilled.
    if (!prop || !prop->model || prop->frameGeneration != props->frameGeneration || !prop->grCount) return 0;
    ASSERT_TEXT(prop->grIndex + prop->grCount <= props->grModels.Count(),
                "prop->grIndex + prop->grCount <= props->grModels.Count()");
    int hit = 0;
    for (uint32_t i = 0; i < prop->grCount; ++i)
        if (GrModelIntersectRay(props->grModels[prop->grIndex + i], origin, direction, 0, distance, 0)) hit = 1;
    return hit;
}

void PropsUpdateOpacity(PropsSet* props, float seconds, IProps::Prop* prop) {
    float radius, top, bottom;
    ModelGetCylinder(prop->model, 0, &radius, &top, &bottom);
    // The ray test against the graphics models runs only when PropsOccludes has already said yes.
    bool occluding = PropsOccludes(props, prop, top);
    if (occluding) {
        const PropsView& view = props->view;
        const MathVec3 origin = {view.camera[0], view.camera[1], view.camera[2]};
        const MathVec3 unit = {view.unit[0], view.unit[1], view.unit[2]};
        // A copy, since the test takes a pointer and the view's own length must survive for the
        // next prop.
        float distance = view.length;
        occluding = PropsTestModels(props, prop->index, &origin, &unit, &distance) != 0;
    }
    // The model is touched only when the fade step reports a change. Opacity 0.5 gives 127.5,
    // which rounds to 128.
    if (PropsFadeStep(prop, seconds, occluding))
        ModelSetOpacity(prop->model, (uint32_t)std::lround(prop->opacity * 255.0f));
}

// Null until the prop has been seen for the first time, since models are made by PropsAnimate.
HModel PropsGetModel(const PropsSet* props, uint32_t index) {
    const IProps::Prop* prop = PropsGetProp(props, index);
    return prop && prop->model ? (HModel)HandleDup(HandleOf(prop->model)) : nullptr;
}

// The pointer belongs to the shared model data and must not be kept beyond the set.
const char16_t* PropsGetModelName(const PropsSet* props, uint32_t index) {
    const IProps::Prop* prop = PropsGetProp(props, index);
    return prop && prop->model ? prop->modelData->name.c_str() : nullptr;
}

// Stored even without a model, so that PropsCreateModel can start it later.
void PropsPlaySequence(PropsSet* props, uint32_t index, uint32_t sequenceId, uint32_t flags) {
    IProps::Prop* prop = PropsGetProp(props, index);
    if (!prop) return;
    prop->sequenceId = sequenceId;
    prop->sequenceFlags = flags;
    if (prop->model) ModelPlaySequenceById(prop->model, sequenceId, flags);
}

// The fresh blit also drops a look painted on that texture; PrSetPropValue therefore applies the
// look again afterwards.
void PropsUpdateBlitTexture(PropsSet* props, uint32_t index, uint32_t blitTexId) {
    const IProps::Prop* prop = PropsGetProp(props, index);
    if (prop && prop->model) ModelUpdateBlitTexture(prop->model, blitTexId);
}

int PropsQueryAltitude(const PropsSet* props, uint32_t index, uint32_t layer, const MathVec3* point, float radius,
                       float* altitude) {
    ASSERT_TEXT(altitude, "altitude");
    const IProps::Prop* prop = PropsGetProp(props, index);
    if (!prop || !prop->model) return 0;
    // Layers count from 0 for callers and from 1 in the collision query, so layer 0 asks for 1.
    return ModelGetCollisionHeight(prop->model, point, layer + 1, radius, altitude) ? 1 : 0;
}

// Only the main pass's visible list is searched. A miss leaves index and layer at 0, which is also
// a valid prop, so the return value has to be checked.
int PropsPick(const PropsSet* props, const MathVec3* origin, const MathVec3* direction, float* distance,
              int32_t* propIndex, int32_t* propLayer) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(propIndex, "propIndex");
    ASSERT_TEXT(propLayer, "propLayer");
    ASSERT_TEXT(distance, "dist");
    *propIndex = 0;
    *propLayer = 0;
    int hit = 0;
    for (const IProps::Prop* prop : props->view.visible) {
        uint32_t layer = 0;
        // The shared distance makes the last hit the nearest: this relies on a successful sweep
        // shortening it, so that later props count only if they are closer. A listed prop may
        // still lack its model if the list has not been animated yet.
        if (!prop->model || !ModelCollideSweep(prop->model, origin, direction, 0, distance, &layer)) continue;
        *propIndex = (int32_t)prop->index;
        *propLayer = (int32_t)layer;
        hit = 1;
    }
    return hit;
}
