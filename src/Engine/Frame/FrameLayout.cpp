// The layout queue and pass: each queued frame gets its outer rect from its position, its
// client and clip rects from that, and its layout items run.

#include "Engine/Frame/FrameLayout.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayoutSolver.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"

using namespace IFrame;

namespace {

// Content events of a placed frame.
enum : uint32_t {
    CONTENT_CLIENT_SIZED = 0,
    CONTENT_CLIENT_MOVED = 1,
    CONTENT_OUTER_SIZED = 2,
    CONTENT_OUTER_SAME_SIZE = 3,
};

// How often one pass lays out a frame before the rest of its requests wait for the next
// pass. A parent is laid out again for each round of its measured children's requests, so
// real trees stay well below; a frame that asks again from every pass of its own would
// otherwise keep the pass from ending.
constexpr uint32_t FRAME_LAYOUT_MAX_VISITS = 32;

// Rects closer than this are the same: float noise must not requeue a subtree.
constexpr float FRAME_LAYOUT_NEAR = 0.1f;

List<CRect> s_deferred(LINK_OFFSET(CRect, m_queueLink));  // for the next pass
uint32_t s_passSerial;

bool Alive(uint32_t id, const Frame* frame) { return FrameFromIdOrNull(id) == frame; }

bool Near(float a, float b) { return std::fabs(a - b) < FRAME_LAYOUT_NEAR; }
bool NearRect(const MathRect& a, const MathRect& b) {
    return Near(a.x0, b.x0) && Near(a.y0, b.y0) && Near(a.x1, b.x1) && Near(a.y1, b.y1);
}
bool NearSize(const MathRect& a, const MathRect& b) {
    return Near(a.x1 - a.x0, b.x1 - b.x0) && Near(a.y1 - a.y0, b.y1 - b.y0);
}

MathVec2 Screen() {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    return screen;
}

void QueueChildren(Frame* frame) {
    List<CRelation>& children = frame->relation.m_childList;
    for (CRelation* r = children.Head(); r; r = children.Next(r))
        if (r->m_frame) FrameLayoutQueue(r->m_frame);
}

// The size a form control is measured against, in whole units.
MathVec2 FormReference(const Frame* frame, float parentW, float parentH) {
    if (FrameFormIsScreenRelative(frame)) {
        MathVec2 s = Screen();
        return {std::round(s.x), std::round(s.y)};
    }
    return {(float)(uint32_t)std::max(parentW, 0.0f), (float)(uint32_t)std::max(parentH, 0.0f)};
}

MathRect ComputeOuterRect(Frame* frame) {
    MathVec2 screen = Screen();
    const Frame* parent = FrameGetParentRecord(frame);
    if (!parent) return {0.0f, 0.0f, screen.x, screen.y};
    const MathRect P = parent->rect.m_client;
    const float Wp = P.x1 - P.x0, Hp = P.y1 - P.y0;
    if (frame->style & FRAME_STYLE_FILL) return P;
    uint32_t id = frame->msg.m_id;
    const MathRect rel = FramePositionRect(frame, Wp, Hp);
    float w = rel.x1 - rel.x0, h = rel.y1 - rel.y0;
    const MathVec2 reference = FormReference(frame, Wp, Hp);
    if (w == 0.0f || h == 0.0f) {
        MathVec2 form;
        FrFormControlSize(&form, frame, reference);
        if (w == 0.0f) w = form.x;
        if (h == 0.0f) h = form.y;
    }
    if (w == 0.0f || h == 0.0f) {
        MathVec2 desired = FrameDesiredSize(frame, {w != 0.0f ? w : screen.x, h != 0.0f ? h : screen.y});
        if (!Alive(id, frame)) return {0.0f, 0.0f, 0.0f, 0.0f};
        if (w == 0.0f) w = desired.x;
        if (h == 0.0f) h = desired.y;
    }
    MathVec2 def = FrameDefSize(frame);
    w = std::max(def.x, w);
    h = std::max(def.y, h);

    const uint32_t anchors = frame->rect.m_position.flags;
    MathVec2 off = {0.0f, 0.0f};
    if (!(anchors & FRAME_ANCHOR_FORM)) {
        off = {rel.x0, rel.y0};
        // Anchored to the top with no height of its own: it hangs down from the anchor.
        if ((anchors & FRAME_ANCHOR_TOP) && rel.y1 - rel.y0 == 0.0f) off.y = rel.y0 - h;
    } else if (frame->form.m_ctlSpec >= 0) {
        // Forms measure from the top; std::round takes halves away from zero.
        MathVec2 parentPos = {std::round(P.x0), std::round(screen.y - P.y1)};
        MathVec2 formPos;
        FrFormControlPos(&formPos, frame, parentPos, reference, {std::trunc(w), std::trunc(h)});
        off = {formPos.x, Hp - formPos.y - h};
    }
    float x0, y0;
    if ((frame->style & (FRAME_STYLE_MODAL | FRAME_STYLE_POPUP)) == (FRAME_STYLE_MODAL | FRAME_STYLE_POPUP)) {
        // A modal popup sits in the middle of the screen.
        x0 = screen.x / 2.0f - w / 2.0f;
        y0 = screen.y / 2.0f - h / 2.0f;
    } else {
        const int32_t* childOffset = parent->rect.m_childOffset;
        x0 = P.x0 + (float)childOffset[0] + off.x;
        y0 = P.y0 + (float)childOffset[1] + off.y;
    }
    return {x0, y0, x0 + w, y0 + h};
}

MathRect ClipRule(const Frame* frame, const MathRect& client) {
    const Frame* parent = FrameGetParentRecord((Frame*)frame);
    bool clips = (frame->style & FRAME_STYLE_RENDER_3D) || frame->state.Test(FRAME_STATE_CHILD_OFFSET);
    MathRect clip;
    if (parent && clips) {
        const MathRect& pc = parent->rect.m_clip;
        clip = {std::max(client.x0, pc.x0), std::max(client.y0, pc.y0), std::min(client.x1, pc.x1),
                std::min(client.y1, pc.y1)};
    } else if (!parent || (frame->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))) {
        MathVec2 s = Screen();
        clip = {0.0f, 0.0f, s.x, s.y};
    } else {
        clip = parent->rect.m_clip;
    }
    clip.x0 = std::min(clip.x0, clip.x1);
    clip.y0 = std::min(clip.y0, clip.y1);
    return clip;
}

