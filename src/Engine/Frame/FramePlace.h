// Placement: how a frame asks to be placed inside its parent's client rect. A frame keeps
// no absolute position, only a FramePosition (anchors and four distances) that the layout
// pass turns into rects whenever the parent changes; sizes, default and maximum sizes and
// the child offset sit beside it. Every setter only records the wish and queues the frame:
// its rects change at the next layout pass. Frame ids: 0 is fatal ("frameId"), an id of no
// live frame is fatal ("Validate(id)"). Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameRect.h"

struct FrameMarginsParams;

// --- Positions ---------------------------------------------------------------------------

// offset and size are measured from the parent's client bottom-left corner as it is now;
// the anchors decide which distances survive a later change of the parent's size. The
// root is never moved (nothing happens).
void FrameSetRectAnchored(uint32_t frameId, const MathVec2* offset, const MathVec2* size, uint32_t anchorFlags);
void FrameSetRect(uint32_t frameId, const MathVec2* offset, const MathVec2* size);  // anchors left, bottom
// Moves the frame to pos (anchored left and bottom), keeping the size of its position rect.
void FrameSetPos(uint32_t frameId, const MathVec2* pos);
// Change the size but keep the anchoring; a negative width or height counts as 1. A frame
// stretched between two edges keeps following them on that axis.
void FrameSetSize(uint32_t frameId, const MathVec2* size);
void FrameSetWidth(uint32_t frameId, float width);
void FrameSetHeight(uint32_t frameId, float height);
// Copy the anchors and distances out or in (position must not be null: fatal "position").
void FrameGetPosition(uint32_t frameId, FramePosition* position);
void FrameSetPosition(uint32_t frameId, const FramePosition* position);

// --- Sizes -------------------------------------------------------------------------------

// The default size is the least size the layout gives the frame; the maximum size bounds
// the user's resizing from a title bar. Both keep the low 16 bits of each value (0 = unset)
// and queue the frame only when the value changes.
void FrameSetDefSize(uint32_t frameId, uint32_t w, uint32_t h);
void FrameSetMaxSize(uint32_t frameId, uint32_t w, uint32_t h);
// Both stored values when both are set, else each unset one from the frame's form control
// (0 without a form).
void FrameGetDefSize(MathVec2* out, uint32_t frameId);
// Added to every child's position in the layout pass (scrolling). Each value is rounded
// half away from zero to a whole unit; the first offset makes the frame clip its children.
void FrameSetChildOffset(uint32_t frameId, const MathVec2* offset);

// The outer size the frame wants within maxDims (a component of 0 or less is unbounded, and
// so is a null maxDims): its FRAME_MSG_MEASURE answer, else its form's design size, else what
// its layout items need, plus its insets. {0, 0} when the frame dies while measuring.
void FrameGetDesiredSize(MathVec2* out, uint32_t frameId, const MathVec2* maxDims);
void FrameGetNaturalSize(MathVec2* out, uint32_t frameId);  // unbounded

// --- Layout requests ---------------------------------------------------------------------

// The frame's wanted size may have changed: the parent that measured it is told, the frame
// notifies FRAME_NOTIFY_LAYOUT_REQUEST, and a frame sized by measuring is queued.
void FrameRequestLayout(uint32_t frameId);
// FRAME_MSG_SIZED is sent to the frame at the next layout pass, whether its size changed
// or not.
void FrameInvalidateLayout(uint32_t frameId);

// --- Margins: docking children by hand -----------------------------------------------------

// Each child takes a strip of what is left of the margins rect (parent client space) and
// the last one fills the rest. FrameSetMargins chooses a rect inside margins by the
// placement flags, places the frame there (anchors left, bottom) and, with a consume flag,
// takes the rect off margins; params (may be null) steer the size and receive the rect.
// Fatal: a null or invalid margins rect, an input mask of 0x40 or more, no horizontal or no
// vertical placement flag, consuming a centred axis.
void FrameSetMargins(uint32_t frameId, uint32_t placementFlags, MathRect* margins, FrameMarginsParams* params);
// The same choice without placing; occupied grows by the chosen size (summed on a
// consumed axis, the larger of the two otherwise).
void FrameMeasureMargins(uint32_t frameId, uint32_t placementFlags, MathRect* margins, MathVec2* occupied,
                         FrameMarginsParams* params);
// Moves the edges in edgeFlags (FRAME_PLACE_BOTTOM, LEFT, RIGHT, TOP) inwards by inset;
// edges never cross. The Measure form adds what came off to occupied.
void FrameInsetMargins(float inset, uint32_t edgeFlags, MathRect* margins);
void FrameInsetMarginsMeasure(float inset, uint32_t edgeFlags, MathRect* margins, MathVec2* occupied);

// --- Types and constants -----------------------------------------------------------------

// Anchor flags of FramePosition; W, H are the parent's client size. Horizontally: LEFT
// alone: x0 = left, x1 = right. RIGHT alone: x0 = W - left, x1 = W - right. Both
// (stretch): x0 = left, x1 = max(left, W - right). Neither (centred): x0 = W / 2 - left,
// x1 = W / 2 + right. Vertically the same with BOTTOM (bottom, top) and TOP.
constexpr uint32_t FRAME_ANCHOR_LEFT = 0x2;
constexpr uint32_t FRAME_ANCHOR_BOTTOM = 0x4;
constexpr uint32_t FRAME_ANCHOR_RIGHT = 0x8;
constexpr uint32_t FRAME_ANCHOR_TOP = 0x10;
constexpr uint32_t FRAME_ANCHOR_KEEP_20 = 0x20;  // kept by the top-down setter, read by no one else
constexpr uint32_t FRAME_ANCHOR_LEFT_BOTTOM = FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM;

// Margin placement flags; the edge flags of FrameInsetMargins are the same bits.
enum : uint32_t {
    FRAME_PLACE_BOTTOM = 0x1,
    FRAME_PLACE_CENTER = 0x2,
    FRAME_PLACE_LEFT = 0x4,
    FRAME_PLACE_RIGHT = 0x8,
    FRAME_PLACE_TOP = 0x10,
    FRAME_PLACE_FILL_WIDTH = 0x20,
    FRAME_PLACE_FILL_HEIGHT = 0x40,
    FRAME_PLACE_CONSUME_WIDTH = 0x80,
    FRAME_PLACE_CONSUME_HEIGHT = 0x100,
    FRAME_PLACE_EDGE_FLAGS = 0x1d
};

// Optional argument of the margin functions: inputMask says which of width and height are
// given and how they bound the frame's desired size; x, y, w, h receive the chosen rect
// (x, y from the parent's client bottom-left corner).
struct FrameMarginsParams {
    enum : uint32_t {
        INPUT_WIDTH = 0x1,  // exactly width
        INPUT_MAX_WIDTH = 0x2,
        INPUT_MIN_WIDTH = 0x4,
        INPUT_HEIGHT = 0x8,
        INPUT_MAX_HEIGHT = 0x10,
        INPUT_MIN_HEIGHT = 0x20,
        INPUT_ILLEGAL_BIT_FIRST = 0x40
    };
    uint32_t inputMask;
    float width;
    float height;
    float x, y, w, h;
};

// p1 of FRAME_MSG_MEASURE: the frame writes the client size its content needs within
// availW x availH to *result, which is {0, 0} when sent (0 on an axis: not answered).
struct FrameMeasureMsg {
    float availW;
    float availH;
    MathVec2* result;
};
