// The virtual joystick of the mobile HUD: its region (the game view's child 84), where a touch
// places the stick, created with GmCtlVirtualJoystickParam.
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmCtlVirtualJoystickRegionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmCtlVirtualJoystickParam {
    uint32_t stick;
    float radius;
};
// Turns the joysticks of every region on (1) or off (0).
void GmCtlVirtualJoystickEnable(uint32_t enable);
