// The scroll bar control. All the logic is written once along an abstract axis; the two
// variants (vertical, horizontal) differ only in the geometry operations of CtlScrollAxis.
//
// Along the axis, b (the near boundary) is where the track meets the increase button and c
// (the far boundary) where it meets the decrease button; the thumb's leading edge starts at
// c for the first position and moves towards b as the position grows.

#include "Engine/Controls/CtlScroll.h"

#include <algorithm>
#include <cmath>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlScrollInternal.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTouch.h"
#include "Engine/Gr/GrMat.h"

namespace {

// The bar has two layers so that a change of position redraws the thumb without the buttons and
// the track.
constexpr uint32_t CTL_SCROLL_LAYER_BAR = 4;    // buttons and track
constexpr uint32_t CTL_SCROLL_LAYER_THUMB = 5;  // redrawn alone while scrolling
constexpr uint32_t CTL_SCROLL_THUMB_FLAGS = 1u << CTL_SCROLL_LAYER_THUMB;
constexpr uint32_t CTL_SCROLL_BAR_FLAGS = 1u << CTL_SCROLL_LAYER_BAR;

constexpr uint32_t CTL_SCROLL_TIMER_REPEAT = 0;
// A held button or track steps at once, again after 0.5 s, and from then on every 0.1 s.
constexpr float CTL_SCROLL_REPEAT_FIRST = 0.5f;
constexpr float CTL_SCROLL_REPEAT_NEXT = 0.1f;
constexpr float CTL_SCROLL_DEFAULT_THICKNESS = 12.0f;
// Lower limit of the thumb's length, which Geometry relaxes to half the track on short bars.
constexpr float CTL_SCROLL_MIN_THUMB = 32.0f;
constexpr float CTL_SCROLL_SMOOTH_TIME = 0.08f;

enum : uint32_t {
    CTL_SCROLL_REQUEST_INC_BUTTON = 1,
    CTL_SCROLL_REQUEST_DEC_BUTTON = 2,
    CTL_SCROLL_REQUEST_TRACK = 3,
    CTL_SCROLL_REQUEST_THUMB = 4,
};

}  // namespace

// --- The two variants ------------------------------------------------------------------------

