// The slider control. Its state is the value as a fraction of the range; the thumb model
// is built once at the start of the track and moved by a translation, so dragging redraws
// nothing.

#include "Engine/Controls/CtlSlider.h"

#include <algorithm>
#include <cmath>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"

namespace {

constexpr uint32_t CTL_SLIDER_LAYER_TRACK = 4;
constexpr uint32_t CTL_SLIDER_LAYER_THUMB = 5;
// Layers are numbers when content is requested but bits in the build and invalidate masks, hence
// both forms.
constexpr uint32_t CTL_SLIDER_THUMB_FLAGS = 1u << CTL_SLIDER_LAYER_THUMB;
constexpr uint32_t CTL_SLIDER_TRACK_FLAGS = 1u << CTL_SLIDER_LAYER_TRACK;
constexpr uint32_t CTL_SLIDER_FLAG_DRAGGING = 0x1;
constexpr uint32_t CTL_SLIDER_TIMER_STEP = 0;
constexpr float CTL_SLIDER_FIRST_STEP = 0.25f;  // then 1 / steps: about a second for the whole range

struct CtlSlider {
    uint32_t flags = 0;
    // Distance along the axis from the thumb's centre to the point where it was grabbed; it keeps
    // the thumb from jumping under the pointer during a drag.
    float grabOffset = 0.0f;
    uint32_t frame;
    CtlSliderRange range = {0, 0};
    float fraction = 0.0f;
    // Where a press on the track wants the thumb, as a fraction; the timer steps walk towards it.
    float target = 0.0f;
    MathVec2 thumbSize = {0.0f, 0.0f};
    // The distance the thumb can travel on each axis, which is the content size less the thumb,
    // not the drawn length of the track.
    MathVec2 trackLengths = {0.0f, 0.0f};
    MathVec2 content = {0.0f, 0.0f};
    // Owned by the slider: closed in the destructor and before each rebuild, and null while no
    // thumb has been built.
    HGrModel thumb = nullptr;

    explicit CtlSlider(uint32_t frameId) : frame(frameId) {}
    ~CtlSlider() {
        if (thumb) HandleClose(HandleOf(thumb));
    }

    bool Vertical() const { return FrameTestStyles(frame, CTL_SLIDER_STYLE_VERTICAL) != 0; }
    // A slider created without a range has no steps; it takes no input until it gets one.
    bool HasRange() const { return range.max != range.min; }
    // Both ends are converted before subtracting, so a very wide range cannot overflow int32_t.
    // The result is 0 without a range, so code that divides by it must check HasRange first.
    float Steps() const { return (float)range.max - (float)range.min; }
    // Rounds to the nearest step. With a range of 10 to 20 and a fraction of 0.43, this gives step
    // 4 and Value gives 14.
    int32_t StepOf(float f) const { return MathRoundToInt(Steps() * f); }
    int32_t Value() const { return range.min + StepOf(fraction); }
    float TrackLength() const { return Vertical() ? trackLengths.y : trackLengths.x; }
    float Along(float x, float y) const { return Vertical() ? y : x; }

    // The slider asks its own frame, so a class stacked above can answer first; CtlSliderOnMsg
    // supplies the defaults.
    CtlSliderMetrics Metrics() const {
        CtlSliderMetrics metrics = {0.0f, 0.0f, 0.0f};
        FrameSendMsg(frame, CTL_SLIDER_MSG_METRICS, &metrics, nullptr);
        return metrics;
    }

    void UpdateGeometry(float w, float h) {
        CtlSliderMetrics metrics = Metrics();
        content = {w, h};
        thumbSize = {metrics.thumbWidth, metrics.thumbHeight};
        trackLengths = {w - thumbSize.x, h - thumbSize.y};
    }

