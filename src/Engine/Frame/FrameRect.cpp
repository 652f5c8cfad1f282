/*
 * Answers geometry and hit-test questions from the outer, client and clip rects held in each
 * frame's record, which this code reads but does not write. Construction queues a frame for
 * layout, and teardown takes it off the queue. The public readers zero their output or take id 0
 * as the root, then convert between rects by adding and subtracting corners. Both hit tests start
 * from the clip the parent imposes, form a first verdict from the outer rect and let the frame's
 * own messages change it.
 */
#include "Engine/Frame/FrameRect.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameInternal.h"

using namespace IFrame;

namespace {

// A reader called without a frame: ids reach these from windows' own bookkeeping, so a
// stale 0 is refused rather than ending the process.
bool Refuse(uint32_t frameId, const char* what) {
    if (frameId) return false;
    LogMsgA(LOG_ERROR, "%s: no frame id", what);
    return true;
}

MathVec2 SizeOf(const MathRect& r) { return {r.x1 - r.x0, r.y1 - r.y0}; }

// Half-open, so of two rects sharing an edge only one holds a point on it: x = 20 is outside
// 10..20 but inside 20..30.
bool Inside(const MathRect& r, const MathVec2& p) { return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1; }

// Unlike Inside, this can return a point on the upper edges.
MathVec2 Clamp(const MathRect& r, const MathVec2& p) {
    return {std::fmin(std::fmax(p.x, r.x0), r.x1), std::fmin(std::fmax(p.y, r.y0), r.y1)};
}

// The outer-rect message, then the client one when the result is still exactly 1.
int32_t SendHitTests(Frame* frame, const MathVec2& p, int32_t result) {
    // The id is copied first because a message handler may destroy the frame, after which its
    // record must not be read.
    uint32_t id = frame->msg.m_id;
    const CRect& rect = frame->rect;
    MathVec2 outer = SizeOf(rect.m_outer);
    // The handler writes its verdict through the pointer to result, so both messages work on the
    // same value.
    FrameHitTestMsg msg = {p.x - rect.m_outer.x0, p.y - rect.m_outer.y0, outer.x, outer.y, &result};
    FrameSendRecord(frame, FRAME_MSG_HIT_TEST, &msg, nullptr);
    // The validity check also guards rect, which refers into the frame's record and is read again
    // below.
    if (result != 1 || !FrameIsValid(id)) return result;
    MathVec2 client = SizeOf(rect.m_client);
    msg = {p.x - rect.m_client.x0, p.y - rect.m_client.y0, client.x, client.y, &result};
    FrameSendRecord(frame, FRAME_MSG_HIT_TEST_CLIENT, &msg, nullptr);
    return result;
}

void ScreenRect(MathRect* out) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    *out = {0.0f, 0.0f, screen.x, screen.y};
}

}  // namespace

namespace IFrame {

void FrameRectConstruct(Frame* frame) { FrameLayoutQueue(frame); }

// A parent that sized itself by measuring this frame measures again when it comes or goes.
void FrameRectInit(Frame* frame) { FrameNotifyParentOfSize(frame); }

void FrameRectTeardown(Frame* frame) {
    FrameNotifyParentOfSize(frame);
    // The layout queue must not keep a link into a record that is going away.
    frame->rect.m_queueLink.Unlink();
}

}  // namespace IFrame

void FrameGetRect(MathRect* out, uint32_t frameId) {
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
    if (Refuse(frameId, "FrameGetRect")) return;
    *out = FrameFromId(frameId)->rect.m_clip;
}

void FrameGetInsets(MathRect* out, uint32_t frameId) {
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
    if (Refuse(frameId, "FrameGetInsets")) return;
    // Zeroed beforehand, so a frame that leaves the message unanswered reports no insets.
    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    FrameSendRecord(FrameFromId(frameId), FRAME_MSG_GET_INSETS, nullptr, insets);
    *out = {insets[0], insets[1], insets[2], insets[3]};
}

void FrameGetPlacement(uint32_t frameId, MathVec2* offset, MathVec2* size, MathVec2* parentSize,
                       uint32_t* anchorFlags) {
    const Frame* frame = frameId ? FrameFromId(frameId) : FrameGetRoot();
    const CRect& rect = frame->rect;
    const Frame* parent = FrameGetParentRecord((Frame*)frame);
    MathVec2 parentOrigin = {0.0f, 0.0f};
    MathVec2 parentDims;
    if (parent) {
        parentOrigin = {parent->rect.m_client.x0, parent->rect.m_client.y0};
        parentDims = SizeOf(parent->rect.m_client);
    } else {
        // The root is measured against the screen, with the origin left at {0, 0}.
        FrameGetScreenSize(&parentDims);
    }
    if (offset) *offset = {rect.m_outer.x0 - parentOrigin.x, rect.m_outer.y0 - parentOrigin.y};
    if (size) *size = SizeOf(rect.m_outer);
    if (parentSize) *parentSize = parentDims;
    if (anchorFlags) *anchorFlags = rect.m_position.flags;
}

