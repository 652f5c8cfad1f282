// The scrolling view control.

#include "Engine/Controls/CtlView.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlStep.h"
#include "Engine/Controls/CtlTracker.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTouch.h"
#include "Engine/Frame/FrameTree.h"

namespace {

constexpr uint32_t CTL_VIEW_CHILD_STYLE = 0x300;
constexpr uint32_t CTL_VIEW_VSCROLL_STYLE = 0x100;
constexpr uint32_t CTL_VIEW_HSCROLL_STYLE = 0x2100;
constexpr int32_t CTL_VIEW_DEFAULT_STEP = 32;
constexpr float CTL_VIEW_WHEEL_NOTCH = 120.0f;
constexpr float CTL_VIEW_FIT_SLACK = 0.1f;     // a page this much larger still fits
constexpr float CTL_VIEW_BAR_SPACING = 4.0f;   // between a bar and the page
// Just under 0.7071, the share each axis has in an exact diagonal, so a diagonal start passes for
// either axis.
constexpr float CTL_VIEW_SWIPE_AXIS = 0.7f;    // how straight a swipe must start along a bar's axis
constexpr uint32_t CTL_VIEW_NO_TOUCH = 0xFFFFFFFF;
constexpr uint32_t CTL_VIEW_HEADER_FLAGS = FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_TOP | FRAME_PLACE_CONSUME_HEIGHT;
constexpr uint32_t CTL_VIEW_CLIP_FLAGS = FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT;

// A swipe must cover one unit, and the unit is 0.1 up to a 3 inch screen side, 0.2 from 6 inches
// on and 0.15 at 4.5 inches.
constexpr CtlSwipeUnitConfig CTL_VIEW_SWIPE_DEFAULT = {1.0f, 3.0f, 0.1f, 6.0f, 0.2f, 1};

// State of one view frame, allocated on FRAME_MSG_CREATE and deleted on FRAME_MSG_DESTROY. It
// keeps no ids of the bars, the page or the header: layout and messages create and destroy those
// frames, so they are looked up by child code at each use.
struct CtlView {
    int32_t step = CTL_VIEW_DEFAULT_STEP;
    uint32_t frameId;
    uint32_t showScrollBars = 1;
    // Bit 0 of the class flags. When set, the bars do not consume room from the page's rect.
    uint32_t inner;
    CtlStepAccum wheel;
    CtlSwipeTracker swipe = {};
    uint32_t touchId = CTL_VIEW_NO_TOUCH;
};

// Valid only between create and destroy; the slot is empty outside that span and the assert fires.
CtlView* CtlViewGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "ptr");
    return (CtlView*)*hdr->param;
}

uint32_t CtlViewClip(uint32_t view) { return FrameGetChild(view, CTL_VIEW_CHILD_CLIP); }
// The page is child 0 of the clip container, which is itself a child of the view beside the bars
// and the header. Returns 0 while there is no page.
uint32_t CtlViewPage(uint32_t view) {
    uint32_t clip = CtlViewClip(view);
    return clip ? FrameGetChild(clip, 0) : 0;
}
// Returns 0 when the last layout found no need for this bar, so callers must test the result.
uint32_t CtlViewBar(uint32_t view, uint32_t code) { return FrameGetChild(view, code); }

// A missing bar reads as all zeros, the same values the public getters start from.
CtlViewScrollData CtlViewReadBar(uint32_t bar) {
    if (!bar) return {0, 0, 0, 0};
    CtlScrollRange range = CtlScrollGetRange(bar);
    return {CtlScrollGetSize(bar), (int32_t)range.min, (int32_t)range.max, (int32_t)CtlScrollGetPos(bar)};
}

bool CtlViewScrollsVertically(uint32_t style) {
    return style & (CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT);
}
bool CtlViewScrollsHorizontally(uint32_t style) {
    return style & (CTL_VIEW_STYLE_SCROLL_ON_BOTTOM | CTL_VIEW_STYLE_SCROLL_ON_TOP);
}

// The clip container's child offset follows the bars: the page moves left as the
// horizontal position grows and up as the vertical one does.
void CtlViewApplyScroll(uint32_t view) {
    uint32_t clip = CtlViewClip(view);
    if (!clip) return;
    uint32_t h = CtlViewBar(view, CTL_VIEW_CHILD_HSCROLL), v = CtlViewBar(view, CTL_VIEW_CHILD_VSCROLL);
    // Positions of 10 across and 40 down give an offset of (-10, 40): the signs differ because
    // frame y grows upward.
    MathVec2 offset = {h ? -(float)CtlScrollGetPos(h) : 0.0f, v ? (float)CtlScrollGetPos(v) : 0.0f};
    FrameSetChildOffset(clip, &offset);
}

