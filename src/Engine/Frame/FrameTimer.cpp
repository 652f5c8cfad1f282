// Frame timers: one-shot timers counted in frame time, advanced once per after-frame tick.
// Nodes come from a fixed-size pool, so arming and firing leave the general heap alone
// once the pool has grown.

#include <cmath>
#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Pool.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"

using IFrame::CTimer;

namespace {

Pool s_nodePool;
// The timer parts of the frames that have timers, most recently armed first.
List<CTimer> s_active(LINK_OFFSET(CTimer, m_activeLink));

void FrameTimerCheckSeconds(float seconds) {
    ASSERT_TEXT(seconds >= 0, "seconds >= 0");
    ASSERT_TEXT(seconds < (float)HUGE_VAL, "seconds < (float)HUGE_VAL");
}

void FrameTimerFreeNode(CTimer* timer, CTimer::Node* node) {
    node->~Node();  // unlinks it
    PoolFree(&s_nodePool, node, sizeof(CTimer::Node));
    if (!--timer->m_count) s_active.Unlink(timer);
}

// Advances one frame's timers. Returns false when a handler destroyed the frame.
bool FrameTimersAdvanceFrame(CTimer* timer, float seconds) {
    Frame* frame = FRAME_OF_PART(timer, timer);
    uint32_t id = frame->msg.m_id;
    // Timers armed meanwhile go to the front, before the marker: not visited in this pass.
    CTimer::Node marker = {0, 0, 0, {}, true};
    for (CTimer::Node* node = timer->m_nodes.Head(); node;) {
        if (node->marker) {
            node = timer->m_nodes.Next(node);
            continue;
        }
        timer->m_nodes.Link(&marker, LIST_LINK_AFTER, node);
        node->elapsed += seconds;
        if (node->elapsed >= node->duration) {
            FrameTimerMsg msg = {node->timerId, node->elapsed};
            FrameTimerFreeNode(timer, node);
            IFrame::FrameSendRecord(frame, FRAME_MSG_TIMER, &msg, nullptr);
            if (IFrame::FrameFromIdOrNull(id) != frame) return false;
        }
        node = timer->m_nodes.Next(&marker);
    }
    return true;
}

}  // namespace

namespace IFrame {

CTimer::CTimer() : m_nodes(LINK_OFFSET(Node, link)) {}

void FrameTimersAdvance(float seconds) {
    // Frames that join the list or move to its front meanwhile stand before the marker.
    CTimer marker;
    marker.m_marker = true;
    for (CTimer* timer = s_active.Head(); timer;) {
        if (timer->m_marker) {
            timer = s_active.Next(timer);
            continue;
        }
        s_active.Link(&marker, LIST_LINK_AFTER, timer);
        FrameTimersAdvanceFrame(timer, seconds);
        timer = s_active.Next(&marker);
    }
}

void FrameTimerTeardown(Frame* frame) {
    CTimer* timer = &frame->timer;
    while (CTimer::Node* node = timer->m_nodes.Head()) {
        if (node->marker) timer->m_nodes.Unlink(node);  // a running walk's: it lives on that walk's stack
        else FrameTimerFreeNode(timer, node);
    }
    s_active.Unlink(timer);
}

}  // namespace IFrame

void FrameSetTimer(uint32_t frameId, uint32_t timerId, float seconds) {
    Frame* frame = IFrame::FrameFromId(frameId);
    FrameTimerCheckSeconds(seconds);
    void* storage = PoolAlloc(&s_nodePool, sizeof(CTimer::Node), "FrameTimerNode");
    CTimer::Node* node = new (storage) CTimer::Node{timerId, seconds, 0, {}, false};
    frame->timer.m_nodes.Link(node, LIST_LINK_AFTER, nullptr);
    ++frame->timer.m_count;
    s_active.Link(&frame->timer, LIST_LINK_AFTER, nullptr);
}

void FrameKillTimer(uint32_t frameId, uint32_t timerId) {
    CTimer* timer = &IFrame::FrameFromId(frameId)->timer;
    for (CTimer::Node* node = timer->m_nodes.Head(); node;) {
        CTimer::Node* next = timer->m_nodes.Next(node);
        if (!node->marker && node->timerId == timerId) FrameTimerFreeNode(timer, node);
        node = next;
    }
}
