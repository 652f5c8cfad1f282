// The frame's mouse part and the pointer's state: mouse flags, the mouse focus, the capture
// nodes of held buttons, ephemeral frames, and what a frame that is disabled or dies gives
// up. Handlers may destroy frames while a message is out, so every loop here re-checks the
// ids of the frames it still means to reach.

#include <cmath>
#include <new>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameMouseInternal.h"

namespace {

using namespace IFrame;

// The one pointer state that the functions below share and that FrameMouseGetState hands out by
// reference. The root frame's FrameMouseInit rebuilds it in place, so such references stay good
// across a restart.
FrameMouseState s_mouse;

// A frame noted before messages go out. The id is stored beside the address because a handler may
// free the frame: the pointer must not be followed until FrMouseAlive has matched the two.
struct Holder {
    Frame* frame;
    uint32_t id;
};

// Takes the node out of both lists and the button out of its frame's state.
void DropCapture(FrameCaptureNode* node) {
    // Read before the delete, since the node is the only way to its frame here. The bit and the
    // node stand for the same press, so both go together.
    Frame* frame = node->frame;
    ASSERT_TEXT(frame->mouse.m_buttonState & (1u << node->button), "m_buttonState & (1 << evt.button)");
    frame->mouse.m_buttonState &= ~(1u << node->button);
    delete node;  // the links leave their lists as they go
}

}  // namespace

namespace IFrame {

// Each list threads its nodes through a link of its own, globalLink here and frameLink in CMouse,
// which lets one node sit in both at once.
FrameMouseState::FrameMouseState() : captures(LINK_OFFSET(FrameCaptureNode, globalLink)) {
    lastPointer.button = FRAME_BUTTON_NONE;
    lastPointer.x = INFINITY;
    lastPointer.y = INFINITY;
}

CMouse::CMouse() : m_captures(LINK_OFFSET(FrameCaptureNode, frameLink)) {}

FrameMouseState& FrameMouseGetState() { return s_mouse; }

MathVec2 FrMouseRootPoint(const FramePointerEvt* evt) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    return {evt->x * screen.x, evt->y * screen.y};
}

// The button state is read from the frame at the time of the call. Callers therefore add or drop
// the capture first, so that the message shows what is held after the event.
FrameMouseMsg FrMouseMsgFor(const Frame* frame, const FramePointerEvt* evt, bool over) {
    FrameMouseMsg msg;
    msg.button = evt->button;  // the wheel's delta travels in the same bits
    msg.source = evt->source;
    MathVec2 p = FrMouseClientPoint(frame, evt);
    msg.x = p.x;
    msg.y = p.y;
    msg.over = over ? 1 : 0;
    msg.buttonState = frame->mouse.m_buttonState;
    msg.modifiers = evt->modifiers;
    return msg;
}

// Must not be called for a button the frame already holds: there is one bit per button, so
// dropping the first of two nodes would clear it and the second drop would fail its assertion.
// Button 2 sets bit 4.
void FrMouseAddCapture(Frame* frame, uint32_t button) {
    FrameCaptureNode* node = new FrameCaptureNode;
    node->button = button;
    node->frame = frame;
    s_mouse.captures.Link(node, LIST_LINK_BEFORE, nullptr);
    frame->mouse.m_captures.Link(node, LIST_LINK_BEFORE, nullptr);
    frame->mouse.m_buttonState |= 1u << button;
}

MathVec2 FrMouseClientPoint(const Frame* frame, const FramePointerEvt* evt) {
    MathVec2 root = FrMouseRootPoint(evt);
    const MathRect& client = frame->rect.m_client;
    MathVec2 p = {root.x - client.x0, root.y - client.y0};
    if (!(frame->style & FRAME_STYLE_RENDER_3D)) return p;
    // Maps the client area to -1..1. With a client area from x 100 to 300 and the pointer at 250,
    // p.x is 150 and w is 200, which gives 150 / 200 * 2 - 1 = 0.5.
    float w = client.x1 - client.x0, h = client.y1 - client.y0;
    // A frame not laid out yet has no extent to normalise against.
    return {w > 0.0f ? p.x / w * 2.0f - 1.0f : 0.0f, h > 0.0f ? p.y / h * 2.0f - 1.0f : 0.0f};
}

// --- Focus and captures -------------------------------------------------------------------------