void CtlViewScrollBy(uint32_t bar, int32_t delta) {
    if (bar) CtlScrollSmoothBy(bar, delta);
}

// A scrolling axis is offered 0, which the view's own measure handler treats as no limit, so the
// page may ask for more than fits. The other axis is offered the real room, to which a page can
// wrap.
void CtlViewMeasurePage(uint32_t page, uint32_t style, const MathRect& r, MathVec2* desired) {
    MathVec2 avail = {CtlViewScrollsHorizontally(style) ? 0.0f : r.x1 - r.x0,
                      CtlViewScrollsVertically(style) ? 0.0f : r.y1 - r.y0};
    FrameGetDesiredSize(desired, page, &avail);
}

// Makes the bar exist (or not) as the page needs, and places it on its edge of r.
void CtlViewLayoutBar(CtlView* obj, uint32_t style, uint32_t code, bool needed, FrameProc pushed, MathRect* r) {
    uint32_t view = obj->frameId;
    uint32_t bar = CtlViewBar(view, code);
    if (!needed) {
        // The position goes with the bar. While the bar is absent CtlViewApplyScroll uses 0 for
        // its axis.
        if (bar) FrameDestroy(bar);
        return;
    }
    bool vertical = code == CTL_VIEW_CHILD_VSCROLL;
    if (!bar) {
        bar = FrameCreate(view, vertical ? CTL_VIEW_VSCROLL_STYLE : CTL_VIEW_HSCROLL_STYLE, code, CtlScrollProc, nullptr,
                          nullptr);
        // Only a newly created bar gets the extra class; a different answer at a later layout does
        // not reach a bar that already exists.
        if (pushed) FramePushClass(bar, pushed, 0);
    }
    // A hidden bar still exists, so its range and position stay usable for touch scrolling and for
    // the scroll messages.
    FrameShow(bar, obj->showScrollBars != 0);
    uint32_t edge;
    uint32_t flags;
    if (vertical) {
        edge = (style & CTL_VIEW_STYLE_SCROLL_ON_LEFT) ? FRAME_PLACE_LEFT : FRAME_PLACE_RIGHT;
        // Without the consume flag an inner view's bar leaves its own width in r; the spacing
        // below is applied in either case.
        flags = (obj->inner ? FRAME_PLACE_FILL_HEIGHT : FRAME_PLACE_FILL_HEIGHT | FRAME_PLACE_CONSUME_WIDTH) | edge;
    } else {
        edge = (style & CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) ? FRAME_PLACE_BOTTOM : FRAME_PLACE_TOP;
        flags = (obj->inner ? FRAME_PLACE_FILL_WIDTH : FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT) | edge;
    }
    FrameSetMargins(bar, flags, r, nullptr);
    FrameInsetMargins(CTL_VIEW_BAR_SPACING, edge, r);
}

