// The image marker over an agent: one image of an image list, 28 units above the agent's
// head (50 over an NPC marker), kept on screen at the edge when the agent is off screen or
// behind the camera; the gamepad's button glyph of the interaction prompt is one. It keeps
// a handle of its own to the list. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameImageList.h"

// The procedure; its create parameter is an AtImageParam (required).
void AtImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct AtImageParam {
    uint32_t agent;
    HFrameImageList list;
    uint32_t image;
    float offsetX, offsetY;  // pixels
    float width, height;
};