namespace {

// The vertical bar: the increase button lies at y 0 and the decrease button at the far end of y,
// so positions grow towards smaller y.
class CtlScrollVertical final : public CtlScroll {
public:
    using CtlScroll::CtlScroll;
    MathRect IncButtonRect(float v) const override { return {0.0f, 0.0f, m_contentW, v}; }
    MathRect DecButtonRect(float v) const override { return {0.0f, v, m_contentW, m_contentH}; }
    // The first argument is the edge nearer the increase button, here the smaller y.
    MathRect SpanRect(float a, float b) const override { return {0.0f, a, m_contentW, b}; }
    // True when a lies nearer the decrease end than b. HitElement is written in terms of this
    // order alone.
    bool Precedes(float a, float b) const override { return a > b; }
    // A negative length means no button and 0 a square one. Half the height is the limit, so the
    // two buttons cannot overlap: 12 wide and 124 high gives b = 12 and c = 112.
    float NearBoundary(float length) const override {
        if (length < 0.0f) return 0.0f;
        return std::min(length == 0.0f ? m_contentW : length, m_contentH / 2.0f);
    }
    float FarBoundary(float b) const override { return m_contentH - b; }
    float TrailingEdge(float start, float thumb) const override { return start - thumb; }
    // A held thumb follows the pointer, kept inside the track, instead of sitting at the place of
    // its position; this lets it glide between two positions. Otherwise the edge lies one step
    // from c for each position passed.
    float LeadingEdge(float c, float b, float step, float thumb) const override {
        if (m_element == CTL_SCROLL_ELEMENT_THUMB)
            return std::min(c, std::max(b + thumb, m_pressCoord + m_grabOffset));
        return c - step * ThumbPosition();
    }
    float Along(float, float y) const override { return y; }
};

// The horizontal bar: the increase button is at the right, so positions grow with x, and
// comparisons, minimum and maximum trade places with those of the vertical one.
class CtlScrollHorizontal final : public CtlScroll {
public:
    using CtlScroll::CtlScroll;
    MathRect IncButtonRect(float v) const override { return {v, 0.0f, m_contentW, m_contentH}; }
    MathRect DecButtonRect(float v) const override { return {0.0f, 0.0f, v, m_contentH}; }
    // The argument order matches the vertical variant, increase side first; here that is the
    // larger x, so the two are exchanged to give a valid rect.
    MathRect SpanRect(float a, float b) const override { return {b, 0.0f, a, m_contentH}; }
    bool Precedes(float a, float b) const override { return a < b; }
    // b is the left edge of the increase button, not its length: 200 wide with a button of 12
    // gives 188, and never less than half the width.
    float NearBoundary(float length) const override {
        float button = length < 0.0f ? 0.0f : length == 0.0f ? m_contentH : length;
        return std::max(m_contentW - button, m_contentW / 2.0f);
    }
    float FarBoundary(float b) const override { return m_contentW - b; }
    float TrailingEdge(float start, float thumb) const override { return start + thumb; }
    float LeadingEdge(float c, float b, float step, float thumb) const override {
        if (m_element == CTL_SCROLL_ELEMENT_THUMB)
            return std::max(c, std::min(b - thumb, m_pressCoord - m_grabOffset));
        return c + step * ThumbPosition();
    }
    float Along(float x, float) const override { return x; }
};

bool CtlScrollIsSpanEmpty(const MathRect& rect) { return !(rect.x0 < rect.x1 && rect.y0 < rect.y1); }

// Default look of a part, a quad of one colour over the requested rect. The material is created
// for this one call and its handle closed at the end.
void CtlScrollAddQuad(uint32_t frameId, const FrameContentRequestMsg* request, uint32_t color) {
    HGrMaterial material = GrMaterialCreateColorSimple(&color);
    FrameContentAddMaterial(frameId, &request->rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, request->layer,
                            request->outModel);
    HandleClose(HandleOf(material));
}

}  // namespace

// --- The shared logic ------------------------------------------------------------------------

CtlScroll* CtlScroll::Create(uint32_t frameId, uint32_t style) {
    // The axis number must agree with the class: shared code tests m_axis (0 horizontal, 1
    // vertical) where it does not go through a virtual method.
    if (style & CTL_SCROLL_STYLE_HORIZONTAL) return new CtlScrollHorizontal(frameId, style, 0);
    return new CtlScrollVertical(frameId, style, 1);
}

CtlScroll::CtlScroll(uint32_t frameId, uint32_t style, uint32_t axis) : m_frame(frameId), m_style(style), m_axis(axis) {}

CtlScroll::~CtlScroll() { delete m_smooth; }

// Both ends of the range belong to it. The full 32-bit range holds 2^32 values, which needs the
// 64-bit result.
uint64_t CtlScroll::Count() const { return (uint64_t)m_range.max - m_range.min + 1; }

// The last position is the one whose page ends at the range's end: range 0 to 99 with size 10
// gives 90. When the page covers the whole range, min is the only position.
uint32_t CtlScroll::LastPosition() const {
    return m_size < Count() ? m_range.max - m_size + 1 : m_range.min;
}

// Takes 64 bits so that sums below 0 or above the 32-bit range arrive intact and are limited here.
uint32_t CtlScroll::Clamp(int64_t pos) const {
    return (uint32_t)std::clamp<int64_t>(pos, m_range.min, LastPosition());
}

// The position the thumb shows, counted from the first position; mirrored when reversed.
uint32_t CtlScroll::ThumbPosition() const {
    uint32_t pos = m_position;
    if (m_style & CTL_SCROLL_STYLE_REVERSED) pos = Mirror(pos);
    return pos - m_range.min;
}

// min + max - size - pos + 1: the first valid position trades places with the last one.
uint32_t CtlScroll::Mirror(uint32_t pos) const {
    // With range 0 to 99 and size 10 the result is 90 - pos, so 20 becomes 70; applying it twice
    // returns the start. A page that covers the range has one position and nothing to mirror.
    if (m_size >= Count()) return m_range.min;
    return Clamp((int64_t)m_range.min + m_range.max - m_size - pos + 1);
}

