// The one-line entry of the game's windows that gives the keyboard back when the player is
// done with it: the game edit box, except that on its notifications 10, 11 and 12 (Enter,
// Escape, Tab) no frame keeps the keyboard focus. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The class (base: UiCtlEditProc). A derived class keeps the focus on one of the three
// notifications by setting its bit in the base flags of its class creation answer.
void GmEditReleaseFocusProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t GM_EDIT_KEEP_FOCUS_ON_ENTER = 0x1;   // notification 10
constexpr uint32_t GM_EDIT_KEEP_FOCUS_ON_ESCAPE = 0x2;  // notification 11
constexpr uint32_t GM_EDIT_KEEP_FOCUS_ON_TAB = 0x4;     // notification 12