    // The thumb's start along the axis: the fraction snapped to a step.
    float ThumbOffset() const {
        // Also guards the division below. Because of the snapping, a drag moves the thumb in whole
        // steps although the fraction runs smoothly: at 0.43 with 10 steps and a track length of
        // 100 the offset is 40, not 43.
        if (!HasRange()) return 0.0f;
        return (float)StepOf(fraction) * TrackLength() / Steps();
    }
    // The thumb is built at offset zero because MoveThumb adds the offset as a transform; building
    // it in place would count the offset twice.
    MathRect ThumbRectAtZero() const {
        if (Vertical())
            return {content.x / 2 - thumbSize.x / 2, 0.0f, content.x / 2 + thumbSize.x / 2, thumbSize.y};
        return {0.0f, content.y / 2 - thumbSize.y / 2, thumbSize.x, content.y / 2 + thumbSize.y / 2};
    }
    // Where the thumb appears on screen, for hit tests. It uses the same offset as MoveThumb, so
    // the two must change together.
    MathRect ThumbRect() const {
        MathRect r = ThumbRectAtZero();
        float offset = ThumbOffset();
        if (Vertical()) {
            r.y0 += offset;
            r.y1 += offset;
        } else {
            r.x0 += offset;
            r.x1 += offset;
        }
        return r;
    }
    // Takes the wanted centre of the thumb, hence the half thumb subtracted. With a content length
    // of 108 and a thumb of 8, coordinate 54 gives (54 - 4) / 100 = 0.5. A slider no longer than
    // its thumb has nowhere to travel and yields 0.
    float FractionAt(float coord) const {
        float track = TrackLength();
        if (track <= 0.0f) return 0.0f;
        float half = (Vertical() ? thumbSize.y : thumbSize.x) / 2;
        return std::clamp((coord - half) / track, 0.0f, 1.0f);
    }

    // Without a model there is nothing to translate, so the thumb layer is invalidated and the
    // next build positions it. The world transform is pushed, reset and popped around the change,
    // so the caller's transform is left as it was.
    void MoveThumb() {
        if (!thumb) {
            FrameInvalidateFlags(frame, CTL_SLIDER_THUMB_FLAGS);
            return;
        }
        float offset = ThumbOffset();
        MathVec3 v = Vertical() ? MathVec3{0.0f, offset, 0.0f} : MathVec3{offset, 0.0f, 0.0f};
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &v);
        GrModelSetTransform(thumb, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }

    void Notify(uint32_t id, int32_t value) { FrameNotifyParent(frame, id, (void*)(intptr_t)value, nullptr); }

    // The parent hears of a change only when the rounded value differs: with 10 steps, going from
    // 0.41 to 0.44 stays on step 4 and is silent. The notification comes last because the parent
    // may destroy the frame, and this object with it, while handling it.
    void SetFraction(float f, bool notify) {
        f = std::clamp(f, 0.0f, 1.0f);
        if (f == fraction) return;
        int32_t before = Value();
        fraction = f;
        MoveThumb();
        if (notify && Value() != before) Notify(CTL_SLIDER_NOTIFY_CHANGE, Value());
    }

    // One step of 1 / steps towards the target; false when that would not come closer.
    bool StepToTarget() {
        float step = 1.0f / Steps();
        float candidate = target > fraction ? fraction + step : fraction - step;
        if (std::fabs(target - fraction) <= std::fabs(target - candidate)) return false;
        SetFraction(candidate, true);
        return true;
    }

    void BuildContent(const FrameContentBuildMsg* msg) {
        // Must come first: the rectangles below are computed from the content and thumb sizes it
        // stores.
        UpdateGeometry(msg->clientW, msg->clientH);
        float thickness = Metrics().trackThickness;
        if (msg->layers & CTL_SLIDER_TRACK_FLAGS) {
            MathRect track = Vertical() ? MathRect{content.x / 2 - thickness / 2, 0.0f, content.x / 2 + thickness / 2, content.y}
                                        : MathRect{0.0f, content.y / 2 - thickness / 2, content.x, content.y / 2 + thickness / 2};
            FrameContentRequest(frame, CTL_SLIDER_REQUEST_TRACK, 0, &track, CTL_SLIDER_LAYER_TRACK, nullptr);
        }
        if (msg->layers & CTL_SLIDER_THUMB_FLAGS) {
            // The old model is released before the request, which writes the new handle into the
            // same field. The new model starts at zero, so MoveThumb must put it back at the
            // current value.
            if (thumb) HandleClose(HandleOf(thumb));
            thumb = nullptr;
            MathRect rect = ThumbRectAtZero();
            FrameContentRequest(frame, CTL_SLIDER_REQUEST_THUMB, 0, &rect, CTL_SLIDER_LAYER_THUMB, &thumb);
            if (thumb) MoveThumb();
        }
    }

    // The preferred length grows with the range, half the cross size per step: 10 steps at a cross
    // size of 16 ask for 80. Without a range the length is 0.
    void Measure(const FrameMeasureMsg* msg) const {
        CtlSliderMetrics metrics = Metrics();
        float cross = std::max(metrics.trackThickness, Vertical() ? metrics.thumbWidth : metrics.thumbHeight);
        float length = Steps() * cross * 0.5f;
        *msg->result = Vertical() ? MathVec2{cross, length} : MathVec2{length, cross};
    }

