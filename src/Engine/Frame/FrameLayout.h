// The layout queue and pass, and the item solver with which a frame places its children
// against one another. Setters (FramePlace.h) queue frames; once per frame run the pass
// takes them first in, first out, computes each one's outer, client and clip rects, sends
// the size and placement messages, requeues the children of a frame whose client or clip
// rect changed, and runs the frame's layout items. A child waits for its parent's first
// pass. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct Frame;

// The layout pass: once per frame run, before frames prepare. A frame that queues itself
// again from its own pass is laid out again in the same pass a few times at most; after
// that it waits for the next pass (logged), so the pass always ends.
void FrameLayoutRun();
// Invalidates every frame's layout (DPI, interface scale, window size or font changed):
// each frame loses its rects and its laid-out state and is queued, parents first.
void FrameInvalidateTree();

// Appends an item that places the owner's child childCode against the child siblingCode
// (-1: the item added just before) by the flags below; the owner's first item is placed in
// the whole client area (FRAME_LAYOUT_AREA is added). Items live as long as the frame.
void FrameAddLayoutItem(uint32_t frameId, int32_t childCode, uint32_t flags, int32_t siblingCode);

// Layout item flags. The gap is the line height of text style 0 with FRAME_LAYOUT_GAP, else
// 0. The alignment flags also choose one of nine regions of the owner's client area (row:
// bottom, middle, top; column: left, centre, right) whose extent measuring adds up.
enum : uint32_t {
    FRAME_LAYOUT_ABOVE = 0x1,
    FRAME_LAYOUT_RIGHT_OF = 0x2,
    FRAME_LAYOUT_LEFT_OF = 0x4,
    FRAME_LAYOUT_BELOW = 0x8,
    FRAME_LAYOUT_BAND = 0x10,  // against the edge of the sibling's whole row or column
    FRAME_LAYOUT_GAP = 0x20,
    FRAME_LAYOUT_ALIGN_BOTTOM = 0x40,
    FRAME_LAYOUT_CENTER = 0x80,
    FRAME_LAYOUT_ALIGN_LEFT = 0x100,
    FRAME_LAYOUT_ALIGN_RIGHT = 0x200,
    FRAME_LAYOUT_ALIGN_TOP = 0x400,
    FRAME_LAYOUT_AREA = 0x800,
    FRAME_LAYOUT_FILL_WIDTH = 0x10000,
    FRAME_LAYOUT_FILL_HEIGHT = 0x20000,
    FRAME_LAYOUT_NO_MEASURE_HEIGHT = 0x40000,
    FRAME_LAYOUT_NO_MEASURE_WIDTH = 0x80000,
    FRAME_LAYOUT_MATCH_SIBLING = 0x100000,
    FRAME_LAYOUT_LIMIT_TO_SIBLING = 0x200000,
    FRAME_LAYOUT_AT_LEAST_SIBLING = 0x400000,
    FRAME_LAYOUT_MAX_SIZE = 0x800000,
    FRAME_LAYOUT_MIN_SIZE = 0x1000000,
    FRAME_LAYOUT_OFFSET = 0x2000000,
    FRAME_LAYOUT_COLLAPSE_HIDDEN = 0x4000000,
    FRAME_LAYOUT_BESIDE = FRAME_LAYOUT_RIGHT_OF | FRAME_LAYOUT_LEFT_OF,
    FRAME_LAYOUT_ABOVE_BELOW = FRAME_LAYOUT_ABOVE | FRAME_LAYOUT_BELOW
};

// p1 of FRAME_MSG_SIZED: the new client size and the outer rect relative to the client's
// bottom-left corner.
struct FrameSizedMsg {
    float clientW, clientH;
    MathRect outer;
};

// p1 of FRAME_MSG_PLACED: the outer rect's corner from the parent's client corner, the
// outer size and the parent's client size.
struct FramePlacedMsg {
    float x, y;
    float outerW, outerH;
    float parentClientW, parentClientH;
};

// --- Inside the frame system -----------------------------------------------------------------

namespace IFrame {

// Style bits the solver sets on a child it measured, so that the child's size requests
// reach the owner: 0x100 re-sends the owner FRAME_MSG_SIZED, 0x200 makes the owner request
// layout in turn.
constexpr uint32_t FRAME_STYLE_MEASURED_NOTIFY = 0x100;
constexpr uint32_t FRAME_STYLE_MEASURED_REQUEST = 0x200;

// Appends the frame's rect part to the queue (moving it to the end when queued already).
void FrameLayoutQueue(Frame* frame);
// The items' part of a frame record dies with it, last item first.
void FrameLayoutTeardown(Frame* frame);
// The size the frame's items need within avail ({0, 0} without items).
MathVec2 FrameLayoutContentSize(Frame* frame, MathVec2 avail);

}  // namespace IFrame
