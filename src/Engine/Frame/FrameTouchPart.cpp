// The touch part of every frame record: the touches it holds, their messages, and the
// releases a dying frame is sent. Kept apart from the touch search, which needs the draw
// cache.

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouseInternal.h"
#include "Engine/Frame/FrameTouchInternal.h"

using namespace IFrame;

FrameTouchState& IFrame::FrTouchState() {
    static FrameTouchState s_state;
    return s_state;
}

namespace {
FrameTouchState& s_touch = FrTouchState();
}  // namespace

IFrame::CTouch::CTouch() : m_nodes(LINK_OFFSET(FrameTouchNode, frameLink)) {}

void IFrame::FrTouchSend(Frame* frame, uint32_t msgId, const EventTouch& evt, uint32_t over, uint32_t passedUp,
                         uint32_t* claim) {
    uint32_t bit = 1u << evt.contact;
    if (msgId == FRAME_MSG_TOUCH_DOWN) {
        FrameTouchNode* node = new FrameTouchNode{evt.contact, passedUp, frame, {}, {}};
        s_touch.nodes.Link(node, LIST_LINK_BEFORE, nullptr);
        frame->touch.m_nodes.Link(node, LIST_LINK_BEFORE, nullptr);
        frame->touch.m_touchState |= bit;
    } else if (msgId == FRAME_MSG_TOUCH_UP || msgId == FRAME_MSG_TOUCH_CANCEL) {
        ASSERT_TEXT(frame->touch.m_touchState & bit, "m_touchState & (1 << evt.index)");
        frame->touch.m_touchState &= ~bit;
    }
    FramePointerEvt at = {};
    at.x = evt.x;
    at.y = evt.y;
    MathVec2 p = FrMouseClientPoint(frame, &at);
    FrameTouchMsg msg = {evt.contact, 0, p.x, p.y, over, passedUp, frame->touch.m_touchState};
    uint32_t id = frame->msg.m_id;
    FrameSendRecord(frame, msgId, &msg, claim);
    if (msgId == FRAME_MSG_TOUCH_DOWN && FrameFromIdOrNull(id) == frame)
        IFrame::FrameNotify(frame, FRAME_NOTIFY_TOUCH_DOWN, &msg, claim);
}

Frame* IFrame::FrTouchRemoveNode(FrameTouchNode* node, uint32_t* passedUp) {
    Frame* frame = node->frame;
    *passedUp = node->passedUp;
    s_touch.nodes.Unlink(node);
    frame->touch.m_nodes.Unlink(node);
    delete node;
    return frame;
}

void IFrame::FrameTouchConstruct(Frame* frame) {
    // Touches start afresh with every frame-system start (the root is made first).
    if (FrameGetParentRecord(frame)) return;
    ASSERT_TEXT(s_touch.nodes.IsEmpty(), "!m_dispatchList.Head()");
    float lookFactor = s_touch.lookFactor;
    s_touch.pointerTouch = -1;
    s_touch.lastPointerTouch = (uint32_t)-1;
    s_touch.look = false;
    s_touch.lookFactor = lookFactor;
}

// A dying frame is told of every touch it still holds; its handler may end it sooner.
void IFrame::FrameTouchTeardown(Frame* frame) {
    uint32_t id = frame->msg.m_id;
    while (FrameTouchNode* node = frame->touch.m_nodes.Head()) {
        ASSERT_TEXT(node->frame == frame, "node->frame == frame");
        uint32_t passedUp = 0;
        EventTouch evt = s_touch.lastEvent;
        evt.contact = node->touch;
        FrTouchRemoveNode(node, &passedUp);
        FrTouchSend(frame, FRAME_MSG_TOUCH_UP, evt, 0, 0, nullptr);
        if (FrameFromIdOrNull(id) != frame) break;
    }
}

void IFrame::FrameTouchFree(Frame* frame) {
    // Nodes left by a handler that stopped the loop above are dropped without a message.
    while (FrameTouchNode* node = frame->touch.m_nodes.Head()) {
        uint32_t passedUp = 0;
        FrTouchRemoveNode(node, &passedUp);
    }
    frame->touch.m_touchState = 0;
}