    void OnMouseDown(const FrameMouseMsg* msg) {
        if (msg->button != FRAME_BUTTON_LEFT || !HasRange()) return;
        // The id is copied because the parent may destroy the slider in answer to the press; after
        // that, even reading the frame member would touch freed memory.
        uint32_t frameId = frame;
        Notify(CTL_SLIDER_NOTIFY_PRESS, 0);
        if (!FrameIsValid(frameId)) return;
        MathRect r = ThumbRect();
        float at = Along(msg->x, msg->y);
        if (msg->x >= r.x0 && msg->x < r.x1 && msg->y >= r.y0 && msg->y < r.y1) {
            // Measured from the thumb's centre, the point FractionAt expects. Grabbing 3 units
            // past the centre stores 3, and each later move subtracts it again.
            grabOffset = at - (Vertical() ? (r.y0 + r.y1) / 2 : (r.x0 + r.x1) / 2);
            flags |= CTL_SLIDER_FLAG_DRAGGING;
            SetFraction(FractionAt(at - grabOffset), true);
            return;
        }
        // A press beside the thumb takes one step at once and starts the timer only if that step
        // was taken and the frame survived its notification.
        target = FractionAt(at);
        if (StepToTarget() && FrameIsValid(frameId)) FrameSetTimer(frameId, CTL_SLIDER_TIMER_STEP, CTL_SLIDER_FIRST_STEP);
    }

    // Sets the timer again only after a step that moved, so the walk ends when the target is
    // reached. The interval is 1 / steps seconds: 0.05 for a range of 20.
    void OnTimer() {
        if (!HasRange()) return;
        uint32_t frameId = frame;
        if (StepToTarget() && FrameIsValid(frameId)) FrameSetTimer(frameId, CTL_SLIDER_TIMER_STEP, 1.0f / Steps());
    }

    // A drag sets the fraction directly. With a button held but no drag, only the target follows
    // the pointer, and the timer does the moving.
    void OnMouseMove(const FrameMouseMsg* msg) {
        if (!HasRange()) return;
        float at = Along(msg->x, msg->y);
        if (flags & CTL_SLIDER_FLAG_DRAGGING)
            SetFraction(FractionAt(at - grabOffset), true);
        else if (msg->buttonState & 1)
            target = FractionAt(at);
    }

    void OnMouseUp(const FrameMouseMsg* msg) {
        if (msg->button != FRAME_BUTTON_LEFT || !HasRange()) return;
        if (flags & CTL_SLIDER_FLAG_DRAGGING) {
            // Settles the free-running fraction on its step, for example 0.43 to 0.4 with 10
            // steps, so later key steps start from a whole one. The value does not change, so no
            // change notification is needed.
            SetFraction((float)StepOf(fraction) / Steps(), false);
            flags &= ~CTL_SLIDER_FLAG_DRAGGING;
        } else {
            FrameKillTimer(frame, CTL_SLIDER_TIMER_STEP);
        }
        // Sent after a drag and after a track press alike, with the final value, and last because
        // the parent may destroy the slider.
        Notify(CTL_SLIDER_NOTIFY_RELEASE, Value());
    }

    // Moves by one step in either direction; SetFraction clamps at the ends, where a further key
    // press changes nothing and notifies nobody.
    void OnKeyDown(const FrameKeyMsg* msg) {
        if (!HasRange()) return;
        float step = 1.0f / Steps();
        switch (msg->key) {
            case OS_INPUT_KEY_DOWN:
            case OS_INPUT_KEY_RIGHT: SetFraction(fraction + step, true); break;
            case OS_INPUT_KEY_LEFT:
            case OS_INPUT_KEY_UP: SetFraction(fraction - step, true); break;
            default: break;
        }
    }

    // The fraction is kept, so the value scales with the range: 5 in 0 to 10 becomes 10 in 0 to
    // 20, without a notification. The thumb is invalidated because its snapped offset depends on
    // the step count, and layout is requested because the measured length does too.
    void SetRange(const CtlSliderRange* r) {
        range = *r;
        FrameInvalidateFlags(frame, CTL_SLIDER_THUMB_FLAGS);
        FrameRequestLayout(frame);
    }