// Lays everything out within one rect, r, which shrinks step by step: the bars take their share
// first, then the header is placed, and the clip container gets what remains. The order matters,
// because each later decision reads the r the earlier ones left. Without a page nothing is
// touched.
void CtlViewLayout(CtlView* obj, uint32_t style, float width, float height) {
    uint32_t view = obj->frameId;
    uint32_t page = CtlViewPage(view);
    if (!page) return;
    MathRect r = {0.0f, 0.0f, width, height};
    uint32_t header = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
    bool showHeader = header && FrameIsShown(header);
    if (showHeader) {
        MathVec2 occupied = {0.0f, 0.0f};
        FrameMeasureMargins(header, CTL_VIEW_HEADER_FLAGS, &r, &occupied, nullptr);
    }
    MathRect measured = r;
    MathVec2 desired;
    CtlViewMeasurePage(page, style, r, &desired);
    // The old size and bar values must be read before the bars change, since the notification at
    // the end reports both old and new.
    MathVec2 oldOffset, oldSize;
    FrameGetPlacement(page, &oldOffset, &oldSize, nullptr, nullptr);
    CtlViewScrollData oldH = CtlViewReadBar(CtlViewBar(view, CTL_VIEW_CHILD_HSCROLL));
    CtlViewScrollData oldV = CtlViewReadBar(CtlViewBar(view, CTL_VIEW_CHILD_VSCROLL));

    FrameProc pushed = nullptr;
    // The view asks itself, so a class pushed on it can answer first. If none does, CtlViewOwnMsg
    // passes the question to the page; a null answer means plain bars.
    FrameSendMsg(view, CTL_VIEW_MSG_SCROLL_BAR_PROC, nullptr, &pushed);
    // A handler may have destroyed the view, and obj with it, so nothing may be used past this
    // point in that case.
    if (!FrameIsValid(view)) return;

    bool always = style & CTL_VIEW_STYLE_ALWAYS_SCROLL;
    // With room for 200, a page of 200.05 gets no bar and one of 200.2 does, so rounding noise
    // does not make a bar come and go. CTL_VIEW_STYLE_ALWAYS_SCROLL forces a bar only on an axis
    // that has a scroll style.
    bool vertical = CtlViewScrollsVertically(style) && (always || desired.y > (r.y1 - r.y0) + CTL_VIEW_FIT_SLACK);
    CtlViewLayoutBar(obj, style, CTL_VIEW_CHILD_VSCROLL, vertical, pushed, &r);
    // Measured against the width a vertical bar left over: a vertical bar can call for a
    // horizontal one, not the other way round.
    bool horizontal = CtlViewScrollsHorizontally(style) && (always || desired.x > (r.x1 - r.x0) + CTL_VIEW_FIT_SLACK);
    CtlViewLayoutBar(obj, style, CTL_VIEW_CHILD_HSCROLL, horizontal, pushed, &r);
    // Placed after the bars, so the header spans only the width a vertical bar left over.
    if (showHeader) FrameSetMargins(header, CTL_VIEW_HEADER_FLAGS, &r, nullptr);

    float w = r.x1 - r.x0, h = r.y1 - r.y0;
    // The first measurement assumed more room than is left. A page that wraps may now be taller,
    // and this second result sets the ranges and the page's rect; the choice of bars is not
    // repeated.
    if (w != measured.x1 - measured.x0 || h != measured.y1 - measured.y0) CtlViewMeasurePage(page, style, r, &desired);

    if (uint32_t bar = CtlViewBar(view, CTL_VIEW_CHILD_VSCROLL)) {
        // The range is rounded up so that a fraction at the page's end can still be reached: a
        // height of 250.3 gives 251. The max with 0 comes before the cast because a negative value
        // must not be converted to unsigned.
        CtlScrollSetSize(bar, (uint32_t)std::max(0, MathRoundToInt(h)));
        CtlScrollSetRange(bar, 0, (uint32_t)std::max(0.0f, std::ceil(desired.y)));
    }
    if (uint32_t bar = CtlViewBar(view, CTL_VIEW_CHILD_HSCROLL)) {
        CtlScrollSetSize(bar, (uint32_t)std::max(0, MathRoundToInt(w)));
        CtlScrollSetRange(bar, 0, (uint32_t)std::max(0.0f, std::ceil(desired.x)));
    }
    uint32_t clip = CtlViewClip(view);
    FrameSetMargins(clip, CTL_VIEW_CLIP_FLAGS, &r, nullptr);

    // Offsets count from the bottom. With h = 200 and a page of 500, y is -300: the top edges meet
    // and 300 units hang below. A scroll position of 300 then lifts the page by 300 and shows its
    // end.
    MathVec2 offset = {0.0f, h - desired.y};  // the page hangs from the top
    if ((style & CTL_VIEW_STYLE_PAGE_RIGHT) && desired.x < w) offset.x = w - desired.x;
    // A page shorter than the view rests on the bottom edge instead. A page that is taller keeps
    // hanging from the top, or position 0 would no longer show its start.
    if ((style & CTL_VIEW_STYLE_PAGE_BOTTOM) && desired.y < h) offset.y = 0.0f;
    FrameSetRect(page, &offset, &desired);
    // Runs after the sizes and ranges are set, so the offset follows the positions the bars hold
    // now.
    CtlViewApplyScroll(view);

    bool anyBar = CtlViewBar(view, CTL_VIEW_CHILD_VSCROLL) || CtlViewBar(view, CTL_VIEW_CHILD_HSCROLL);
    // The view takes the wheel only while there is a visible bar to move.
    if (anyBar && obj->showScrollBars) FrameSetMouseFlags(view, FRAME_MOUSE_WHEEL, 0);
    else FrameSetMouseFlags(view, 0, FRAME_MOUSE_WHEEL);

    // Only a change of the page's size is reported, not a mere scroll. The notification comes last
    // because the parent may react by changing or destroying the view.
    if (desired.x != oldSize.x || desired.y != oldSize.y) {
        CtlViewChange change = {oldSize.x, oldSize.y, oldH, oldV, desired.x, desired.y,
                                CtlViewReadBar(CtlViewBar(view, CTL_VIEW_CHILD_HSCROLL)),
                                CtlViewReadBar(CtlViewBar(view, CTL_VIEW_CHILD_VSCROLL))};
        FrameNotifyParent(view, CTL_VIEW_NOTIFY_CHANGED, &change, nullptr);
    }
}

