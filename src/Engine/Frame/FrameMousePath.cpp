// The pointer paths: the search in drawing order, and moves, presses, releases and the
// wheel. Handlers may destroy frames or start drags while a message is out, so every path
// re-checks the ids of the frames it still means to reach.

#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameMouseInternal.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTreePart.h"

namespace {

using namespace IFrame;

// The pointer's state lives with the mouse part (FrameMouse.cpp).
FrameMouseState& s_mouse = FrameMouseGetState();

// The searches walk a copy of the drawing order: a hit-test handler may change the tree,
// which drops and rebuilds the order under the walk. Frames are found again by id.
struct OrderEntry {
    Frame* frame;
    uint32_t id;
};
std::vector<OrderEntry> s_orderCopy;
bool s_orderCopyBusy;

class COrderCopy {
public:
    COrderCopy() : m_entries(s_orderCopyBusy ? m_own : s_orderCopy), m_shared(!s_orderCopyBusy) {
        s_orderCopyBusy = true;
        uint32_t count = 0;
        Frame* const* list = FrameCacheGetDrawList(&count);
        m_entries.resize(count);
        for (uint32_t i = 0; i < count; ++i) m_entries[i] = {list[i], list[i]->msg.m_id};
    }
    ~COrderCopy() {
        if (m_shared) s_orderCopyBusy = false;
    }
    COrderCopy(const COrderCopy&) = delete;
    COrderCopy& operator=(const COrderCopy&) = delete;
    uint32_t Count() const { return (uint32_t)m_entries.size(); }
    // The frame at index i (0 drawn first), or null when it died since the copy was made.
    Frame* At(uint32_t i) const {
        const OrderEntry& e = m_entries[i];
        return FrMouseAlive(e.id, e.frame) ? e.frame : nullptr;
    }

private:
    std::vector<OrderEntry> m_own;  // a search from inside another search's hit test
    std::vector<OrderEntry>& m_entries;
    bool m_shared;
};

bool Finite(const MathVec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool RectContains(const MathRect& outer, const MathRect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// The mouse flag a frame needs to be found by a press or release of button 0..2.
uint32_t SearchFlagOfButton(uint32_t button) {
    static constexpr uint32_t FLAGS[FRAME_BUTTON_X1] = {FRAME_MOUSE_LEFT, FRAME_MOUSE_MIDDLE, FRAME_MOUSE_RIGHT};
    return FLAGS[button];
}

}  // namespace

namespace IFrame {

// --- Searches -----------------------------------------------------------------------------------

Frame* FrameFindUnderPoint(const MathVec2* point, uint32_t flags, int32_t* element) {
    ASSERT_TEXT(element, "element");
    *element = 0;
    if (!Finite(*point)) return nullptr;
    COrderCopy order;
    for (uint32_t i = order.Count(); i-- > 0;) {
        Frame* frame = order.At(i);
        if (!frame) continue;
        uint32_t id = frame->msg.m_id;
        if ((frame->mouse.m_flags & flags) == flags) {
            int32_t e = FrameHitTestPoint(frame, point);
            if (!FrMouseAlive(id, frame)) continue;
            if (e) {
                *element = e;
                return frame;
            }
        }
        if (frame->style & FRAME_STYLE_MODAL) break;
    }
    return nullptr;
}

Frame* FrameFindNearPoint(const MathVec2* point, float radius, uint32_t flags, int32_t* element) {
    ASSERT_TEXT(element, "element");
    *element = 0;
    if (!Finite(*point)) return nullptr;
    Frame* best = nullptr;
    uint32_t bestId = 0;
    float bestDistance = 100000.0f;
    float maxDistance = radius * radius;
    COrderCopy order;
    for (uint32_t i = order.Count(); i-- > 0;) {
        Frame* frame = order.At(i);
        if (!frame) continue;
        uint32_t id = frame->msg.m_id;
        if (best && !FrMouseAlive(bestId, best)) {
            best = nullptr;
            *element = 0;
            bestDistance = 100000.0f;
        }
        bool skip = best && RectContains(frame->rect.m_outer, best->rect.m_outer);
        if (!skip && (frame->mouse.m_flags & flags) == flags) {
            float distance = 100000.0f;
            int32_t e = FrameHitTestNear(frame, point, maxDistance, &distance);
            if (!FrMouseAlive(id, frame)) continue;
            if (e && distance < bestDistance) {
                best = frame;
                bestId = id;
                bestDistance = distance;
                *element = e;
            }
        }
        if (frame->style & FRAME_STYLE_MODAL) break;
    }
    if (best && !FrMouseAlive(bestId, best)) {
        *element = 0;
        return nullptr;
    }
    return best;
}

FramePointerEvt FrMouseMakeEvt(uint32_t button, float x, float y) {
    static constexpr uint32_t SOURCE_OF_MODE[FRAME_INPUT_MODES] = {0, FRAME_POINTER_GAMEPAD, FRAME_POINTER_TOUCH};
    FramePointerEvt evt;
    evt.button = button;
    evt.source = SOURCE_OF_MODE[s_mouse.inputMode];
    evt.x = x;
    evt.y = y;
    evt.buttons = s_mouse.buttons;
    evt.modifiers = FrKeyGetModifiers();
    return evt;
}

Frame* FrMouseSearch(const FramePointerEvt* evt, uint32_t flags, int32_t* element) {
    MathVec2 point = FrMouseRootPoint(evt);
    if (s_mouse.inputMode == FRAME_INPUT_GAMEPAD)
        return FrameFindNearPoint(&point, FrGamepadGetCursorRadius(), flags, element);
    return FrameFindUnderPoint(&point, flags, element);
}

}  // namespace IFrame

using namespace IFrame;

// --- The pointer paths --------------------------------------------------------------------------

void FrMouseMove(const MathVec2* pos) {
    s_mouse.recheck = false;
    FramePointerEvt evt = FrMouseMakeEvt(FRAME_BUTTON_NONE, pos->x, pos->y);
    s_mouse.lastPointer = evt;
    FrCursorOnPointerMove(pos);
    if (FrameDragGetState().source) {
        FrDragMove(&evt);
        return;
    }
    if (s_mouse.parked && s_mouse.inputMode == FRAME_INPUT_MOUSE) return;
    int32_t element = 0;
    Frame* under = FrMouseSearch(&evt, FRAME_MOUSE_HOVER, &element);
    uint32_t underId = FrMouseIdOf(under);
    FrTipHover(under);
    if (under && (!FrMouseAlive(underId, under) || !FrameIsEnabledInTree(underId))) {
        under = nullptr;
        element = 0;
    }
    if (!s_mouse.buttons) {
        FrMouseSetNonclientFocus(under);
        if (!FrMouseAlive(underId, under)) under = nullptr;
        Frame* next = element == 1 ? under : nullptr;
        if (next != s_mouse.focus) FrMouseSetFocus(next);
        if (Frame* focus = s_mouse.focus) {
            FrameMouseMsg msg = FrMouseMsgFor(focus, &evt, true);
            FrameSendRecord(focus, FRAME_MSG_MOUSE_MOVE, &msg, nullptr);
        }
    } else {
        FrMouseSendToCaptures(FRAME_MSG_MOUSE_MOVE, &evt, under);
    }
    if (Frame* nonclient = s_mouse.nonclientFocus) {
        bool over = under && nonclient == under && FrMouseAlive(underId, under);
        FrameTitleBarMove(&evt, over ? element : 0);
    }
}

void FrMousePress(const MathVec2* pos, uint32_t button, bool doubleClick) {
    ASSERT_TEXT(button < FRAME_BUTTONS, "button < BUTTONS");
    if (button >= FRAME_BUTTON_X1) {
        s_mouse.extraButtons |= 1u << button;
        FrKeyPress(FRAME_KEY_OF_BUTTON + button, 0, FrKeyGetModifiers());
        return;
    }
    // A second press of a held button means its release was lost on the way: the frame
    // that holds it keeps it until a release comes.
    if (s_mouse.buttons & (1u << button)) return;
    s_mouse.buttons |= 1u << button;
    FramePointerEvt evt = FrMouseMakeEvt(button, pos->x, pos->y);
    if (doubleClick) evt.source |= FRAME_POINTER_DOUBLE_CLICK;
    if (FrameDragGetState().source && FrDragDropCheck(&evt)) return;

    int32_t element = 0;
    Frame* under = FrMouseSearch(&evt, SearchFlagOfButton(button), &element);
    uint32_t underId = FrMouseIdOf(under);
    // The popup that holds the frame comes to the top; a press outside every popup
    // deactivates the top one, as a touch there does.
    if (element) FrameActivateRecord(under);
    if (Frame* eph = s_mouse.ephemeral) {
        bool alive = FrMouseAlive(underId, under);
        bool keep = alive && (under == eph || FrameIsAncestorRecord(eph, under) || under == FrameGetParentRecord(eph));
        if (!keep && eph->state.Test(FRAME_STATE_CREATED)) FrameFree(eph);
    }
    if (under && !FrMouseAlive(underId, under)) {
        under = nullptr;
        element = 0;
    }
    if (s_mouse.buttons == 1u << button) {
        if (under && !FrameIsEnabledInTree(underId)) {
            under = nullptr;
            element = 0;
        }
        FrMouseSetNonclientFocus(under);
        if (under && !FrMouseAlive(underId, under)) {
            under = nullptr;
            element = 0;
        }
        Frame* next = element == 1 ? under : nullptr;
        if (next != s_mouse.focus) FrMouseSetFocus(next);
    }
    if (Frame* focus = s_mouse.focus) {
        uint32_t focusId = focus->msg.m_id;
        FrMouseAddCapture(focus, button);
        FrameMouseMsg msg = FrMouseMsgFor(focus, &evt, true);
        FrameSendRecord(focus, FRAME_MSG_MOUSE_DOWN, &msg, nullptr);
        if (FrMouseAlive(focusId, focus)) IFrame::FrameNotify(focus, FRAME_NOTIFY_MOUSE_DOWN, &msg, nullptr);
    }
    if (s_mouse.nonclientFocus) FrameTitleBarPress(&evt, element);
}

void FrMouseRelease(const MathVec2* pos, uint32_t button) {
    ASSERT_TEXT(button < FRAME_BUTTONS, "button < BUTTONS");
    if (button >= FRAME_BUTTON_X1) {
        s_mouse.extraButtons &= ~(1u << button);
        FrKeyRelease(FRAME_KEY_OF_BUTTON + button);
        return;
    }
    s_mouse.buttons &= ~(1u << button);
    FramePointerEvt evt = FrMouseMakeEvt(button, pos->x, pos->y);
    if (FrameDragGetState().source) FrDragDropCheck(&evt);
    int32_t element = 0;
    Frame* under = FrMouseSearch(&evt, SearchFlagOfButton(button), &element);
    uint32_t underId = FrMouseIdOf(under);
    if (Frame* nonclient = s_mouse.nonclientFocus) FrameTitleBarRelease(&evt, nonclient == under ? element : 0);
    if (!FrMouseAlive(underId, under)) under = nullptr;
    FrMouseReleaseCaptures(button, &evt, under);
}

void FrMouseReleaseNoSearch(uint32_t button) {
    if (button >= FRAME_BUTTON_X1) return;
    s_mouse.buttons &= ~(1u << button);
    FramePointerEvt evt = FrMouseMakeEvt(button, s_mouse.lastPointer.x, s_mouse.lastPointer.y);
    FrameDragState& drag = FrameDragGetState();
    if (drag.source) {
        drag.result = 0;
        FrDragEnd();
    }
    if (s_mouse.nonclientFocus) FrameTitleBarRelease(&evt, 0);
    FrMouseReleaseCaptures(button, &evt, nullptr);
}

namespace {

// A wheel at the last move's position goes to the enabled frame there that takes `flag`.
void SendWheel(uint32_t flag, uint32_t msgId, float delta) {
    FramePointerEvt evt = FrMouseMakeEvt(FRAME_BUTTON_NONE, s_mouse.lastPointer.x, s_mouse.lastPointer.y);
    evt.delta = delta;
    int32_t element = 0;
    Frame* under = FrMouseSearch(&evt, flag, &element);
    if (!under || !FrameIsEnabledInTree(under->msg.m_id)) return;
    FrameMouseMsg msg = FrMouseMsgFor(under, &evt, true);
    FrameSendRecord(under, msgId, &msg, nullptr);
}

}  // namespace

void IFrame::FrMouseWheel(float delta) { SendWheel(FRAME_MOUSE_WHEEL, FRAME_MSG_MOUSE_WHEEL, delta); }

void FrMouseScroll(float vertical, float horizontal) {
    if (s_mouse.inputMode != FRAME_INPUT_GAMEPAD) return;
    FrMouseWheel(vertical);
    SendWheel(FRAME_MOUSE_HWHEEL, FRAME_MSG_MOUSE_HWHEEL, horizontal);
}

void FrMouseRelativeMove(const MathVec2* motion) {
    // Only a frame that holds a button looks around; a relative move without one (a stray
    // or replayed event) has no receiver and is dropped.
    if (!s_mouse.buttons) return;
    FramePointerEvt evt = FrMouseMakeEvt(FRAME_BUTTON_NONE, motion->x, motion->y);
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    MathVec2 units = {motion->x * screen.x, motion->y * screen.y};
    FrMouseSendToCaptures(FRAME_MSG_MOUSE_LOOK, &evt, nullptr, &units);
}
