// Positions: the anchor conversions between a rect in the parent's client space and the
// FramePosition that keeps it as the parent changes size.

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"

using namespace IFrame;

namespace {

// A frame without a parent is measured against the screen. Otherwise the size comes from the
// parent's current client rect, which a layout still queued for the parent has not updated yet.
MathVec2 ParentClientSize(const Frame* frame) {
    const Frame* parent = FrameGetParentRecord((Frame*)frame);
    if (!parent) {
        MathVec2 screen;
        FrameGetScreenSize(&screen);
        return screen;
    }
    const MathRect& c = parent->rect.m_client;
    return {c.x1 - c.x0, c.y1 - c.y0};
}

// One axis of the size change: lowFlag anchors the low edge (left, bottom), highFlag the
// high one; lo and hi are the matching distances.
void ResizeAxis(uint32_t flags, uint32_t lowFlag, uint32_t highFlag, float* lo, float* hi, float size) {
    // Only negative sizes are replaced; 0 stays 0.
    if (size < 0.0f) size = 1.0f;
    bool low = (flags & lowFlag) != 0, high = (flags & highFlag) != 0;
    if (low && high) return;  // stretched: the size follows the parent
    // With one anchor both distances run from the same parent edge, so the size is their
    // difference: lo 20 and size 50 give hi 70. From the high edge lo is the larger of the two.
    if (low) {
        *hi = *lo + size;
    } else if (high) {
        *lo = *hi + size;
    } else {
        // Keeps the centre in place: lo 30 and hi 50 are a size of 80 centred at +10, and a new
        // size of 100 gives lo 40 and hi 60, still centred at +10.
        float c = (*hi - *lo) / 2.0f;  // the centre's offset from the parent's centre
        *lo = size / 2.0f - c;
        *hi = size / 2.0f + c;
    }
}

// One axis of FrameSetRectAnchored: the distances that reproduce [v, v + size] in a parent
// of extent `extent`.
void AnchorAxis(uint32_t flags, uint32_t lowFlag, uint32_t highFlag, float v, float size, float extent, float* lo,
                float* hi) {
    // For v 20, size 50 and extent 200 the pair lo, hi becomes 20, 130 when stretched, 20, 70 from
    // the low edge, 180, 130 from the high edge and 80, -30 when centred.
    bool low = (flags & lowFlag) != 0, high = (flags & highFlag) != 0;
    if (low && high) {
        *lo = v;
        *hi = extent - v - size;
    } else if (low) {
        *lo = v;
        *hi = v + size;
    } else if (high) {
        *lo = extent - v;
        *hi = extent - v - size;
    } else {
        *lo = extent / 2.0f - v;
        *hi = v + size - extent / 2.0f;
    }
}

// One axis of the position rect: the edges {e0, e1} for distances lo, hi.
void EdgesAxis(uint32_t flags, uint32_t lowFlag, uint32_t highFlag, float lo, float hi, float extent, float* e0,
               float* e1) {
    // The inverse of AnchorAxis, so the two must change together. A stretched axis shrinks to
    // nothing rather than crossing over: lo 20 and hi 130 in an extent of 100 give both edges at
    // 20.
    bool low = (flags & lowFlag) != 0, high = (flags & highFlag) != 0;
    if (low && high) {
        *e0 = lo;
        *e1 = std::max(lo, extent - hi);
    } else if (low) {
        *e0 = lo;
        *e1 = hi;
    } else if (high) {
        *e0 = extent - lo;
        *e1 = extent - hi;
    } else {
        *e0 = extent / 2.0f - lo;
        *e1 = extent / 2.0f + hi;
    }
}

}  // namespace

