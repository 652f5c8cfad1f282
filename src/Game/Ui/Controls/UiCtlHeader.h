// The decorative header of the game's windows, drawn from art its style bits choose (0x1000,
// 0x2000, 0x4000). This is its least body: a frame that takes its place in a layout and draws
// nothing; the header with its art replaces it in place. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void UiCtlHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
