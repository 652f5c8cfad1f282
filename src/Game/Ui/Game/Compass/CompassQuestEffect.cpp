/*
 * Plays a short effect in a child frame of the compass: two copies of one texture turn in opposite
 * directions while they fade in, fade out and finally shrink. Starting it creates the frame, whose
 * create message allocates the state and keeps the pointer in the frame's parameter slot. Each
 * prepare message then advances the clock and invalidates the frame, and the content build poses
 * both models from that state. When the time is up the frame destroys itself, and the destroy
 * message releases the models and the state.
 */
#include "Game/Ui/Game/Compass/CompassQuestEffect.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTypes.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"

namespace {

constexpr uint32_t ART_FILE = 111831, TEX_OP = 4, TEX_VALUE = 410, MATERIAL_FLAGS = 0x20003E0;
// The layer serves both as a bit number in the build message's mask and as the layer the models
// are handed to.
constexpr uint32_t CONTENT_LAYER = 4, GLOW_RGB = 0xFF8019;
constexpr float SMOOTH_SECONDS = 0.5f, PEAK_ALPHA = 0.85f, OUTER_RING = 1.65f, VANISHED = 0.0001f;
constexpr float PI = 3.14159265358979f;

struct Effect {
    float size;
    float elapsed = 0.0f;
    MathSmoothState scale = {SMOOTH_SECONDS, 0.0f, 1.0f, 0.0f};
    HGrModel rings[2] = {};
};

Effect* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Effect*)*hdr->param : nullptr; }

float Alpha(float q) {
    // Rises over the first 0.1 s, holds, and falls from 0.9 s to 1.0 s. At q = 0.05 the result is
    // 0.5 x 0.85 = 0.425; the clamp keeps later times at 0.
    float a = q <= 0.1f ? q / 0.1f : q <= 0.9f ? 1.0f : 1.0f - (q - 0.9f) / 0.1f;
    return std::clamp(a, 0.0f, 1.0f) * PEAK_ALPHA;
}

uint32_t Color(const Effect& e) {
    const float q = std::min(e.elapsed, COMPASS_QUEST_EFFECT_SECONDS);
    // The cast comes before the shift, so an alpha above 127 moves into the top byte as unsigned.
    // The plateau gives 217, or 0xD9FF8019 with the colour.
    return (uint32_t)std::lround(Alpha(q) * 255.0f) << 24 | GLOW_RGB;
}

void Create(const FrameMsgHdr* hdr, const void* p1) {
    ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
    Effect* e = new Effect;
    // The size arrives as an integer packed into the creation argument, so it is a whole number;
    // without an argument the rings have no width.
    e->size = p1 ? (float)*(const uintptr_t*)p1 : 0.0f;
    *hdr->param = (uintptr_t)e;
    char16_t path[3];
    MakeArchiveFilePath(ART_FILE, path);
    HGrTexture texture = GrTextureCreateFromFile(path, 0);
    const uint32_t op = TEX_OP, value = TEX_VALUE;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &value, nullptr, nullptr, MATERIAL_FLAGS, GR_SORT_DEFAULT);
    // A unit quad centred on the origin lets the build step use the wanted width directly as the
    // scale and turn the ring about its middle.
    const MathRect unit = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (HGrModel& ring : e->rings) ring = GrModelCreateQuad(&unit, 0.0f, 0, material);
    // The state keeps only the two models, so these handles must be closed here; the destroy
    // message has no copy of them.
    HandleClose(HandleOf(material));
    HandleClose(HandleOf(texture));
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_PREPARE);
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
}