void CtlViewCreateChild(uint32_t parent, uint32_t code, const CtlViewFrameDesc* desc) {
    FrameCreate(parent, desc->style | CTL_VIEW_CHILD_STYLE, code, desc->frameProc, desc->param, nullptr);
}

// Replaces the page but keeps the clip container, whose children are destroyed first because the
// page is always looked up as child 0. The new page gets its rect at the next layout.
void CtlViewSetPageFrame(uint32_t view, const CtlViewFrameDesc* desc) {
    uint32_t clip = CtlViewClip(view);
    FrameDestroyChildren(clip);
    CtlViewCreateChild(clip, 0, desc);
    FrameInvalidateLayout(view);
}

// Runs once per frame, which the assert on the empty slot checks. The object is stored in the slot
// before any child is created, because messages the children cause may reach the view and need it.
// A null page is allowed: the view then stays empty until CTL_VIEW_MSG_SET_PAGE.
void CtlViewCreate(const FrameMsgHdr* hdr, const CtlViewFrameDesc* page) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    uint32_t view = hdr->frameId;
    CtlView* obj = new CtlView{};
    obj->frameId = view;
    obj->inner = hdr->classFlags & 1;
    CtlStepAccumInit(&obj->wheel, CTL_VIEW_WHEEL_NOTCH, CTL_STEP_RESET_ON_REVERSE);
    *hdr->param = (uintptr_t)obj;
    ASSERT_TEXT(!(FrameTestStyles(view, CTL_VIEW_STYLE_SCROLL_ON_LEFT) &&
                  FrameTestStyles(view, CTL_VIEW_STYLE_SCROLL_ON_RIGHT)),
                "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_LEFT) && FrameTestStyles(m_frame, "
                "CTL_VIEW_STYLE_SCROLL_ON_RIGHT))");
    ASSERT_TEXT(!(FrameTestStyles(view, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) &&
                  FrameTestStyles(view, CTL_VIEW_STYLE_SCROLL_ON_TOP)),
                "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && FrameTestStyles(m_frame, "
                "CTL_VIEW_STYLE_SCROLL_ON_TOP))");
    uint32_t clip = FrameCreate(view, CTL_VIEW_CHILD_STYLE, CTL_VIEW_CHILD_CLIP, CtlViewClipProc, nullptr, nullptr);
    MathVec2 none = {0.0f, 0.0f};
    FrameSetChildOffset(clip, &none);
    FrameSetMouseFlags(clip, 0, 0xFFFFFFFF);
    FrameSetTouchFlags(view, FRAME_TOUCH_ACCEPT, 0);
    if (page) CtlViewCreateChild(clip, 0, page);
}