// Asked of the frame itself, so a class stacked above can answer. The zeros set here mean default
// sizes to the code that reads them.
CtlScrollMetrics CtlScroll::Metrics() const {
    CtlScrollMetrics metrics = {0.0f, 0.0f};
    FrameSendMsg(m_frame, CTL_SCROLL_MSG_METRICS, nullptr, &metrics);
    return metrics;
}

// Computes the whole layout along the axis from the state and the content size of the last build.
// Drawing, hit tests and dragging all use it, so they agree on where the parts are.
CtlScrollGeometry CtlScroll::Geometry() const {
    CtlScrollGeometry geo;
    geo.b = NearBoundary(Metrics().buttonLength);
    geo.c = FarBoundary(geo.b);
    float track = std::fabs(geo.c - geo.b);
    uint64_t count = Count();
    if (m_size < count) {
        // The thumb takes the page's share of the track, and the rest is divided among the moves
        // from first to last position. A track of 100, range 0 to 99 and size 10 give a thumb of
        // 10, raised to 32, and a step of 68 / 90; at position 90 the trailing edge then meets b.
        geo.thumb = track * (float)m_size / (float)count;
        if (geo.thumb < CTL_SCROLL_MIN_THUMB) geo.thumb = std::min(track / 2.0f, CTL_SCROLL_MIN_THUMB);
        geo.step = (track - geo.thumb) / (float)(count - m_size);
    } else {
        // The page covers the range: the thumb fills the track, and the step of 0 tells
        // PosFromPointer not to divide.
        geo.thumb = track;
        geo.step = 0.0f;
    }
    geo.lead = LeadingEdge(geo.c, geo.b, geo.step, geo.thumb);
    geo.trail = TrailingEdge(geo.lead, geo.thumb);
    return geo;
}

// Finds the part at a coordinate along the axis; the other coordinate is not looked at. Buttons
// are tested before the track parts, and whatever is left is the thumb. grabOffset is written only
// for the thumb.
uint32_t CtlScroll::HitElement(float x, float* grabOffset) const {
    float extent = m_axis ? m_contentH : m_contentW;
    if (x < 0.0f || x > extent) return CTL_SCROLL_ELEMENT_NONE;
    CtlScrollGeometry geo = Geometry();
    if (Precedes(x, geo.c)) return CTL_SCROLL_ELEMENT_DEC_BUTTON;
    if (Precedes(geo.b, x)) return CTL_SCROLL_ELEMENT_INC_BUTTON;
    if (Precedes(x, geo.lead)) return CTL_SCROLL_ELEMENT_DEC_TRACK;
    if (Precedes(geo.trail, x)) return CTL_SCROLL_ELEMENT_INC_TRACK;
    if (grabOffset) *grabOffset = std::fabs(geo.lead - x);
    return CTL_SCROLL_ELEMENT_THUMB;
}

// Turns a pointer coordinate into the position a dragged thumb stands for. The grab offset is
// taken off first, so the thumb does not jump when it is held away from its leading edge: 25 from
// c with an offset of 5 and a step of 0.5 gives position 40 above min.
uint32_t CtlScroll::PosFromPointer(float a) const {
    CtlScrollGeometry geo = Geometry();
    int64_t d = 0;
    if (geo.step > 0.0f) {
        float along = m_axis ? geo.c - a : a - geo.c;
        d = MathRoundToInt((along - m_grabOffset) / geo.step);
    }
    uint32_t pos = Clamp(m_range.min + d);
    // The thumb shows mirrored positions in this style, so the result is mirrored back into the
    // caller's order.
    if (m_style & CTL_SCROLL_STYLE_REVERSED) pos = Mirror(pos);
    return pos;
}

void CtlScroll::Notify(uint32_t notifyId, uintptr_t p1) {
    FrameNotifyParent(m_frame, notifyId, (void*)p1, nullptr);
}