void Build(const FrameMsgHdr* hdr, Effect* e, const FrameContentBuildMsg* m) {
    if (!m || !(m->layers & (1u << CONTENT_LAYER))) return;
    const float q = std::min(e->elapsed, COMPASS_QUEST_EFFECT_SECONDS);
    const uint32_t color = Color(*e);
    // Angles come from the elapsed time rather than being added up per frame, so the frame rate
    // does not change them. At q = 0.5 they are -81 and 135 degrees.
    const float angles[2] = {-0.9f * PI * q, 1.5f * PI * q};
    const float widths[2] = {e->size * e->scale.value, e->size * e->scale.value * OUTER_RING};
    const MathVec3 centre = {m->clientW * 0.5f, m->clientH * 0.5f, 0.0f}, axis = {0.0f, 0.0f, 1.0f};
    for (uint32_t i = 0; i < 2; ++i) {
        const MathVec3 scale = {widths[i], widths[i], 1.0f};
        // The world transform is shared, so it is saved and reset before posing each ring, and
        // restored once the model has taken it.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &centre);
        GrTransformRotate(GR_TRANSFORM_WORLD, angles[i], &axis);
        GrTransformScaleVector(GR_TRANSFORM_WORLD, &scale);
        GrModelSetTransform(e->rings[i], 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        GrModelSetColor(e->rings[i], &color);
    }
    FrameContentSetModels(hdr->frameId, 2, e->rings, CONTENT_LAYER);
}

// Returns false when the effect has run its course and its frame is gone.
bool Step(const FrameMsgHdr* hdr, Effect* e, float dt) {
    // A negative time step counts as zero, so the clock cannot run backwards.
    e->elapsed += std::max(dt, 0.0f);
    const float q = std::min(e->elapsed, COMPASS_QUEST_EFFECT_SECONDS);
    // From half a second on the scale eases towards almost nothing, overlapping the fade.
    e->scale.target = q < 0.5f ? 1.0f : VANISHED;
    MathSmoothDamp(&e->scale, std::max(dt, 0.0f));
    // Tests the uncapped time, since the capped one can never exceed the limit. After the destroy
    // call the state must not be touched.
    if (e->elapsed > COMPASS_QUEST_EFFECT_SECONDS) {
        FrameDestroy(hdr->frameId);
        return false;
    }
    FrameInvalidate(hdr->frameId);
    return true;
}

}  // namespace

void CompassQuestEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Create(hdr, p1); break;
        case FRAME_MSG_DESTROY:
            if (Effect* e = Get(hdr)) {
                for (HGrModel ring : e->rings)
                    if (ring) HandleClose(HandleOf(ring));
                delete e;
                *hdr->param = 0;
            }
            break;
        case FRAME_MSG_CONTENT_BUILD:
            if (Effect* e = Get(hdr)) Build(hdr, e, (const FrameContentBuildMsg*)p1);
            break;
        case FRAME_MSG_PREPARE:
            if (Effect* e = Get(hdr))
                if (!Step(hdr, e, p1 ? *(const float*)p1 : 0.0f)) return;  // the frame is gone
            return;
        case COMPASS_QUEST_EFFECT_MSG_GET_STATE:
            // Without an effect or an output pointer nothing is written, so the caller should set
            // defaults beforehand.
            if (Effect* e = Get(hdr); e && p2) *(CompassQuestEffectState*)p2 = {e->elapsed, e->scale.value, Color(*e)};
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t CompassQuestEffectStart(uint32_t compassFrameId) {
    // Both effects would use the same child id, so a running one is removed and the new one starts
    // from time zero.
    CompassQuestEffectStop(compassFrameId);
    const uintptr_t size = (uintptr_t)COMPASS_QUEST_EFFECT_SIZE;
    const uint32_t effect =
        FrameCreate(compassFrameId, 0, COMPASS_QUEST_EFFECT_CHILD, CompassQuestEffectProc, (void*)size, u"QuestGoal");
    FrameSetDepthLayer(effect, 1);
    // This puts the frame's corner at the origin; CompassQuestEffectMove is what centres it on a
    // point.
    const MathVec2 at = {0.0f, 0.0f}, extent = {COMPASS_QUEST_EFFECT_SIZE, COMPASS_QUEST_EFFECT_SIZE};
    FrameSetRect(effect, &at, &extent);
    return effect;
}

void CompassQuestEffectMove(uint32_t compassFrameId, float x, float y) {
    const uint32_t effect = FrameGetChild(compassFrameId, COMPASS_QUEST_EFFECT_CHILD);
    // The effect ends by itself, so a move that comes after that is simply ignored.
    if (!effect) return;
    const float half = COMPASS_QUEST_EFFECT_SIZE * 0.5f;
    const MathVec2 at = {x - half, y - half}, extent = {COMPASS_QUEST_EFFECT_SIZE, COMPASS_QUEST_EFFECT_SIZE};
    FrameSetRect(effect, &at, &extent);
}

void CompassQuestEffectStop(uint32_t compassFrameId) {
    if (const uint32_t effect = FrameGetChild(compassFrameId, COMPASS_QUEST_EFFECT_CHILD)) FrameDestroy(effect);
}