void FrameNdcToClient(MathVec2* out, uint32_t frameId, const MathVec2* point) {
    *out = {0.0f, 0.0f};
    if (Refuse(frameId, "FrameNdcToClient")) return;
    // With a client width of 200, x = 0.5 gives 1.5 * 0.5 * 200 = 150.
    MathVec2 client = SizeOf(FrameFromId(frameId)->rect.m_client);
    *out = {(point->x + 1.0f) * 0.5f * client.x, (point->y + 1.0f) * 0.5f * client.y};
}

void FrameClientToNdc(MathVec2* out, uint32_t frameId, const MathVec2* point) {
    *out = {0.0f, 0.0f};
    if (Refuse(frameId, "FrameClientToNdc")) return;
    // The client size is the divisor, so it must not be zero on either axis. With a width of 200,
    // x = 150 gives 150 / 200 * 2 - 1 = 0.5.
    MathVec2 client = SizeOf(FrameFromId(frameId)->rect.m_client);
    *out = {point->x / client.x * 2.0f - 1.0f, point->y / client.y * 2.0f - 1.0f};
}

void FrameMapPoint(MathVec2* out, uint32_t srcFrameId, const MathVec2* point, uint32_t dstFrameId) {
    *out = {0.0f, 0.0f};
    if (srcFrameId == dstFrameId) {
        LogMsgA(LOG_ERROR, "FrameMapPoint: srcFrameId != dstFrameId (%u)", srcFrameId);
        return;
    }
    // Adding the source's client corner and subtracting the destination's converts the point: x =
    // 10 with corners at 100 and 40 gives 70.
    const Frame* src = srcFrameId ? FrameFromId(srcFrameId) : FrameGetRoot();
    const Frame* dst = dstFrameId ? FrameFromId(dstFrameId) : FrameGetRoot();
    *out = {point->x + src->rect.m_client.x0 - dst->rect.m_client.x0,
            point->y + src->rect.m_client.y0 - dst->rect.m_client.y0};
}

void FrameGetParentClip(MathRect* out, const Frame* frame) {
    const Frame* parent = FrameGetParentRecord((Frame*)frame);
    if (!parent || (frame->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))) {
        ScreenRect(out);
        return;
    }
    FrameSnapRectOutward(out, &parent->rect.m_clip);
}

void FrameGetTopLeftOffset(MathVec2* out, const Frame* frame) {
    const Frame* parent = FrameGetParentRecord((Frame*)frame);
    if (!parent) {
        *out = {0.0f, 0.0f};
        return;
    }
    // Rects grow upward, so the distance down is taken between the y1 edges: a client top of 600
    // and an outer top of 580 give 20.
    const MathRect& outer = frame->rect.m_outer;
    const MathRect& client = parent->rect.m_client;
    *out = {outer.x0 - client.x0, client.y1 - outer.y1};
}

int32_t FrameHitTestPoint(Frame* frame, const MathVec2* point) {
    MathRect clip;
    FrameGetParentClip(&clip, frame);
    if (!Inside(clip, *point)) return 0;
    // The messages go out even when the outer test fails, so a frame can claim points beyond its
    // rect but within the clip.
    return SendHitTests(frame, *point, Inside(frame->rect.m_outer, *point) ? 1 : 0);
}

int32_t FrameHitTestNear(Frame* frame, const MathVec2* point, float maxDistanceSquared, float* distanceSquared) {
    MathRect clip;
    FrameGetParentClip(&clip, frame);
    MathVec2 q = Clamp(clip, *point);
    float dx = q.x - point->x, dy = q.y - point->y;
    // Leaves before distanceSquared is written, so the caller's value stays as it was.
    if (maxDistanceSquared < dx * dx + dy * dy) return 0;
    q = Clamp(frame->rect.m_outer, *point);
    dx = q.x - point->x;
    dy = q.y - point->y;
    // For a rect spanning x 10..20 and a point at x = 23 level with it, q.x is 20 and d is 9; a
    // limit of exactly 9 still counts as a hit.
    float d = dx * dx + dy * dy;
    if (distanceSquared) *distanceSquared = d;
    return SendHitTests(frame, q, maxDistanceSquared >= d ? 1 : 0);
}