// Handles two senders. What the page sends its parent arrives through the clip container and is
// handed on to the view's parent with its id and parameters unchanged, if the id is at least
// FRAME_NOTIFY_EX. What the bars send is turned into scrolling here.
void CtlViewOnNotify(CtlView* obj, const FrameNotifyMsg* n) {
    uint32_t view = obj->frameId;
    if (n->childCode == CTL_VIEW_CHILD_CLIP && n->frameId == CtlViewClip(view)) {
        if (n->notifyId >= FRAME_NOTIFY_EX) FrameNotifyParent(view, n->notifyId, n->p1, n->p2);
        return;
    }
    if (n->childCode != CTL_VIEW_CHILD_HSCROLL && n->childCode != CTL_VIEW_CHILD_VSCROLL) return;
    uint32_t bar = n->frameId;
    // Ignores a sender that is not the bar currently found under that code.
    if (CtlViewBar(view, n->childCode) != bar) return;
    int32_t page = (int32_t)CtlScrollGetSize(bar);
    switch (n->notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_INC: CtlScrollSmoothBy(bar, obj->step); break;
        case CTL_SCROLL_NOTIFY_LINE_DEC: CtlScrollSmoothBy(bar, -obj->step); break;
        // A page move keeps one step of the old content in sight: with a page of 200 and a step of
        // 32 it goes 168.
        case CTL_SCROLL_NOTIFY_PAGE_INC: CtlScrollSmoothBy(bar, page - obj->step); break;
        case CTL_SCROLL_NOTIFY_PAGE_DEC: CtlScrollSmoothBy(bar, obj->step - page); break;
        // The bar only reports where it wants to be; storing the position and shifting the page
        // happen here. p1 holds the number itself, not a pointer to it.
        case CTL_SCROLL_NOTIFY_POSITION:
            CtlScrollSetPos(bar, (uint32_t)(uintptr_t)n->p1);
            CtlViewApplyScroll(view);
            break;
        default: break;
    }
}

// Adds the wheel movement to the accumulator and scrolls only when that returns a nonzero step
// count, so small deltas build up over several messages. The vertical bar has precedence; the
// horizontal one moves only when there is no vertical bar.
void CtlViewOnWheel(CtlView* obj, const FrameMouseMsg* msg) {
    float steps = CtlStepAccumAdd(&obj->wheel, msg->delta);
    if (steps == 0.0f) return;
    uint32_t bar = CtlViewBar(obj->frameId, CTL_VIEW_CHILD_VSCROLL);
    if (!bar) bar = CtlViewBar(obj->frameId, CTL_VIEW_CHILD_HSCROLL);
    // One step a call, whatever the number of notches: a notch away from the user scrolls up.
    CtlViewScrollBy(bar, steps > 0.0f ? -obj->step : obj->step);
}

// The id and the tracker are cleared together: the id lets the next touch in, and an idle tracker
// cannot promote.
void CtlViewEndTouch(CtlView* obj) {
    obj->touchId = CTL_VIEW_NO_TOUCH;
    CtlSwipeTrackerReset(&obj->swipe);
}

// Follows the one touch accepted on FRAME_MSG_TOUCH_DOWN. The move that promotes the tracker
// decides the outcome by its own direction: a last step of (8, -3) has length 8.54 and shares of
// 0.94 and 0.35, so it needs a horizontal bar. Without a bar along its direction the touch is
// dropped, and its further moves are ignored until a new touch begins.
void CtlViewTouchMove(CtlView* obj, const FrameTouchMsg* msg) {
    if (obj->touchId == CTL_VIEW_NO_TOUCH || msg->touch != obj->touchId) return;
    uint32_t view = obj->frameId;
    MathVec2 pos = {msg->x, msg->y};
    uint32_t h = CtlViewBar(view, CTL_VIEW_CHILD_HSCROLL), v = CtlViewBar(view, CTL_VIEW_CHILD_VSCROLL);
    if (CtlSwipeTrackerMove(&obj->swipe, CtlGetSwipeUnitConfig(), &pos)) {
        float dx = obj->swipe.deltaX, dy = obj->swipe.deltaY;
        float length = std::sqrt(dx * dx + dy * dy);
        float ux = length > 0.0f ? std::fabs(dx) / length : 0.0f, uy = length > 0.0f ? std::fabs(dy) / length : 0.0f;
        if ((uy > CTL_VIEW_SWIPE_AXIS && v) || (ux > CTL_VIEW_SWIPE_AXIS && h)) {
            FrameTouchReleasePointer(msg->touch);
        } else {
            CtlViewEndTouch(obj);
            return;
        }
    }
    // Below the threshold nothing scrolls. The distance covered until then is not made up, as only
    // the latest delta is used below.
    if (obj->swipe.state != CTL_TRACK_PROMOTED) return;
    // The page follows the finger: 10 to the right lowers the horizontal position by 10, and 10
    // upward raises the vertical one by 10. Once promoted, both bars move, whichever axis started
    // the swipe.
    if (h) CtlScrollSmoothBy(h, -MathRoundToInt(obj->swipe.deltaX));
    // Scrolling the first bar can run handlers that destroy the second, hence the check.
    if (v && FrameIsValid(v)) CtlScrollSmoothBy(v, MathRoundToInt(obj->swipe.deltaY));
}