// Takes only button and track elements. RepeatStep's callers check IsStepElement first, so the
// fatal case is not reached from there.
uint32_t CtlScroll::StepNotification(uint32_t element) const {
    uint32_t id = 0;
    switch (element) {
        case CTL_SCROLL_ELEMENT_INC_BUTTON: id = CTL_SCROLL_NOTIFY_LINE_INC; break;
        case CTL_SCROLL_ELEMENT_DEC_BUTTON: id = CTL_SCROLL_NOTIFY_LINE_DEC; break;
        case CTL_SCROLL_ELEMENT_INC_TRACK: id = CTL_SCROLL_NOTIFY_PAGE_INC; break;
        case CTL_SCROLL_ELEMENT_DEC_TRACK: id = CTL_SCROLL_NOTIFY_PAGE_DEC; break;
        default: FATAL_SWITCH(m_element);
    }
    return Swapped(id);
}

// With the reversed style line inc trades with line dec and page inc with page dec.
uint32_t CtlScroll::Swapped(uint32_t notifyId) const {
    if (!(m_style & CTL_SCROLL_STYLE_REVERSED)) return notifyId;
    return (notifyId & 1) ? notifyId + 1 : notifyId - 1;  // 7 and 9 are odd
}

bool CtlScroll::IsStepElement(uint32_t element) {
    // Relies on the two buttons and two track elements being consecutive in the enum, with the
    // thumb and the empty value outside them.
    return element >= CTL_SCROLL_ELEMENT_INC_BUTTON && element <= CTL_SCROLL_ELEMENT_DEC_TRACK;
}

// Steps once for the pressed element, but only while the pointer is still over it: repeats
// stop when the thumb reaches the pointer or the pointer leaves the element.
void CtlScroll::RepeatStep() {
    if (HitElement(m_pressCoord, nullptr) == m_element) Notify(StepNotification(m_element), 0);
}

// Input does not come here by itself: clicks, keys, drags and smooth scrolling only notify the
// parent, which sends the new position back. The parent is not notified from here, so its handler
// can set the position without a loop.
void CtlScroll::SetPosition(int64_t pos) {
    m_position = Clamp(pos);
    FrameInvalidateFlags(m_frame, CTL_SCROLL_THUMB_FLAGS);
}

// Starts a smooth scroll or extends the running one. Deltas add up on the target rather than on
// the position reached so far: two calls of 3 from position 10 aim at 13 and then at 16.
void CtlScroll::SmoothBy(int32_t delta) {
    if (!m_smooth) {
        m_smooth = new CtlScrollSmooth{CTL_SCROLL_SMOOTH_TIME, (float)m_position, 0.0f, 0.0f};
        m_smooth->target = (float)Clamp((int64_t)m_position + delta);
    } else {
        // A position that differs from the animated one was set by someone else, so the motion
        // continues from the real position.
        if ((int64_t)m_position != MathRoundToInt(m_smooth->current)) m_smooth->current = (float)m_position;
        m_smooth->target = (float)Clamp(MathRoundToInt((float)delta + m_smooth->target));
    }
    FrameSubscribeMsg(m_frame, FRAME_MSG_TICK);
}

// Advances a critically damped spring: it approaches the target quickly and slows down without
// swinging around it. The new position goes to the parent as a notification.
void CtlScroll::SmoothTick(float seconds) {
    if (!m_smooth) {
        // StopSmooth does not unsubscribe; the first tick that finds no record does.
        FrameUnsubscribeMsg(m_frame, FRAME_MSG_TICK);
        return;
    }
    CtlScrollSmooth& s = *m_smooth;
    float omega = 2.0f / s.smoothTime;
    float x = omega * seconds;
    float change = s.current - s.target;
    float temp = (s.velocity + omega * change) * seconds;
    // Approximates e^-x through the first terms of the series for e^x; the divisor is at least 1,
    // so a long tick cannot make the motion blow up. With 0.04 s, omega is 25, x is 1 and k is
    // 0.375; from rest at 0 with target 10 the new value is 2.5.
    float k = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    s.current = s.target + (change + temp) * k;
    s.velocity = (s.velocity - omega * temp) * k;
    // Kept in a local because StopSmooth below frees the record that s refers to.
    int32_t now = MathRoundToInt(s.current);
    // The record goes before the parent hears of it: its handler may scroll again or
    // destroy the bar.
    if (now == MathRoundToInt(s.target)) StopSmooth();
    Notify(CTL_SCROLL_NOTIFY_POSITION, (uint32_t)now);
}