// Stores the rects that follow from outer and tells whom it concerns. False when the frame
// died in one of its messages.
bool ApplyRect(Frame* frame, MathRect outer) {
    ASSERT_TEXT(MathRectIsValid(&outer), "MathRectIsValid(rect)");
    uint32_t id = frame->msg.m_id;
    CRect& rect = frame->rect;
    MathVec2 screen = Screen();
    if (frame->style & FRAME_STYLE_POPUP) {
        // Popups are pushed back onto the screen, then cut to it.
        if (outer.x0 < 0.0f) {
            outer.x1 -= outer.x0;
            outer.x0 = 0.0f;
        } else if (outer.x1 > screen.x) {
            outer.x0 -= outer.x1 - screen.x;
            outer.x1 = screen.x;
        }
        if (outer.y0 < 0.0f) {
            outer.y1 -= outer.y0;
            outer.y0 = 0.0f;
        } else if (outer.y1 > screen.y) {
            outer.y0 -= outer.y1 - screen.y;
            outer.y1 = screen.y;
        }
        outer = {std::max(outer.x0, 0.0f), std::max(outer.y0, 0.0f), std::min(outer.x1, screen.x),
                 std::min(outer.y1, screen.y)};
    }
    bool outerSame = NearRect(outer, rect.m_outer);
    bool sizeSame = outerSame || NearSize(outer, rect.m_outer);
    if (!outerSame) rect.m_outer = outer;

    MathRect parentClip;
    FrameGetParentClip(&parentClip, frame);
    bool clipped = std::max(outer.x0, parentClip.x0) >= std::min(outer.x1, parentClip.x1) ||
                   std::max(outer.y0, parentClip.y0) >= std::min(outer.y1, parentClip.y1);
    if (clipped != frame->state.Test(FRAME_STATE_CLIPPED)) {
        if (clipped) FrameSetState(frame, FRAME_STATE_CLIPPED, 0, 0);
        else FrameSetState(frame, 0, FRAME_STATE_CLIPPED, 0);
    }

    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, bottom, right, top
    FrameSendRecord(frame, FRAME_MSG_GET_INSETS, nullptr, insets);
    if (!Alive(id, frame)) return false;
    MathRect client = {outer.x0 + insets[0], outer.y0 + insets[1], outer.x1 - insets[2], outer.y1 - insets[3]};
    client.x0 = std::min(client.x0, client.x1);
    client.y0 = std::min(client.y0, client.y1);
    bool clientSame = NearRect(client, rect.m_client);
    bool clientSizeChanged = false;
    if (!clientSame) {
        clientSizeChanged = !NearSize(client, rect.m_client);
        rect.m_client = client;
    }
    MathRect clip = ClipRule(frame, client);
    bool clipSame = NearRect(clip, rect.m_clip);
    if (!clipSame) rect.m_clip = clip;

    FrameContentOnLayout(frame, sizeSame ? CONTENT_OUTER_SAME_SIZE : CONTENT_OUTER_SIZED, 0);
    if (clientSizeChanged) FrameContentOnLayout(frame, CONTENT_CLIENT_SIZED, 0);
    else if (!clientSame || !clipSame) FrameContentOnLayout(frame, CONTENT_CLIENT_MOVED, 0);
    if (!clientSame || !clipSame) QueueChildren(frame);

    if (clientSizeChanged || frame->state.Test(FRAME_STATE_SIZE_NOTIFY)) {
        FrameSetState(frame, 0, FRAME_STATE_SIZE_NOTIFY, 0);
        FrameSizedMsg sized = {client.x1 - client.x0, client.y1 - client.y0,
                               {outer.x0 - client.x0, outer.y0 - client.y0, outer.x1 - client.x0,
                                outer.y1 - client.y0}};
        FrameSendRecord(frame, FRAME_MSG_SIZED, &sized, nullptr);
        if (!Alive(id, frame)) return false;
    }
    const Frame* parent = FrameGetParentRecord(frame);
    if (parent && (!outerSame || !frame->state.Test(FRAME_STATE_LAID_OUT))) {
        const MathRect& pc = parent->rect.m_client;
        FramePlacedMsg placed = {outer.x0 - pc.x0, outer.y0 - pc.y0, outer.x1 - outer.x0,
                                 outer.y1 - outer.y0, pc.x1 - pc.x0, pc.y1 - pc.y0};
        FrameSendRecord(frame, FRAME_MSG_PLACED, &placed, nullptr);
        if (!Alive(id, frame)) return false;
    }
    return true;
}

