// The screen overlay: a HUD frame of the game view covered with one colour, which the view
// makes for a screen flash and fades out. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Its create parameter points at the ARGB colour (required: a programming error without).
void GmOverlayProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_OVERLAY_LAYER = 8;  // content layer of the colour