// Brings a rect given in page coordinates into view along each axis that has a bar. Floor and ceil
// widen the rect to whole units, so that no edge is cut off.
void CtlViewScrollToRectOf(uint32_t view, const MathRect* rect) {
    ASSERT_TEXT(MathRectIsValid(rect), "MathRectIsValid(data)");
    // Parts of the rect outside the page count from its edge.
    auto clampPos = [](float v) { return (uint32_t)std::max(0.0f, v); };
    if (uint32_t h = CtlViewBar(view, CTL_VIEW_CHILD_HSCROLL))
        CtlScrollBringIntoView(h, clampPos(std::floor(rect->x0)), clampPos(std::ceil(rect->x1)));
    if (uint32_t v = CtlViewBar(view, CTL_VIEW_CHILD_VSCROLL)) {
        // Page y counts from the bottom and the bar from the top, so the values are mirrored at
        // the range's end: with a maximum of 500, a rect from y 100 to 150 becomes 350 to 400. The
        // rect's upper edge therefore gives the start.
        float max = (float)CtlScrollGetRange(v).max;
        CtlScrollBringIntoView(v, clampPos(max - std::ceil(rect->y1)), clampPos(max - std::floor(rect->y0)));
    }
}

// Jumps without smooth scrolling. Without a bar the request is dropped, not kept for a later one.
void CtlViewSetBarPos(uint32_t view, uint32_t code, uint32_t pos) {
    uint32_t bar = CtlViewBar(view, code);
    if (!bar || CtlScrollGetPos(bar) == pos) return;
    CtlScrollSetPos(bar, pos);
    CtlViewApplyScroll(view);
}

// The view's own messages. Returns false for the ones it does not know.
bool CtlViewOwnMsg(CtlView* obj, uint32_t msgId, void* p1, void* p2) {
    uint32_t view = obj->frameId;
    switch (msgId) {
        case CTL_VIEW_MSG_SHOW_HEADER: {
            uint32_t header = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
            // Showing or hiding requires a header set earlier.
            ASSERT_TEXT(header, "headerId");
            FrameShow(header, p1 != nullptr);
            FrameInvalidateLayout(view);
            return true;
        }
        case CTL_VIEW_MSG_SET_SCROLL: CtlViewSetBarPos(view, CTL_VIEW_CHILD_VSCROLL, (uint32_t)(uintptr_t)p1); return true;
        case CTL_VIEW_MSG_SET_PAGE: CtlViewSetPageFrame(view, (const CtlViewFrameDesc*)p1); return true;
        // The step travels inside the pointer; going through intptr_t keeps its sign.
        case CTL_VIEW_MSG_SET_STEP: obj->step = (int32_t)(intptr_t)p1; return true;
        case CTL_VIEW_MSG_SET_SCROLL2: CtlViewSetBarPos(view, CTL_VIEW_CHILD_HSCROLL, (uint32_t)(uintptr_t)p1); return true;
        case CTL_VIEW_MSG_SET_HEADER:
            // The old header must go first, because both use the same child code and lookups go by
            // code.
            if (uint32_t old = FrameGetChild(view, CTL_VIEW_CHILD_HEADER)) FrameDestroy(old);
            CtlViewCreateChild(view, CTL_VIEW_CHILD_HEADER, (const CtlViewFrameDesc*)p1);
            FrameInvalidateLayout(view);
            return true;
        case CTL_VIEW_MSG_SCROLL_TO_RECT: CtlViewScrollToRectOf(view, (const MathRect*)p1); return true;
        case CTL_VIEW_MSG_SHOW_SCROLL_BARS:
            // Only recorded here; the next layout shows or hides the bars and updates the wheel
            // flag.
            obj->showScrollBars = p1 ? 1 : 0;
            FrameInvalidateLayout(view);
            return true;
        case CTL_VIEW_MSG_GET_SCROLL_DATA3:
            ASSERT_TEXT(p2, "scrollData");
            *(CtlViewScrollData*)p2 = CtlViewReadBar(CtlViewBar(view, CTL_VIEW_CHILD_VSCROLL));
            return true;
        case CTL_VIEW_MSG_GET_PAGE:
            ASSERT_TEXT(p2, "pageId");
            *(uint32_t*)p2 = CtlViewPage(view);
            return true;
        case CTL_VIEW_MSG_SCROLL_BAR_PROC:
            // Nobody above answered: the page may, as it does for every control message.
            if (uint32_t page = CtlViewPage(view)) FrameSendMsg(page, msgId, p1, p2);
            return true;
        case CTL_VIEW_MSG_GET_SCROLL_DATA2:
            ASSERT_TEXT(p2, "scrollData");
            *(CtlViewScrollData*)p2 = CtlViewReadBar(CtlViewBar(view, CTL_VIEW_CHILD_HSCROLL));
            return true;
        case CTL_VIEW_MSG_GET_HEADER:
            ASSERT_TEXT(p2, "headerId");
            *(uint32_t*)p2 = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
            return true;
        // Makes the caller forward the message to the page.
        default: return false;
    }
}