void CtlScroll::StopSmooth() {
    delete m_smooth;
    m_smooth = nullptr;
}

// Asks the parent for the smallest move that shows the span, whose max is exclusive here, unlike
// that of the bar's range.
void CtlScroll::BringIntoView(const CtlScrollRange* span) {
    ASSERT_TEXT(span->max >= span->min, "range.max >= range.min");
    // In 64 bits, so that a position near the top of the range does not wrap.
    uint64_t pageEnd = (uint64_t)m_position + m_size;
    bool before = span->min < m_position;
    bool after = pageEnd < span->max;
    // Equal flags mean that the span is already visible, or that it sticks out on both sides and
    // no move would show more of it.
    if (before == after) return;
    bool fits = m_size >= span->max - span->min;
    // A span that fits is aligned at the side where it sticks out; one that is too long is aligned
    // at its edge nearer the page. At position 20 with size 10, the span 35 to 38 asks for 28, the
    // span 5 to 8 for 5, and the too long span 0 to 15 also for 5.
    int64_t wanted = before != fits ? (int64_t)span->max - m_size : (int64_t)span->min;
    Notify(CTL_SCROLL_NOTIFY_POSITION, Clamp(wanted));
}

void CtlScroll::BuildContent(const FrameContentBuildMsg* msg) {
    // Hit tests and dragging reuse this size, so they match what was last built. It must be stored
    // before Geometry runs.
    m_contentW = msg->clientW;
    m_contentH = msg->clientH;
    CtlScrollGeometry geo = Geometry();
    bool buttonsOnly = m_style & CTL_SCROLL_STYLE_BUTTONS_ONLY;
    struct Part {
        MathRect rect;
        uint32_t kind;
        uint32_t layer;
    };
    // At most four parts: thumb, track and two buttons.
    Part parts[4];
    uint32_t count = 0;
    if ((msg->layers & CTL_SCROLL_THUMB_FLAGS) && !buttonsOnly)
        parts[count++] = {SpanRect(geo.trail, geo.lead), CTL_SCROLL_REQUEST_THUMB, CTL_SCROLL_LAYER_THUMB};
    if (msg->layers & CTL_SCROLL_BAR_FLAGS) {
        if (!buttonsOnly) parts[count++] = {SpanRect(geo.b, geo.c), CTL_SCROLL_REQUEST_TRACK, CTL_SCROLL_LAYER_BAR};
        parts[count++] = {DecButtonRect(geo.c), CTL_SCROLL_REQUEST_DEC_BUTTON, CTL_SCROLL_LAYER_BAR};
        parts[count++] = {IncButtonRect(geo.b), CTL_SCROLL_REQUEST_INC_BUTTON, CTL_SCROLL_LAYER_BAR};
    }
    // Parts without area, such as buttons of no length, are not requested. The requests come back
    // to this class as content requests unless a class above answers them.
    for (uint32_t i = 0; i < count; ++i)
        if (!CtlScrollIsSpanEmpty(parts[i].rect))
            FrameContentRequest(m_frame, parts[i].kind, 0, &parts[i].rect, parts[i].layer, nullptr);
}

void CtlScroll::Measure(const FrameMeasureMsg* msg) const {
    CtlScrollMetrics metrics = Metrics();
    float cross = metrics.thickness == 0.0f ? CTL_SCROLL_DEFAULT_THICKNESS : metrics.thickness;
    // The length is at least two buttons; a length of 0 or less counts as the default of 12 each,
    // which gives 24. Unless the bar has buttons only, it also takes all the length available.
    float along = metrics.buttonLength <= 0.0f ? 2.0f * CTL_SCROLL_DEFAULT_THICKNESS : 2.0f * metrics.buttonLength;
    if (!(m_style & CTL_SCROLL_STYLE_BUTTONS_ONLY)) along = std::max(along, m_axis ? msg->availH : msg->availW);
    *msg->result = m_axis ? MathVec2{cross, along} : MathVec2{along, cross};
}