void FrMouseSetFocus(Frame* next) {
    ASSERT_TEXT(s_mouse.focus != next, "currFocus[0] != nextFocus");
    Frame* old = s_mouse.focus;
    // Both ids are taken before any message, while both frames are known to live; afterwards they
    // tell whether a handler freed either one.
    uint32_t oldId = FrMouseIdOf(old), nextId = FrMouseIdOf(next);
    // Cleared before the old frame hears of it, so a handler that asks for the focus gets none,
    // and one that sets a focus can be noticed below.
    s_mouse.focus = nullptr;
    if (old) {
        FrameSetState(old, 0, FRAME_STATE_MOUSE_FOCUS, 0);
        FrameSendRecord(old, FRAME_MSG_MOUSE_FOCUS, (void*)0, nullptr);
    }
    // A non-null next gets the focus only if the old frame's handler set no other focus and did
    // not free next.
    if (!next || (!s_mouse.focus && FrMouseAlive(nextId, next))) {
        s_mouse.focus = next;
        if (next) {
            FrameSetState(next, FRAME_STATE_MOUSE_FOCUS, 0, 0);
            FrameSendRecord(next, FRAME_MSG_MOUSE_FOCUS, (void*)1, nullptr);
        }
    }
    // Reports the focus as it stands now, which need not be next, and 0 for an old frame that died
    // on the way.
    FrameMouseFocusMsg msg = {FrMouseIdOf(s_mouse.focus), FrameIsValid(oldId) ? oldId : 0};
    FrameBroadcast(FRAME_MSG_MOUSE_FOCUS_CHANGED, &msg, nullptr);
    FrCursorSelect(s_mouse.focus);
}

void FrMouseSetNonclientFocus(Frame* next) {
    if (next == s_mouse.nonclientFocus) return;
    if (s_mouse.nonclientFocus) {
        s_mouse.nonclientFocus = nullptr;
        FrameTitleBarLeave();
    }
    s_mouse.nonclientFocus = next;
    if (next) FrameTitleBarEnter(next);
}

void FrMouseSendToCaptures(uint32_t msgId, const FramePointerEvt* evt, Frame* under, const MathVec2* motion) {
    ASSERT_TEXT(evt->buttons, "evt.buttonState");
    // Receivers are gathered before the first send, because a handler may add or remove capture
    // nodes and upset a walk of the live list. A frame that holds buttons 0 and 2 has two nodes
    // but gets one message.
    std::vector<Holder> targets;
    for (FrameCaptureNode* node = s_mouse.captures.Head(); node; node = s_mouse.captures.Next(node)) {
        if (!(evt->buttons & (1u << node->button))) continue;
        bool seen = false;
        for (const Holder& t : targets) seen = seen || t.frame == node->frame;
        if (!seen) targets.push_back({node->frame, node->frame->msg.m_id});
    }
    for (const Holder& t : targets) {
        if (!FrMouseAlive(t.id, t.frame)) continue;
        FrameMouseMsg msg = FrMouseMsgFor(t.frame, evt, t.frame == under);
        if (motion) {
            msg.x = motion->x;
            msg.y = motion->y;
        }
        FrameSendRecord(t.frame, msgId, &msg, nullptr);
    }
}

void FrMouseReleaseCaptures(uint32_t button, const FramePointerEvt* evt, Frame* under) {
    // The nodes move to a private list first: a handler may press again or free frames, and
    // a freed frame's nodes leave this list with it.
    List<FrameCaptureNode> taken(LINK_OFFSET(FrameCaptureNode, globalLink));
    for (FrameCaptureNode *node = s_mouse.captures.Head(), *next; node; node = next) {
        // Fetched before the node is linked into the other list, which changes the very link this
        // walk follows.
        next = s_mouse.captures.Next(node);
        if (node->button == button) taken.Link(node, LIST_LINK_BEFORE, nullptr);
    }
    uint32_t underId = FrMouseIdOf(under);
    // Takes the head afresh each round, as a handler may have removed any of the remaining nodes.
    // A node still here has a living frame, since FrMouseReleaseFrame drops a dying frame's nodes
    // through its own list.
    while (FrameCaptureNode* node = taken.Head()) {
        Frame* frame = node->frame;
        DropCapture(node);
        FramePointerEvt e = *evt;
        e.button = button;
        // The id check keeps a new frame at the address of a freed one from passing for the frame
        // under the pointer.
        FrameMouseMsg msg = FrMouseMsgFor(frame, &e, under && frame == under && FrMouseAlive(underId, under));
        FrameSendRecord(frame, FRAME_MSG_MOUSE_UP, &msg, nullptr);
    }
}

// --- The frame's mouse part ---------------------------------------------------------------------

void FrameMouseConstruct(Frame*) {}

void FrameMouseInit(Frame* frame) {
    if (!FrameGetParentRecord(frame)) {
        // The root comes first in every start of the frame system: the pointer starts
        // afresh, with no position known.
        ASSERT_TEXT(s_mouse.captures.IsEmpty(), "!s_captureList.Head()");
        s_mouse.~FrameMouseState();
        new (&s_mouse) FrameMouseState();
        return;
    }
    // The new frame may lie under a pointer that does not move, so the next tick searches again.
    s_mouse.recheck = true;
    if (!(frame->style & FRAME_STYLE_EPHEMERAL)) return;
    // A new ephemeral frame closes the open one, unless it opens inside it.
    Frame* old = s_mouse.ephemeral;
    // Freeing the old frame runs its teardown, which may point the ephemeral at an outer frame;
    // the assignment below must therefore come after it.
    if (old && !FrameIsAncestorRecord(old, frame) && old->state.Test(FRAME_STATE_CREATED)) FrameFree(old);
    s_mouse.ephemeral = frame;
}