// Dispatches all messages except those for the class, creation and destruction. Layout happens
// only on FRAME_MSG_SIZED, which is why the other handlers just invalidate it.
void CtlViewOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlView* obj = CtlViewGet(hdr);
    uint32_t view = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_GAMEPAD_SNAP: {
            FrameGamepadSnapMsg* answer = (FrameGamepadSnapMsg*)p2;
            uint32_t bar = CtlViewBar(view, CTL_VIEW_CHILD_VSCROLL);
            if (!bar) bar = CtlViewBar(view, CTL_VIEW_CHILD_HSCROLL);
            // A bar becomes the delegate only if the request has bit 0 set and a bar exists, the
            // vertical one first. Otherwise the page is named, and without a page the answer stays
            // as it came.
            if ((answer->reserved & 1) && bar) {
                answer->delegate = bar;
                answer->flags |= 1;
            } else if (uint32_t page = CtlViewPage(view)) {
                answer->delegate = page;
            }
            break;
        }
        case FRAME_MSG_MOUSE_WHEEL: CtlViewOnWheel(obj, (const FrameMouseMsg*)p1); break;
        case FRAME_MSG_NOTIFY: CtlViewOnNotify(obj, (const FrameNotifyMsg*)p1); break;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* msg = (const FrameSizedMsg*)p1;
            CtlViewLayout(obj, hdr->style, msg->clientW, msg->clientH);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* msg = (const FrameMeasureMsg*)p1;
            uint32_t page = CtlViewPage(view);
            if (!page) break;
            MathVec2 avail = {msg->availW, msg->availH}, desired;
            FrameGetDesiredSize(&desired, page, &avail);
            // The view never asks for more than it is offered, and 0 means no limit: offered (0,
            // 200), a page of 150 by 500 yields 150 by 200.
            if (msg->availW > 0.0f) desired.x = std::min(desired.x, msg->availW);
            if (msg->availH > 0.0f) desired.y = std::min(desired.y, msg->availH);
            *msg->result = desired;
            break;
        }
        case FRAME_MSG_TOUCH_DOWN: {
            const FrameTouchMsg* msg = (const FrameTouchMsg*)p1;
            // One touch at a time: a second finger is ignored until the first is lifted, cancelled
            // or dropped.
            if (obj->touchId != CTL_VIEW_NO_TOUCH || !msg->over) break;
            obj->touchId = msg->touch;
            MathVec2 pos = {msg->x, msg->y};
            CtlSwipeTrackerBegin(&obj->swipe, &pos);
            if (!msg->passedUp && p2) *(uint32_t*)p2 = 1;
            break;
        }
        case FRAME_MSG_TOUCH_MOVE: CtlViewTouchMove(obj, (const FrameTouchMsg*)p1); break;
        case FRAME_MSG_TOUCH_UP:
        case FRAME_MSG_TOUCH_CANCEL:
            // The end of some other touch must not stop the one being followed.
            if (((const FrameTouchMsg*)p1)->touch == obj->touchId) CtlViewEndTouch(obj);
            break;
        default:
            if (hdr->msgId < FRAME_MSG_EX) break;
            // Messages the view does not know fall through to the page, so code holding only the
            // view's id can address the page's control.
            if (hdr->msgId >= CTL_VIEW_MSG_LAST_OWN && CtlViewOwnMsg(obj, hdr->msgId, p1, p2)) break;
            // Every other control message is the page's.
            if (uint32_t page = CtlViewPage(view)) FrameSendMsg(page, hdr->msgId, p1, p2);
            break;
    }
}

}  // namespace