    // Does not notify, so a parent that sets the value from its own handler gets no echo. The
    // value must lie within the current range, so set the range first.
    void SetValue(int32_t value) {
        ASSERT_TEXT(value >= range.min, "value >= m_range.min");
        ASSERT_TEXT(value <= range.max, "value <= m_range.max");
        SetFraction(HasRange() ? ((float)value - (float)range.min) / Steps() : 0.0f, false);
    }
};

// The frame's param slot holds the object from FRAME_MSG_CREATE to FRAME_MSG_DESTROY; outside that
// span the assertion fires.
CtlSlider* CtlSliderGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlSlider*)*hdr->param;
}

void CtlSliderAddQuad(uint32_t frameId, const FrameContentRequestMsg* request, uint32_t color) {
    HGrMaterial material = GrMaterialCreateColorSimple(&color);
    FrameContentAddMaterial(frameId, &request->rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, request->layer,
                            request->outModel);
    // Closes the handle created here; on each call the quad gets a material of its own.
    HandleClose(HandleOf(material));
}

// True when the message is answered here and not passed on.
bool CtlSliderOnMsg(const FrameMsgHdr* hdr, void* p1) {
    CtlSlider* obj = CtlSliderGet(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            if (request->kind == CTL_SLIDER_REQUEST_TRACK) {
                CtlSliderAddQuad(hdr->frameId, request, 0xFFC8C8C8);
                return true;
            }
            if (request->kind == CTL_SLIDER_REQUEST_THUMB) {
                // A disabled thumb takes the same grey as the track. The state is read when the
                // thumb is built, not when it is moved.
                CtlSliderAddQuad(hdr->frameId, request, FrameIsEnabled(hdr->frameId) ? 0xFF808080 : 0xFFC8C8C8);
                return true;
            }
            return false;
        }
        case FRAME_MSG_CONTENT_BUILD: obj->BuildContent((const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            obj->UpdateGeometry(sized->clientW, sized->clientH);
            break;
        }
        case FRAME_MSG_MEASURE: obj->Measure((const FrameMeasureMsg*)p1); break;
        case FRAME_MSG_MOUSE_DOWN: obj->OnMouseDown((const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_MOVE: obj->OnMouseMove((const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_UP: obj->OnMouseUp((const FrameMouseMsg*)p1); break;
        case FRAME_MSG_KEY_DOWN: obj->OnKeyDown((const FrameKeyMsg*)p1); break;
        case FRAME_MSG_TIMER:
            if (((const FrameTimerMsg*)p1)->timerId == CTL_SLIDER_TIMER_STEP) obj->OnTimer();
            break;
        case CTL_SLIDER_MSG_SET_RANGE: obj->SetRange((const CtlSliderRange*)p1); break;
        case CTL_SLIDER_MSG_SET_VALUE: obj->SetValue((int32_t)(intptr_t)p1); break;
        case CTL_SLIDER_MSG_GET_VALUE:
            ASSERT_TEXT(p1, "value");
            *(int32_t*)p1 = obj->Value();
            break;
        case CTL_SLIDER_MSG_METRICS: *(CtlSliderMetrics*)p1 = {4.0f, 16.0f, 8.0f}; return true;
        default: break;
    }
    // Input and layout messages return false even when handled, so the base class sees them too;
    // only drawn content and the metrics answer stop here.
    return false;
}

}  // namespace

void CtlSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!obj");
            CtlSlider* obj = new CtlSlider(hdr->frameId);
            // The create parameter is an optional range. Null leaves 0 to 0, which HasRange
            // reports as no range.
            if (const CtlSliderRange* range = *(const CtlSliderRange**)p1) obj->range = *range;
            *hdr->param = (uintptr_t)obj;
            break;
        }
        case FRAME_MSG_DESTROY:
            delete CtlSliderGet(hdr);
            *hdr->param = 0;
            break;
        default:
            if (CtlSliderOnMsg(hdr, p1)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CtlSliderSetRange(uint32_t frameId, int32_t min, int32_t max) {
    // A local is enough here, since SetRange copies the record.
    CtlSliderRange range = {min, max};
    FrameSendMsg(frameId, CTL_SLIDER_MSG_SET_RANGE, &range, nullptr);
}

int32_t CtlSliderGetValue(uint32_t frameId) {
    // Preset so that a frame which does not answer the message yields 0.
    int32_t value = 0;
    FrameSendMsg(frameId, CTL_SLIDER_MSG_GET_VALUE, &value, nullptr);
    return value;
}
