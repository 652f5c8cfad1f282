/*
 * Animates one image model on a frame of its own from three keyed tracks. Creation copies the
 * tracks and takes the longest as the duration; each tick advances the clock, evaluates the tracks
 * into the current values and invalidates the frame, and the content build turns those values into
 * the model's transform and colour. The tick that reaches the duration settles on the final
 * values, ends the ticking and notifies the parent. The object hangs on the frame's parameter from
 * create to destroy.
 */
#include "Game/Ui/Game/GmEffectFloater.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"

namespace {

constexpr uint32_t FLOATER_KEY_CHUNK = 21;
constexpr uint32_t FLOATER_MODEL_LAYER = 5;

struct CFloater {
    uint32_t m_frameId = 0;
    float m_time = 0.0f;
    float m_duration = 0.0f;
    HGrModel m_model = nullptr;
    // The image's bounds in the model's own coordinates; OnDraw centres and scales by them.
    MathRect m_rect = {};
    float m_baseW = 0.0f, m_baseH = 0.0f;
    // Times are running sums from the start.
    Array<GmEffectFloaterScalarKey> m_opacity{FLOATER_KEY_CHUNK};
    Array<GmEffectFloaterPointKey> m_position{FLOATER_KEY_CHUNK};
    Array<GmEffectFloaterScalarKey> m_scale{FLOATER_KEY_CHUNK};
    float m_curOpacity = 0.0f, m_curX = 0.0f, m_curY = 0.0f, m_curScale = 0.0f;
};

CFloater* Get(const FrameMsgHdr* hdr) {
    CFloater* obj = hdr->param ? (CFloater*)*hdr->param : nullptr;
    ASSERT_TEXT(obj, "obj");
    return obj;
}

// Turns the gaps between keys into running times and returns the last one: gaps 0, 0.2, 0.3 are
// stored as 0, 0.2, 0.5. The first key's own time is ignored and counts as 0. An empty track is
// fatal, since Evaluate reads the ends of the position track without a check.
template <typename Key>
float CopyTrack(Array<Key>* track, const Key* keys, uint32_t count) {
    ASSERT_TEXT(keys && count, "track && keys");
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        Key key = keys[i];
        sum += i ? key.time : 0.0f;
        key.time = sum;
        track->Add(key);
    }
    return sum;
}

// The index of the first key later than t, or count.
template <typename Key>
uint32_t NextKey(const Key* keys, uint32_t count, float t) {
    uint32_t i = 0;
    while (i < count && !(keys[i].time > t)) ++i;
    return i;
}

// Needs next from 1 to count - 1, so callers deal with both ends of the track first.
template <typename Key>
float Fraction(const Key* keys, uint32_t next, float t) {
    const float span = keys[next].time - keys[next - 1].time;
    return span > 0.0f ? std::clamp((t - keys[next - 1].time) / span, 0.0f, 1.0f) : 1.0f;
}

float Lerp(float v0, float v1, float eased) { return v0 + (v1 - v0) * eased; }

void Evaluate(CFloater* obj) {
    const float t = obj->m_time;
    obj->m_curOpacity = GmEffectFloaterEvalScalar(obj->m_opacity.Ptr(), obj->m_opacity.Count(), t);
    obj->m_curScale = GmEffectFloaterEvalScalar(obj->m_scale.Ptr(), obj->m_scale.Count(), t);
    const GmEffectFloaterPointKey* keys = obj->m_position.Ptr();
    const uint32_t count = obj->m_position.Count();
    const uint32_t next = NextKey(keys, count, t);
    if (next == count) {
        obj->m_curX = keys[count - 1].x;
        obj->m_curY = keys[count - 1].y;
        return;
    }
    if (next == 0) {
        obj->m_curX = keys[0].x;
        obj->m_curY = keys[0].y;
        return;
    }
    // One eased fraction serves both axes, so each segment runs in a straight line.
    const float eased = GmEffectFloaterEase(keys[next].interpolation, Fraction(keys, next, t));
    obj->m_curX = Lerp(keys[next - 1].x, keys[next].x, eased);
    obj->m_curY = Lerp(keys[next - 1].y, keys[next].y, eased);
}

void OnCreate(const FrameMsgHdr* hdr, const GmEffectFloaterCreate* record) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    ASSERT_TEXT(record, "msg.createParam");
    CFloater* obj = new CFloater;
    *hdr->param = (uintptr_t)obj;
    obj->m_frameId = hdr->frameId;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
    // The clone keeps this floater's transform and colour off the caller's model and lets the
    // caller close its own handle at once; destroy closes the clone.
    obj->m_model = record->model ? GrModelClone(record->model) : nullptr;
    obj->m_rect = {record->x0, record->y0, record->x1, record->y1};
    obj->m_baseW = record->baseW;
    obj->m_baseH = record->baseH;
    const float a = CopyTrack(&obj->m_opacity, record->opacityKeys, record->opacityCount);
    const float b = CopyTrack(&obj->m_position, record->positionKeys, record->positionCount);
    const float c = CopyTrack(&obj->m_scale, record->scaleKeys, record->scaleCount);
    // Shorter tracks hold their last value until the longest has ended.
    obj->m_duration = std::max({a, b, c});
    // Fills the current values with the start state, so a draw before the first tick has something
    // valid to show.
    Evaluate(obj);
}

