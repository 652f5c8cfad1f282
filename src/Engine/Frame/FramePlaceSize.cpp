// Sizes: default and maximum sizes, the child offset, the desired-size query and the
// requests that put a frame (or the parent that measured it) back in the layout queue.

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"

using namespace IFrame;

namespace {

// Measured against when a frame sets no bound.
constexpr float FRAME_UNBOUNDED = 100000.0f;

// Stores the low 16 bits of each value; true when that changed them.
bool StoreSize16(int16_t stored[2], uint32_t w, uint32_t h) {
    int16_t nw = (int16_t)(uint16_t)w, nh = (int16_t)(uint16_t)h;
    if (stored[0] == nw && stored[1] == nh) return false;
    stored[0] = nw;
    stored[1] = nh;
    return true;
}

void QueueChildren(Frame* frame) {
    List<CRelation>& children = frame->relation.m_childList;
    for (CRelation* r = children.Head(); r; r = children.Next(r))
        if (r->m_frame) FrameLayoutQueue(r->m_frame);
}

}  // namespace

namespace IFrame {

MathVec2 FrameDefSize(const Frame* frame) {
    const int16_t* def = frame->rect.m_defaultSize;
    if (def[0] && def[1]) return {(float)def[0], (float)def[1]};
    MathVec2 form;
    FrameFormGetDefaultSize(&form, frame);
    return {def[0] ? (float)def[0] : form.x, def[1] ? (float)def[1] : form.y};
}

MathVec2 FrameDesiredSize(Frame* frame, MathVec2 maxDims) {
    uint32_t id = frame->msg.m_id;
    MathVec2 def = FrameDefSize(frame);
    float maxW = maxDims.x <= 0.0f ? FRAME_UNBOUNDED : std::max(maxDims.x, def.x);
    float maxH = maxDims.y <= 0.0f ? FRAME_UNBOUNDED : std::max(maxDims.y, def.y);
    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, bottom, right, top
    FrameSendRecord(frame, FRAME_MSG_GET_INSETS, nullptr, insets);
    if (FrameFromIdOrNull(id) != frame) return {0.0f, 0.0f};
    MathVec2 avail = {std::max(maxW - insets[0] - insets[2], 0.0f), std::max(maxH - insets[1] - insets[3], 0.0f)};
    MathVec2 result = {0.0f, 0.0f};
    FrameMeasureMsg msg = {avail.x, avail.y, &result};
    FrameSendRecord(frame, FRAME_MSG_MEASURE, &msg, nullptr);
    if (FrameFromIdOrNull(id) != frame) return {0.0f, 0.0f};
    if (result.x == 0.0f || result.y == 0.0f) {
        MathVec2 design;
        FrameFormGetDesignSize(&design, frame);
        if (result.x == 0.0f) result.x = std::min(avail.x, design.x);
        if (result.y == 0.0f) result.y = std::min(avail.y, design.y);
        if (result.x == 0.0f || result.y == 0.0f) {
            MathVec2 content = FrameLayoutContentSize(frame, avail);
            if (FrameFromIdOrNull(id) != frame) return {0.0f, 0.0f};
            if (result.x == 0.0f) result.x = content.x;
            if (result.y == 0.0f) result.y = content.y;
        }
    }
    return {insets[0] + insets[2] + result.x, insets[1] + insets[3] + result.y};
}

void FrameNotifyParentOfSize(Frame* frame) {
    Frame* parent = FrameGetParentRecord(frame);
    // A parent on its way out has no layout left to redo.
    if (!parent || parent->state.Test(FRAME_STATE_DESTROYING)) return;
    if (frame->style & FRAME_STYLE_MEASURED_REQUEST) FrameRequestLayout(parent->msg.m_id);
    if (!FrameFromIdOrNull(parent->msg.m_id)) return;
    if (frame->style & FRAME_STYLE_MEASURED_NOTIFY) {
        FrameSetState(parent, FRAME_STATE_SIZE_NOTIFY, 0, 0);
        FrameLayoutQueue(parent);
    }
}

}  // namespace IFrame

void FrameSetDefSize(uint32_t frameId, uint32_t w, uint32_t h) {
    Frame* frame = FrameFromId(frameId);
    if (StoreSize16(frame->rect.m_defaultSize, w, h)) FrameLayoutQueue(frame);
}

void FrameSetMaxSize(uint32_t frameId, uint32_t w, uint32_t h) {
    Frame* frame = FrameFromId(frameId);
    if (StoreSize16(frame->rect.m_maxSize, w, h)) FrameLayoutQueue(frame);
}

void FrameGetDefSize(MathVec2* out, uint32_t frameId) { *out = FrameDefSize(FrameFromId(frameId)); }

void FrameSetChildOffset(uint32_t frameId, const MathVec2* offset) {
    Frame* frame = FrameFromId(frameId);
    // std::round takes halves away from zero: {2.5, -2.5} becomes {3, -3}.
    int16_t x = (int16_t)std::lround(offset->x), y = (int16_t)std::lround(offset->y);
    int16_t* stored = frame->rect.m_childOffset;
    bool wasSet = frame->state.Test(FRAME_STATE_CHILD_OFFSET);
    if (wasSet && stored[0] == x && stored[1] == y) return;
    stored[0] = x;
    stored[1] = y;
    if (!wasSet) {
        // From now on the frame clips its children to its own client rect.
        FrameSetState(frame, FRAME_STATE_CHILD_OFFSET, 0, 0);
        FrameLayoutQueue(frame);
    }
    QueueChildren(frame);
}

void FrameGetDesiredSize(MathVec2* out, uint32_t frameId, const MathVec2* maxDims) {
    *out = FrameDesiredSize(FrameFromId(frameId), *maxDims);
}

void FrameGetNaturalSize(MathVec2* out, uint32_t frameId) {
    *out = FrameDesiredSize(FrameFromId(frameId), {0.0f, 0.0f});
}

void FrameRequestLayout(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    FrameNotifyParentOfSize(frame);
    if (FrameFromIdOrNull(frameId) != frame) return;
    IFrame::FrameNotify(frame, FRAME_NOTIFY_LAYOUT_REQUEST, nullptr, nullptr);
    if (FrameFromIdOrNull(frameId) != frame) return;
    // A frame whose size comes from measuring is measured again.
    MathVec2 parent = {0.0f, 0.0f};
    if (const Frame* p = FrameGetParentRecord(frame)) parent = {p->rect.m_client.x1 - p->rect.m_client.x0,
                                                                p->rect.m_client.y1 - p->rect.m_client.y0};
    MathRect pos = FramePositionRect(frame, parent.x, parent.y);
    MathVec2 form;
    FrFormControlSize(&form, frame, {0.0f, 0.0f});
    if ((pos.x1 - pos.x0 == 0.0f && form.x == 0.0f) || (pos.y1 - pos.y0 == 0.0f && form.y == 0.0f))
        FrameLayoutQueue(frame);
}

void FrameInvalidateLayout(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    FrameSetState(frame, FRAME_STATE_SIZE_NOTIFY, 0, 0);
    FrameLayoutQueue(frame);
}
