// Touch dispatch: the frame under each finger gets touch messages, and the first finger no
// frame claims drives the pointer, so that every mouse-driven frame also works by touch.
// Handlers may destroy frames: every id is checked again after each message.

#include "Engine/Frame/FrameTouch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameMouseInternal.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTouchInternal.h"
#include "Engine/Frame/FrameTreePart.h"

namespace {

using namespace IFrame;

constexpr uint32_t DOUBLE_TAP_MS = 500;
constexpr float LOOK_FACTOR_MIN = 0.01f;

FrameTouchState& s_touch = FrTouchState();

bool Alive(uint32_t id, const Frame* frame) { return frame && FrameFromIdOrNull(id) == frame; }

// The touch search: drawing order from the last-drawn frame down; a frame is tested when
// its mouse flags hold all of mouseFlags (non-zero) or its touch flags all of touchFlags.
// Nothing below a modal frame is found.
Frame* FindUnderTouch(const MathVec2* point, uint32_t touchFlags, uint32_t mouseFlags, int32_t* element) {
    ASSERT_TEXT(element, "element");
    *element = 0;
    uint32_t count = 0;
    Frame* const* list = FrameCacheGetDrawList(&count);
    // Hit tests may change the tree (and the list): walk a copy and find frames again by id.
    std::vector<std::pair<Frame*, uint32_t>> order;
    order.reserve(count);
    for (uint32_t i = 0; i < count; ++i) order.emplace_back(list[i], list[i]->msg.m_id);
    for (uint32_t i = count; i-- > 0;) {
        Frame* frame = order[i].first;
        uint32_t id = order[i].second;
        if (!Alive(id, frame)) continue;
        bool byMouse = mouseFlags && (frame->mouse.m_flags & mouseFlags) == mouseFlags;
        bool byTouch = (frame->touch.m_flags & touchFlags) == touchFlags;
        if (byMouse || byTouch) {
            int32_t e = FrameHitTestPoint(frame, point);
            if (!Alive(id, frame)) continue;
            if (e) {
                *element = e;
                return frame;
            }
        }
        if (frame->style & FRAME_STYLE_MODAL) break;
    }
    return nullptr;
}

MathVec2 RootPoint(const EventTouch& evt) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    return {evt.x * screen.x, evt.y * screen.y};
}

bool Finite(const EventTouch& evt) { return std::isfinite(evt.x) && std::isfinite(evt.y); }

bool Takes(Frame* frame) {
    return (frame->touch.m_flags & FRAME_TOUCH_ACCEPT) && FrameIsEnabledInTree(frame->msg.m_id);
}

FrameTouchNode* NodeOf(uint32_t touch) {
    for (FrameTouchNode* node = s_touch.nodes.Head(); node; node = s_touch.nodes.Next(node))
        if (node->touch == touch) return node;
    return nullptr;
}

void ReleasePointer(bool search, const MathVec2* pos) {
    s_touch.pointerTouch = -1;
    s_touch.look = false;
    if (FrameMouseGetState().inputMode != FRAME_INPUT_TOUCH) return;
    if (search) FrMouseRelease(pos, FRAME_BUTTON_LEFT);
    else FrMouseReleaseNoSearch(FRAME_BUTTON_LEFT);
}

void OnDown(const EventTouch& evt) {
    bool pointerFree = s_touch.pointerTouch < 0;
    uint32_t claim = 0;
    Frame* f = nullptr;
    uint32_t fId = 0;
    bool skipFrames = false;
    if (Finite(evt)) {
        MathVec2 point = RootPoint(evt);
        int32_t element = 0;
        f = FindUnderTouch(&point, FRAME_TOUCH_ACCEPT, pointerFree ? FRAME_MOUSE_LEFT : 0, &element);
        fId = f ? f->msg.m_id : 0;
        if (f && f->touch.m_touchState && !(f->touch.m_flags & FRAME_TOUCH_MULTI)) {
            skipFrames = true;
        } else if (element) {
            ASSERT_TEXT(f, "underTouch");
            FrameActivateRecord(f);
        }
    }
    bool fTook = false;
    if (!skipFrames && Alive(fId, f) && Takes(f)) {
        fTook = true;
        FrTouchSend(f, FRAME_MSG_TOUCH_DOWN, evt, 1, 0, &claim);
    }
    if (!claim && s_touch.pointerTouch < 0) {
        uint32_t now = TimeGetMs();
        bool doubleTap = evt.contact == s_touch.lastPointerTouch && now - s_touch.lastPointerMs < DOUBLE_TAP_MS;
        s_touch.pointerTouch = (int32_t)evt.contact;
        s_touch.lastPointerTouch = evt.contact;
        s_touch.lastPointerMs = now;
        s_touch.lastPos = {evt.x, evt.y};
        FrMouseSetInputMode(FRAME_INPUT_TOUCH);
        FrMouseSetParked(true);
        FrMouseHideCursor();
        FrMousePress(&s_touch.lastPos, FRAME_BUTTON_LEFT, doubleTap);
    }
    if (skipFrames || fTook || !Alive(fId, f)) return;
    for (Frame* a = FrameGetParentRecord(f); a; a = FrameGetParentRecord(a)) {
        if (!FrameIsEnabledInTree(a->msg.m_id)) return;
        if ((a->touch.m_flags & FRAME_TOUCH_ACCEPT) &&
            (!a->touch.m_touchState || (a->touch.m_flags & FRAME_TOUCH_MULTI))) {
            uint32_t ignored = 0;
            FrTouchSend(a, FRAME_MSG_TOUCH_DOWN, evt, 1, 1, &ignored);
            return;
        }
        if (a->style & FRAME_STYLE_MODAL) return;
    }
}