void OnTick(CFloater* obj, const FrameTickMsg* tick) {
    obj->m_time += tick ? tick->smoothed : 0.0f;
    // A duration of 0 ends on the first tick.
    const bool ended = !(obj->m_time < obj->m_duration);
    if (ended) obj->m_time = obj->m_duration;
    Evaluate(obj);
    FrameInvalidate(obj->m_frameId);
    if (!ended) return;
    FrameUnsubscribeMsg(obj->m_frameId, FRAME_MSG_TICK);
    // Must stay last: the parent may destroy this frame in its handler, as the skill icon does,
    // and obj goes with it.
    FrameNotifyParent(obj->m_frameId, GM_EFFECT_FLOATER_NOTIFY_ENDED, nullptr, nullptr);
}

void OnDraw(const FrameMsgHdr* hdr, CFloater* obj, const FrameContentBuildMsg* m) {
    if (!m || !(m->layers & (1u << FLOATER_MODEL_LAYER))) return;
    ASSERT_TEXT(obj->m_model, "m_image.model");
    ASSERT_TEXT(MathRectIsValid(&obj->m_rect), "MathRectIsValid(rect)");
    const bool relative = (hdr->style & GM_EFFECT_FLOATER_STYLE_RELATIVE) != 0;
    const float kx = relative ? m->clientW : 1.0f;
    const float ky = relative ? m->clientH : 1.0f;
    const float sizeW = obj->m_curScale * obj->m_baseW * kx;
    const float sizeH = obj->m_curScale * obj->m_baseH * ky;
    const float rectW = obj->m_rect.x1 - obj->m_rect.x0;
    const float rectH = obj->m_rect.y1 - obj->m_rect.y0;
    // An empty rect would divide by zero below, and a size of 0 has nothing to show, so the layer
    // is emptied instead.
    if (!(rectW > 0.0f && rectH > 0.0f && sizeW > 0.0f && sizeH > 0.0f)) {
        FrameContentSetModels(hdr->frameId, 0, nullptr, FLOATER_MODEL_LAYER);
        return;
    }
    const MathVec3 at = {obj->m_curX * kx, obj->m_curY * ky, 0.0f};
    const MathVec3 scale = {sizeW / rectW, sizeH / rectH, 1.0f};
    const MathVec3 centre = {-obj->m_rect.x0 - rectW / 2.0f, -obj->m_rect.y0 - rectH / 2.0f, 0.0f};
    // The last call acts on the model first: its centre moves to the origin, is scaled, then goes
    // to the position. With a rect of 0 to 64, a client width of 32, base 1, scale 4 and x 0.5,
    // the factor is 128 / 64 = 2 and the image spans -48 to 80, centred on 16.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrTransformScaleVector(GR_TRANSFORM_WORLD, &scale);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &centre);
    GrModelSetTransform(obj->m_model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // Opacity 0.5 gives 127.5, rounded to 128, so the colour is 0x80FFFFFF.
    const uint32_t alpha = (uint32_t)std::lround(std::clamp(obj->m_curOpacity, 0.0f, 1.0f) * 255.0f);
    const uint32_t color = alpha << 24 | 0x00FFFFFF;
    GrModelSetColor(obj->m_model, &color);
    FrameContentSetModels(hdr->frameId, 1, &obj->m_model, FLOATER_MODEL_LAYER);
}

}  // namespace

// At f = 0.5 the results are 0.5, 0.125 and about 0.79. The default of 0 holds the previous key's
// value until the next key's time is reached.
float GmEffectFloaterEase(uint32_t interpolation, float f) {
    switch (interpolation) {
    case GM_EFFECT_FLOATER_LINEAR: return f;
    case GM_EFFECT_FLOATER_EASE_IN: return f * f * f;
    case GM_EFFECT_FLOATER_EASE_OUT: return std::cbrt(f);
    default: return 0.0f;
    }
}

float GmEffectFloaterEvalScalar(const GmEffectFloaterScalarKey* keys, uint32_t count, float t) {
    ASSERT_TEXT(keys && count, "track && keys");
    const uint32_t next = NextKey(keys, count, t);
    if (next == count) return keys[count - 1].value;
    if (next == 0) return keys[0].value;
    return Lerp(keys[next - 1].value, keys[next].value,
                GmEffectFloaterEase(keys[next].interpolation, Fraction(keys, next, t)));
}

void GmEffectFloaterGetState(uint32_t frameId, GmEffectFloaterState* out) {
    *out = {};
    // Stays null if the frame does not answer the message, and the caller then gets zeros.
    CFloater* obj = nullptr;
    FrameSendMsg(frameId, GM_EFFECT_FLOATER_MSG_GET_STATE, &obj, nullptr);
    if (!obj) return;
    *out = {obj->m_time, obj->m_duration, obj->m_curOpacity, obj->m_curX, obj->m_curY, obj->m_curScale};
}

void GmEffectFloaterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(hdr, p1 ? *(const GmEffectFloaterCreate* const*)p1 : nullptr); return;
    case FRAME_MSG_DESTROY: {
        CFloater* obj = Get(hdr);
        if (obj->m_model) HandleClose(HandleOf(obj->m_model));
        delete obj;
        *hdr->param = 0;
        return;
    }
    case FRAME_MSG_TICK: OnTick(Get(hdr), (const FrameTickMsg*)p1); return;
    case FRAME_MSG_CONTENT_BUILD:
        OnDraw(hdr, Get(hdr), (const FrameContentBuildMsg*)p1);
        break;
    case GM_EFFECT_FLOATER_MSG_GET_STATE: *(CFloater**)p1 = Get(hdr); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
