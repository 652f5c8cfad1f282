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

// A child offset in whole units, rounded half away from zero ({2.5, -2.5} becomes {3, -3});
// what lies beyond 32 bits stops at their end, and a value that is no number is 0.
int32_t OffsetUnits(float v) {
    constexpr float OFFSET_LIMIT = 2147483520.0f;  // the largest float below 2^31
    if (std::isnan(v)) return 0;
    return (int32_t)std::lround(std::clamp(v, -OFFSET_LIMIT, OFFSET_LIMIT));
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
    int32_t x = OffsetUnits(offset->x), y = OffsetUnits(offset->y);
    int32_t* stored = frame->rect.m_childOffset;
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
    *out = FrameDesiredSize(FrameFromId(frameId), maxDims ? *maxDims : MathVec2{0.0f, 0.0f});
}

void FrameGetNaturalSize(MathVec2* out, uint32_t frameId) {
    *out = FrameDesiredSize(FrameFromId(frameId), {0.0f, 0.0f});
}

