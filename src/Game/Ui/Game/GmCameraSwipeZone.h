// The camera swipe zone of the mobile HUD (the game view's child 12): a swipe over it turns
// the camera.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmCameraSwipeZoneProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Configures the zone of frame `zone`: the UI root's swipe value and the two scales of a swipe.
void GmCameraSwipeZoneConfigure(uint32_t zone, float value, const float scales[2]);