void CtlScroll::OnKeyDown(const FrameKeyMsg* msg, bool* consumed) {
    uint32_t id = 0;
    switch (msg->key) {
        case OS_INPUT_KEY_PAGE_DOWN: id = CTL_SCROLL_NOTIFY_PAGE_INC; break;
        case OS_INPUT_KEY_PAGE_UP: id = CTL_SCROLL_NOTIFY_PAGE_DEC; break;
        case OS_INPUT_KEY_DOWN:
        case OS_INPUT_KEY_RIGHT: id = CTL_SCROLL_NOTIFY_LINE_INC; break;
        case OS_INPUT_KEY_LEFT:
        case OS_INPUT_KEY_UP: id = CTL_SCROLL_NOTIFY_LINE_DEC; break;
        // Other keys leave consumed untouched, so the message is passed on.
        default: return;
    }
    *consumed = true;
    Notify(Swapped(id), 0);
}

void CtlScroll::OnMouseDown(const FrameMouseMsg* msg) {
    // A press while another button is also down is ignored.
    if (msg->buttonState != 1) return;
    // A running smooth scroll would go on sending positions against the press.
    StopSmooth();
    // Timers of one id pile up rather than replace each other: a press that comes before
    // the previous release must not start a second repeat.
    FrameKillTimer(m_frame, CTL_SCROLL_TIMER_REPEAT);
    m_pressCoord = Along(msg->x, msg->y);
    // The press coordinate is stored first because RepeatStep tests it again. From here until the
    // release, m_element decides whether moves drag the thumb or only track the pointer.
    m_element = HitElement(m_pressCoord, &m_grabOffset);
    FrameInvalidate(m_frame);
    if (!IsStepElement(m_element)) return;
    // The parent's handler may destroy the bar during the step, so the frame id is copied and
    // checked before the timer is set.
    uint32_t frameId = m_frame;
    RepeatStep();
    if (FrameIsValid(frameId)) FrameSetTimer(frameId, CTL_SCROLL_TIMER_REPEAT, CTL_SCROLL_REPEAT_FIRST);
}

void CtlScroll::OnMouseMove(const FrameMouseMsg* msg) {
    if (!(msg->buttonState & 1)) return;
    float at = Along(msg->x, msg->y);
    if (m_element != CTL_SCROLL_ELEMENT_THUMB) {
        // No redraw is needed; the coordinate is only kept for the next RepeatStep, which compares
        // it with the pressed element.
        m_pressCoord = at;
        return;
    }
    // Both coordinates are converted the same way, so the parent hears of a move only when it
    // changes the position.
    uint32_t before = PosFromPointer(m_pressCoord);
    uint32_t after = PosFromPointer(at);
    // Stored before the notification, so that a build caused by the handler already draws the
    // thumb at the pointer.
    m_pressCoord = at;
    uint32_t frameId = m_frame;
    if (before != after) Notify(CTL_SCROLL_NOTIFY_POSITION, after);
    // Also done when the position is unchanged, since the held thumb follows the pointer between
    // positions.
    if (FrameIsValid(frameId)) FrameInvalidateFlags(frameId, CTL_SCROLL_THUMB_FLAGS);
}

void CtlScroll::OnMouseUp(const FrameMouseMsg* msg) {
    if (msg->button != FRAME_BUTTON_LEFT) return;
    // With the thumb released, LeadingEdge places it by m_position again, so it settles at the
    // place of the position the parent has set.
    m_element = CTL_SCROLL_ELEMENT_NONE;
    FrameInvalidate(m_frame);
    FrameKillTimer(m_frame, CTL_SCROLL_TIMER_REPEAT);
}

