// Frame geometry as the public interface reads it. Every frame has an outer rect (its
// whole area after the last layout pass), a client rect (the outer rect less the insets it
// answers FRAME_MSG_GET_INSETS with) and a clip rect (where its children are drawn and hit).
// The client space of a frame is measured from its client rect's bottom-left corner; its
// normalised space runs from -1 to +1 across the client rect. Rects change only in layout
// passes: a frame created since the last one reads zero rects. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct Frame;

// The anchor flag of a position placed by the frame's form binding: a new frame's position.
constexpr uint32_t FRAME_ANCHOR_FORM = 1;

// p1 of FRAME_MSG_HIT_TEST (outer rect) and FRAME_MSG_HIT_TEST_CLIENT (client rect): the
// point relative to the rect's bottom-left corner and the rect's size. A frame procedure
// may overwrite *result (1 hit, 0 miss); the client message follows only a result of 1.
struct FrameHitTestMsg {
    float x, y;
    float w, h;
    int32_t* result;
};

// Readers below refuse a frame id of 0 with a log line and zeroed outputs; an id of no
// live frame is fatal ("Validate(id)").
void FrameGetRect(MathRect* out, uint32_t frameId);  // the clip rect
// The insets {left, bottom, right, top} the frame answers now (zero when it does not).
void FrameGetInsets(MathRect* out, uint32_t frameId);
// frameId 0 is the root. offset: the outer rect's corner from the parent's client corner;
// size: the outer size; parentSize: the parent's client size, or the screen's for the
// root; anchorFlags: the position's anchors. Every output may be null.
void FrameGetPlacement(uint32_t frameId, MathVec2* offset, MathVec2* size, MathVec2* parentSize, uint32_t* anchorFlags);
// Between normalised and client space of the frame's client rect.
void FrameNdcToClient(MathVec2* out, uint32_t frameId, const MathVec2* point);
void FrameClientToNdc(MathVec2* out, uint32_t frameId, const MathVec2* point);
// From the client space of one frame to another's (0 = the root's). Mapping a frame to
// itself is refused with a log line and gives {0, 0}.
void FrameMapPoint(MathVec2* out, uint32_t srcFrameId, const MathVec2* point, uint32_t dstFrameId);

// --- Inside the frame system -----------------------------------------------------------------

// The clip a frame's parent imposes: the screen for the root, popups and overlays; else the
// parent's clip rect snapped outward to the pixel grid.
void FrameGetParentClip(MathRect* out, const Frame* frame);
// {outer.x0 - parent client x0, parent client y1 - outer.y1}: measured down from the
// parent's top; {0, 0} for the root.
void FrameGetTopLeftOffset(MathVec2* out, const Frame* frame);
// Whether the frame claims a point (frame units): outside the parent-imposed clip never,
// else the half-open outer-rect test, which the frame's hit-test messages may overturn.
int32_t FrameHitTestPoint(Frame* frame, const MathVec2* point);
// Whether the frame lies within sqrt(maxDistanceSquared) of the point; the distance to its
// outer rect goes to distanceSquared (when given) unless the parent-imposed clip is
// already too far. The frame's hit-test messages get the nearest point of the rect.
int32_t FrameHitTestNear(Frame* frame, const MathVec2* point, float maxDistanceSquared, float* distanceSquared);

// The transforms a frame's drawing starts from: the projection maps the frame's own clip
// (snapped outward) or its parent-imposed clip onto the target, and the view puts client
// space on the snapped client origin.
enum : uint32_t { FRAME_DRAW_OWN_CLIP = 0, FRAME_DRAW_PARENT_CLIP = 1 };
void FrameBeginDraw(const Frame* frame, uint32_t which);
