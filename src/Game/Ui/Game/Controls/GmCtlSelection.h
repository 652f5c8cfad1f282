// The selection highlight: a mouse-transparent frame laid over a list row that draws the
// game's highlight art around its rect, hovered, selected or both. The row beneath keeps the
// mouse and tells the highlight its state. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The frame class (no create parameter).
void GmCtlSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// p1: on (non-null) or off. An unchanged state leaves the content as it is.
enum : uint32_t {
    GM_CTL_SELECTION_MSG_SET_HOVER = 85,
    GM_CTL_SELECTION_MSG_SET_SELECTED = 86,
};