void OnMove(const EventTouch& evt) {
    if (FrameTouchNode* node = NodeOf(evt.contact)) {
        Frame* frame = node->frame;
        int32_t element = 0;
        MathVec2 point = RootPoint(evt);
        Frame* under = Finite(evt) ? FindUnderTouch(&point, FRAME_TOUCH_ACCEPT, 0, &element) : nullptr;
        // The search's hit tests may have ended the node.
        if (NodeOf(evt.contact) == node)
            FrTouchSend(frame, FRAME_MSG_TOUCH_MOVE, evt, under == frame, node->passedUp, nullptr);
    }
    if (s_touch.pointerTouch != (int32_t)evt.contact || !Finite(evt)) return;
    MathVec2 pos = {evt.x, evt.y};
    if (s_touch.look) {
        MathVec2 motion = {(pos.x - s_touch.lastPos.x) * s_touch.lookFactor,
                           (pos.y - s_touch.lastPos.y) * s_touch.lookFactor};
        FrMouseRelativeMove(&motion);
    } else {
        FrMouseMove(&pos);
    }
    s_touch.lastPos = pos;
}

void OnUp(const EventTouch& evt, bool cancel) {
    if (FrameTouchNode* node = NodeOf(evt.contact)) {
        uint32_t passedUp = 0;
        Frame* frame = FrTouchRemoveNode(node, &passedUp);
        FrTouchSend(frame, cancel ? FRAME_MSG_TOUCH_CANCEL : FRAME_MSG_TOUCH_UP, evt, 0, passedUp, nullptr);
    }
    if (s_touch.pointerTouch != (int32_t)evt.contact) return;
    MathVec2 pos = {evt.x, evt.y};
    if (cancel || !Finite(evt)) pos = s_touch.lastPos;
    ReleasePointer(!cancel, &pos);
}

}  // namespace

void FrameSetTouchFlags(uint32_t frameId, uint32_t set, uint32_t clear) {
    Frame* frame = FrameFromId(frameId);
    frame->touch.m_flags = set | (frame->touch.m_flags & ~clear);
}

uint32_t FrameGetTouchFlags(uint32_t frameId) { return FrameFromId(frameId)->touch.m_flags; }

void FrameTouchReleasePointer(uint32_t touch) {
    if (s_touch.pointerTouch != (int32_t)touch) return;
    ReleasePointer(false, &s_touch.lastPos);
}

void FrameSetTouchLookSpeed(float factor) { s_touch.lookFactor = std::max(factor, LOOK_FACTOR_MIN); }

void FrTouchOnEvent(const EventRecord* event, const void* payload) {
    // The record may come from a recording: one too short, or with an index past the
    // mask, has no receiver.
    if (event->bytes < sizeof(EventTouch)) return;
    const EventTouch& evt = *(const EventTouch*)payload;
    if (evt.contact >= 32) return;
    s_touch.lastEvent = evt;
    switch (event->id) {
        case EVENT_TOUCH_DOWN:
            // A second down of a touch still held (its up was lost) would hold two nodes.
            if (NodeOf(evt.contact) || s_touch.pointerTouch == (int32_t)evt.contact) OnUp(evt, true);
            OnDown(evt);
            return;
        case EVENT_TOUCH_MOVE: OnMove(evt); return;
        case EVENT_TOUCH_UP: OnUp(evt, false); return;
        default: OnUp(evt, true); return;  // the driver routes only 42 (cancelled) here besides
    }
}

int32_t FrTouchBeginMouseLook(uint32_t touch) {
    if ((int32_t)touch == s_touch.pointerTouch) s_touch.look = true;
    return s_touch.pointerTouch;
}
