// Tooltips. Any frame can carry one: a frame procedure and a creation parameter from which
// the single tip frame (the root's child FRAME_CHILD_CODE_TOOLTIP) is built while the
// pointer is over the frame, with no delay: it shows on the first move that finds the frame
// and goes on the first move that finds another. Interactive thread only; frame ids are
// checked as everywhere.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameTypes.h"

struct Frame;

// Placement flags (which point of the owner's outer rect) and alignment flags (which point
// of the tip frame goes there); without either bit of an axis, the middle.
constexpr uint32_t FRAME_TIP_BOTTOM = 1;  // y0
constexpr uint32_t FRAME_TIP_LEFT = 2;    // x0
constexpr uint32_t FRAME_TIP_RIGHT = 4;   // x1
constexpr uint32_t FRAME_TIP_TOP = 8;     // y1
// By default the tip's lower-left corner sits on the owner's upper-right corner.
constexpr uint32_t FRAME_TIP_PLACE_DEFAULT = FRAME_TIP_RIGHT | FRAME_TIP_TOP;
constexpr uint32_t FRAME_TIP_ALIGN_DEFAULT = FRAME_TIP_LEFT | FRAME_TIP_BOTTOM;

// Gives the frame a tooltip: the tip frame is created with style | FRAME_STYLE_POPUP, proc
// and param. With createBytes non-zero the parameter is copied; with 0 the pointer is kept
// and must stay valid while the tip can show. Fatal: a null proc ("frameProc"), a null param
// with createBytes ("!createBytes || createParam"). A shown tip of this frame is rebuilt.
void FrameSetTip(uint32_t frameId, uint32_t style, FrameProc proc, const void* param, uint32_t createBytes);
// Where the tip goes; offset (frame units, may be null for none) is added last. A shown tip
// of this frame moves at once.
void FrameSetTipPlacement(uint32_t frameId, uint32_t placementFlags, uint32_t alignFlags, const MathVec2* offset);
// Removes the tooltip (the placement stays); a shown tip frame of this frame is freed.
void FrameClearTip(uint32_t frameId);
// Whether the frame has a tooltip to show.
bool FrameIsTipActive(uint32_t frameId);

// p1 of the broadcast FRAME_MSG_TIP_SHOW, before a tip frame is made: a subscriber that sets
// *veto stops it for this hover.
struct FrameTipShowMsg {
    uint32_t ownerId;  // 0 for the root
    FrameProc proc;
    const void* param;
    uint32_t* veto;  // preset 0
};

// --- Inside the frame system -------------------------------------------------------------------

// The pointer part calls this on every move with the frame its search found (or none), the
// gamepad with none when it becomes active.
void FrTipHover(Frame* frame);