// Entry point of the class. The object exists from the create to the destroy message, and the base
// procedure runs after the view's own handling in each case.
void CtlViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            // A configuration stored before the class loads is kept; the default only fills the
            // gap.
            if (!CtlIsSwipeUnitConfigSet()) CtlSetSwipeUnitConfig(&CTL_VIEW_SWIPE_DEFAULT);
            break;
        case FRAME_MSG_CLASS_CREATE:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CREATE: CtlViewCreate(hdr, *(const CtlViewFrameDesc**)p1); break;
        case FRAME_MSG_DESTROY:
            delete CtlViewGet(hdr);
            *hdr->param = 0;
            break;
        default: CtlViewOnMsg(hdr, p1, p2); break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Passes the page's control notifications one level up, to the view, which hands them on to its
// own parent. Frame notifications below FRAME_NOTIFY_EX stop here.
void CtlViewClipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId >= FRAME_NOTIFY_EX) FrameNotifyParent(hdr->frameId, n->notifyId, n->p1, n->p2);
    }
    FrameDefProc(hdr, p1, p2);
}

namespace {

void CtlViewSend(uint32_t frameId, uint32_t msgId, uintptr_t value) { FrameSendMsg(frameId, msgId, (void*)value, nullptr); }

uint32_t CtlViewAskWord(uint32_t frameId, uint32_t msgId) {
    // Stays 0 if nobody answers, so callers read that as no such frame.
    uint32_t word = 0;
    FrameSendMsg(frameId, msgId, nullptr, &word);
    return word;
}

}  // namespace

void CtlViewShowHeader(uint32_t frameId, bool show) { CtlViewSend(frameId, CTL_VIEW_MSG_SHOW_HEADER, show); }
void CtlViewSetScroll(uint32_t frameId, uint32_t position) { CtlViewSend(frameId, CTL_VIEW_MSG_SET_SCROLL, position); }
void CtlViewSetPage(uint32_t frameId, uint32_t style, FrameProc frameProc, void* param) {
    // The descriptor may live on the stack because the message is handled, and the page created,
    // before FrameSendMsg returns.
    CtlViewFrameDesc desc = {style, frameProc, param};
    FrameSendMsg(frameId, CTL_VIEW_MSG_SET_PAGE, &desc, nullptr);
}
void CtlViewSetStep(uint32_t frameId, int32_t step) { CtlViewSend(frameId, CTL_VIEW_MSG_SET_STEP, (uintptr_t)(intptr_t)step); }
void CtlViewSetScroll2(uint32_t frameId, uint32_t position) { CtlViewSend(frameId, CTL_VIEW_MSG_SET_SCROLL2, position); }
void CtlViewSetHeader(uint32_t frameId, uint32_t style, FrameProc frameProc, void* param) {
    CtlViewFrameDesc desc = {style, frameProc, param};
    FrameSendMsg(frameId, CTL_VIEW_MSG_SET_HEADER, &desc, nullptr);
}
void CtlViewScrollToRect(uint32_t frameId, const MathRect* rect) {
    // The cast drops const only to fit the message signature; the view's handler just reads the
    // rect.
    FrameSendMsg(frameId, CTL_VIEW_MSG_SCROLL_TO_RECT, (void*)rect, nullptr);
}
void CtlViewShowScrollBars(uint32_t frameId, bool show) { CtlViewSend(frameId, CTL_VIEW_MSG_SHOW_SCROLL_BARS, show); }
void CtlViewGetScrollData3(uint32_t frameId, CtlViewScrollData* data) {
    *data = {0, 0, 0, 0};
    FrameSendMsg(frameId, CTL_VIEW_MSG_GET_SCROLL_DATA3, nullptr, data);
}
uint32_t CtlViewGetPage(uint32_t frameId) { return CtlViewAskWord(frameId, CTL_VIEW_MSG_GET_PAGE); }
void CtlViewGetScrollData2(uint32_t frameId, CtlViewScrollData* data) {
    *data = {0, 0, 0, 0};
    FrameSendMsg(frameId, CTL_VIEW_MSG_GET_SCROLL_DATA2, nullptr, data);
}
uint32_t CtlViewGetHeader(uint32_t frameId) { return CtlViewAskWord(frameId, CTL_VIEW_MSG_GET_HEADER); }