// Counts this pass's visits of the frame; false once it has had its share.
bool TakeVisit(CRect& rect) {
    if (rect.m_layoutPass != s_passSerial) {
        rect.m_layoutPass = s_passSerial;
        rect.m_layoutVisits = 0;
    }
    return ++rect.m_layoutVisits <= FRAME_LAYOUT_MAX_VISITS;
}

// Queued for this pass: linked, and not put off to the next pass for its visits. At the
// start of a pass every linked frame is in the pass's queue; one whose visits ran out moves
// to the deferred list.
bool WaitsInPass(const CRect& rect) {
    if (!rect.m_queueLink.IsLinked()) return false;
    return rect.m_layoutPass != s_passSerial || rect.m_layoutVisits <= FRAME_LAYOUT_MAX_VISITS;
}

void InvalidateSubtree(Frame* frame) {
    FrameSetState(frame, 0, FRAME_STATE_LAID_OUT, 0);
    CRect& rect = frame->rect;
    rect.m_client = rect.m_clip = rect.m_outer = {0.0f, 0.0f, 0.0f, 0.0f};
    FrameLayoutQueue(frame);
    List<CRelation>& children = frame->relation.m_childList;
    for (CRelation* r = children.Head(); r; r = children.Next(r))
        if (r->m_frame) InvalidateSubtree(r->m_frame);
}

}  // namespace

void FrameLayoutRun() {
    List<CRect>& s_layoutQueue = FrameLayoutQueueList();
    ++s_passSerial;
    while (CRect* rect = s_deferred.Head()) s_layoutQueue.Link(rect, LIST_LINK_BEFORE, nullptr);
    while (CRect* rect = s_layoutQueue.Head()) {
        rect->m_queueLink.Unlink();
        Frame* frame = FRAME_OF_PART(rect, rect);
        // A child waits until its parent's first pass queues it again.
        const Frame* parent = FrameGetParentRecord(frame);
        if (parent && !parent->state.Test(FRAME_STATE_LAID_OUT)) continue;
        // A child whose parent still waits in this pass goes in behind it: the parent's
        // layout may move or size it again, and a row laid out before its list is placed
        // would lay out its whole subtree twice.
        if (parent && WaitsInPass(parent->rect)) {
            s_layoutQueue.Link(rect, LIST_LINK_AFTER, const_cast<CRect*>(&parent->rect));
            continue;
        }
        if (!TakeVisit(*rect)) {
            s_deferred.Link(rect, LIST_LINK_BEFORE, nullptr);
            LogMsgA(LOG_PERF, "Frame: Cyclical layout invalidation detected (frame:%u)", frame->msg.m_id);
            continue;
        }
        uint32_t id = frame->msg.m_id;
        MathRect outer = ComputeOuterRect(frame);
        if (!Alive(id, frame)) continue;
        if (!ApplyRect(frame, outer)) continue;
        const MathRect& client = frame->rect.m_client;
        if (!FrameLayoutSolve(frame, client.x1 - client.x0, client.y1 - client.y0)) continue;
        if (!frame->state.Test(FRAME_STATE_LAID_OUT)) FrameSetState(frame, FRAME_STATE_LAID_OUT, 0, 0);
    }
}

void FrameInvalidateTree() { InvalidateSubtree(FrameGetRoot()); }