namespace IFrame {

// Computes the rect from the stored distances without changing the frame. A frame without a parent
// fills the screen, whatever its position and the sizes passed in.
MathRect FramePositionRect(const Frame* frame, float parentW, float parentH) {
    if (!FrameGetParentRecord((Frame*)frame)) {
        MathVec2 screen;
        FrameGetScreenSize(&screen);
        return {0.0f, 0.0f, screen.x, screen.y};
    }
    const FramePosition& p = frame->rect.m_position;
    float x0, x1, y0, y1;
    EdgesAxis(p.flags, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT, p.left, p.right, parentW, &x0, &x1);
    EdgesAxis(p.flags, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP, p.bottom, p.top, parentH, &y0, &y1);
    // Distances that cross, such as left 50 and right 30 anchored left, collapse onto the high
    // edge (30 to 30), so width and height are never negative.
    return {std::min(x0, x1), std::min(y0, y1), x1, y1};
}

// pos runs right and down from the parent's top-left corner to the frame's own. With pos.y 10 and
// height 50, bottom is 60 and top is 10; in a parent 200 high that gives the edges 140 and 190.
void FrameSetTopDownPos(Frame* frame, const MathVec2* pos) {
    MathVec2 parent = ParentClientSize(frame);
    // The size has to be read before the position is overwritten, since it follows from the old
    // anchors and distances.
    MathRect r = FramePositionRect(frame, parent.x, parent.y);
    float w = r.x1 - r.x0, h = r.y1 - r.y0;
    FramePosition& p = frame->rect.m_position;
    uint32_t flags = FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP | (p.flags & FRAME_ANCHOR_KEEP_20);
    p = {flags, pos->x, pos->y + h, pos->x + w, pos->y};
    FrameLayoutQueue(frame);
}

}  // namespace IFrame

void FrameSetRectAnchored(uint32_t frameId, const MathVec2* offset, const MathVec2* size, uint32_t anchorFlags) {
    Frame* frame = FrameFromId(frameId);
    // Returns before anything is stored or queued.
    if (!FrameGetParentRecord(frame)) return;
    MathVec2 parent = ParentClientSize(frame);
    FramePosition& p = frame->rect.m_position;
    // Replaces all the flags, including FRAME_ANCHOR_KEEP_20 unless the caller passes it.
    p.flags = anchorFlags;
    AnchorAxis(anchorFlags, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT, offset->x, size->x, parent.x, &p.left, &p.right);
    AnchorAxis(anchorFlags, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP, offset->y, size->y, parent.y, &p.bottom, &p.top);
    FrameLayoutQueue(frame);
}

void FrameSetRect(uint32_t frameId, const MathVec2* offset, const MathVec2* size) {
    FrameSetRectAnchored(frameId, offset, size, FRAME_ANCHOR_LEFT_BOTTOM);
}

void FrameSetPos(uint32_t frameId, const MathVec2* pos) {
    Frame* frame = FrameFromId(frameId);
    MathVec2 parent = ParentClientSize(frame);
    MathRect r = FramePositionRect(frame, parent.x, parent.y);
    // Stretching ends here: the size the frame has in the parent now becomes fixed. Left 20 and
    // right 130 in a parent 200 wide are 50 wide, so moving to x 5 stores 5 and 55.
    frame->rect.m_position = {FRAME_ANCHOR_LEFT_BOTTOM, pos->x, pos->y, pos->x + (r.x1 - r.x0), pos->y + (r.y1 - r.y0)};
    FrameLayoutQueue(frame);
}

void FrameSetSize(uint32_t frameId, const MathVec2* size) {
    Frame* frame = FrameFromId(frameId);
    FramePosition& p = frame->rect.m_position;
    // Each axis goes by its own anchors, so a frame stretched only horizontally still takes the
    // new height.
    ResizeAxis(p.flags, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT, &p.left, &p.right, size->x);
    ResizeAxis(p.flags, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP, &p.bottom, &p.top, size->y);
    FrameLayoutQueue(frame);
}

void FrameSetWidth(uint32_t frameId, float width) {
    Frame* frame = FrameFromId(frameId);
    FramePosition& p = frame->rect.m_position;
    ResizeAxis(p.flags, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT, &p.left, &p.right, width);
    FrameLayoutQueue(frame);
}

void FrameSetHeight(uint32_t frameId, float height) {
    Frame* frame = FrameFromId(frameId);
    FramePosition& p = frame->rect.m_position;
    ResizeAxis(p.flags, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP, &p.bottom, &p.top, height);
    FrameLayoutQueue(frame);
}

void FrameGetPosition(uint32_t frameId, FramePosition* position) {
    const Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(position, "position");
    *position = frame->rect.m_position;
}

void FrameSetPosition(uint32_t frameId, const FramePosition* position) {
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(position, "position");
    // Stored as given, crossed distances included; FramePositionRect sorts those out when it
    // computes the rect.
    frame->rect.m_position = *position;
    FrameLayoutQueue(frame);
}