void CtlScroll::OnTimer() {
    // Only a held button or track element repeats; a pointer that went away without its
    // release leaves nothing to repeat.
    if (!IsStepElement(m_element)) {
        FrameKillTimer(m_frame, CTL_SCROLL_TIMER_REPEAT);
        return;
    }
    uint32_t frameId = m_frame;
    RepeatStep();
    // Set again even when the pointer was off the element and no step was made, so that returning
    // with the button still held resumes the steps.
    if (FrameIsValid(frameId)) FrameSetTimer(frameId, CTL_SCROLL_TIMER_REPEAT, CTL_SCROLL_REPEAT_NEXT);
}

// --- The class procedure ---------------------------------------------------------------------

namespace {

CtlScroll* CtlScrollGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlScroll*)*hdr->param;
}

// Returns true when the message is consumed (not passed on).
bool CtlScrollOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlScroll* obj = CtlScrollGet(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            uint32_t color = 0;
            switch (request->kind) {
                case CTL_SCROLL_REQUEST_INC_BUTTON:
                case CTL_SCROLL_REQUEST_DEC_BUTTON: color = 0xFF606060; break;
                case CTL_SCROLL_REQUEST_TRACK: color = 0xFFC8C8C8; break;
                case CTL_SCROLL_REQUEST_THUMB: color = 0xFF808080; break;
                // Content requests of other kinds are passed on.
                default: return false;
            }
            CtlScrollAddQuad(hdr->frameId, request, color);
            return true;
        }
        case FRAME_MSG_CONTENT_BUILD: obj->BuildContent((const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_KEY_DOWN: {
            bool consumed = false;
            obj->OnKeyDown((const FrameKeyMsg*)p1, &consumed);
            return consumed;
        }
        case FRAME_MSG_MOUSE_DOWN: obj->OnMouseDown((const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_MOVE: obj->OnMouseMove((const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_UP: obj->OnMouseUp((const FrameMouseMsg*)p1); break;
        case FRAME_MSG_GAMEPAD_SNAP: {
            // The gamepad cursor lands on the increase end, where stepping is one press away.
            FrameGamepadSnapMsg* answer = (FrameGamepadSnapMsg*)p2;
            MathVec2 point = obj->SnapPoint();
            answer->x = point.x;
            answer->y = point.y;
            break;
        }
        case FRAME_MSG_SIZED: obj->OnSized((const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: obj->Measure((const FrameMeasureMsg*)p1); break;
        case FRAME_MSG_TIMER:
            if (((const FrameTimerMsg*)p1)->timerId == CTL_SCROLL_TIMER_REPEAT) obj->OnTimer();
            break;
        case FRAME_MSG_TICK: obj->SmoothTick(((const FrameTickMsg*)p1)->smoothed); break;
        case CTL_SCROLL_MSG_GET_ELEMENT: *CtlDefOut<uint32_t>(p2, "element") = obj->Element(); break;
        case CTL_SCROLL_MSG_GET_SIZE: *CtlDefOut<uint32_t>(p2, "size") = obj->Size(); break;
        case CTL_SCROLL_MSG_GET_POS: *CtlDefOut<uint32_t>(p2, "pos") = obj->Position(); break;
        case CTL_SCROLL_MSG_GET_RANGE: *CtlDefOut<CtlScrollRange>(p2, "range") = obj->Range(); break;
        // The cast goes through a signed type to keep negative deltas.
        case CTL_SCROLL_MSG_SMOOTH_BY: obj->SmoothBy((int32_t)(intptr_t)p1); break;
        case CTL_SCROLL_MSG_BRING_INTO_VIEW: obj->BringIntoView((const CtlScrollRange*)p1); break;
        case CTL_SCROLL_MSG_SET_SIZE: obj->SetSize((uint32_t)(uintptr_t)p1); break;
        case CTL_SCROLL_MSG_SET_POS: obj->SetPosition((uint32_t)(uintptr_t)p1); break;
        case CTL_SCROLL_MSG_SET_RANGE: obj->SetRange((const CtlScrollRange*)p1); break;
        default: break;
    }
    return false;
}

}  // namespace

MathVec2 CtlScroll::SnapPoint() const {
    // The boundary is at least the bar's thickness, so a vertical bar without buttons still gets a
    // point inside. With default buttons, a bar 12 by 200 gives (6, 6) and one 200 by 12 gives
    // (194, 6).
    float b = std::max(std::min(m_clientW, m_clientH), NearBoundary(Metrics().buttonLength));
    MathRect rect = IncButtonRect(b);
    return {(rect.x0 + rect.x1) / 2.0f, (rect.y0 + rect.y1) / 2.0f};
}

void CtlScroll::OnSized(const FrameSizedMsg* msg) {
    m_clientW = msg->clientW;
    m_clientH = msg->clientH;
}

void CtlScroll::SetSize(uint32_t size) {
    // A size of 0 becomes 1, so a page always covers at least one value.
    m_size = std::max<uint32_t>(size, 1);
    // The valid positions depend on the size, so the position is limited anew: in range 0 to 99,
    // position 90 becomes 50 when the size grows to 50.
    SetPosition(m_position);
}

void CtlScroll::SetRange(const CtlScrollRange* range) {
    ASSERT_TEXT(range->max >= range->min, "range.max >= range.min");
    m_range = *range;
    // Limits the old position to the new range without telling the parent.
    SetPosition(m_position);
}

void CtlScrollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!*hdr->param, "!obj");
            *hdr->param = (uintptr_t)CtlScroll::Create(hdr->frameId, hdr->style);
            FrameSetTouchFlags(hdr->frameId, FRAME_TOUCH_ACCEPT, 0);
            break;
        case FRAME_MSG_DESTROY:
            // The destructor also frees the record of a smooth scroll still running.
            delete CtlScrollGet(hdr);
            *hdr->param = 0;
            break;
        default:
            if (CtlScrollOnMsg(hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- Senders -----------------------------------------------------------------------------------

void CtlScrollSetRange(uint32_t frameId, uint32_t min, uint32_t max) {
    CtlScrollRange range = {min, max};
    FrameSendMsg(frameId, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
}

void CtlScrollSetSize(uint32_t frameId, uint32_t size) {
    FrameSendMsg(frameId, CTL_SCROLL_MSG_SET_SIZE, (void*)(uintptr_t)size, nullptr);
}

void CtlScrollSetPos(uint32_t frameId, uint32_t pos) {
    FrameSendMsg(frameId, CTL_SCROLL_MSG_SET_POS, (void*)(uintptr_t)pos, nullptr);
}

CtlScrollRange CtlScrollGetRange(uint32_t frameId) {
    CtlScrollRange range = {0, 0};
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
    return range;
}

namespace {

// Shared by the getters that return one 32-bit value; the result is 0 when the message is not
// answered.
uint32_t CtlScrollGetWord(uint32_t frameId, uint32_t msgId) {
    uint32_t word = 0;
    FrameSendMsg(frameId, msgId, nullptr, &word);
    return word;
}

}  // namespace

uint32_t CtlScrollGetSize(uint32_t frameId) { return CtlScrollGetWord(frameId, CTL_SCROLL_MSG_GET_SIZE); }
uint32_t CtlScrollGetPos(uint32_t frameId) { return CtlScrollGetWord(frameId, CTL_SCROLL_MSG_GET_POS); }
uint32_t CtlScrollGetElement(uint32_t frameId) { return CtlScrollGetWord(frameId, CTL_SCROLL_MSG_GET_ELEMENT); }

void CtlScrollSmoothBy(uint32_t frameId, int32_t delta) {
    FrameSendMsg(frameId, CTL_SCROLL_MSG_SMOOTH_BY, (void*)(intptr_t)delta, nullptr);
}

// end is the first value after the span. The bar does not move by itself: the parent receives the
// wanted position as a notification.
void CtlScrollBringIntoView(uint32_t frameId, uint32_t first, uint32_t end) {
    CtlScrollRange span = {first, end};
    FrameSendMsg(frameId, CTL_SCROLL_MSG_BRING_INTO_VIEW, &span, nullptr);
}