void FrameMouseStateChanged(Frame* frame, uint32_t state, uint32_t changed) {
    if (changed & FRAME_STATE_INVISIBLE_MASK) s_mouse.recheck = true;
    // Acts only when the disabled bit has just been set, not when it is cleared. A frame being
    // destroyed is left to FrameMouseTeardown, which does the same release.
    if ((changed & state & FRAME_STATE_DISABLED) && !(state & FRAME_STATE_DESTROYING)) FrMouseReleaseFrame(frame);
}

void FrameMouseTeardown(Frame* frame) {
    FrMouseReleaseFrame(frame);
    if (frame == s_mouse.ephemeral) {
        // Hands the role back to the nearest enclosing ephemeral frame: if B opened inside A, A is
        // the open one again once B goes.
        Frame* up = FrameGetParentRecord(frame);
        while (up && !(up->style & FRAME_STYLE_EPHEMERAL)) up = FrameGetParentRecord(up);
        s_mouse.ephemeral = up;
    }
}

// Expects FrameMouseTeardown to have run: the assertions check that no shared state still points
// at the frame.
void FrameMouseFree(Frame* frame) {
    s_mouse.recheck = true;
    ASSERT_TEXT(frame != FrameDragGetState().source, "Frame::FromMouse(this) != s_dragSource");
    ASSERT_TEXT(frame != FrameDragGetState().target, "Frame::FromMouse(this) != s_dragTarget");
    ASSERT_TEXT(frame != s_mouse.ephemeral, "Frame::FromMouse(this) != s_ephemeral");
    ASSERT_TEXT(frame != s_mouse.focus, "Frame::FromMouse(this) != s_mouseFocus");
    ASSERT_TEXT(frame != s_mouse.nonclientFocus, "Frame::FromMouse(this) != s_nonclientFocus");
    ASSERT_TEXT(!frame->mouse.m_buttonState, "!m_buttonState");
    ASSERT_TEXT(frame->mouse.m_captures.IsEmpty(), "!m_dispatchList.Head()");
}

void FrMouseReleaseFrame(Frame* frame) {
    uint32_t id = frame->msg.m_id;
    while (FrameCaptureNode* node = frame->mouse.m_captures.Head()) {
        uint32_t button = node->button;
        DropCapture(node);
        // No pointer event caused this release, so one is made from the last known position, with
        // the button filled in.
        FramePointerEvt evt = s_mouse.lastPointer;
        evt.button = button;
        FrameMouseMsg msg = FrMouseMsgFor(frame, &evt, false);
        FrameSendRecord(frame, FRAME_MSG_MOUSE_UP, &msg, nullptr);
        // The handler may have freed the frame, and the loop condition would then read its list
        // from dead memory.
        if (!FrMouseAlive(id, frame)) return;
    }
    FrameDragState& drag = FrameDragGetState();
    if (frame == drag.source) {
        drag.result = 0;
        FrDragEnd();
        if (!FrMouseAlive(id, frame)) return;
    }
    if (frame == drag.target) {
        drag.target = nullptr;
        FrameSetState(frame, 0, FRAME_STATE_DRAG_TARGET, 0);
        FrameSendRecord(frame, FRAME_MSG_DRAG_TARGET, (void*)0, nullptr);
    }
    // The test is needed because FrMouseSetFocus asserts a real change, and passing null with no
    // focus held would fail there.
    if (frame == s_mouse.focus) FrMouseSetFocus(nullptr);
    if (frame == s_mouse.nonclientFocus) FrMouseSetNonclientFocus(nullptr);
}

}  // namespace IFrame

using namespace IFrame;

void FrMouseSetParked(bool parked) { s_mouse.parked = parked; }

// Only sets a flag, so many order changes between two ticks cost one search.
void FrMouseOrderChanged() { s_mouse.recheck = true; }

// --- Public interface ---------------------------------------------------------------------------

void FrameSetMouseFlags(uint32_t frameId, uint32_t set, uint32_t clear) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    // A bit in both masks ends up set. Old flags 0x11 with set 0x08 and clear 0x10 give 0x09.
    frame->mouse.m_flags = set | (frame->mouse.m_flags & ~clear);
}

uint32_t FrameGetMouseFlags(uint32_t frameId) {
    ASSERT_TEXT(frameId, "frameId");
    return FrameFromId(frameId)->mouse.m_flags;
}

bool FrameHasMouseFocus(uint32_t frameId) {
    ASSERT_TEXT(frameId, "frameId");
    return FrameFromId(frameId)->state.Test(FRAME_STATE_MOUSE_FOCUS);
}

uint32_t FrameGetMouseFocus() { return FrMouseIdOf(s_mouse.focus); }

uint32_t FrameGetInputMode() { return s_mouse.inputMode; }
